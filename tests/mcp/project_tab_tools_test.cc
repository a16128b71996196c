// The project tab tools through the SDK client against the fake platform.
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Collection path of project 4's tabs; each item route below appends "/<id>", and the reorder
// route appends "/update_positions".
constexpr const char* kTabs = "/api/public/projects/4/tabs";

// Starts every test with project 4 holding two tabs, 7 and 8, so the list, get, update and delete
// cases below find them on the fake platform.
class ProjectTabToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    fake_.Seed(kTabs, json::Parse(R"({"id":7,"item_type":"Collection","item_id":5,"icon":"info-circle","position":0})"));
    fake_.Seed(kTabs, json::Parse(R"({"id":8,"item_type":"Screen","item_id":6,"position":1})"));
  }
};

// Tab 7 as the tools answer it: the seeded members with their keys sorted.
constexpr const char* kTab7 =
    R"({"icon":"info-circle","id":7,"item_id":5,"item_type":"Collection","position":0})";

TEST_F(ProjectTabToolsTest, ListGetCreateUpdateDelete) {
  // The cases run in order against one fake platform, so the second delete of tab 8 gets 404
  // because the first removed it. A page and per_page of 0 add no query, and the answer shows the
  // defaults page 1 and per_page 25. The update answers the whole merged tab, and a language on a
  // tab delete adds no query, unlike the project delete.
  RunCases({
      {.tool = "list_project_tabs", .args = R"({"project_id":"4","page":0,"per_page":0})",
       .requests = {{"GET", kTabs}},
       .text = std::string(R"({"meta":{"page":1,"pages":1,"per_page":25,"count":2},"tabs":[)") + kTab7 +
               R"(,{"id":8,"item_id":6,"item_type":"Screen","position":1}]})"},

      {.tool = "get_project_tab", .args = R"({"project_id":"4","id":"7"})",
       .requests = {{"GET", std::string(kTabs) + "/7"}}, .text = kTab7},

      // No default icon added, no item type checked.
      {.tool = "create_project_tab", .args = R"({"project_id":"4","fields":{"item_type":"Quiz","item_id":1}})",
       .routes = {{"POST", kTabs, ErrorReply(422, "item_type must be Collection or Screen")}},
       .requests = {{"POST", kTabs, R"({"item_id":1,"item_type":"Quiz"})"}},
       .text = "creating project tab: API error 422: item_type must be Collection or Screen",
       .is_error = true},

      {.tool = "update_project_tab", .args = R"({"project_id":"4","id":"7","fields":{"icon":"star","custom_icon":true}})",
       .requests = {{"PATCH", std::string(kTabs) + "/7", R"({"custom_icon":true,"icon":"star"})"}},
       .text = R"({"custom_icon":true,"icon":"star","id":7,"item_id":5,"item_type":"Collection","position":0})"},

      {.tool = "delete_project_tab", .args = R"({"project_id":"4","id":"8","language":"fr"})",
       .requests = {{"DELETE", std::string(kTabs) + "/8"}}, .text = R"({"ok":true})"},
      {.tool = "delete_project_tab", .args = R"({"project_id":"4","id":"8"})",
       .requests = {{"DELETE", std::string(kTabs) + "/8"}},
       .text = "deleting project tab: API error 404: Not found", .is_error = true},
  });
}

// Each tab id becomes an integer however it is given (7, "8", and 9.6 read as 9), and its position
// is its index in the list, from 0. A text that is not an integer fails before any request, and an
// API error is prefixed with the tool's action.
TEST_F(ProjectTabToolsTest, ReorderProjectTabs) {
  const std::string reorder = std::string(kTabs) + "/update_positions";
  RunCases({
      {.tool = "reorder_project_tabs", .args = R"({"project_id":"4","tab_ids":[7,"8",9.6]})",
       .requests = {{"POST", reorder,
                     R"({"positions":[{"id":7,"position":0},{"id":8,"position":1},{"id":9,"position":2}]})"}},
       .text = R"({"ok":true})"},
      {.tool = "reorder_project_tabs", .args = R"({"project_id":"4","tab_ids":["7x"]})",
       .text = R"(reordering project tabs: invalid tab id "7x": must be an integer)", .is_error = true},
      {.tool = "reorder_project_tabs", .args = R"({"project_id":"3","tab_ids":["1"]})",
       .routes = {{"POST", "/api/public/projects/3/tabs/update_positions", ErrorReply(500, "down")}},
       .requests = {{"POST", "/api/public/projects/3/tabs/update_positions",
                     R"({"positions":[{"id":1,"position":0}]})"}},
       .text = "reordering project tabs: API error 500: down", .is_error = true},
  });
}

}  // namespace
}  // namespace trovik::mcp::testing
