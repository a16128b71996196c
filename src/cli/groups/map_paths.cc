// trovik maps paths: the weighted edges between two path nodes of a map, and splitting one
// at an intermediate node.
#include <array>
#include <memory>
#include <string>

#include "api/family.h"
#include "api/maps.h"
#include "cli/body.h"
#include "cli/group_helpers.h"
#include "cli/groups/maps.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

constexpr std::array<std::string_view, 3> kMapPathDirections = {"bidirectional", "forward",
                                                                "backward"};

constexpr std::string_view kCostHelp =
    "Path cost — a positive integer edge weight. The server auto-calculates it from the path "
    "geometry unless --cost-override is set; pass --cost with --cost-override to pin a manual "
    "weight.";
constexpr std::string_view kCostOverrideHelp =
    "Mark the cost as manually set so the server does not auto-recalculate it from the "
    "geometry. Pair with --cost <n>.";

struct PathHelp {
  std::string_view start, end, direction, linestring;
};

void DeclarePathFlags(Command& command, const PathHelp& help) {
  cmdline::FlagSet& flags = command.Flags();
  flags.String("start-node-id", nullptr, "", std::string(help.start));
  flags.String("end-node-id", nullptr, "", std::string(help.end));
  flags.Int("cost", nullptr, 0, std::string(kCostHelp));
  flags.Bool("cost-override", nullptr, false, std::string(kCostOverrideHelp));
  flags.Bool("accessible", nullptr, false, "Whether the path is wheelchair-accessible");
  flags.String("direction", nullptr, "", std::string(help.direction));
  flags.String("linestring-json", nullptr, "", std::string(help.linestring));
}

// The body from the given flags, walked in flag-name order (accessible, cost, cost-override,
// direction, end-node-id, linestring-json, start-node-id): the first bad flag is reported.
// Then a path must join two distinct nodes.
json::Value PathFieldsFromFlags(const Command& c) {
  json::Value body = json::Value::object();
  if (c.Changed("accessible")) body["accessible"] = c.LookupFlag("accessible")->GetBool();
  if (c.Changed("cost")) {
    const int64_t cost = c.LookupFlag("cost")->GetInt();
    if (cost < 1) {
      throw Error(text::Sprintf("--cost must be >= 1 (a positive integer edge weight); got %d",
                                cost));
    }
    body["cost"] = cost;
  }
  if (c.Changed("cost-override")) body["cost_override"] = c.LookupFlag("cost-override")->GetBool();
  if (c.Changed("direction")) {
    body["direction"] = OneOfOrNull("direction", FlagText(c, "direction"), kMapPathDirections);
  }
  if (c.Changed("end-node-id")) {
    body["end_node_id"] = PositiveIntegerText("end-node-id", FlagText(c, "end-node-id"));
  }
  if (c.Changed("linestring-json")) {
    body["linestring"] = JSONOrNull("linestring-json", FlagText(c, "linestring-json"));
  }
  if (c.Changed("start-node-id")) {
    body["start_node_id"] = PositiveIntegerText("start-node-id", FlagText(c, "start-node-id"));
  }
  if (body.contains("start_node_id") && body.contains("end_node_id") &&
      body["start_node_id"] == body["end_node_id"]) {
    throw Error(text::Sprintf(
        "--start-node-id and --end-node-id must differ: a path connects two distinct nodes (got "
        "%v for both)",
        body["start_node_id"].get<int64_t>()));
  }
  return body;
}

CommandPtr NewMapPathsCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create",
      .short_help = "Create a path",
      .example = "  trovik maps paths create --map-id 7 --start-node-id 100 --end-node-id 200 \\\n"
                 "    --linestring-json '[[-78.87,42.90],[-78.86,42.91]]'",
  });
  DeclarePathFlags(
      *create,
      {.start = "Starting path-node ID (required)",
       .end = "Ending path-node ID (required; must differ from --start-node-id)",
       .direction = "Direction of travel (one of: bidirectional (default), forward, backward)",
       .linestring = "Linestring as a JSON array of [lng,lat] pairs (e.g. "
                     "[[-78.87,42.90],[-78.86,42.91]])"});
  create->SetRun([&run](Command& c, const Args&) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    if (FlagText(c, "start-node-id").empty() || FlagText(c, "end-node-id").empty()) {
      throw Error("--start-node-id and --end-node-id are required");
    }
    run.Printer().PrintOne(api::CreateMapPath(run.Client(), parents.at(0), PathFieldsFromFlags(c)));
  });
  return create;
}

CommandPtr NewMapPathsUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>", .short_help = "Update a path", .args = cmdline::ExactArgs(1)});
  DeclarePathFlags(*update, {.start = "New start node",
                             .end = "New end node",
                             .direction = "Direction of travel (one of: bidirectional, forward, "
                                          "backward; pass empty to clear)",
                             .linestring = "Replacement linestring as JSON [[lng,lat], ...]"});
  update->SetRun([&run](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    const json::Value body = PathFieldsFromFlags(c);
    RequireFields(body, "no fields specified to update");
    run.Printer().PrintOne(api::UpdateMapPath(run.Client(), parents.at(0), args.at(0), body));
  });
  return update;
}

CommandPtr NewMapPathsSplitCmd(RunState& run) {
  auto split = std::make_unique<Command>(Command::Spec{
      .use = "split <id>",
      .short_help = "Split a path at an intermediate node",
      .long_help = "Splits the path into two new paths anchored at --node-id, then deletes the\n"
                   "original. The intermediate node must belong to the same map and the split\n"
                   "point must be reachable from the path's linestring.",
      .example = "  trovik maps paths split 55 --map-id 7 --node-id 150",
      .args = cmdline::ExactArgs(1),
  });
  DeclareMapScope(*split, MapScope::kMap);
  split->Flags().String("node-id", nullptr, "", "Intermediate node ID (required)");
  split->SetRun([&run](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    const std::string& node = FlagText(c, "node-id");
    if (node.empty()) throw Error("--node-id is required");
    const json::Array paths = api::SplitMapPath(run.Client(), parents.at(0), args.at(0), node);
    // The new paths are the whole answer: no paging.
    run.Printer().PrintList(output::Columns{"id", "start_node_id", "end_node_id", "cost"}, paths,
                            std::nullopt);
  });
  return split;
}

}  // namespace

CommandPtr NewMapPathsCmd(RunState& run) {
  CommandPtr group = NewMapSubResourceGroup(
      run,
      {.use = "paths",
       .short_help = "Manage paths between path-nodes on a map",
       .example = "  # List the paths of map 7\n"
                  "  trovik maps paths list --map-id 7\n\n"
                  "  # Join two nodes\n"
                  "  trovik maps paths create --map-id 7 --start-node-id 100 --end-node-id 200",
       .list_short = "List paths on a map",
       .get_short = "Get a path",
       .delete_short = "Delete a path",
       .query = ListQuery()
                    .Filter("layer-id", "Filter to paths whose endpoints both live on this layer")
                    .Paging(),
       .columns = {"id", "start_node_id", "end_node_id", "cost", "accessible"},
       .ops = {.list = api::BindIDs(api::ListMapPaths),
               .get = api::BindIDs(api::GetMapPath),
               .remove = api::BindDelete(api::DeleteMapPath)}},
      NewMapPathsCreateCmd(run), NewMapPathsUpdateCmd(run));
  group->AddCommand(NewMapPathsSplitCmd(run));
  return group;
}

}  // namespace trovik::cli
