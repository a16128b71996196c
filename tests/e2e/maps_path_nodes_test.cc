// `trovik maps path-nodes` end to end: coordinates required together on create and range
// checked (NaN and infinities included), the layer ID parsed and positive, comma-separated
// feature IDs as integer lists, and the walk order of the update checks.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace maps_path_nodes_cases {

// Seeds node 100 under map 7 for the get, update and delete cases. On update --map-id is checked
// first, then the coordinate ranges, then --map-feature-ids, then --map-layer-id:
// UpdateRangeBeforeWalk fails on lng -181 even though feature ID "y" is also bad. Unlike create,
// update takes either coordinate alone and treats an empty --map-layer-id as a non-integer. It
// sends null for layer 0, which create refuses, and sends [] for an empty --map-feature-ids to
// clear the list. With no field flag at all it fails with "no fields specified to update".
constexpr const char* kNodes = R"({"seed": {"/api/public/maps/7/path_nodes": [
    {"id": 100, "lat": 42.9, "lng": -78.87, "map_layer_id": 3}]}})";

// Collection path for map 7. Each expected request is the method, then this path (with "/<id>" for
// a single node), then a space and the JSON body if there is one; bodies list only the flags
// given, with keys in alphabetical order. A create with no script still gets a reply, with id 1
// and position 1. A PATCH reply is the seeded node with the body applied, so UpdateLatAlone reads
// back [43.5,-78.87]. List passes --layer-id as typed, even "abc", and leaves an empty one out of
// the query. Delete exposes id and map_id to --jq as strings.
const std::string kPath = "/api/public/maps/7/path_nodes";

