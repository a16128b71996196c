// trovik maps paths: the weighted edges between two path nodes of a map, and splitting one
// at an intermediate node.
#include <array>
#include <optional>
#include <string>

#include "api/families.h"
#include "api/maps.h"
#include "cli/body.h"
#include "cli/flag_table.h"
#include "cli/groups/maps.h"
#include "cli/value_checks.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// These are the only --direction values accepted. The create help names bidirectional as the
// default, but nothing here sends it when --direction is left out.
constexpr std::array<std::string_view, 3> kMapPathDirections = {"bidirectional", "forward",
                                                                "backward"};

// Create and update share this help, since the cost row has no update_help.
constexpr std::string_view kCostHelp =
    "Path cost — a positive integer edge weight. The server auto-calculates it from the path "
    "geometry unless --cost-override is set; pass --cost with --cost-override to pin a manual "
    "weight.";

// Converts --cost: the row is RowKind::kInt, so the value is read with GetInt and sent unchanged
// if it is at least 1. For example, --cost 5 sends 5, while --cost 0 is refused with "got 0".
json::Value PathCost(const cmdline::Flag& flag) {
  const int64_t cost = flag.GetInt();
  // Zero and negative weights are refused; 1 is the smallest accepted cost.
  if (cost < 1) {
    throw Error(
        text::Sprintf("--cost must be >= 1 (a positive integer edge weight); got %d", cost));
  }
  return cost;
}

// Create and update walk every given flag in name order (accessible, cost, cost-override,
// direction, end-node-id, linestring-json, start-node-id); the first bad one is reported.
constexpr FlagRow kPathRows[] = {
    {.flag = "start-node-id",
     .help = "Starting path-node ID (required)",
     .update_help = "New start node",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag},
    {.flag = "end-node-id",
     .help = "Ending path-node ID (required; must differ from --start-node-id)",
     .update_help = "New end node",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag},
    {.flag = "cost",
     .kind = RowKind::kInt,
     .help = kCostHelp,
     .form = BodyForm::kCustom,
     .convert = PathCost},
    {.flag = "cost-override",
     .kind = RowKind::kBool,
     .help = "Mark the cost as manually set so the server does not auto-recalculate it from "
             "the geometry. Pair with --cost <n>."},
    {.flag = "accessible",
     .kind = RowKind::kBool,
     .help = "Whether the path is wheelchair-accessible"},
    {.flag = "direction",
     .help = "Direction of travel (one of: bidirectional (default), forward, backward)",
     .update_help =
         "Direction of travel (one of: bidirectional, forward, backward; pass empty to clear)",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) {
       return OneOfOrNull("direction", flag.GetString(), kMapPathDirections);
     }},
    {.flag = "linestring-json",
     .help = "Linestring as a JSON array of [lng,lat] pairs (e.g. "
             "[[-78.87,42.90],[-78.86,42.91]])",
     .update_help = "Replacement linestring as JSON [[lng,lat], ...]",
     .form = BodyForm::kCustom,
     .key = "linestring",
     .convert = JSONOrNullFlag},
};
// No row carries an OnCreate setting; the two ends are required on create only by the before hook
// in NewMapPathsCreateCmd. The cost-override and accessible rows are plain booleans with no
// converter.
const FlagTable kPathFlags({kPathRows});

// A path joins two distinct nodes (compared as integers, so 07 and 7 are one node). Only a
// body holding both ends is compared: an update of one end is not checked against the other.
void RequireDistinctEnds(const json::Value& body) {
  // The keys checked are start_node_id and end_node_id, the body names of the two node rows. The
  // values compared are the already converted integers, so --start-node-id 7 --end-node-id 7 is
  // refused here.
  if (body.contains("start_node_id") && body.contains("end_node_id") &&
      body["start_node_id"] == body["end_node_id"]) {
    throw Error(text::Sprintf(
        "--start-node-id and --end-node-id must differ: a path connects two distinct nodes (got "
        "%v for both)",
        body["start_node_id"].get<int64_t>()));
  }
}

