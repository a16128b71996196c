// `trovik maps pois` end to end: --map-id first, name and title standing in for each other on
// create, references cleared with null, the strict item type, and the walk order of the body
// checks.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace maps_pois_cases {

// Seed of one POI, id 5, stored under the path the commands hit. Only the cases that need an
// existing POI load it. The others run against an empty store, which is why ListQuery prints just
// the header row. GetJSON shows a position of 1 that the seed does not carry, and unscripted
// creates reply with id 1 and position 1. Expected outputs must therefore include those values
// even though nothing here sets them.
constexpr const char* kPois = R"({"seed": {"/api/public/maps/7/pois": [
    {"id": 5, "name": "Cafe", "title": "The Cafe"}]}})";

const std::string kPath = "/api/public/maps/7/pois";

// Each entry must give its fields in the order CommandCase declares them, because C++ designated
// initializers require declaration order; here that is name, args, script, status, out, err,
// requests. Several cases pin the order of checks. The argument count comes before --map-id,
// --map-id before item fields, the name/title check before --item-id, --item-id before
// --item-type, and --item-type before the no-fields check. Status 2 marks flag parsing and
// argument counts; 1 marks the command's own validation.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"maps", "pois", "list", "--map-id", "7"},
     .script = kPois,
     .out = Exact("ID  NAME  TITLE\n5   Cafe  The Cafe\n"),
     .requests = {"GET " + kPath}},
    {.name = "ListQuery",
     .args = {"maps", "pois", "list", "--map-id", "7", "--page", "2", "--per-page", "50",
              "--q", "café"},
     .out = Exact("ID  NAME  TITLE\n"),
     .requests = {"GET " + kPath + "?page=2&per_page=50&q=caf%C3%A9"}},
    {.name = "ListNoPagingKeys",
     .args = {"maps", "pois", "list", "--map-id", "7", "--page", "0", "--per-page", "-1"},
     .out = Exact("ID  NAME  TITLE\n"),
     .requests = {"GET " + kPath}},
    {.name = "ListWithoutMapID",
     .args = {"maps", "pois", "list", "--page", "2"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "GetJSON",
     .args = {"maps", "pois", "get", "5", "--map-id", "7", "--json"},
     .script = kPois,
     .out = Exact("{\n  \"data\": {\n    \"id\": 5,\n    \"name\": \"Cafe\",\n"
                  "    \"position\": 1,\n    \"title\": \"The Cafe\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"GET " + kPath + "/5"}},
    {.name = "GetWithoutMapID",
     .args = {"maps", "pois", "get", "5"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "GetWithoutIDBeforeMapID",
     .args = {"maps", "pois", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "GetEmptyID",
     .args = {"maps", "pois", "get", "", "--map-id", "7"},
     .status = 1,
     .err = Exact("Error: invalid id \"\": an id cannot be empty, \".\" or \"..\"\n")},

    // ---- create ----
    {.name = "CreateFromTitle",
     .args = {"maps", "pois", "create", "--map-id", "7", "--title", "Lobby"},
     .out = Exact("id:        1\nname:      Lobby\nposition:  1\ntitle:     Lobby\n"),
     .requests = {"POST " + kPath + R"( {"name":"Lobby","title":"Lobby"})"}},
    {.name = "CreateFromName",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "Lobby", "--jq", ".title"},
     .out = Exact("\"Lobby\"\n"),
     .requests = {"POST " + kPath + R"( {"name":"Lobby","title":"Lobby"})"}},
    {.name = "CreateNameAndTitleKept",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "A", "--title", "B", "--jq",
              ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + R"( {"name":"A","title":"B"})"}},
    {.name = "CreateEmptyNameTakesTitle",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "", "--title", "T", "--jq",
              ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + R"( {"name":"T","title":"T"})"}},
    {.name = "CreateEveryFlag",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "Cafe", "--title",
              "The Cafe", "--description", "Coffee & cake", "--item-type", "Screen", "--item-id",
              "42", "--header-media-item-id", "12", "--icon-media-item-id", "13", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"description":"Coffee \u0026 cake","header_media_item_id":12,)"
                  R"("icon_media_item_id":13,"item_id":42,"item_type":"Screen","name":"Cafe",)"
                  R"("title":"The Cafe"})"}},
    {.name = "CreateClearsWithNull",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "N", "--item-type", "",
              "--item-id", "0", "--header-media-item-id", "0", "--icon-media-item-id=-2",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"header_media_item_id":null,"icon_media_item_id":null,"item_id":null,)"
                  R"("item_type":null,"name":"N","title":"N"})"}},
    {.name = "CreateEmptyAndNegativeItemIDsClear",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "N", "--item-id", "-3",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + R"( {"item_id":null,"name":"N","title":"N"})"}},
    {.name = "CreateEmptyMediaIDIsDroppedWithWarning",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "N",
              "--header-media-item-id=", "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Exact("warning: --header-media-item-id received an empty value and was ignored; "
                  "pass a positive integer to set it, or omit the flag.\n"),
     .requests = {"POST " + kPath + R"( {"name":"N","title":"N"})"}},
    {.name = "CreateWithoutMapID",
     .args = {"maps", "pois", "create", "--name", "N"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},
    {.name = "CreateNeitherNameNorTitle",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "", "--item-id", "x"},
     .status = 1,
     .err = Exact("Error: either --name or --title is required\n")},
    {.name = "CreateBadItemID",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "N", "--item-id", "x"},
     .status = 1,
     .err = Exact("Error: invalid --item-id \"x\": must be an integer\n")},
    {.name = "CreateItemTypeCaseMatters",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "N", "--item-type",
              "collection"},
     .status = 1,
     .err = Exact("Error: invalid POI item-type \"collection\" (valid: Collection, Screen)\n")},
    {.name = "CreateItemIDReportedBeforeItemType",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "N", "--item-type", "Bogus",
              "--item-id", "1x"},
     .status = 1,
     .err = Exact("Error: invalid --item-id \"1x\": must be an integer\n")},
    {.name = "CreateBadMediaIDIsAFlagError",
     .args = {"maps", "pois", "create", "--map-id", "7", "--name", "N", "--icon-media-item-id",
              "abc"},
     .status = 2,
     .err = Exact("Error: invalid argument \"abc\" for \"--icon-media-item-id\" flag: parsing "
                  "\"abc\": invalid syntax\n")},

    // ---- update ----
    {.name = "UpdateEmptyName",
     .args = {"maps", "pois", "update", "5", "--map-id", "7", "--name", "", "--jq", ".name"},
     .script = kPois,
     .out = Exact("\"\"\n"),
     .requests = {"PATCH " + kPath + R"(/5 {"name":""})"}},
    {.name = "UpdateLinkAndClearHeader",
     .args = {"maps", "pois", "update", "5", "--map-id", "7", "--item-type", "Collection",
              "--item-id", "8", "--header-media-item-id", "0", "--description", "", "--jq",
              ".item_id"},
     .script = kPois,
     .out = Exact("8\n"),
     .requests = {"PATCH " + kPath +
                  R"(/5 {"description":"","header_media_item_id":null,"item_id":8,)"
                  R"("item_type":"Collection"})"}},
    {.name = "UpdateTitleAloneIsNotCopied",
     .args = {"maps", "pois", "update", "5", "--map-id", "7", "--title", "T", "--jq", ".name"},
     .script = kPois,
     .out = Exact("\"Cafe\"\n"),
     .requests = {"PATCH " + kPath + R"(/5 {"title":"T"})"}},
    {.name = "UpdateNothing",
     .args = {"maps", "pois", "update", "5", "--map-id", "7", "--quiet"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields specified to update\"}\n")},
    {.name = "UpdateBadItemTypeBeforeNoFields",
     .args = {"maps", "pois", "update", "5", "--map-id", "7", "--item-type", "Media"},
     .status = 1,
     .err = Exact("Error: invalid POI item-type \"Media\" (valid: Collection, Screen)\n")},
    {.name = "UpdateMapIDFirst",
     .args = {"maps", "pois", "update", "5", "--item-id", "x"},
     .status = 1,
     .err = Exact("Error: --map-id is required\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"maps", "pois", "delete", "5", "--map-id", "7", "--lang", "de"},
     .script = kPois,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE " + kPath + "/5"}},
    {.name = "DeleteJSON",
     .args = {"maps", "pois", "delete", "5", "--map-id", "7", "--json"},
     .script = kPois,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"5\",\n"
                  "    \"map_id\": \"7\"\n  },\n  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kPath + "/5"}},
    {.name = "DeleteDotDotMapID",
     .args = {"maps", "pois", "delete", "5", "--map-id", ".."},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "BareGroupPrintsHelp",
     .args = {"maps", "pois"},
     .out = Prefix("Manage points of interest on a map\n\nUsage:\n")},
    {.name = "CreateHelpListsItemTypes",
     .args = {"maps", "pois", "create", "--help"},
     .out = Contains("Linked-resource type (one of: Collection, Screen). Pair with --item-id.")},
    {.name = "UpdateHelpListsItemTypes",
     .args = {"maps", "pois", "update", "--help"},
     .out = Contains("Linked-resource type (one of: Collection, Screen). Pass empty + empty "
                     "--item-id to clear.")},
};

// Empty fixture. TestWithParam supplies GetParam(), which hands each test one CommandCase from
// kCases, and no setup or teardown is added.
class MapPois : public ::testing::TestWithParam<CommandCase> {};
// One test body serves every case because RunCommandCase receives the whole CommandCase. New
// coverage is a new kCases entry, not a new TEST_P.
TEST_P(MapPois, Run) { RunCommandCase(GetParam()); }
// ValuesIn expands kCases into one test per entry, reported as Cases/MapPois.Run/<generated name>,
// with CaseName() as the name generator. googletest needs each generated name to be unique within
// the suite and made only of letters, digits and underscores, and the .name values here keep to
// that form. Names shared with the maps suite, such as ListHuman or UpdateNothing, are allowed
// because the suite names differ.
INSTANTIATE_TEST_SUITE_P(Cases, MapPois, ::testing::ValuesIn(kCases), CaseName());

}  // namespace maps_pois_cases
}  // namespace
}  // namespace trovik::testing
