// The maps group: list, get, create, update, delete, appears-in and find-path, then the
// sub-groups layers, pois, path-nodes and paths.
#include "cli/groups/maps.h"

#include <string>

#include "api/families.h"
#include "api/maps.h"
#include "cli/body.h"
#include "cli/flag_table.h"
#include "cli/helpers.h"

namespace trovik::cli {

// Takes the row by value and returns the modified copy. Any parent_form or parents already set in
// the row are replaced, not merged.
CommandFamily UnderMap(MapScope scope, CommandFamily row) {
  row.parent_form = ParentForm::kFlags;
  // --map-id always comes first, so parents stay ordered outermost first.
  row.parents = {{.name = "map-id", .help = "Map ID (required)"}};
  if (scope == MapScope::kLayer) {
    // Only layer-scoped families get --layer-id, appended after --map-id. The deletion object then
    // names both, map first.
    row.parents.push_back({.name = "layer-id", .help = "Layer ID (required)"});
  }
  // Deletion objects name the parents, for example {"deleted", "id", "map_id"} for a POI.
  row.remove.names_parents = true;
  return row;
}

namespace {

using cmdline::Command;

// The single map row: name is sent on every create and must be set. Create also lists it as
// not_empty.
constexpr FlagRow kMapRows[] = {
    {.flag = "name",
     .help = "Map name (required)",
     .update_help = "New map name",
     .create = OnCreate::kAlways,
     .must_be_set = true},
};
// Shared by maps create and maps update.
const FlagTable kMapFlags({kMapRows});

// The map ID is the positional <map-id>. The two node IDs and the accessibility switch travel as
// query parameters, not as a body.
CommandPtr NewMapsFindPathCmd(RunState& run, const CommandFamily& maps) {
  // Item scope makes the framework parse <map-id> and pass it in `ids`.
  return NewFamilyCmd(
      maps, Scope::kItem,
      {.use = "find-path <map-id>",
       .short_help = "Find the cheapest path between two nodes on a map",
       .long_help =
           "Returns the cheapest sequence of path nodes between --start-node and --end-node\n"
           "on the given map. Both nodes must already exist and belong to the map.\n\n"
           "The response is the raw {node_ids, total_cost, nodes} object — no envelope key.",
       .example = "  # Cheapest path between two nodes\n"
                  "  trovik maps find-path 7 --start-node 100 --end-node 200\n\n"
                  "  # Only over accessible edges\n"
                  "  trovik maps find-path 7 --start-node 100 --end-node 200 --accessible-only",
       .build =
           [](Command& self) {
             // A query, not a body: no flag table.
             cmdline::FlagSet& flags = self.Flags();
             // Node IDs are declared as strings with an empty default, so the run itself must test
             // whether they were given.
             MarkHandled(
                 flags.String("start-node", nullptr, "", "Starting path-node ID (required)"));
             MarkHandled(
                 flags.String("end-node", nullptr, "", "Ending path-node ID (required)"));
             // Defaults to false, so without the flag every edge may be used.
             MarkHandled(flags.Bool("accessible-only", nullptr, false,
                                    "Restrict to accessible-only edges"));
           }},
      [&run](Command& command, api::IDs ids, const Args&) {
        const FlagValues f(command);
        const std::string& start = f.Text("start-node");
        const std::string& end = f.Text("end-node");
        // Both node flags are checked here because the flag set cannot mark a string flag
        // required. An empty value counts as missing.
        if (start.empty() || end.empty()) throw Error("--start-node and --end-node are required");
        // Unpacks the one ID that item scope supplies, which is the <map-id> argument.
        const auto [map_id] = NamedIDs<1>(ids);
        // The reply is printed as one object. The long help describes it as the raw {node_ids,
        // total_cost, nodes} object.
        run.Printer().PrintOne(
            api::MapFindPath(run.Client(), map_id, start, end, f.Bool("accessible-only")));
      });
}

}  // namespace

// Top-level maps group. The sub-groups are LazyCommands, each built by its New...Cmd function on
// demand rather than here.
CommandPtr NewMapsCmd(RunState& run) {
  // No parent_form is set, so maps take no parent flags. The sub-families get theirs through
  // UnderMap.
  const CommandFamily maps = {
      .noun = "map",
      .group_word = "maps",
      .ops = api::MapOps(),
      .group = {.use = "maps",
                .short_help = "Manage maps and their layers, POIs, paths, and features",
                .example = "  # List all maps\n"
                           "  trovik maps list\n\n"
                           "  # Create a map\n"
                           "  trovik maps create --name \"Campus Map\"\n\n"
                           "  # Cheapest path between path nodes 100 and 200 on map 7\n"
                           "  trovik maps find-path 7 --start-node 100 --end-node 200"},
      .list = {.spec = {.short_help = "List all maps"},
               .query = ListQuery().Paging().Search("Search query (matches map name)"),
               .columns = {"id", "name"}},
      .get = {.short_help = "Get a map by ID"},
      .remove = {.spec = {.short_help = "Delete a map"}},
  };
  // find-path follows appears-in, then the sub-groups.
  return NewFamilyGroup(
      run, maps,
      {.writes = Commands(
           NewFamilyCreateCmd(
               run, maps,
               {.short_help = "Create a new map",
                .example = "  trovik maps create --name \"Campus Map\""},
               kMapFlags, {.not_empty = {"name"}}),
           NewFamilyUpdateCmd(run, maps, {.short_help = "Update a map"}, kMapFlags, {})),
       .groups = Commands(
           NewMapsFindPathCmd(run, maps),
           LazyCommand({.use = "layers",
                        .short_help = "Manage map layers (mapbox, static, georeferenced)"},
                       run, NewMapLayersCmd),
           LazyCommand({.use = "pois", .short_help = "Manage points of interest on a map"}, run,
                       NewMapPoisCmd),
           LazyCommand({.use = "path-nodes", .short_help = "Manage path nodes on a map"}, run,
                       NewMapPathNodesCmd),
           LazyCommand(
               {.use = "paths", .short_help = "Manage paths between path-nodes on a map"}, run,
               NewMapPathsCmd))});
}

}  // namespace trovik::cli
