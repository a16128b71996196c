// The map tools through the SDK client against the fake platform: the 45 schemas and their
// texts, the requests each kind of tool sends, and the rules of this family (one text naming
// every ID, exclusive parent filters, path finding, splitting, layer reordering, elevation).
// The handler steps the generated tools share are tested in tool_family_test.cc.
#include <string>
#include <vector>

#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// The paths below are where the fixture seeds each kind of record, and where the cases expect
// their requests. Layers, features, POIs, path nodes and paths sit under map 7; routes and map
// items are top-level.
constexpr const char* kMaps = "/api/public/maps";
constexpr const char* kLayers = "/api/public/maps/7/layers";
constexpr const char* kFeatures = "/api/public/maps/7/layers/5/features";
constexpr const char* kPois = "/api/public/maps/7/pois";
constexpr const char* kNodes = "/api/public/maps/7/path_nodes";
constexpr const char* kPaths = "/api/public/maps/7/paths";
constexpr const char* kRoutes = "/api/public/map_routes";
constexpr const char* kMapItems = "/api/public/map_items";
// Texts for missing required IDs. Each one names every ID of its tool, and the same text covers
// any of them missing or given as a non-string.
constexpr const char* kMapAndID = "map_id and id are required";
constexpr const char* kLayerIDs = "map_id and layer_id are required";
constexpr const char* kFeatureIDs = "map_id, layer_id, and id are required";
constexpr const char* kRouteIDs = "map_id, start_node_id, and end_node_id are required";
constexpr const char* kSplitIDs = "map_id, id, and node_id are required";

// The seeds give each tool family something to read. Two layers exist so paging with per_page 1
// gives two pages. Paths 12 (21→22) and 13 (22→23) exist for the update, list and split cases.
class MapToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    // Map 7 is the parent that every in-map case addresses.
    fake_.Seed(kMaps, json::Parse(R"({"id":7,"name":"Campus","position":1})"));
    fake_.Seed(kLayers, json::Parse(R"({"id":5,"name":"Ground","position":1})"));
    // The second layer makes a page of one layer report pages 2 and count 2, and gives the layer
    // update something to rename.
    fake_.Seed(kLayers, json::Parse(R"({"id":6,"name":"First","position":2})"));
    fake_.Seed(kFeatures, json::Parse(R"({"id":30,"name":"Hall","position":1})"));
    fake_.Seed(kPois, json::Parse(R"({"id":11,"name":"Cafe","position":1})"));
    fake_.Seed(kNodes, json::Parse(R"({"id":21,"lat":1.5,"lng":2,"position":1})"));
    // Path 12 is updated to direction "both" and later split at node 22.
    fake_.Seed(kPaths, json::Parse(R"({"id":12,"start_node_id":21,"end_node_id":22,"position":1})"));
    fake_.Seed(kPaths, json::Parse(R"({"id":13,"start_node_id":22,"end_node_id":23,"position":2})"));
    // Route 4's geojson is stored as a text, and it is echoed that way.
    fake_.Seed(kRoutes, json::Parse(R"({"id":4,"geojson":"{}","linkable_type":"Collection","position":1})"));
    fake_.Seed(kMapItems,
               json::Parse(R"({"id":9,"lat":40,"lng":-74,"link_type":"url","position":1})"));
  }
};

// The example a field guide ends with: one line of JSON with one blank after each colon and
// each comma (outside texts), its keys in the given order, then the closing ".".
void ExpectExample(const std::string& guide, const std::vector<std::string>& keys) {
  // Checks the example at the end of a guide: one line of JSON in a fixed spacing, with the given
  // keys in the given order.
  SCOPED_TRACE(guide);
  // rfind takes the last " Example: ", so an earlier mention of the word in the guide does not
  // matter.
  const size_t at = guide.rfind(" Example: ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(guide.back(), '.');
  // " Example: " is 10 characters, so the example starts at at + 10. Dropping those and the final
  // "." leaves size - at - 11 characters. For a guide "x Example: {}." with at = 1 (size 15), the
  // example is "{}".
  const std::string example = guide.substr(at + 10, guide.size() - at - 11);
  EXPECT_TRUE(json::Parse(example).is_object()) << example;
  // A small scanner tracks whether the index is inside a JSON string. The spacing rule applies
  // only outside strings.
  bool in_text = false;
  for (size_t i = 0; i < example.size(); ++i) {
    const char c = example[i];
    if (in_text) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      if (c == '"') in_text = false;
    } else if (c == '"') {
      in_text = true;
    } else if (c == ':' || c == ',') {
      // Exactly one blank follows each colon and each comma: the next character is a blank, and
      // the one after it is not.
      EXPECT_EQ(example.substr(i + 1, 1), " ") << "at " << i << " of " << example;
      EXPECT_NE(example.substr(i + 2, 1), " ") << "at " << i << " of " << example;
    } else {
      // Any other blank outside a string must come right after a colon or a comma.
      EXPECT_TRUE(c != ' ' || example[i - 1] == ':' || example[i - 1] == ',') << example;
    }
  }
  // Each key is matched as it appears in the example, quoted and followed by a colon and a blank.
  // ExpectInOrder then requires these pieces in the given order.
  std::vector<std::string> quoted;
  for (const std::string& k : keys) quoted.push_back("\"" + k + "\": ");
  ExpectInOrder(example, quoted);
}

