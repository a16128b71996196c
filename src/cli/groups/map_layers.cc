// trovik maps layers: the layers of one map (list, get, create, update, delete, reorder), and
// nested in it `features`, the GeoJSON features drawn on one layer.
#include <array>
#include <string>

#include "api/families.h"
#include "cli/body.h"
#include "cli/flag_table.h"
#include "cli/groups/maps.h"
#include "cli/value_checks.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// A layer's kind, fixed when it is created.
constexpr std::array<std::string_view, 3> kMapLayerTypes = {
    "MapLayerMapbox", "MapLayerStatic", "MapLayerGeoreferenced"};

// ---- layers ----

constexpr FlagRow kLayerRows[] = {
    {.flag = "name",
     .help = "Layer name (required)",
     .update_help = "New layer name",
     .create = OnCreate::kAlways},
    {.flag = "subtype-type",
     .help = "Layer subtype (required; one of: %s)",
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = kMapLayerTypes},
    // The empty text clears the subtype on update; create sends it only when not empty.
    {.flag = "subtype-json",
     .help = "Subtype-specific fields as JSON. MapLayerMapbox: {style_id, style_url, "
             "access_token}. MapLayerStatic / MapLayerGeoreferenced: {tile_format, "
             "map_media_item_id}.",
     .update_help = "Subtype-specific fields as JSON (keys vary by existing subtype_type; see "
                    "'trovik maps layers create --help')",
     .form = BodyForm::kCustom,
     .key = "subtype",
     .convert = JSONOrNullFlag,
     .create = OnCreate::kWhenNotEmpty},
};
// kLayerFlags serves both create and update. The subtype-type row is marked RowOnly::kCreate, so
// update offers no way to change a layer's kind. On update, rows with an update_help show that
// text instead of their create help.
const FlagTable kLayerFlags({kLayerRows});

// The create command is built in its own function because it adds an example and a before hook on
// top of kLayerFlags. The not_empty list names only name, so the subtype kind is checked by the
// hook rather than by that list.
CommandPtr NewMapLayersCreateCmd(RunState& run, const CommandFamily& layers) {
  return NewFamilyCreateCmd(
      run, layers,
      {.short_help = "Create a map layer",
       .example = "  # A Mapbox style layer\n"
                  "  trovik maps layers create --map-id 7 --name \"Streets\" \\\n"
                  "    --subtype-type MapLayerMapbox \\\n"
                  "    --subtype-json '{\"style_url\":\"mapbox://styles/acme/streets\","
                  "\"access_token\":\"pk.…\"}'\n\n"
                  "  # A static raster layer drawn from an uploaded image\n"
                  "  trovik maps layers create --map-id 7 --name \"Floor Plan\" \\\n"
                  "    --subtype-type MapLayerStatic \\\n"
                  "    --subtype-json '{\"map_media_item_id\":123,\"tile_format\":\"png\"}'"},
      kLayerFlags,
      {.not_empty = {"name"},
       .before = [](const Command& command) {
         // The subtype-type value is matched against the three kinds in kMapLayerTypes. For
         // example, --subtype-type MapLayerMapbox passes and any other spelling is refused.
         ValidateOneOf("subtype type", FlagValues(command).Text("subtype-type"), kMapLayerTypes);
       }});
}

// ---- features ----

constexpr FlagRow kFeatureRows[] = {
    {.flag = "name",
     .help = "Feature name (required)",
     .update_help = "Feature name",
     .create = OnCreate::kAlways},
    {.flag = "label", .help = "Feature label", .create = OnCreate::kWhenNotEmpty},
    {.flag = "geojson-json",
     .help = "GeoJSON Feature object as JSON (required)",
     .update_help = "Replacement GeoJSON Feature object as JSON",
     .form = BodyForm::kCustom,
     .key = "geojson",
     .convert = JSONOrNullFlag,
     .create = OnCreate::kAlways},
    // Create checks the three JSON and ID texts in this order and leaves the empty ones out.
    {.flag = "settings-json",
     .help = "Free-form settings object as JSON",
     .update_help = "Replacement settings object as JSON",
     .form = BodyForm::kCustom,
     .key = "settings",
     .convert = JSONOrNullFlag,
     .create = OnCreate::kWhenNotEmpty},
    // The empty text unlinks the POI on update.
    {.flag = "map-poi-id",
     .help = "Linked map POI ID (must belong to the same map)",
     .update_help = "Linked map POI ID (pass empty to clear)",
     .form = BodyForm::kCustom,
     .convert = IntegerTextOrNullFlag,
     .create = OnCreate::kWhenNotEmpty},
};
// Features share one table between create and update. On create, name and geojson-json are always
// sent, while label, settings-json and map-poi-id are sent only when their text is not empty. On
// update, the JSON rows go through JSONOrNullFlag and map-poi-id through IntegerTextOrNullFlag.
const FlagTable kFeatureFlags({kFeatureRows});

