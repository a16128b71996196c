// `trovik collections items` end to end: the requests sent (byte for byte), the geofence blocks
// with their routing and the merge over the stored item on update, the note after a pinless
// stop, the outputs, and the checks that refuse bad input before anything is sent.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace collections_items_cases {

// Collection 42 shows a map; collection 50 does not.
constexpr const char* kMapCollection = R"({"seed": {
  "/api/public/collections": [{"id": 42, "name": "Tour", "map_view_enabled": true},
                              {"id": 50, "name": "List", "map_view_enabled": false,
                               "initial_layout": "default"},
                              {"id": 51, "name": "Layout", "initial_layout": "map"}]}})";

// Item 7 of collection 42 with both geofence blocks stored.
constexpr const char* kStoredItem = R"({"seed": {
  "/api/public/collections/42/collection_items": [
    {"id": 7, "item_type": "Screen", "item_id": 99, "position": 1, "geofence": "gps",
     "gps_settings": {"radius": 50, "geofence_lat": 1.5, "geofence_content": true},
     "beacon_settings": {"uuid": "U-1", "distance": "near", "major": 3}},
    {"id": 8, "item_type": "Collection", "item_id": 12, "position": 2},
    {"id": 9, "item_type": "CollectionItem", "item_id": 5, "position": 3}]}})";

// The trailing space separates the path from the JSON body, which each case appends. For example,
// kAdd + R"({"item_id":99,"item_type":"Screen"})" is the expected request. The bodies in these
// cases have no whitespace, and their keys are in alphabetical order at every level, so
// "beacon_settings" comes before "item_id" and "distance" before "uuid".
const std::string kAdd = "POST /api/public/collections/42/collection_items ";
// There is no trailing space because a GET carries no body. This is item 7 of collection 42, which
// kStoredItem seeds with both geofence blocks. In the update cases this read always comes before
// kPatch in the request list, so the merge works from the stored blocks.
const std::string kReadItem = "GET /api/public/collections/42/collection_items/7";
// The body that follows holds only the fields this run set. For example, "--position 0" gives the
// body {"position":0}. Blocks are sent whole after the merge. Update cases for items 8 or 70 spell
// out their own paths, because this string is fixed to item 7.
const std::string kPatch = "PATCH /api/public/collections/42/collection_items/7 ";

// This is the expected stderr text after a pinless add to collection 42. The collection id is part
// of the message, so the case for collection 51 writes out its own copy. The cases expect this
// note in both human and --json output, while stdout still carries the added item. The em dash is
// part of the expected bytes.
constexpr const char* kNote =
    "note: added an item with no map pin to a map-enabled collection — it won't appear on the "
    "map. Set its location with --lat/--lng here, or 'trovik collections items update 42 "
    "<item-id> --lat <lat> --lng <lng>'.\n";

// This is the human output expected after a successful add with neither --json nor --jq. The
// labels are padded to one column and listed alphabetically. The new item is expected to come back
// with id 1, and EveryFlag's ".id" also yields 1. The position of 1 comes from the reply, because
// none of the requests that use this text send a position.
constexpr const char* kAddedHuman =
    "id:         1\n"
    "item_id:    99\n"
    "item_type:  Screen\n"
    "position:   1\n";

// Builds the argument list for "collections items add 42" and then appends the case's flags in the
// order given. The flags are taken by value, so each case can pass a brace list straight in. Cases
// that add to collections 50 or 51, or that leave the collection out, write their arguments in
// full instead.
std::vector<std::string> Add(std::vector<std::string> flags) {
  std::vector<std::string> args = {"collections", "items", "add", "42"};
  args.insert(args.end(), flags.begin(), flags.end());
  return args;
}

// Builds "collections items update 42 7" plus the case's flags. Item 7 is the only item
// kStoredItem seeds with both gps_settings and beacon_settings, so the merge cases depend on this
// id. Cases for item 8 (no blocks), item 70 (not seeded) or a missing item id write their
// arguments out in full.
std::vector<std::string> Update(std::vector<std::string> flags) {
  std::vector<std::string> args = {"collections", "items", "update", "42", "7"};
  args.insert(args.end(), flags.begin(), flags.end());
  return args;
}

