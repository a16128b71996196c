// trovik maps layers: the layers of one map (list, get, create, update, delete, reorder), and
// nested in it `features`, the GeoJSON features drawn on one layer.
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A layer's kind, fixed when it is created.
constexpr std::array<std::string_view, 3> kMapLayerTypes = {
    "MapLayerMapbox", "MapLayerStatic", "MapLayerGeoreferenced"};

// ---- layers ----

CommandPtr NewMapLayersCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create",
      .short_help = "Create a map layer",
      .example = "  # A Mapbox style layer\n"
                 "  trovik maps layers create --map-id 7 --name \"Streets\" \\\n"
                 "    --subtype-type MapLayerMapbox \\\n"
                 "    --subtype-json '{\"style_url\":\"mapbox://styles/acme/streets\","
                 "\"access_token\":\"pk.…\"}'\n\n"
                 "  # A static raster layer drawn from an uploaded image\n"
                 "  trovik maps layers create --map-id 7 --name \"Floor Plan\" \\\n"
                 "    --subtype-type MapLayerStatic \\\n"
                 "    --subtype-json '{\"map_media_item_id\":123,\"tile_format\":\"png\"}'",
  });
  cmdline::FlagSet& flags = create->Flags();
  flags.String("name", nullptr, "", "Layer name (required)");
  flags.String("subtype-type", nullptr, "",
               text::Sprintf("Layer subtype (required; one of: %s)",
                             api::JoinValues(kMapLayerTypes)));
  flags.String("subtype-json", nullptr, "",
               "Subtype-specific fields as JSON. MapLayerMapbox: {style_id, style_url, "
               "access_token}. MapLayerStatic / MapLayerGeoreferenced: {tile_format, "
               "map_media_item_id}.");
  create->SetRun([&run](Command& c, const Args&) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    const std::string& name = FlagText(c, "name");
    if (name.empty()) throw Error("--name is required");
    const std::string& type = FlagText(c, "subtype-type");
    ValidateOneOf("subtype type", type, kMapLayerTypes);
    json::Value body = json::Value::object();
    body["name"] = name;
    body["subtype_type"] = type;
    const std::string& subtype = FlagText(c, "subtype-json");
    if (!subtype.empty()) body["subtype"] = JSONOrNull("subtype-json", subtype);
    run.Printer().PrintOne(api::CreateMapLayer(run.Client(), parents.at(0), body));
  });
  return create;
}

CommandPtr NewMapLayersUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>", .short_help = "Update a map layer", .args = cmdline::ExactArgs(1)});
  cmdline::FlagSet& flags = update->Flags();
  flags.String("name", nullptr, "", "New layer name");
  flags.String("subtype-json", nullptr, "",
               "Subtype-specific fields as JSON (keys vary by existing subtype_type; see "
               "'trovik maps layers create --help')");
  update->SetRun([&run](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    json::Value body = json::Value::object();
    if (c.Changed("name")) body["name"] = FlagText(c, "name");
    if (c.Changed("subtype-json")) {
      body["subtype"] = JSONOrNull("subtype-json", FlagText(c, "subtype-json"));
    }
    RequireFields(body, "no fields specified to update");
    run.Printer().PrintOne(api::UpdateMapLayer(run.Client(), parents.at(0), args.at(0), body));
  });
  return update;
}

CommandPtr NewMapLayersReorderCmd(RunState& run) {
  auto reorder = std::make_unique<Command>(Command::Spec{
      .use = "reorder <layer-id>...",
      .short_help = "Reorder layers on a map (IDs in desired order)",
      .args = cmdline::MinimumNArgs(2),
  });
  DeclareMapScope(*reorder, MapScope::kMap);
  reorder->SetRun([&run](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    api::ReorderMapLayers(run.Client(), parents.at(0), args);
    PrintReorder(run, args);
  });
  return reorder;
}

// ---- features ----

CommandPtr NewMapFeaturesCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create", .short_help = "Create a feature"});
  cmdline::FlagSet& flags = create->Flags();
  flags.String("name", nullptr, "", "Feature name (required)");
  flags.String("label", nullptr, "", "Feature label");
  flags.String("geojson-json", nullptr, "", "GeoJSON Feature object as JSON (required)");
  flags.String("settings-json", nullptr, "", "Free-form settings object as JSON");
  flags.String("map-poi-id", nullptr, "", "Linked map POI ID (must belong to the same map)");
  create->SetRun([&run](Command& c, const Args&) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kLayer);
    const std::string& geojson = FlagText(c, "geojson-json");
    if (geojson.empty()) throw Error("--geojson-json is required");
    const std::string& name = FlagText(c, "name");
    if (name.empty()) throw Error("--name is required");
    json::Value body = json::Value::object();
    body["geojson"] = JSONOrNull("geojson-json", geojson);
    body["name"] = name;
    if (const std::string& label = FlagText(c, "label"); !label.empty()) body["label"] = label;
    if (const std::string& settings = FlagText(c, "settings-json"); !settings.empty()) {
      body["settings"] = JSONOrNull("settings-json", settings);
    }
    if (const std::string& poi = FlagText(c, "map-poi-id"); !poi.empty()) {
      body["map_poi_id"] = IntegerTextOrNull("map-poi-id", poi);
    }
    run.Printer().PrintOne(
        api::CreateMapFeature(run.Client(), parents.at(0), parents.at(1), body));
  });
  return create;
}

