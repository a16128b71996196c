// The project tools through the SDK client against the fake platform: the request each call
// sends and the exact text it answers.
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Starts each test with one project, id 42, on the fake platform.
class ProjectToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    // Keys out of order and markup in a text: results must come back sorted and escaped.
    fake_.Seed("/api/public/projects",
               json::Parse(R"({"zeta": 1, "id": 42, "name": "Tours <&> more", "position": 1,
                               "app_name": {"fr": "Visites", "en": "Tours"}})"));
  }
};

constexpr const char* kProject42 =
    R"({"app_name":{"en":"Tours","fr":"Visites"},"id":42,"name":"Tours \u003c\u0026\u003e more","position":1,"zeta":1})";

// With no arguments the list request carries no query, and the answer wraps the items in a meta
// block with page 1 and per_page 25. A page argument becomes ?page=8, and the route's 500 reaches
// the caller as the tool's action, the status and the API's message.
TEST_F(ProjectToolsTest, ListProjects) {
  const std::string page1 = std::string(R"({"meta":{"page":1,"pages":1,"per_page":25,"count":1},"projects":[)") +
                            kProject42 + "]}";
  RunCases({
      {.tool = "list_projects", .args = "{}",
       .requests = {{"GET", "/api/public/projects"}}, .text = page1},
      {.tool = "list_projects", .args = R"({"page":8})",
       .routes = {{"GET", "/api/public/projects?page=8",
                   ErrorReply(500, "boom")}},
       .requests = {{"GET", "/api/public/projects?page=8"}},
       .text = "listing projects: API error 500: boom", .is_error = true},
  });
}

// The id goes into the path as given, and the answer is project 42 alone, in the form of
// kProject42.
TEST_F(ProjectToolsTest, GetProject) {
  RunCases({
      {.tool = "get_project", .args = R"({"id":"42"})",
       .requests = {{"GET", "/api/public/projects/42"}}, .text = kProject42},
  });
}

// Fields go to the API as the body, with keys sorted and markup escaped as in answers. The fake
// platform answers a create with the new project (here id 1 and position 2) and an update with the
// whole stored project after merging the fields. An id the platform lacks gives its 404 through
// the tool's error text.
TEST_F(ProjectToolsTest, CreateAndUpdateProject) {
  RunCases({
      // Sent exactly as given: no check of the type, no locale wrapping.
      {.tool = "create_project", .args = R"({"fields":{"projectable_type":"app","name":"X <1>"}})",
       .requests = {{"POST", "/api/public/projects", R"({"name":"X \u003c1\u003e","projectable_type":"app"})"}},
       .text = R"({"id":1,"name":"X \u003c1\u003e","position":2,"projectable_type":"app"})"},
      {.tool = "create_project", .args = R"({"fields":{"name":"Only"}})",
       .routes = {{"POST", "/api/public/projects",
                   ErrorReply(422, "projectable_type is required")}},
       .requests = {{"POST", "/api/public/projects", R"({"name":"Only"})"}},
       .text = "creating project: API error 422: projectable_type is required", .is_error = true},
      {.tool = "update_project", .args = R"({"id":"42","fields":{"title":{"en":"T"}}})",
       .requests = {{"PATCH", "/api/public/projects/42", R"({"title":{"en":"T"}})"}},
       .text = R"({"app_name":{"en":"Tours","fr":"Visites"},"id":42,"name":"Tours \u003c\u0026\u003e more","position":1,"title":{"en":"T"},"zeta":1})"},
      {.tool = "update_project", .args = R"({"id":"9","fields":{"a":1}})",
       .requests = {{"PATCH", "/api/public/projects/9", R"({"a":1})"}},
       .text = "updating project: API error 404: Not found", .is_error = true},
  });
}

// The cases build on each other: after the fr locale is removed, get shows app_name with only en,
// and after the delete with language 5 removes the whole project, get answers 404.
TEST_F(ProjectToolsTest, DeleteProject) {
  RunCases({
      // A language removes only that locale.
      {.tool = "delete_project", .args = R"({"id":"42","language":"fr"})",
       .requests = {{"DELETE", "/api/public/projects/42?language=fr"}}, .text = R"({"ok":true})"},
      {.tool = "get_project", .args = R"({"id":"42"})",
       .requests = {{"GET", "/api/public/projects/42"}},
       .text = R"({"app_name":{"en":"Tours"},"id":42,"name":"Tours \u003c\u0026\u003e more","position":1,"zeta":1})"},
      // The fixed answer whatever the API replied.
      {.tool = "delete_project", .args = R"({"id":"77"})",
       .routes = {{"DELETE", "/api/public/projects/77", Reply::JSON(200, {{"deleted", {{"id", 77}}}})}},
       .requests = {{"DELETE", "/api/public/projects/77"}}, .text = R"({"ok":true})"},
      {.tool = "delete_project", .args = R"({"id":"78"})",
       .requests = {{"DELETE", "/api/public/projects/78"}},
       .text = "deleting project: API error 404: Not found", .is_error = true},
      // An empty or non-text language deletes the whole project.
      {.tool = "delete_project", .args = R"({"id":"42","language":5})",
       .requests = {{"DELETE", "/api/public/projects/42"}}, .text = R"({"ok":true})"},
      {.tool = "get_project", .args = R"({"id":"42"})",
       .requests = {{"GET", "/api/public/projects/42"}},
       .text = "getting project: API error 404: Not found", .is_error = true},
  });
}

// The body comes back as the answer's text byte for byte, with no JSON escaping: CRLF and LF line
// ends, a quoted comma and markup stay as they are. An empty 200 gives empty text, a 403 gives the
// usual error text, and an id that is not a text fails with "id is required" before any request.
TEST_F(ProjectToolsTest, GetProjectURLsAnswersTheCSVItself) {
  const std::string csv = "type,url\r\ncustom_domain,https://tours.example\n\"a,b\",<x>\n";
  RunCases({
      {.tool = "get_project_urls", .args = R"({"id":"42"})",
       .routes = {{"GET", "/api/public/projects/42/urls", Reply::Text(200, csv, "text/csv")}},
       .requests = {{"GET", "/api/public/projects/42/urls"}}, .text = csv},
      {.tool = "get_project_urls", .args = R"({"id":"43"})",
       .routes = {{"GET", "/api/public/projects/43/urls", Reply::Empty(200)}},
       .requests = {{"GET", "/api/public/projects/43/urls"}}, .text = ""},
      {.tool = "get_project_urls", .args = R"({"id":"44"})",
       .routes = {{"GET", "/api/public/projects/44/urls",
                   ErrorReply(403, "forbidden")}},
       .requests = {{"GET", "/api/public/projects/44/urls"}},
       .text = "getting project urls: API error 403: forbidden", .is_error = true},
      {.tool = "get_project_urls", .args = R"({"id":[]})", .text = "id is required", .is_error = true},
  });
}

}  // namespace
}  // namespace trovik::mcp::testing