// Each case gives the arguments, an optional script, the expected exit status, stdout and stderr
// matchers, and the exact request list. The script either seeds stored records or routes fixed
// replies. Status 2 marks argument and flag parsing errors, and those cases list no requests.
// Status 1 marks checks and API errors. Paging of 0 drops both query parameters, while page 2 of
// size 2 yields item 9 first. Reorder numbers positions from 1 in the order typed and compares ids
// as integers, so "07" repeats "7". The --quiet output echoes the ids as typed, such as "+9".
const CommandCase kReadRemoveReorder[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"collections", "items", "list", "42"},
     .script = kStoredItem,
     .out = Exact("ID  ITEM_TYPE       ITEM_ID  POSITION\n"
                  "7   Screen          99       1\n"
                  "8   Collection      12       2\n"
                  "9   CollectionItem  5        3\n"),
     .requests = {"GET /api/public/collections/42/collection_items"}},
    {.name = "ListPagingQuery",
     .args = {"collections", "items", "list", "42", "--page", "2", "--per-page", "2", "--json"},
     .script = kStoredItem,
     .out = Prefix("{\n  \"data\": [\n    {\n      \"id\": 9,\n"),
     .requests = {"GET /api/public/collections/42/collection_items?page=2&per_page=2"}},
    {.name = "ListZeroPagingSendsNothing",
     .args = {"collections", "items", "list", "42", "--page", "0", "--per-page", "0", "--jq",
              "length"},
     .script = kStoredItem,
     .out = Exact("3\n"),
     .requests = {"GET /api/public/collections/42/collection_items"}},
    {.name = "ListHasNoSearch",
     .args = {"collections", "items", "list", "42", "--q", "x"},
     .status = 2,
     .err = Exact("Error: unknown flag: --q\n")},
    {.name = "ListNoCollection",
     .args = {"collections", "items", "list"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"collections", "items", "get", "42", "8"},
     .script = kStoredItem,
     .out = Exact("id:         8\n"
                  "item_id:    12\n"
                  "item_type:  Collection\n"
                  "position:   2\n"),
     .requests = {"GET /api/public/collections/42/collection_items/8"}},
    {.name = "GetJQ",
     .args = {"collections", "items", "get", "42", "7", "--jq", ".gps_settings.radius"},
     .script = kStoredItem,
     .out = Exact("50\n"),
     .requests = {kReadItem}},
    {.name = "GetOneID",
     .args = {"collections", "items", "get", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},

    // ---- remove ----
    {.name = "RemoveHuman",
     .args = {"collections", "items", "remove", "42", "8"},
     .script = kStoredItem,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE /api/public/collections/42/collection_items/8"}},
    {.name = "RemoveJSONNamesTheItem",
     .args = {"collections", "items", "remove", "42", "8", "--json", "--lang", "fr"},
     .script = kStoredItem,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"8\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE /api/public/collections/42/collection_items/8"}},
    {.name = "RemoveNotFound",
     .args = {"collections", "items", "remove", "42", "70"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"DELETE /api/public/collections/42/collection_items/70"}},

    // ---- reorder ----
    {.name = "ReorderHuman",
     .args = {"collections", "items", "reorder", "42", "9", "7", "8"},
     .script = kStoredItem,
     .out = Exact("Reordered.\n"),
     .requests = {"POST /api/public/collections/42/collection_items/update_positions "
                  R"({"positions":[{"id":9,"position":1},{"id":7,"position":2},)"
                  R"({"id":8,"position":3}]})"}},
    {.name = "ReorderQuietKeepsTypedOrder",
     .args = {"collections", "items", "reorder", "42", "+9", "7", "--quiet"},
     .script = kStoredItem,
     .out = Exact("{\n  \"ids\": [\n    \"+9\",\n    \"7\"\n  ],\n  \"reordered\": true\n}\n"),
     .requests = {"POST /api/public/collections/42/collection_items/update_positions "
                  R"({"positions":[{"id":9,"position":1},{"id":7,"position":2}]})"}},
    {.name = "ReorderNeedsAnItem",
     .args = {"collections", "items", "reorder", "42"},
     .status = 2,
     .err = Exact("Error: requires at least 2 arg(s), only received 1\n")},
    {.name = "ReorderDuplicateID",
     .args = {"collections", "items", "reorder", "42", "7", "8", "07"},
     .status = 1,
     .err = Exact("Error: duplicate collection item id \"07\" in reorder list: each id may "
                  "appear only once\n")},
    {.name = "ReorderNotAnInteger",
     .args = {"collections", "items", "reorder", "42", "7", "x8"},
     .status = 1,
     .err = Exact("Error: invalid collection item id \"x8\": must be an integer\n")},

    // ---- appears-in ----
    {.name = "AppearsInJQ",
     .args = {"collections", "items", "appears-in", "42", "7", "--jq", ".screens | length"},
     .script = R"({"routes": [{"method": "GET",
                  "path": "/api/public/collections/42/collection_items/7/appears_in",
                  "reply": {"json": {"screens": [{"id": 1}, {"id": 2}]}}}]})",
     .out = Exact("2\n"),
     .requests = {"GET /api/public/collections/42/collection_items/7/appears_in"}},
    {.name = "AppearsInQuiet",
     .args = {"collections", "items", "appears-in", "42", "7", "--quiet"},
     .script = R"({"routes": [{"method": "GET",
                  "path": "/api/public/collections/42/collection_items/7/appears_in",
                  "reply": {"json": {"badges": []}}}]})",
     .out = Exact("{\n  \"badges\": []\n}\n"),
     .requests = {"GET /api/public/collections/42/collection_items/7/appears_in"}},
    {.name = "AppearsInOneID",
     .args = {"collections", "items", "appears-in", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},
};

