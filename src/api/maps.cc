/*
 * Wraps each map-family operation as one call of a generic verb: ListItems, GetItem, CreateItem,
 * UpdateItem, DeleteItem, AppearsIn, Reorder, GetObject, PostObject or PatchNoBody. Each call gets
 * a path template whose %s slots are filled in order from the IDs, plus the family's key name.
 * Layers, features, points of interest, path nodes and paths sit under a map's path, and features
 * sit further under a layer, while map routes and map items are top level. No state is kept
 * between calls, and each function sends its request through the given Client. Point of interest,
 * path node and map item writes also pass ValidateCoordinateFields as a body check, and
 * SplitMapPath checks its node ID itself before posting.
 */
#include "api/maps.h"

#include "api/object_list.h"
#include "api/validators.h"
#include "base/error.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::api {

// ---- maps -----------------------------------------------------------------------------------

ListResult ListMaps(const Client& c, const Query& q) {
  // List calls name the plural key ("maps") and single-object calls name the singular one ("map"),
  // and this pairing repeats for every family below.
  return ListItems(c, {"/api/public/maps"}, q, "maps");
}
json::Value GetMap(const Client& c, std::string_view mapID) {
  // The one ID fills the one %s slot, so the map ID is the last path segment.
  return GetItem(c, {"/api/public/maps/%s", {mapID}}, "map");
}
json::Value CreateMap(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/maps"}, body, "map");
}
json::Value UpdateMap(const Client& c, std::string_view mapID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/maps/%s", {mapID}}, body, "map");
}
void DeleteMap(const Client& c, std::string_view mapID) {
  DeleteItem(c, {"/api/public/maps/%s", {mapID}});
}
json::Value MapAppearsIn(const Client& c, std::string_view mapID) {
  return AppearsIn(c, {"/api/public/maps/%s", {mapID}});
}
json::Value MapFindPath(const Client& c, std::string_view mapID, std::string_view startNodeID,
                        std::string_view endNodeID, bool accessibleOnly) {
  // Both node IDs go into the query exactly as given, with no test here, so empty IDs are sent as
  // empty values.
  Query q{{"start_node_id", std::string(startNodeID)}, {"end_node_id", std::string(endNodeID)}};
  // The flag is added only when true, so false leaves the key out entirely rather than sending
  // "false".
  if (accessibleOnly) q["accessible_only"] = "true";
  // GetObject is used instead of GetItem and is given no key name, so the caller receives the
  // reply as it came.
  return GetObject(c, {"/api/public/maps/%s/find_path", {mapID}}, q);
}

// ---- map layers -----------------------------------------------------------------------------

ListResult ListMapLayers(const Client& c, std::string_view mapID, const Query& q) {
  return ListItems(c, {"/api/public/maps/%s/layers", {mapID}}, q, "map_layers");
}
json::Value GetMapLayer(const Client& c, std::string_view mapID, std::string_view layerID) {
  return GetItem(c, {"/api/public/maps/%s/layers/%s", {mapID, layerID}}, "map_layer");
}
json::Value CreateMapLayer(const Client& c, std::string_view mapID, const json::Value& body) {
  return CreateItem(c, {"/api/public/maps/%s/layers", {mapID}}, body, "map_layer");
}
json::Value UpdateMapLayer(const Client& c, std::string_view mapID, std::string_view layerID,
                           const json::Value& body) {
  // The IDs fill the slots in list order, map ID then layer ID, so swapping them would address a
  // different path.
  return UpdateItem(c, {"/api/public/maps/%s/layers/%s", {mapID, layerID}}, body, "map_layer");
}
void DeleteMapLayer(const Client& c, std::string_view mapID, std::string_view layerID) {
  DeleteItem(c, {"/api/public/maps/%s/layers/%s", {mapID, layerID}});
}
void ReorderMapLayers(const Client& c, std::string_view mapID,
                      const std::vector<std::string>& ids) {
  // The trailing 1 makes positions count from 1, so ids[0] is given position 1, ids[1] position 2,
  // and so on. "map layer" is the noun handed to Reorder.
  Reorder(c, {"/api/public/maps/%s/layers", {mapID}}, ids, "map layer", 1);
}

// ---- map features ---------------------------------------------------------------------------

