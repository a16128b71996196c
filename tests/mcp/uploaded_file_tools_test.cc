// The uploaded-file tools through the SDK client against the fake platform: their schemas and
// texts, the requests they send (metadata only) and their failure nouns, written with the
// underscore. The handler steps they share are tested in tool_family_test.cc.
#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Top-level collection path with no parent IDs, so each tool needs at most the file id.
constexpr const char* kFiles = "/api/public/uploaded_files";
// The seeded file 12 as a tool's text shows it: keys in byte order and a position of 1 that the
// seed did not carry.
constexpr const char* kFile12 = R"({"filename":"a.png","id":12,"position":1})";

// Also used for a query, e.g. "?page=2" gives "/api/public/uploaded_files?page=2".
std::string UploadedFilePath(const std::string& rest) { return std::string(kFiles) + rest; }

class UploadedFileToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    // Only file 12 exists, so the cases for id 13 get 404.
    fake_.Seed(kFiles, json::Parse(R"({"id":12,"filename":"a.png"})"));
  }
};

TEST_F(UploadedFileToolsTest, ToolsAndTheirTexts) {
  const auto tools = ToolsByName(Client());
  // Get, update and delete take the one id; create takes only a fields object.
  ExpectToolShapes(tools, {
      {"list_uploaded_files", {"page:number", "per_page:number"}},
      {"get_uploaded_file", {"id:string*"}},
      {"create_uploaded_file", {"fields:object*"}},
      {"update_uploaded_file", {"id:string*", "fields:object*"}},
      {"delete_uploaded_file", {"id:string*"}},
  });
  // The family's noun keeps its underscore here and in every failure prefix below.
  EXPECT_EQ(Description(tools, "list_uploaded_files"),
            "List uploaded_file metadata records (the binaries that media items reference).");
  EXPECT_EQ(Description(tools, "create_uploaded_file"),
            "Create an uploaded_file metadata record (no binary content). To upload a file and "
            "create a media item in one step, use create_media instead.");
  EXPECT_EQ(ParamDescription(tools, "create_uploaded_file", "fields"),
            "Uploaded file fields: filename (required), content_type, file_size, file_hash, "
            "width, height, duration, status, focal_point");
  EXPECT_EQ(Description(tools, "delete_uploaded_file"),
            "Delete an uploaded_file by ID. Media items referencing this file will break.");
  EXPECT_EQ(ParamDescription(tools, "get_uploaded_file", "id"), "The uploaded_file ID");
}

TEST_F(UploadedFileToolsTest, UploadedFiles) {
  // A numeric id 12 gets the same "id is required" as an absent id. Empty fields {} are not
  // checked locally and are sent as "{}", and the route's 422 reply reaches the text with the
  // "creating uploaded_file:" prefix. An update with no arguments fails on the id before the
  // fields. The focal_point update is answered with the stored filename and position kept. The
  // second delete of 12 is answered 404. A 503 whose body has no errors envelope is reported with
  // its raw body, here {}.
  RunCases({
      {.tool = "list_uploaded_files", .requests = {{"GET", kFiles}},
       .text = std::string(R"({"meta":{"page":1,"pages":1,"per_page":25,"count":1},"uploaded_files":[)") +
               kFile12 + "]}"},
      {.tool = "get_uploaded_file", .args = R"({"id":12})", .text = "id is required",
       .is_error = true},
      {.tool = "get_uploaded_file", .args = R"({"id":"12"})",
       .requests = {{"GET", UploadedFilePath("/12")}},
       .text = kFile12},
      {.tool = "get_uploaded_file", .args = R"({"id":"13"})",
       .requests = {{"GET", UploadedFilePath("/13")}},
       .text = "getting uploaded_file: API error 404: Not found", .is_error = true},
      {.tool = "create_uploaded_file", .args = R"({"fields":"a.png"})", .text = kFieldsError,
       .is_error = true},
      // Metadata only: the filename the description calls required is the server's to demand.
      {.tool = "create_uploaded_file", .args = R"({"fields":{}})",
       .routes = {{"POST", kFiles, ErrorReply(422, "Filename can't be blank")}},
       .requests = {{"POST", kFiles, "{}"}},
       .text = "creating uploaded_file: API error 422: Filename can't be blank", .is_error = true},
      {.tool = "update_uploaded_file", .args = "{}", .text = "id is required", .is_error = true},
      {.tool = "update_uploaded_file", .args = R"({"id":"12","fields":{"focal_point":{"x":0.5}}})",
       .requests = {{"PATCH", UploadedFilePath("/12"), R"({"focal_point":{"x":0.5}})"}},
       .text = R"({"filename":"a.png","focal_point":{"x":0.5},"id":12,"position":1})"},
      {.tool = "update_uploaded_file", .args = R"({"id":"13","fields":{}})",
       .requests = {{"PATCH", UploadedFilePath("/13"), "{}"}},
       .text = "updating uploaded_file: API error 404: Not found", .is_error = true},
      // No language: one given is not read.
      {.tool = "delete_uploaded_file", .args = R"({"id":"12","language":"fr"})",
       .requests = {{"DELETE", UploadedFilePath("/12")}}, .text = R"({"ok":true})"},
      {.tool = "delete_uploaded_file", .args = R"({"id":"12"})",
       .requests = {{"DELETE", UploadedFilePath("/12")}},
       .text = "deleting uploaded_file: API error 404: Not found", .is_error = true},
      {.tool = "list_uploaded_files", .args = R"({"page":2})",
       .routes = {{"GET", UploadedFilePath("?page=2"), Reply::JSON(503, json::Value::object())}},
       .requests = {{"GET", UploadedFilePath("?page=2")}},
       .text = "listing uploaded_files: API error 503 (no JSON errors envelope; raw body: {})",
       .is_error = true},
  });
}

}  // namespace
}  // namespace trovik::mcp::testing
