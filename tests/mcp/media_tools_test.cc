// The media tools through the SDK client against the fake API and storage: their schemas and
// texts, the five family tools, and create_media's whole road (checks, the upload's request
// sequence, the media item it creates) with the refusals that keep it to regular files inside
// the folders the client allows. The handler steps the five share with every family are tested
// in tool_family_test.cc.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::RecordedRequest;
using trovik::testing::Reply;
using trovik::testing::TempDir;

constexpr const char* kMedia = "/api/public/media_items";
constexpr const char* kTypes = "map, webpackage, animation, audio, image, video, webvideo, ar, data";

std::string MediaPath(const std::string& rest) { return std::string(kMedia) + rest; }

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// The refusal of a path outside the allowed folders.
std::string Outside(const std::string& given, const std::string& source,
                    const std::string& folders) {
  const std::string real = RealPath(given);
  return "file_path \"" + given + "\" " + (real == given ? "is" : "resolves to \"" + real + "\",") +
         " outside the folders this server may upload from (" + source + "): " + folders;
}

json::Value CreateArgs(const std::string& path, const std::string& type = "video",
                       const std::string& name = "Clip") {
  return {{"file_path", path}, {"type", type}, {"name", name}};
}

class MediaToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    fake_.Seed(kMedia, json::Parse(R"({"id":7,"name":"Logo","type":"image"})"));
  }

  // A client offering one root, the folder `root` (a file URI with its blank escaped).
  SdkClient& ClientWithRoot(const std::string& root) {
    std::string uri = "file://";
    for (char c : root) uri += c == ' ' ? std::string("%20") : std::string(1, c);
    client_ = std::make_unique<SdkClient>(SdkClient::Options{
        .cwd = work_.path(), .env = Env(), .roots = {{{"uri", uri}, {"name", "project"}}}});
    return *client_;
  }

  // A create_media call that must be refused with `text` before anything is sent.
  void ExpectRefused(SdkClient& client, const json::Value& args, const std::string& text) {
    fake_.ClearRequests();
    const ToolAnswer answer = client.Call("create_media", args);
    EXPECT_EQ(answer.text, text);
    EXPECT_TRUE(answer.is_error);
    EXPECT_TRUE(fake_.Requests().empty()) << fake_.Requests().front().target;
  }
};

TEST_F(MediaToolsTest, ToolsAndTheirTexts) {
  const auto tools = ToolsByName(Client());
  ExpectToolShapes(tools, {
      {"create_media", {"file_path:string*", "type:string*", "name:string*"}},
      {"list_media", {"page:number", "per_page:number"}},
      {"get_media", {"id:string*"}},
      {"update_media", {"id:string*", "fields:object*"}},
      {"delete_media", {"id:string*", "language:string"}},
      {"get_media_appears_in", {"id:string*"}},
  });
  EXPECT_EQ(Description(tools, "create_media"), "Upload a file and create a new TROVIK media item.");
  EXPECT_EQ(ParamDescription(tools, "create_media", "file_path"), "Absolute path to the file to upload");
  EXPECT_EQ(ParamDescription(tools, "create_media", "type"), std::string("Media item type: ") + kTypes);
  EXPECT_EQ(ParamDescription(tools, "create_media", "name"),
            "Name for the media item (internal label). Required — the server rejects a media "
            "item with a blank name (422 \"Name can't be blank\") for every media type.");
  ExpectInOrder(Description(tools, "update_media"),
                {"Update an existing TROVIK media item by ID.", "caption, attribution, "
                 "description, title and transcription", "locale map", "timecoded_transcription",
                 "SRT or WebVTT", R"(WEBVTT\n\n00:00:00.000 --> 00:00:05.000)", "\"timecoded\"",
                 "422", "null", "zoomable", "true", "source", "url", "polly", "polly_text",
                 "polly_voice_id", "polly_engine", "polly_language_code", "null url"});
  ExpectInOrder(ParamDescription(tools, "update_media", "fields"),
                {"Media item fields to update.", "caption, attribution, description, title, "
                 "transcription, zoomable", "polly_", "timecoded_transcription", "SRT or WebVTT",
                 "thumbnail_media_item_id", "compress_media", "allow_cropping_media",
                 "georeferenced"});
  EXPECT_EQ(Description(tools, "delete_media"),
            "Delete a TROVIK media item by ID. Pass `language` to drop only that locale's "
            "translations instead of the whole media item.");
  EXPECT_EQ(Description(tools, "get_media_appears_in"),
            "Show every place a media item is referenced (story sections, collections, badges, "
            "etc.).");
}

