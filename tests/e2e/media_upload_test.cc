// The upload road of `trovik media create --file` and `media upload` end to end: presign, the
// multipart form posted to storage (exact parts, no API token, no Accept header), enqueue and
// status polling against the fake platform's two listeners; every media type created from each
// source (file, URL, text-to-speech, none); --progress on standard error; each failure of the
// road; files that are not regular files. The runs that must wait out the polling
// run in-process with a fake clock in place of the real one.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/values.h"
#include "cli/root.h"
#include "cli/state.h"
#include "config/env.h"
#include "json/json.h"
#include "support/command_case.h"
#include "support/command_texts.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace media_upload_cases {

// Requests are recorded as "METHOD path body"; the presign carries only the base name of the file,
// so in/photo.jpg also presigns as photo.jpg.
const std::string kPresign = R"(POST /api/public/uploaded_files/presigned {"filename":"photo.jpg"})";
// The s3_url is the key the presign handed out, the same as StorageForm's default key.
const std::string kEnqueue =
    R"(POST /api/public/uploaded_files/process_enqueue {"s3_url":"uploads/1/photo.jpg"})";
// The status poll of job-1; in the scripted runs one poll reports completion and the media request
// follows it.
const std::string kStatus = "GET /api/public/uploaded_files/process_status/job-1";

// The form the fake's presign asks for (its fields in name order), holding `content` as
// photo.jpg.
std::string StorageForm(const std::string& content, const std::string& name = "photo.jpg",
                        const std::string& key = "uploads/1/photo.jpg") {
  // Each plain part: the boundary line, a Content-Disposition naming the field, a blank line, then
  // the value and CRLF.
  auto field = [](const std::string& field_name, const std::string& value) {
    return "--BOUNDARY\r\nContent-Disposition: form-data; name=\"" + field_name + "\"\r\n\r\n" +
           value + "\r\n";
  };
  // The storage listener's record is "storage POST /upload" and the body: key, policy and
  // x-amz-signature in that order, then the file part last with the name in its filename parameter
  // and an octet-stream type, then the closing boundary. The content goes in byte for byte.
  return "storage POST /upload " + field("key", key) + field("policy", "test-policy") +
         field("x-amz-signature", "test-signature") +
         "--BOUNDARY\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content +
         "\r\n--BOUNDARY--\r\n";
}

// Holds CR, LF and control bytes, so the exact form check also covers bytes a text transfer could
// alter.
const std::string kPhoto = "\x89PNG\r\n\x1a\n photo bytes";

// Item 42 for the upload commands to PATCH; the reply shows the seed's fields plus the new file
// ID.
constexpr const char* kItem42 =
    R"({"seed": {"/api/public/media_items": [{"id": 42, "name": "Gate", "type": "image"}]}})";

