// `trovik badge-groups badges triggers` end to end: list, get, add (the body of each trigger
// type), update (one read of the stored trigger, then one write carrying only the touched
// settings blocks, merged) and remove, against the fake platform.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace badge_groups_triggers_cases {

// Trigger 3 is a gps trigger that also holds a beacon block; trigger 4 a screen trigger with no
// settings at all.
constexpr const char* kSeeded = R"({"seed": {"/api/public/badge_groups/42/badges/7/triggers": [
    {"id": 3, "trigger_type": "gps", "geofence": "gps",
     "gps_settings": {"radius": 25, "geofence_lat": 48.85, "geofence_lng": 2.35,
                      "altitude_min": 100},
     "beacon_settings": {"uuid": "B-1", "major": 3, "distance": "near"}},
    {"id": 4, "trigger_type": "screen", "geofence": "off", "triggerable_type": "Screen",
     "triggerable_id": 9}
  ]}})";

// The route of badge 7 in group 42, the same key kSeeded stores its triggers under, so get, update
// and remove of ids 3 and 4 find the seeded rows; every expected request below is built from it.
const std::string kTriggers = "/api/public/badge_groups/42/badges/7/triggers";
// Write expectations end in a space and the case appends its JSON body, as in kAdd +
// {"trigger_type":"off"}; the expected bodies list keys in alphabetical order, nested blocks
// included, so beacon_settings precedes gps_settings and trigger_type.
const std::string kAdd = "POST " + kTriggers + " ";
// The read an update makes before writing when it touches gps_settings or beacon_settings; update
// cases that touch neither block expect no GET. It has no trailing space because a read carries no
// body.
const std::string kGet3 = "GET " + kTriggers + "/3";
// Write to trigger 3, the gps trigger that also stores a beacon block, so its cases show which
// stored keys are merged into the write and which block is left out.
const std::string kUpdate3 = "PATCH " + kTriggers + "/3 ";
// Read of trigger 4, which stores no settings block; BlockOnATriggerWithoutStoredSettings expects
// this read and then a gps_settings block holding only the flags it passed.
const std::string kGet4 = "GET " + kTriggers + "/4";
// Write to trigger 4; the cases that change only its trigger type or target expect this PATCH
// alone.
const std::string kUpdate4 = "PATCH " + kTriggers + "/4 ";

// Shared by the add case ContentWithoutContext and the update case ContentAlone. On add,
// --trigger-type screen gives no context but a gps or beacon flag does. On update,
// --geofence-content alone fails with status 1 and no request, even though trigger 3 stores both
// blocks.
const std::string kNoContext =
    "Error: --geofence-content needs a geofence context: also pass --trigger-type gps|beacon (or "
    "another gps/beacon flag) so it lands on the right settings\n";