ListResult ListMapFeatures(const Client& c, std::string_view mapID, std::string_view layerID,
                           const Query& q) {
  // Features are three levels deep: the map, then its layer, then the features collection.
  return ListItems(c, {"/api/public/maps/%s/layers/%s/features", {mapID, layerID}}, q,
                   "map_features");
}
json::Value GetMapFeature(const Client& c, std::string_view mapID, std::string_view layerID,
                          std::string_view featureID) {
  // Three IDs fill three slots in order: map, layer, feature.
  return GetItem(c, {"/api/public/maps/%s/layers/%s/features/%s", {mapID, layerID, featureID}},
                 "map_feature");
}
json::Value CreateMapFeature(const Client& c, std::string_view mapID, std::string_view layerID,
                             const json::Value& body) {
  return CreateItem(c, {"/api/public/maps/%s/layers/%s/features", {mapID, layerID}}, body,
                    "map_feature");
}
json::Value UpdateMapFeature(const Client& c, std::string_view mapID, std::string_view layerID,
                             std::string_view featureID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/maps/%s/layers/%s/features/%s", {mapID, layerID, featureID}},
                    body, "map_feature");
}
void DeleteMapFeature(const Client& c, std::string_view mapID, std::string_view layerID,
                      std::string_view featureID) {
  DeleteItem(c, {"/api/public/maps/%s/layers/%s/features/%s", {mapID, layerID, featureID}});
}

// ---- map points of interest -----------------------------------------------------------------

ListResult ListMapPois(const Client& c, std::string_view mapID, const Query& q) {
  return ListItems(c, {"/api/public/maps/%s/pois", {mapID}}, q, "map_pois");
}
json::Value GetMapPoi(const Client& c, std::string_view mapID, std::string_view poiID) {
  return GetItem(c, {"/api/public/maps/%s/pois/%s", {mapID, poiID}}, "map_poi");
}
json::Value CreateMapPoi(const Client& c, std::string_view mapID, const json::Value& body) {
  // Only point of interest, path node and map item writes carry this coordinate check; features,
  // paths and routes send their bodies without it.
  return CreateItem(c, {"/api/public/maps/%s/pois", {mapID}}, body, "map_poi",
                    {ValidateCoordinateFields});
}
json::Value UpdateMapPoi(const Client& c, std::string_view mapID, std::string_view poiID,
                         const json::Value& body) {
  // The update runs the same coordinate check as the create.
  return UpdateItem(c, {"/api/public/maps/%s/pois/%s", {mapID, poiID}}, body, "map_poi",
                    {ValidateCoordinateFields});
}
void DeleteMapPoi(const Client& c, std::string_view mapID, std::string_view poiID) {
  DeleteItem(c, {"/api/public/maps/%s/pois/%s", {mapID, poiID}});
}

// ---- map path nodes -------------------------------------------------------------------------

ListResult ListMapPathNodes(const Client& c, std::string_view mapID, const Query& q) {
  return ListItems(c, {"/api/public/maps/%s/path_nodes", {mapID}}, q, "map_path_nodes");
}
json::Value GetMapPathNode(const Client& c, std::string_view mapID, std::string_view nodeID) {
  return GetItem(c, {"/api/public/maps/%s/path_nodes/%s", {mapID, nodeID}}, "map_path_node");
}
json::Value CreateMapPathNode(const Client& c, std::string_view mapID, const json::Value& body) {
  // Path nodes are checked like points of interest, since both carry coordinates.
  return CreateItem(c, {"/api/public/maps/%s/path_nodes", {mapID}}, body, "map_path_node",
                    {ValidateCoordinateFields});
}
json::Value UpdateMapPathNode(const Client& c, std::string_view mapID, std::string_view nodeID,
                              const json::Value& body) {
  return UpdateItem(c, {"/api/public/maps/%s/path_nodes/%s", {mapID, nodeID}}, body,
                    "map_path_node", {ValidateCoordinateFields});
}
void DeleteMapPathNode(const Client& c, std::string_view mapID, std::string_view nodeID) {
  DeleteItem(c, {"/api/public/maps/%s/path_nodes/%s", {mapID, nodeID}});
}

// ---- map paths ------------------------------------------------------------------------------

