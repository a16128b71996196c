// `trovik map-routes` end to end: the geometry sent as the flag's text inside a JSON string
// (never as a parsed object), checked as JSON only when it looks like JSON; one of two
// exclusive parents; the parent key filled from the generic link on every printed route; and
// the elevation request.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace map_routes_cases {

// Six routes that trace how the printed parent keys are filled from linked_type and linked_id in
// ListFillsTheParentKeys. Route 99, a Collection linked to 42, gets collection_id 42. Route 98
// keeps its own story_section_id 6 rather than linked_id 5, and 97 has a null linked_id so it gets
// neither. Route 96 keeps its explicit collection_id 0, and 95's null story_section_id becomes the
// string "8" as given. Route 94, linked to a Screen, gets neither. A key left unfilled prints as
// null through jq, while the JSON view omits it (ListJSONKeepsTheGenericLink).
constexpr const char* kRoutes = R"({"seed": {"/api/public/map_routes": [
    {"id": 99, "map_id": 7, "layer_id": 11, "linked_type": "Collection", "linked_id": 42},
    {"id": 98, "linked_type": "StorySection", "linked_id": 5, "story_section_id": 6},
    {"id": 97, "linked_type": "Collection", "linked_id": null},
    {"id": 96, "linked_type": "Collection", "linked_id": 42, "collection_id": 0},
    {"id": 95, "linked_type": "StorySection", "linked_id": "8", "story_section_id": null},
    {"id": 94, "linked_type": "Screen", "linked_id": 3}]}})";

// Base of every expected request line. The human list (per_page 3 of 6 routes) ends with a blank
// line and a paging footer on stdout. The JSON list (per_page 1) puts the page totals in meta and
// the paging notice on stderr. List parent filters are sent as typed, so "4 2" becomes
// collection_id=4+2 with no integer check. An empty --collection-id beside a set
// --story-section-id counts as absent. GetFillsStorySection shows --quiet printing the bare object
// with story_section_id 5 filled from linked_id.
const std::string kPath = "/api/public/map_routes";

// Script with a canned reply instead of a seed: a PATCH on route 99's add_elevation path answers
// with the route inside a map_route wrapper. AddElevationHuman shows the wrapper removed and
// collection_id 42 filled from linked_id, with no position printed, unlike routes served from a
// seed. AddElevationUpstreamDown shows a 502 reply turning into exit 1 and a JSON error with the
// message, the errors array and status_code. The id checks match get: ".." fails with exit 1 and a
// missing id with exit 2.
constexpr const char* kElevation = R"({"routes": [{"method": "PATCH",
    "path": "/api/public/map_routes/99/add_elevation",
    "reply": {"json": {"map_route": {"id": 99, "linked_type": "Collection", "linked_id": 42}}}}]})";

