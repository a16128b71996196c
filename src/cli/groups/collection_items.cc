// The items of one collection: list, get, add, update, remove, reorder, appears-in.
//
// add and update put the geofence flags into two nested blocks, "gps_settings" and
// "beacon_settings". The platform replaces a block as a whole, so update reads the stored item
// and merges the new keys over its block: keys the user did not give are sent back as they
// were.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "api/families.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/geofence.h"
#include "cli/groups/collections.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"
#include "cli/list_flags.h"
#include "text/format.h"
#include "text/hex.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The flags of add and update besides the geofence ones. Add sends what the item points to
// before the given flags, the ID checked there as a positive integer.
constexpr FlagRow kItemRows[] = {
    {.flag = "item-type",
     .help = "Item type (required; one of: %s)",
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = kCollectionItemTypes,
     .must_be_set = true},
    {.flag = "item-id",
     .help = "Item ID (required)",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .must_be_set = true},
    {.flag = "position",
     .kind = RowKind::kInt,
     .help = "Position in the collection (0-based; omit to append to the end). The backend "
             "stores top_of_list: 0; values past the end are clamped to the end. Sparse inserts "
             "(e.g. position 4 then 2 then 1) preserve relative order but can leave gaps in the "
             "integer positions — renumber yourself if you need a contiguous 0..N sequence.",
     .update_help = "Position in the collection (0-based — the backend stores top_of_list: 0). "
                    "Pass --position 0 to move to the top; values past the end are clamped "
                    "server-side, but sparse writes can leave gaps (renumber yourself if you "
                    "need a contiguous 0..N sequence)."},
    {.flag = "item-number",
     .help = "Display number shown in list / map views (non-negative integer; server validates "
             "item_number >= 0)",
     .form = BodyForm::kIntegerText},
    {.flag = "lat", .kind = RowKind::kFloat, .help = "Latitude for the map pin"},
    {.flag = "lng", .kind = RowKind::kFloat, .help = "Longitude for the map pin"},
    {.flag = "map-pin-icon", .help = "Map pin icon name. \"default\" resets to the tour default."},
    {.flag = "map-pin-style",
     .help = "Map pin style name. \"default\" resets to the tour default."},
    {.flag = "map-pin-colour",
     .help = "Map pin colour as a CSS hex code (with or without leading #, e.g. \"#FF6600\" or "
             "\"FF6600\"), or \"default\" to reset. Validated client-side."},
    {.flag = "map-layer-id",
     .kind = RowKind::kInt,
     .help = "Map layer ID the stop's pin belongs to (for multi-layer maps).",
     .form = BodyForm::kReference},
};
// The table joins kItemRows with the rows of kCollectionItemGeofence, so add and update take the
// map flags and the geofence flags as one set. item-type and item-id are marked create-only, so
// they are not part of update.
const FlagTable kItemFlags({kItemRows, kCollectionItemGeofence.rows});

// The checks add and update share, up to the geofence coordinates (add puts its own check of
// --lat and --lng together in between).
void ValidateMapFlags(const Command& command) {
  // The checks run as geofence mode, pin colour, radius and then pin coordinates, so the first
  // failing one is the error shown.
  const FlagValues f(command);
  ValidateGeofenceMode(f.Text("geofence"));
  ValidateMapPinColour(f.Text("map-pin-colour"));
  ValidateRadiusFlag(command);
  // Whether --lat and --lng come as a pair is not checked here. Only add calls
  // ValidateLatLngTogether.
  ValidateLatLng(command, f.Float("lat"), f.Float("lng"));
}

// --geofence-lat and --geofence-lng in range, then the beacon distance when given.
void ValidateGeofenceFlags(const Command& command) {
  const FlagValues f(command);
  ValidateGeofenceLatLng(command, f.Float("geofence-lat"), f.Float("geofence-lng"));
  // Given, not a non-empty text, decides the check. --beacon-distance "" passed explicitly is
  // still validated, while a flag left out is skipped.
  if (f.Given("beacon-distance")) ValidateBeaconDistance(f.Text("beacon-distance"));
}

// After the walk of the table: --geofence-content into its block.
void RouteContent(const Command& command, json::Value& body) {
  // This runs as the finish step of both add and update, so the content flag is placed in its
  // nested block after the table walk has filled the body.
  RouteGeofenceContent(command, kCollectionItemGeofence, body);
}

