// `trovik map-items` end to end: one of two exclusive parents on create (and as a list
// filter), coordinates required on create and range checked, the strict link type, the stock
// icon in one of its two shapes, references cleared with null, and the walk order of the body
// checks.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace map_items_cases {

// Seed for the map items list path: one item, id 61, linked to Screen 9 with link_type "internal".
// Only the cases that read or change an existing item load it: ListHuman, GetJSON, the two updates
// that succeed and both deletes. The other cases run without a script and still get replies.
// Create echoes id 1 and position 1, and a filtered list prints only its header row.
constexpr const char* kItems = R"({"seed": {"/api/public/map_items": [
    {"id": 61, "lat": 40.712, "lng": -74.006, "item_type": "Screen", "item_id": 9,
     "link_type": "internal", "collection_id": 42}]}})";

const std::string kPath = "/api/public/map_items";
// Parenthesised list that follows the quoted value in both invalid link-type errors. Exact
// compares the whole stderr, so this text and its order must match the CLI's word for word. On
// create, an empty --link-type is reported as missing (CreateEmptyLinkType). On update it is
// checked as a value and fails as "" (UpdateEmptyLinkType). Matching is case-sensitive, so "URL"
// fails.
const std::string kLinkTypes =
    "(valid: twitter, whatsapp, wechat, facebook, instagram, pinterest, youtube, vimeo, "
    "linkedin, tiktok, weibo, bluesky, internal, url, email, phone, info_window, live_tours, "
    "settings, badges, favourites, download, app_rating, search)";
// Whole stderr, trailing newline included, for giving the composite --stock-icon together with any
// of the three decomposed flags. The clash counts even when the decomposed flag is empty.
// CreateStockIconShapesMixed shows it is reported before the out-of-range --lat 100 in the same
// call. Create and update type the two shapes in opposite orders and get the same error.
const std::string kStockIcon =
    "Error: --stock-icon is mutually exclusive with --stock-icon-icon / --stock-icon-style / "
    "--stock-icon-colour: pass either the composite stock-icon string or the decomposed "
    "triplet, not both (the server rejects mixed input)\n";

