// The map command groups: `maps` with its sub-groups (layers and their features, POIs, path
// nodes, paths) and the two top-level groups `map-items` and `map-routes`.
//
// Every family under one map is a CommandFamily row (family.h) whose parents are the text flags
// --map-id (and --layer-id for a layer's features), tested before anything else; their
// deletion objects name those parents. MapParents gives a row its parents:
//
//   const CommandFamily pois = {.noun = "map POI", .parent_form = ParentForm::kFlags,
//                               .parents = MapParents(MapScope::kMap), ...};
#pragma once

#include <vector>

#include "cli/commands.h"
#include "cli/family.h"
#include "cli/state.h"

namespace trovik::cli {

// Where a map sub-resource lives: on a map, or on one layer of a map.
enum class MapScope { kMap, kLayer };

// The parent flags of the scope, outermost first: --map-id ("Map ID (required)"), then
// --layer-id ("Layer ID (required)").
std::vector<Parent> MapParents(MapScope scope);

// The sub-groups of `maps`, in the order the group adds them.
CommandPtr NewMapLayersCmd(RunState& run);     // layers (with features)
CommandPtr NewMapPoisCmd(RunState& run);       // pois
CommandPtr NewMapPathNodesCmd(RunState& run);  // path-nodes
CommandPtr NewMapPathsCmd(RunState& run);      // paths (with split)

}  // namespace trovik::cli
