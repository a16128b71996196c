// The code tools through the SDK client against the fake platform: their schemas and guides,
// the requests each tool sends and the validity-window checks that reach the assistant (the
// handler steps they share are tested in tool_family_test.cc).
#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Codes sit at this top-level path rather than under a parent, as badges do under a group, so no
// code tool takes a parent id.
constexpr const char* kCodes = "/api/public/codes";

std::string CodePath(const std::string& rest) { return std::string(kCodes) + rest; }

// Seeds code 6 with a valid_to of 2026-06-30 and no valid_from; the update cases of the validity
// test build on that stored valid_to.
class CodeToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    fake_.Seed(kCodes, json::Parse(R"({"id":6,"coupon_code":"SPRING","valid_to":"2026-06-30","position":0})"));
  }
};

TEST_F(CodeToolsTest, ToolsAndTheirGuides) {
  const auto tools = ToolsByName(Client());
  // Unlike the badge deletes, delete_code takes only an id and has no language argument.
  ExpectToolShapes(tools, {
      {"list_codes", {"page:number", "per_page:number"}},
      {"get_code", {"id:string*"}},
      {"create_code", {"fields:object*"}},
      {"update_code", {"id:string*", "fields:object*"}},
      {"delete_code", {"id:string*"}},
  });
  EXPECT_EQ(Description(tools, "create_code"),
            "Create a new TROVIK code. Required: coupon_code, linked_type, linked_id, "
            "project_id.");
  ExpectInOrder(ParamDescription(tools, "create_code", "fields"),
                {"Code fields.", "coupon_code", "linked_type", "Collection, Project", "linked_id",
                 "project_id", "valid_from", "valid_to", "YYYY-MM-DD", "independently",
                 "max_redemptions (integer >= 1", "unlimited", "0 is rejected", "expire_after",
                 "first redemption", "no auto-expiry", "timezone", "tags (array of strings)",
                 "\"linked_type\": \"Collection\"", "\"linked_id\": 42", "\"project_id\": 7"});
  ExpectInOrder(ParamDescription(tools, "update_code", "fields"),
                {"Code fields to update.", "Any subset of:", "coupon_code", "linked_type",
                 "Collection, Project", "linked_id", "project_id", "valid_from", "valid_to",
                 "YYYY-MM-DD; send null to clear", "max_redemptions (integer >= 1",
                 "null to clear", "unlimited", "do not send 0", "expire_after (days >= 1",
                 "null to clear", "timezone (send null to clear)", "tags (array of strings",
                 "send [] to clear"});
}

// Code 6 as the tools return it, with its keys in alphabetical order rather than in the order they
// are seeded.
constexpr const char* kCode6 =
    R"({"coupon_code":"SPRING","id":6,"position":0,"valid_to":"2026-06-30"})";

TEST_F(CodeToolsTest, Codes) {
  // A page and per_page of 0 add no query. The route set in the max_redemptions case stays in
  // place for the next case, so the empty body, sent as "{}", gets the same 422. The first delete
  // removes code 6, so the second one finds nothing and returns 404.
  RunCases({
      {.tool = "list_codes", .args = R"({"page":0,"per_page":0})", .requests = {{"GET", kCodes}},
       .text = std::string(R"({"codes":[)") + kCode6 +
               R"(],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})"},
      {.tool = "get_code", .args = R"({"id":6})", .text = "id is required", .is_error = true},
      {.tool = "get_code", .args = R"({"id":"6"})", .requests = {{"GET", CodePath("/6")}},
       .text = kCode6},
      {.tool = "update_code", .args = "{}", .text = "id is required", .is_error = true},
      {.tool = "update_code", .args = R"({"id":"6","fields":"{\"coupon_code\":\"X\"}"})",
       .text = kFieldsError, .is_error = true},
      // The server answers for what an empty or odd body lacks; the tool refuses neither.
      {.tool = "create_code", .args = R"({"fields":{"max_redemptions":0}})",
       .routes = {{"POST", kCodes, ErrorReply(422, "max_redemptions must be greater than 0")}},
       .requests = {{"POST", kCodes, R"({"max_redemptions":0})"}},
       .text = "creating code: API error 422: max_redemptions must be greater than 0",
       .is_error = true},
      {.tool = "create_code", .args = R"({"fields":{}})", .requests = {{"POST", kCodes, "{}"}},
       .text = "creating code: API error 422: max_redemptions must be greater than 0",
       .is_error = true},
      // The delete takes no language; one given is ignored.
      {.tool = "delete_code", .args = R"({"id":"6","language":"fr"})",
       .requests = {{"DELETE", CodePath("/6")}}, .text = R"({"ok":true})"},
      {.tool = "delete_code", .args = R"({"id":"6"})", .requests = {{"DELETE", CodePath("/6")}},
       .text = "deleting code: API error 404: Not found", .is_error = true},
  });
}

TEST_F(CodeToolsTest, TheValidityWindowIsCheckedBeforeSending) {
  // The first two cases are refused before any request is sent: 2026-07-02 falls after 2026-07-01,
  // and "July 1st" is not in the YYYY-MM-DD form. Equal dates pass, since valid_from need only be
  // on or before valid_to. The string 2026-02-30 has the right form but names no calendar day, so
  // it fails the date check, and that error is reported instead of a window error against
  // valid_from 2026-07-31.
  RunCases({
      {.tool = "create_code", .args = R"({"fields":{"valid_from":"2026-07-02","valid_to":"2026-07-01"}})",
       .text = "creating code: valid_from must be on or before valid_to: a code with valid_from "
               "after valid_to is never valid (got 2026-07-02 to 2026-07-01)",
       .is_error = true},
      {.tool = "create_code", .args = R"({"fields":{"valid_to":"July 1st"}})",
       .text = "creating code: valid_to must be a date in YYYY-MM-DD format (e.g. 2026-01-31), "
               "got \"July 1st\"",
       .is_error = true},
      {.tool = "create_code", .args = R"({"fields":{"valid_from":"2026-07-01","valid_to":"2026-07-01"}})",
       .requests = {{"POST", kCodes, R"({"valid_from":"2026-07-01","valid_to":"2026-07-01"})"}},
       .text = R"({"id":1,"position":2,"valid_from":"2026-07-01","valid_to":"2026-07-01"})"},
      {.tool = "update_code", .args = R"({"id":"6","fields":{"valid_from":"2026-07-31","valid_to":"2026-02-30"}})",
       .text = "updating code: valid_to must be a date in YYYY-MM-DD format (e.g. 2026-01-31), "
               "got \"2026-02-30\"",
       .is_error = true},
      // A lone valid_from is not compared with the stored valid_to; null clears the date.
      {.tool = "update_code", .args = R"({"id":"6","fields":{"valid_from":"2026-07-31"}})",
       .requests = {{"PATCH", CodePath("/6"), R"({"valid_from":"2026-07-31"})"}},
       .text = R"({"coupon_code":"SPRING","id":6,"position":0,"valid_from":"2026-07-31","valid_to":"2026-06-30"})"},
      {.tool = "update_code", .args = R"({"id":"6","fields":{"valid_from":null}})",
       .requests = {{"PATCH", CodePath("/6"), R"({"valid_from":null})"}},
       .text = R"({"coupon_code":"SPRING","id":6,"position":0,"valid_from":null,"valid_to":"2026-06-30"})"},
  });
}

}  // namespace
}  // namespace trovik::mcp::testing
