// The badge trigger tools through the SDK client against the fake platform: their schemas and
// texts, the one combined text for missing IDs, the beacon distance rule of create and the
// requests each tool sends (the handler steps they share are tested in tool_family_test.cc).
#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Collection path for badge group 2 and badge 31. Every argument set below passes these as the
// string IDs "2" and "31", so each request a tool sends lands under this path.
constexpr const char* kTriggers = "/api/public/badge_groups/2/badges/31/triggers";
// Answer of list and create, which take no trigger id. It names both IDs even when only one is
// absent: list with only badge_id "31" still gets this text.
constexpr const char* kTwoIDs = "badge_group_id and badge_id are required";
// Answer of get, update and delete, which also need the trigger id. A non-string or empty value
// counts as missing, the same as an absent one.
constexpr const char* kThreeIDs = "badge_group_id, badge_id and id are required";
// Answered by create only, when trigger_type is "beacon" and beacon_settings gives no usable
// distance. The create test below maps which inputs reach it.
constexpr const char* kBeacon =
    "beacon triggers require beacon_settings.distance (one of: near, immediate, far, distance)";

// Appends rest to the collection path, e.g. "/8" gives ".../triggers/8".
std::string TriggerPath(const std::string& rest) { return std::string(kTriggers) + rest; }

class TriggerToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    // The base setup runs before the seed.
    McpToolsTest::SetUp();
    // Trigger 8 is stored with its keys in this order. The texts below expect the same values with
    // the keys in byte order.
    fake_.Seed(kTriggers, json::Parse(R"({"id":8,"trigger_type":"screen","triggerable_type":"Screen","triggerable_id":4,"position":0})"));
  }
};

TEST_F(TriggerToolsTest, ToolsAndTheirTexts) {
  const auto tools = ToolsByName(Client());
  // Every trigger tool requires both parent IDs. Only list takes the optional page and per_page,
  // and create and update take their fields as one required object.
  ExpectToolShapes(tools, {
      {"list_triggers", {"badge_group_id:string*", "badge_id:string*", "page:number", "per_page:number"}},
      {"get_trigger", {"badge_group_id:string*", "badge_id:string*", "id:string*"}},
      {"create_trigger", {"badge_group_id:string*", "badge_id:string*", "fields:object*"}},
      {"update_trigger", {"badge_group_id:string*", "badge_id:string*", "id:string*", "fields:object*"}},
      {"delete_trigger", {"badge_group_id:string*", "badge_id:string*", "id:string*"}},
  });
  // Joined from the value lists as they stand.
  EXPECT_EQ(Description(tools, "create_trigger"),
            "Create a trigger (earn-condition) on a TROVIK badge. Required: trigger_type, one of "
            "off / quiz_question / screen / gps / beacon. For quiz_question / screen, also pass "
            "triggerable_type (QuizQuestion / Screen) + triggerable_id. For gps / beacon, pass a "
            "nested gps_settings / beacon_settings object \u2014 e.g. {\"trigger_type\": \"gps\", "
            "\"gps_settings\": {\"radius\": 25, \"geofence_lat\": 40.71, \"geofence_lng\": "
            "-74.0}}. The geofence mode is derived from trigger_type, so it is not sent.");
  // The beacon distance values listed here are only text for the host: the create test shows that
  // any present distance passes.
  EXPECT_EQ(ParamDescription(tools, "create_trigger", "fields"),
            "Trigger fields: trigger_type (required), triggerable_type / triggerable_id, "
            "gps_settings (radius, angle, altitude_max, altitude_min, geofence_lat, "
            "geofence_lng, geofence_content), beacon_settings (uuid, major, minor, distance "
            "[near / immediate / far / distance], meters, geofence_content)");
  // Only the order of these fragments is checked, so wording between them may change without
  // failing.
  ExpectInOrder(Description(tools, "update_trigger"),
                {"Update a TROVIK badge trigger.", "trigger_type",
                 "triggerable_type / triggerable_id", "gps_settings / beacon_settings",
                 "merged into the stored record", "radius alone", "preserved"});
  EXPECT_EQ(ParamDescription(tools, "update_trigger", "fields"), "Trigger fields to update");
  EXPECT_EQ(ParamDescription(tools, "get_trigger", "id"), "The trigger ID");
  EXPECT_EQ(ParamDescription(tools, "get_trigger", "badge_id"), "The parent badge ID");
}

