// trovik map-routes: GeoJSON (or GPX) routes attached to one collection or one story section,
// optionally drawn on a map and layer, and sampling their elevation.
#include <string>
#include <utility>

#include "api/families.h"
#include "api/maps.h"
#include "cli/body.h"
#include "cli/commands.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/value_checks.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// Routes name their parent generically ("linked_type", "linked_id"). Every route printed gets
// its parent's own key filled from that link when it lacks one, so scripts can read
// "collection_id" or "story_section_id" whichever way the platform answered; a present
// non-null value is left alone.
void FillRouteParent(json::Value& route) {
  // Non-object replies, such as a bare array or null, are left untouched.
  if (!route.is_object()) return;
  const auto linked_id = route.find("linked_id");
  // A missing or null link ID gives nothing to copy.
  if (linked_id == route.end() || linked_id->is_null()) return;
  const auto type = route.find("linked_type");
  // linked_type must be a string before it can be compared with the two known parent types.
  if (type == route.end() || !type->is_string()) return;
  // "StorySection" maps to story_section_id and "Collection" maps to collection_id. Any other type
  // yields nullptr, and the route is returned unchanged at the next line.
  const char* key = *type == "StorySection" ? "story_section_id"
                    : *type == "Collection" ? "collection_id"
                                            : nullptr;
  if (key == nullptr) return;
  const auto current = route.find(key);
  // Fills the key only when it is absent or null. {"linked_type": "Collection", "linked_id": 42}
  // gains "collection_id": 42, while an existing "collection_id": 5 stays 5.
  if (current == route.end() || current->is_null()) route[key] = *linked_id;
}

// The geometry as the flag's text, byte for byte (the platform stores GeoJSON or GPX as a
// string). Text that looks like JSON must be JSON; GPX is not tested here.
json::Value Geometry(const cmdline::Flag& flag) {
  // The flag's raw text is what gets returned. It is stored as a JSON string value, not as parsed
  // JSON.
  const std::string& geojson = flag.GetString();
  // An empty text is refused here rather than sent as an empty geometry.
  if (geojson.empty()) throw Error("--geojson-json is required");
  // The parse result is discarded and serves only as a syntax check. The body carries the original
  // bytes, so formatting and key order survive.
  if (LooksLikeJSON(geojson)) ParseJSONFlag(flag.name(), geojson);
  return geojson;
}

// Create checks the geometry, then each parent and map ID given a text, in this order; update
// sends the geometry alone.
constexpr FlagRow kRouteRows[] = {
    {.flag = "geojson-json",
     .help = "GeoJSON Feature or FeatureCollection as JSON (required)",
     .update_help = "Replacement GeoJSON as JSON (required)",
     .form = BodyForm::kCustom,
     .key = "geojson",
     .convert = Geometry,
     .create = OnCreate::kAlways},
    {.flag = "collection-id",
     .help = "Attach to this collection (mutually exclusive with --story-section-id)",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kWhenNotEmpty,
     .only = RowOnly::kCreate},
    {.flag = "story-section-id",
     .help = "Attach to this story section (mutually exclusive with --collection-id)",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kWhenNotEmpty,
     .only = RowOnly::kCreate},
    {.flag = "map-id",
     .help = "Optional map_id to render the route on",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kWhenNotEmpty,
     .only = RowOnly::kCreate},
    {.flag = "layer-id",
     .help = "Optional layer_id within --map-id",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kWhenNotEmpty,
     .only = RowOnly::kCreate},
};
// Only --geojson-json lacks `.only = kCreate`, so update declares that one flag and create
// declares all five.
const FlagTable kRouteFlags({kRouteRows});

// Create sends the geometry on every run and each ID row only when its text is non-empty. Each ID
// row passes through PositiveIntegerFlag.
CommandPtr NewMapRoutesCreateCmd(RunState& run, const CommandFamily& routes) {
  // not_empty names --geojson-json, so create cannot go out without a geometry.
  return NewFamilyCreateCmd(
      run, routes,
      {.short_help = "Create a map route from GeoJSON",
       .example = "  # A route on collection 42, drawn on map 7\n"
                  "  trovik map-routes create --collection-id 42 --map-id 7 \\\n"
                  "    --geojson-json \"$(cat route.geojson)\"\n\n"
                  "  # A route on story section 99, on layer 11 of map 7\n"
                  "  trovik map-routes create --story-section-id 99 --map-id 7 --layer-id 11 \\\n"
                  "    --geojson-json \"$(cat route.geojson)\""},
      kRouteFlags, {.not_empty = {"geojson-json"}});
}