// Checks three things against the tool list the server advertises: every map tool's parameters,
// selected tool and parameter descriptions, and the field guides of the create tools.
TEST_F(MapToolsTest, ToolsAndTheirTexts) {
  const auto tools = ToolsByName(Client());
  // Each parameter is written as name:type, with a trailing * on some. Shared lists serve every
  // tool of the same shape.
  const std::vector<std::string> in_map_list = {"map_id:string*", "page:number", "per_page:number"};
  const std::vector<std::string> in_map_get = {"map_id:string*", "id:string*"};
  const std::vector<std::string> in_map_create = {"map_id:string*", "fields:object*"};
  const std::vector<std::string> in_map_update = {"map_id:string*", "id:string*", "fields:object*"};
  // Routes and map items are listed without a map ID, and can be narrowed by one of two parent
  // filters.
  const std::vector<std::string> linkable_list = {"page:number", "per_page:number",
                                                  "collection_id:string", "story_section_id:string"};
  const std::vector<std::string> feature_ids = {"map_id:string*", "layer_id:string*", "id:string*"};
  std::vector<ToolShape> shapes = {
      {"list_maps", {"page:number", "per_page:number", "q:string"}},
      {"get_map", {"id:string*"}},
      {"create_map", {"name:string*"}},
      {"update_map", {"id:string*", "fields:object*"}},
      {"delete_map", {"id:string*"}},
      {"get_map_appears_in", {"id:string*"}},
      {"find_map_path",
       {"map_id:string*", "start_node_id:string*", "end_node_id:string*", "accessible_only:boolean"}},
      {"reorder_map_layers", {"map_id:string*", "layer_ids:array*"}},
      {"split_map_path", {"map_id:string*", "id:string*", "node_id:string*"}},
      {"list_map_features", {"map_id:string*", "layer_id:string*", "page:number", "per_page:number"}},
      {"get_map_feature", feature_ids},
      {"create_map_feature", {"map_id:string*", "layer_id:string*", "fields:object*"}},
      {"update_map_feature", {"map_id:string*", "layer_id:string*", "id:string*", "fields:object*"}},
      {"delete_map_feature", feature_ids},
      {"add_map_route_elevation", {"id:string*"}},
  };
  // Four kinds live inside a map: layers, POIs, path nodes and paths. Each gets five tools (list,
  // get, create, update, delete) with the map_id shapes, giving 20 tools.
  for (const char* noun : {"map_layer", "map_poi", "map_path_node", "map_path"}) {
    const std::string one = noun;
    shapes.push_back({"list_" + one + "s", in_map_list});
    shapes.push_back({"get_" + one, in_map_get});
    shapes.push_back({"create_" + one, in_map_create});
    shapes.push_back({"update_" + one, in_map_update});
    shapes.push_back({"delete_" + one, in_map_get});
  }
  // Routes and map items are top-level. Each gets five tools addressed by id alone, giving 10
  // tools.
  for (const char* noun : {"map_route", "map_item"}) {
    const std::string one = noun;
    shapes.push_back({"list_" + one + "s", linkable_list});
    shapes.push_back({"get_" + one, {"id:string*"}});
    shapes.push_back({"create_" + one, {"fields:object*"}});
    shapes.push_back({"update_" + one, {"id:string*", "fields:object*"}});
    shapes.push_back({"delete_" + one, {"id:string*"}});
  }
  // 15 listed by hand + 20 + 10 = 45 map tools.
  ASSERT_EQ(shapes.size(), 45u);
  ExpectToolShapes(tools, shapes);

  // A sample of tool descriptions compared word for word. It includes the ones that tell the
  // caller something: what the path finder returns, how reorder positions count, and that the
  // route filters exclude each other.
  const std::vector<std::pair<std::string, std::string>> descriptions = {
      {"list_maps", "List all maps in the configured TROVIK account."},
      {"get_map", "Get a single map by ID."},
      {"create_map", "Create a new map."},
      {"update_map", "Update a map."},
      {"delete_map", "Delete a map."},
      {"get_map_appears_in", "Show every place a map is referenced."},
      {"find_map_path", "Find the cheapest path between two path-nodes on a map. Returns "
                        "{node_ids, total_cost, nodes}."},
      {"list_map_layers", "List map layers for a map."},
      {"get_map_poi", "Get a single map POI."},
      {"create_map_path_node", "Create a map path node."},
      {"update_map_path", "Update a map path."},
      {"delete_map_poi", "Delete a map POI."},
      {"list_map_pois", "List map POIs for a map."},
      {"reorder_map_layers",
       "Reorder layers on a map; positions are 1-based in the supplied id order."},
      {"split_map_path", "Split a map path at an intermediate node, replacing the original with "
                         "two new paths."},
      {"list_map_features", "List GeoJSON features in a map layer."},
      {"get_map_feature", "Get a single GeoJSON feature."},
      {"create_map_feature", "Create a GeoJSON feature in a map layer. `fields` must include "
                             "geojson and name (both required server-side); may include label, "
                             "settings, map_poi_id."},
      {"update_map_feature", "Update a GeoJSON feature."},
      {"delete_map_feature", "Delete a GeoJSON feature."},
      {"list_map_routes", "List map routes. Pass at most one of collection_id or "
                          "story_section_id to scope."},
      {"get_map_item", "Get a single map item by ID."},
      {"create_map_route", "Create a map route."},
      {"delete_map_item", "Delete a map item."},
      {"add_map_route_elevation", "Sample elevation along a map route from the upstream service. "
                                  "Returns the updated route."},
  };
  for (const auto& [tool, text] : descriptions) EXPECT_EQ(Description(tools, tool), text) << tool;

  // Rows of tool, parameter and expected description.
  const std::vector<std::vector<std::string>> params = {
      {"list_maps", "q", "Search query (matches map name)"},
      {"get_map", "id", "The map ID"},
      {"create_map", "name", "Map name"},
      {"update_map", "fields", "Fields to update (only `name` is currently writable)"},
      {"find_map_path", "map_id", "The map ID"},
      {"find_map_path", "start_node_id", "Starting path-node ID"},
      {"find_map_path", "end_node_id", "Ending path-node ID"},
      {"find_map_path", "accessible_only", "Restrict to accessible-only edges"},
      {"list_map_paths", "map_id", "The parent map ID"},
      {"get_map_poi", "id", "The map POI ID"},
      {"delete_map_path_node", "id", "The map path node ID"},
      {"reorder_map_layers", "map_id", "The parent map ID"},
      {"reorder_map_layers", "layer_ids",
       "Array of layer IDs (strings or numbers) in the desired order"},
      {"split_map_path", "map_id", "The parent map ID"},
      {"split_map_path", "id", "The map path ID to split"},
      {"split_map_path", "node_id", "Intermediate node ID (must belong to the same map)"},
      {"update_map_feature", "map_id", "The parent map ID"},
      {"update_map_feature", "layer_id", "Layer ID"},
      {"update_map_feature", "id", "Feature ID"},
      {"create_map_feature", "fields", "Feature fields; must include geojson and name"},
      {"update_map_feature", "fields", "Feature fields to update"},
      {"list_map_items", "collection_id", "Filter by parent collection"},
      {"list_map_routes", "story_section_id", "Filter by parent story section"},
      {"update_map_route", "id", "The map route ID"},
      {"add_map_route_elevation", "id", "The map route ID"},
      {"update_map_poi", "fields",
       "Map POI fields to update. All fields are optional. item_type (Collection / Screen) and "
       "item_id must be set together to repoint the POI; pass null on both to clear the link. "
       "header_media_item_id / icon_media_item_id accept null to clear."},
      {"update_map_route", "fields",
       "Map route fields to update. geojson (string), collection_id (integer|null), "
       "story_section_id (integer|null), map_id (integer|null), layer_id (integer|null). "
       "collection_id and story_section_id are mutually exclusive \u2014 sending both returns "
       "422."},
  };
  // The tool name is streamed on failure, so a mismatch names its tool.
  for (const auto& p : params) EXPECT_EQ(ParamDescription(tools, p[0], p[1]), p[2]) << p[0];

  // The create guides: their opening, then one example each.
  const auto guide = [&](const std::string& tool) { return ParamDescription(tools, tool, "fields"); };
  // rfind(..., 0) == 0 holds only when the guide starts with this opening, which runs up to the
  // start of the example's object.
  EXPECT_EQ(guide("create_map_poi").rfind(
                "Map POI fields. Required: name (string). Optional: title (string), description "
                "(string), item_type (one of: Collection, Screen \u2014 links the POI to existing "
                "content), item_id (integer, the Collection or Screen ID; required when item_type "
                "is set), header_media_item_id (integer, a media item to show in the POI popup "
                "header), icon_media_item_id (integer, custom icon for the POI on the map). "
                "Example: {",
                0),
            0u);
  // The layer guide's required fields come first; the media-item remark comes later.
  ExpectInOrder(guide("create_map_layer"),
                {"Map layer fields. Required: name (string) and subtype_type (one of: "
                 "MapLayerMapbox, MapLayerStatic, MapLayerGeoreferenced).",
                 "must be a MediaItemMap)."});
  ExpectInOrder(guide("create_map_path"),
                {"Map path (indoor navigation edge) fields.", "direction (string, e.g. "
                 "\"both\" / \"forward\" / \"reverse\")."});
  // The link types of a map item in the order the guide gives them, no value list's.
  ExpectInOrder(guide("create_map_item"),
                {"link_type (string, one of: internal, url, email, phone, info_window, twitter, "
                 "whatsapp, wechat, facebook, instagram, pinterest, youtube, vimeo, linkedin, "
                 "tiktok, weibo, bluesky, live_tours, settings, badges, favourites, download, "
                 "app_rating, search)."});
  // The layer example nests its subtype object, so its keys are checked in order across both
  // levels.
  ExpectExample(guide("create_map_layer"), {"name", "subtype_type", "subtype", "style_url",
                                            "access_token"});
  // The example ends by closing the nested subtype object and then the outer one, just before the
  // final ".".
  EXPECT_NE(guide("create_map_layer").find("...\", \"access_token\": \"pk.\u2026\"}}."),
            std::string::npos);
  ExpectExample(guide("create_map_poi"), {"name", "title", "item_type", "item_id"});
  ExpectExample(guide("create_map_path_node"), {"map_layer_id", "lat", "lng"});
  ExpectExample(guide("create_map_path"), {"start_node_id", "end_node_id", "accessible"});
  ExpectExample(guide("create_map_route"), {"geojson", "collection_id", "map_id"});
  // The route example gives geojson as a JSON text inside a string, with its quotes escaped, not
  // as an object.
  EXPECT_NE(guide("create_map_route").find(R"("geojson": "{\"type\":\"Feature\",)"),
            std::string::npos);
  ExpectExample(guide("create_map_item"),
                {"lat", "lng", "link_type", "item_type", "item_id", "collection_id"});
  // The generic update guides carry "fields to update." near their start. rfind from position 40
  // finds only an occurrence beginning at index 40 or earlier.
  for (const char* tool : {"update_map_layer", "update_map_path_node", "update_map_path",
                           "update_map_item"}) {
    EXPECT_NE(guide(tool).rfind("fields to update.", 40), std::string::npos) << tool;
  }
}

// Map 7 as seeded, which is also how get_map answers it.
constexpr const char* kMap7 = R"({"id":7,"name":"Campus","position":1})";

// The list cases show which paging and search arguments reach the query. Page 0, per_page -3, an
// empty q and a numeric q are all left out, so the request is the bare path. A page given as the
// text "2" goes out. q is form-encoded: é becomes %C3%A9, & becomes %26 and a blank becomes +.
TEST_F(MapToolsTest, Maps) {
  // The default page: all one map, 25 per page.
  const std::string page = std::string(R"({"maps":[)") + kMap7 +
                           R"(],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})";
  RunCases({
      {.tool = "list_maps", .args = "", .requests = {{"GET", kMaps}}, .text = page},
      // Left out: paging at 0 or below, an empty q, a q that is no text.
      {.tool = "list_maps", .args = R"({"page":0,"per_page":-3,"q":""})",
       .requests = {{"GET", kMaps}}, .text = page},
      {.tool = "list_maps", .args = R"({"q":5})", .requests = {{"GET", kMaps}}, .text = page},
      {.tool = "list_maps", .args = R"({"page":"2","q":"caf\u00e9 & co"})",
       .requests = {{"GET", Path(kMaps, "?page=2&q=caf%C3%A9+%26+co")}},
       .text = R"({"maps":[],"meta":{"page":2,"pages":1,"per_page":25,"count":1}})"},
      {.tool = "list_maps", .args = R"({"per_page":1})",
       .routes = {{"GET", Path(kMaps, "?per_page=1"), Reply::JSON(200, json::Value::object())}},
       .requests = {{"GET", Path(kMaps, "?per_page=1")}}, .text = R"({"maps":null,"meta":null})"},

      {.tool = "get_map", .args = R"({"id":7})", .text = "id is required", .is_error = true},
      {.tool = "get_map", .args = R"({"id":"7"})", .requests = {{"GET", Path(kMaps, "/7")}},
       .text = kMap7},
      {.tool = "get_map", .args = R"({"id":"8"})", .requests = {{"GET", Path(kMaps, "/8")}},
       .text = "getting map: API error 404: Not found", .is_error = true},

      // A name of blanks is a name; only a missing or empty one is refused.
      {.tool = "create_map", .args = R"({"name":""})", .text = "name is required",
       .is_error = true},
      {.tool = "create_map", .args = R"({"name":["Park"]})", .text = "name is required",
       .is_error = true},
      {.tool = "create_map", .args = R"({"name":"  ","fields":{"x":1}})",
       .requests = {{"POST", kMaps, R"({"name":"  "})"}},
       .text = R"({"id":1,"name":"  ","position":2})"},

      {.tool = "update_map", .args = R"({"id":"7","fields":null})", .text = kFieldsError,
       .is_error = true},
      {.tool = "update_map", .args = R"({"fields":{}})", .text = "id is required",
       .is_error = true},
      {.tool = "update_map", .args = R"({"id":"7","fields":{}})",
       .requests = {{"PATCH", Path(kMaps, "/7"), "{}"}}, .text = kMap7},
      // Keys beyond name go out too: the server decides what is writable.
      {.tool = "update_map", .args = R"({"id":"7","fields":{"name":"Park","style":"x"}})",
       .requests = {{"PATCH", Path(kMaps, "/7"), R"({"name":"Park","style":"x"})"}},
       .text = R"({"id":7,"name":"Park","position":1,"style":"x"})"},

      {.tool = "get_map_appears_in", .args = R"({"id":"7"})",
       .routes = {{"GET", Path(kMaps, "/7/appears_in"),
                   Reply::JSON(200, json::Parse(R"({"screens":[{"id":2}],"collections":[]})"))}},
       .requests = {{"GET", Path(kMaps, "/7/appears_in")}},
       .text = R"({"collections":[],"screens":[{"id":2}]})"},
      {.tool = "get_map_appears_in", .args = R"({"id":"9"})",
       .routes = {{"GET", Path(kMaps, "/9/appears_in"), ErrorReply(500, "boom")}},
       .requests = {{"GET", Path(kMaps, "/9/appears_in")}},
       .text = "getting map appears_in: API error 500: boom", .is_error = true},

      // The whole map goes; a language is not a parameter of this delete.
      {.tool = "delete_map", .args = R"({"id":"1","language":"fr"})",
       .requests = {{"DELETE", Path(kMaps, "/1")}}, .text = kOK},
      {.tool = "delete_map", .args = R"({"id":"1"})", .requests = {{"DELETE", Path(kMaps, "/1")}},
       .text = "deleting map: API error 404: Not found", .is_error = true},
  });
}

// The fake's find_path reply is set once for map 7. The cases differ only in the arguments and in
// the query each sends. Query parameters go out in alphabetical order: accessible_only,
// end_node_id, start_node_id.
TEST_F(MapToolsTest, FindMapPath) {
  // The server's reply: node_ids, total_cost, nodes.
  const std::string route = R"({"node_ids":[21,22],"total_cost":3.5,"nodes":[{"id":21},{"id":22}]})";
  fake_.On("GET", Path(kMaps, "/7/find_path"), {Reply::JSON(200, json::Parse(route))});
  // The same reply as the tool answers it, with keys sorted, so nodes comes before total_cost.
  const std::string answer = R"({"node_ids":[21,22],"nodes":[{"id":21},{"id":22}],"total_cost":3.5})";
  // Every expected request to map 7's path finder begins with this prefix; the query follows it.
  const std::string find = Path(kMaps, "/7/find_path?");
  // Builds the arguments for map 7 from node 21 to node 22. The extra text is spliced in before
  // the closing brace.
  const auto call = [](const std::string& more) {
    return R"({"map_id":"7","start_node_id":"21","end_node_id":"22")" + more + "}";
  };
  RunCases({
      {.tool = "find_map_path", .args = R"({"map_id":"7","end_node_id":"22"})", .text = kRouteIDs,
       .is_error = true},
      {.tool = "find_map_path", .args = R"({"map_id":"7","start_node_id":21,"end_node_id":"22"})",
       .text = kRouteIDs, .is_error = true},
      {.tool = "find_map_path", .args = R"({"start_node_id":"21","end_node_id":"22"})",
       .text = kRouteIDs, .is_error = true},
      {.tool = "find_map_path", .args = call(""),
       .requests = {{"GET", find + "end_node_id=22&start_node_id=21"}}, .text = answer},
      // Only a boolean that reads true asks for accessible edges only.
      {.tool = "find_map_path", .args = call(R"(,"accessible_only":1)"),
       .requests = {{"GET", find + "accessible_only=true&end_node_id=22&start_node_id=21"}},
       .text = answer},
      {.tool = "find_map_path", .args = call(R"(,"accessible_only":"True")"),
       .requests = {{"GET", find + "accessible_only=true&end_node_id=22&start_node_id=21"}},
       .text = answer},
      {.tool = "find_map_path", .args = call(R"(,"accessible_only":"yes")"),
       .requests = {{"GET", find + "end_node_id=22&start_node_id=21"}}, .text = answer},
      {.tool = "find_map_path", .args = call(R"(,"accessible_only":false)"),
       .requests = {{"GET", find + "end_node_id=22&start_node_id=21"}}, .text = answer},
      // Node IDs are query values, sent as written; the map ID is a path segment.
      {.tool = "find_map_path", .args = R"({"map_id":"7","start_node_id":"a&b","end_node_id":".."})",
       .requests = {{"GET", find + "end_node_id=..&start_node_id=a%26b"}}, .text = answer},
      {.tool = "find_map_path", .args = R"({"map_id":"..","start_node_id":"1","end_node_id":"2"})",
       .text = R"(finding path: invalid id "..": an id cannot be empty, "." or "..")",
       .is_error = true},
      {.tool = "find_map_path", .args = R"({"map_id":"8","start_node_id":"1","end_node_id":"2"})",
       .routes = {{"GET", Path(kMaps, "/8/find_path"), ErrorReply(422, "no path")}},
       .requests = {{"GET", Path(kMaps, "/8/find_path?end_node_id=2&start_node_id=1")}},
       .text = "finding path: API error 422: no path", .is_error = true},
  });
}

// One test walks through the kinds inside map 7, in order on one store. Node 21 is deleted and
// then gives 404. Path 12's direction, once set, appears in the path list that follows.
TEST_F(MapToolsTest, ThingsInsideAMap) {
  RunCases({
      // Layers.
      {.tool = "list_map_layers", .args = R"({"map_id":7})", .text = "map_id is required",
       .is_error = true},
      {.tool = "list_map_layers", .args = R"({"map_id":"7","per_page":1})",
       .requests = {{"GET", Path(kLayers, "?per_page=1")}},
       .text = R"({"map_layers":[{"id":5,"name":"Ground","position":1}],)"
               R"("meta":{"page":1,"pages":2,"per_page":1,"count":2}})"},
      {.tool = "update_map_layer", .args = R"({"map_id":"7","id":"6","fields":{"name":"Upper"}})",
       .requests = {{"PATCH", Path(kLayers, "/6"), R"({"name":"Upper"})"}},
       .text = R"({"id":6,"name":"Upper","position":2})"},

      // POIs: the coordinates are checked before anything is sent.
      {.tool = "get_map_poi", .args = R"({"map_id":"7"})", .text = kMapAndID, .is_error = true},
      {.tool = "get_map_poi", .args = R"({"id":"11"})", .text = kMapAndID, .is_error = true},
      {.tool = "get_map_poi", .args = R"({"map_id":"7","id":"11"})",
       .requests = {{"GET", Path(kPois, "/11")}}, .text = R"({"id":11,"name":"Cafe","position":1})"},
      {.tool = "create_map_poi", .args = R"({"map_id":"7","fields":{"name":"Pier","lat":91}})",
       .text = "creating map POI: lat must be between -90 and 90; got 91", .is_error = true},
      {.tool = "update_map_poi", .args = R"({"map_id":"7","id":"11","fields":{"lng":-180.5}})",
       .text = "updating map POI: lng must be between -180 and 180; got -180.5", .is_error = true},
      {.tool = "delete_map_poi", .args = R"({"map_id":"7","id":"12"})",
       .requests = {{"DELETE", Path(kPois, "/12")}},
       .text = "deleting map POI: API error 404: Not found", .is_error = true},

      // Path nodes.
      {.tool = "create_map_path_node",
       .args = R"({"map_id":"7","fields":{"map_layer_id":5,"lat":40.712,"lng":-74.006}})",
       .requests = {{"POST", kNodes, R"({"lat":40.712,"lng":-74.006,"map_layer_id":5})"}},
       .text = R"({"id":1,"lat":40.712,"lng":-74.006,"map_layer_id":5,"position":2})"},
      {.tool = "create_map_path_node", .args = R"({"map_id":"7","fields":{"lat":-90.1}})",
       .text = "creating map path node: lat must be between -90 and 90; got -90.1",
       .is_error = true},
      {.tool = "delete_map_path_node", .args = R"({"map_id":"7","id":"21"})",
       .requests = {{"DELETE", Path(kNodes, "/21")}}, .text = kOK},
      {.tool = "delete_map_path_node", .args = R"({"map_id":"7","id":"21"})",
       .requests = {{"DELETE", Path(kNodes, "/21")}},
       .text = "deleting map path node: API error 404: Not found", .is_error = true},

      // Paths: fields go out as given, the direction unchecked.
      {.tool = "create_map_path", .args = R"({"map_id":"7"})", .text = kFieldsError,
       .is_error = true},
      {.tool = "create_map_path", .args = R"({"map_id":"7","fields":{}})",
       .routes = {{"POST", kPaths, ErrorReply(422, "start_node_id can't be blank")}},
       .requests = {{"POST", kPaths, "{}"}},
       .text = "creating map path: API error 422: start_node_id can't be blank", .is_error = true},
      {.tool = "update_map_path", .args = R"({"map_id":"7","id":"12","fields":{"direction":"both"}})",
       .requests = {{"PATCH", Path(kPaths, "/12"), R"({"direction":"both"})"}},
       .text = R"({"direction":"both","end_node_id":22,"id":12,"position":1,"start_node_id":21})"},
      {.tool = "list_map_paths", .args = R"({"map_id":"7"})", .requests = {{"GET", kPaths}},
       .text = R"({"map_paths":[{"direction":"both","end_node_id":22,"id":12,"position":1,)"
               R"("start_node_id":21},{"end_node_id":23,"id":13,"position":2,"start_node_id":22}],)"
               R"("meta":{"page":1,"pages":1,"per_page":25,"count":2}})"},
      {.tool = "list_map_paths", .args = R"({"map_id":"8"})",
       .routes = {{"GET", "/api/public/maps/8/paths",
                   Reply::JSON(200, json::Parse(R"({"map_paths":[]})"))}},
       .requests = {{"GET", "/api/public/maps/8/paths"}},
       .text = R"({"map_paths":[],"meta":null})"},
  });
}

// The checks run in a fixed order. First map_id; then layer_ids as a non-empty array; then each
// entry's type, refused with no prefix. After those, the API function refuses duplicates,
// non-integers and out-of-range IDs under the "reordering map layers:" prefix. Only the last case
// sends anything.
TEST_F(MapToolsTest, ReorderMapLayers) {
  // The reorder endpoint under map 7's layers.
  const std::string update = Path(kLayers, "/update_positions");
  RunCases({
      {.tool = "reorder_map_layers", .args = R"({"layer_ids":[5]})", .text = "map_id is required",
       .is_error = true},
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":[]})",
       .text = "layer_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":"5,6"})",
       .text = "layer_ids is required and must be a non-empty array", .is_error = true},
      // A bad entry is refused with no prefix.
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":[3,true]})",
       .text = "array entries must be strings or numbers, got bool", .is_error = true},
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":[3,null]})",
       .text = "array entries must be strings or numbers, got <nil>", .is_error = true},
      // The API function's checks, after the prefix; nothing is sent.
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":[3,"3"]})",
       .text = "reordering map layers: duplicate map layer id \"3\" in reorder list: each id may "
               "appear only once",
       .is_error = true},
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":["5","top"]})",
       .text = R"(reordering map layers: invalid map layer id "top": must be an integer)",
       .is_error = true},
      // Beyond 64 bits: never wrapped around into another layer's ID. (The client, in
      // JavaScript, sends 2^63 as 9223372036854776000.)
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":[9223372036854775808]})",
       .text = "reordering map layers: invalid map layer id \"9223372036854776000\": must be an "
               "integer",
       .is_error = true},
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":[1e30]})",
       .text = "reordering map layers: invalid map layer id \"1e+30\": must be an integer",
       .is_error = true},
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":["-9223372036854775809"]})",
       .text = "reordering map layers: invalid map layer id \"-9223372036854775809\": must be an "
               "integer",
       .is_error = true},
      // Numbers truncated, texts as given; positions from 1.
      {.tool = "reorder_map_layers", .args = R"({"map_id":"7","layer_ids":[6,"7",5.8]})",
       .requests = {{"POST", update,
                     R"({"positions":[{"id":6,"position":1},{"id":7,"position":2},)"
                     R"({"id":5,"position":3}]})"}},
       .text = kOK},
  });
  // After the accepted reorder, the fake's layer list starts with layer 6, which was given
  // position 1.
  EXPECT_EQ(fake_.Items(kLayers).front()["id"], 6);
}