// This fixture has no members of its own. Each element of kReadRemoveReorder becomes one instance
// of the Run test below, so a failing case is reported under its own name rather than stopping the
// rest of the table.
class CollectionItemsRead : public ::testing::TestWithParam<CommandCase> {};
// All behaviour lives in the table. This body only hands the current case to RunCommandCase, so
// adding a case to kReadRemoveReorder needs no new test code.
TEST_P(CollectionItemsRead, Run) { RunCommandCase(GetParam()); }
// Generated parameter names must be unique within one instantiation and use only letters, digits
// and underscores. The names in this table meet that rule. The same names can still appear in the
// add and update suites, because each suite instantiates separately.
INSTANTIATE_TEST_SUITE_P(Cases, CollectionItemsRead, ::testing::ValuesIn(kReadRemoveReorder),
                         CaseName());

// ---- add ----

const CommandCase kAddCases[] = {
    // The note after a pinless stop: only for a collection that shows a map, before the item.
    {.name = "PinlessOnMapCollectionNotes",
     .args = Add({"--item-type", "Screen", "--item-id", "99"}),
     .script = kMapCollection,
     .out = Exact(kAddedHuman),
     .err = Exact(kNote),
     .requests = {kAdd + R"({"item_id":99,"item_type":"Screen"})",
                  "GET /api/public/collections/42"}},
    {.name = "PinlessNoteInMachineModesToo",
     .args = Add({"--item-type", "Screen", "--item-id", "99", "--json"}),
     .script = kMapCollection,
     .out = Prefix("{\n  \"data\": {\n    \"id\": 1,\n"),
     .err = Exact(kNote),
     .requests = {kAdd + R"({"item_id":99,"item_type":"Screen"})",
                  "GET /api/public/collections/42"}},
    {.name = "PinlessOnMapLayoutCollectionNotes",
     .args = {"collections", "items", "add", "51", "--item-type", "Screen", "--item-id", "99",
              "--jq", ".item_id"},
     .script = kMapCollection,
     .out = Exact("99\n"),
     .err = Exact("note: added an item with no map pin to a map-enabled collection — it won't "
                  "appear on the map. Set its location with --lat/--lng here, or 'trovik "
                  "collections items update 51 <item-id> --lat <lat> --lng <lng>'.\n"),
     .requests = {R"(POST /api/public/collections/51/collection_items {"item_id":99,)"
                  R"("item_type":"Screen"})",
                  "GET /api/public/collections/51"}},
    {.name = "PinlessWithoutMapSaysNothing",
     .args = {"collections", "items", "add", "50", "--item-type", "Collection", "--item-id", "3",
              "--jq", ".item_type"},
     .script = kMapCollection,
     .out = Exact("\"Collection\"\n"),
     .err = Exact(""),
     .requests = {R"(POST /api/public/collections/50/collection_items {"item_id":3,)"
                  R"("item_type":"Collection"})",
                  "GET /api/public/collections/50"}},
    // The item was added; a failed read of the collection changes nothing.
    {.name = "PinlessCollectionReadFailsQuietly",
     .args = Add({"--item-type", "Screen", "--item-id", "99"}),
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/collections/42",
                  "reply": {"status": 500, "json": {"errors": [{"code": 500,
                  "message": "boom"}]}}}]})",
     .out = Exact(kAddedHuman),
     .err = Exact(""),
     .requests = {kAdd + R"({"item_id":99,"item_type":"Screen"})",
                  "GET /api/public/collections/42"}},
    {.name = "WithPinReadsNoCollection",
     .args = Add({"--item-type", "Screen", "--item-id", "+7", "--lat", "48.8584", "--lng",
                  "-2.5", "--jq", ".lat"}),
     .script = kMapCollection,
     .out = Exact("48.8584\n"),
     .err = Exact(""),
     .requests = {kAdd + R"({"item_id":7,"item_type":"Screen","lat":48.8584,"lng":-2.5})"}},
    {.name = "EveryFlag",
     .args = Add({"--item-type", "CollectionItem", "--item-id", "5", "--position", "-1",
                  "--item-number", "-3", "--lat", "90", "--lng", "-180", "--map-pin-icon", "",
                  "--map-pin-style", "star", "--map-pin-colour", "#abc", "--geofence", "off",
                  "--radius", "1", "--geofence-lat", "-90", "--geofence-lng", "180",
                  "--map-layer-id", "0", "--beacon-uuid", "U", "--beacon-major", "0",
                  "--beacon-minor", "-1", "--beacon-distance", "far", "--beacon-meters", "3",
                  "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"distance":"far","major":0,"meters":3,)"
                         R"("minor":-1,"uuid":"U"},"geofence":"off","gps_settings":)"
                         R"({"geofence_lat":-90,"geofence_lng":180,"radius":1},"item_id":5,)"
                         R"("item_number":-3,"item_type":"CollectionItem","lat":90,"lng":-180,)"
                         R"("map_layer_id":null,"map_pin_colour":"#abc","map_pin_icon":"",)"
                         R"("map_pin_style":"star","position":-1})"}},
    {.name = "EmptyItemNumberAndLayer",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--item-number", "",
                  "--map-layer-id", "4", "--lat", "0", "--lng", "0", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"item_id":1,"item_type":"Screen","lat":0,"lng":0,)"
                         R"("map_layer_id":4})"}},
    {.name = "EmptyBeaconDistanceIsNull",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--beacon-distance", "", "--lat",
                  "1", "--lng", "1", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"distance":null},"item_id":1,)"
                         R"("item_type":"Screen","lat":1,"lng":1})"}},

    // Routing of --geofence-content.
    {.name = "ContentAloneGoesToGPS",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--lat", "1", "--lng", "1",
                  "--geofence-content", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"gps_settings":{"geofence_content":true},"item_id":1,)"
                         R"("item_type":"Screen","lat":1,"lng":1})"}},
    {.name = "ContentFollowsBeaconMode",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--lat", "1", "--lng", "1",
                  "--geofence", "beacon", "--radius", "5", "--geofence-content=false", "--jq",
                  ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"geofence_content":false},"geofence":"beacon",)"
                         R"("gps_settings":{"radius":5},"item_id":1,"item_type":"Screen",)"
                         R"("lat":1,"lng":1})"}},
    {.name = "ContentFollowsGPSModeOverBeaconFlags",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--lat", "1", "--lng", "1",
                  "--geofence", "gps", "--beacon-uuid", "U", "--geofence-content", "--jq",
                  ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"uuid":"U"},"geofence":"gps",)"
                         R"("gps_settings":{"geofence_content":true},"item_id":1,)"
                         R"("item_type":"Screen","lat":1,"lng":1})"}},
    {.name = "ContentWithOnlyBeaconFlagsGoesToBeacon",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--lat", "1", "--lng", "1",
                  "--beacon-uuid", "U", "--geofence-content", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"geofence_content":true,"uuid":"U"},)"
                         R"("item_id":1,"item_type":"Screen","lat":1,"lng":1})"}},
    {.name = "ContentWithBothBlocksGoesToGPS",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--lat", "1", "--lng", "1",
                  "--beacon-uuid", "U", "--radius", "9", "--geofence", "off",
                  "--geofence-content", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"uuid":"U"},"geofence":"off",)"
                         R"("gps_settings":{"geofence_content":true,"radius":9},"item_id":1,)"
                         R"("item_type":"Screen","lat":1,"lng":1})"}},

    // ---- add: checks, in order; nothing is sent ----
    {.name = "MissingRequiredFlags",
     .args = Add({"--position", "1"}),
     .status = 1,
     .err = Exact("Error: required flag(s) \"item-id\", \"item-type\" not set\n")},
    {.name = "BadGeofenceModeFirst",
     .args = Add({"--item-type", "x", "--item-id", "x", "--geofence", "GPS", "--map-pin-colour",
                  "red"}),
     .status = 1,
     .err = Exact("Error: invalid geofence mode \"GPS\" (valid: off, gps, beacon)\n")},
    {.name = "BadPinColourBeforeRadius",
     .args = Add({"--item-type", "x", "--item-id", "x", "--map-pin-colour", "#ABCD", "--radius",
                  "0"}),
     .status = 1,
     .err = Exact("Error: invalid map pin colour \"#ABCD\" (must be a CSS hex code like "
                  "\"#FF0000\" or \"FF0000\", or \"default\" to reset)\n")},
    {.name = "RadiusZeroBeforeCoordinates",
     .args = Add({"--item-type", "x", "--item-id", "x", "--radius", "0", "--lat", "91"}),
     .status = 1,
     .err = Exact("Error: --radius must be >= 1 (metres); got 0\n")},
    {.name = "RadiusNegative",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--radius", "-5"}),
     .status = 1,
     .err = Exact("Error: --radius must be >= 1 (metres); got -5\n")},
    {.name = "LatOutOfRangeBeforeTogether",
     .args = Add({"--item-type", "x", "--item-id", "x", "--lat", "90.0001"}),
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got 90.0001\n")},
    {.name = "LngNaN",
     .args = Add({"--item-type", "Screen", "--item-id", "1", "--lat", "1", "--lng", "NaN"}),
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got NaN\n")},
    {.name = "LatWithoutLng",
     .args = Add({"--item-type", "x", "--item-id", "x", "--lat", "10", "--geofence-lat", "100"}),
     .status = 1,
     .err = Exact("Error: --lat and --lng must be set together: a coordinate needs both halves (a "
                  "half-set pair stores a pin at an incomplete location)\n")},
    {.name = "GeofenceLatOutOfRange",
     .args = Add({"--item-type", "x", "--item-id", "x", "--geofence-lat", "-90.5",
                  "--beacon-distance", "x"}),
     .status = 1,
     .err = Exact("Error: --geofence-lat must be between -90 and 90; got -90.5\n")},
    {.name = "GeofenceLngOutOfRange",
     .args = Add({"--item-type", "x", "--item-id", "x", "--geofence-lng", "181"}),
     .status = 1,
     .err = Exact("Error: --geofence-lng must be between -180 and 180; got 181\n")},
    {.name = "BadBeaconDistanceBeforeItemType",
     .args = Add({"--item-type", " ", "--item-id", "x", "--beacon-distance", "farther"}),
     .status = 1,
     .err = Exact("Error: invalid beacon distance \"farther\" (valid: near, immediate, far, "
                  "distance)\n")},
    {.name = "BlankItemType",
     .args = Add({"--item-type", " \t", "--item-id", "x"}),
     .status = 1,
     .err = Exact("Error: --item-type must not be empty\n")},
    {.name = "ItemTypeCaseMatters",
     .args = Add({"--item-type", "screen", "--item-id", "x"}),
     .status = 1,
     .err = Exact("Error: invalid item-type \"screen\" (valid: Collection, Screen, "
                  "CollectionItem)\n")},
    {.name = "ItemTypeNotTrimmedForTheList",
     .args = Add({"--item-type", " Screen", "--item-id", "1"}),
     .status = 1,
     .err = Exact("Error: invalid item-type \" Screen\" (valid: Collection, Screen, "
                  "CollectionItem)\n")},
    {.name = "ItemIDNotAnInteger",
     .args = Add({"--item-type", "Screen", "--item-id", "abc"}),
     .status = 1,
     .err = Exact("Error: invalid --item-id \"abc\": must be an integer\n")},
    {.name = "ItemIDEmpty",
     .args = Add({"--item-type", "Screen", "--item-id", ""}),
     .status = 1,
     .err = Exact("Error: invalid --item-id \"\": must be an integer\n")},
    {.name = "ItemIDZero",
     .args = Add({"--item-type", "Screen", "--item-id", "0"}),
     .status = 1,
     .err = Exact("Error: --item-id must be a positive integer\n")},
    {.name = "ItemIDNegative",
     .args = Add({"--item-type", "Screen", "--item-id", "-4", "--json"}),
     .status = 1,
     .err = Exact("{\"error\":\"--item-id must be a positive integer\"}\n")},
    {.name = "ItemNumberNotAnInteger",
     .args = Add({"--item-type", "Screen", "--item-id", "4", "--item-number", "1A"}),
     .status = 1,
     .err = Exact("Error: invalid --item-number \"1A\": must be an integer\n")},
    {.name = "PinColourNamedRefused",
     .args = Add({"--item-type", "Screen", "--item-id", "4", "--map-pin-colour", "Default"}),
     .status = 1,
     .err = Prefix("Error: invalid map pin colour \"Default\" (must be")},
    {.name = "AddNoCollection",
     .args = {"collections", "items", "add", "--item-type", "Screen", "--item-id", "4"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "AddAPIErrorNoNote",
     .args = Add({"--item-type", "Screen", "--item-id", "4"}),
     .script = R"({"routes": [{"method": "POST",
                  "path": "/api/public/collections/42/collection_items",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "Item not found"}]}}}]})",
     .status = 1,
     .err = Exact("Error: API error 422: Item not found\n"),
     .requests = {kAdd + R"({"item_id":4,"item_type":"Screen"})"}},
};