// The happy road is presign, storage form, enqueue, one status poll, then the media request with
// file ID 1 under the content language. With --lang given no account is read; without it
// (CreateWithProgressFromSubfolder) GET /api/public/account comes first and en is used. --title
// there also fills name. Bodies list their keys in name order.
const CommandCase kRoad[] = {
    {.name = "CreateFromFile",
     .args = {"media", "create", "--type", "image", "--name", "Gate", "--file", "photo.jpg",
              "--caption", "North", "--lang", "de"},
     .out = Exact("id:                2\n"
                  "name:              Gate\n"
                  "position:          1\n"
                  "primary_language:  de\n"
                  "type:              image\n"
                  "caption:\n"
                  "  de: North\n"
                  "file_uploaded_file_id:\n"
                  "  de: 1\n"),
     .err = Exact(""),
     .requests = {kPresign, StorageForm(kPhoto), kEnqueue, kStatus,
                  R"(POST /api/public/media_items {"caption":{"de":"North"},)"
                  R"("file_uploaded_file_id":{"de":1},"name":"Gate","primary_language":"de",)"
                  R"("type":"image"})"},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "CreateWithProgressFromSubfolder",
     .args = {"media", "create", "--type", "audio", "--title", "Stop", "--file", "in/photo.jpg",
              "--progress", "--quiet"},
     .out = Prefix("{\n"),
     .err = Exact("Uploading in/photo.jpg...\n"
                  "\rUploading: 100%\n"
                  "Processing: Processing complete\n"),
     .requests = {"GET /api/public/account", kPresign, StorageForm(kPhoto), kEnqueue, kStatus,
                  R"(POST /api/public/media_items {"file_uploaded_file_id":{"en":1},)"
                  R"("name":"Stop","primary_language":"en","title":{"en":"Stop"},"type":"audio"})"},
     .files = {{"in/photo.jpg", kPhoto}}},
    {.name = "UploadAttachesUnderLang",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "fr", "--json"},
     .script = kItem42,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"file_uploaded_file_id\": {\n"
                  "      \"fr\": 1\n"
                  "    },\n"
                  "    \"id\": 42,\n"
                  "    \"name\": \"Gate\",\n"
                  "    \"position\": 1,\n"
                  "    \"type\": \"image\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .err = Exact(""),
     .requests = {kPresign, StorageForm(kPhoto), kEnqueue, kStatus,
                  R"(PATCH /api/public/media_items/42 {"file_uploaded_file_id":{"fr":1}})"},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "UploadEmptyFileShowsNoPercentage",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--progress", "--lang", "en",
              "--quiet"},
     .script = kItem42,
     .out = Prefix("{\n"),
     .err = Exact("Uploading photo.jpg...\n"
                  "\n"
                  "Processing: Processing complete\n"),
     .requests = {kPresign, StorageForm(""), kEnqueue, kStatus,
                  R"(PATCH /api/public/media_items/42 {"file_uploaded_file_id":{"en":1}})"},
     .files = {{"photo.jpg", ""}}},
    {.name = "FileNameEscapedInForm",
     .args = {"media", "upload", "a\"b\\c.jpg", "--media-id", "42", "--lang", "en", "--quiet"},
     .script = kItem42,
     .out = Prefix("{\n"),
     .requests = {R"(POST /api/public/uploaded_files/presigned {"filename":"a\"b\\c.jpg"})",
                  StorageForm("x", "a\\\"b\\\\c.jpg", "uploads/1/a\"b\\c.jpg"),
                  R"(POST /api/public/uploaded_files/process_enqueue {"s3_url":"uploads/1/a\"b\\c.jpg"})",
                  kStatus,
                  R"(PATCH /api/public/media_items/42 {"file_uploaded_file_id":{"en":1}})"},
     .files = {{"a\"b\\c.jpg", "x"}}},
};

// --progress writes "Uploading <path as given>...", then "\rUploading: N%" as bytes are sent, then
// "Processing: <message>" lines; an empty file sends no percentage, only the newline. A quote and
// a backslash in the file name are JSON-escaped in the presign body and backslash-escaped in the
// form's filename parameter, while the key keeps them raw.
class MediaUploadRoad : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MediaUploadRoad, Run) { RunCommandCase(GetParam()); }
// One test per element of kRoad, named by CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, MediaUploadRoad, ::testing::ValuesIn(kRoad), CaseName());

// ---- every media type with each source of its file: the body sent, or the refusal ----