// The fake's split reply holds a non-object entry (3) and an extra key. The tool answers with only
// the two path objects, under map_paths alone. node_id must parse as a positive integer that fits,
// and it is sent as a number: "22" goes out as {"node_id":22}.
TEST_F(MapToolsTest, SplitMapPath) {
  const std::string split = Path(kPaths, "/12/split");
  // The expected answer: the reply's path objects, with the 3 and "extra" dropped.
  const std::string two = R"({"map_paths":[{"id":14},{"id":15}]})";
  fake_.On("POST", split,
           {Reply::JSON(200, json::Parse(R"({"map_paths":[{"id":14},3,{"id":15}],"extra":1})"))});
  // Builds arguments splitting path 12 of map 7. The node argument is inserted as raw JSON, so
  // call("22") gives a number and call(R"("22")") gives a text.
  const auto call = [](const std::string& node) {
    return R"({"map_id":"7","id":"12","node_id":)" + node + "}";
  };
  RunCases({
      {.tool = "split_map_path", .args = R"({"map_id":"7","id":"12"})", .text = kSplitIDs,
       .is_error = true},
      {.tool = "split_map_path", .args = call("22"), .text = kSplitIDs, .is_error = true},
      {.tool = "split_map_path", .args = R"({"map_id":"7","node_id":"22"})", .text = kSplitIDs,
       .is_error = true},
      // The node is checked before anything is sent.
      {.tool = "split_map_path", .args = call(R"("0")"),
       .text = "splitting map path: node_id must be a positive integer (got 0)", .is_error = true},
      {.tool = "split_map_path", .args = call(R"("-4")"),
       .text = "splitting map path: node_id must be a positive integer (got -4)",
       .is_error = true},
      {.tool = "split_map_path", .args = call(R"("2x")"),
       .text = R"(splitting map path: invalid node_id "2x": must be an integer)",
       .is_error = true},
      {.tool = "split_map_path", .args = call(R"("99999999999999999999")"),
       .text = R"(splitting map path: invalid node_id "99999999999999999999": must be an integer)",
       .is_error = true},
      // Only the path objects of the reply, under "map_paths" alone.
      {.tool = "split_map_path", .args = call(R"("22")"),
       .requests = {{"POST", split, R"({"node_id":22})"}}, .text = two},
      {.tool = "split_map_path", .args = R"({"map_id":"7","id":"13","node_id":"23"})",
       .routes = {{"POST", Path(kPaths, "/13/split"),
                   Reply::JSON(200, json::Parse(R"({"map_paths":{"id":1}})"))}},
       .requests = {{"POST", Path(kPaths, "/13/split"), R"({"node_id":23})"}},
       .text = "splitting map path: split: unexpected response shape (missing or invalid "
               "map_paths field)",
       .is_error = true},
  });
}

