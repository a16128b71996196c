// The maps group: list, get, create, update, delete, appears-in and find-path, then the
// sub-groups layers, pois, path-nodes and paths; and the maker those sub-groups share.
#include "cli/groups/maps.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/maps.h"
#include "cli/body.h"
#include "cli/group_helpers.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"

namespace trovik::cli {

using cmdline::Command;

// ---- the maker of the sub-groups under one map ----

void DeclareMapScope(Command& command, MapScope scope) {
  command.Flags().String("map-id", nullptr, "", "Map ID (required)");
  if (scope == MapScope::kLayer) {
    command.Flags().String("layer-id", nullptr, "", "Layer ID (required)");
  }
}

std::vector<std::string> MapScopeIDs(const Command& command, MapScope scope) {
  if (scope == MapScope::kLayer) {
    RequireFlagValues(command, {"map-id", "layer-id"});
    return {command.LookupFlag("map-id")->GetString(),
            command.LookupFlag("layer-id")->GetString()};
  }
  RequireFlagValues(command, {"map-id"});
  return {command.LookupFlag("map-id")->GetString()};
}

namespace {

// The deletion object names the parents too: {"deleted", "id", "map_id"[, "layer_id"]}.
json::Value ParentKeys(const std::vector<std::string>& parents) {
  json::Value keys = json::Value::object();
  keys["map_id"] = parents.at(0);
  if (parents.size() > 1) keys["layer_id"] = parents.at(1);
  return keys;
}

}  // namespace

CommandPtr NewMapSubResourceGroup(RunState& run, const MapSubResource& row, CommandPtr create,
                                  CommandPtr update) {
  auto group = std::make_unique<Command>(
      Command::Spec{.use = row.use, .short_help = row.short_help, .example = row.example});
  const MapScope scope = row.scope;

  auto list = std::make_unique<Command>(
      Command::Spec{.use = "list", .short_help = row.list_short});
  DeclareMapScope(*list, scope);
  row.query.Declare(*list);
  list->SetRun([&run, scope, query = row.query, columns = row.columns, op = row.ops.list](
                   Command& c, const Args&) {
    const std::vector<std::string> parents = MapScopeIDs(c, scope);
    PrintListResult(run, columns, op(run.Client(), parents, query.Build(c)));
  });

  auto get = std::make_unique<Command>(Command::Spec{
      .use = "get <id>", .short_help = row.get_short, .args = cmdline::ExactArgs(1)});
  DeclareMapScope(*get, scope);
  get->SetRun([&run, scope, op = row.ops.get](Command& c, const Args& args) {
    std::vector<std::string> ids = MapScopeIDs(c, scope);
    ids.push_back(args.at(0));
    run.Printer().PrintOne(op(run.Client(), ids));
  });

  auto remove = std::make_unique<Command>(Command::Spec{
      .use = "delete <id>", .short_help = row.delete_short, .args = cmdline::ExactArgs(1)});
  DeclareMapScope(*remove, scope);
  remove->SetRun([&run, scope, op = row.ops.remove](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, scope);
    std::vector<std::string> ids = parents;
    ids.push_back(args.at(0));
    // Map sub-resources are deleted whole: --lang plays no part.
    op(run.Client(), ids, "");
    PrintDeletion(run, args.at(0), ParentKeys(parents), "Deleted.");
  });

  DeclareMapScope(*create, scope);
  DeclareMapScope(*update, scope);
  group->AddCommands(std::move(list), std::move(get), std::move(create), std::move(update),
                     std::move(remove));
  return group;
}

// ---- maps ----

namespace {

CommandPtr NewMapsCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create",
      .short_help = "Create a new map",
      .example = "  trovik maps create --name \"Campus Map\"",
  });
  create->Flags().String("name", nullptr, "", "Map name (required)").MarkRequired();
  create->SetRun([&run](Command& c, const Args&) {
    const std::string& name = c.LookupFlag("name")->GetString();
    if (name.empty()) throw Error("--name is required");
    json::Value body = json::Value::object();
    body["name"] = name;
    run.Printer().PrintOne(api::CreateMap(run.Client(), body));
  });
  return create;
}

