// The upload legs against the fake platform (its store answers presign, storage, enqueue and
// status unless a test scripts otherwise), with a fake clock so polling never waits.
#include "api/upload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::api {
namespace {

using testing::FakePlatform;
using testing::Reply;
using testing::TempDir;

// Stands in for the steady clock while polling. Each requested sleep is recorded and advances now
// by its length instead of waiting, so a test can read the exact intervals the poller asked for
// and a five-minute timeout runs instantly. Hooks captures this, so the clock must outlive the
// UploadClock it returns.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  std::vector<std::chrono::milliseconds> sleeps;
  UploadClock Hooks() {
    return {[this] { return now; }, [this](std::chrono::milliseconds d) {
              sleeps.push_back(d);
              now += d;
            }};
  }
};

// Each test starts with a fresh fake platform, a client pointing at it with a fixed key, and a
// 1000-byte photo.jpg in a temporary directory.
class UploadTest : public ::testing::Test {
 protected:
  UploadTest() { file_ = dir_.WriteFile("photo.jpg", Content(1000)); }
  // Repeats the alphabet so the bytes are recognisable and depend on position: Content(30) is a to
  // z followed by abcd. A prefix such as Content(100) can therefore be searched for in a request
  // body or a debug dump.
  static std::string Content(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
  }
  // Runs the whole upload with no progress or note callbacks and with the fake clock. It returns
  // the error message, or an empty string on success, and copies out the uploaded-file JSON only
  // when a result pointer is given.
  std::string Upload(const std::string& path, json::Value* result = nullptr) {
    try {
      json::Value r = UploadFile(client_, path, nullptr, nullptr, clock_.Hooks());
      if (result) *result = r;
      return "";
    } catch (const Error& e) {
      return e.message();
    }
  }
  // Lists every request the fake saw as listener, method and path, so a test can compare the whole
  // sequence of legs, in order, at once.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& r : fake_.Requests()) out.push_back(r.listener + " " + r.method + " " + r.path);
    return out;
  }

  FakePlatform fake_;
  // client_ is built from fake_'s URL, which works only because fake_ is declared first; members
  // are initialised in declaration order.
  Client client_ = NewClient(fake_.api_url(), "api-key");
  TempDir dir_;
  std::string file_;
  FakeClock clock_;
};

TEST_F(UploadTest, HappyPath) {
  std::vector<std::pair<int64_t, int64_t>> progress;
  std::vector<std::string> notes;
  json::Value file = UploadFile(
      client_, file_, [&](int64_t done, int64_t total) { progress.emplace_back(done, total); },
      [&](const std::string& m) { notes.push_back(m); }, clock_.Hooks());
  EXPECT_EQ(UploadedFileID(file), 1);
  EXPECT_EQ(notes, std::vector<std::string>{"Processing complete"});
  // No recorded sleep means the first status poll already reported completion, so the poller asks
  // before it waits rather than waiting first.
  EXPECT_TRUE(clock_.sleeps.empty());

  ASSERT_FALSE(progress.empty());
  int64_t last = 0;
  // Every progress report must carry the full 1000-byte total and must never go backwards, and the
  // last one must cover the whole file.
  for (auto [done, total] : progress) {
    EXPECT_EQ(total, 1000);
    EXPECT_GE(done, last);
    last = done;
  }
  EXPECT_EQ(progress.back().first, 1000);

  auto seen = fake_.Requests();
  ASSERT_EQ(Paths(), (std::vector<std::string>{"api POST /api/public/uploaded_files/presigned", "storage POST /upload",
                                               "api POST /api/public/uploaded_files/process_enqueue",
                                               "api GET /api/public/uploaded_files/process_status/job-1"}));
  EXPECT_EQ(seen[0].body, R"({"filename":"photo.jpg"})");
  const auto& storage = seen[1];
  // The storage leg goes to the presigned URL, so it must carry neither the API token nor the
  // API's Accept header. Its length is declared up front instead of being sent chunked.
  EXPECT_FALSE(storage.HasHeader("X-Api-Token"));
  EXPECT_FALSE(storage.HasHeader("Accept"));
  EXPECT_FALSE(storage.HasHeader("Transfer-Encoding"));
  EXPECT_EQ(storage.Header("Content-Length"), std::to_string(storage.body.size()));
  const std::string type = storage.Header("Content-Type").value_or("");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  // The boundary is read from the header rather than fixed, and the expected body is rebuilt
  // around it: the key, policy and signature fields first, then the file part with its bytes, then
  // the closing delimiter.
  const std::string b = type.substr(type.find('=') + 1);
  EXPECT_EQ(storage.body,
            "--" + b + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nuploads/1/photo.jpg\r\n" +
            "--" + b + "\r\nContent-Disposition: form-data; name=\"policy\"\r\n\r\ntest-policy\r\n" +
            "--" + b + "\r\nContent-Disposition: form-data; name=\"x-amz-signature\"\r\n\r\ntest-signature\r\n" +
            "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"photo.jpg\"\r\n" +
            "Content-Type: application/octet-stream\r\n\r\n" + Content(1000) + "\r\n--" + b + "--\r\n");
  // Enqueue names the stored object by the key field from the presign reply.
  EXPECT_EQ(seen[2].body, R"({"s3_url":"uploads/1/photo.jpg"})");
}

