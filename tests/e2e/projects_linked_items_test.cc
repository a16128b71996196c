// `trovik projects linked-items` end to end: list, get, add, update (with the merge of the
// stored settings blocks) and remove against the fake platform.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace projects_linked_items_cases {

// Seeds project 5 with two linked items. Item 21 carries both stored settings blocks, so update
// cases on it show the merge. A new --radius 50 keeps altitude_min 100, geofence_lat 1.5 and
// geofence_lng 2.5. A new --altitude-max 50 is refused against the stored altitude_min 100. Item
// 22 has no stored blocks, so a block flag on it sends only the new value, as in
// UpdateBlockOnItemWithoutStoredSettings. The list cases print the two rows in seed order, 21 then
// 22.
constexpr const char* kSeeded = R"({"seed": {"/api/public/projects/5/linked_items": [
    {"id": 21, "item_type": "Screen", "item_id": 9, "item_name": "Welcome", "item_number": 1,
     "geofence": "gps",
     "gps_settings": {"radius": 25, "geofence_lat": 1.5, "geofence_lng": 2.5,
                      "altitude_min": 100},
     "beacon_settings": {"uuid": "B-1", "major": 3}},
    {"id": 22, "item_type": "MediaItem", "item_id": 4, "item_name": "Audio", "item_number": 2,
     "geofence": "off"}
  ]}})";

// Request-line prefix for creates. It ends in a space because each add case appends its JSON body
// directly after it. In AddEmptyBeaconDistanceSendsNull, an empty --beacon-distance appears there
// as "distance":null.
const std::string kCreate = "POST /api/public/projects/5/linked_items ";
// Prefix for PATCHes of item 21, again with the trailing space before the appended body. Updates
// that only change top-level fields, such as item_number or a repoint, expect this PATCH alone
// with no read.
const std::string kUpdate21 = "PATCH /api/public/projects/5/linked_items/21 ";
// Read of item 21, with no trailing space since a GET carries no body. It is expected before the
// PATCH whenever an update touches a settings block and must merge the stored one. In GetJQ it is
// the only request.
const std::string kGet21 = "GET /api/public/projects/5/linked_items/21";