// Feature tools need the map and the layer, plus the feature ID for get, update and delete. A
// fields value given as a JSON text ("{}") is refused like a missing object. The delete removes
// feature 30, so the get after it gets 404.
TEST_F(MapToolsTest, FeaturesOfALayer) {
  RunCases({
      {.tool = "list_map_features", .args = R"({"map_id":"7"})", .text = kLayerIDs,
       .is_error = true},
      {.tool = "create_map_feature", .args = R"({"layer_id":"5","fields":{}})", .text = kLayerIDs,
       .is_error = true},
      {.tool = "get_map_feature", .args = R"({"map_id":"7","layer_id":"5"})", .text = kFeatureIDs,
       .is_error = true},
      {.tool = "update_map_feature", .args = R"({"map_id":"7","id":"30","fields":{}})",
       .text = kFeatureIDs, .is_error = true},
      {.tool = "delete_map_feature", .args = R"({"layer_id":"5","id":"30"})", .text = kFeatureIDs,
       .is_error = true},
      {.tool = "create_map_feature", .args = R"({"map_id":"7","layer_id":"5","fields":"{}"})",
       .text = kFieldsError, .is_error = true},

      {.tool = "list_map_features", .args = R"({"map_id":"7","layer_id":"5","page":1})",
       .requests = {{"GET", Path(kFeatures, "?page=1")}},
       .text = R"({"map_features":[{"id":30,"name":"Hall","position":1}],)"
               R"("meta":{"page":1,"pages":1,"per_page":25,"count":1}})"},
      {.tool = "get_map_feature", .args = R"({"map_id":"7","layer_id":"5","id":"30"})",
       .requests = {{"GET", Path(kFeatures, "/30")}},
       .text = R"({"id":30,"name":"Hall","position":1})"},
      // Without geojson the request still goes; the server refuses it.
      {.tool = "create_map_feature",
       .args = R"({"map_id":"7","layer_id":"5","fields":{"name":"Lobby"}})",
       .routes = {{"POST", kFeatures, ErrorReply(422, "geojson can't be blank")}},
       .requests = {{"POST", kFeatures, R"({"name":"Lobby"})"}},
       .text = "creating map feature: API error 422: geojson can't be blank", .is_error = true},
      {.tool = "update_map_feature",
       .args = R"({"map_id":"7","layer_id":"5","id":"30","fields":{"label":"<H>"}})",
       .requests = {{"PATCH", Path(kFeatures, "/30"), R"({"label":"\u003cH\u003e"})"}},
       .text = R"({"id":30,"label":"\u003cH\u003e","name":"Hall","position":1})"},
      {.tool = "delete_map_feature", .args = R"({"map_id":"7","layer_id":"5","id":"30"})",
       .requests = {{"DELETE", Path(kFeatures, "/30")}}, .text = kOK},
      {.tool = "get_map_feature", .args = R"({"map_id":"7","layer_id":"5","id":"30"})",
       .requests = {{"GET", Path(kFeatures, "/30")}},
       .text = "getting map feature: API error 404: Not found", .is_error = true},
  });
}