// The seeded trigger 8 as a tool's text shows it, with the keys in byte order.
constexpr const char* kTrigger8 =
    R"({"id":8,"position":0,"trigger_type":"screen","triggerable_id":4,"triggerable_type":"Screen"})";

TEST_F(TriggerToolsTest, AMissingIDIsAnsweredWithOneTextNamingThemAll) {
  // The ID check comes before the fields check: create with only badge_group_id gets kTwoIDs
  // although fields is also absent. A numeric badge_id 31 and an empty id "" both count as
  // missing.
  RunCases({
      {.tool = "list_triggers", .args = R"({"badge_id":"31"})", .text = kTwoIDs, .is_error = true},
      {.tool = "create_trigger", .args = R"({"badge_group_id":"2"})", .text = kTwoIDs,
       .is_error = true},
      {.tool = "get_trigger", .args = R"({"badge_group_id":"2","badge_id":31,"id":"8"})",
       .text = kThreeIDs, .is_error = true},
      {.tool = "get_trigger", .args = R"({"badge_group_id":"2","badge_id":"31","id":""})",
       .text = kThreeIDs, .is_error = true},
      {.tool = "update_trigger", .args = R"({"fields":{}})", .text = kThreeIDs, .is_error = true},
      {.tool = "delete_trigger", .args = R"({"badge_group_id":"2","badge_id":"31"})",
       .text = kThreeIDs, .is_error = true},
      // With both IDs the fields come next.
      {.tool = "create_trigger", .args = R"({"badge_group_id":"2","badge_id":"31"})",
       .text = "fields is required and must be an object", .is_error = true},
  });
}

TEST_F(TriggerToolsTest, ListGetUpdateDelete) {
  // A page and per_page of 0 are not sent: the GET carries no query, and the reply's meta reports
  // page 1 and 25 per page. The update sends its fields unchanged in the PATCH body, and the reply
  // shows the stored triggerable fields kept beside the new type. A latitude of 91 is refused with
  // the "updating trigger:" prefix. The second delete of record 8 is answered 404 and reported
  // with the "deleting trigger:" prefix.
  RunCases({
      {.tool = "list_triggers", .args = R"({"badge_group_id":"2","badge_id":"31","page":0,"per_page":0})",
       .requests = {{"GET", kTriggers}},
       .text = std::string(R"({"meta":{"page":1,"pages":1,"per_page":25,"count":1},"triggers":[)") +
               kTrigger8 + "]}"},
      {.tool = "get_trigger", .args = R"({"badge_group_id":"2","badge_id":"31","id":"8"})",
       .requests = {{"GET", TriggerPath("/8")}}, .text = kTrigger8},
      // An update sends what it is given: no beacon rule, nothing merged here.
      {.tool = "update_trigger",
       .args = R"({"badge_group_id":"2","badge_id":"31","id":"8","fields":{"trigger_type":"beacon"}})",
       .requests = {{"PATCH", TriggerPath("/8"), R"({"trigger_type":"beacon"})"}},
       .text = R"({"id":8,"position":0,"trigger_type":"beacon","triggerable_id":4,"triggerable_type":"Screen"})"},
      {.tool = "update_trigger",
       .args = R"({"badge_group_id":"2","badge_id":"31","id":"8","fields":{"gps_settings":{"geofence_lat":91}}})",
       .text = "updating trigger: geofence_lat must be between -90 and 90; got 91", .is_error = true},
      // The delete takes no language; one given is ignored.
      {.tool = "delete_trigger", .args = R"({"badge_group_id":"2","badge_id":"31","id":"8","language":"fr"})",
       .requests = {{"DELETE", TriggerPath("/8")}}, .text = kOK},
      {.tool = "delete_trigger", .args = R"({"badge_group_id":"2","badge_id":"31","id":"8"})",
       .requests = {{"DELETE", TriggerPath("/8")}},
       .text = "deleting trigger: API error 404: Not found", .is_error = true},
  });
}

