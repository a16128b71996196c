// `trovik maps` end to end: list, get, create, update, delete, appears-in and find-path against
// the fake platform; the requests sent (byte for byte), the output in human and machine form,
// and the checks that refuse bad input before anything is sent.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace maps_cases {

// Two maps seeded in this order, and the expected positions follow it: GetHuman reads map 8 at
// position 2. ListPagingFooter uses per-page 1 over these two rows, which gives "Showing 1 of 2
// (page 1 of 2)". Cases without a script run against an empty store, so DeleteNotFound gets a 404
// for id 9.
constexpr const char* kSeeded = R"({"seed": {"/api/public/maps": [
    {"id": 7, "name": "Campus"}, {"id": 8, "name": "Old Town"}]}})";

// A scripted route rather than a seed. The three cases that load it send different query strings
// and all get this raw object back. node_ids holds three ids while nodes holds two, and the
// outputs echo the reply as given. The human form joins node_ids with commas and lists each node.
// --quiet prints the object with its keys sorted and no data/meta envelope. total_cost 12 is what
// the --jq .total_cost case prints.
constexpr const char* kFindPath = R"({"routes": [{"method": "GET",
    "path": "/api/public/maps/7/find_path",
    "reply": {"json": {"node_ids": [100, 150, 200], "total_cost": 12,
                       "nodes": [{"id": 100}, {"id": 200}]}}}]})";

// Expected stdout for deleting map 9 with --json. The id is the string "9" while the seed holds
// the number 9, and meta is null. DeleteJSONIgnoresLang compares against it exactly, so --lang fr
// must not change a byte.
const std::string kDeletedJSON =
    "{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"9\"\n  },\n  \"meta\": null\n}\n";