// The add cases are checked in this suite. The note appears only when no --lat/--lng was given and
// the collection shows a map, either through map_view_enabled true (42) or initial_layout "map"
// (51). Collection 50 has map_view_enabled false and gets no note. A pinless add that succeeds is
// followed by a GET of the collection. When both --lat and --lng are set, that read is skipped. A
// failed read leaves the output unchanged and prints no note, and an add that the API rejects
// makes no read at all.
class CollectionItemsAdd : public ::testing::TestWithParam<CommandCase> {};
// Each add case runs through RunCommandCase as it stands. The checks run in the order the cases
// show: required flags, geofence mode, pin colour, radius, coordinate ranges, the lat/lng pair,
// geofence coordinates, beacon distance, blank item type, item type list, item id, then item
// number. That is why a case such as BadGeofenceModeFirst can also carry a bad colour and still
// expect only the mode error.
TEST_P(CollectionItemsAdd, Run) { RunCommandCase(GetParam()); }
// --geofence-content goes to gps_settings when it is the only geofence flag, when --geofence is
// gps, or when radius and beacon flags are both present without beacon mode. It goes to
// beacon_settings with --geofence beacon or when only beacon flags are present. For example,
// "--beacon-uuid U --geofence-content" sends beacon_settings {"geofence_content":true,"uuid":"U"}.
// An empty --item-number is dropped, --map-layer-id 0 and an empty --beacon-distance are sent as
// null, an empty --map-pin-icon is sent as "", and "+7" is sent as 7.
INSTANTIATE_TEST_SUITE_P(Cases, CollectionItemsAdd, ::testing::ValuesIn(kAddCases), CaseName());