// A file the caller opened and checked goes up as it is: the bytes of the open file, under the
// name the caller gives, even when the name now points elsewhere.
TEST_F(UploadTest, AnOpenFileIsUploadedWithoutOpeningItsNameAgain) {
  std::shared_ptr<const ReadableFile> file = ReadableFile::OpenRegular(file_);
  const std::string moved = dir_.path() + "/moved.jpg";
  // Moving the original away and writing a different photo.jpg in its place shows the upload reads
  // the descriptor that is already open. The storage body must still hold the original 1000 bytes,
  // while presign gets the last component of the caller's path.
  ASSERT_EQ(::rename(file_.c_str(), moved.c_str()), 0);
  dir_.WriteFile("photo.jpg", "other bytes");
  json::Value uploaded = UploadOpenFile(client_, file_, file, nullptr, nullptr, clock_.Hooks());
  EXPECT_EQ(UploadedFileID(uploaded), 1);
  const auto sent = fake_.Requests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].body, R"({"filename":"photo.jpg"})");
  EXPECT_NE(sent[1].body.find("\r\n\r\n" + Content(1000) + "\r\n"), std::string::npos);
}

TEST(ReadableFileTest, OpenedPathFollowsTheOpenFile) {
  TempDir dir;
  char real[PATH_MAX];
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  const std::string target = dir.WriteFile("target.txt", "x");
  const std::string link = dir.path() + "/link.txt";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  std::shared_ptr<const ReadableFile> file = ReadableFile::OpenRegular(link);
  // The directory is resolved with realpath because the temporary directory may itself sit behind
  // a symlink. OpenedPath reports the resolved location of the file the link led to, not the link.
  EXPECT_EQ(file->OpenedPath(), std::string(real) + "/target.txt");
  // Re-pointing the name changes nothing; moving the file is followed; removing it leaves no
  // place to vouch for.
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::symlink("/etc/passwd", link.c_str()), 0);
  ASSERT_EQ(::rename(target.c_str(), (dir.path() + "/moved.txt").c_str()), 0);
  EXPECT_EQ(file->OpenedPath(), std::string(real) + "/moved.txt");
  ASSERT_EQ(::unlink((dir.path() + "/moved.txt").c_str()), 0);
  EXPECT_EQ(file->OpenedPath(), "");
}

