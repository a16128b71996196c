// trovik map-routes: GeoJSON (or GPX) routes attached to one collection or one story section,
// optionally drawn on a map and layer, and sampling their elevation.
#include <string>
#include <utility>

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
json::Value NormalizeMapRouteLinks(json::Value route) {
  if (!route.is_object()) return route;
  const auto linked_id = route.find("linked_id");
  if (linked_id == route.end() || linked_id->is_null()) return route;
  const auto type = route.find("linked_type");
  if (type == route.end() || !type->is_string()) return route;
  const char* key = *type == "StorySection" ? "story_section_id"
                    : *type == "Collection" ? "collection_id"
                                            : nullptr;
  if (key == nullptr) return route;
  const auto current = route.find(key);
  if (current == route.end() || current->is_null()) route[key] = *linked_id;
  return route;
}

// Create builds its body itself in a fixed order of checks: every row is read by hand.
constexpr FlagRow kRouteRows[] = {
    {.flag = "collection-id",
     .help = "Attach to this collection (mutually exclusive with --story-section-id)",
     .use = RowUse::kByHand,
     .only = RowOnly::kCreate},
    {.flag = "story-section-id",
     .help = "Attach to this story section (mutually exclusive with --collection-id)",
     .use = RowUse::kByHand,
     .only = RowOnly::kCreate},
    {.flag = "geojson-json",
     .help = "GeoJSON Feature or FeatureCollection as JSON (required)",
     .update_help = "Replacement GeoJSON as JSON (required)",
     .use = RowUse::kByHand},
    {.flag = "map-id",
     .help = "Optional map_id to render the route on",
     .use = RowUse::kByHand,
     .only = RowOnly::kCreate},
    {.flag = "layer-id",
     .help = "Optional layer_id within --map-id",
     .use = RowUse::kByHand,
     .only = RowOnly::kCreate},
};
const FlagTable kRouteFlags({kRouteRows});

// The body of a write: the geometry as the flag's text, byte for byte (the platform stores
// GeoJSON or GPX as a string). Text that looks like JSON must be JSON; GPX is not tested here.
json::Value GeometryBody(const Command& command) {
  const std::string& geojson = FlagValues(command).Text("geojson-json");
  if (geojson.empty()) throw Error("--geojson-json is required");
  if (LooksLikeJSON(geojson)) ParseJSONFlag("geojson-json", geojson);
  json::Value body = json::Value::object();
  body["geojson"] = geojson;
  return body;
}

CommandPtr NewMapRoutesCreateCmd(RunState& run, const CommandFamily& routes) {
  return NewFamilyCmd(
      routes, Scope::kParents,
      {.use = "create",
       .short_help = "Create a map route from GeoJSON",
       .example = "  # A route on collection 42, drawn on map 7\n"
                  "  trovik map-routes create --collection-id 42 --map-id 7 \\\n"
                  "    --geojson-json \"$(cat route.geojson)\"\n\n"
                  "  # A route on story section 99, on layer 11 of map 7\n"
                  "  trovik map-routes create --story-section-id 99 --map-id 7 --layer-id 11 \\\n"
                  "    --geojson-json \"$(cat route.geojson)\"",
       .build = [](Command& self) { kRouteFlags.Declare(self, WriteVerb::kCreate); }},
      [&run, routes](Command& command, api::IDs, const Args&) {
        CheckExclusiveParents(routes, command, /*required=*/true);
        json::Value body = GeometryBody(command);
        const FlagValues f(command);
        for (std::string_view flag : {"collection-id", "story-section-id", "map-id", "layer-id"}) {
          if (!f.Text(flag).empty()) {
            body[BodyKey({.flag = flag})] = PositiveIntegerText(flag, f.Text(flag));
          }
        }
        run.Printer().PrintOne(NormalizeMapRouteLinks(api::CreateMapRoute(run.Client(), body)));
      });
}

CommandPtr NewMapRoutesUpdateCmd(RunState& run, const CommandFamily& routes) {
  return NewFamilyCmd(
      routes, Scope::kItem,
      {.use = "update",
       .short_help = "Replace the GeoJSON of a map route",
       .long_help = "Only the route's GeoJSON is mutable. The server explicitly rejects updates\n"
                    "to map_id, layer_id, collection_id, and story_section_id (delete and\n"
                    "recreate the route to re-parent it).",
       .build = [](Command& self) { kRouteFlags.Declare(self, WriteVerb::kUpdate); }},
      [&run](Command& command, api::IDs ids, const Args&) {
        run.Printer().PrintOne(NormalizeMapRouteLinks(
            api::UpdateMapRoute(run.Client(), ids[0], GeometryBody(command))));
      });
}

}  // namespace

CommandPtr NewMapRoutesCmd(RunState& run) {
  const CommandFamily routes = {
      .noun = "map route",
      .parent_form = ParentForm::kExclusiveFlags,
      .parents = {{.name = "collection-id",
                   .help = "Filter to routes attached to this collection"},
                  {.name = "story-section-id",
                   .help = "Filter to routes attached to this story section"}},
      // Reads print every route with its parent key filled in.
      .ops = {.list =
                  [](const api::Client& client, api::IDs, const api::Query& query) {
                    api::ListResult result = api::ListMapRoutes(client, query);
                    if (result.items) {
                      for (json::Value& route : *result.items) {
                        route = NormalizeMapRouteLinks(std::move(route));
                      }
                    }
                    return result;
                  },
              .get =
                  [](const api::Client& client, api::IDs ids) {
                    return NormalizeMapRouteLinks(api::GetMapRoute(client, ids[0]));
                  },
              .remove = api::BindDelete(api::DeleteMapRoute)},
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
           [](const api::Client& client, api::IDs ids) {
             return NormalizeMapRouteLinks(api::AddMapRouteElevation(client, ids[0]));
           }))});
}

}  // namespace trovik::cli