// list takes exactly the group and badge ids and get adds the trigger id; a wrong count or the
// unknown --q exits with status 2 and sends no request. In the human table the gps trigger, which
// has no triggerable fields, shows "-" in those columns. ListPaging sends page=2&per_page=1 and
// gets back only trigger 4, so --jq .[].id prints 4. remove sends a bare DELETE whatever --lang
// says, and its --json output gives the id as the string "3" beside deleted true and meta null.
const CommandCase kReads[] = {
    {.name = "ListHuman",
     .args = {"badge-groups", "badges", "triggers", "list", "42", "7"},
     .script = kSeeded,
     .out = Exact("ID  TRIGGER_TYPE  GEOFENCE  TRIGGERABLE_TYPE  TRIGGERABLE_ID\n"
                  "3   gps           gps       -                 -\n"
                  "4   screen        off       Screen            9\n"),
     .requests = {"GET " + kTriggers}},
    {.name = "ListPaging",
     .args = {"badge-groups", "badges", "triggers", "list", "42", "7", "--page", "2",
              "--per-page", "1", "--jq", ".[].id"},
     .script = kSeeded,
     .out = Exact("4\n"),
     .requests = {"GET " + kTriggers + "?page=2&per_page=1"}},
    {.name = "ListHasNoSearch",
     .args = {"badge-groups", "badges", "triggers", "list", "42", "7", "--q", "gps"},
     .status = 2,
     .err = Exact("Error: unknown flag: --q\n")},
    {.name = "ListNeedsBothIDs",
     .args = {"badge-groups", "badges", "triggers", "list", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},
    {.name = "GetJQ",
     .args = {"badge-groups", "badges", "triggers", "get", "42", "7", "3", "--jq",
              ".gps_settings.radius"},
     .script = kSeeded,
     .out = Exact("25\n"),
     .requests = {kGet3}},
    {.name = "GetNeedsThreeIDs",
     .args = {"badge-groups", "badges", "triggers", "get", "42", "7"},
     .status = 2,
     .err = Exact("Error: accepts 3 arg(s), received 2\n")},

    // ---- remove: always the whole trigger ----
    {.name = "RemoveHumanIgnoresLang",
     .args = {"badge-groups", "badges", "triggers", "remove", "42", "7", "3", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE " + kTriggers + "/3"}},
    {.name = "RemoveJSON",
     .args = {"badge-groups", "badges", "triggers", "remove", "42", "7", "3", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"3\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kTriggers + "/3"}},
};

// An empty fixture: each case is run by RunCommandCase alone, so adding a read case means only
// adding an element to kReads.
class BadgeTriggerReads : public ::testing::TestWithParam<CommandCase> {};
// The single test body, run once per parameter.
TEST_P(BadgeTriggerReads, Run) { RunCommandCase(GetParam()); }
// ValuesIn turns each kReads element into its own instance, and CaseName() supplies the instance
// name.
INSTANTIATE_TEST_SUITE_P(Cases, BadgeTriggerReads, ::testing::ValuesIn(kReads), CaseName());

// Add cases run without a seed, and each POST comes back with id 1 and position 1. The body
// follows the trigger type: off sends only trigger_type, screen and quiz_question put
// triggerable_id and triggerable_type at the top level, gps flags go into gps_settings and beacon
// flags into beacon_settings. An empty --beacon-distance is sent as null. --geofence-content goes
// to the block of the trigger type when that is gps or beacon. Otherwise it goes to the block
// another flag opened, and to beacon_settings when both are open, as ContentPrefersTheBeaconBlock
// shows with --radius 10 and --beacon-uuid U.
const CommandCase kAdds[] = {
    // ---- the body of each trigger type ----
    {.name = "Off",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "off",
              "--quiet"},
     .out = Exact("{\n  \"id\": 1,\n  \"position\": 1,\n  \"trigger_type\": \"off\"\n}\n"),
     .requests = {kAdd + R"({"trigger_type":"off"})"}},
    {.name = "Screen",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "screen",
              "--triggerable-type", "Screen", "--triggerable-id", "9", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"trigger_type":"screen","triggerable_id":9,)"
                         R"("triggerable_type":"Screen"})"}},
    {.name = "QuizQuestion",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type",
              "quiz_question", "--triggerable-type", "QuizQuestion", "--triggerable-id", "5",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"trigger_type":"quiz_question","triggerable_id":5,)"
                         R"("triggerable_type":"QuizQuestion"})"}},
    {.name = "GPS",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "gps",
              "--radius", "25", "--geofence-lat", "48.853", "--geofence-lng", "2.3499",
              "--angle", "90", "--altitude-min", "10", "--altitude-max", "10", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"gps_settings":{"altitude_max":10,"altitude_min":10,"angle":90,)"
                         R"("geofence_lat":48.853,"geofence_lng":2.3499,"radius":25},)"
                         R"("trigger_type":"gps"})"}},
    {.name = "Beacon",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "beacon",
              "--beacon-uuid", "U-1", "--beacon-major", "1", "--beacon-minor", "2",
              "--beacon-distance", "near", "--beacon-meters", "5", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"distance":"near","major":1,"meters":5,)"
                         R"("minor":2,"uuid":"U-1"},"trigger_type":"beacon"})"}},
    {.name = "BeaconEmptyDistanceSendsNull",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "beacon",
              "--beacon-uuid", "U-1", "--beacon-distance", "", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"distance":null,"uuid":"U-1"},)"
                         R"("trigger_type":"beacon"})"}},
    {.name = "Human",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "gps",
              "--radius", "25"},
     .out = Exact("id:            1\n"
                  "position:      1\n"
                  "trigger_type:  gps\n"
                  "gps_settings:\n"
                  "  radius: 25\n"),
     .requests = {kAdd + R"({"gps_settings":{"radius":25},"trigger_type":"gps"})"}},

    // ---- where --geofence-content lands ----
    {.name = "ContentWithoutContext",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "screen",
              "--geofence-content"},
     .status = 1,
     .err = Exact(kNoContext)},
    {.name = "ContentFollowsABeaconFlag",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "screen",
              "--geofence-content", "--beacon-uuid", "U", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"geofence_content":true,"uuid":"U"},)"
                         R"("trigger_type":"screen"})"}},
    {.name = "ContentFollowsAGPSFlag",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "screen",
              "--geofence-content", "--radius", "10", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"gps_settings":{"geofence_content":true,"radius":10},)"
                         R"("trigger_type":"screen"})"}},
    {.name = "ContentPrefersTheBeaconBlock",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "screen",
              "--geofence-content", "--radius", "10", "--beacon-uuid", "U", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"geofence_content":true,"uuid":"U"},)"
                         R"("gps_settings":{"radius":10},"trigger_type":"screen"})"}},
    {.name = "ContentFollowsTheTriggerType",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "gps",
              "--geofence-content=false", "--beacon-uuid", "U", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"beacon_settings":{"uuid":"U"},)"
                         R"("gps_settings":{"geofence_content":false},"trigger_type":"gps"})"}},

    // ---- checks, in order; nothing is sent ----
    {.name = "WithoutTriggerType",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--radius", "5"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"trigger-type\" not set\n")},
    {.name = "BlankTriggerType",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", " "},
     .status = 1,
     .err = Exact("Error: --trigger-type must not be empty\n")},
    {.name = "TriggerTypeBeforeEverythingElse",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "GPS",
              "--triggerable-type", "screen", "--radius", "0", "--geofence-lat", "91"},
     .status = 1,
     .err = Exact("Error: invalid trigger type \"GPS\" (valid: off, quiz_question, screen, gps, "
                  "beacon)\n")},
    {.name = "TriggerableTypeBeforeBeaconDistance",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "screen",
              "--triggerable-type", "screen", "--beacon-distance", "close"},
     .status = 1,
     .err = Exact("Error: invalid triggerable type \"screen\" (valid: QuizQuestion, Screen)\n")},
    {.name = "BeaconDistanceBeforeRadius",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "beacon",
              "--beacon-distance", "Far", "--radius", "0"},
     .status = 1,
     .err = Exact("Error: invalid beacon distance \"Far\" (valid: near, immediate, far, "
                  "distance)\n")},
    {.name = "RadiusBeforeTheBeaconRequirement",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "beacon",
              "--radius", "0"},
     .status = 1,
     .err = Exact("Error: --radius must be >= 1 (metres); got 0\n")},
    {.name = "BeaconWithoutDistance",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "beacon",
              "--beacon-uuid", "U", "--beacon-major", "1", "--beacon-minor", "2",
              "--geofence-lat", "91"},
     .status = 1,
     .err = Exact("Error: beacon triggers require --beacon-distance (one of: near, immediate, "
                  "far, distance)\n")},
    {.name = "GeofenceLatitudeOutOfRange",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "gps",
              "--geofence-lng", "181", "--geofence-lat", "-90.5"},
     .status = 1,
     .err = Exact("Error: --geofence-lat must be between -90 and 90; got -90.5\n")},
    {.name = "AltitudeBandUpsideDown",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "7", "--trigger-type", "gps",
              "--altitude-min", "20", "--altitude-max", "10", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"--altitude-min must be \\u003c= --altitude-max: an altitude band "
                  "where min exceeds max is impossible (got 20 \\u003e 10)\"}\n")},
    {.name = "NeedsBothIDs",
     .args = {"badge-groups", "badges", "triggers", "add", "42", "--trigger-type", "off"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},
};