// The checks of add, in this order.
void ValidateAdd(const Command& command) {
  // Within add's checks, the map and geofence flags are examined before the item type, so a bad
  // colour is reported ahead of a bad type.
  const FlagValues f(command);
  ValidateMapFlags(command);
  ValidateLatLngTogether(command);
  ValidateGeofenceFlags(command);
  // RequireNotBlank refuses an empty or blank type with its own message before ValidateEnum, which
  // would let an empty value through.
  RequireNotBlank("item-type", f.Text("item-type"));
  ValidateEnum("item-type", f.Text("item-type"), kCollectionItemTypes);
}

// The note after a stop without a pin was added to a collection that shows a map. The add has
// succeeded either way, so a failed read of the collection says nothing.
void WarnPinlessStopOnMapCollection(const RunState& run, api::IDs collection) {
  // The collection is read only to decide on the note, after the item has already been added. Any
  // std::exception from the read ends the function without output, so the add's result stands.
  json::Value read;
  try {
    read = api::CollectionOps().get(run.Client(), collection);
  } catch (const std::exception&) {
    return;
  }
  // The collection's ID is taken out of the IDs for the update command quoted in the note.
  const auto [collection_id] = NamedIDs<1>(collection);
  // A collection that shows no map gets no note.
  if (!CollectionShowsMap(read)) return;
  run.err() << text::Sprintf(
      "note: added an item with no map pin to a map-enabled collection — it won't appear on the "
      "map. Set its location with --lat/--lng here, or 'trovik collections items update %s "
      "<item-id> --lat <lat> --lng <lng>'.\n",
      collection_id);
  // The note is flushed at once rather than left in the stream's buffer.
  run.err().flush();
}

CommandPtr NewCollectionsItemsAddCmd(RunState& run, const CommandFamily& items) {
  return NewFamilyCreateCmd(
      run, items,
      {.use = "add",
       .short_help = "Add an item to a collection",
       .example =
           "  # Add screen 99 at the end\n"
           "  trovik collections items add 42 --item-type Screen --item-id 99\n\n"
           "  # Add it at the top\n"
           "  trovik collections items add 42 --item-type Screen --item-id 99 --position 0\n\n"
           "  # A tour stop with coordinates\n"
           "  trovik collections items add 42 --item-type Screen --item-id 99 \\\n"
           "    --lat 48.8584 --lng 2.2945\n\n"
           "  # A stop with a 50-metre GPS geofence centred on its pin\n"
           "  trovik collections items add 42 --item-type Screen --item-id 99 \\\n"
           "    --lat 48.8584 --lng 2.2945 --geofence gps --radius 50 \\\n"
           "    --geofence-lat 48.8584 --geofence-lng 2.2945\n\n"
           "  # With an orange pin\n"
           "  trovik collections items add 42 --item-type Screen --item-id 99 "
           "--map-pin-colour \"#FF6600\""},
      kItemFlags,
      {.before = ValidateAdd,
       .finish = RouteContent,
       .then = [&run](const Command&, api::IDs collection, const json::Value& body,
                      json::Value item) {
         // body is what add sent, so a pin given with --lat or --lng skips the note. Only an item
         // with neither key leads to the read of the collection.
         if (!body.contains("lat") && !body.contains("lng")) {
           WarnPinlessStopOnMapCollection(run, collection);
         }
         // The item is passed on as the add returned it; the note is the only effect of this step.
         return item;
       }});
}

CommandPtr NewCollectionsItemsUpdateCmd(RunState& run, const CommandFamily& items) {
  // Update runs the map and geofence checks but not the --lat and --lng pairing or the item-type
  // checks, since item-type is create-only. keep_stored_settings turns on the merge with the
  // stored gps_settings and beacon_settings blocks.
  return NewFamilyUpdateCmd(
      run, items,
      {.short_help = "Update a collection item",
       .example = "  # Move an item to the top\n"
                  "  trovik collections items update 42 7 --position 0\n\n"
                  "  # Set its coordinates\n"
                  "  trovik collections items update 42 7 --lat 48.8584 --lng 2.2945\n\n"
                  "  # Reset the pin colour to the tour default\n"
                  "  trovik collections items update 42 7 --map-pin-colour default"},
      kItemFlags,
      {.nothing = NoFieldsToUpdate("--position"),
       .before =
           [](const Command& command) {
             ValidateMapFlags(command);
             ValidateGeofenceFlags(command);
           },
       .finish = RouteContent,
       .keep_stored_settings = true});
}

}  // namespace