// NewMapLayersCmd does not call this directly; it hands it to LazyCommand under the use
// "features", nested inside the layers group.
CommandPtr NewMapFeaturesCmd(RunState& run) {
  // MapScope::kLayer nests features one level deeper than layers, nodes and paths, which all use
  // MapScope::kMap. The examples therefore pass both --map-id and --layer-id.
  const CommandFamily features = UnderMap(MapScope::kLayer, {
      .noun = "map feature",
      .ops = api::MapFeatureOps(),
      .group = {.use = "features",
                .short_help = "Manage GeoJSON features within a map layer",
                .example = "  # List the features of layer 99 on map 7\n"
                           "  trovik maps layers features list --map-id 7 --layer-id 99\n\n"
                           "  # Add a point feature\n"
                           "  trovik maps layers features create --map-id 7 --layer-id 99 "
                           "--name \"Lobby\" \\\n"
                           "    --geojson-json '{\"type\":\"Feature\",\"geometry\":{\"type\":"
                           "\"Point\",\"coordinates\":[-78.87,42.9]},\"properties\":{}}'"},
      .list = {.spec = {.short_help = "List features in a layer"},
               .query = ListQuery().Paging().Search(),
               .columns = {"id", "name", "label"}},
      .get = {.short_help = "Get a feature"},
      .remove = {.spec = {.short_help = "Delete a feature"}},
  });
  // Create requires non-empty geojson-json and name. Update passes empty options, so any subset of
  // the feature flags may be given. Unlike layers, features get no reorder command.
  return NewFamilyGroup(
      run, features,
      {.writes = Commands(NewFamilyCreateCmd(run, features, {.short_help = "Create a feature"},
                                             kFeatureFlags, {.not_empty = {"geojson-json", "name"}}),
                          NewFamilyUpdateCmd(run, features, {.short_help = "Update a feature"},
                                             kFeatureFlags, {}))});
}

}  // namespace

// Builds the layers group: list, get, remove and reorder come from the family, create and update
// are added as writes, and the features group is nested under groups.
CommandPtr NewMapLayersCmd(RunState& run) {
  // min_ids is 2, so reorder takes at least two layer IDs, given in the order wanted. List columns
  // include position, the field reorder changes.
  const CommandFamily layers = UnderMap(MapScope::kMap, {
      .noun = "map layer",
      .ops = api::MapLayerOps(),
      .group = {.use = "layers",
                .short_help = "Manage map layers (mapbox, static, georeferenced)",
                .example = "  # List the layers of map 7\n"
                           "  trovik maps layers list --map-id 7\n\n"
                           "  # Add a Mapbox layer\n"
                           "  trovik maps layers create --map-id 7 --name \"Streets\" \\\n"
                           "    --subtype-type MapLayerMapbox \\\n"
                           "    --subtype-json '{\"style_url\":\"mapbox://styles/acme/streets\","
                           "\"access_token\":\"pk.…\"}'"},
      .list = {.spec = {.short_help = "List layers on a map"},
               .query = ListQuery().Paging().Search(),
               .columns = {"id", "name", "subtype_type", "position"}},
      .get = {.short_help = "Get a map layer"},
      .remove = {.spec = {.short_help = "Delete a map layer"}},
      .reorder = {.spec = {.use = "reorder <layer-id>...",
                           .short_help = "Reorder layers on a map (IDs in desired order)"},
                  .min_ids = 2},
  });
  // The LazyCommand spec repeats the use and short_help of the features family's own group. With
  // features under layers, its commands run as "trovik maps layers features …", as in its
  // examples.
  return NewFamilyGroup(
      run, layers,
      {.writes = Commands(NewMapLayersCreateCmd(run, layers),
                          NewFamilyUpdateCmd(run, layers, {.short_help = "Update a map layer"},
                                             kLayerFlags, {})),
       .groups = Commands(LazyCommand(
           {.use = "features", .short_help = "Manage GeoJSON features within a map layer"}, run,
           NewMapFeaturesCmd))});
}

}  // namespace trovik::cli