// Route 4 as seeded, with its keys sorted, which is how get_map_route answers it.
constexpr const char* kRoute4 =
    R"({"geojson":"{}","id":4,"linkable_type":"Collection","position":1})";

// The two parent filters exclude each other when both are usable texts. A filter that is not a
// text, or that is empty or null, is dropped before that check. list_map_items with collection_id
// 12 and story_section_id "5" therefore sends only story_section_id=5.
TEST_F(MapToolsTest, RoutesAndItems) {
  const std::string routes = std::string(R"({"map_routes":[)") + kRoute4 +
                             R"(],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})";
  // The one seeded map item as a list page.
  const std::string items =
      R"({"map_items":[{"id":9,"lat":40,"link_type":"url","lng":-74,"position":1}],)"
      R"("meta":{"page":1,"pages":1,"per_page":25,"count":1}})";
  RunCases({
      {.tool = "list_map_routes", .args = R"({"collection_id":"12","story_section_id":"5"})",
       .text = "only one of collection_id or story_section_id may be set", .is_error = true},
      {.tool = "list_map_routes", .args = R"({"page":2,"story_section_id":"5"})",
       .requests = {{"GET", Path(kRoutes, "?page=2&story_section_id=5")}},
       .text = R"({"map_routes":[],"meta":{"page":2,"pages":1,"per_page":25,"count":1}})"},
      // A filter that is no text, or an empty one, is no filter; the others go out as given.
      {.tool = "list_map_items", .args = R"({"collection_id":12,"story_section_id":"5"})",
       .requests = {{"GET", Path(kMapItems, "?story_section_id=5")}}, .text = items},
      {.tool = "list_map_items", .args = R"({"collection_id":"","story_section_id":null})",
       .requests = {{"GET", kMapItems}}, .text = items},
      {.tool = "list_map_routes", .args = R"({"collection_id":"x y"})",
       .requests = {{"GET", Path(kRoutes, "?collection_id=x+y")}}, .text = routes},

      {.tool = "get_map_item", .args = "{}", .text = "id is required", .is_error = true},
      {.tool = "get_map_route", .args = R"({"id":"4"})", .requests = {{"GET", Path(kRoutes, "/4")}},
       .text = kRoute4},
      // The body goes as given, both parents included; the server refuses.
      {.tool = "create_map_route",
       .args = R"({"fields":{"geojson":{"type":"Feature"},"collection_id":1,"story_section_id":2}})",
       .routes = {{"POST", kRoutes, ErrorReply(422, "only one parent")}},
       .requests = {{"POST", kRoutes,
                     R"({"collection_id":1,"geojson":{"type":"Feature"},"story_section_id":2})"}},
       .text = "creating map route: API error 422: only one parent", .is_error = true},
      {.tool = "create_map_item", .args = R"({"fields":{"lat":95,"lng":0,"link_type":"url"}})",
       .text = "creating map item: lat must be between -90 and 90; got 95", .is_error = true},
      {.tool = "create_map_item", .args = R"({"fields":{"lat":1,"lng":2,"link_type":"url"}})",
       .requests = {{"POST", kMapItems, R"({"lat":1,"link_type":"url","lng":2})"}},
       .text = R"({"id":1,"lat":1,"link_type":"url","lng":2,"position":2})"},
      {.tool = "update_map_route", .args = R"({"id":"4","fields":null})", .text = kFieldsError,
       .is_error = true},
      {.tool = "update_map_item", .args = R"({"id":"9","fields":{"item_id":null}})",
       .requests = {{"PATCH", Path(kMapItems, "/9"), R"({"item_id":null})"}},
       .text = R"({"id":9,"item_id":null,"lat":40,"link_type":"url","lng":-74,"position":1})"},
      {.tool = "delete_map_route", .args = R"({"id":"4"})",
       .requests = {{"DELETE", Path(kRoutes, "/4")}}, .text = kOK},
      {.tool = "delete_map_item", .args = R"({"id":"44"})",
       .requests = {{"DELETE", Path(kMapItems, "/44")}},
       .text = "deleting map item: API error 404: Not found", .is_error = true},
  });
}

