// Tools for collections (lists, tours, organisations, menus and search pages) and the items
// inside them. Unlike the command line, the tools send `fields` as the assistant wrote it; only
// the body checks of the API functions (tour lengths, coordinates, altitude bands) look at it.
#include <string>

#include "api/families.h"
#include "api/collections.h"
#include "api/values.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {
namespace {

// States the primary_language rule up front because the server refuses a switch to a locale that
// lacks title and short_title. Nothing in this file checks it.
constexpr const char* kUpdateCollectionDescription =
    "Update an existing TROVIK collection by ID. Translated fields (title, short_title, "
    "description, code_title, code_text) are locale maps, e.g. {\"en\": \"…\"}. code_title / "
    "code_text are the translatable title + body shown on the code-lock screen. Passing "
    "audio_preview_media_item_id sets the collection's introduction audio (called so in the web "
    "editor). Passing primary_language switches the primary locale; the target locale must "
    "already have title and short_title filled in, or the server rejects the switch.";

// The example is the smallest body meeting every requirement listed. It has type, name and
// primary_language "en", with title and short_title both keyed by that same "en".
constexpr const char* kCreateCollectionFields =
    "Collection fields. Required: type, name, primary_language, plus title and short_title in "
    "the primary language. Example: {\"type\": \"tour\", \"name\": \"City Walk\", "
    "\"primary_language\": \"en\", \"title\": {\"en\": \"City Walk\"}, \"short_title\": {\"en\": "
    "\"Walk\"}}. Optional: description (locale map); tour_type; code_title and code_text (the "
    "translatable title and body shown on the code-lock screen, as locale maps); the "
    "*_media_item_id keys for covers, logo and preview; audio_preview_media_item_id (the "
    "introduction audio, called so in the web editor); map_view_enabled. Display settings: "
    "initial_layout (default | map), list_layout (wide | grid | list), sort_by (list_order | "
    "alphabetical | distance), tour_mode (self_guided | guided | auto_play).";

// Lists only the translated keys, the ones most easily sent in the wrong shape: flat strings
// instead of locale maps keyed by language.
constexpr const char* kUpdateCollectionFields =
    "Collection fields to update. Translated fields (title, short_title, description, "
    "code_title, code_text) are locale maps keyed by language code, e.g. {\"en\": \"…\"} — not "
    "flat strings. code_title / code_text are the translatable title + body shown on the "
    "code-lock screen.";

// Tells the assistant to create the target first, since an item only links to a screen or
// collection that already exists. With "CollectionItem" as item_type, one item points at another
// item.
constexpr const char* kCreateItemDescription =
    "Add a screen, collection, or nested collection-item reference to a TROVIK collection. A "
    "collection item is a link record — the screen or collection you are linking must already "
    "exist. Create your screens first with create_screen, then pass item_type (one of "
    "\"Screen\", \"Collection\", \"CollectionItem\") and item_id in the fields object.";

// Each geofence mode pairs with its own settings object: gps_settings goes with gps and
// beacon_settings with beacon. The text gives the server's default of off when geofence is absent.
constexpr const char* kCreateItemFields =
    "Object with required fields: item_type (required; one of \"Screen\", \"Collection\", "
    "\"CollectionItem\"), item_id (required; the ID of the existing screen, collection or "
    "collection item to link). Optional: position (integer), item_number (integer), lat and lng "
    "(floats; the GPS coordinates of the item's map pin), map_pin_icon, map_pin_style, "
    "map_pin_colour (strings; visual overrides of the pin), map_layer_id (integer; pins the item "
    "to one map layer), geofence (off | gps | beacon; the geofence mode, off when not given), "
    "gps_settings (object with radius, angle, altitude_max, altitude_min, geofence_lat, "
    "geofence_lng, geofence_content; goes with geofence gps), beacon_settings (object with uuid, "
    "major, minor, distance, meters, geofence_content; goes with geofence beacon).";

// item_type and item_id are described as a pair that repoints the link. For the nullable keys null
// clears the value, and a null map_layer_id detaches the item from its layer.
constexpr const char* kUpdateItemFields =
    "Collection item fields to update. All optional: item_type (\"Screen\", \"Collection\" or "
    "\"CollectionItem\"; only together with item_id, to repoint the link), item_id (only "
    "together with item_type), position (integer), item_number (integer or null; null clears "
    "it), lat and lng (float or null each; null clears them), map_pin_icon, map_pin_style, "
    "map_pin_colour (string or null each), map_layer_id (integer or null; null detaches the item "
    "from its layer), geofence (off | gps | beacon), gps_settings (object), beacon_settings "
    "(object).";

// Built at run time rather than held as a constant, because the allowed types come from
// api::kCollectionTypes. The text therefore follows that list whenever it changes.
std::string CreateCollectionDescription() {
  // JoinValues is called here without a separator argument, unlike the linked-item description,
  // which passes " / ".
  return "Create a new TROVIK collection. Required: type (one of: " +
         api::JoinValues(api::kCollectionTypes) +
         "), name, and primary_language (e.g. \"en\"). The server also requires title and "
         "short_title on the primary language; pass translated fields as locale maps, e.g. "
         "{\"en\": \"…\"}.";
}

}  // namespace