// Checks on create run in this order: the before hook requires both node texts, then the rows
// convert the flags, then the finish check compares the two ends in the finished body.
CommandPtr NewMapPathsCreateCmd(RunState& run, const CommandFamily& paths) {
  return NewFamilyCreateCmd(
      run, paths,
      {.short_help = "Create a path",
       .example =
           "  trovik maps paths create --map-id 7 --start-node-id 100 --end-node-id 200 \\\n"
           "    --linestring-json '[[-78.87,42.90],[-78.86,42.91]]'"},
      kPathFlags,
      {.before =
           [](const Command& command) {
             const FlagValues f(command);
             // Only emptiness is tested here. Whether each end is a positive integer is left to
             // the rows' PositiveIntegerFlag converter.
             if (f.Text("start-node-id").empty() || f.Text("end-node-id").empty()) {
               throw Error("--start-node-id and --end-node-id are required");
             }
           },
       .finish = BodyCheck(RequireDistinctEnds)});
}

// Split works on one existing path (Scope::kItem) and bypasses the flag table. It registers its
// own --node-id flag and prints the paths the server returns.
CommandPtr NewMapPathsSplitCmd(RunState& run, const CommandFamily& paths) {
  return NewFamilyCmd(
      paths, Scope::kItem,
      {.use = "split",
       .short_help = "Split a path at an intermediate node",
       .long_help = "Splits the path into two new paths anchored at --node-id, then deletes the\n"
                    "original. The intermediate node must belong to the same map and the split\n"
                    "point must be reachable from the path's linestring.",
       .example = "  trovik maps paths split 55 --map-id 7 --node-id 150",
       .build =
           [](Command& self) {
             // --node-id is a string flag with an empty default, so leaving it out shows up as the
             // empty text refused at run time.
             MarkHandled(self.Flags().String("node-id", nullptr, "",
                                             "Intermediate node ID (required)"));
           }},
      [&run](Command& command, api::IDs ids, const Args&) {
        const std::string& node = FlagValues(command).Text("node-id");
        if (node.empty()) throw Error("--node-id is required");
        // The IDs unpack as map then path. For "split 55 --map-id 7", map_id is 7 and path_id is
        // 55.
        const auto [map_id, path_id] = NamedIDs<2>(ids);
        // The node ID is passed as raw text, without being parsed as an integer here. The result
        // is a JSON array of the new paths.
        const json::Array split = api::SplitMapPath(run.Client(), map_id, path_id, node);
        // The new paths are the whole answer: no paging.
        run.Printer().PrintList(output::Columns{"id", "start_node_id", "end_node_id", "cost"},
                                split, std::nullopt);
      });
}

}  // namespace

// Paths sit directly under a map. Their list can be narrowed with a layer-id filter that matches
// only paths whose two endpoints are both on that layer.
CommandPtr NewMapPathsCmd(RunState& run) {
  const CommandFamily paths = UnderMap(MapScope::kMap, {
      .noun = "map path",
      .ops = api::MapPathOps(),
      .group = {.use = "paths",
                .short_help = "Manage paths between path-nodes on a map",
                .example = "  # List the paths of map 7\n"
                           "  trovik maps paths list --map-id 7\n\n"
                           "  # Join two nodes\n"
                           "  trovik maps paths create --map-id 7 --start-node-id 100 "
                           "--end-node-id 200"},
      .list = {.spec = {.short_help = "List paths on a map"},
               .query = ListQuery()
                            .Filter("layer-id",
                                    "Filter to paths whose endpoints both live on this layer")
                            .Paging(),
               .columns = {"id", "start_node_id", "end_node_id", "cost", "accessible"}},
      .get = {.short_help = "Get a path"},
      .remove = {.spec = {.short_help = "Delete a path"}},
  });
  // Update has no before hook, so neither end is required. The finish check still runs, but it
  // compares the ends only when both are given in the same call. Split is added under more, apart
  // from the writes.
  return NewFamilyGroup(
      run, paths,
      {.writes = Commands(NewMapPathsCreateCmd(run, paths),
                          NewFamilyUpdateCmd(run, paths, {.short_help = "Update a path"},
                                             kPathFlags,
                                             {.finish = BodyCheck(RequireDistinctEnds)})),
       .more = Commands(NewMapPathsSplitCmd(run, paths))});
}

}  // namespace trovik::cli