// Creates of item "x" under the account's language (fr): no --lang, so no --name warning.
std::vector<CommandCase> SourceByTypeCases() {
  // A deque, because emplace_back at its end never moves the strings already held, so each earlier
  // c_str() stays valid; static, so the names outlive this function and every test that uses them.
  static std::deque<std::string> names;  // the cases keep pointers to their names
  // Webvideo is refused for every source, no source included.
  const std::string webvideo =
      "Error: --type webvideo requires a Remote subtype (account, remote_type) that the CLI "
      "cannot author yet. Upload the video file with --type video --file <path> instead, or "
      "build an embedded YouTube or Vimeo video in the TROVIK web editor.\n";
  // A case-name suffix plus the flags that select the source; NoSource adds none.
  struct Source {
    std::string name;
    std::vector<std::string> args;
  };
  const Source sources[] = {
      {"NoSource", {}},
      {"File", {"--file", "photo.jpg"}},
      {"URL", {"--url", "https://cdn.example.com/a.mp3"}},
      {"Polly", {"--polly-text", "Hi"}},
  };
  std::vector<CommandCase> cases;
  // Every media type meets each of the four sources, one case per pair, named like audio_URL.
  for (std::string_view type_view : api::kMediaTypes) {
    const std::string type(type_view);
    for (const Source& source : sources) {
      std::string name = type + "_" + source.name;
      // Items created without --lang take the account's default_content_language, fr here;
      // photo.jpg is written for every case though only File reads it.
      CommandCase c{.name = names.emplace_back(std::move(name)).c_str(),
                    .args = {"media", "create", "--type", type, "--name", "x"},
                    .script = R"({"account": {"id": 1,
                                  "settings": {"default_content_language": "fr"}}})",
                    .files = {{"photo.jpg", kPhoto}}};
      c.args.insert(c.args.end(), source.args.begin(), source.args.end());
      // The refusal of this type and source, in the order of the checks ("" when accepted).
      std::string refusal;
      // The checks run in this order, so a webvideo with --url gets the webvideo message rather
      // than the URL one; audio passes all three.
      if (type == "webvideo") {
        refusal = webvideo;
      } else if (source.name == "URL" && type != "audio") {
        refusal = "Error: --url (URL source) is only supported for --type audio; for --type=" +
                  type + " upload the binary with --file <path> instead\n";
      } else if (source.name == "Polly" && type != "audio") {
        refusal = "Error: --polly-* flags only apply to audio media items (got --type=" + type +
                  "). Amazon Polly renders audio server-side; image / video / other types don't "
                  "have a Polly source\n";
      }
      // A refused case expects status 1 and exactly that message on standard error; no output or
      // requests are set for it.
      if (!refusal.empty()) {
        c.status = 1;
        c.err = Exact(refusal);
        cases.push_back(std::move(c));
        continue;
      }
      // Accepted cases run quiet, expecting JSON on standard output and nothing on standard error;
      // the account is read first since --lang is absent, and a File source adds the whole upload
      // road before the create.
      c.args.push_back("--quiet");
      c.out = Prefix("{\n");
      c.err = Exact("");
      c.requests = {kAccountRead};
      if (source.name == "File") {
        c.requests.insert(c.requests.end(), {kPresign, StorageForm(kPhoto), kEnqueue, kStatus});
      }
      // The keys in ascending order.
      std::string body = "{";
      if (source.name == "File") body += R"("file_uploaded_file_id":{"fr":1},)";
      body += R"("name":"x",)";
      if (source.name == "Polly") body += R"("polly_text":{"fr":"Hi"},)";
      body += R"("primary_language":"fr",)";
      if (source.name == "Polly") body += R"("source":{"fr":"polly"},)";
      if (source.name == "URL") body += R"("source":{"fr":"url"},)";
      body += R"("type":")" + type + "\"";
      // type is the last key except for URL, so only url needs a leading comma.
      if (source.name == "URL") body += R"(,"url":{"fr":"https://cdn.example.com/a.mp3"})";
      c.requests.push_back("POST /api/public/media_items " + body + "}");
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

class MediaCreateSourceByType : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MediaCreateSourceByType, Run) { RunCommandCase(GetParam()); }
// The generated cases are taken when the suite is instantiated, so their name pointers must stay
// valid after SourceByTypeCases returns.
INSTANTIATE_TEST_SUITE_P(Cases, MediaCreateSourceByType, ::testing::ValuesIn(SourceByTypeCases()),
                         CaseName());