// Either signal is enough: map_view_enabled set to true, or initial_layout equal to "map".
// {"map_view_enabled": false, "initial_layout": "map"} gives true. A map_view_enabled held as the
// string "true" is not a boolean and is ignored, and a read that is not an object gives false.
bool CollectionShowsMap(const json::Value& collection) {
  if (!collection.is_object()) return false;
  const auto map_view = collection.find("map_view_enabled");
  if (map_view != collection.end() && map_view->is_boolean() && map_view->get<bool>()) {
    return true;
  }
  const auto layout = collection.find("initial_layout");
  return layout != collection.end() && layout->is_string() &&
         layout->get_ref<const std::string&>() == "map";
}

// An empty value (flag not given) and the word default pass untouched. Otherwise one leading # is
// dropped and what remains must be 3 or 6 hex digits. "#FF6600" leaves FF6600 and passes, and
// "F60" passes. "#" leaves nothing, so all_of is true but the size of 0 fails. "##FF6600" keeps a
// # and fails, and 7 digits fail.
void ValidateMapPinColour(std::string_view colour) {
  if (colour.empty() || colour == "default") return;
  std::string_view digits = colour;
  if (digits.starts_with('#')) digits.remove_prefix(1);
  const bool hex = std::all_of(digits.begin(), digits.end(), text::IsHexDigit);
  if (hex && (digits.size() == 3 || digits.size() == 6)) return;
  throw Error(text::Sprintf(
      "invalid map pin colour %q (must be a CSS hex code like \"#FF0000\" or \"FF0000\", or "
      "\"default\" to reset)",
      colour));
}

// Items have one parent, collection-id, whose IDs are completed by CompleteCollectionIDs, and each
// item is addressed by item-id. The list only pages and shows id, item_type, item_id and position.
CommandPtr NewCollectionsItemsCmd(RunState& run) {
  const CommandFamily items = {
      .noun = "collection item",
      .parents = {{.name = "collection-id"}},
      .item = "item-id",
      .ops = api::CollectionItemOps(),
      .complete = CompleteCollectionIDs,
      .group = {.use = "items",
                .short_help = "Manage collection items",
                .example = "  # List the items of collection 42\n"
                           "  trovik collections items list 42\n\n"
                           "  # Add screen 99 to it\n"
                           "  trovik collections items add 42 --item-type Screen --item-id 99"},
      .list = {.spec = {.short_help = "List items in a collection",
                        .example = "  # List the items of collection 42\n"
                                   "  trovik collections items list 42\n\n"
                                   "  # The second page of 25\n"
                                   "  trovik collections items list 42 --page 2 --per-page 25\n\n"
                                   "  # Just the IDs of the screens\n"
                                   "  trovik collections items list 42 --jq '.[] | "
                                   "select(.item_type == \"Screen\") | .item_id'"},
               .query = ListQuery().Paging(),
               .columns = {"id", "item_type", "item_id", "position"}},
      .get = {.short_help = "Get a single collection item",
              .example = "  trovik collections items get 42 7"},
      .remove = {.spec = {.use = "remove",
                          .short_help = "Remove an item from a collection",
                          .example = "  trovik collections items remove 42 7"}},
      .reorder = {.spec = {.short_help = "Reorder items in a collection",
                           .example = "  # Put item 9 first, then 7, then 8\n"
                                      "  trovik collections items reorder 42 9 7 8"}},
      .appears_in = {.short_help = "Show every place this collection item is referenced",
                     .example = "  trovik collections items appears-in 42 7"},
  };
  // Add and update are the only commands added to the family's own, and items get no sub-group
  // here.
  return NewFamilyGroup(run, items,
                        {.writes = Commands(NewCollectionsItemsAddCmd(run, items),
                                            NewCollectionsItemsUpdateCmd(run, items))});
}

}  // namespace trovik::cli