// ---- update ----

const CommandCase kUpdateCases[] = {
    // Only the touched block is read back and merged; the other is not sent.
    {.name = "RadiusMergedOverStoredGPS",
     .args = Update({"--radius", "75", "--jq", ".gps_settings"}),
     .script = kStoredItem,
     .out = Exact(R"({"geofence_content":true,"geofence_lat":1.5,"radius":75})"
                  "\n"),
     .requests = {kReadItem,
                  kPatch + R"({"gps_settings":{"geofence_content":true,"geofence_lat":1.5,)"
                           R"("radius":75}})"}},
    {.name = "EmptyBeaconDistanceMergedAsNull",
     .args = Update({"--beacon-distance", "", "--beacon-meters", "4", "--jq", ".id"}),
     .script = kStoredItem,
     .out = Exact("7\n"),
     .requests = {kReadItem,
                  kPatch + R"({"beacon_settings":{"distance":null,"major":3,"meters":4,)"
                           R"("uuid":"U-1"}})"}},
    {.name = "BothBlocksMergedWithOneRead",
     .args = Update({"--geofence-lng", "2.25", "--beacon-uuid", "U-2", "--geofence", "beacon",
                     "--geofence-content=false", "--jq", ".id"}),
     .script = kStoredItem,
     .out = Exact("7\n"),
     .requests = {kReadItem,
                  kPatch + R"({"beacon_settings":{"distance":"near","geofence_content":false,)"
                           R"("major":3,"uuid":"U-2"},"geofence":"beacon","gps_settings":)"
                           R"({"geofence_content":true,"geofence_lat":1.5,"geofence_lng":2.25,)"
                           R"("radius":50}})"}},
    // Routing looks at this run's flags only, not at the stored mode.
    {.name = "ContentAloneGoesToGPS",
     .args = Update({"--geofence-content=false", "--jq", ".id"}),
     .script = kStoredItem,
     .out = Exact("7\n"),
     .requests = {kReadItem,
                  kPatch + R"({"gps_settings":{"geofence_content":false,"geofence_lat":1.5,)"
                           R"("radius":50}})"}},
    {.name = "StoredItemWithoutBlocks",
     .args = {"collections", "items", "update", "42", "8", "--beacon-major", "2", "--jq",
              ".beacon_settings"},
     .script = kStoredItem,
     .out = Exact(R"({"major":2})"
                  "\n"),
     .requests = {"GET /api/public/collections/42/collection_items/8",
                  R"(PATCH /api/public/collections/42/collection_items/8 )"
                  R"({"beacon_settings":{"major":2}})"}},
    {.name = "StoredBlockNotAnObject",
     .args = Update({"--radius", "5", "--jq", ".gps_settings"}),
     .script = R"({"seed": {"/api/public/collections/42/collection_items": [
                    {"id": 7, "gps_settings": null, "beacon_settings": "x"}]}})",
     .out = Exact(R"({"radius":5})"
                  "\n"),
     .requests = {kReadItem, kPatch + R"({"gps_settings":{"radius":5}})"}},
    {.name = "PositionZeroReadsNothing",
     .args = Update({"--position", "0"}),
     .script = kStoredItem,
     .out = Exact("geofence:   gps\n"
                  "id:         7\n"
                  "item_id:    99\n"
                  "item_type:  Screen\n"
                  "position:   0\n"
                  "beacon_settings:\n"
                  "  distance: near\n"
                  "  major: 3\n"
                  "  uuid: U-1\n"
                  "gps_settings:\n"
                  "  geofence_content: true\n"
                  "  geofence_lat: 1.5\n"
                  "  radius: 50\n"),
     .requests = {kPatch + R"({"position":0})"}},
    {.name = "TopLevelFieldsOnly",
     .args = Update({"--lat", "-33.9", "--map-pin-colour", "default", "--map-layer-id", "-1",
                     "--item-number", "+12", "--geofence", "", "--map-pin-icon", "pin",
                     "--quiet"}),
     .script = R"({"seed": {"/api/public/collections/42/collection_items": [{"id": 7}]}})",
     .out = Exact("{\n"
                  "  \"geofence\": \"\",\n"
                  "  \"id\": 7,\n"
                  "  \"item_number\": 12,\n"
                  "  \"lat\": -33.9,\n"
                  "  \"map_layer_id\": null,\n"
                  "  \"map_pin_colour\": \"default\",\n"
                  "  \"map_pin_icon\": \"pin\",\n"
                  "  \"position\": 1\n"
                  "}\n"),
     .requests = {kPatch + R"({"geofence":"","item_number":12,"lat":-33.9,"map_layer_id":null,)"
                           R"("map_pin_colour":"default","map_pin_icon":"pin"})"}},
    {.name = "UpdateHasNoItemFlags",
     .args = Update({"--item-type", "Screen"}),
     .status = 2,
     .err = Exact("Error: unknown flag: --item-type\n")},

    // ---- update: checks; nothing is sent ----
    {.name = "NothingGiven",
     .args = Update({}),
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --position)\n")},
    {.name = "OnlyAnEmptyItemNumber",
     .args = Update({"--item-number", "", "--lang", "fr"}),
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --position)\n")},
    {.name = "ItemNumberNotAnInteger",
     .args = Update({"--item-number", "1.5", "--radius", "3"}),
     .status = 1,
     .err = Exact("Error: invalid --item-number \"1.5\": must be an integer\n")},
    {.name = "BadGeofenceMode",
     .args = Update({"--geofence", "wifi", "--map-pin-colour", "red"}),
     .status = 1,
     .err = Exact("Error: invalid geofence mode \"wifi\" (valid: off, gps, beacon)\n")},
    {.name = "BadPinColour",
     .args = Update({"--map-pin-colour", "#GGGGGG", "--radius", "0"}),
     .status = 1,
     .err = Prefix("Error: invalid map pin colour \"#GGGGGG\"")},
    {.name = "RadiusZero",
     .args = Update({"--radius", "0", "--lat", "100"}),
     .status = 1,
     .err = Exact("Error: --radius must be >= 1 (metres); got 0\n")},
    {.name = "LatOutOfRange",
     .args = Update({"--lat", "-91", "--geofence-lng", "200"}),
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got -91\n")},
    {.name = "GeofenceLngOutOfRange",
     .args = Update({"--geofence-lng", "200", "--beacon-distance", "x"}),
     .status = 1,
     .err = Exact("Error: --geofence-lng must be between -180 and 180; got 200\n")},
    {.name = "BadBeaconDistance",
     .args = Update({"--beacon-distance", "Near"}),
     .status = 1,
     .err = Exact("Error: invalid beacon distance \"Near\" (valid: near, immediate, far, "
                  "distance)\n")},
    // A failed read of the stored item ends the run before any write.
    {.name = "ReadFailsNoPatch",
     .args = {"collections", "items", "update", "42", "70", "--radius", "5"},
     .script = kStoredItem,
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"GET /api/public/collections/42/collection_items/70"}},
    {.name = "OneID",
     .args = {"collections", "items", "update", "42", "--position", "1"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},
};