// A long XML error document from storage: white space collapsed, then cut after 240 bytes.
const std::string kStorageXML =
    "<?xml version=\"1.0\"?>\n<Error>\n  <Code>AccessDenied</Code>\n  <Message>Invalid according "
    "to Policy: Policy expired.</Message>\n  <RequestId>" +
    std::string(200, 'R') + "</RequestId>\n</Error>\n";
// The start of kStorageXML with each newline and its indentation turned into one space.
const std::string kStorageSnippetStart =
    "<?xml version=\"1.0\"?> <Error> <Code>AccessDenied</Code> <Message>Invalid according to "
    "Policy: Policy expired.</Message> <RequestId>";
// Filled with R up to 240 bytes, then "…" is added after them; the rest of the request ID and the
// closing tags are dropped.
const std::string kStorageSnippet =
    kStorageSnippetStart + std::string(240 - kStorageSnippetStart.size(), 'R') + "…";

// Builds the script as JSON so Compact escapes the body's quotes and newlines; the route answers
// on the storage listener rather than the API.
std::string StorageReplyScript(int status, const std::string& body) {
  json::Value script = json::Parse(R"({"routes": [{"method": "POST", "path": "/upload",
      "listener": "storage", "reply": {}}]})");
  script["routes"][0]["reply"]["status"] = status;
  script["routes"][0]["reply"]["body"] = body;
  return json::Compact(script);
}
// Namespace-scope strings in one file are initialized in order of definition, so these exist
// before kFailures takes their c_str(), and they live as long as the cases.
const std::string kStorageLong = StorageReplyScript(403, kStorageXML);
const std::string kStorageEmpty = StorageReplyScript(403, "");