// A numeric id is refused. On success the elevation endpoint's reply is unwrapped: the route
// object under map_route is the answer. Server errors carry the "adding elevation:" prefix.
TEST_F(MapToolsTest, AddMapRouteElevation) {
  const std::string add = Path(kRoutes, "/4/add_elevation");
  RunCases({
      {.tool = "add_map_route_elevation", .args = R"({"id":4})", .text = "id is required",
       .is_error = true},
      {.tool = "add_map_route_elevation", .args = R"({"id":"4"})",
       .routes = {{"PATCH", add,
                   Reply::JSON(200, json::Parse(R"({"map_route":{"id":4,"elevation":[3,5]}})"))}},
       .requests = {{"PATCH", add}}, .text = R"({"elevation":[3,5],"id":4})"},
      {.tool = "add_map_route_elevation", .args = R"({"id":"4"})",
       .routes = {{"PATCH", add, ErrorReply(502, "elevation service down")}},
       .requests = {{"PATCH", add}},
       .text = "adding elevation: API error 502: elevation service down", .is_error = true},
  });
}

// IDs that would change the request's path are refused before anything is sent, in the
// hand-written tools as in the generated ones.
TEST_F(MapToolsTest, PathChangingIDsSendNothing) {
  // The refusal text for an ID that would change the request path. The tool's prefix is put in
  // front, and the ID goes in place of %s.
  const std::string bad = R"(: invalid id "%s": an id cannot be empty, "." or "..")";
  const auto refusal = [&](const std::string& prefix, const std::string& id) {
    std::string text = prefix + bad;
    text.replace(text.find("%s"), 2, id);
    return text;
  };
  // Each case puts "." or ".." in a different ID position: a single id, a parent map or layer, a
  // reorder's map, a split's path, a route. None of them sends a request.
  RunCases({
      {.tool = "get_map", .args = R"({"id":"."})", .text = refusal("getting map", "."),
       .is_error = true},
      {.tool = "update_map_layer", .args = R"({"map_id":"7","id":"..","fields":{}})",
       .text = refusal("updating map layer", ".."), .is_error = true},
      {.tool = "list_map_pois", .args = R"({"map_id":".."})",
       .text = refusal("listing map POIs", ".."), .is_error = true},
      {.tool = "delete_map_feature", .args = R"({"map_id":"7","layer_id":".","id":"30"})",
       .text = refusal("deleting map feature", "."), .is_error = true},
      {.tool = "reorder_map_layers", .args = R"({"map_id":".","layer_ids":[5]})",
       .text = refusal("reordering map layers", "."), .is_error = true},
      {.tool = "split_map_path", .args = R"({"map_id":"7","id":"..","node_id":"22"})",
       .text = refusal("splitting map path", ".."), .is_error = true},
      {.tool = "add_map_route_elevation", .args = R"({"id":".."})",
       .text = refusal("adding elevation", ".."), .is_error = true},
      {.tool = "get_map_item", .args = R"({"id":"."})", .text = refusal("getting map item", "."),
       .is_error = true},
      // Other characters are escaped inside their one segment.
      {.tool = "get_map_path", .args = R"({"map_id":"7","id":"../12"})",
       .requests = {{"GET", Path(kPaths, "/..%2F12")}},
       .text = "getting map path: API error 404: Not found", .is_error = true},
  });
}