// Cases that stop on bad input give no .requests, while API-error cases still list the one request
// that drew the error. Query expectations show the encoding: keys sorted (page, per_page, q), a
// space sent as +, and a page of 0, a negative per-page or an empty --q left out entirely. An id
// fills one path segment, so 7/layers goes out as 7%2Flayers. Stray words are ignored by list and
// create, but a second id makes update fail with status 2. With --json, errors reach stderr as one
// JSON object with status_code and the API's errors.
const CommandCase kCases[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"maps", "list"},
     .script = kSeeded,
     .out = Exact("ID  NAME\n7   Campus\n8   Old Town\n"),
     .requests = {"GET /api/public/maps"}},
    {.name = "ListJSON",
     .args = {"maps", "list", "--json"},
     .script = R"({"seed": {"/api/public/maps": [{"id": 7, "name": "A&B"}]}})",
     .out = Exact("{\n  \"data\": [\n    {\n      \"id\": 7,\n      \"name\": \"A\\u0026B\",\n"
                  "      \"position\": 1\n    }\n  ],\n  \"meta\": {\n    \"page\": 1,\n"
                  "    \"pages\": 1,\n    \"per_page\": 25,\n    \"count\": 1\n  }\n}\n"),
     .requests = {"GET /api/public/maps"}},
    {.name = "ListQueryFromEveryFlag",
     .args = {"maps", "list", "--q", "old town", "--per-page", "5", "--page", "2"},
     .out = Exact("ID  NAME\n"),
     .requests = {"GET /api/public/maps?page=2&per_page=5&q=old+town"}},
    {.name = "ListZeroAndNegativePagingAndEmptySearchSendNothing",
     .args = {"maps", "list", "--page", "0", "--per-page", "-3", "--q", "", "stray"},
     .out = Exact("ID  NAME\n"),
     .requests = {"GET /api/public/maps"}},
    {.name = "ListPagingFooter",
     .args = {"maps", "list", "--per-page", "1"},
     .script = kSeeded,
     .out = Exact("ID  NAME\n7   Campus\n\n"
                  "Showing 1 of 2 (page 1 of 2) — pass --page / --per-page to see more\n"),
     .requests = {"GET /api/public/maps?per_page=1"}},
    {.name = "ListAPIError",
     .args = {"maps", "list"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/maps",
                  "reply": {"status": 500, "json": {"errors": [{"code": 500,
                  "message": "boom"}]}}}]})",
     .status = 1,
     .err = Exact("Error: API error 500: boom\n"),
     .requests = {"GET /api/public/maps"}},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"maps", "get", "8"},
     .script = kSeeded,
     .out = Exact("id:        8\nname:      Old Town\nposition:  2\n"),
     .requests = {"GET /api/public/maps/8"}},
    {.name = "GetJSON",
     .args = {"maps", "get", "7", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"id\": 7,\n    \"name\": \"Campus\",\n"
                  "    \"position\": 1\n  },\n  \"meta\": null\n}\n"),
     .requests = {"GET /api/public/maps/7"}},
    {.name = "GetIDFillsOneSegment",
     .args = {"maps", "get", "7/layers"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/maps/7%2Flayers"}},
    {.name = "GetDotRefused",
     .args = {"maps", "get", "."},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetEmptyIDRefused",
     .args = {"maps", "get", ""},
     .status = 1,
     .err = Exact("Error: invalid id \"\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetNoID",
     .args = {"maps", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- create ----
    {.name = "CreateHuman",
     .args = {"maps", "create", "--name", "North Campus", "stray"},
     .out = Exact("id:        1\nname:      North Campus\nposition:  1\n"),
     .requests = {R"(POST /api/public/maps {"name":"North Campus"})"}},
    {.name = "CreateNameIsFlatUnderLang",
     .args = {"maps", "create", "--name", "Carte", "--lang", "fr", "--jq", ".name"},
     .out = Exact("\"Carte\"\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/maps {"name":"Carte"})"}},
    {.name = "CreateWithoutName",
     .args = {"maps", "create"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"name\" not set\n")},
    {.name = "CreateEmptyName",
     .args = {"maps", "create", "--name", ""},
     .status = 1,
     .err = Exact("Error: --name is required\n")},
    {.name = "CreateAPIErrorJSON",
     .args = {"maps", "create", "--name", "X", "--json"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/maps",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "name taken"}]}}}]})",
     .status = 1,
     .err = Exact("{\"error\":\"API error 422: name taken\",\"errors\":[{\"code\":422,"
                  "\"message\":\"name taken\"}],\"status_code\":422}\n"),
     .requests = {R"(POST /api/public/maps {"name":"X"})"}},

    // ---- update ----
    {.name = "UpdateName",
     .args = {"maps", "update", "7", "--name", "Main Campus"},
     .script = kSeeded,
     .out = Exact("id:        7\nname:      Main Campus\nposition:  1\n"),
     .requests = {R"(PATCH /api/public/maps/7 {"name":"Main Campus"})"}},
    {.name = "UpdateEmptyNameIsSent",
     .args = {"maps", "update", "7", "--name", "", "--jq", ".name"},
     .script = kSeeded,
     .out = Exact("\"\"\n"),
     .requests = {R"(PATCH /api/public/maps/7 {"name":""})"}},
    {.name = "UpdateNothing",
     .args = {"maps", "update", "7", "--json", "--lang", "fr"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields specified to update\"}\n")},
    {.name = "UpdateDotDotRefused",
     .args = {"maps", "update", "..", "--name", "X"},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "UpdateTwoIDs",
     .args = {"maps", "update", "7", "8", "--name", "X"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"maps", "delete", "8"},
     .script = kSeeded,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE /api/public/maps/8"}},
    {.name = "DeleteJSONIgnoresLang",
     .args = {"maps", "delete", "9", "--json", "--lang", "fr"},
     .script = R"({"seed": {"/api/public/maps": [{"id": 9}]}})",
     .out = Exact(kDeletedJSON),
     .requests = {"DELETE /api/public/maps/9"}},
    {.name = "DeleteNotFound",
     .args = {"maps", "delete", "9"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"DELETE /api/public/maps/9"}},
    {.name = "DeleteNoID",
     .args = {"maps", "delete"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- appears-in ----
    {.name = "AppearsInJSON",
     .args = {"maps", "appears-in", "42", "--json"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/maps/42/appears_in",
                  "reply": {"json": {"collections": [{"id": 5}], "screens": []}}}]})",
     .out = Exact("{\n  \"data\": {\n    \"collections\": [\n      {\n        \"id\": 5\n"
                  "      }\n    ],\n    \"screens\": []\n  },\n  \"meta\": null\n}\n"),
     .requests = {"GET /api/public/maps/42/appears_in"}},
    {.name = "AppearsInHelpNamesTheNoun",
     .args = {"maps", "appears-in", "--help"},
     .out = Prefix("Show every place this map is referenced\n")},
    {.name = "AppearsInNoID",
     .args = {"maps", "appears-in"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- find-path ----
    {.name = "FindPathHuman",
     .args = {"maps", "find-path", "7", "--start-node", "100", "--end-node", "200"},
     .script = kFindPath,
     .out = Exact("node_ids:    100, 150, 200\n"
                  "total_cost:  12\n"
                  "nodes:\n"
                  "  - id: 100\n"
                  "  - id: 200\n"),
     .requests = {"GET /api/public/maps/7/find_path?end_node_id=200&start_node_id=100"}},
    {.name = "FindPathAccessibleOnlyQuiet",
     .args = {"maps", "find-path", "7", "--accessible-only", "--start-node", "100",
              "--end-node", "200", "--quiet"},
     .script = kFindPath,
     .out = Exact("{\n  \"node_ids\": [\n    100,\n    150,\n    200\n  ],\n"
                  "  \"nodes\": [\n    {\n      \"id\": 100\n    },\n    {\n"
                  "      \"id\": 200\n    }\n  ],\n  \"total_cost\": 12\n}\n"),
     .requests = {"GET /api/public/maps/7/find_path?accessible_only=true&end_node_id=200&"
                  "start_node_id=100"}},
    {.name = "FindPathAccessibleOnlyFalseSendsNoKey",
     .args = {"maps", "find-path", "7", "--accessible-only=false", "--start-node", "1",
              "--end-node", "2", "--jq", ".total_cost"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/maps/7/find_path",
                  "reply": {"json": {"node_ids": [], "total_cost": 0, "nodes": []}}}]})",
     .out = Exact("0\n"),
     .requests = {"GET /api/public/maps/7/find_path?end_node_id=2&start_node_id=1"}},
    {.name = "FindPathNodesSentAsTyped",
     .args = {"maps", "find-path", "7", "--start-node", "abc", "--end-node", "a b&c=1",
              "--jq", ".total_cost"},
     .script = kFindPath,
     .out = Exact("12\n"),
     .requests = {"GET /api/public/maps/7/find_path?end_node_id=a+b%26c%3D1&"
                  "start_node_id=abc"}},
    {.name = "FindPathOnlyStart",
     .args = {"maps", "find-path", "7", "--start-node", "100"},
     .status = 1,
     .err = Exact("Error: --start-node and --end-node are required\n")},
    {.name = "FindPathOnlyEnd",
     .args = {"maps", "find-path", "7", "--start-node", "", "--end-node", "200"},
     .status = 1,
     .err = Exact("Error: --start-node and --end-node are required\n")},
    {.name = "FindPathNeither",
     .args = {"maps", "find-path", "7", "--accessible-only"},
     .status = 1,
     .err = Exact("Error: --start-node and --end-node are required\n")},
    {.name = "FindPathDotDotMap",
     .args = {"maps", "find-path", "..", "--start-node", "1", "--end-node", "2"},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "FindPathNoMap",
     .args = {"maps", "find-path", "--start-node", "1", "--end-node", "2"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "FindPathHelp",
     .args = {"maps", "find-path", "--help"},
     .out = Prefix("Returns the cheapest sequence of path nodes between --start-node and "
                   "--end-node\non the given map. Both nodes must already exist and belong to "
                   "the map.\n\nThe response is the raw {node_ids, total_cost, nodes} object — "
                   "no envelope key.\n")},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"maps"},
     .out = Prefix("Manage maps and their layers, POIs, paths, and features\n\nUsage:\n"
                   "  trovik maps [flags]\n  trovik maps [command]\n")},
    {.name = "GroupListsItsCommands",
     .args = {"maps", "--help"},
     .out = Contains("  list        List all maps\n"
                     "  get         Get a map by ID\n"
                     "  create      Create a new map\n"
                     "  update      Update a map\n"
                     "  delete      Delete a map\n"
                     "  appears-in  Show every place this map is referenced\n"
                     "  find-path   Find the cheapest path between two nodes on a map\n"
                     "  layers      Manage map layers (mapbox, static, georeferenced)\n"
                     "  pois        Manage points of interest on a map\n"
                     "  path-nodes  Manage path nodes on a map\n"
                     "  paths       Manage paths between path-nodes on a map\n")},
    {.name = "GroupRefusesWords",
     .args = {"maps", "rename"},
     .status = 2,
     .err = Exact("Error: unknown command \"rename\" for \"trovik maps\"\n")},
};

// Empty fixture. GetParam() gives each test one CommandCase from the kCases in maps_cases, and the
// POI suite keeps its own table of the same name in maps_pois_cases.
class Maps : public ::testing::TestWithParam<CommandCase> {};
// Every case goes through RunCommandCase with the full CommandCase. That carries the args, the
// optional script, the expected status, the out and err matchers (Exact, Prefix or Contains) and
// the expected request lines. A new check is a new kCases entry.
TEST_P(Maps, Run) { RunCommandCase(GetParam()); }
// Registers one test per kCases entry, reported as Cases/Maps.Run/<generated name>, with
// CaseName() supplying the names. googletest needs those names unique within the suite and limited
// to letters, digits and underscores, and the .name values here keep to that. Reusing names from
// the POI suite is allowed because the suite names differ. kCases is a plain array, so ValuesIn
// takes its size from the type, and a new entry needs no other change.
INSTANTIATE_TEST_SUITE_P(Cases, Maps, ::testing::ValuesIn(kCases), CaseName());

}  // namespace maps_cases
}  // namespace
}  // namespace trovik::testing