// Each failure stops the road at its stage, so the log ends with the failing request and no media
// request follows. API errors read "<stage>: API error <status>: <message>"; a storage refusal
// shows the cleaned body after the status, or nothing when the body is empty. With --progress a
// presign failure closes "Uploading ..." with a bare newline before the error.
const CommandCase kFailures[] = {
    {.name = "PresignFails",
     .args = {"media", "create", "--type", "image", "--name", "x", "--file", "photo.jpg",
              "--progress"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/uploaded_files/presigned",
                   "reply": {"status": 500, "json": {"errors": [{"message": "no bucket"}]}}}]})",
     .status = 1,
     .err = Exact("Uploading photo.jpg...\n"
                  "\n"
                  "Error: presign: API error 500: no bucket\n"),
     .requests = {kAccountRead, kPresign},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "StorageRefusesWithBody",
     .args = {"media", "create", "--type", "audio", "--title", "x", "--file", "photo.jpg",
              "--lang", "en"},
     .script = kStorageLong.c_str(),
     .status = 1,
     .err = Exact("Error: S3 upload failed with status 403: " + kStorageSnippet + "\n"),
     .requests = {kPresign, StorageForm(kPhoto)},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "StorageRefusesEmpty",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "en"},
     .script = kStorageEmpty.c_str(),
     .status = 1,
     .err = Exact("Error: S3 upload failed with status 403\n"),
     .requests = {kPresign, StorageForm(kPhoto)},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "PresignWithoutKeyStillUploadsThenStops",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "en"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/uploaded_files/presigned",
                   "reply": {"json": {"url": "{{storage}}/upload",
                                      "fields": {"key": "", "policy": "test-policy",
                                                 "x-amz-signature": "test-signature"}}}}]})",
     .status = 1,
     .err = Exact("Error: presign response missing key field\n"),
     .requests = {kPresign, StorageForm(kPhoto, "photo.jpg", "")},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "EnqueueFails",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "en"},
     .script = R"({"routes": [{"method": "POST",
                   "path": "/api/public/uploaded_files/process_enqueue",
                   "reply": {"status": 422, "json": {"errors": [{"message": "unknown key"}]}}}]})",
     .status = 1,
     .err = Exact("Error: enqueue: API error 422: unknown key\n"),
     .requests = {kPresign, StorageForm(kPhoto), kEnqueue},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "PollFails",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "en"},
     .script = R"({"routes": [{"method": "GET",
                   "path": "/api/public/uploaded_files/process_status/*",
                   "reply": {"status": 503, "json": {"errors": [{"message": "busy"}]}}}]})",
     .status = 1,
     .err = Exact("Error: polling status: API error 503: busy\n"),
     .requests = {kPresign, StorageForm(kPhoto), kEnqueue, kStatus},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "ProcessingFailedShowsItsMessage",
     .args = {"media", "create", "--type", "video", "--title", "Film", "--file", "photo.jpg",
              "--lang", "en", "--progress"},
     .script = R"({"routes": [{"method": "GET",
                   "path": "/api/public/uploaded_files/process_status/*",
                   "reply": {"json": {"status": "failed", "message": "Corrupt file"}}}]})",
     .status = 1,
     .err = Exact("Uploading photo.jpg...\n"
                  "\rUploading: 100%\n"
                  "Processing: Corrupt file\n"
                  "Error: upload processing failed: Corrupt file\n"),
     .requests = {kPresign, StorageForm(kPhoto), kEnqueue, kStatus},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "ProcessingFailedWithoutMessage",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "en"},
     .script = R"({"routes": [{"method": "GET",
                   "path": "/api/public/uploaded_files/process_status/*",
                   "reply": {"json": {"status": "transcoder_invalid_file", "message": ""}}}]})",
     .status = 1,
     .err = Exact("Error: upload processing failed: transcoder_invalid_file\n"),
     .requests = {kPresign, StorageForm(kPhoto), kEnqueue, kStatus},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "CompleteWithoutFileID",
     .args = {"media", "create", "--type", "image", "--name", "x", "--file", "photo.jpg"},
     .script = R"({"routes": [{"method": "GET",
                   "path": "/api/public/uploaded_files/process_status/*",
                   "reply": {"json": {"status": "complete", "uploaded_file": {"id": "4x2"}}}}]})",
     .status = 1,
     .err = Exact("Error: upload succeeded but returned no usable file ID\n"),
     .requests = {kAccountRead, kPresign, StorageForm(kPhoto), kEnqueue, kStatus},
     .files = {{"photo.jpg", kPhoto}}},
    {.name = "MediaRequestRefusedAfterUpload",
     .args = {"media", "upload", "photo.jpg", "--media-id", "99", "--lang", "en"},
     .status = 1,
     .err = Contains("404"),
     .requests = {kPresign, StorageForm(kPhoto), kEnqueue, kStatus,
                  R"(PATCH /api/public/media_items/99 {"file_uploaded_file_id":{"en":1}})"},
     .files = {{"photo.jpg", kPhoto}}},

    // ---- only regular files reach storage ----
    {.name = "MissingFile",
     .args = {"media", "create", "--type", "image", "--name", "x", "--file", "photo.jpg"},
     .status = 1,
     .err = Exact("Error: opening file: open photo.jpg: no such file or directory\n"),
     .requests = {kAccountRead, kPresign}},
    {.name = "Directory",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "en"},
     .status = 1,
     .err = Exact("Error: opening file: open photo.jpg: not a regular file\n"),
     .requests = {kPresign},
     .files = {{"photo.jpg/inside.jpg", kPhoto}}},
    {.name = "Device",
     .args = {"media", "upload", "/dev/null", "--media-id", "42", "--lang", "en"},
     .status = 1,
     .err = Exact("Error: opening file: open /dev/null: not a regular file\n"),
     .requests = {R"(POST /api/public/uploaded_files/presigned {"filename":"null"})"}},
};

// An empty presign key still gets the form posted, with an empty key part, before the run stops.
// Processing failure shows the message as progress and in the error, or the status text when the
// message is empty. "4x2" is no number, so no media request follows; 99 is not seeded, so its
// PATCH gets 404 after a good upload. Presign precedes opening the file, so a missing file, a
// directory or /dev/null (presigned as "null") still send it.
class MediaUploadFailures : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MediaUploadFailures, Run) { RunCommandCase(GetParam()); }
// One test per element of kFailures.
INSTANTIATE_TEST_SUITE_P(Cases, MediaUploadFailures, ::testing::ValuesIn(kFailures), CaseName());

