// Tools for maps and everything on them: the maps themselves with path finding; the layers,
// points of interest, path nodes and paths inside one map; the GeoJSON features inside one
// layer, with layer reordering and path splitting; and the account-level map routes (with
// elevation sampling) and map items, which may be tied to a collection or a story section.
//
// The six families of things on or beside a map are alike down to their texts, which all come
// from the kind's name: each is one row of kInMap or kLinkable, turned into a tool family by
// MapResourceFamily. `fields` goes to the API as the assistant wrote it; the rules the field
// guides tell of are the server's, and only the API functions' own coordinate checks (POIs,
// path nodes, map items) and node and layer ID checks (split, reorder) look at what is sent.
#include <string>
#include <vector>

#include "api/families.h"
#include "api/maps.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {
namespace {

// Every tool naming several IDs answers a missing one with one text naming them all.
constexpr IDCheck kMapIDCheck = IDCheck::kTogetherSerial;

// The enclosing map of everything inside one, declared alike by every such tool.
IDParam MapParent() { return {"map_id", "The parent map ID"}; }

// One family of things on or beside a map.
struct MapResourceRow {
  const char* singular;  // tool names: get_map_poi, ...
  const char* plural;    // list_map_pois
  const char* noun;      // in descriptions and failures ("map POI"); its plural adds an "s"
  const api::FamilyOps& (*ops)();
  const char* create_fields;  // descriptions of the create and update tools' `fields`
  const char* update_fields;
};

// Inside one map: every tool takes the map's ID first.
constexpr MapResourceRow kInMap[] = {
    {"map_layer", "map_layers", "map layer", api::MapLayerOps,
     "Map layer fields. Required: name (string) and subtype_type (one of: MapLayerMapbox, "
     "MapLayerStatic, MapLayerGeoreferenced). Optional: subtype (object whose shape depends on "
     "subtype_type — MapLayerMapbox: {style_id, style_url, access_token}; MapLayerStatic or "
     "MapLayerGeoreferenced: {tile_format, map_media_item_id} where map_media_item_id must be a "
     "MediaItemMap). Example: {\"name\": \"Base\", \"subtype_type\": \"MapLayerMapbox\", "
     "\"subtype\": {\"style_url\": \"mapbox://styles/...\", \"access_token\": \"pk.…\"}}.",
     "Map layer fields to update. name (string) and subtype (object) are writable; subtype_type "
     "is immutable after creation. subtype shape: MapLayerMapbox: {style_id, style_url, "
     "access_token}; MapLayerStatic / MapLayerGeoreferenced: {tile_format, map_media_item_id}."},
    {"map_poi", "map_pois", "map POI", api::MapPoiOps,
     "Map POI fields. Required: name (string). Optional: title (string), description (string), "
     "item_type (one of: Collection, Screen — links the POI to existing content), item_id "
     "(integer, the Collection or Screen ID; required when item_type is set), "
     "header_media_item_id (integer, a media item to show in the POI popup header), "
     "icon_media_item_id (integer, custom icon for the POI on the map). Example: {\"name\": "
     "\"Cafe\", \"title\": \"The Cafe\", \"item_type\": \"Screen\", \"item_id\": 42}.",
     "Map POI fields to update. All fields are optional. item_type (Collection / Screen) and "
     "item_id must be set together to repoint the POI; pass null on both to clear the link. "
     "header_media_item_id / icon_media_item_id accept null to clear."},
    {"map_path_node", "map_path_nodes", "map path node", api::MapPathNodeOps,
     "Map path node fields. Required: map_layer_id (integer, the layer this node lives on), lat "
     "(float, latitude -90..90), lng (float, longitude -180..180). Optional: map_feature_ids "
     "(array of integer MapFeature IDs on this map to associate with the node). Example: "
     "{\"map_layer_id\": 5, \"lat\": 40.712, \"lng\": -74.006}.",
     "Map path node fields to update. All fields are optional: map_layer_id (integer), lat "
     "(float), lng (float), map_feature_ids (array of integer — pass [] to clear all "
     "associations)."},
    {"map_path", "map_paths", "map path", api::MapPathOps,
     "Map path (indoor navigation edge) fields. Required: start_node_id (integer, existing "
     "MapPathNode ID on this map) and end_node_id (integer, existing MapPathNode ID on this map "
     "— must differ from start). Optional: linestring (array of [lng, lat] coordinate pairs "
     "describing the path geometry; omit to use a straight line between the nodes), cost "
     "(integer, routing cost override), cost_override (bool), accessible (bool, marks path as "
     "wheelchair-accessible), direction (string, e.g. \"both\" / \"forward\" / \"reverse\"). "
     "Example: {\"start_node_id\": 10, \"end_node_id\": 11, \"accessible\": true}.",
     "Map path fields to update. start_node_id and end_node_id must be changed together if you "
     "want to retarget a path. linestring accepts null to clear the explicit geometry (reverts "
     "to straight-line routing). cost accepts null to clear the override. accessible (bool), "
     "cost_override (bool), direction (string) are all optional."},
};

// At account level, optionally tied to a collection or a story section.
constexpr MapResourceRow kLinkable[] = {
    {"map_route", "map_routes", "map route", api::MapRouteOps,
     "Map route fields. Required: geojson (string — raw GeoJSON Feature/FeatureCollection JSON, "
     "or GPX XML; the server stores it as a string so do NOT send a parsed object). Optional: "
     "collection_id (integer) or story_section_id (integer) — at most one; without one the route "
     "exists but is not attached to any content, map_id (integer, the map to render the route "
     "on), layer_id (integer, the layer within map_id). Example: {\"geojson\": "
     "\"{\\\"type\\\":\\\"Feature\\\",…\", \"collection_id\": 42, \"map_id\": 7}.",
     "Map route fields to update. geojson (string), collection_id (integer|null), "
     "story_section_id (integer|null), map_id (integer|null), layer_id (integer|null). "
     "collection_id and story_section_id are mutually exclusive — sending both returns 422."},
    {"map_item", "map_items", "map item", api::MapItemOps,
     "Map item (pin/marker) fields. Required: lat (float, latitude -90..90), lng (float, "
     "longitude -180..180), and link_type (string, one of: internal, url, email, phone, "
     "info_window, twitter, whatsapp, wechat, facebook, instagram, pinterest, youtube, vimeo, "
     "linkedin, tiktok, weibo, bluesky, live_tours, settings, badges, favourites, download, "
     "app_rating, search). Optional: collection_id (integer) or story_section_id (integer) — one "
     "(but not both) to associate the item with content; link_text (string), url (string), "
     "info_window (string — displayed in the popup when link_type=info_window), item_id "
     "(integer) + item_type (Collection|Screen) — the content link when link_type=internal, "
     "stock_icon (bool), stock_icon_icon (string), stock_icon_style (string), stock_icon_colour "
     "(string) — icon appearance, icon_media_item_id (integer, a custom icon image media item). "
     "Example: {\"lat\": 40.712, \"lng\": -74.006, \"link_type\": \"internal\", \"item_type\": "
     "\"Screen\", \"item_id\": 9, \"collection_id\": 42}.",
     "Map item fields to update. All fields are optional: lat (float), lng (float), link_type "
     "(string), link_text (string), url (string), info_window (string), item_id (integer|null), "
     "item_type (Collection|Screen|null) — both must be updated together to repoint; pass null "
     "on both to clear, stock_icon (bool), stock_icon_icon / stock_icon_style / "
     "stock_icon_colour (string), icon_media_item_id (integer|null)."},
};

enum class Scope { kInMap, kLinkable };

// A list of account-level things narrowed to the ones of one collection or one story section;
// the filter texts go out as given.
void ScopeToParent(ToolCall& call) {
  const std::string collection = OptionalText(call.args, "collection_id");
  const std::string section = OptionalText(call.args, "story_section_id");
  if (!collection.empty() && !section.empty()) {
    throw Error("only one of collection_id or story_section_id may be set");
  }
  SetQuery(*call.query, "collection_id", collection);
  SetQuery(*call.query, "story_section_id", section);
}

void DeclareParentFilters(Tool& tool) {
  tool.params.push_back(StringParam("collection_id", "Filter by parent collection"));
  tool.params.push_back(StringParam("story_section_id", "Filter by parent story section"));
}

// The five tools of a row: list, get, create, update, delete.
ToolFamily MapResourceFamily(const MapResourceRow& row, Scope scope) {
  const std::string one = row.noun;
  const std::string many = one + "s";
  ToolFamily family{
      .ops = row.ops(),
      .names = {row.singular, row.plural},
      .words = {one, many},
      .item = {"id", "The " + one + " ID"},
      .id_check = kMapIDCheck,
      .create = {.description = "Create a " + one + ".", .fields = row.create_fields},
      .update = {.description = "Update a " + one + ".", .fields = row.update_fields},
      .remove = {.description = "Delete a " + one + "."},
  };
  if (scope == Scope::kInMap) {
    family.parents = {MapParent()};
    family.list = {.description = "List " + many + " for a map."};
    family.get = {.description = "Get a single " + one + "."};
  } else {
    family.list = {.description = "List " + many +
                                  ". Pass at most one of collection_id or story_section_id to "
                                  "scope.",
                   .before = ScopeToParent,
                   .adjust = DeclareParentFilters};
    family.get = {.description = "Get a single " + one + " by ID."};
  }
  return family;
}

// A hand-written tool's required IDs, declared in this order.
std::vector<Param> Declare(const std::vector<IDParam>& ids) {
  std::vector<Param> params;
  for (const IDParam& id : ids) params.push_back(IDDeclaration(id));
  return params;
}

void RegisterMapCRUD(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::MapOps(),
      .names = {"map", "maps"},
      .item = {"id", "The map ID"},
      .list = {.description = "List all maps in the configured TROVIK account.",
               .before = [](ToolCall& call) {
                 SetQuery(*call.query, "q", OptionalText(call.args, "q"));
               },
               .adjust = [](Tool& tool) {
                 tool.params.push_back(StringParam("q", "Search query (matches map name)"));
               }},
      .get = {.description = "Get a single map by ID."},
      .update = {.description = "Update a map.",
                 .fields = "Fields to update (only `name` is currently writable)"},
      .remove = {.description = "Delete a map."},
      .appears_in = {.description = "Show every place a map is referenced."},
  });

  // A map is made from its name alone.
  server.AddTool({
      .name = "create_map",
      .description = "Create a new map.",
      .params = {StringParam("name", "Map name").Required()},
      .handler = [session](const Arguments& args) {
        json::Value body = json::Value::object();
        body["name"] = RequireID(args, "name");
        return JSONResult(WithClient(*session, "creating map", [&](const api::Client& c) {
          return api::CreateMap(c, body);
        }));
      },
  });

  // The node IDs go out as query values, as given: the API judges them.
  const std::vector<IDParam> route = {{"map_id", "The map ID"},
                                      {"start_node_id", "Starting path-node ID"},
                                      {"end_node_id", "Ending path-node ID"}};
  std::vector<Param> params = Declare(route);
  params.push_back(BooleanParam("accessible_only", "Restrict to accessible-only edges"));
  server.AddTool({
      .name = "find_map_path",
      .description = "Find the cheapest path between two path-nodes on a map. Returns "
                     "{node_ids, total_cost, nodes}.",
      .params = std::move(params),
      .handler = [session, route](const Arguments& args) {
        const std::vector<std::string> ids = RequireIDs(args, route, kMapIDCheck);
        const bool accessible_only = args.BooleanOr("accessible_only", false);
        return JSONResult(WithClient(*session, "finding path", [&](const api::Client& c) {
          return api::MapFindPath(c, ids[0], ids[1], ids[2], accessible_only);
        }));
      },
  });
}