// A create with its parent, coordinates and link type, plus the given flags.
std::vector<std::string> Create(std::vector<std::string> more) {
  // Base args holding the three things create requires, so a case built with Create fails only on
  // what it adds. Added flags come after these, and a repeated flag takes its later value: --lat
  // 90.5 replaces 1.5 in CreateLatOutOfRange. Coordinate bounds are inclusive, so lat 90 and lng
  // -180 are sent in CreateCoordinateBoundsIncluded. NaN and +Inf fail the range check and are
  // echoed as typed. The range checks run after the parent id checks and before the --item-id
  // check, since CreateLatOutOfRange also carries --item-id x.
  std::vector<std::string> args = {"map-items", "create", "--collection-id", "42", "--lat",
                                   "1.5", "--lng", "2.5", "--link-type", "url"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}
// Body fields from the Create base args, without braces so cases can add keys. Expected bodies
// list keys in sorted order, so this string is reused only when every added key sorts after "lng",
// as the stock_icon_* keys do. CreateClearsWithNull spells its body out because icon_media_item_id
// and item_id sort first. An empty --icon-media-item-id adds no key and only warns. An empty
// --item-id, a 0 for either id, and an empty --item-type each send null.
const std::string kCreateBase = R"("collection_id":42,"lat":1.5,"link_type":"url","lng":2.5)";

// Each case gives the argv after the program name, an optional server script, the exit status,
// checks on stdout and stderr, and the expected request lines as method, path and optional body.
// Failing checks list no requests, and their errors show the order checks run in. First come
// parent presence, one parent only, --lat/--lng presence, --link-type presence, then parent id
// parsing and sign. Next come the stock-icon clash and coordinate ranges, then --item-id before
// --item-type. Exit 2 marks argument errors such as a missing id or unknown flag, and exit 1 marks
// validation and API errors.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"map-items", "list"},
     .script = kItems,
     .out = Exact("ID  LAT     LNG      ITEM_TYPE  ITEM_ID\n"
                  "61  40.712  -74.006  Screen     9\n"),
     .requests = {"GET " + kPath}},
    {.name = "ListByCollection",
     .args = {"map-items", "list", "--collection-id", "42", "--page", "1", "--per-page", "3"},
     .out = Exact("ID  LAT  LNG  ITEM_TYPE  ITEM_ID\n"),
     .requests = {"GET " + kPath + "?collection_id=42&page=1&per_page=3"}},
    {.name = "ListParentSentAsTyped",
     .args = {"map-items", "list", "--story-section-id", "x y", "--collection-id", ""},
     .out = Exact("ID  LAT  LNG  ITEM_TYPE  ITEM_ID\n"),
     .requests = {"GET " + kPath + "?story_section_id=x+y"}},
    {.name = "ListBothParents",
     .args = {"map-items", "list", "--collection-id", "1", "--story-section-id", "2"},
     .status = 1,
     .err = Exact(kOneParent)},
    {.name = "GetJSON",
     .args = {"map-items", "get", "61", "--json", "--jq", ".link_type"},
     .script = kItems,
     .out = Exact("\"internal\"\n"),
     .requests = {"GET " + kPath + "/61"}},
    {.name = "GetDotDot",
     .args = {"map-items", "get", ".."},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetNoID",
     .args = {"map-items", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- create ----
    {.name = "CreateLinkedToScreen",
     .args = {"map-items", "create", "--collection-id", "42", "--lat", "40.712", "--lng=-74.006",
              "--link-type", "internal", "--item-type", "Screen", "--item-id", "9"},
     .out = Exact("collection_id:  42\n"
                  "id:             1\n"
                  "item_id:        9\n"
                  "item_type:      Screen\n"
                  "lat:            40.712\n"
                  "link_type:      internal\n"
                  "lng:            -74.006\n"
                  "position:       1\n"),
     .requests = {"POST " + kPath +
                  R"( {"collection_id":42,"item_id":9,"item_type":"Screen","lat":40.712,)"
                  R"("link_type":"internal","lng":-74.006})"}},
    {.name = "CreateOnStorySectionWithTexts",
     .args = {"map-items", "create", "--story-section-id", "99", "--lat", "0", "--lng", "0",
              "--link-type", "info_window", "--info-window", "<b>Hi</b>", "--link-text", "",
              "--url", "https://x.test/?a=1&b=2", "--stock-icon", "", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"info_window":"\u003cb\u003eHi\u003c/b\u003e","lat":0,"link_text":"",)"
                  R"("link_type":"info_window","lng":0,"stock_icon":"","story_section_id":99,)"
                  R"("url":"https://x.test/?a=1\u0026b=2"})"}},
    {.name = "CreateDecomposedStockIcon",
     .args = Create({"--stock-icon-icon", "star", "--stock-icon-style", "solid",
                     "--stock-icon-colour", "#ff0000", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kPath + " {" + kCreateBase +
                  R"(,"stock_icon_colour":"#ff0000","stock_icon_icon":"star",)"
                  R"("stock_icon_style":"solid"})"}},
    {.name = "CreateClearsWithNull",
     .args = Create({"--item-type", "", "--item-id", "0", "--icon-media-item-id", "0", "--jq",
                     ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"collection_id":42,"icon_media_item_id":null,"item_id":null,)"
                  R"("item_type":null,"lat":1.5,"link_type":"url","lng":2.5})"}},
    {.name = "CreateEmptyItemIDIsNull",
     .args = Create({"--item-id", "", "--icon-media-item-id", "8", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"collection_id":42,"icon_media_item_id":8,"item_id":null,"lat":1.5,)"
                  R"("link_type":"url","lng":2.5})"}},
    {.name = "CreateEmptyIconMediaIDDroppedWithWarning",
     .args = Create({"--icon-media-item-id=", "--jq", ".id"}),
     .out = Exact("1\n"),
     .err = Exact("warning: --icon-media-item-id received an empty value and was ignored; "
                  "pass a positive integer to set it, or omit the flag.\n"),
     .requests = {"POST " + kPath + " {" + kCreateBase + "}"}},
    {.name = "CreateCoordinateBoundsIncluded",
     .args = {"map-items", "create", "--collection-id", "1", "--lat", "90", "--lng", "-180",
              "--link-type", "email", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kPath +
                  R"( {"collection_id":1,"lat":90,"link_type":"email","lng":-180})"}},

    // ---- create: checks, in order; nothing is sent ----
    {.name = "CreateWithoutParent",
     .args = {"map-items", "create", "--lat", "1"},
     .status = 1,
     .err = Exact("Error: --collection-id or --story-section-id is required\n")},
    {.name = "CreateEmptyParents",
     .args = {"map-items", "create", "--collection-id", "", "--story-section-id", ""},
     .status = 1,
     .err = Exact("Error: --collection-id or --story-section-id is required\n")},
    {.name = "CreateBothParents",
     .args = {"map-items", "create", "--collection-id", "x", "--story-section-id", "y"},
     .status = 1,
     .err = Exact(kOneParent)},
    {.name = "CreateCoordinatesBeforeLinkType",
     .args = {"map-items", "create", "--collection-id", "42", "--lat", "1"},
     .status = 1,
     .err = Exact("Error: --lat and --lng are required on create (a map item needs "
                  "coordinates)\n")},
    {.name = "CreateEmptyLinkType",
     .args = {"map-items", "create", "--collection-id", "abc", "--lat", "1", "--lng", "2",
              "--link-type", ""},
     .status = 1,
     .err = Exact("Error: --link-type is required on create\n")},
    {.name = "CreateBadCollectionID",
     .args = {"map-items", "create", "--collection-id", "abc", "--lat", "1", "--lng", "2",
              "--link-type", "bogus"},
     .status = 1,
     .err = Exact("Error: invalid --collection-id \"abc\": must be an integer\n")},
    {.name = "CreateParentIDBeforeTheFieldChecks",
     .args = {"map-items", "create", "--story-section-id", "x", "--lat", "100", "--lng", "2",
              "--link-type", "url", "--stock-icon", "pin", "--stock-icon-icon", "pin"},
     .status = 1,
     .err = Exact("Error: invalid --story-section-id \"x\": must be an integer\n")},
    {.name = "CreateZeroCollectionID",
     .args = {"map-items", "create", "--collection-id", "0", "--lat", "1", "--lng", "2",
              "--link-type", "url"},
     .status = 1,
     .err = Exact("Error: --collection-id must be a positive integer\n")},
    {.name = "CreateNegativeStorySectionID",
     .args = {"map-items", "create", "--story-section-id=-9", "--lat", "1", "--lng", "2",
              "--link-type", "url"},
     .status = 1,
     .err = Exact("Error: --story-section-id must be a positive integer\n")},
    {.name = "CreateStockIconShapesMixed",
     .args = Create({"--stock-icon", "pin", "--stock-icon-style", "", "--lat", "100"}),
     .status = 1,
     .err = Exact(kStockIcon)},
    {.name = "CreateLatOutOfRange",
     .args = Create({"--lat", "90.5", "--item-id", "x"}),
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got 90.5\n")},
    {.name = "CreateNaNLongitude",
     .args = Create({"--lng", "NaN"}),
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got NaN\n")},
    {.name = "CreateLinkTypeCaseMatters",
     .args = Create({"--link-type", "URL"}),
     .status = 1,
     .err = Exact("Error: invalid link-type \"URL\" " + kLinkTypes + "\n")},
    {.name = "CreateBadItemType",
     .args = Create({"--item-type", "Bundle"}),
     .status = 1,
     .err = Exact("Error: invalid item-type \"Bundle\" (valid: Collection, CollectionItem, "
                  "Screen, MediaItem)\n")},
    {.name = "CreateItemIDBeforeItemType",
     .args = Create({"--item-type", "Bundle", "--item-id", "nine"}),
     .status = 1,
     .err = Exact("Error: invalid --item-id \"nine\": must be an integer\n")},

    // ---- update ----
    {.name = "UpdateLatAlone",
     .args = {"map-items", "update", "61", "--lat", "41", "--jq", "[.lat, .lng]"},
     .script = kItems,
     .out = Exact("[41,-74.006]\n"),
     .requests = {"PATCH " + kPath + R"(/61 {"lat":41})"}},
    {.name = "UpdateClearIconAndLink",
     .args = {"map-items", "update", "61", "--icon-media-item-id", "0", "--item-type", "",
              "--item-id", "", "--jq", ".item_type"},
     .script = kItems,
     .out = Exact("null\n"),
     .requests = {"PATCH " + kPath +
                  R"(/61 {"icon_media_item_id":null,"item_id":null,"item_type":null})"}},
    {.name = "UpdateEmptyLinkType",
     .args = {"map-items", "update", "61", "--link-type", ""},
     .status = 1,
     .err = Exact("Error: invalid link-type \"\" " + kLinkTypes + "\n")},
    {.name = "UpdateItemIDBeforeLinkType",
     .args = {"map-items", "update", "61", "--link-type", "x", "--item-id", "1.0"},
     .status = 1,
     .err = Exact("Error: invalid --item-id \"1.0\": must be an integer\n")},
    {.name = "UpdateStockIconShapesMixed",
     .args = {"map-items", "update", "61", "--stock-icon-colour", "red", "--stock-icon", "x"},
     .status = 1,
     .err = Exact(kStockIcon)},
    {.name = "UpdateInfiniteLatitude",
     .args = {"map-items", "update", "61", "--lat", "+Inf"},
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got +Inf\n")},
    {.name = "UpdateNothing",
     .args = {"map-items", "update", "61", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields specified to update\"}\n")},
    {.name = "UpdateHasNoParentFlags",
     .args = {"map-items", "update", "61", "--collection-id", "4"},
     .status = 2,
     .err = Exact("Error: unknown flag: --collection-id\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"map-items", "delete", "61", "--lang", "fr"},
     .script = kItems,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE " + kPath + "/61"}},
    {.name = "DeleteJSON",
     .args = {"map-items", "delete", "61", "--json"},
     .script = kItems,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"61\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kPath + "/61"}},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"map-items"},
     .out = Prefix("Manage map items (single-pin attachments to a collection or story "
                   "section)\n\nUsage:\n")},
    {.name = "ListHelp",
     .args = {"map-items", "list", "--help"},
     .out = Prefix("List map items. Without a parent filter the listing is the union of every\n"
                   "item attached to a collection or story section in the calling account.\n"
                   "Pass exactly one of --collection-id or --story-section-id to scope.\n")},
    {.name = "CreateHelpListsTheLinkTypes",
     .args = {"map-items", "create", "--help"},
     .out = Contains("Link behaviour (one of: twitter, whatsapp, wechat, facebook, instagram, "
                     "pinterest, youtube, vimeo, linkedin, tiktok, weibo, bluesky, internal, "
                     "url, email, phone, info_window, live_tours, settings, badges, favourites, "
                     "download, app_rating, search)")},
};

// Value-parameterised fixture with no members of its own; each CommandCase in kCases is one
// parameter.
class MapItems : public ::testing::TestWithParam<CommandCase> {};
// Single test body that hands the whole case to RunCommandCase, so every expectation lives in the
// table and new behaviour is covered by adding an entry.
TEST_P(MapItems, Run) { RunCommandCase(GetParam()); }
// ValuesIn makes one test per array entry. CaseName() is the name generator, and gtest requires
// the generated names to be unique within this instantiation and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MapItems, ::testing::ValuesIn(kCases), CaseName());

}  // namespace map_items_cases
}  // namespace
}  // namespace trovik::testing