// The three scripted replies are served in order: processing, then an empty status with the same
// message, then complete. The repeated Transcoding message is reported only once, and each of the
// two non-final replies costs one two-second wait. The id arrives as the string 77 and is still
// read as a number.
TEST_F(UploadTest, PollsEveryTwoSecondsAndReportsEachNewMessageOnce) {
  fake_.On("GET", "/api/public/uploaded_files/process_status/*",
           {Reply::JSON(200, {{"status", "processing"}, {"message", "Transcoding"}, {"pct_complete", 10}}),
            Reply::JSON(200, {{"status", ""}, {"message", "Transcoding"}}),
            Reply::JSON(200, {{"status", "complete"}, {"uploaded_file", {{"id", "77"}}}})});
  std::vector<std::string> notes;
  json::Value file = UploadFile(client_, file_, nullptr, [&](const std::string& m) { notes.push_back(m); }, clock_.Hooks());
  EXPECT_EQ(UploadedFileID(file), 77);
  EXPECT_EQ(notes, std::vector<std::string>{"Transcoding"});
  EXPECT_EQ(clock_.sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(2), std::chrono::seconds(2)}));
}

// The transport of the client, passing every request on; the upload is cancelled `delay` after
// the reply to the first status poll came, which is when its wait for the next poll begins.
class CancelAfterFirstPoll : public Transport {
 public:
  explicit CancelAfterFirstPoll(std::chrono::milliseconds delay) : delay_(delay) {}
  ~CancelAfterFirstPoll() override {
    if (canceller_.joinable()) canceller_.join();
  }

  std::atomic<bool> cancelled{false};
  // Holds the steady-clock tick count at the moment of cancellation; the test turns it back into a
  // time_point to measure how quickly the upload stopped.
  std::atomic<std::chrono::steady_clock::rep> cancelled_at{0};

  // The request is forwarded first, so the first status reply has been fully received before the
  // canceller is armed. Only the first process_status request arms it; later requests pass
  // straight through.
  Response Send(const Request& request) override {
    Response reply = DefaultTransport()->Send(request);
    if (request.url.find("/process_status/") != std::string::npos && !armed_) {
      armed_ = true;
      canceller_ = std::thread([this] {
        std::this_thread::sleep_for(delay_);
        cancelled_at = std::chrono::steady_clock::now().time_since_epoch().count();
        cancelled = true;
      });
      // With zero delay the thread is joined here, so the flag is already set when the reply
      // returns and the upload sees it before its wait begins. With a positive delay the thread
      // runs alongside the upload and the destructor joins it.
      if (delay_.count() == 0) canceller_.join();
    }
    return reply;
  }

 private:
  std::chrono::milliseconds delay_;
  bool armed_ = false;  // the first poll's reply has come
  std::thread canceller_;
};

// The real wait of two seconds between polls ends at once on a cancellation of the thread's
// work, whether it came before the wait began or during it, and no further poll goes out. The
// parameter is the delay of the cancellation after the first poll's reply.
class UploadCancelledTest : public UploadTest,
                            public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(UploadCancelledTest, EndsTheWaitBetweenPollsAtOnce) {
  fake_.On("GET", "/api/public/uploaded_files/process_status/*",
           {Reply::JSON(200, {{"status", "processing"}})});
  const auto transport = std::make_shared<CancelAfterFirstPoll>(GetParam());
  client_.http.transport = transport;
  // The CancelScope predicate reads the flag the canceller thread sets, which lets the upload's
  // wait between polls end as soon as the flag turns true.
  const CancelScope scope([&transport] { return transport->cancelled.load(); });
  std::string got = "(no error)";
  try {
    UploadFile(client_, file_);
  } catch (const Error& e) {
    got = e.message();
  }
  const auto ended = std::chrono::steady_clock::now();
  EXPECT_EQ(got, "request cancelled");
  const std::chrono::steady_clock::time_point cancelled_at(
      std::chrono::steady_clock::duration(transport->cancelled_at.load()));
  // Half a second is far shorter than the two-second poll interval, so staying under it shows the
  // wait was cut short rather than run to its end.
  EXPECT_LT(ended - cancelled_at, std::chrono::milliseconds(500));
  // Exactly one status poll in the log shows that no second poll went out after the cancellation.
  EXPECT_EQ(Paths(), (std::vector<std::string>{
                         "api POST /api/public/uploaded_files/presigned", "storage POST /upload",
                         "api POST /api/public/uploaded_files/process_enqueue",
                         "api GET /api/public/uploaded_files/process_status/job-1"}));
}

