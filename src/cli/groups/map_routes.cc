// trovik map-routes: GeoJSON (or GPX) routes attached to one collection or story section,
// optionally drawn on a map and layer, and sampling their elevation.
#include <memory>
#include <string>

#include "api/maps.h"
#include "cli/body.h"
#include "cli/commands.h"
#include "cli/group_helpers.h"
#include "cli/groups/maps.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "cli/value_checks.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

constexpr std::string_view kOneParent =
    "only one of --collection-id or --story-section-id may be set";

// Routes name their parent generically ("linked_type", "linked_id"); fill the parent's own key
// from it when the route lacks it, so scripts can read "collection_id" or "story_section_id"
// whichever way the platform answered. A present non-null value is left alone.
json::Value NormalizeMapRouteLinks(json::Value route) {
  if (!route.is_object()) return route;
  const auto linked_id = route.find("linked_id");
  if (linked_id == route.end() || linked_id->is_null()) return route;
  const auto type = route.find("linked_type");
  if (type == route.end() || !type->is_string()) return route;
  std::string key;
  if (*type == "StorySection") key = "story_section_id";
  else if (*type == "Collection") key = "collection_id";
  else return route;
  const auto current = route.find(key);
  if (current == route.end() || current->is_null()) route[key] = *linked_id;
  return route;
}

// The geometry travels as text (GeoJSON or GPX); text that looks like JSON must be JSON.
std::string RequireGeometry(const Command& c) {
  const std::string& geojson = FlagText(c, "geojson-json");
  if (geojson.empty()) throw Error("--geojson-json is required");
  if (LooksLikeJSON(geojson)) ParseJSONFlag("geojson-json", geojson);
  return geojson;
}

// A route as printed: with its parent key filled.
void PrintRoute(const RunState& run, json::Value route) {
  run.Printer().PrintOne(NormalizeMapRouteLinks(std::move(route)));
}

CommandPtr NewMapRoutesListCmd(RunState& run) {
  auto list = std::make_unique<Command>(Command::Spec{
      .use = "list",
      .short_help = "List map routes (optionally scoped by parent)",
      .long_help = "List map routes. Without a parent filter the listing is the union of every\n"
                   "route attached to a collection or story section in the calling account.\n"
                   "Pass exactly one of --collection-id or --story-section-id to scope to a\n"
                   "single parent (the server 422s if both are provided).",
  });
  const ListQuery query =
      ListQuery()
          .Filter("collection-id", "Filter to routes attached to this collection")
          .Filter("story-section-id", "Filter to routes attached to this story section")
          .Paging();
  query.Declare(*list);
  list->SetRun([&run, query](Command& c, const Args&) {
    if (!FlagText(c, "collection-id").empty() && !FlagText(c, "story-section-id").empty()) {
      throw Error(std::string(kOneParent));
    }
    api::ListResult result = api::ListMapRoutes(run.Client(), query.Build(c));
    if (result.items) {
      for (json::Value& route : *result.items) route = NormalizeMapRouteLinks(std::move(route));
    }
    PrintListResult(run, {"id", "map_id", "layer_id", "linked_type", "linked_id"}, result);
  });
  return list;
}