// Registers three things in turn: the collection family, the collection item family nested under
// one collection, and a hand-written duplicate tool.
void RegisterCollectionTools(Server& server, const SessionPtr& session) {
  // The remove entry carries a language description from LanguageDescription alongside its text.
  // appears_in adds a lookup of every place a collection is referenced.
  AddToolFamily(server, session, {
      .ops = api::CollectionOps(),
      .names = {"collection", "collections"},
      .item = {"id", "The collection ID"},
      .list = {.description = "List all collections for the configured TROVIK account."},
      .get = {.description = "Get a single TROVIK collection by ID."},
      .create = {.description = CreateCollectionDescription(), .fields = kCreateCollectionFields},
      .update = {.description = kUpdateCollectionDescription, .fields = kUpdateCollectionFields},
      .remove = {.description = DeleteWithLanguageDescription("collection by ID", "collection"),
                 .language = LanguageDescription("collection")},
      .appears_in = {.description = "Show every place a collection is referenced (other "
                                    "collections, screens, app tabs, etc.)."},
  });

  // Items live under one collection, so each tool takes collection_id as a parent ID besides the
  // item's own id. Update and remove relabel that id as "The item ID". With base 1, item_ids [12,
  // 7, 30] give 12 position 1, 7 position 2 and 30 position 3.
  AddToolFamily(server, session, {
      .ops = api::CollectionItemOps(),
      .names = {"collection_item", "collection_items"},
      .parents = {{"collection_id", "The collection ID"}},
      .item = {"id", "The collection item ID"},
      .list = {.description = "List all items in a TROVIK collection."},
      .get = {.description = "Get a single item in a TROVIK collection by ID."},
      .create = {.description = kCreateItemDescription, .fields = kCreateItemFields},
      .update = {.description = "Update an existing item in a TROVIK collection.",
                 .fields = kUpdateItemFields,
                 .describe = {{"id", "The item ID"}}},
      .remove = {.description = "Delete an item from a TROVIK collection.",
                 .describe = {{"id", "The item ID"}}},
      .reorder = {.description =
                      "Reorder the items within a TROVIK collection. Pass item IDs in the "
                      "desired order; positions are 1-based (the first id becomes position 1). "
                      "Item IDs that don't belong to this collection are silently skipped "
                      "server-side.",
                  .ids = {"item_ids",
                          "Array of collection item IDs (strings or numbers) in the desired "
                          "order"},
                  .base = 1},
      .appears_in = {.description = "Show every place a single collection item is referenced.",
                     .describe = {{"collection_id", "The parent collection ID"}}},
  });

  // Duplication is not one of the family's operations, so it is added by hand and takes a single
  // required id.
  server.AddTool({
      .name = "duplicate_collection",
      .description =
          "Duplicate a TROVIK collection. Clones the collection, its items, triggers, "
          "map_routes and map_items; referenced Screens and MediaItems are shared with the "
          "source. Returns the new collection.",
      .params = {StringParam("id", "The collection ID to duplicate").Required()},
      .handler = [session](const Arguments& args) {
        const std::string id = RequireID(args, "id");
        // The session and an action text go to WithClient together with the callback. Whatever the
        // callback returns, the new collection by the description, is wrapped by JSONResult as the
        // tool's answer.
        return JSONResult(
            WithClient(*session, "duplicating collection", [&](const api::Client& c) {
              // id is captured by reference from the handler's local above.
              return api::DuplicateCollection(c, id);
            }));
      },
  });
}

}  // namespace trovik::mcp