// An update reads the stored item only when a gps or beacon flag was given. The touched block then
// goes out as the stored fields overlaid with this run's values. For example, stored radius 50
// with "--radius 75" sends radius 75, keeping geofence_content true and geofence_lat 1.5. The
// untouched block is left out unless both blocks were touched, and then a single GET serves both.
// A stored block that is null or not an object counts as empty. Top-level flags alone send a PATCH
// with no read.
class CollectionItemsUpdate : public ::testing::TestWithParam<CommandCase> {};
// In the update suite, a failed GET of the stored item ends the run with status 1, and no PATCH is
// listed. No flags, or only an empty --item-number, is refused before anything is sent. Here
// --map-layer-id -1 becomes null, and "+12" becomes 12. --item-type is not an update flag, so it
// fails as an unknown flag with status 2.
TEST_P(CollectionItemsUpdate, Run) { RunCommandCase(GetParam()); }
// Some names repeat across suites, such as ContentAloneGoesToGPS and ItemNumberNotAnInteger in
// both add and update. This is allowed because uniqueness is only required within one
// instantiation. Within kUpdateCases itself, each name must still be distinct.
INSTANTIATE_TEST_SUITE_P(Cases, CollectionItemsUpdate, ::testing::ValuesIn(kUpdateCases),
                         CaseName());

}  // namespace collections_items_cases
}  // namespace
}  // namespace trovik::testing