CommandPtr NewMapRoutesCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create",
      .short_help = "Create a map route from GeoJSON",
      .example = "  # A route on collection 42, drawn on map 7\n"
                 "  trovik map-routes create --collection-id 42 --map-id 7 \\\n"
                 "    --geojson-json \"$(cat route.geojson)\"\n\n"
                 "  # A route on story section 99, on layer 11 of map 7\n"
                 "  trovik map-routes create --story-section-id 99 --map-id 7 --layer-id 11 \\\n"
                 "    --geojson-json \"$(cat route.geojson)\"",
  });
  cmdline::FlagSet& flags = create->Flags();
  flags.String("collection-id", nullptr, "",
               "Attach to this collection (mutually exclusive with --story-section-id)");
  flags.String("story-section-id", nullptr, "",
               "Attach to this story section (mutually exclusive with --collection-id)");
  flags.String("geojson-json", nullptr, "",
               "GeoJSON Feature or FeatureCollection as JSON (required)");
  flags.String("map-id", nullptr, "", "Optional map_id to render the route on");
  flags.String("layer-id", nullptr, "", "Optional layer_id within --map-id");
  create->SetRun([&run](Command& c, const Args&) {
    const std::string& collection = FlagText(c, "collection-id");
    const std::string& section = FlagText(c, "story-section-id");
    if (collection.empty() && section.empty()) {
      throw Error("--collection-id or --story-section-id is required");
    }
    if (!collection.empty() && !section.empty()) throw Error(std::string(kOneParent));
    json::Value body = json::Value::object();
    body["geojson"] = RequireGeometry(c);
    constexpr std::pair<std::string_view, std::string_view> kIDs[] = {
        {"collection-id", "collection_id"},
        {"story-section-id", "story_section_id"},
        {"map-id", "map_id"},
        {"layer-id", "layer_id"}};
    for (const auto& [flag, key] : kIDs) {
      const std::string& text = FlagText(c, flag);
      if (!text.empty()) body[std::string(key)] = PositiveIntegerText(flag, text);
    }
    PrintRoute(run, api::CreateMapRoute(run.Client(), body));
  });
  return create;
}

CommandPtr NewMapRoutesUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>",
      .short_help = "Replace the GeoJSON of a map route",
      .long_help = "Only the route's GeoJSON is mutable. The server explicitly rejects updates\n"
                   "to map_id, layer_id, collection_id, and story_section_id (delete and\n"
                   "recreate the route to re-parent it).",
      .args = cmdline::ExactArgs(1),
  });
  update->Flags().String("geojson-json", nullptr, "", "Replacement GeoJSON as JSON (required)");
  update->SetRun([&run](Command& c, const Args& args) {
    json::Value body = json::Value::object();
    body["geojson"] = RequireGeometry(c);
    PrintRoute(run, api::UpdateMapRoute(run.Client(), args.at(0), body));
  });
  return update;
}

CommandPtr NewMapRoutesAddElevationCmd(RunState& run) {
  auto elevation = std::make_unique<Command>(Command::Spec{
      .use = "add-elevation <id>",
      .short_help = "Sample elevation along a map route from the upstream service",
      .long_help = "Calls the external elevation service and stores per-vertex z-values back on\n"
                   "the route. The server returns 502 if the upstream is unavailable so callers\n"
                   "can distinguish a transient outage from a permanent input error.",
      .args = cmdline::ExactArgs(1),
  });
  elevation->SetRun([&run](Command&, const Args& args) {
    PrintRoute(run, api::AddMapRouteElevation(run.Client(), args.at(0)));
  });
  return elevation;
}

}  // namespace

CommandPtr NewMapRoutesCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "map-routes",
      .short_help = "Manage GeoJSON map routes attached to collections or story sections",
      .example = "  # List the routes of collection 42\n"
                 "  trovik map-routes list --collection-id 42\n\n"
                 "  # Add a route to collection 42, drawn on map 7\n"
                 "  trovik map-routes create --collection-id 42 --map-id 7 \\\n"
                 "    --geojson-json \"$(cat route.geojson)\"\n\n"
                 "  # Sample elevation along route 99\n"
                 "  trovik map-routes add-elevation 99",
  });
  group->AddCommand(NewMapRoutesListCmd(run));
  group->AddCommand(NewObjectCmd(
      run, {.use = "get <id>", .short_help = "Get a map route", .args = cmdline::ExactArgs(1)},
      [](const api::Client& c, const Args& args) {
        return NormalizeMapRouteLinks(api::GetMapRoute(c, args.at(0)));
      }));
  group->AddCommand(NewMapRoutesCreateCmd(run));
  group->AddCommand(NewMapRoutesUpdateCmd(run));
  group->AddCommand(NewRemoveCmd(
      run,
      {.use = "delete <id>", .short_help = "Delete a map route", .args = cmdline::ExactArgs(1)},
      ArgsVoidOp(api::DeleteMapRoute), "Deleted."));
  group->AddCommand(NewMapRoutesAddElevationCmd(run));
  return group;
}

}  // namespace trovik::cli