// Add cases group flags into gps_settings and beacon_settings. With --geofence beacon,
// --geofence-content goes to beacon_settings even alongside --radius 10. Otherwise it goes to the
// beacon block when a beacon flag such as --beacon-major is present, even with --geofence off.
// Failing that, it goes to gps_settings when a gps flag such as --angle is present, and with
// neither it is refused. Updates read the item only when a block flag is set, then send the stored
// block with the new values on top and check the altitude band on the merged values. Repointing
// needs --item-type and --item-id together.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"projects", "linked-items", "list", "5"},
     .script = kSeeded,
     .out = Exact("ID  ITEM_TYPE  ITEM_ID  ITEM_NAME  ITEM_NUMBER  GEOFENCE\n"
                  "21  Screen     9        Welcome    1            gps\n"
                  "22  MediaItem  4        Audio      2            off\n"),
     .requests = {"GET /api/public/projects/5/linked_items"}},
    {.name = "ListPaging",
     .args = {"projects", "linked-items", "list", "5", "--per-page", "1", "--page", "0",
              "--jq", ".[].id"},
     .script = kSeeded,
     .out = Exact("21\n"),
     .err = Prefix("warning: showing 1 of 2 results"),
     .requests = {"GET /api/public/projects/5/linked_items?per_page=1"}},
    {.name = "GetJQ",
     .args = {"projects", "linked-items", "get", "5", "21", "--jq", ".gps_settings.radius"},
     .script = kSeeded,
     .out = Exact("25\n"),
     .requests = {kGet21}},

    // ---- add ----
    {.name = "AddKeypadShortcut",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--item-number", "3", "--quiet"},
     .out = Exact("{\n  \"id\": 1,\n  \"item_id\": 9,\n  \"item_number\": 3,\n"
                  "  \"item_type\": \"Screen\",\n  \"position\": 1\n}\n"),
     .requests = {kCreate + "{\"item_id\":9,\"item_number\":3,\"item_type\":\"Screen\"}"}},
    {.name = "AddGPSGeofence",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Collection", "--item-id",
              "7", "--geofence", "gps", "--radius", "25", "--geofence-lat", "40.7128",
              "--geofence-lng", "-74.006", "--angle", "90", "--altitude-min", "10",
              "--altitude-max", "10", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + "{\"geofence\":\"gps\",\"gps_settings\":{\"altitude_max\":10,"
                            "\"altitude_min\":10,\"angle\":90,\"geofence_lat\":40.7128,"
                            "\"geofence_lng\":-74.006,\"radius\":25},\"item_id\":7,"
                            "\"item_type\":\"Collection\"}"}},
    {.name = "AddBeaconBlock",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "MediaItem", "--item-id",
              "4", "--beacon-uuid", "U-1", "--beacon-major", "1", "--beacon-minor", "2",
              "--beacon-meters", "5", "--beacon-distance", "far", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + "{\"beacon_settings\":{\"distance\":\"far\",\"major\":1,"
                            "\"meters\":5,\"minor\":2,\"uuid\":\"U-1\"},\"item_id\":4,"
                            "\"item_type\":\"MediaItem\"}"}},
    {.name = "AddEmptyBeaconDistanceSendsNull",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--beacon-distance", "", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + "{\"beacon_settings\":{\"distance\":null},\"item_id\":9,"
                            "\"item_type\":\"Screen\"}"}},
    {.name = "AddGeofenceContentFollowsGeofenceMode",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--geofence", "beacon", "--geofence-content", "--radius", "10", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + "{\"beacon_settings\":{\"geofence_content\":true},"
                            "\"geofence\":\"beacon\",\"gps_settings\":{\"radius\":10},"
                            "\"item_id\":9,\"item_type\":\"Screen\"}"}},
    {.name = "AddGeofenceContentPrefersBeaconBlock",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--geofence-content=false", "--radius", "10", "--beacon-major", "1", "--geofence",
              "off", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + "{\"beacon_settings\":{\"geofence_content\":false,\"major\":1},"
                            "\"geofence\":\"off\",\"gps_settings\":{\"radius\":10},"
                            "\"item_id\":9,\"item_type\":\"Screen\"}"}},
    {.name = "AddGeofenceContentFromGPSFlag",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--geofence-content", "--angle", "45", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + "{\"gps_settings\":{\"angle\":45,\"geofence_content\":true},"
                            "\"item_id\":9,\"item_type\":\"Screen\"}"}},
    {.name = "AddGeofenceContentWithoutContext",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--geofence-content"},
     .status = 1,
     .err = Exact("Error: --geofence-content needs a geofence context: also pass --geofence "
                  "gps|beacon (or another gps/beacon flag) so it lands on the right settings\n")},
    {.name = "AddBlankItemType",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "  ", "--item-id", "9"},
     .status = 1,
     .err = Exact("Error: --item-type must not be empty\n")},
    {.name = "AddItemTypeCaseMatters",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "screen", "--item-id", "9"},
     .status = 1,
     .err = Exact("Error: invalid item-type \"screen\" (valid: Screen, Collection, MediaItem)\n")},
    {.name = "AddBadGeofenceMode",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--geofence", "GPS"},
     .status = 1,
     .err = Exact("Error: invalid geofence mode \"GPS\" (valid: off, gps, beacon)\n")},
    {.name = "AddBadBeaconDistance",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--beacon-distance", "farther"},
     .status = 1,
     .err = Exact("Error: invalid beacon distance \"farther\" (valid: near, immediate, far, "
                  "distance)\n")},
    {.name = "AddZeroRadius",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--radius", "0"},
     .status = 1,
     .err = Exact("Error: --radius must be >= 1 (metres); got 0\n")},
    {.name = "AddZeroItemID",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "0"},
     .status = 1,
     .err = Exact("Error: --item-id must be a positive integer\n")},
    {.name = "AddLatitudeOutOfRange",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--geofence-lat", "90.0001"},
     .status = 1,
     .err = Exact("Error: --geofence-lat must be between -90 and 90; got 90.0001\n")},
    {.name = "AddAltitudeBandUpsideDown",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--altitude-min", "11", "--altitude-max", "10"},
     .status = 1,
     .err = Exact("Error: --altitude-min must be <= --altitude-max: an altitude band where min "
                  "exceeds max is impossible (got 11 > 10)\n")},
    {.name = "AddWithoutRequiredFlags",
     .args = {"projects", "linked-items", "add", "5", "--item-type", "Screen"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"item-id\" not set\n")},

    // ---- update ----
    {.name = "UpdateItemNumberOnlyReadsNothing",
     .args = {"projects", "linked-items", "update", "5", "21", "--item-number", "7", "--jq",
              ".item_number"},
     .script = kSeeded,
     .out = Exact("7\n"),
     .requests = {kUpdate21 + "{\"item_number\":7}"}},
    {.name = "UpdateMergesStoredGPSBlock",
     .args = {"projects", "linked-items", "update", "5", "21", "--radius", "50", "--jq",
              ".gps_settings.radius"},
     .script = kSeeded,
     .out = Exact("50\n"),
     .requests = {kGet21, kUpdate21 + "{\"gps_settings\":{\"altitude_min\":100,"
                                      "\"geofence_lat\":1.5,\"geofence_lng\":2.5,"
                                      "\"radius\":50}}"}},
    {.name = "UpdateMergesBothBlocks",
     .args = {"projects", "linked-items", "update", "5", "21", "--geofence", "beacon",
              "--geofence-content", "--angle", "30", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("21\n"),
     .requests = {kGet21, kUpdate21 + "{\"beacon_settings\":{\"geofence_content\":true,"
                                      "\"major\":3,\"uuid\":\"B-1\"},\"geofence\":\"beacon\","
                                      "\"gps_settings\":{\"altitude_min\":100,\"angle\":30,"
                                      "\"geofence_lat\":1.5,\"geofence_lng\":2.5,"
                                      "\"radius\":25}}"}},
    {.name = "UpdateBlockOnItemWithoutStoredSettings",
     .args = {"projects", "linked-items", "update", "5", "22", "--beacon-uuid", "U", "--jq",
              ".beacon_settings"},
     .script = kSeeded,
     .out = Exact("{\"uuid\":\"U\"}\n"),
     .requests = {"GET /api/public/projects/5/linked_items/22",
                  "PATCH /api/public/projects/5/linked_items/22 {\"beacon_settings\":"
                  "{\"uuid\":\"U\"}}"}},
    {.name = "UpdateMergedBandRefused",
     .args = {"projects", "linked-items", "update", "5", "21", "--altitude-max", "50"},
     .script = kSeeded,
     .status = 1,
     .err = Prefix("Error: altitude_min must be <= altitude_max"),
     .requests = {kGet21}},
    {.name = "UpdateRepoint",
     .args = {"projects", "linked-items", "update", "5", "21", "--item-id", "11",
              "--item-type", "Collection", "--jq", "[.item_type, .item_id]"},
     .script = kSeeded,
     .out = Exact("[\"Collection\",11]\n"),
     .requests = {kUpdate21 + "{\"item_id\":11,\"item_type\":\"Collection\"}"}},
    {.name = "UpdateHalfRepoint",
     .args = {"projects", "linked-items", "update", "5", "21", "--item-id", "11"},
     .status = 1,
     .err = Exact("Error: --item-type and --item-id must be set together to repoint a linked "
                  "item\n")},
    {.name = "UpdateItemTypeIsChecked",
     .args = {"projects", "linked-items", "update", "5", "21", "--item-type", "Page",
              "--item-id", "3"},
     .status = 1,
     .err = Exact("Error: invalid item-type \"Page\" (valid: Screen, Collection, MediaItem)\n")},
    {.name = "UpdateNonPositiveItemID",
     .args = {"projects", "linked-items", "update", "5", "21", "--item-id", "-1",
              "--item-type", "Screen"},
     .status = 1,
     .err = Exact("Error: --item-id must be a positive integer\n")},
    {.name = "UpdateOnlyRootFlags",
     .args = {"projects", "linked-items", "update", "5", "21", "--lang", "fr"},
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --item-number)\n")},
    {.name = "UpdateStoredItemMissing",
     .args = {"projects", "linked-items", "update", "5", "99", "--radius", "5"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"GET /api/public/projects/5/linked_items/99"}},

    // ---- remove ----
    {.name = "RemoveHuman",
     .args = {"projects", "linked-items", "remove", "5", "21"},
     .script = kSeeded,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE /api/public/projects/5/linked_items/21"}},
    {.name = "RemoveQuiet",
     .args = {"projects", "linked-items", "remove", "5", "21", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"21\"\n}\n"),
     .requests = {"DELETE /api/public/projects/5/linked_items/21"}},
    {.name = "RemoveNeedsBothIDs",
     .args = {"projects", "linked-items", "remove", "5"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},
};

// Empty fixture shared by the list, get, add, update and remove rows of kCases. In ListPaging,
// --page 0 is not sent, so the request carries only per_page=1. With --jq .[].id that page prints
// 21, and the warning reports 1 of the 2 seeded items.
class ProjectLinkedItems : public ::testing::TestWithParam<CommandCase> {};
// Each row runs through RunCommandCase whole. Among them, RemoveHuman expects the line Removed.
// RemoveQuiet expects a JSON object whose id is the string "21" rather than a number, next to
// "deleted": true.
TEST_P(ProjectLinkedItems, Run) { RunCommandCase(GetParam()); }
// One test per kCases entry under the Cases prefix, with suffixes from CaseName(). GoogleTest
// needs these to be unique within this instantiation and limited to letters, digits and
// underscores, which the CamelCase row names such as UpdateMergesStoredGPSBlock follow.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectLinkedItems, ::testing::ValuesIn(kCases), CaseName());

}  // namespace projects_linked_items_cases
}  // namespace
}  // namespace trovik::testing