// Create checks run in this order, as shown by the error each case gets: --map-id, then
// --map-layer-id present, then both --lat and --lng present, then their ranges. Range bounds are
// inclusive, and NaN and infinities are rejected, printed as NaN and -Inf. Next the layer is
// parsed ("+5" sends 5) and must be positive, and --map-feature-ids comes last. A float that
// overflows, such as 1e400, fails during flag parsing with status 2, before any of these checks.
// Feature IDs are trimmed and empty pieces are dropped. A 20-digit ID is "not an integer". An
// empty --map-feature-ids flag is left out of the body.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"maps", "path-nodes", "list", "--map-id", "7"},
     .script = kNodes,
     .out = Exact("ID   LAT   LNG     MAP_LAYER_ID\n100  42.9  -78.87  3\n"),
     .requests = {"GET " + kPath}},
    {.name = "ListLayerSentAsTyped",
     .args = {"maps", "path-nodes", "list", "--map-id", "7", "--layer-id", "abc", "--page", "1",
              "--per-page", "9"},
     .out = Exact("ID  LAT  LNG  MAP_LAYER_ID\n"),
     .requests = {"GET " + kPath + "?layer_id=abc&page=1&per_page=9"}},
    {.name = "ListEmptyLayerSendsNothing",
     .args = {"maps", "path-nodes", "list", "--map-id", "7", "--layer-id", ""},
     .out = Exact("ID  LAT  LNG  MAP_LAYER_ID\n"),
     .requests = {"GET " + kPath}},
    {.name = "ListWithoutMapID",
     .args = {"maps", "path-nodes", "list", "--layer-id", "3"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "GetQuiet",
     .args = {"maps", "path-nodes", "get", "100", "--map-id", "7", "--quiet"},
     .script = kNodes,
     .out = Exact("{\n  \"id\": 100,\n  \"lat\": 42.9,\n  \"lng\": -78.87,\n"
                  "  \"map_layer_id\": 3,\n  \"position\": 1\n}\n"),
     .requests = {"GET " + kPath + "/100"}},
    {.name = "GetDotID",
     .args = {"maps", "path-nodes", "get", ".", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},

    // ---- create ----
    {.name = "CreateHuman",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "99", "--lat",
              "42.9", "--lng=-78.87"},
     .out = Exact("id:            1\n"
                  "lat:           42.9\n"
                  "lng:           -78.87\n"
                  "map_layer_id:  99\n"
                  "position:      1\n"),
     .requests = {"POST " + kPath + R"( {"lat":42.9,"lng":-78.87,"map_layer_id":99})"}},
    {.name = "CreateZeroCoordinatesCount",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "+5", "--lat",
              "0", "--lng", "0", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + R"( {"lat":0,"lng":0,"map_layer_id":5})"}},
    {.name = "CreateBoundsIncluded",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "1", "--lat=-90",
              "--lng", "180", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + R"( {"lat":-90,"lng":180,"map_layer_id":1})"}},
    {.name = "CreateFeatureIDsTrimmedAndSkipped",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "99", "--lat",
              "1", "--lng", "2", "--map-feature-ids", " 3, 4,,5 ", "--jq", ".map_feature_ids"},
     .out = Exact("[3,4,5]\n"),
     .requests = {"POST " + kPath +
                  R"( {"lat":1,"lng":2,"map_feature_ids":[3,4,5],"map_layer_id":99})"}},
    {.name = "CreateFeatureIDsOfCommasOnlyGiveEmptyList",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "99", "--lat",
              "1", "--lng", "2", "--map-feature-ids", " , ", "--jq", ".map_feature_ids"},
     .out = Exact("[]\n"),
     .requests = {"POST " + kPath +
                  R"( {"lat":1,"lng":2,"map_feature_ids":[],"map_layer_id":99})"}},
    {.name = "CreateEmptyFeatureIDsLeftOut",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "99", "--lat",
              "1", "--lng", "2", "--map-feature-ids", "", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + R"( {"lat":1,"lng":2,"map_layer_id":99})"}},
    {.name = "CreateWithoutMapID",
     .args = {"maps", "path-nodes", "create", "--map-layer-id", ""},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "CreateWithoutLayer",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--lat", "1"},
     .status = 1,
     .err = Exact("Error: --map-layer-id is required\n")},
    {.name = "CreateOnlyLat",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "abc", "--lat",
              "91"},
     .status = 1,
     .err = Exact("Error: --lat and --lng are required\n")},
    {.name = "CreateLatOutOfRangeBeforeLayerParse",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "abc", "--lat",
              "91", "--lng", "500"},
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got 91\n")},
    {.name = "CreateNaNLatitude",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "1", "--lat",
              "NaN", "--lng", "0"},
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got NaN\n")},
    {.name = "CreateInfiniteLongitude",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "1", "--lat",
              "0", "--lng=-inf"},
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got -Inf\n")},
    {.name = "CreateLongitudeJustOut",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "1", "--lat",
              "0", "--lng", "180.0001"},
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got 180.0001\n")},
    {.name = "CreateOverflowingLatitudeIsAFlagError",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--lat", "1e400"},
     .status = 2,
     .err = Exact("Error: invalid argument \"1e400\" for \"--lat\" flag: parsing \"1e400\": "
                  "value out of range\n")},
    {.name = "CreateBadLayer",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "abc", "--lat",
              "1", "--lng", "2", "--map-feature-ids", "x"},
     .status = 1,
     .err = Exact("Error: invalid --map-layer-id \"abc\": must be an integer\n")},
    {.name = "CreateZeroLayer",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "0", "--lat",
              "1", "--lng", "2"},
     .status = 1,
     .err = Exact("Error: --map-layer-id must be a positive integer\n")},
    {.name = "CreateBadFeatureID",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "9", "--lat",
              "1", "--lng", "2", "--map-feature-ids", "3,x"},
     .status = 1,
     .err = Exact("Error: --map-feature-ids: \"x\" is not an integer\n")},
    {.name = "CreateFeatureIDOutOfRange",
     .args = {"maps", "path-nodes", "create", "--map-id", "7", "--map-layer-id", "9", "--lat",
              "1", "--lng", "2", "--map-feature-ids", "1,99999999999999999999"},
     .status = 1,
     .err = Exact("Error: --map-feature-ids: \"99999999999999999999\" is not an integer\n")},

    // ---- update ----
    {.name = "UpdateLatAlone",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7", "--lat", "43.5", "--jq",
              "[.lat, .lng]"},
     .script = kNodes,
     .out = Exact("[43.5,-78.87]\n"),
     .requests = {"PATCH " + kPath + R"(/100 {"lat":43.5})"}},
    {.name = "UpdateEmptyFeatureIDsClear",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7", "--map-feature-ids", "",
              "--jq", ".map_feature_ids"},
     .script = kNodes,
     .out = Exact("[]\n"),
     .requests = {"PATCH " + kPath + R"(/100 {"map_feature_ids":[]})"}},
    {.name = "UpdateZeroLayerSendsNull",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7", "--map-layer-id", "0",
              "--lng", "-1.25", "--jq", ".map_layer_id"},
     .script = kNodes,
     .out = Exact("null\n"),
     .requests = {"PATCH " + kPath + R"(/100 {"lng":-1.25,"map_layer_id":null})"}},
    {.name = "UpdateEmptyLayerIsNotAnInteger",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7", "--map-layer-id", ""},
     .status = 1,
     .err = Exact("Error: invalid --map-layer-id \"\": must be an integer\n")},
    {.name = "UpdateFeatureIDsReportedBeforeLayer",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7", "--map-layer-id", "x",
              "--map-feature-ids", "1,,y"},
     .status = 1,
     .err = Exact("Error: --map-feature-ids: \"y\" is not an integer\n")},
    {.name = "UpdateRangeBeforeWalk",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7", "--map-feature-ids", "y",
              "--lng", "-181"},
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got -181\n")},
    {.name = "UpdateNaNLatitude",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7", "--lat", "nan"},
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got NaN\n")},
    {.name = "UpdateNothing",
     .args = {"maps", "path-nodes", "update", "100", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: no fields specified to update\n")},
    {.name = "UpdateMapIDFirst",
     .args = {"maps", "path-nodes", "update", "100", "--lat", "99"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"maps", "path-nodes", "delete", "100", "--map-id", "7"},
     .script = kNodes,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE " + kPath + "/100"}},
    {.name = "DeleteJQ",
     .args = {"maps", "path-nodes", "delete", "100", "--map-id", "7", "--jq", "[.id, .map_id]"},
     .script = kNodes,
     .out = Exact("[\"100\",\"7\"]\n"),
     .requests = {"DELETE " + kPath + "/100"}},
    {.name = "DeleteWithoutMapID",
     .args = {"maps", "path-nodes", "delete", "100"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "BareGroupPrintsHelp",
     .args = {"maps", "path-nodes"},
     .out = Prefix("Manage path nodes on a map\n\nUsage:\n")},
};

// Fixture with no members; gtest builds one test per kCases entry, and GetParam in the body
// returns that entry.
class MapPathNodes : public ::testing::TestWithParam<CommandCase> {};
// All checking lives in RunCommandCase from support/command_case.h. The body only passes the
// current entry along, so any change to how a case is run belongs there and is shared with the
// paths suite.
TEST_P(MapPathNodes, Run) { RunCommandCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, MapPathNodes, ::testing::ValuesIn(kCases), CaseName());

}  // namespace maps_path_nodes_cases
}  // namespace
}  // namespace trovik::testing
