// `trovik maps paths` end to end: node IDs parsed and positive, the two ends compared as
// integers, cost at least 1, the strict direction, the linestring sent as parsed JSON, the
// walk order of the body checks, and splitting a path at a node.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace maps_paths_cases {

// Seeds path 55, from node 100 to node 200 with cost 4, for the list, get, update and delete
// cases. Update compares the two ends only when both flags are given: UpdateStartAlone moves the
// start onto the stored end, 200, and the PATCH still goes out. Update also treats an empty
// --start-node-id as a non-integer, where create reports it as missing. It sends null for an empty
// --direction and does not count --lang as a field to update. It checks --map-id before everything
// else, even a cost of 0.
constexpr const char* kPaths = R"({"seed": {"/api/public/maps/7/paths": [
    {"id": 55, "start_node_id": 100, "end_node_id": 200, "cost": 4, "accessible": true}]}})";

// Route script for the split call: a POST to path 55's split answers with the two halves that meet
// at node 150. Human output is a table of ID, START_NODE_ID, END_NODE_ID and COST with one row per
// entry, so an empty map_paths list prints only the header and any meta in the reply is not shown.
// With --json the entries go under data with meta null, and SplitJSONEnvelope shows non-object
// entries such as 3 and "x" dropped. A reply without a map_paths array fails with status 1 after
// the request has been sent.
constexpr const char* kSplit = R"({"routes": [{"method": "POST",
    "path": "/api/public/maps/7/paths/55/split",
    "reply": {"json": {"map_paths": [
      {"id": 56, "start_node_id": 100, "end_node_id": 150, "cost": 2},
      {"id": 57, "start_node_id": 150, "end_node_id": 200, "cost": 2}]}}}]})";

// Collection path for map 7. Expected requests are the method, then this path plus "/<id>" or
// "/<id>/split", then a space and the JSON body with its keys in alphabetical order. --node-id
// goes out as a number after parsing, so "+150" is sent as 150. A missing, non-integer or zero
// --node-id fails before any request, with the message naming node_id, but --map-id is checked
// ahead of it even when --node-id is empty. An id of "." or ".." is refused, and a missing
// positional id fails with status 2.
const std::string kPath = "/api/public/maps/7/paths";
// Shared start of the equal-ends error; each case appends the ID and "for both)". The ends are
// compared as parsed integers, so "07" and "+7" count as the same node and the message prints 7,
// not either typed form.
const std::string kDiffer =
    "--start-node-id and --end-node-id must differ: a path connects two distinct nodes (got ";