// Update's body can only ever hold the geometry. Omitting it leaves nothing to send.
CommandPtr NewMapRoutesUpdateCmd(RunState& run, const CommandFamily& routes) {
  // The `nothing` text is the failure message for an update whose body came out empty.
  return NewFamilyUpdateCmd(
      run, routes,
      {.short_help = "Replace the GeoJSON of a map route",
       .long_help = "Only the route's GeoJSON is mutable. The server explicitly rejects updates\n"
                    "to map_id, layer_id, collection_id, and story_section_id (delete and\n"
                    "recreate the route to re-parent it)."},
      kRouteFlags, {.nothing = "--geojson-json is required"});
}

}  // namespace

// A top-level group, not a sub-group of maps. Its parents are optional filters, not required
// flags.
CommandPtr NewMapRoutesCmd(RunState& run) {
  // kExclusiveFlags means at most one of the two parent flags is expected. WithFixedReplies runs
  // FillRouteParent on the replies of both reads and writes.
  const CommandFamily routes = {
      .noun = "map route",
      .parent_form = ParentForm::kExclusiveFlags,
      .parents = {{.name = "collection-id",
                   .help = "Filter to routes attached to this collection"},
                  {.name = "story-section-id",
                   .help = "Filter to routes attached to this story section"}},
      .ops = WithFixedReplies(api::MapRouteOps(), FillRouteParent,
                              FixedReplies::kReadsAndWrites),
      .group = {.use = "map-routes",
                .short_help =
                    "Manage GeoJSON map routes attached to collections or story sections",
                .example = "  # List the routes of collection 42\n"
                           "  trovik map-routes list --collection-id 42\n\n"
                           "  # Add a route to collection 42, drawn on map 7\n"
                           "  trovik map-routes create --collection-id 42 --map-id 7 \\\n"
                           "    --geojson-json \"$(cat route.geojson)\"\n\n"
                           "  # Sample elevation along route 99\n"
                           "  trovik map-routes add-elevation 99"},
      .list = {.spec = {.short_help = "List map routes (optionally scoped by parent)",
                        .long_help =
                            "List map routes. Without a parent filter the listing is the union "
                            "of every\nroute attached to a collection or story section in the "
                            "calling account.\nPass exactly one of --collection-id or "
                            "--story-section-id to scope to a\nsingle parent (the server 422s if "
                            "both are provided)."},
               .query = ListQuery().Paging(),
               .columns = {"id", "map_id", "layer_id", "linked_type", "linked_id"}},
      .get = {.short_help = "Get a map route"},
      .remove = {.spec = {.short_help = "Delete a map route"}},
  };
  // Besides the generated commands, the group gains add-elevation. It is an item-scoped command
  // that takes the route ID as its argument.
  return NewFamilyGroup(
      run, routes,
      {.writes = Commands(NewMapRoutesCreateCmd(run, routes), NewMapRoutesUpdateCmd(run, routes)),
       .more = Commands(NewFamilyObjectCmd(
           run, routes, Scope::kItem,
           {.use = "add-elevation",
            .short_help = "Sample elevation along a map route from the upstream service",
            .long_help =
                "Calls the external elevation service and stores per-vertex z-values back on\n"
                "the route. The server returns 502 if the upstream is unavailable so callers\n"
                "can distinguish a transient outage from a permanent input error."},
           [elevate = api::BindIDs(api::AddMapRouteElevation)](const api::Client& client,
                                                               api::IDs ids) {
             // elevate calls the API directly rather than going through the wrapped family ops.
             // Its reply therefore has not been through WithFixedReplies.
             json::Value route = elevate(client, ids);
             // Because of that, the parent key is filled here by hand, so add-elevation prints the
             // same shape as get.
             FillRouteParent(route);
             return route;
           }))});
}

}  // namespace trovik::cli