// A path cut in two at one of its nodes answers the two new paths.
void RegisterSplitMapPath(Server& server, const SessionPtr& session) {
  const std::vector<IDParam> ids = {
      MapParent(),
      {"id", "The map path ID to split"},
      {"node_id", "Intermediate node ID (must belong to the same map)"},
  };
  server.AddTool({
      .name = "split_map_path",
      .description = "Split a map path at an intermediate node, replacing the original with two "
                     "new paths.",
      .params = Declare(ids),
      .handler = [session, ids](const Arguments& args) {
        const std::vector<std::string> got = RequireIDs(args, ids, kMapIDCheck);
        json::Value answer = json::Value::object();
        answer["map_paths"] =
            WithClient(*session, "splitting map path", [&](const api::Client& c) {
              return api::SplitMapPath(c, got[0], got[1], got[2]);
            });
        return JSONResult(answer);
      },
  });
}

void RegisterMapFeatureTools(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::MapFeatureOps(),
      .names = {"map_feature", "map_features"},
      .parents = {MapParent(), {"layer_id", "Layer ID"}},
      .item = {"id", "Feature ID"},
      .id_check = kMapIDCheck,
      .list = {.description = "List GeoJSON features in a map layer."},
      .get = {.description = "Get a single GeoJSON feature."},
      .create = {.description = "Create a GeoJSON feature in a map layer. `fields` must include "
                                "geojson and name (both required server-side); may include "
                                "label, settings, map_poi_id.",
                 .fields = "Feature fields; must include geojson and name"},
      .update = {.description = "Update a GeoJSON feature.", .fields = "Feature fields to update"},
      .remove = {.description = "Delete a GeoJSON feature."},
  });
}

