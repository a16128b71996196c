// `trovik maps layers` and `trovik maps layers features` end to end: the parent flags
// (--map-id, then --layer-id) checked first, bodies from the JSON flags with their integers
// kept exact, the strict subtype type, reorder bodies counted from 1, and the deletion objects
// that name their parents.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace maps_layers_cases {

// Seed for map 7's layer list: two layers with names and subtype types but no position field. The
// replies carry position 1 and 2 in seed order, as ListHuman and GetHuman show. Layer 3 is the one
// fetched and updated, and layer 4 the one deleted. The JSON list with per_page 1 returns layer 3
// alone, puts page, pages, per_page and count in meta, and warns on stderr that results were cut.
constexpr const char* kLayers = R"({"seed": {"/api/public/maps/7/layers": [
    {"id": 3, "name": "Streets", "subtype_type": "MapLayerMapbox"},
    {"id": 4, "name": "Floor", "subtype_type": "MapLayerStatic"}]}})";

// --map-id fills one path segment and is escaped as one, so "7/pois" is sent as 7%2Fpois. Empty or
// missing is reported as missing, and "." or ".." as a bad id. All of these come before any
// request and before every other check except a missing positional id (exit 2). Reorder posts to
// update_positions under this path, parsing each id as an integer and counting positions from 1 in
// argument order. "+3" is sent as 3, but the quiet output keeps the typed strings. "03" counts as
// a duplicate of 3, and fewer than two ids fail with exit 2.
const std::string kLayersPath = "/api/public/maps/7/layers";
// Suffix of the invalid subtype-type error. The match is case-sensitive. A missing --subtype-type
// is reported as the empty value "" rather than as a missing flag (CreateWithoutType), ahead of
// the malformed --subtype-json "{" in the same call. --name presence is checked before the type
// (CreateNameBeforeType). Update has no --subtype-type flag, so passing it is a parse error with
// exit 2.
const std::string kTypes = "(valid: MapLayerMapbox, MapLayerStatic, MapLayerGeoreferenced)";