constexpr const char* kItem7 = R"({"id":7,"name":"Logo","position":1,"type":"image"})";

TEST_F(MediaToolsTest, TheFiveFamilyTools) {
  RunCases({
      {.tool = "list_media", .args = R"({"page":"2"})",
       .requests = {{"GET", MediaPath("?page=2")}},
       .text = R"({"media_items":[],"meta":{"page":2,"pages":1,"per_page":25,"count":1}})"},
      {.tool = "list_media", .args = R"({"page":0,"per_page":-1})", .requests = {{"GET", kMedia}},
       .text = std::string(R"({"media_items":[)") + kItem7 +
               R"(],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})"},
      {.tool = "get_media", .args = R"({"id":"7"})", .requests = {{"GET", MediaPath("/7")}},
       .text = kItem7},
      {.tool = "update_media", .args = R"({"id":"7","fields":null})",
       .text = "fields is required and must be an object", .is_error = true},
      // Refused by the API function before any request.
      {.tool = "update_media", .args = R"({"id":"7","fields":{"soundtrack_uploaded_file_id":0}})",
       .text = "updating media item: soundtrack_uploaded_file_id must be a positive integer "
               "(uploaded file id 0 does not exist); pass null to clear",
       .is_error = true},
      {.tool = "update_media", .args = R"({"id":"7","fields":{}})",
       .requests = {{"PATCH", MediaPath("/7"), "{}"}}, .text = kItem7},
      {.tool = "get_media_appears_in", .args = R"({"id":"7"})",
       .routes = {{"GET", MediaPath("/7/appears_in"),
                   Reply::JSON(200, json::Parse(R"({"story_sections":[{"id":3}],"odd":true})"))}},
       .requests = {{"GET", MediaPath("/7/appears_in")}},
       .text = R"({"odd":true,"story_sections":[{"id":3}]})"},
      {.tool = "get_media_appears_in", .args = R"({"id":"8"})",
       .requests = {{"GET", MediaPath("/8/appears_in")}},
       .text = "getting media appears_in: API error 404: Not found", .is_error = true},
      {.tool = "get_media", .args = R"({"id":"8"})", .requests = {{"GET", MediaPath("/8")}},
       .text = "getting media item: API error 404: Not found", .is_error = true},
      {.tool = "delete_media", .args = R"({"id":"7","language":""})",
       .routes = {{"DELETE", MediaPath("/7"), Reply::Empty(204)}},
       .requests = {{"DELETE", MediaPath("/7")}}, .text = kOK},
      {.tool = "delete_media", .args = R"({"id":"7","language":"fr"})",
       .requests = {{"DELETE", MediaPath("/7?language=fr")}}, .text = kOK},
  });
}