// The name generator labels the zero delay BeforeTheWait and the 200 ms delay DuringTheWait, the
// two moments the cancellation can land.
INSTANTIATE_TEST_SUITE_P(Delays, UploadCancelledTest,
                         ::testing::Values(std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(200)),
                         [](const auto& info) {
                           return info.param.count() == 0 ? std::string("BeforeTheWait")
                                                          : std::string("DuringTheWait");
                         });

TEST_F(UploadTest, GivesUpAfterFiveMinutes) {
  fake_.On("GET", "/api/public/uploaded_files/process_status/*", {Reply::JSON(200, {{"status", "queued"}})});
  EXPECT_EQ(Upload(file_), "upload processing timed out after 5 minutes");
  // Because the status stays at queued, the fake clock advances two seconds per poll. Covering the
  // 300 s limit takes 150 polls, which are added to the three legs before polling.
  EXPECT_EQ(fake_.Requests().size(), 3u + 150u);  // presign, storage, enqueue, one poll per 2 s
}

TEST_F(UploadTest, FailureTexts) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> script;
    std::string path;  // "" = the good file
    std::string want;
    std::vector<std::string> sent;  // "listener METHOD path" of every request
  };
  const std::string presign = "api POST /api/public/uploaded_files/presigned";
  const std::string storage = "storage POST /upload";
  const std::string enqueue = "api POST /api/public/uploaded_files/process_enqueue";
  const std::string poll = "api GET /api/public/uploaded_files/process_status/job-1";
  // The 300-character message makes the storage error longer than the 240-byte snippet, so the
  // expected text shows the XML's newlines and indentation collapsed to single spaces before the
  // cut and the ellipsis.
  const std::string xml = "<?xml version=\"1.0\"?>\n<Error>\n  <Code>AccessDenied</Code>\n  <Message>" +
                          std::string(300, 'm') + "</Message>\n</Error>";
  // Builds a script that makes every status poll return the given JSON, so each failure-status
  // case only has to supply the reply body.
  auto status = [](json::Value reply) {
    return [reply](FakePlatform& f) { f.On("GET", "/api/public/uploaded_files/process_status/*", {Reply::JSON(200, reply)}); };
  };
  // Each case lists the legs that reached the fake, showing where the failure stopped the
  // sequence. A missing or non-regular file is reported only after presign went out, and an
  // unsupported upload scheme stops before any storage request.
  const std::vector<Case> cases = {
      {"missing file", nullptr, dir_.path() + "/nope.jpg",
       "opening file: open " + dir_.path() + "/nope.jpg: no such file or directory", {presign}},
      {"directory", nullptr, dir_.path(), "opening file: open " + dir_.path() + ": not a regular file", {presign}},
      {"presign refused", [](FakePlatform& f) { f.On("POST", "/api/public/uploaded_files/presigned", {Reply::Empty(500)}); },
       "", "presign: API error 500", {presign}},
      {"presign not an object", [](FakePlatform& f) { f.On("POST", "/api/public/uploaded_files/presigned", {Reply::JSON(200, {{"fields", "x"}})}); },
       "", "presign: parsing response: json: \"fields\" is not an object", {presign}},
      {"no key field",
       [](FakePlatform& f) {
         f.On("POST", "/api/public/uploaded_files/presigned", {Reply::JSON(200, {{"url", "{{storage}}/upload"}, {"fields", {{"policy", "p"}}}})});
       },
       "", "presign response missing key field", {presign, storage}},
      {"ftp upload url",
       [](FakePlatform& f) { f.On("POST", "/api/public/uploaded_files/presigned", {Reply::JSON(200, {{"url", "ftp://127.0.0.1/x"}, {"fields", {{"key", "k"}}}})}); },
       "", "creating upload request: unsupported protocol scheme \"ftp\"", {presign}},
      {"storage 403 long",
       [&](FakePlatform& f) { f.On("POST", "/upload", {Reply::Text(403, xml, "application/xml")}, testing::kStorage); }, "",
       "S3 upload failed with status 403: " +
           std::string("<?xml version=\"1.0\"?> <Error> <Code>AccessDenied</Code> <Message>" + std::string(300, 'm')).substr(0, 240) + "…",
       {presign, storage}},
      {"storage 403 empty", [](FakePlatform& f) { f.On("POST", "/upload", {Reply::Empty(403)}, testing::kStorage); }, "",
       "S3 upload failed with status 403", {presign, storage}},
      {"storage dropped", [](FakePlatform& f) { f.On("POST", "/upload", {Reply::Drop()}, testing::kStorage); }, "",
       "uploading to S3: ", {presign, storage}},
      {"enqueue refused",
       [](FakePlatform& f) { f.On("POST", "/api/public/uploaded_files/process_enqueue", {Reply::Text(422, R"({"errors":[{"message":"bad key"}]})")}); },
       "", "enqueue: API error 422: bad key", {presign, storage, enqueue}},
      {"failure status without message", status({{"status", "transcoder_invalid_file"}, {"message", ""}}), "",
       "upload processing failed: transcoder_invalid_file", {presign, storage, enqueue, poll}},
      {"failure status with message", status({{"status", "error"}, {"message", "bad codec"}}), "",
       "upload processing failed: bad codec", {presign, storage, enqueue, poll}},
      {"fractional percentage", status({{"status", "processing"}, {"pct_complete", 12.5}}), "",
       "polling status: parsing response: json: \"pct_complete\" is not an integer", {presign, storage, enqueue, poll}},
      {"status refused", [](FakePlatform& f) { f.On("GET", "/api/public/uploaded_files/process_status/*", {Reply::Empty(502)}); }, "",
       "polling status: API error 502", {presign, storage, enqueue, poll}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Every case gets its own fake platform and a client rebuilt against it, so scripts and
    // request logs from one case never carry into the next.
    FakePlatform fake;
    if (tc.script) tc.script(fake);
    client_ = NewClient(fake.api_url(), "api-key");
    std::string got;
    try {
      UploadFile(client_, tc.path.empty() ? file_ : tc.path, nullptr, nullptr, clock_.Hooks());
      got = "(no error)";
    } catch (const Error& e) {
      got = e.message();
    }
    EXPECT_TRUE(got.starts_with(tc.want)) << got;
    // A dropped connection ends with a transport error whose wording after the prefix is not
    // fixed, so that case checks only the prefix. Its log is deduplicated because the storage leg
    // may appear more than once in a row.
    if (std::string_view(tc.name) != "storage dropped") {
      EXPECT_EQ(got, tc.want);
    }
    std::vector<std::string> sent;
    for (const auto& r : fake.Requests()) sent.push_back(r.listener + " " + r.method + " " + r.path);
    if (std::string_view(tc.name) == "storage dropped") sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
    EXPECT_EQ(sent, tc.sent);
  }
}

