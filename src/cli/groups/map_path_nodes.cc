// trovik maps path-nodes: the nodes of a map's path network.
#include <memory>
#include <string>

#include "api/family.h"
#include "api/maps.h"
#include "cli/body.h"
#include "cli/groups/maps.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

struct NodeHelp {
  std::string_view layer, lat, lng, feature_ids;
};

void DeclareNodeFlags(Command& command, const NodeHelp& help) {
  cmdline::FlagSet& flags = command.Flags();
  flags.String("map-layer-id", nullptr, "", std::string(help.layer));
  flags.Float("lat", nullptr, 0, std::string(help.lat));
  flags.Float("lng", nullptr, 0, std::string(help.lng));
  flags.String("map-feature-ids", nullptr, "", std::string(help.feature_ids));
}

void ValidateGivenLatLng(const Command& c) {
  ValidateLatLng(c, c.LookupFlag("lat")->GetFloat(), c.LookupFlag("lng")->GetFloat());
}

CommandPtr NewMapPathNodesCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create", .short_help = "Create a path node"});
  DeclareNodeFlags(*create,
                   {.layer = "Layer the node belongs to (required)",
                    .lat = "Latitude (required)",
                    .lng = "Longitude (required)",
                    .feature_ids = "Comma-separated MapFeature IDs the node connects to (must "
                                   "belong to this map)"});
  create->SetRun([&run](Command& c, const Args&) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    const std::string& layer = FlagText(c, "map-layer-id");
    if (layer.empty()) throw Error("--map-layer-id is required");
    if (!c.Changed("lat") || !c.Changed("lng")) throw Error("--lat and --lng are required");
    ValidateGivenLatLng(c);
    json::Value body = json::Value::object();
    body["map_layer_id"] = PositiveIntegerText("map-layer-id", layer);
    body["lat"] = c.LookupFlag("lat")->GetFloat();
    body["lng"] = c.LookupFlag("lng")->GetFloat();
    if (const std::string& ids = FlagText(c, "map-feature-ids"); !ids.empty()) {
      body["map_feature_ids"] = IntList(ParseIntSliceCSV("map-feature-ids", ids));
    }
    run.Printer().PrintOne(api::CreateMapPathNode(run.Client(), parents.at(0), body));
  });
  return create;
}

CommandPtr NewMapPathNodesUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>", .short_help = "Update a path node", .args = cmdline::ExactArgs(1)});
  DeclareNodeFlags(*update,
                   {.layer = "Move the node to a different layer (must belong to this map)",
                    .lat = "New latitude",
                    .lng = "New longitude",
                    .feature_ids = "Replacement set of MapFeature IDs (comma-separated; pass "
                                   "empty to clear)"});
  update->SetRun([&run](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    ValidateGivenLatLng(c);
    // In flag-name order: a bad feature list is reported before a bad layer.
    json::Value body = json::Value::object();
    if (c.Changed("lat")) body["lat"] = c.LookupFlag("lat")->GetFloat();
    if (c.Changed("lng")) body["lng"] = c.LookupFlag("lng")->GetFloat();
    if (c.Changed("map-feature-ids")) {
      body["map_feature_ids"] =
          IntList(ParseIntSliceCSV("map-feature-ids", FlagText(c, "map-feature-ids")));
    }
    if (c.Changed("map-layer-id")) {
      // Unlike the other references an empty layer is refused: a node always has a layer.
      const std::string& layer = FlagText(c, "map-layer-id");
      const std::optional<int64_t> id = text::ParseInt64(layer);
      if (!id) throw Error(text::Sprintf("invalid --map-layer-id %q: must be an integer", layer));
      body["map_layer_id"] = NilIfNotPositive(*id);
    }
    RequireFields(body, "no fields specified to update");
    run.Printer().PrintOne(
        api::UpdateMapPathNode(run.Client(), parents.at(0), args.at(0), body));
  });
  return update;
}

}  // namespace

CommandPtr NewMapPathNodesCmd(RunState& run) {
  return NewMapSubResourceGroup(
      run,
      {.use = "path-nodes",
       .short_help = "Manage path nodes on a map",
       .example = "  # List the path nodes of map 7\n"
                  "  trovik maps path-nodes list --map-id 7\n\n"
                  "  # Add a node on layer 99\n"
                  "  trovik maps path-nodes create --map-id 7 --map-layer-id 99 \\\n"
                  "    --lat 42.9 --lng -78.87",
       .list_short = "List path nodes on a map",
       .get_short = "Get a path node",
       .delete_short = "Delete a path node",
       .query = ListQuery().Filter("layer-id", "Filter by layer ID").Paging(),
       .columns = {"id", "lat", "lng", "map_layer_id"},
       .ops = {.list = api::BindIDs(api::ListMapPathNodes),
               .get = api::BindIDs(api::GetMapPathNode),
               .remove = api::BindDelete(api::DeleteMapPathNode)}},
      NewMapPathNodesCreateCmd(run), NewMapPathNodesUpdateCmd(run));
}

}  // namespace trovik::cli