// --subtype-json is parsed and sent as JSON with object keys sorted, so access_token comes before
// style_url. Integers are copied digit for digit and array values are kept, so a conversion that
// rounded or reformatted numbers would change the expected body. An empty --subtype-json leaves
// the key out on create but sends "subtype":null on update. An empty --name on update is sent as
// "". A JSON delete gives ids as strings, names the map too, and looks the same with --lang fr.
const CommandCase kLayerCases[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"maps", "layers", "list", "--map-id", "7"},
     .script = kLayers,
     .out = Exact("ID  NAME     SUBTYPE_TYPE    POSITION\n"
                  "3   Streets  MapLayerMapbox  1\n"
                  "4   Floor    MapLayerStatic  2\n"),
     .requests = {"GET " + kLayersPath}},
    {.name = "ListJSON",
     .args = {"maps", "layers", "list", "--map-id", "7", "--per-page", "1", "--json"},
     .script = kLayers,
     .out = Exact("{\n  \"data\": [\n    {\n      \"id\": 3,\n      \"name\": \"Streets\",\n"
                  "      \"position\": 1,\n      \"subtype_type\": \"MapLayerMapbox\"\n    }\n"
                  "  ],\n  \"meta\": {\n    \"page\": 1,\n    \"pages\": 2,\n"
                  "    \"per_page\": 1,\n    \"count\": 2\n  }\n}\n"),
     .err = Exact("warning: showing 1 of 2 results (page 1 of 2) — pass --page N / --per-page "
                  "(max 1000) to fetch the rest\n"),
     .requests = {"GET " + kLayersPath + "?per_page=1"}},
    {.name = "ListQuery",
     .args = {"maps", "layers", "list", "--q", "street", "--page", "1", "--per-page", "0",
              "--map-id", "7"},
     .out = Exact("ID  NAME  SUBTYPE_TYPE  POSITION\n"),
     .requests = {"GET " + kLayersPath + "?page=1&q=street"}},
    {.name = "ListMapIDFillsOneSegment",
     .args = {"maps", "layers", "list", "--map-id", "7/pois"},
     .out = Exact("ID  NAME  SUBTYPE_TYPE  POSITION\n"),
     .requests = {"GET /api/public/maps/7%2Fpois/layers"}},
    {.name = "ListWithoutMapID",
     .args = {"maps", "layers", "list"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "ListEmptyMapID",
     .args = {"maps", "layers", "list", "--map-id", "", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"--map-id is required\"}\n")},
    {.name = "ListDotDotMapID",
     .args = {"maps", "layers", "list", "--map-id", ".."},
     .status = 1,
     .err = Exact(kBadID)},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"maps", "layers", "get", "3", "--map-id", "7"},
     .script = kLayers,
     .out = Exact("id:            3\n"
                  "name:          Streets\n"
                  "position:      1\n"
                  "subtype_type:  MapLayerMapbox\n"),
     .requests = {"GET " + kLayersPath + "/3"}},
    {.name = "GetWithoutMapID",
     .args = {"maps", "layers", "get", "3"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "GetNoIDBeforeMapID",
     .args = {"maps", "layers", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "GetDotDotLayer",
     .args = {"maps", "layers", "get", "..", "--map-id", "7"},
     .status = 1,
     .err = Exact(kBadID)},

    // ---- create ----
    {.name = "CreateMapbox",
     .args = {"maps", "layers", "create", "--map-id", "7", "--name", "Streets", "--subtype-type",
              "MapLayerMapbox", "--subtype-json",
              R"({"style_url":"mapbox://styles/acme/x","access_token":"pk.x"})"},
     .out = Exact("id:            1\n"
                  "name:          Streets\n"
                  "position:      1\n"
                  "subtype_type:  MapLayerMapbox\n"
                  "subtype:\n"
                  "  access_token: pk.x\n"
                  "  style_url: mapbox://styles/acme/x\n"),
     .requests = {"POST " + kLayersPath +
                  R"( {"name":"Streets","subtype":{"access_token":"pk.x",)"
                  R"("style_url":"mapbox://styles/acme/x"},"subtype_type":"MapLayerMapbox"})"}},
    {.name = "CreateWithoutSubtype",
     .args = {"maps", "layers", "create", "--map-id", "7", "--name", "Plan", "--subtype-type",
              "MapLayerGeoreferenced", "--subtype-json", "", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kLayersPath +
                  R"( {"name":"Plan","subtype_type":"MapLayerGeoreferenced"})"}},
    {.name = "CreateSubtypeKeepsIntegersExact",
     .args = {"maps", "layers", "create", "--map-id", "7", "--name", "Plan", "--subtype-type",
              "MapLayerStatic", "--subtype-json",
              R"({"map_media_item_id": 9007199254740993, "tile_format": "png"})", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kLayersPath +
                  R"( {"name":"Plan","subtype":{"map_media_item_id":9007199254740993,)"
                  R"("tile_format":"png"},"subtype_type":"MapLayerStatic"})"}},
    {.name = "CreateSubtypeArraySentUnchanged",
     .args = {"maps", "layers", "create", "--map-id", "7", "--name", "P", "--subtype-type",
              "MapLayerStatic", "--subtype-json", "[1, 2.5, 18446744073709551615]", "--jq",
              ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kLayersPath +
                  R"( {"name":"P","subtype":[1,2.5,18446744073709551615],)"
                  R"("subtype_type":"MapLayerStatic"})"}},
    {.name = "CreateWithoutMapID",
     .args = {"maps", "layers", "create", "--subtype-type", "x"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "CreateNameBeforeType",
     .args = {"maps", "layers", "create", "--map-id", "7", "--subtype-type", "bogus"},
     .status = 1,
     .err = Exact("Error: --name is required\n")},
    {.name = "CreateWithoutType",
     .args = {"maps", "layers", "create", "--map-id", "7", "--name", "S", "--subtype-json", "{"},
     .status = 1,
     .err = Exact("Error: invalid subtype type \"\" " + kTypes + "\n")},
    {.name = "CreateTypeCaseMatters",
     .args = {"maps", "layers", "create", "--map-id", "7", "--name", "S", "--subtype-type",
              "maplayermapbox"},
     .status = 1,
     .err = Exact("Error: invalid subtype type \"maplayermapbox\" " + kTypes + "\n")},
    {.name = "CreateBadSubtypeJSON",
     .args = {"maps", "layers", "create", "--map-id", "7", "--name", "S", "--subtype-type",
              "MapLayerStatic", "--subtype-json", "{tile_format: png}"},
     .status = 1,
     .err = Prefix("Error: --subtype-json: invalid JSON: ")},
    {.name = "CreateDotMapID",
     .args = {"maps", "layers", "create", "--map-id", ".", "--name", "S", "--subtype-type",
              "MapLayerStatic"},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},

    // ---- update ----
    {.name = "UpdateName",
     .args = {"maps", "layers", "update", "3", "--map-id", "7", "--name", "Roads", "--json"},
     .script = kLayers,
     .out = Exact("{\n  \"data\": {\n    \"id\": 3,\n    \"name\": \"Roads\",\n"
                  "    \"position\": 1,\n    \"subtype_type\": \"MapLayerMapbox\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"PATCH " + kLayersPath + R"(/3 {"name":"Roads"})"}},
    {.name = "UpdateEmptySubtypeClears",
     .args = {"maps", "layers", "update", "3", "--map-id", "7", "--subtype-json", "", "--jq",
              ".id"},
     .script = kLayers,
     .out = Exact("3\n"),
     .requests = {"PATCH " + kLayersPath + R"(/3 {"subtype":null})"}},
    {.name = "UpdateEmptyNameAndSubtype",
     .args = {"maps", "layers", "update", "3", "--map-id", "7", "--name", "", "--subtype-json",
              R"({"tile_format":"jpg"})", "--jq", ".id"},
     .script = kLayers,
     .out = Exact("3\n"),
     .requests = {"PATCH " + kLayersPath + R"(/3 {"name":"","subtype":{"tile_format":"jpg"}})"}},
    {.name = "UpdateBadJSONSendsNothing",
     .args = {"maps", "layers", "update", "3", "--map-id", "7", "--name", "N", "--subtype-json",
              "[1,"},
     .status = 1,
     .err = Prefix("Error: --subtype-json: invalid JSON: ")},
    {.name = "UpdateNothing",
     .args = {"maps", "layers", "update", "3", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: no fields specified to update\n")},
    {.name = "UpdateMapIDFirst",
     .args = {"maps", "layers", "update", "3", "--subtype-json", "{"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "UpdateHasNoSubtypeType",
     .args = {"maps", "layers", "update", "3", "--map-id", "7", "--subtype-type",
              "MapLayerStatic"},
     .status = 2,
     .err = Exact("Error: unknown flag: --subtype-type\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"maps", "layers", "delete", "4", "--map-id", "7"},
     .script = kLayers,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE " + kLayersPath + "/4"}},
    {.name = "DeleteJSONNamesTheMapAndIgnoresLang",
     .args = {"maps", "layers", "delete", "4", "--map-id", "7", "--json", "--lang", "fr"},
     .script = kLayers,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"4\",\n"
                  "    \"map_id\": \"7\"\n  },\n  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kLayersPath + "/4"}},
    {.name = "DeleteWithoutMapID",
     .args = {"maps", "layers", "delete", "4"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},

    // ---- reorder ----
    {.name = "ReorderFromOne",
     .args = {"maps", "layers", "reorder", "3", "1", "2", "--map-id", "7"},
     .out = Exact("Reordered.\n"),
     .requests = {"POST " + kLayersPath +
                  R"(/update_positions {"positions":[{"id":3,"position":1},)"
                  R"({"id":1,"position":2},{"id":2,"position":3}]})"}},
    {.name = "ReorderQuiet",
     .args = {"maps", "layers", "reorder", "4", "+3", "--map-id", "7", "--quiet"},
     .out = Exact("{\n  \"ids\": [\n    \"4\",\n    \"+3\"\n  ],\n  \"reordered\": true\n}\n"),
     .requests = {"POST " + kLayersPath +
                  R"(/update_positions {"positions":[{"id":4,"position":1},)"
                  R"({"id":3,"position":2}]})"}},
    {.name = "ReorderOneID",
     .args = {"maps", "layers", "reorder", "3", "--map-id", "7"},
     .status = 2,
     .err = Exact("Error: requires at least 2 arg(s), only received 1\n")},
    {.name = "ReorderDuplicate",
     .args = {"maps", "layers", "reorder", "3", "1", "03", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: duplicate map layer id \"03\" in reorder list: each id may appear "
                  "only once\n")},
    {.name = "ReorderBadID",
     .args = {"maps", "layers", "reorder", "3", "x", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: invalid map layer id \"x\": must be an integer\n")},
    {.name = "ReorderMapIDFirst",
     .args = {"maps", "layers", "reorder", "3", "x"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "ReorderDotDotMapID",
     .args = {"maps", "layers", "reorder", "3", "1", "--map-id", ".."},
     .status = 1,
     .err = Exact(kBadID)},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"maps", "layers"},
     .out = Prefix("Manage map layers (mapbox, static, georeferenced)\n\nUsage:\n")},
    {.name = "CreateHelpListsTheTypes",
     .args = {"maps", "layers", "create", "--help"},
     .out = Contains("Layer subtype (required; one of: MapLayerMapbox, MapLayerStatic, "
                     "MapLayerGeoreferenced)")},
};

// Fixture for the layer table; the test body passes each case to RunCommandCase, which carries
// every check.
class MapLayers : public ::testing::TestWithParam<CommandCase> {};
// One test per layer case.
TEST_P(MapLayers, Run) { RunCommandCase(GetParam()); }
// Layers and features get separate suites, so both tables can use the same case names (ListHuman,
// GetHuman, DeleteHuman, UpdateNothing, BareGroupPrintsHelp). gtest would reject these as
// duplicates inside one instantiation.
INSTANTIATE_TEST_SUITE_P(Cases, MapLayers, ::testing::ValuesIn(kLayerCases), CaseName());

// ---- features ----

constexpr const char* kFeatures = R"({"seed": {"/api/public/maps/7/layers/3/features": [
    {"id": 21, "name": "Lobby", "label": "L1"}]}})";

// Features sit under a map and a layer, and every segment, feature id included, is escaped on its
// own. GetEscapesEverySegment traces this: "m 1" becomes m%201, "l#2" becomes l%232 and "f?1"
// becomes f%3F1, and the 404 reply ends as exit 1. --map-id is checked before --layer-id even when
// only the layer is given. Query keys come out as page, per_page, q with spaces as +, so "lob by"
// is sent as q=lob+by. kFeatures seeds feature 21, and get shows position 1 added.
const std::string kFeaturesPath = "/api/public/maps/7/layers/3/features";
// Feature as typed for create and update, with keys in the order type, geometry, properties.
const char* kPoint =
    R"({"type":"Feature","geometry":{"type":"Point","coordinates":[-78.87,42.9]},"properties":{}})";
// The same feature as it appears in the request. It is parsed and re-encoded with keys sorted at
// each level, coordinates before type inside geometry, and embedded as an object rather than a
// string. Map routes differ here, since their geometry goes out as the flag's text.
const std::string kPointSent =
    R"({"geometry":{"coordinates":[-78.87,42.9],"type":"Point"},"properties":{},"type":"Feature"})";

// Create checks --layer-id, then --geojson-json presence, then --name, then the geojson parse, the
// settings parse and --map-poi-id. "not json" is reported as a missing name, so presence is
// checked before parsing. Update checks --geojson-json, then --map-poi-id, then --settings-json. A
// --map-poi-id of 0 or below sends null, and so does an empty value on update. On create, empty
// --label and --settings-json are left out. On update, empty --name and --label send "", and empty
// --settings-json and --geojson-json send null.
const CommandCase kFeatureCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"maps", "layers", "features", "list", "--map-id", "7", "--layer-id", "3"},
     .script = kFeatures,
     .out = Exact("ID  NAME   LABEL\n21  Lobby  L1\n"),
     .requests = {"GET " + kFeaturesPath}},
    {.name = "ListQuery",
     .args = {"maps", "layers", "features", "list", "--map-id", "7", "--layer-id", "3",
              "--page", "3", "--per-page", "10", "--q", "lob by"},
     .out = Exact("ID  NAME  LABEL\n"),
     .requests = {"GET " + kFeaturesPath + "?page=3&per_page=10&q=lob+by"}},
    {.name = "ListMapIDBeforeLayerID",
     .args = {"maps", "layers", "features", "list"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "ListMapIDMissingLayerGiven",
     .args = {"maps", "layers", "features", "list", "--layer-id", "3"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "ListWithoutLayerID",
     .args = {"maps", "layers", "features", "list", "--map-id", "7", "--layer-id", ""},
     .status = 1,
     .err = Exact("Error: --layer-id is required\n")},
    {.name = "ListDotLayerID",
     .args = {"maps", "layers", "features", "list", "--map-id", "7", "--layer-id", "."},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetHuman",
     .args = {"maps", "layers", "features", "get", "21", "--map-id", "7", "--layer-id", "3"},
     .script = kFeatures,
     .out = Exact("id:        21\nlabel:     L1\nname:      Lobby\nposition:  1\n"),
     .requests = {"GET " + kFeaturesPath + "/21"}},
    {.name = "GetEscapesEverySegment",
     .args = {"maps", "layers", "features", "get", "f?1", "--map-id", "m 1", "--layer-id",
              "l#2"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/maps/m%201/layers/l%232/features/f%3F1"}},
    {.name = "GetWithoutLayerID",
     .args = {"maps", "layers", "features", "get", "21", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: --layer-id is required\n")},

    // ---- create ----
    {.name = "CreatePoint",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--name", "Lobby", "--geojson-json", kPoint, "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kFeaturesPath + " {\"geojson\":" + kPointSent +
                  ",\"name\":\"Lobby\"}"}},
    {.name = "CreateEveryFlag",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--name", "Lobby", "--label", "L1", "--geojson-json", R"({"type":"Feature"})",
              "--settings-json", R"({"z":9007199254740993,"a":[true,null]})", "--map-poi-id",
              "12", "--jq", ".map_poi_id"},
     .out = Exact("12\n"),
     .requests = {"POST " + kFeaturesPath +
                  R"( {"geojson":{"type":"Feature"},"label":"L1","map_poi_id":12,)"
                  R"("name":"Lobby","settings":{"a":[true,null],"z":9007199254740993}})"}},
    {.name = "CreateZeroPOIClearsAndEmptyLabelIsLeftOut",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--name", "N", "--label", "", "--geojson-json", "{}", "--settings-json", "",
              "--map-poi-id", "0", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kFeaturesPath + R"( {"geojson":{},"map_poi_id":null,"name":"N"})"}},
    {.name = "CreateNegativePOIClears",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--name", "N", "--geojson-json", "{}", "--map-poi-id=-4", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kFeaturesPath + R"( {"geojson":{},"map_poi_id":null,"name":"N"})"}},
    {.name = "CreateScopeFirst",
     .args = {"maps", "layers", "features", "create", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: --layer-id is required\n")},
    {.name = "CreateGeoJSONBeforeName",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3"},
     .status = 1,
     .err = Exact("Error: --geojson-json is required\n")},
    {.name = "CreateWithoutName",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--geojson-json", "not json"},
     .status = 1,
     .err = Exact("Error: --name is required\n")},
    {.name = "CreateBadGeoJSON",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--name", "N", "--geojson-json", "{\"type\":", "--map-poi-id", "x"},
     .status = 1,
     .err = Prefix("Error: --geojson-json: invalid JSON: ")},
    {.name = "CreateBadSettings",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--name", "N", "--geojson-json", "{}", "--settings-json", "{,}", "--map-poi-id",
              "x"},
     .status = 1,
     .err = Prefix("Error: --settings-json: invalid JSON: ")},
    {.name = "CreateBadPOI",
     .args = {"maps", "layers", "features", "create", "--map-id", "7", "--layer-id", "3",
              "--name", "N", "--geojson-json", "{}", "--map-poi-id", "1.5"},
     .status = 1,
     .err = Exact("Error: invalid --map-poi-id \"1.5\": must be an integer\n")},

    // ---- update ----
    {.name = "UpdateEmptyPOIUnlinks",
     .args = {"maps", "layers", "features", "update", "21", "--map-id", "7", "--layer-id", "3",
              "--map-poi-id", "", "--jq", ".map_poi_id"},
     .script = kFeatures,
     .out = Exact("null\n"),
     .requests = {"PATCH " + kFeaturesPath + R"(/21 {"map_poi_id":null})"}},
    {.name = "UpdateEveryFlag",
     .args = {"maps", "layers", "features", "update", "21", "--map-id", "7", "--layer-id", "3",
              "--settings-json", "", "--name", "", "--label", "", "--geojson-json", kPoint,
              "--map-poi-id", "5", "--jq", ".id"},
     .script = kFeatures,
     .out = Exact("21\n"),
     .requests = {"PATCH " + kFeaturesPath + "/21 {\"geojson\":" + kPointSent +
                  R"(,"label":"","map_poi_id":5,"name":"","settings":null})"}},
    {.name = "UpdateEmptyGeoJSONSendsNull",
     .args = {"maps", "layers", "features", "update", "21", "--map-id", "7", "--layer-id", "3",
              "--geojson-json", "", "--jq", ".id"},
     .script = kFeatures,
     .out = Exact("21\n"),
     .requests = {"PATCH " + kFeaturesPath + R"(/21 {"geojson":null})"}},
    {.name = "UpdateGeoJSONFailureFirstByName",
     .args = {"maps", "layers", "features", "update", "21", "--map-id", "7", "--layer-id", "3",
              "--map-poi-id", "x", "--geojson-json", "{"},
     .status = 1,
     .err = Prefix("Error: --geojson-json: invalid JSON: ")},
    {.name = "UpdatePOIFailureBeforeSettings",
     .args = {"maps", "layers", "features", "update", "21", "--map-id", "7", "--layer-id", "3",
              "--settings-json", "{", "--map-poi-id", "x"},
     .status = 1,
     .err = Exact("Error: invalid --map-poi-id \"x\": must be an integer\n")},
    {.name = "UpdateNothing",
     .args = {"maps", "layers", "features", "update", "21", "--map-id", "7", "--layer-id", "3",
              "--lang", "fr"},
     .status = 1,
     .err = Exact("Error: no fields specified to update\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"maps", "layers", "features", "delete", "21", "--map-id", "7", "--layer-id", "3"},
     .script = kFeatures,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE " + kFeaturesPath + "/21"}},
    {.name = "DeleteQuietNamesBothParents",
     .args = {"maps", "layers", "features", "delete", "21", "--map-id", "7", "--layer-id", "3",
              "--quiet"},
     .script = kFeatures,
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"21\",\n  \"layer_id\": \"3\",\n"
                  "  \"map_id\": \"7\"\n}\n"),
     .requests = {"DELETE " + kFeaturesPath + "/21"}},
    {.name = "DeleteTwoIDs",
     .args = {"maps", "layers", "features", "delete", "21", "22", "--map-id", "7"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},
    {.name = "BareGroupPrintsHelp",
     .args = {"maps", "layers", "features"},
     .out = Prefix("Manage GeoJSON features within a map layer\n\nUsage:\n")},
};

// Fixture for the feature table; like the layer fixture it adds nothing.
class MapFeatures : public ::testing::TestWithParam<CommandCase> {};
// Each feature case runs through RunCommandCase, as the layer cases do.
TEST_P(MapFeatures, Run) { RunCommandCase(GetParam()); }
// Same prefix as the layer suite, but the suite names differ, so Cases/MapFeatures and
// Cases/MapLayers tests do not collide.
INSTANTIATE_TEST_SUITE_P(Cases, MapFeatures, ::testing::ValuesIn(kFeatureCases), CaseName());

}  // namespace maps_layers_cases
}  // namespace
}  // namespace trovik::testing