TEST_F(UploadTest, CompleteWithoutFileIsNotAnError) {
  fake_.On("GET", "/api/public/uploaded_files/process_status/*", {Reply::JSON(200, {{"status", "complete"}})});
  // The result starts as an object, so finding null afterwards shows that a complete status
  // without an uploaded_file was copied out as null rather than raised as an error.
  json::Value result = json::Value::object();
  EXPECT_EQ(Upload(file_, &result), "");
  EXPECT_TRUE(result.is_null());
  EXPECT_FALSE(UploadedFileID(result));
}

TEST_F(UploadTest, FileNameIsEscapedInTheForm) {
  const std::string path = dir_.WriteFile("a\"b\\c\r\nd.txt", "x");
  EXPECT_EQ(Upload(path), "");
  auto storage = fake_.Requests(testing::kStorage);
  ASSERT_EQ(storage.size(), 1u);
  // In the multipart header the quote and backslash are escaped with backslashes and CR and LF are
  // percent-encoded, which keeps the header on one line. The JSON presign body carries the raw
  // name and leaves the escaping to the JSON encoding.
  EXPECT_NE(storage[0].body.find("name=\"file\"; filename=\"a\\\"b\\\\c%0D%0Ad.txt\"\r\n"), std::string::npos);
  EXPECT_EQ(fake_.Requests()[0].JSONBody()["filename"], "a\"b\\c\r\nd.txt");
}