// mkfifo makes a named pipe at photo.jpg; opening one for reading waits for a writer, so a command
// that opened it that way would hang here instead of exiting with 1.
TEST(MediaUploadFile, FIFOIsRefusedWithoutBlocking) {
  TempDir dir;
  const std::string fifo = dir.path() + "/photo.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RunCommandCase({.name = "FIFO",
                  .args = {"media", "create", "--type", "image", "--name", "x", "--file", fifo},
                  .status = 1,
                  .err = Exact("Error: opening file: open " + fifo + ": not a regular file\n"),
                  .requests = {kAccountRead, kPresign}});
}

// ---- runs that wait out the polling, in-process with a fake clock ----

class PollingRun : public ::testing::Test {
 protected:
  // Runs the CLI inside the test process, writing to out_ and err_ and reading only the fixed
  // environment, whose API URL is the fake's. fake_, out_ and err_ are declared before run_, so
  // they are built before this initializer uses them.
  PollingRun()
      : run_(out_, err_,
             config::FixedEnv({{"TROVIK_API_KEY", "secret-key"},
                               {"TROVIK_API_URL", fake_.api_url()}})) {
    // The sleep function records each wait and moves now_ forward instead of waiting, so the
    // five-minute deadline is reached at once and every pause can be checked.
    run_.upload_clock = {[this] { return now_; },
                         [this](std::chrono::milliseconds d) {
                           sleeps_.push_back(d);
                           now_ += d;
                         }};
    file_ = dir_.WriteFile("photo.jpg", kPhoto);
    // The item 42 that media upload PATCHes in these runs.
    fake_.Seed("/api/public/media_items", json::Parse(R"({"id": 42, "name": "Gate"})"));
  }

  // Builds a fresh root command for each run over the shared run state and returns its exit
  // status.
  int Run(std::vector<std::string> args) {
    std::unique_ptr<cmdline::Command> root = cli::NewRootCmd(run_);
    return cli::RunCommandLine(run_, *root, std::move(args));
  }

  // "METHOD path" of every API request after the storage upload.
  std::vector<std::string> APIRequestsAfterStorage() const {
    std::vector<std::string> out;
    // Turns true at the first storage request and stays so; after it only API requests are kept,
    // by method and target without body, so the PATCH shows as its path alone.
    bool after = false;
    for (const RecordedRequest& r : fake_.Requests()) {
      if (r.listener == kStorage) after = true;
      if (after && r.listener == kAPI) out.push_back(r.method + " " + r.target);
    }
    return out;
  }

  FakePlatform fake_;
  std::ostringstream out_, err_;
  cli::RunState run_;
  // Starts at the clock's epoch; only the fake sleep moves it.
  std::chrono::steady_clock::time_point now_{};
  // Every wait asked of the fake clock, in order.
  std::vector<std::chrono::milliseconds> sleeps_;
  TempDir dir_;
  std::string file_;
};

// Replies come in turn: queued, processing, an empty status at 50 percent, then complete.
// Transcoding arrives twice but prints once, the empty status keeps the poll going, and file ID
// 77.9 is taken as 77. Four polls need three waits of two seconds, and the PATCH follows the last
// poll.
TEST_F(PollingRun, EachNewMessageOnceThenTheFile) {
  fake_.On("GET", "/api/public/uploaded_files/process_status/*",
           {Reply::JSON(200, {{"status", "queued"}, {"message", "Transcoding"}}),
            Reply::JSON(200, {{"status", "processing"}, {"message", "Transcoding"}}),
            Reply::JSON(200, {{"status", ""}, {"pct_complete", 50}, {"message", "Thumbnails"}}),
            Reply::JSON(200, {{"status", "complete"},
                              {"message", "Done"},
                              {"uploaded_file", {{"id", 77.9}}}})});
  EXPECT_EQ(Run({"media", "upload", file_, "--media-id", "42", "--progress", "--lang", "en",
                 "--jq", ".file_uploaded_file_id"}),
            0)
      << err_.str();
  EXPECT_EQ(out_.str(), "{\"en\":77}\n");
  EXPECT_EQ(err_.str(), "Uploading " + file_ +
                            "...\n\rUploading: 100%\nProcessing: Transcoding\nProcessing: "
                            "Thumbnails\nProcessing: Done\n");
  EXPECT_EQ(sleeps_, std::vector<std::chrono::milliseconds>(3, std::chrono::seconds(2)));
  EXPECT_EQ(APIRequestsAfterStorage(),
            (std::vector<std::string>{
                "POST /api/public/uploaded_files/process_enqueue", kStatus, kStatus, kStatus,
                kStatus, "PATCH /api/public/media_items/42"}));
}