// The environment sets only HOME, so there is no account. Argument checks still answer first.
TEST_F(MapToolsTest, ArgumentsAreCheckedBeforeTheAccount) {
  SdkClient client({.cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"create_map", "name is required"},
      {"find_map_path", kRouteIDs},
      {"split_map_path", kSplitIDs},
      {"get_map_feature", kFeatureIDs},
      {"add_map_route_elevation", "id is required"},
  };
  // Empty arguments give each tool's own argument text.
  for (const auto& [tool, text] : refused) {
    const ToolAnswer answer = client.Call(tool, json::Value::object());
    EXPECT_EQ(answer.text, text) << tool;
    EXPECT_TRUE(answer.is_error) << tool;
  }
  // The exclusive-filter rule also runs before the client is resolved.
  const ToolAnswer both =
      client.Call("list_map_items", json::Parse(R"({"collection_id":"1","story_section_id":"2"})"));
  EXPECT_EQ(both.text, "only one of collection_id or story_section_id may be set");
  // With valid arguments, create_map gets as far as resolving the client and fails there.
  const ToolAnswer create = client.Call("create_map", json::Parse(R"({"name":"Park"})"));
  EXPECT_EQ(create.text.rfind("resolving client: no TROVIK account configured.", 0), 0u)
      << create.text;
  // Nothing reached the fake platform.
  EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace
}  // namespace trovik::mcp::testing
