// The map command groups: `maps` with its sub-groups (layers and their features, POIs, path
// nodes, paths) and the two top-level groups `map-items` and `map-routes`.
//
// The sub-groups under one map share a shape: their commands name the map (and a feature's
// layer) with text flags tested before anything else, and list, get and delete are alike but
// for the family's operations, columns and list filters. NewMapSubResourceGroup makes such a
// group from one row of those differences plus the family's own create and update commands:
//
//   group = NewMapSubResourceGroup(run, {.use = "pois", ..., .ops = kMapPoiOps},
//                                  NewMapPoisCreateCmd(run), NewMapPoisUpdateCmd(run));
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/family.h"
#include "cli/commands.h"
#include "cli/group_helpers.h"
#include "cli/list_flags.h"
#include "cli/state.h"
#include "cmdline/command.h"
#include "output/printer.h"

namespace trovik::cli {

// The value of a text flag the command declares.
inline const std::string& FlagText(const cmdline::Command& command, std::string_view name) {
  return command.LookupFlag(name)->GetString();
}

// The parent flags of a map sub-resource: --map-id, and --layer-id for a layer's features.
enum class MapScope { kMap, kLayer };

// Declares the scope's parent flags on a command ("Map ID (required)", "Layer ID
// (required)"); the run tests them.
void DeclareMapScope(cmdline::Command& command, MapScope scope);

// The parent IDs of this run, outermost first, after the test of each for being non-empty:
// "--map-id is required", then "--layer-id is required".
std::vector<std::string> MapScopeIDs(const cmdline::Command& command, MapScope scope);

// What sets one map sub-resource group apart from the others.
struct MapSubResource {
  std::string use;  // "pois"
  std::string short_help;
  std::string example;
  MapScope scope = MapScope::kMap;
  // Short texts of list, get and delete.
  std::string list_short, get_short, delete_short;
  ListQuery query;  // the list flags besides the parent flags
  output::Columns columns;
  api::FamilyOps ops;  // list, get and remove are used
};

// The group with list, get, create, update and delete (in that order; the parent flags on
// each), followed by any further commands the caller adds.
CommandPtr NewMapSubResourceGroup(RunState& run, const MapSubResource& row, CommandPtr create,
                                  CommandPtr update);

// The sub-groups of `maps`, in the order the group adds them.
CommandPtr NewMapLayersCmd(RunState& run);     // layers (with features)
CommandPtr NewMapPoisCmd(RunState& run);       // pois
CommandPtr NewMapPathNodesCmd(RunState& run);  // path-nodes
CommandPtr NewMapPathsCmd(RunState& run);      // paths (with split)

}  // namespace trovik::cli
