// trovik maps path-nodes: the nodes of a map's path network.
#include <optional>
#include <string>

#include "api/families.h"
#include "cli/body.h"
#include "cli/flag_table.h"
#include "cli/groups/maps.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// A node always has a layer: on update the empty text is refused like any other non-integer;
// 0 or below is sent as null.
json::Value LayerReference(const cmdline::Flag& flag) {
  const std::optional<int64_t> id = text::ParseInt64(flag.GetString());
  if (!id) {
    throw Error(text::Sprintf("invalid --map-layer-id %q: must be an integer", flag.GetString()));
  }
  return NilIfNotPositive(*id);
}

// Create sends every key but the feature IDs (those only when given a text), the layer checked
// in table order before them as a positive ID; update walks the given rows in flag-name order,
// so a bad feature list is reported before a bad layer.
constexpr FlagRow kNodeRows[] = {
    {.flag = "map-layer-id",
     .help = "Layer the node belongs to (required)",
     .update_help = "Move the node to a different layer (must belong to this map)",
     .form = BodyForm::kCustom,
     .convert = LayerReference,
     .create_convert = PositiveIntegerFlag,
     .create = OnCreate::kAlways},
    {.flag = "lat",
     .kind = RowKind::kFloat,
     .help = "Latitude (required)",
     .update_help = "New latitude",
     .create = OnCreate::kAlways},
    {.flag = "lng",
     .kind = RowKind::kFloat,
     .help = "Longitude (required)",
     .update_help = "New longitude",
     .create = OnCreate::kAlways},
    {.flag = "map-feature-ids",
     .help = "Comma-separated MapFeature IDs the node connects to (must belong to this map)",
     .update_help = "Replacement set of MapFeature IDs (comma-separated; pass empty to clear)",
     .form = BodyForm::kCustom,
     .convert = IntSliceCSVFlag,
     .create = OnCreate::kWhenNotEmpty},
};
const FlagTable kNodeFlags({kNodeRows});

void ValidateGivenLatLng(const Command& command) {
  const FlagValues f(command);
  ValidateLatLng(command, f.Float("lat"), f.Float("lng"));
}

// A new node needs both coordinates, in range.
void RequireLatLng(const Command& command) {
  const FlagValues f(command);
  if (!f.Given("lat") || !f.Given("lng")) throw Error("--lat and --lng are required");
  ValidateGivenLatLng(command);
}

}  // namespace

CommandPtr NewMapPathNodesCmd(RunState& run) {
  const CommandFamily nodes = UnderMap(MapScope::kMap, {
      .noun = "map path node",
      .ops = api::MapPathNodeOps(),
      .group = {.use = "path-nodes",
                .short_help = "Manage path nodes on a map",
                .example = "  # List the path nodes of map 7\n"
                           "  trovik maps path-nodes list --map-id 7\n\n"
                           "  # Add a node on layer 99\n"
                           "  trovik maps path-nodes create --map-id 7 --map-layer-id 99 \\\n"
                           "    --lat 42.9 --lng -78.87"},
      .list = {.spec = {.short_help = "List path nodes on a map"},
               .query = ListQuery().Filter("layer-id", "Filter by layer ID").Paging(),
               .columns = {"id", "lat", "lng", "map_layer_id"}},
      .get = {.short_help = "Get a path node"},
      .remove = {.spec = {.short_help = "Delete a path node"}},
  });
  return NewFamilyGroup(
      run, nodes,
      {.writes = Commands(NewFamilyCreateCmd(run, nodes, {.short_help = "Create a path node"},
                                             kNodeFlags,
                                             {.not_empty = {"map-layer-id"},
                                              .before = RequireLatLng}),
                          NewFamilyUpdateCmd(run, nodes, {.short_help = "Update a path node"},
                                             kNodeFlags,
                                             {.before = ValidateGivenLatLng}))});
}

}  // namespace trovik::cli
