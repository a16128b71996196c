// The linked item tools through the SDK client against the fake platform.
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Project 4's linked items: the fixture seeds here, and the cases expect their requests here.
constexpr const char* kLinked = "/api/public/projects/4/linked_items";
// One text for a missing project_id, a missing id, or both. It is also given when an ID is present
// but is not a string.
constexpr const char* kPairError = "project_id and id are required";
// Refusal for an update that names only one of item_type and item_id. The check looks at whether
// each key is present, so a null counts as present.
constexpr const char* kRepointError =
    "item_type and item_id must be set together to repoint a linked item";

// Every test starts with one linked item, ID 2, pointing at Screen 9. Its gps_settings hold radius
// 25 and angle 90, so the update cases can show what a partial settings object does to the stored
// item.
class LinkedItemToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    fake_.Seed(kLinked, json::Parse(
        R"({"id":2,"item_type":"Screen","item_id":9,"item_number":1,"position":1,
            "gps_settings":{"radius":25,"angle":90}})"));
  }
};

// Linked item 2 as the tools answer it: keys sorted at both levels, so angle comes before radius.
constexpr const char* kItem2 =
    R"({"gps_settings":{"angle":90,"radius":25},"id":2,"item_id":9,"item_number":1,"item_type":"Screen","position":1})";

// A numeric id (2) is refused with the same text as a missing one. Empty arguments are treated
// like an empty object.
TEST_F(LinkedItemToolsTest, ListAndGet) {
  RunCases({
      {.tool = "list_linked_items", .args = "{}", .text = "project_id is required", .is_error = true},
      {.tool = "list_linked_items", .args = R"({"project_id":"4"})",
       .requests = {{"GET", kLinked}},
       .text = std::string(R"({"linked_items":[)") + kItem2 +
               R"(],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})"},

      // The two IDs are one check with one text.
      {.tool = "get_linked_item", .args = R"({"project_id":"4"})", .text = kPairError, .is_error = true},
      {.tool = "get_linked_item", .args = R"({"project_id":"4","id":2})", .text = kPairError, .is_error = true},
      {.tool = "get_linked_item", .args = R"({"id":"2"})", .text = kPairError, .is_error = true},
      {.tool = "get_linked_item", .args = "", .text = kPairError, .is_error = true},
      {.tool = "get_linked_item", .args = R"({"project_id":"4","id":"2"})",
       .requests = {{"GET", std::string(kLinked) + "/2"}}, .text = kItem2},
      {.tool = "get_linked_item", .args = R"({"project_id":"4","id":"3"})",
       .requests = {{"GET", std::string(kLinked) + "/3"}},
       .text = "getting linked item: API error 404: Not found", .is_error = true},
  });
}

// The cases run in order on one store. The gps_settings update leaves radius 40 as the stored
// settings, so the repoint case that follows echoes radius 40. The first delete removes item 2, so
// the second gets 404. With fields null, project_id is checked first, and that text is the one
// returned.
TEST_F(LinkedItemToolsTest, CreateUpdateDelete) {
  RunCases({
      {.tool = "create_linked_item", .args = R"({"fields":null})",
       .text = "project_id is required", .is_error = true},
      {.tool = "create_linked_item", .args = R"({"project_id":"4","fields":{"item_number":3}})",
       .routes = {{"POST", kLinked, ErrorReply(422, "item_type is required")}},
       .requests = {{"POST", kLinked, R"({"item_number":3})"}},
       .text = "creating linked item: API error 422: item_type is required", .is_error = true},
      {.tool = "create_linked_item",
       .args = R"({"project_id":"4","fields":{"item_type":"Screen","item_id":9,"gps_settings":{"geofence_lat":95}}})",
       .text = "creating linked item: geofence_lat must be between -90 and 90; got 95",
       .is_error = true},

      // The pair rule looks at presence only, null included.
      {.tool = "update_linked_item", .args = R"({"project_id":"4","id":"2","fields":{"item_type":"Screen"}})",
       .text = kRepointError, .is_error = true},
      {.tool = "update_linked_item", .args = R"({"project_id":"4","id":"2","fields":{"item_id":4}})",
       .text = kRepointError, .is_error = true},
      {.tool = "update_linked_item", .args = R"({"project_id":"4","id":"2","fields":{"item_type":null}})",
       .text = kRepointError, .is_error = true},
      {.tool = "update_linked_item", .args = R"({"project_id":"4","fields":{"item_type":null}})",
       .text = kPairError, .is_error = true},
      {.tool = "update_linked_item", .args = R"({"project_id":"4","id":"2","fields":{}})",
       .requests = {{"PATCH", std::string(kLinked) + "/2", "{}"}}, .text = kItem2},
      // Only what was given: nothing read or merged first.
      {.tool = "update_linked_item",
       .args = R"({"project_id":"4","id":"2","fields":{"gps_settings":{"radius":40}}})",
       .requests = {{"PATCH", std::string(kLinked) + "/2", R"({"gps_settings":{"radius":40}})"}},
       .text = R"({"gps_settings":{"radius":40},"id":2,"item_id":9,"item_number":1,"item_type":"Screen","position":1})"},
      {.tool = "update_linked_item",
       .args = R"({"project_id":"4","id":"2","fields":{"item_type":"Collection","item_id":null}})",
       .requests = {{"PATCH", std::string(kLinked) + "/2", R"({"item_id":null,"item_type":"Collection"})"}},
       .text = R"({"gps_settings":{"radius":40},"id":2,"item_id":null,"item_number":1,"item_type":"Collection","position":1})"},

      {.tool = "delete_linked_item", .args = R"({"id":"2"})", .text = kPairError, .is_error = true},
      {.tool = "delete_linked_item", .args = R"({"project_id":"4","id":"2"})",
       .requests = {{"DELETE", std::string(kLinked) + "/2"}}, .text = R"({"ok":true})"},
      {.tool = "delete_linked_item", .args = R"({"project_id":"4","id":"2"})",
       .requests = {{"DELETE", std::string(kLinked) + "/2"}},
       .text = "deleting linked item: API error 404: Not found", .is_error = true},
  });
}

// The environment sets only HOME, so no account can be resolved.
TEST_F(LinkedItemToolsTest, WithoutAnAccountTheClientComesBeforeTheBodyChecks) {
  // The client runs with the test's work directory and a home directory, and no other environment.
  SdkClient client({.cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  const ToolAnswer answer = client.Call(
      "create_linked_item",
      json::Parse(R"({"project_id":"4","fields":{"gps_settings":{"geofence_lat":95}}})"));
  // The create passes its argument checks and fails on resolving the client. The out-of-range
  // geofence_lat (95) is never reached, because the body checks come after the client.
  EXPECT_TRUE(answer.is_error);
  // rfind with position 0 returns 0 only when the text starts with the prefix.
  EXPECT_EQ(answer.text.rfind("resolving client: no TROVIK account configured.", 0), 0u)
      << answer.text;
  // The argument presence check still runs before the client: get_linked_item with no IDs gives
  // the pair text, not the account error.
  EXPECT_EQ(client.Call("get_linked_item", json::Parse("{}")).text, kPairError);
  // Neither call reached the fake platform.
  EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace
}  // namespace trovik::mcp::testing