// Create checks come in this order, as shown by the error each case gets. First --map-id, then
// both ends present, where an empty --start-node-id counts as absent. --cost must be at least 1
// and --direction one of bidirectional, forward or backward; each is reported even when a node ID
// is bad. --end-node-id is parsed before --start-node-id. --linestring-json is validated before
// the start's sign. 9223372036854775808, one past the int64 maximum, is not an integer. Switches
// typed as =false are sent as false, and an empty --direction or --linestring-json sends null. The
// linestring is re-encoded from parsed JSON: 42.90 becomes 42.9, while 12345678901234567 keeps
// every digit.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"maps", "paths", "list", "--map-id", "7"},
     .script = kPaths,
     .out = Exact("ID  START_NODE_ID  END_NODE_ID  COST  ACCESSIBLE\n"
                  "55  100            200          4     true\n"),
     .requests = {"GET " + kPath}},
    {.name = "ListQuery",
     .args = {"maps", "paths", "list", "--map-id", "7", "--layer-id", "3", "--per-page", "2"},
     .out = Exact("ID  START_NODE_ID  END_NODE_ID  COST  ACCESSIBLE\n"),
     .requests = {"GET " + kPath + "?layer_id=3&per_page=2"}},
    {.name = "ListWithoutMapID",
     .args = {"maps", "paths", "list"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "GetJQ",
     .args = {"maps", "paths", "get", "55", "--map-id", "7", "--jq", ".cost"},
     .script = kPaths,
     .out = Exact("4\n"),
     .requests = {"GET " + kPath + "/55"}},

    // ---- create ----
    {.name = "CreateTwoNodes",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "100",
              "--end-node-id", "200"},
     .out = Exact("end_node_id:    200\nid:             1\nposition:       1\n"
                  "start_node_id:  100\n"),
     .requests = {"POST " + kPath + R"( {"end_node_id":200,"start_node_id":100})"}},
    {.name = "CreateEveryFlag",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "100",
              "--end-node-id", "200", "--cost", "5", "--cost-override", "--accessible",
              "--direction", "forward", "--linestring-json", "[[-78.87,42.90],[-78.86,42.91]]",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"accessible":true,"cost":5,"cost_override":true,"direction":"forward",)"
                  R"("end_node_id":200,"linestring":[[-78.87,42.9],[-78.86,42.91]],)"
                  R"("start_node_id":100})"}},
    {.name = "CreateSwitchesTypedFalseAreSent",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "1",
              "--end-node-id", "2", "--accessible=false", "--cost-override=false", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"accessible":false,"cost_override":false,"end_node_id":2,)"
                  R"("start_node_id":1})"}},
    {.name = "CreateEmptyDirectionAndLinestringSendNull",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "1",
              "--end-node-id", "2", "--direction", "", "--linestring-json", "", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"direction":null,"end_node_id":2,"linestring":null,"start_node_id":1})"}},
    {.name = "CreateLinestringOfAnyShape",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "1",
              "--end-node-id", "2", "--linestring-json", R"({"n": 12345678901234567})", "--jq",
              ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"end_node_id":2,"linestring":{"n":12345678901234567},"start_node_id":1})"}},
    {.name = "CreateSameNode",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "100",
              "--end-node-id", "100"},
     .status = 1,
     .err = Exact("Error: " + kDiffer + "100 for both)\n")},
    {.name = "CreateSameNodeWrittenTwoWays",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "07",
              "--end-node-id", "+7"},
     .status = 1,
     .err = Exact("Error: " + kDiffer + "7 for both)\n")},
    {.name = "CreateWithoutMapID",
     .args = {"maps", "paths", "create", "--start-node-id", "1"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "CreateEmptyStart",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "", "--end-node-id",
              "2", "--cost", "0"},
     .status = 1,
     .err = Exact("Error: --start-node-id and --end-node-id are required\n")},
    {.name = "CreateWithoutEnd",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "1"},
     .status = 1,
     .err = Exact("Error: --start-node-id and --end-node-id are required\n")},
    {.name = "CreateZeroCost",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "x",
              "--end-node-id", "2", "--cost", "0"},
     .status = 1,
     .err = Exact("Error: --cost must be >= 1 (a positive integer edge weight); got 0\n")},
    {.name = "CreateNegativeCost",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "1",
              "--end-node-id", "2", "--cost=-5"},
     .status = 1,
     .err = Exact("Error: --cost must be >= 1 (a positive integer edge weight); got -5\n")},
    {.name = "CreateBadDirection",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "1",
              "--end-node-id", "x", "--direction", "both"},
     .status = 1,
     .err = Exact("Error: invalid direction \"both\" (valid: bidirectional, forward, "
                  "backward)\n")},
    {.name = "CreateBadEndBeforeBadStart",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "y",
              "--end-node-id", "x"},
     .status = 1,
     .err = Exact("Error: invalid --end-node-id \"x\": must be an integer\n")},
    {.name = "CreateZeroEnd",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "1",
              "--end-node-id", "0"},
     .status = 1,
     .err = Exact("Error: --end-node-id must be a positive integer\n")},
    {.name = "CreateBadLinestringBeforeBadStart",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "-1",
              "--end-node-id", "2", "--linestring-json", "[[1,2]"},
     .status = 1,
     .err = Prefix("Error: --linestring-json: invalid JSON: ")},
    {.name = "CreateNegativeStart",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id", "-1",
              "--end-node-id", "2"},
     .status = 1,
     .err = Exact("Error: --start-node-id must be a positive integer\n")},
    {.name = "CreateStartTooLarge",
     .args = {"maps", "paths", "create", "--map-id", "7", "--start-node-id",
              "9223372036854775808", "--end-node-id", "2"},
     .status = 1,
     .err = Exact("Error: invalid --start-node-id \"9223372036854775808\": must be an "
                  "integer\n")},

    // ---- update ----
    {.name = "UpdateStartAlone",
     .args = {"maps", "paths", "update", "55", "--map-id", "7", "--start-node-id", "200",
              "--jq", "[.start_node_id, .end_node_id]"},
     .script = kPaths,
     .out = Exact("[200,200]\n"),
     .requests = {"PATCH " + kPath + R"(/55 {"start_node_id":200})"}},
    {.name = "UpdateClearDirection",
     .args = {"maps", "paths", "update", "55", "--map-id", "7", "--direction", "", "--cost", "3",
              "--jq", ".direction"},
     .script = kPaths,
     .out = Exact("null\n"),
     .requests = {"PATCH " + kPath + R"(/55 {"cost":3,"direction":null})"}},
    {.name = "UpdateBothEndsEqual",
     .args = {"maps", "paths", "update", "55", "--map-id", "7", "--start-node-id", "9",
              "--end-node-id", "9"},
     .status = 1,
     .err = Exact("Error: " + kDiffer + "9 for both)\n")},
    {.name = "UpdateEmptyStartIsNotAnInteger",
     .args = {"maps", "paths", "update", "55", "--map-id", "7", "--start-node-id", ""},
     .status = 1,
     .err = Exact("Error: invalid --start-node-id \"\": must be an integer\n")},
    {.name = "UpdateNothing",
     .args = {"maps", "paths", "update", "55", "--map-id", "7", "--lang", "fr"},
     .status = 1,
     .err = Exact("Error: no fields specified to update\n")},
    {.name = "UpdateMapIDFirst",
     .args = {"maps", "paths", "update", "55", "--cost", "0"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},

    // ---- delete ----
    {.name = "DeleteJSON",
     .args = {"maps", "paths", "delete", "55", "--map-id", "7", "--json"},
     .script = kPaths,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"55\",\n"
                  "    \"map_id\": \"7\"\n  },\n  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kPath + "/55"}},
    {.name = "DeleteHuman",
     .args = {"maps", "paths", "delete", "55", "--map-id", "7"},
     .script = kPaths,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE " + kPath + "/55"}},

    // ---- split ----
    {.name = "SplitHuman",
     .args = {"maps", "paths", "split", "55", "--map-id", "7", "--node-id", "150"},
     .script = kSplit,
     .out = Exact("ID  START_NODE_ID  END_NODE_ID  COST\n"
                  "56  100            150          2\n"
                  "57  150            200          2\n"),
     .requests = {"POST " + kPath + R"(/55/split {"node_id":150})"}},
    {.name = "SplitJSONHasNoMeta",
     .args = {"maps", "paths", "split", "55", "--map-id", "7", "--node-id", "+150", "--json",
              "--jq", "length"},
     .script = kSplit,
     .out = Exact("2\n"),
     .requests = {"POST " + kPath + R"(/55/split {"node_id":150})"}},
    {.name = "SplitJSONEnvelope",
     .args = {"maps", "paths", "split", "55", "--map-id", "7", "--node-id", "150", "--json"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/maps/7/paths/55/split",
                  "reply": {"json": {"map_paths": [{"id": 56}, 3, "x"]}}}]})",
     .out = Exact("{\n  \"data\": [\n    {\n      \"id\": 56\n    }\n  ],\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"POST " + kPath + R"(/55/split {"node_id":150})"}},
    {.name = "SplitEmptyListIsAHeader",
     .args = {"maps", "paths", "split", "55", "--map-id", "7", "--node-id", "150"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/maps/7/paths/55/split",
                  "reply": {"json": {"map_paths": [], "meta": {"page": 1, "pages": 3,
                  "per_page": 1, "count": 3}}}}]})",
     .out = Exact("ID  START_NODE_ID  END_NODE_ID  COST\n"),
     .requests = {"POST " + kPath + R"(/55/split {"node_id":150})"}},
    {.name = "SplitUnexpectedShape",
     .args = {"maps", "paths", "split", "55", "--map-id", "7", "--node-id", "150"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/maps/7/paths/55/split",
                  "reply": {"json": {"map_path": {"id": 56}}}}]})",
     .status = 1,
     .err = Exact("Error: split: unexpected response shape (missing or invalid map_paths "
                  "field)\n"),
     .requests = {"POST " + kPath + R"(/55/split {"node_id":150})"}},
    {.name = "SplitWithoutNode",
     .args = {"maps", "paths", "split", "55", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: --node-id is required\n")},
    {.name = "SplitBadNode",
     .args = {"maps", "paths", "split", "55", "--map-id", "7", "--node-id", "abc"},
     .status = 1,
     .err = Exact("Error: invalid node_id \"abc\": must be an integer\n")},
    {.name = "SplitZeroNode",
     .args = {"maps", "paths", "split", "55", "--map-id", "7", "--node-id", "0"},
     .status = 1,
     .err = Exact("Error: node_id must be a positive integer (got 0)\n")},
    {.name = "SplitMapIDFirst",
     .args = {"maps", "paths", "split", "55", "--node-id", ""},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "SplitDotDotPath",
     .args = {"maps", "paths", "split", "..", "--map-id", "7", "--node-id", "1"},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "SplitNoID",
     .args = {"maps", "paths", "split", "--map-id", "7", "--node-id", "1"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "SplitHelp",
     .args = {"maps", "paths", "split", "--help"},
     .out = Prefix("Splits the path into two new paths anchored at --node-id, then deletes the\n"
                   "original. The intermediate node must belong to the same map and the split\n"
                   "point must be reachable from the path's linestring.\n")},
    {.name = "BareGroupPrintsHelp",
     .args = {"maps", "paths"},
     .out = Prefix("Manage paths between path-nodes on a map\n\nUsage:\n")},
};

// Fixture with no members; gtest makes one test instance per kCases entry, and GetParam in the
// body returns it.
class MapPaths : public ::testing::TestWithParam<CommandCase> {};
// All checking lives in RunCommandCase from support/command_case.h. The body only forwards the
// current entry, so any change to how cases are run belongs there and also affects the path-nodes
// suite.
TEST_P(MapPaths, Run) { RunCommandCase(GetParam()); }
// ValuesIn walks kCases and CaseName() names each test. gtest rejects names that repeat or that
// contain anything but letters, digits and underscores, so every new entry needs a fresh .name;
// several names, such as DeleteHuman, already appear in both suites, which is allowed because the
// suites are separate.
INSTANTIATE_TEST_SUITE_P(Cases, MapPaths, ::testing::ValuesIn(kCases), CaseName());

}  // namespace maps_paths_cases
}  // namespace
}  // namespace trovik::testing