CommandPtr NewMapFeaturesUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>", .short_help = "Update a feature", .args = cmdline::ExactArgs(1)});
  cmdline::FlagSet& flags = update->Flags();
  flags.String("name", nullptr, "", "Feature name");
  flags.String("label", nullptr, "", "Feature label");
  flags.String("geojson-json", nullptr, "", "Replacement GeoJSON Feature object as JSON");
  flags.String("settings-json", nullptr, "", "Replacement settings object as JSON");
  flags.String("map-poi-id", nullptr, "", "Linked map POI ID (pass empty to clear)");
  update->SetRun([&run](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kLayer);
    json::Value body = json::Value::object();
    // In flag-name order, so the first bad flag by name is the one reported.
    if (c.Changed("geojson-json")) {
      body["geojson"] = JSONOrNull("geojson-json", FlagText(c, "geojson-json"));
    }
    if (c.Changed("label")) body["label"] = FlagText(c, "label");
    if (c.Changed("map-poi-id")) {
      body["map_poi_id"] = IntegerTextOrNull("map-poi-id", FlagText(c, "map-poi-id"));
    }
    if (c.Changed("name")) body["name"] = FlagText(c, "name");
    if (c.Changed("settings-json")) {
      body["settings"] = JSONOrNull("settings-json", FlagText(c, "settings-json"));
    }
    RequireFields(body, "no fields specified to update");
    run.Printer().PrintOne(
        api::UpdateMapFeature(run.Client(), parents.at(0), parents.at(1), args.at(0), body));
  });
  return update;
}

CommandPtr NewMapFeaturesCmd(RunState& run) {
  return NewMapSubResourceGroup(
      run,
      {.use = "features",
       .short_help = "Manage GeoJSON features within a map layer",
       .example = "  # List the features of layer 99 on map 7\n"
                  "  trovik maps layers features list --map-id 7 --layer-id 99\n\n"
                  "  # Add a point feature\n"
                  "  trovik maps layers features create --map-id 7 --layer-id 99 --name "
                  "\"Lobby\" \\\n"
                  "    --geojson-json '{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
                  "\"coordinates\":[-78.87,42.9]},\"properties\":{}}'",
       .scope = MapScope::kLayer,
       .list_short = "List features in a layer",
       .get_short = "Get a feature",
       .delete_short = "Delete a feature",
       .query = ListQuery().Paging().Search(),
       .columns = {"id", "name", "label"},
       .ops = {.list = api::BindIDs(api::ListMapFeatures),
               .get = api::BindIDs(api::GetMapFeature),
               .remove = api::BindDelete(api::DeleteMapFeature)}},
      NewMapFeaturesCreateCmd(run), NewMapFeaturesUpdateCmd(run));
}

}  // namespace

CommandPtr NewMapLayersCmd(RunState& run) {
  CommandPtr group = NewMapSubResourceGroup(
      run,
      {.use = "layers",
       .short_help = "Manage map layers (mapbox, static, georeferenced)",
       .example = "  # List the layers of map 7\n"
                  "  trovik maps layers list --map-id 7\n\n"
                  "  # Add a Mapbox layer\n"
                  "  trovik maps layers create --map-id 7 --name \"Streets\" \\\n"
                  "    --subtype-type MapLayerMapbox \\\n"
                  "    --subtype-json '{\"style_url\":\"mapbox://styles/acme/streets\","
                  "\"access_token\":\"pk.…\"}'",
       .list_short = "List layers on a map",
       .get_short = "Get a map layer",
       .delete_short = "Delete a map layer",
       .query = ListQuery().Paging().Search(),
       .columns = {"id", "name", "subtype_type", "position"},
       .ops = {.list = api::BindIDs(api::ListMapLayers),
               .get = api::BindIDs(api::GetMapLayer),
               .remove = api::BindDelete(api::DeleteMapLayer)}},
      NewMapLayersCreateCmd(run), NewMapLayersUpdateCmd(run));
  group->AddCommand(NewMapLayersReorderCmd(run));
  group->AddCommand(NewMapFeaturesCmd(run));
  return group;
}

}  // namespace trovik::cli