// big.bin holds 3 << 20 bytes, that is 3 MiB.
TEST_F(PollingRun, ProgressRewritesOnePercentageInPlace) {
  // Large enough to be sent in many pieces: each piece rewrites the percentage on the same line,
  // never going back, ending at exactly 100%.
  const std::string big = dir_.WriteFile("big.bin", std::string(3 << 20, 'b'));
  ASSERT_EQ(Run({"media", "upload", big, "--media-id", "42", "--progress", "--lang", "en",
                 "--quiet"}),
            0)
      << err_.str();
  const std::string head = "Uploading " + big + "...\n";
  const std::string tail = "\nProcessing: Processing complete\n";
  std::string err = err_.str();
  ASSERT_TRUE(err.starts_with(head) && err.ends_with(tail)) << err;
  // Leaves only the progress text, with a \r before each percentage.
  err = err.substr(head.size(), err.size() - head.size() - tail.size());

  std::vector<int> shown;
  std::istringstream lines(err);
  std::string piece;
  // The text starts with \r, so the piece before it is empty; anything there would be stray output
  // before the first percentage.
  ASSERT_TRUE(std::getline(lines, piece, '\r') && piece.empty()) << err;
  while (std::getline(lines, piece, '\r')) {
    ASSERT_TRUE(piece.starts_with("Uploading: ") && piece.ends_with("%")) << piece;
    // Offset 11 is the length of "Uploading: ", so stoi reads the number and stops at the %.
    shown.push_back(std::stoi(piece.substr(11)));
  }
  // At least three updates, never falling, starting below 100 and ending at 100.
  ASSERT_GT(shown.size(), 2u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_LT(shown.front(), 100);
  EXPECT_EQ(shown.back(), 100);
}

TEST_F(PollingRun, GivesUpAfterFiveMinutesWithoutTheMediaRequest) {
  // The one reply serves every poll.
  fake_.On("GET", "/api/public/uploaded_files/process_status/*",
           {Reply::JSON(200, {{"status", "processing"}, {"message", "Still working"}})});
  EXPECT_EQ(Run({"media", "create", "--type", "audio", "--title", "x", "--file", file_,
                 "--progress", "--lang", "en"}),
            1);
  EXPECT_EQ(out_.str(), "");
  // Still working prints once though every poll returns it.
  EXPECT_EQ(err_.str(), "Uploading " + file_ +
                            "...\n\rUploading: 100%\nProcessing: Still working\n"
                            "Error: upload processing timed out after 5 minutes\n");
  // Polls at 0, 2, ..., 298 seconds: 150 of them, then the deadline has passed.
  EXPECT_EQ(sleeps_.size(), 150u);
  const std::vector<std::string> after = APIRequestsAfterStorage();
  // 151 API requests follow the upload: the enqueue and 150 polls. The wait after the poll at 298
  // seconds reaches 300, so no further poll and no media create is sent.
  ASSERT_EQ(after.size(), 151u);
  EXPECT_EQ(after.back(), kStatus);
}

}  // namespace media_upload_cases
}  // namespace
}  // namespace trovik::testing