class BadgeTriggerAdd : public ::testing::TestWithParam<CommandCase> {};
// The single test body, run once per add case.
TEST_P(BadgeTriggerAdd, Run) { RunCommandCase(GetParam()); }
// Each kAdds element becomes one instance named by CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, BadgeTriggerAdd, ::testing::ValuesIn(kAdds), CaseName());

// Update cases send only the fields given. Clearing the target uses --triggerable-id 0 and
// --triggerable-type "", both sent as null. --trigger-type "" is sent as an empty string rather
// than refused as on add. A beacon trigger type without --beacon-distance is accepted here, unlike
// on add. Changing only the trigger type touches no block, so TurnedOffSendsNoBlock still prints
// the stored radius 25 after the write.
const CommandCase kUpdates[] = {
    // ---- no settings block: no read ----
    {.name = "TargetOnlyReadsNothing",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "4", "--triggerable-id",
              "11", "--jq", ".triggerable_id"},
     .script = kSeeded,
     .out = Exact("11\n"),
     .requests = {kUpdate4 + R"({"triggerable_id":11})"}},
    {.name = "TargetCleared",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "4", "--triggerable-id",
              "0", "--triggerable-type", "", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("4\n"),
     .requests = {kUpdate4 + R"({"triggerable_id":null,"triggerable_type":null})"}},
    {.name = "EmptyTriggerTypeIsSent",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "4", "--trigger-type",
              "", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("4\n"),
     .requests = {kUpdate4 + R"({"trigger_type":""})"}},
    {.name = "RetypedAsAQuizQuestionReadsNothing",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "4", "--trigger-type",
              "quiz_question", "--triggerable-type", "QuizQuestion", "--triggerable-id", "5",
              "--jq", ".triggerable_type"},
     .script = kSeeded,
     .out = Exact("\"QuizQuestion\"\n"),
     .requests = {kUpdate4 + R"({"trigger_type":"quiz_question","triggerable_id":5,)"
                             R"("triggerable_type":"QuizQuestion"})"}},
    // Turning a location trigger off touches no block: the stored ones are neither read nor sent.
    {.name = "TurnedOffSendsNoBlock",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--trigger-type",
              "off", "--jq", ".gps_settings.radius"},
     .script = kSeeded,
     .out = Exact("25\n"),
     .requests = {kUpdate3 + R"({"trigger_type":"off"})"}},

    // ---- a settings block: one read, then one write of the touched blocks merged ----
    {.name = "GPSRadiusKeepsTheStoredGPSKeysOnly",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--radius", "50",
              "--jq", ".gps_settings.radius"},
     .script = kSeeded,
     .out = Exact("50\n"),
     .requests = {kGet3, kUpdate3 + R"({"gps_settings":{"altitude_min":100,"geofence_lat":48.85,)"
                                    R"("geofence_lng":2.35,"radius":50}})"}},
    {.name = "BeaconMinorKeepsTheStoredBeaconKeysOnly",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--beacon-minor",
              "4", "--trigger-type", "beacon", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("3\n"),
     .requests = {kGet3, kUpdate3 + R"({"beacon_settings":{"distance":"near","major":3,)"
                                    R"("minor":4,"uuid":"B-1"},"trigger_type":"beacon"})"}},
    {.name = "BothBlocksOneReadOneWrite",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--radius", "30",
              "--beacon-distance", "", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"beacon_settings\": {\n"
                  "    \"distance\": null,\n"
                  "    \"major\": 3,\n"
                  "    \"uuid\": \"B-1\"\n"
                  "  },\n"
                  "  \"geofence\": \"gps\",\n"
                  "  \"gps_settings\": {\n"
                  "    \"altitude_min\": 100,\n"
                  "    \"geofence_lat\": 48.85,\n"
                  "    \"geofence_lng\": 2.35,\n"
                  "    \"radius\": 30\n"
                  "  },\n"
                  "  \"id\": 3,\n"
                  "  \"position\": 1,\n"
                  "  \"trigger_type\": \"gps\"\n"
                  "}\n"),
     .requests = {kGet3, kUpdate3 + R"({"beacon_settings":{"distance":null,"major":3,)"
                                    R"("uuid":"B-1"},"gps_settings":{"altitude_min":100,)"
                                    R"("geofence_lat":48.85,"geofence_lng":2.35,"radius":30}})"}},
    {.name = "BlockOnATriggerWithoutStoredSettings",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "4", "--trigger-type",
              "gps", "--radius", "20", "--geofence-lat", "1", "--geofence-lng", "2", "--jq",
              ".trigger_type"},
     .script = kSeeded,
     .out = Exact("\"gps\"\n"),
     .requests = {kGet4, kUpdate4 + R"({"gps_settings":{"geofence_lat":1,"geofence_lng":2,)"
                                    R"("radius":20},"trigger_type":"gps"})"}},
    {.name = "ContentWithTheTypeLandsInTheMergedGPSBlock",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--trigger-type",
              "gps", "--geofence-content", "--jq", ".gps_settings.geofence_content"},
     .script = kSeeded,
     .out = Exact("true\n"),
     .requests = {kGet3, kUpdate3 + R"({"gps_settings":{"altitude_min":100,)"
                                    R"("geofence_content":true,"geofence_lat":48.85,)"
                                    R"("geofence_lng":2.35,"radius":25},"trigger_type":"gps"})"}},
    {.name = "StoredAltitudeMakesTheMergedBandImpossible",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--altitude-max",
              "50"},
     .script = kSeeded,
     .status = 1,
     .err = Exact("Error: altitude_min must be <= altitude_max: an altitude band where min "
                  "exceeds max is impossible (got 100 > 50)\n"),
     .requests = {kGet3}},
    {.name = "StoredTriggerMissing",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "99", "--radius", "5"},
     .script = kSeeded,
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"GET " + kTriggers + "/99"}},

    // ---- checks; nothing is sent ----
    {.name = "ContentAlone",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3",
              "--geofence-content"},
     .status = 1,
     .err = Exact(kNoContext)},
    {.name = "ZeroRadius",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--radius", "0"},
     .status = 1,
     .err = Exact("Error: --radius must be >= 1 (metres); got 0\n")},
    {.name = "BadTriggerType",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--trigger-type",
              "Beacon"},
     .status = 1,
     .err = Exact("Error: invalid trigger type \"Beacon\" (valid: off, quiz_question, screen, "
                  "gps, beacon)\n")},
    {.name = "GeofenceLongitudeOutOfRange",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--geofence-lng",
              "-180.25"},
     .status = 1,
     .err = Exact("Error: --geofence-lng must be between -180 and 180; got -180.25\n")},
    {.name = "OnlyRootFlags",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "3", "--lang", "fr",
              "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields to update; pass at least one flag (e.g. "
                  "--trigger-type)\"}\n")},
    {.name = "BeaconWithoutDistanceIsFine",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "4", "--trigger-type",
              "beacon", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("4\n"),
     .requests = {kUpdate4 + R"({"trigger_type":"beacon"})"}},
    {.name = "NeedsThreeIDs",
     .args = {"badge-groups", "badges", "triggers", "update", "42", "7", "--radius", "5"},
     .status = 2,
     .err = Exact("Error: accepts 3 arg(s), received 2\n")},
};

// Touching a block costs one GET and then one PATCH. The stored keys of each touched block are
// merged with the new flags and an untouched block is left out: --radius 50 on trigger 3 sends
// gps_settings with altitude_min 100, lat 48.85, lng 2.35 and radius 50, but no beacon_settings.
// Checks that need stored values run after the read. Stored altitude_min 100 against
// --altitude-max 50 fails with only kGet3 sent, and a 404 on the read of id 99 stops before any
// write. --lang and --json alone count as no fields.
class BadgeTriggerUpdate : public ::testing::TestWithParam<CommandCase> {};
// The single test body, run once per update case.
TEST_P(BadgeTriggerUpdate, Run) { RunCommandCase(GetParam()); }
// Each kUpdates element becomes one instance named by CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, BadgeTriggerUpdate, ::testing::ValuesIn(kUpdates), CaseName());

}  // namespace badge_groups_triggers_cases
}  // namespace
}  // namespace trovik::testing