// --geojson-json is sent as a JSON string holding the flag's text. So the leading space, the
// newline and the long integer in CreateGeometryIsTheFlagText arrive unchanged, and jq prints the
// stored string back escaped. "<gpx><trk/></gpx>" on create and blank text on update are sent
// unchecked, while CreateBadJSON and UpdateBadJSON fail the parse. Create checks run in this
// order: parent presence, one parent, --geojson-json presence, the parse, then parent id; --map-id
// is checked before --layer-id, and --layer-id needs no --map-id. An empty --geojson-json on
// update counts as absent.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"map-routes", "list", "--per-page", "3"},
     .script = kRoutes,
     .out = Exact("ID  MAP_ID  LAYER_ID  LINKED_TYPE   LINKED_ID\n"
                  "99  7       11        Collection    42\n"
                  "98  -       -         StorySection  5\n"
                  "97  -       -         Collection    -\n"
                  "\n"
                  "Showing 3 of 6 (page 1 of 2) — pass --page / --per-page to see more\n"),
     .requests = {"GET " + kPath + "?per_page=3"}},
    {.name = "ListFillsTheParentKeys",
     .args = {"map-routes", "list", "--jq", "[.[] | [.id, .collection_id, .story_section_id]]"},
     .script = kRoutes,
     .out = Exact("[[99,42,null],[98,null,6],[97,null,null],[96,0,null],[95,null,\"8\"],"
                  "[94,null,null]]\n"),
     .requests = {"GET " + kPath}},
    {.name = "ListJSONKeepsTheGenericLink",
     .args = {"map-routes", "list", "--per-page", "1", "--json"},
     .script = kRoutes,
     .out = Exact("{\n  \"data\": [\n    {\n      \"collection_id\": 42,\n      \"id\": 99,\n"
                  "      \"layer_id\": 11,\n      \"linked_id\": 42,\n"
                  "      \"linked_type\": \"Collection\",\n      \"map_id\": 7,\n"
                  "      \"position\": 1\n    }\n  ],\n  \"meta\": {\n    \"page\": 1,\n"
                  "    \"pages\": 6,\n    \"per_page\": 1,\n    \"count\": 6\n  }\n}\n"),
     .err = Exact("warning: showing 1 of 6 results (page 1 of 6) — pass --page N / --per-page "
                  "(max 1000) to fetch the rest\n"),
     .requests = {"GET " + kPath + "?per_page=1"}},
    {.name = "ListByParentSentAsTyped",
     .args = {"map-routes", "list", "--collection-id", "4 2", "--page", "2"},
     .out = Exact("ID  MAP_ID  LAYER_ID  LINKED_TYPE  LINKED_ID\n"),
     .requests = {"GET " + kPath + "?collection_id=4+2&page=2"}},
    {.name = "ListByStorySection",
     .args = {"map-routes", "list", "--story-section-id", "5", "--collection-id", ""},
     .out = Exact("ID  MAP_ID  LAYER_ID  LINKED_TYPE  LINKED_ID\n"),
     .requests = {"GET " + kPath + "?story_section_id=5"}},
    {.name = "ListBothParents",
     .args = {"map-routes", "list", "--collection-id", "1", "--story-section-id", "2"},
     .status = 1,
     .err = Exact(kOneParent)},
    {.name = "GetFillsStorySection",
     .args = {"map-routes", "get", "98", "--quiet"},
     .script = R"({"seed": {"/api/public/map_routes": [
                  {"id": 98, "linked_type": "StorySection", "linked_id": 5}]}})",
     .out = Exact("{\n  \"id\": 98,\n  \"linked_id\": 5,\n  \"linked_type\": \"StorySection\",\n"
                  "  \"position\": 1,\n  \"story_section_id\": 5\n}\n"),
     .requests = {"GET " + kPath + "/98"}},
    {.name = "GetHuman",
     .args = {"map-routes", "get", "99"},
     .script = kRoutes,
     .out = Exact("collection_id:  42\n"
                  "id:             99\n"
                  "layer_id:       11\n"
                  "linked_id:      42\n"
                  "linked_type:    Collection\n"
                  "map_id:         7\n"
                  "position:       1\n"),
     .requests = {"GET " + kPath + "/99"}},
    {.name = "GetEmptyID",
     .args = {"map-routes", "get", ""},
     .status = 1,
     .err = Exact("Error: invalid id \"\": an id cannot be empty, \".\" or \"..\"\n")},

    // ---- create ----
    {.name = "CreateGeometryIsTheFlagText",
     .args = {"map-routes", "create", "--collection-id", "42", "--map-id", "7", "--geojson-json",
              " \n{\"type\": \"Feature\", \"id\": 9007199254740993}", "--jq", ".geojson"},
     .out = Exact("\" \\n{\\\"type\\\": \\\"Feature\\\", \\\"id\\\": 9007199254740993}\"\n"),
     .requests = {"POST " + kPath +
                  R"( {"collection_id":42,"geojson":" \n{\"type\": \"Feature\", )"
                  R"(\"id\": 9007199254740993}","map_id":7})"}},
    {.name = "CreateGPXIsNotTestedAsJSON",
     .args = {"map-routes", "create", "--story-section-id", "99", "--map-id", "7", "--layer-id",
              "11", "--geojson-json", "<gpx><trk/></gpx>", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"geojson":"\u003cgpx\u003e\u003ctrk/\u003e\u003c/gpx\u003e",)"
                  R"("layer_id":11,"map_id":7,"story_section_id":99})"}},
    {.name = "CreateLayerWithoutMap",
     .args = {"map-routes", "create", "--collection-id", "42", "--layer-id", "11",
              "--geojson-json", "[]", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + R"( {"collection_id":42,"geojson":"[]","layer_id":11})"}},
    {.name = "CreatePrintsTheFilledParent",
     .args = {"map-routes", "create", "--story-section-id", "5", "--geojson-json", "{}",
              "--jq", "[.story_section_id, .linked_type]"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/map_routes",
                  "reply": {"status": 201, "json": {"map_route": {"id": 3,
                  "linked_type": "StorySection", "linked_id": 5}}}}]})",
     .out = Exact("[5,\"StorySection\"]\n"),
     .requests = {"POST " + kPath + R"( {"geojson":"{}","story_section_id":5})"}},
    {.name = "CreateWithoutParent",
     .args = {"map-routes", "create", "--geojson-json", "{}"},
     .status = 1,
     .err = Exact("Error: --collection-id or --story-section-id is required\n")},
    {.name = "CreateBothParents",
     .args = {"map-routes", "create", "--collection-id", "1", "--story-section-id", "2"},
     .status = 1,
     .err = Exact(kOneParent)},
    {.name = "CreatePresenceBeforeParsing",
     .args = {"map-routes", "create", "--collection-id", "abc"},
     .status = 1,
     .err = Exact("Error: --geojson-json is required\n")},
    {.name = "CreateBadJSON",
     .args = {"map-routes", "create", "--collection-id", "abc", "--geojson-json",
              "  {\"type\": Feature}"},
     .status = 1,
     .err = Prefix("Error: --geojson-json: invalid JSON: ")},
    {.name = "CreateBadCollectionID",
     .args = {"map-routes", "create", "--collection-id", "abc", "--geojson-json", "{}"},
     .status = 1,
     .err = Exact("Error: invalid --collection-id \"abc\": must be an integer\n")},
    {.name = "CreateZeroStorySection",
     .args = {"map-routes", "create", "--story-section-id", "0", "--geojson-json", "{}"},
     .status = 1,
     .err = Exact("Error: --story-section-id must be a positive integer\n")},
    {.name = "CreateZeroMapID",
     .args = {"map-routes", "create", "--collection-id", "4", "--map-id", "0", "--layer-id", "x",
              "--geojson-json", "{}"},
     .status = 1,
     .err = Exact("Error: --map-id must be a positive integer\n")},
    {.name = "CreateBadLayerID",
     .args = {"map-routes", "create", "--collection-id", "4", "--map-id", "7", "--layer-id",
              "1e3", "--geojson-json", "{}"},
     .status = 1,
     .err = Exact("Error: invalid --layer-id \"1e3\": must be an integer\n")},
    {.name = "CreateNegativeLayerID",
     .args = {"map-routes", "create", "--collection-id", "4", "--layer-id=-1", "--geojson-json",
              "{}"},
     .status = 1,
     .err = Exact("Error: --layer-id must be a positive integer\n")},

    // ---- update ----
    {.name = "UpdateGeometry",
     .args = {"map-routes", "update", "99", "--geojson-json", R"({"type":"FeatureCollection"})",
              "--jq", "[.geojson, .collection_id]"},
     .script = kRoutes,
     .out = Exact(R"(["{\"type\":\"FeatureCollection\"}",42])" "\n"),
     .requests = {"PATCH " + kPath + R"(/99 {"geojson":"{\"type\":\"FeatureCollection\"}"})"}},
    {.name = "UpdateWhiteSpaceIsSentUntested",
     .args = {"map-routes", "update", "99", "--geojson-json", "  ", "--jq", ".id"},
     .script = kRoutes,
     .out = Exact("99\n"),
     .requests = {"PATCH " + kPath + R"(/99 {"geojson":"  "})"}},
    {.name = "UpdateEmpty",
     .args = {"map-routes", "update", "99", "--geojson-json", ""},
     .status = 1,
     .err = Exact("Error: --geojson-json is required\n")},
    {.name = "UpdateWithoutGeometry",
     .args = {"map-routes", "update", "99", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"--geojson-json is required\"}\n")},
    {.name = "UpdateBadJSON",
     .args = {"map-routes", "update", "99", "--geojson-json", "[1,"},
     .status = 1,
     .err = Prefix("Error: --geojson-json: invalid JSON: ")},
    {.name = "UpdateHasNoParentFlags",
     .args = {"map-routes", "update", "99", "--map-id", "7", "--geojson-json", "{}"},
     .status = 2,
     .err = Exact("Error: unknown flag: --map-id\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"map-routes", "delete", "99", "--lang", "fr"},
     .script = kRoutes,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE " + kPath + "/99"}},
    {.name = "DeleteJSON",
     .args = {"map-routes", "delete", "99", "--json"},
     .script = kRoutes,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"99\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kPath + "/99"}},

    // ---- add-elevation ----
    {.name = "AddElevationHuman",
     .args = {"map-routes", "add-elevation", "99"},
     .script = kElevation,
     .out = Exact("collection_id:  42\n"
                  "id:             99\n"
                  "linked_id:      42\n"
                  "linked_type:    Collection\n"),
     .requests = {"PATCH " + kPath + "/99/add_elevation"}},
    {.name = "AddElevationUpstreamDown",
     .args = {"map-routes", "add-elevation", "99", "--json"},
     .script = R"({"routes": [{"method": "PATCH", "path": "/api/public/map_routes/99/add_elevation",
                  "reply": {"status": 502, "json": {"errors": [{"code": 502,
                  "message": "elevation service unavailable"}]}}}]})",
     .status = 1,
     .err = Exact("{\"error\":\"API error 502: elevation service unavailable\",\"errors\":"
                  "[{\"code\":502,\"message\":\"elevation service unavailable\"}],"
                  "\"status_code\":502}\n"),
     .requests = {"PATCH " + kPath + "/99/add_elevation"}},
    {.name = "AddElevationDotDot",
     .args = {"map-routes", "add-elevation", ".."},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "AddElevationNoID",
     .args = {"map-routes", "add-elevation"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"map-routes"},
     .out = Prefix("Manage GeoJSON map routes attached to collections or story sections\n\n"
                   "Usage:\n")},
    {.name = "UpdateHelp",
     .args = {"map-routes", "update", "--help"},
     .out = Prefix("Only the route's GeoJSON is mutable. The server explicitly rejects updates\n"
                   "to map_id, layer_id, collection_id, and story_section_id (delete and\n"
                   "recreate the route to re-parent it).\n")},
    {.name = "AddElevationHelp",
     .args = {"map-routes", "add-elevation", "--help"},
     .out = Prefix("Calls the external elevation service and stores per-vertex z-values back "
                   "on\nthe route. The server returns 502 if the upstream is unavailable so "
                   "callers\ncan distinguish a transient outage from a permanent input error.\n")},
    {.name = "ListHelp",
     .args = {"map-routes", "list", "--help"},
     .out = Prefix("List map routes. Without a parent filter the listing is the union of "
                   "every\nroute attached to a collection or story section in the calling "
                   "account.\nPass exactly one of --collection-id or --story-section-id to scope "
                   "to a\nsingle parent (the server 422s if both are provided).\n")},
};

// Value-parameterised fixture; the route cases are its parameters and it adds nothing itself.
class MapRoutes : public ::testing::TestWithParam<CommandCase> {};
// Each test hands one case to RunCommandCase, which holds every check.
TEST_P(MapRoutes, Run) { RunCommandCase(GetParam()); }
// A suite of its own, so these cases may reuse names such as ListHuman and DeleteJSON that the map
// items table also uses; within kCases the names must stay unique for gtest.
INSTANTIATE_TEST_SUITE_P(Cases, MapRoutes, ::testing::ValuesIn(kCases), CaseName());

}  // namespace map_routes_cases
}  // namespace
}  // namespace trovik::testing