TEST_F(MediaToolsTest, CreateMediaChecksItsArgumentsFirst) {
  // No account: every refusal comes before the client, and nothing is sent.
  client_ = std::make_unique<SdkClient>(
      SdkClient::Options{.cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  const std::string absolute = "file_path must be an absolute path (e.g. /home/user/file.mp4)";
  const std::string invalid = std::string("invalid media type \"Video\" (valid: ") + kTypes + ")";
  RunCases({
      {.tool = "create_media", .args = "{}", .text = "file_path is required", .is_error = true},
      {.tool = "create_media", .args = R"({"file_path":5,"type":"video","name":"a"})",
       .text = "file_path is required", .is_error = true},
      {.tool = "create_media", .args = R"({"file_path":"clip.mp4"})", .text = absolute,
       .is_error = true},
      {.tool = "create_media", .args = R"({"file_path":"~/clip.mp4","type":"video","name":"a"})",
       .text = absolute, .is_error = true},
      {.tool = "create_media", .args = R"({"file_path":"/c.mp4","type":""})",
       .text = "type is required", .is_error = true},
      // A wrong type is reported before a missing name.
      {.tool = "create_media", .args = R"({"file_path":"/c.mp4","type":"Video"})", .text = invalid,
       .is_error = true},
      {.tool = "create_media", .args = R"({"file_path":"/c.mp4","type":"webvideo","name":"a"})",
       .text = "type \"webvideo\" requires a Remote subtype (account, remote_type) that the MCP "
               "tools cannot author yet. Upload the video binary as type \"video\" with a file, "
               "or build an embedded YouTube or Vimeo video in the platform's web editor. A URL "
               "source is audio-only for now.",
       .is_error = true},
      {.tool = "create_media", .args = R"({"file_path":"/c.mp4","type":"video","name":""})",
       .text = "name is required (the server rejects a media item with a blank name)",
       .is_error = true},
  });
  const ToolAnswer passed = Client().Call("create_media", CreateArgs("/c.mp4", "video", " "));
  EXPECT_EQ(passed.text.rfind("resolving client: no TROVIK account configured.", 0), 0u)
      << passed.text;
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(MediaToolsTest, CreateMediaUploadsThenCreatesTheMediaItem) {
  fake_.SetAccount(json::Parse(R"({"id":1,"settings":{"default_content_language":"fr"}})"));
  const std::string file = work_.WriteFile("clips/intro clip.mp4", "0123456789");
  // No roots offered: the server's working directory is the allowed folder.
  const ToolAnswer answer = Client().Call("create_media", CreateArgs(file, "video", " Intro "));
  ASSERT_FALSE(answer.is_error) << answer.text;

  const std::vector<RecordedRequest> seen = fake_.Requests();
  std::vector<std::string> sequence;
  for (const RecordedRequest& r : seen) sequence.push_back(r.listener + " " + r.method + " " + r.target);
  ASSERT_EQ(sequence, (std::vector<std::string>{
                          "api POST /api/public/uploaded_files/presigned",
                          "storage POST /upload",
                          "api POST /api/public/uploaded_files/process_enqueue",
                          "api GET /api/public/uploaded_files/process_status/job-1",
                          "api GET /api/public/account",
                          "api POST /api/public/media_items",
                      }));
  EXPECT_EQ(seen[0].body, R"({"filename":"intro clip.mp4"})");
  // Straight to storage with the presigned fields and the bytes, never with the API token.
  EXPECT_FALSE(seen[1].HasHeader("X-Api-Token"));
  EXPECT_EQ(seen[1].Header("Content-Length"), std::to_string(seen[1].body.size()));
  EXPECT_NE(seen[1].body.find("name=\"x-amz-signature\"\r\n\r\ntest-signature\r\n"), std::string::npos);
  EXPECT_NE(seen[1].body.find("filename=\"intro clip.mp4\"\r\nContent-Type: application/octet-stream"
                              "\r\n\r\n0123456789\r\n"),
            std::string::npos);
  EXPECT_TRUE(seen[0].HasHeader("X-Api-Token"));
  EXPECT_EQ(seen[2].body, R"({"s3_url":"uploads/1/intro clip.mp4"})");
  // Exactly four keys; the file keyed by the account's language.
  const json::Value uploaded = fake_.Items("/api/public/uploaded_files").back();
  const std::string id = json::Compact(uploaded["id"]);
  EXPECT_EQ(seen[5].body, R"({"file_uploaded_file_id":{"fr":)" + id +
                              R"(},"name":" Intro ","primary_language":"fr","type":"video"})");
  const json::Value created = json::Parse(answer.text);
  EXPECT_EQ(created["name"], " Intro ");
  EXPECT_EQ(created["file_uploaded_file_id"]["fr"], uploaded["id"]);
}

TEST_F(MediaToolsTest, CreateMediaReadsTheFileIDAndReportsEachStage) {
  const std::string file = work_.WriteFile("a.png", "png");
  const std::string status = "/api/public/uploaded_files/process_status/*";
  struct Case {
    json::Value processed;  // the finished job's reply
    std::vector<Route> routes;
    std::string text;       // the answer, or "" for a media item holding `id`
    std::string id;
  } cases[] = {
      // A text id counts; a fractional one is cut toward zero.
      {json::Parse(R"({"status":"complete","uploaded_file":{"id":"123"}})"), {}, "", "123"},
      {json::Parse(R"({"status":"complete","uploaded_file":{"id":12.7}})"), {}, "", "12"},
      {json::Parse(R"({"status":"complete","uploaded_file":{"id":"x"}})"), {},
       "upload succeeded but returned no usable file ID"},
      {json::Parse(R"({"status":"complete"})"), {}, "upload succeeded but returned no usable file ID"},
      {json::Parse(R"({"status":"transcoder_invalid_file","message":"Bad codec"})"), {},
       "uploading file: upload processing failed: Bad codec"},
      // The last two script routes that later calls still meet, so they come last. Refused
      // after the upload: the uploaded file stays behind, its id not in the text.
      {json::Parse(R"({"status":"complete","uploaded_file":{"id":5}})"),
       {{"POST", kMedia, ErrorReply(422, "Name is too long")}},
       "creating media item: API error 422: Name is too long"},
      // The account cannot be read at all: nothing is filed under a guessed language.
      {json::Parse(R"({"status":"complete","uploaded_file":{"id":5}})"),
       {{"GET", "/api/public/account", ErrorReply(503, "down")}},
       "creating media item: reading the account's default content language: API error 503: "
       "down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json::Compact(c.processed));
    fake_.On("GET", status, {Reply::JSON(200, c.processed)});
    for (const Route& r : c.routes) fake_.On(r.method, r.pattern, {r.reply});
    fake_.ClearRequests();
    const ToolAnswer answer = Client().Call("create_media", CreateArgs(file, "image", "A"));
    if (c.text.empty()) {
      ASSERT_FALSE(answer.is_error) << answer.text;
      // No language setting on the account: "en".
      EXPECT_EQ(json::Compact(json::Parse(answer.text)["file_uploaded_file_id"]),
                R"({"en":)" + c.id + "}");
    } else {
      EXPECT_EQ(answer.text, c.text);
      EXPECT_TRUE(answer.is_error);
    }
  }
}

TEST_F(MediaToolsTest, CreateMediaUploadsOnlyRegularFilesInsideTheClientsRoots) {
  TempDir project;
  const std::string root = RealPath(project.path()) + "/my project";
  const std::string inside = project.WriteFile("my project/media/a.png", "png");
  const std::string elsewhere = work_.WriteFile("secret.key", "KEY");  // the working directory
  ASSERT_EQ(::symlink(elsewhere.c_str(), (root + "/media/link.png").c_str()), 0);
  ASSERT_EQ(::mkfifo((root + "/media/pipe").c_str(), 0600), 0);
  SdkClient& client = ClientWithRoot(root);

  const std::string roots = "the client's roots";
  // The client's roots replace the working directory.
  ExpectRefused(client, CreateArgs(elsewhere), Outside(elsewhere, roots, root));
  ExpectRefused(client, CreateArgs("/etc/passwd"), Outside("/etc/passwd", roots, root));
  const std::string climbing = root + "/../../../../../../../../.." + elsewhere;
  ExpectRefused(client, CreateArgs(climbing), Outside(climbing, roots, root));
  // A link inside a root is judged by where it leads.
  ExpectRefused(client, CreateArgs(root + "/media/link.png"),
                Outside(root + "/media/link.png", roots, root));
  // Only regular files, and a FIFO is refused without waiting for a writer.
  ExpectRefused(client, CreateArgs(root + "/media"),
                "uploading file: opening file: open " + root + "/media: not a regular file");
  ExpectRefused(client, CreateArgs(root + "/media/pipe"),
                "uploading file: opening file: open " + root + "/media/pipe: not a regular file");
  ExpectRefused(client, CreateArgs(root + "/media/gone.png"),
                "uploading file: opening file: open " + root +
                    "/media/gone.png: no such file or directory");

  fake_.ClearRequests();
  const ToolAnswer answer = client.Call("create_media", CreateArgs(inside, "image", "A"));
  EXPECT_FALSE(answer.is_error) << answer.text;
  EXPECT_EQ(fake_.Requests().size(), 6u);
}

// The system reads a path up to its first NUL: "photo.png\0.txt" would upload photo.png.
TEST_F(MediaToolsTest, APathHoldingANulIsRefusedLikeAFileThatCannotBeOpened) {
  const std::string photo = work_.WriteFile("media/photo.png", "png");
  const std::string folder = RealPath(work_.path()) + "/media";
  const std::string refused = "uploading file: opening file: open \"";
  for (const std::string& path : {photo + std::string(1, '\0') + ".txt",
                                  folder + std::string(1, '\0') + "/../media/photo.png",
                                  photo + std::string(1, '\0')}) {
    std::string shown = path;
    shown.replace(shown.find('\0'), 1, "\\x00");
    SCOPED_TRACE(shown);
    ExpectRefused(Client(), CreateArgs(path), refused + shown + "\": the path holds a NUL byte");
  }
  EXPECT_TRUE(fake_.Items("/api/public/uploaded_files").empty());
}

// A client that declares roots has said where files may come from. When roots/list offers no
// local folder, nothing is uploaded, not even from the working directory, which holds the file.
TEST_F(MediaToolsTest, DeclaredRootsWithoutALocalFolderAllowNoUpload) {
  const std::string file = work_.WriteFile("a.png", "png");
  const std::string none = "finding the folders this server may upload from: no usable root was "
                           "offered: ";
  struct Case {
    std::string result;  // the client's answer to roots/list
    std::string why;
  } cases[] = {
      {R"({"roots":[]})", "roots/list listed no root"},
      {R"({"roots":[{"uri":"http://example.com/media"},{"uri":"file://otherhost/srv"}]})",
       R"(roots/list listed no local folder ("http://example.com/media", "file://otherhost/srv"))"},
      // Escapes that do not decode, and a NUL that would cut the folder short.
      {R"({"roots":[{"uri":"file:///srv/%zz"},{"uri":"file:///srv%2"},{"uri":"file:///%00"},)"
       R"({"name":"no uri"}]})",
       R"(roots/list listed no local folder ("file:///srv/%zz", "file:///srv%2", "file:///%00" )"
       R"(and 1 more))"},
      {R"({"roots":"x"})", "roots/list answered without a list of roots"},
      {R"({})", "roots/list answered without a list of roots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    SdkClient client({.cwd = work_.path(), .env = Env(), .roots_result = json::Parse(c.result)});
    ExpectRefused(client, CreateArgs(file), none + c.why);
  }
}

TEST_F(MediaToolsTest, WithoutRootsTheWorkingDirectoryIsTheAllowedFolder) {
  TempDir other;
  const std::string file = other.WriteFile("a.png", "png");
  ExpectRefused(Client(), CreateArgs(file),
                Outside(file, "the server's working directory", RealPath(work_.path())));
}

}  // namespace
}  // namespace trovik::mcp::testing