ListResult ListMapPaths(const Client& c, std::string_view mapID, const Query& q) {
  return ListItems(c, {"/api/public/maps/%s/paths", {mapID}}, q, "map_paths");
}
json::Value GetMapPath(const Client& c, std::string_view mapID, std::string_view pathID) {
  return GetItem(c, {"/api/public/maps/%s/paths/%s", {mapID, pathID}}, "map_path");
}
json::Value CreateMapPath(const Client& c, std::string_view mapID, const json::Value& body) {
  // Paths have no body check here, unlike the path nodes they join.
  return CreateItem(c, {"/api/public/maps/%s/paths", {mapID}}, body, "map_path");
}
json::Value UpdateMapPath(const Client& c, std::string_view mapID, std::string_view pathID,
                          const json::Value& body) {
  return UpdateItem(c, {"/api/public/maps/%s/paths/%s", {mapID, pathID}}, body, "map_path");
}
void DeleteMapPath(const Client& c, std::string_view mapID, std::string_view pathID) {
  DeleteItem(c, {"/api/public/maps/%s/paths/%s", {mapID, pathID}});
}

json::Array SplitMapPath(const Client& c, std::string_view mapID, std::string_view pathID,
                         std::string_view nodeID) {
  // Text that ParseInt64 cannot read as an integer, such as "abc", gives nullopt and the first
  // error. Text like "0" or "-3" parses and is stopped by the next test instead.
  const std::optional<int64_t> node = text::ParseInt64(nodeID);
  if (!node) throw Error(text::Sprintf("invalid node_id %q: must be an integer", nodeID));
  // For example, node ID "0" fails with "node_id must be a positive integer (got 0)" and nothing
  // is sent.
  if (*node <= 0) throw Error(text::Sprintf("node_id must be a positive integer (got %d)", *node));
  // The node goes out as a JSON number, not text: ID "42" becomes {"node_id": 42}.
  const json::Value body = {{"node_id", *node}};
  const json::Value reply =
      PostObject(c, {"/api/public/maps/%s/paths/%s/split", {mapID, pathID}}, body);
  // The split answers with the resulting paths; any other shape means the caller cannot know
  // what was split, so it is an error rather than an empty result.
  std::optional<json::Array> paths = ObjectsUnderKey(reply, "map_paths");
  // A missing field and a field that is not a list both end here. A list holding no objects is not
  // an error and returns an empty array.
  if (!paths) throw Error("split: unexpected response shape (missing or invalid map_paths field)");
  // Moving out of the optional hands the array to the caller without copying its elements.
  return std::move(*paths);
}

// ---- map routes -----------------------------------------------------------------------------

ListResult ListMapRoutes(const Client& c, const Query& q) {
  // Map routes are top level, so their paths take no map ID.
  return ListItems(c, {"/api/public/map_routes"}, q, "map_routes");
}
json::Value GetMapRoute(const Client& c, std::string_view routeID) {
  return GetItem(c, {"/api/public/map_routes/%s", {routeID}}, "map_route");
}
json::Value CreateMapRoute(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/map_routes"}, body, "map_route");
}
json::Value UpdateMapRoute(const Client& c, std::string_view routeID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/map_routes/%s", {routeID}}, body, "map_route");
}
void DeleteMapRoute(const Client& c, std::string_view routeID) {
  DeleteItem(c, {"/api/public/map_routes/%s", {routeID}});
}
json::Value AddMapRouteElevation(const Client& c, std::string_view routeID) {
  // The PATCH carries no body; "map_route" is the key name given to PatchNoBody.
  return PatchNoBody(c, {"/api/public/map_routes/%s/add_elevation", {routeID}}, "map_route");
}

// ---- map items ------------------------------------------------------------------------------

ListResult ListMapItems(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/map_items"}, q, "map_items");
}
json::Value GetMapItem(const Client& c, std::string_view itemID) {
  return GetItem(c, {"/api/public/map_items/%s", {itemID}}, "map_item");
}
json::Value CreateMapItem(const Client& c, const json::Value& body) {
  // Map items are top level but still carry the coordinate check on create and update.
  return CreateItem(c, {"/api/public/map_items"}, body, "map_item", {ValidateCoordinateFields});
}
json::Value UpdateMapItem(const Client& c, std::string_view itemID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/map_items/%s", {itemID}}, body, "map_item",
                    {ValidateCoordinateFields});
}
void DeleteMapItem(const Client& c, std::string_view itemID) {
  DeleteItem(c, {"/api/public/map_items/%s", {itemID}});
}

}  // namespace trovik::api