void RegisterMapNestedCRUD(Server& server, const SessionPtr& session) {
  for (const MapResourceRow& row : kInMap) {
    ToolFamily family = MapResourceFamily(row, Scope::kInMap);
    if (row.ops == api::MapLayerOps) {
      family.reorder = {
          .description = "Reorder layers on a map; positions are 1-based in the supplied id "
                         "order.",
          .ids = {"layer_ids", "Array of layer IDs (strings or numbers) in the desired order"},
          .base = 1,
          .entries = "array"};
    }
    AddToolFamily(server, session, std::move(family));
  }
  RegisterSplitMapPath(server, session);
  RegisterMapFeatureTools(server, session);
}

void RegisterMapRouteAndItemCRUD(Server& server, const SessionPtr& session) {
  for (const MapResourceRow& row : kLinkable) {
    AddToolFamily(server, session, MapResourceFamily(row, Scope::kLinkable));
  }
  // The route's elevation profile is sampled by the platform; the route comes back.
  server.AddTool({
      .name = "add_map_route_elevation",
      .description = "Sample elevation along a map route from the upstream service. Returns the "
                     "updated route.",
      .params = {IDDeclaration({"id", "The map route ID"})},
      .handler = [session](const Arguments& args) {
        const std::string id = RequireID(args, "id");
        return JSONResult(WithClient(*session, "adding elevation", [&](const api::Client& c) {
          return api::AddMapRouteElevation(c, id);
        }));
      },
  });
}

}  // namespace

void RegisterMapTools(Server& server, const SessionPtr& session) {
  RegisterMapCRUD(server, session);
  RegisterMapNestedCRUD(server, session);
  RegisterMapRouteAndItemCRUD(server, session);
}

}  // namespace trovik::mcp