constexpr BodyField kMapUpdateFields[] = {{"name"}};

CommandPtr NewMapsUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>", .short_help = "Update a map", .args = cmdline::ExactArgs(1)});
  update->Flags().String("name", nullptr, "", "New map name");
  update->SetRun([&run](Command& c, const Args& args) {
    json::Value body = json::Value::object();
    AddGivenFields(c, kMapUpdateFields, "", body);
    RequireFields(body, "no fields specified to update");
    run.Printer().PrintOne(api::UpdateMap(run.Client(), args.at(0), body));
  });
  return update;
}

CommandPtr NewMapsFindPathCmd(RunState& run) {
  auto find = std::make_unique<Command>(Command::Spec{
      .use = "find-path <map-id>",
      .short_help = "Find the cheapest path between two nodes on a map",
      .long_help =
          "Returns the cheapest sequence of path nodes between --start-node and --end-node\n"
          "on the given map. Both nodes must already exist and belong to the map.\n\n"
          "The response is the raw {node_ids, total_cost, nodes} object — no envelope key.",
      .example = "  # Cheapest path between two nodes\n"
                 "  trovik maps find-path 7 --start-node 100 --end-node 200\n\n"
                 "  # Only over accessible edges\n"
                 "  trovik maps find-path 7 --start-node 100 --end-node 200 --accessible-only",
      .args = cmdline::ExactArgs(1),
  });
  cmdline::FlagSet& flags = find->Flags();
  flags.String("start-node", nullptr, "", "Starting path-node ID (required)");
  flags.String("end-node", nullptr, "", "Ending path-node ID (required)");
  flags.Bool("accessible-only", nullptr, false, "Restrict to accessible-only edges");
  find->SetRun([&run](Command& c, const Args& args) {
    const std::string& start = c.LookupFlag("start-node")->GetString();
    const std::string& end = c.LookupFlag("end-node")->GetString();
    if (start.empty() || end.empty()) throw Error("--start-node and --end-node are required");
    run.Printer().PrintOne(api::MapFindPath(run.Client(), args.at(0), start, end,
                                            c.LookupFlag("accessible-only")->GetBool()));
  });
  return find;
}

}  // namespace

CommandPtr NewMapsCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "maps",
      .short_help = "Manage maps and their layers, POIs, paths, and features",
      .example = "  # List all maps\n"
                 "  trovik maps list\n\n"
                 "  # Create a map\n"
                 "  trovik maps create --name \"Campus Map\"\n\n"
                 "  # Cheapest path between path nodes 100 and 200 on map 7\n"
                 "  trovik maps find-path 7 --start-node 100 --end-node 200",
  });
  group->AddCommand(NewListCmd(
      run, {.use = "list", .short_help = "List all maps"},
      ListQuery().Paging().Search("Search query (matches map name)"), {"id", "name"},
      [](const api::Client& c, const Args&, const api::Query& q) { return api::ListMaps(c, q); }));
  group->AddCommand(NewObjectCmd(
      run, {.use = "get <id>", .short_help = "Get a map by ID", .args = cmdline::ExactArgs(1)},
      ArgsOp(api::GetMap)));
  group->AddCommand(NewMapsCreateCmd(run));
  group->AddCommand(NewMapsUpdateCmd(run));
  group->AddCommand(NewRemoveCmd(
      run, {.use = "delete <id>", .short_help = "Delete a map", .args = cmdline::ExactArgs(1)},
      ArgsVoidOp(api::DeleteMap), "Deleted."));
  group->AddCommand(NewAppearsInCmd(run, "map", "maps", api::MapAppearsIn));
  group->AddCommand(NewMapsFindPathCmd(run));
  group->AddCommand(NewMapLayersCmd(run));
  group->AddCommand(NewMapPoisCmd(run));
  group->AddCommand(NewMapPathNodesCmd(run));
  group->AddCommand(NewMapPathsCmd(run));
  return group;
}

}  // namespace trovik::cli
