// Endpoints of maps and everything drawn on them: layers and the features inside a layer,
// points of interest, the nodes and paths of the walking network (with path splitting and
// route finding), and the two top-level families map routes and map items.
//
// Each function is one request on the generic verbs of endpoint.h (escaped path segments, body
// checks before anything is sent, failures thrown unchanged). No delete of these families
// takes a query; only layers can be reordered and only maps have a where-used call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// ---- maps ("map", "maps") -------------------------------------------------------------------

ListResult ListMaps(const Client& client, const Query& query);
json::Value GetMap(const Client& client, std::string_view mapID);
json::Value CreateMap(const Client& client, const json::Value& body);
json::Value UpdateMap(const Client& client, std::string_view mapID, const json::Value& body);
void DeleteMap(const Client& client, std::string_view mapID);
json::Value MapAppearsIn(const Client& client, std::string_view mapID);

// GET ".../find_path" with "start_node_id" and "end_node_id" always sent (even empty, no test
// on them) and "accessible_only=true" only when accessibleOnly; the whole reply.
json::Value MapFindPath(const Client& client, std::string_view mapID,
                        std::string_view startNodeID, std::string_view endNodeID,
                        bool accessibleOnly);

// ---- map layers ("map_layer", "map_layers") -------------------------------------------------

ListResult ListMapLayers(const Client& client, std::string_view mapID, const Query& query);
json::Value GetMapLayer(const Client& client, std::string_view mapID, std::string_view layerID);
json::Value CreateMapLayer(const Client& client, std::string_view mapID, const json::Value& body);
json::Value UpdateMapLayer(const Client& client, std::string_view mapID, std::string_view layerID,
                           const json::Value& body);
void DeleteMapLayer(const Client& client, std::string_view mapID, std::string_view layerID);
// Positions counted from 1; noun "map layer".
void ReorderMapLayers(const Client& client, std::string_view mapID,
                      const std::vector<std::string>& ids);

// ---- map features ("map_feature", "map_features"), inside one layer --------------------------

ListResult ListMapFeatures(const Client& client, std::string_view mapID, std::string_view layerID,
                           const Query& query);
json::Value GetMapFeature(const Client& client, std::string_view mapID, std::string_view layerID,
                          std::string_view featureID);
json::Value CreateMapFeature(const Client& client, std::string_view mapID,
                             std::string_view layerID, const json::Value& body);
json::Value UpdateMapFeature(const Client& client, std::string_view mapID,
                             std::string_view layerID, std::string_view featureID,
                             const json::Value& body);
void DeleteMapFeature(const Client& client, std::string_view mapID, std::string_view layerID,
                      std::string_view featureID);

// ---- map points of interest ("map_poi", "map_pois") -----------------------------------------

ListResult ListMapPois(const Client& client, std::string_view mapID, const Query& query);
json::Value GetMapPoi(const Client& client, std::string_view mapID, std::string_view poiID);
// Checks: ValidateCoordinateFields.
json::Value CreateMapPoi(const Client& client, std::string_view mapID, const json::Value& body);
json::Value UpdateMapPoi(const Client& client, std::string_view mapID, std::string_view poiID,
                         const json::Value& body);
void DeleteMapPoi(const Client& client, std::string_view mapID, std::string_view poiID);

// ---- map path nodes ("map_path_node", "map_path_nodes") -------------------------------------

ListResult ListMapPathNodes(const Client& client, std::string_view mapID, const Query& query);
json::Value GetMapPathNode(const Client& client, std::string_view mapID, std::string_view nodeID);
// Checks: ValidateCoordinateFields.
json::Value CreateMapPathNode(const Client& client, std::string_view mapID,
                              const json::Value& body);
json::Value UpdateMapPathNode(const Client& client, std::string_view mapID,
                              std::string_view nodeID, const json::Value& body);
void DeleteMapPathNode(const Client& client, std::string_view mapID, std::string_view nodeID);

// ---- map paths ("map_path", "map_paths") ----------------------------------------------------

ListResult ListMapPaths(const Client& client, std::string_view mapID, const Query& query);
json::Value GetMapPath(const Client& client, std::string_view mapID, std::string_view pathID);
json::Value CreateMapPath(const Client& client, std::string_view mapID, const json::Value& body);
json::Value UpdateMapPath(const Client& client, std::string_view mapID, std::string_view pathID,
                          const json::Value& body);
void DeleteMapPath(const Client& client, std::string_view mapID, std::string_view pathID);

// Splits a path at a node: POST {"node_id": <integer>} to ".../split" and return the objects
// under "map_paths" (other elements dropped). Before anything is sent the node ID must be a
// decimal integer ("invalid node_id %q: must be an integer") above 0 ("node_id must be a
// positive integer (got %d)"). A reply without a "map_paths" list fails with
// "split: unexpected response shape (missing or invalid map_paths field)".
json::Array SplitMapPath(const Client& client, std::string_view mapID, std::string_view pathID,
                         std::string_view nodeID);

// ---- map routes ("map_route", "map_routes"), top level --------------------------------------

ListResult ListMapRoutes(const Client& client, const Query& query);
json::Value GetMapRoute(const Client& client, std::string_view routeID);
json::Value CreateMapRoute(const Client& client, const json::Value& body);
json::Value UpdateMapRoute(const Client& client, std::string_view routeID,
                           const json::Value& body);
void DeleteMapRoute(const Client& client, std::string_view routeID);
// PATCH ".../add_elevation" with no body; unwraps "map_route".
json::Value AddMapRouteElevation(const Client& client, std::string_view routeID);

// ---- map items ("map_item", "map_items"), top level -----------------------------------------

ListResult ListMapItems(const Client& client, const Query& query);
json::Value GetMapItem(const Client& client, std::string_view itemID);
// Checks: ValidateCoordinateFields.
json::Value CreateMapItem(const Client& client, const json::Value& body);
json::Value UpdateMapItem(const Client& client, std::string_view itemID, const json::Value& body);
void DeleteMapItem(const Client& client, std::string_view itemID);

}  // namespace trovik::api