TEST_F(UploadTest, RedirectedStorageUploadSendsTheWholeFileAgain) {
  // A 307 keeps the method and body, so the storage leg is sent again to the new path with a body
  // of the same size that still holds the whole file.
  fake_.On("POST", "/upload", {Reply::Redirect(307, "/upload2")}, testing::kStorage);
  EXPECT_EQ(Upload(file_), "");
  auto storage = fake_.Requests(testing::kStorage);
  ASSERT_EQ(storage.size(), 2u);
  EXPECT_EQ(storage[1].path, "/upload2");
  EXPECT_EQ(storage[1].body.size(), storage[0].body.size());
  EXPECT_NE(storage[1].body.find(Content(1000)), std::string::npos);
}

TEST_F(UploadTest, DebugDumpHidesCredentialsAndFileBytes) {
  std::ostringstream dump;
  client_.EnableDebug(dump);
  EXPECT_EQ(Upload(file_), "");
  const std::string out = dump.str();
  // The dump must contain neither the API key, the presign policy and signature, nor any run of
  // file bytes, while the structure around them stays readable.
  EXPECT_EQ(out.find("api-key"), std::string::npos);
  EXPECT_EQ(out.find("test-policy"), std::string::npos);
  EXPECT_EQ(out.find("test-signature"), std::string::npos);
  EXPECT_EQ(out.find(Content(100)), std::string::npos);
  // The presign reply: credentials masked, the key kept.
  EXPECT_NE(out.find(R"("key":"uploads/1/photo.jpg","policy":"REDACTED","x-amz-signature":"REDACTED")"), std::string::npos) << out;
  // The storage request: framing lines kept, secrets and bytes replaced.
  EXPECT_NE(out.find("name=\"policy\"\r\n\r\nREDACTED\r\n--"), std::string::npos) << out;
  EXPECT_NE(out.find("Content-Type: application/octet-stream\r\n\r\n[1000 bytes of file content omitted]\r\n--"), std::string::npos) << out;
  EXPECT_NE(out.find("uploads/1/photo.jpg\r\n"), std::string::npos);
  // Storage really got them.
  auto storage = fake_.Requests(testing::kStorage);
  // Redaction applies only to the dump; the body the storage listener received still carries the
  // real signature.
  EXPECT_NE(storage[0].body.find("test-signature"), std::string::npos);
}

TEST(UploadedFileID, Table) {
  struct Case {
    json::Value file;
    std::optional<int64_t> want;
  };
  // An id is accepted as a number, truncated so that 42.9 gives 42, or as a string of digits.
  // Strings with other characters, the empty string, null, a boolean, a missing key, a null file
  // and a number too large for int64 all give nullopt.
  const std::vector<Case> cases = {
      {{{"id", 42.0}}, 42}, {{{"id", 42.9}}, 42}, {{{"id", "42"}}, 42}, {{{"id", "4x2"}}, std::nullopt},
      {{{"id", ""}}, std::nullopt}, {{{"id", nullptr}}, std::nullopt}, {{{"id", true}}, std::nullopt},
      {{{"x", 1}}, std::nullopt}, {nullptr, std::nullopt}, {{{"id", 1e300}}, std::nullopt},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(json::Compact(tc.file));
    EXPECT_EQ(UploadedFileID(tc.file), tc.want);
  }
}

TEST(S3ErrorSnippet, CollapsesThenCuts) {
  // Runs of any whitespace collapse to one space and the ends are trimmed before the 240-byte cut.
  // The ellipsis is appended only when text was actually cut.
  EXPECT_EQ(S3ErrorSnippet(" a \n\t b "), "a b");
  EXPECT_EQ(S3ErrorSnippet(""), "");
  std::string spaced, collapsed;
  for (int i = 0; i < 200; ++i) {
    spaced += "ab \n  ";
    collapsed += (i > 0 ? " ab" : "ab");
  }
  // Collapsing first, so the 240 bytes hold 80 words rather than 48.
  EXPECT_EQ(S3ErrorSnippet(spaced), collapsed.substr(0, 240) + "…");
}

}  // namespace
}  // namespace trovik::api