// One create_trigger call with these fields.
ToolCase Create(const std::string& fields, const std::string& text, bool is_error) {
  // Builds the arguments around fields as raw JSON text. For example,
  // Create(R"({"trigger_type":"gps"})", ...) calls with
  // {"badge_group_id":"2","badge_id":"31","fields":{"trigger_type":"gps"}}.
  ToolCase c{.tool = "create_trigger",
             .args = R"({"badge_group_id":"2","badge_id":"31","fields":)" + fields + "}",
             .text = text, .is_error = is_error};
  // Only a successful case expects a request: one POST whose body is the given fields.
  if (!is_error) c.requests = {{"POST", kTriggers, fields}};
  return c;
}

TEST_F(TriggerToolsTest, ANewBeaconTriggerNeedsADistance) {
  // One route serves every successful create below. It wraps the record in "trigger", and the tool
  // answers with the inner object {"id":9}.
  fake_.On("POST", kTriggers, {Reply::JSON(201, json::Parse(R"({"trigger":{"id":9}})"))});
  const std::string created = R"({"id":9})";
  // A distance is needed only inside an object beacon_settings. An absent, null or "" distance
  // fails, and so does an object passed as a JSON string or inside an array. Any other present
  // value passes, including 2, "middle" and a single space.
  RunCases({
      Create(R"({"beacon_settings":{"distance":"far"},"trigger_type":"beacon"})", created, false),
      Create(R"({"trigger_type":"beacon"})", kBeacon, true),
      Create(R"({"beacon_settings":{},"trigger_type":"beacon"})", kBeacon, true),
      Create(R"({"beacon_settings":{"distance":null},"trigger_type":"beacon"})", kBeacon, true),
      Create(R"({"beacon_settings":{"distance":""},"trigger_type":"beacon"})", kBeacon, true),
      Create(R"({"beacon_settings":null,"trigger_type":"beacon"})", kBeacon, true),
      Create(R"({"beacon_settings":"{\"distance\":\"far\"}","trigger_type":"beacon"})", kBeacon,
             true),
      Create(R"({"beacon_settings":[{"distance":"far"}],"trigger_type":"beacon"})", kBeacon, true),
      // The distance is not compared with the known ones: any value that is there passes.
      Create(R"({"beacon_settings":{"distance":2},"trigger_type":"beacon"})", created, false),
      Create(R"({"beacon_settings":{"distance":"middle"},"trigger_type":"beacon"})", created,
             false),
      Create(R"({"beacon_settings":{"distance":" "},"trigger_type":"beacon"})", created, false),
      // Only the exact type "beacon" asks for a distance.
      Create(R"({"trigger_type":"Beacon"})", created, false),
      Create(R"({"trigger_type":["beacon"]})", created, false),
      Create(R"({"beacon_settings":{},"trigger_type":"gps"})", created, false),
      // The API function's own coordinate check comes after the beacon rule.
      Create(R"({"gps_settings":{"geofence_lat":91},"trigger_type":"gps"})",
             "creating trigger: geofence_lat must be between -90 and 90; got 91", true),
  });
}

// The beacon rule is applied before an account is looked up.
TEST_F(TriggerToolsTest, TheBeaconRuleNeedsNoAccount) {
  // A separate client whose HOME and working directory are the fixture's directories. The gps
  // answer below shows that no account is configured there.
  SdkClient client({.cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  const ToolAnswer beacon = client.Call(
      "create_trigger",
      json::Parse(R"({"badge_group_id":"2","badge_id":"31","fields":{"trigger_type":"beacon"}})"));
  EXPECT_EQ(beacon.text, kBeacon);
  EXPECT_TRUE(beacon.is_error);
  const ToolAnswer gps = client.Call(
      "create_trigger",
      json::Parse(R"({"badge_group_id":"2","badge_id":"31","fields":{"trigger_type":"gps"}})"));
  // Prefix test: rfind from position 0 matches only at the start.
  EXPECT_EQ(gps.text.rfind("resolving client: no TROVIK account configured.", 0), 0u) << gps.text;
  // Neither call reaches the fake, since the beacon call fails its rule and the gps call fails on
  // the account.
  EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace
}  // namespace trovik::mcp::testing
