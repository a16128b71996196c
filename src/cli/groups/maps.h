// The map command groups: `maps` with its sub-groups (layers and their features, POIs, path
// nodes, paths) and the two top-level groups `map-items` and `map-routes`.
//
// Every family under one map is a CommandFamily row (family.h) whose parents are the text flags
// --map-id (and --layer-id for a layer's features), tested before anything else; their
// deletion objects name those parents. UnderMap adds that much to a row of the family's own
// texts and operations:
//
//   const CommandFamily pois = UnderMap(MapScope::kMap, {.noun = "map POI", .ops = ..., ...});
//   return NewFamilyGroup(run, pois, {.writes = ...});
#pragma once

#include "cli/commands.h"
#include "cli/family.h"
#include "cli/state.h"

namespace trovik::cli {

// Where a map sub-resource lives: on a map, or on one layer of a map.
enum class MapScope { kMap, kLayer };

// The row with the scope's parent flags, outermost first: --map-id ("Map ID (required)"), then
// --layer-id ("Layer ID (required)"); deletes name them ({"deleted", "id", "map_id", ...}).
CommandFamily UnderMap(MapScope scope, CommandFamily row);

// The sub-groups of `maps`, in the order the group adds them.
CommandPtr NewMapLayersCmd(RunState& run);     // layers (with features)
CommandPtr NewMapPoisCmd(RunState& run);       // pois
CommandPtr NewMapPathNodesCmd(RunState& run);  // path-nodes
CommandPtr NewMapPathsCmd(RunState& run);      // paths (with split)

}  // namespace trovik::cli
