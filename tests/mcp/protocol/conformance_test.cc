// `trovik mcp serve` as hosts meet it, through the official SDK client: tool schemas every host
// accepts, batches on older protocol versions, cancellation (which also stops the requests a
// call has yet to send, the request in progress in whatever phase it is, and a wait for the
// client), a signal as a normal stop, and the error codes of bad requests.
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mcp/child_process.h"
#include "mcp/sdk_harness.h"
#include "support/held_server.h"
#include "support/run_trovik.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::AwaitCondition;
using trovik::testing::HeldConnect;
using trovik::testing::HeldServer;
using trovik::testing::Reply;
using trovik::testing::StalledServer;
using trovik::testing::kSeams;

// Cancelled while one of its requests is held on the wire by `held`: the client drops that
// request while `held` still holds it (nobody waits for a cancelled request, whatever it was
// doing), `reply` then finds nobody to take it, and the call sends nothing after it.
void CancelWhileHeld(SdkClient& client, int call, HeldServer& held, const std::string& head,
                     const std::string& reply) {
  const std::string got = held.AwaitRequest();
  EXPECT_EQ(got.substr(0, got.find("\r\n")), head);
  client.CancelAndAwaitItsReading(call);
  EXPECT_TRUE(held.AwaitClientClosed()) << "the cancelled request is still waited for";
  held.Release(reply);
  EXPECT_EQ(client.Results(), json::Parse(R"([{"cancelled":true}])"));
  EXPECT_EQ(client.Close(), "");
  EXPECT_EQ(client.unexpected(), std::vector<std::string>{});
}

// Whether `count` calls of Send are answered (or cancelled) within `limit`.
bool AnsweredWithin(SdkClient& client, int count, std::chrono::seconds limit) {
  return AwaitCondition(limit, [&] { return client.Answered() >= count; });
}

class ConformanceTest : public McpToolsTest {
 protected:
  // A client of its own, asking for `version` ("" for the client's newest).
  std::unique_ptr<SdkClient> Connect(const std::string& version) {
    return std::make_unique<SdkClient>(
        SdkClient::Options{.cwd = work_.path(), .env = Env(), .protocol_version = version});
  }

  // A client of a server whose API is `api`: its calls wait there until the test lets them on.
  std::unique_ptr<SdkClient> ConnectTo(const StalledServer& api) {
    std::map<std::string, std::string> env = Env();
    env["TROVIK_API_URL"] = api.url();
    return std::make_unique<SdkClient>(SdkClient::Options{.cwd = work_.path(), .env = env});
  }

  std::vector<std::string> Targets() {
    std::vector<std::string> out;
    for (const auto& r : fake_.Requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  // Every upload presigned from now on goes to `storage_url` + "/upload".
  void PresignTo(const std::string& storage_url) {
    fake_.On("POST", "/api/public/uploaded_files/presigned",
             {Reply::JSON(200, {{"url", storage_url + "/upload"},
                                {"fields", {{"key", "uploads/upload.png"}}}})});
  }

  // Five calls held in one phase of their request, then cancelled.
  struct StuckPhase {
    std::string name;
    std::string api_url;
    std::pair<std::string, json::Value> call;
    std::function<bool()> stuck;  // true once all five calls are held in the phase
    std::vector<std::string> targets;  // what the fake platform receives
    std::map<std::string, std::string> env = {};  // more of the server's environment
    // The call sent after the five, which must find a worker freed, and its answer's text.
    std::pair<std::string, json::Value> next = {"get_project", json::Value::object()};
    std::string next_text = "id is required";
  };

  // Sends the phase's call five times through a server of its own, cancels all five once they
  // are stuck, and expects the next call (by default one that needs no network) answered at
  // once. The server is
  // trovik_seams, whose region candidates come from the environment (TROVIK_TEST_REGIONS) and
  // whose release server is a closed local port, so that no call reaches beyond 127.0.0.1.
  void CancelFiveStuckCalls(const StuckPhase& phase) {
    fake_.ClearRequests();
    std::map<std::string, std::string> env = Env();
    env["TROVIK_API_URL"] = phase.api_url;
    env.insert(phase.env.begin(), phase.env.end());
    SdkClient client({.server = {kSeams, "mcp", "serve"}, .cwd = work_.path(), .env = env});
    const std::vector<int> stuck = client.Send({5, phase.call});
    ASSERT_EQ(stuck.size(), 5u);
    ASSERT_TRUE(phase.stuck());
    for (int call : stuck) client.Cancel(call);
    ASSERT_EQ(client.Send({phase.next}).size(), 1u);

    EXPECT_TRUE(AnsweredWithin(client, 6, std::chrono::seconds(10)))
        << "the next call found no free worker";
    const json::Value results = client.Results();
    for (int call : stuck) EXPECT_EQ(results[call], json::Parse(R"({"cancelled":true})"));
    EXPECT_EQ(SdkClient::ToAnswer(results[5]).text, phase.next_text);
    EXPECT_EQ(client.Close(), "");
    EXPECT_EQ(client.unexpected(), std::vector<std::string>{});
    EXPECT_EQ(Targets(), phase.targets);
  }

  // create_media of `file` (in the working directory: no roots), whose storage leg goes to
  // `storage` and is cancelled there (CancelWhileHeld): neither enqueued nor polled after it,
  // and no media item.
  void CancelUploadAtStorage(const std::string& file, HeldServer& storage) {
    PresignTo(storage.url());
    SdkClient& client = Client();
    const std::vector<int> calls =
        client.Send({{"create_media", {{"file_path", file}, {"type", "image"}, {"name", "A"}}}});
    ASSERT_EQ(calls.size(), 1u);
    CancelWhileHeld(client, calls[0], storage, "POST /upload HTTP/1.1",
                    "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(Targets(), std::vector<std::string>{"POST /api/public/uploaded_files/presigned"});
  }
};

// Some hosts refuse an array without items or an object schema with an empty property map, and
// then every request of the session fails. Every tool, present and future, must avoid both.
TEST_F(ConformanceTest, ToolSchemasUseShapesEveryHostAccepts) {
  const json::Value tools = Client().Op("listTools")["tools"];
  ASSERT_TRUE(tools.is_array());
  ASSERT_FALSE(tools.empty());
  std::set<std::string> kinds_seen;
  for (const json::Value& tool : tools) {
    const std::string name = tool.value("name", "");
    SCOPED_TRACE(name);
    const json::Value& schema = tool["inputSchema"];
    EXPECT_EQ(schema["type"], "object");
    for (const auto& [param, property] : schema["properties"].items()) {
      SCOPED_TRACE(param);
      json::Value shape = property;
      EXPECT_FALSE(shape.value("description", "").empty());
      shape["description"] = "…";
      const std::string type = shape.value("type", "");
      kinds_seen.insert(type);
      json::Value want = {{"type", type}, {"description", "…"}};
      if (type == "array") want["items"] = {{"type", "string"}};
      if (type == "object") want["additionalProperties"] = true;
      EXPECT_EQ(shape, want);
    }
    for (const json::Value& required : schema["required"]) {
      EXPECT_TRUE(schema["properties"].contains(required.get<std::string>())) << required;
    }
  }
  // The rule was checked on both awkward kinds.
  EXPECT_TRUE(kinds_seen.count("array") && kinds_seen.count("object"));
}

// Answers far larger than a pipe's buffer reach the client, and the test, whole: a tool result,
// and the last answer of the bridge (the server's standard error), written just before it
// exits.
TEST_F(ConformanceTest, LargeAnswersArriveWhole) {
  json::Value project = {{"id", 1}, {"name", std::string(300 * 1024, 'x')}};
  fake_.On("GET", "/api/public/projects/1", {Reply::JSON(200, {{"project", project}})});
  EXPECT_EQ(Client().Call("get_project", {{"id", "1"}}).text, json::Compact(project));

  SdkClient noisy({.server = {"/bin/sh", "-c",
                              "printf '%0200000d' 0 >&2; exec \"$0\" mcp serve", TROVIK_BINARY},
                   .cwd = work_.path(),
                   .env = Env()});
  EXPECT_EQ(noisy.Close(), std::string(200000, '0'));
}

TEST_F(ConformanceTest, BatchesAreAnsweredInSessionsOn20250326) {
  fake_.Seed("/api/public/projects", json::Parse(R"({"id":7,"position":1})"));
  const std::unique_ptr<SdkClient> client = Connect("2025-03-26");
  EXPECT_EQ(client->hello()["protocolVersion"], "2025-03-26");

  const char* kNotification = R"({"jsonrpc":"2.0","method":"notifications/roots/list_changed"})";
  struct Case {
    std::string name;
    std::string batch;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"two requests",
       R"([{"jsonrpc":"2.0","id":"raw:1","method":"tools/call","params":{"name":"get_project","arguments":{"id":"7"}}},
           {"jsonrpc":"2.0","id":"raw:2","method":"ping"}])",
       {R"([{"jsonrpc":"2.0","id":"raw:1","result":{"content":[{"text":"{\"id\":7,\"position\":1}","type":"text"}]}},{"jsonrpc":"2.0","id":"raw:2","result":{}}])"}},
      {"a request and a notification",
       std::string("[") + kNotification + R"(,{"jsonrpc":"2.0","id":"raw:3","method":"ping"}])",
       {R"([{"jsonrpc":"2.0","id":"raw:3","result":{}}])"}},
      {"notifications only", std::string("[") + kNotification + "," + kNotification + "]", {}},
      {"empty", "[]",
       {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: empty batch"}})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client->Raw(json::Parse(c.batch), static_cast<int>(c.lines.size())), c.lines);
  }
  EXPECT_EQ(Targets(), std::vector<std::string>{"GET /api/public/projects/7"});
  // The client's own requests go on as before.
  EXPECT_EQ(client->Call("get_project", {{"id", "7"}}).text, R"({"id":7,"position":1})");
  EXPECT_EQ(client->Close(), "");
  EXPECT_EQ(client->unexpected(), std::vector<std::string>{});
}

TEST_F(ConformanceTest, BatchesAreRefusedFrom20250618On) {
  for (const std::string version : {"2025-06-18", ""}) {
    SCOPED_TRACE(version);
    const std::unique_ptr<SdkClient> client = Connect(version);
    EXPECT_EQ(client->Raw(json::Parse(R"([{"jsonrpc":"2.0","id":"raw:1","method":"ping"}])"), 1),
              std::vector<std::string>{
                  R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: batch requests are not supported"}})"});
  }
}

TEST_F(ConformanceTest, AQueuedCallCancelledIsNeverSentNorAnswered) {
  StalledServer api;
  const std::unique_ptr<SdkClient> client = ConnectTo(api);
  client->Send({5, {"get_project", {{"id", "slow"}}}});
  ASSERT_TRUE(api.AwaitHeld(5));  // every worker now waits on the API
  const std::vector<int> queued = client->Send({{"get_project", {{"id", "queued"}}}});
  ASSERT_EQ(queued.size(), 1u);
  client->CancelAndAwaitItsReading(queued[0]);
  api.Answer(StalledServer::JSONReply(R"({"project":{"id":1}})"));

  const json::Value results = client->Results();
  ASSERT_EQ(results.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(SdkClient::ToAnswer(results[i]).text, R"({"id":1})");
  EXPECT_EQ(results[5], json::Parse(R"({"cancelled":true})"));
  // Closing waits for the server to finish every call it took: an answer to the cancelled call
  // would reach the client before that.
  EXPECT_EQ(client->Close(), "");
  EXPECT_EQ(client->unexpected(), std::vector<std::string>{});
  EXPECT_EQ(api.RequestLines(),
            std::vector<std::string>(5, "GET /api/public/projects/slow HTTP/1.1"));
}

TEST_F(ConformanceTest, ARunningCallCancelledIsNotAnswered) {
  StalledServer api;
  const std::unique_ptr<SdkClient> client = ConnectTo(api);
  const std::vector<int> calls = client->Send({2, {"get_project", {{"id", "slow"}}}});
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_TRUE(api.AwaitHeld(2));
  client->CancelAndAwaitItsReading(calls[0]);
  api.Answer(StalledServer::JSONReply(R"({"project":{"id":1}})"));

  const json::Value results = client->Results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], json::Parse(R"({"cancelled":true})"));
  EXPECT_EQ(SdkClient::ToAnswer(results[1]).text, R"({"id":1})");
  // An answer to the cancelled call would show here, as one to a request nobody waits for.
  EXPECT_EQ(client->Close(), "");
  EXPECT_EQ(client->unexpected(), std::vector<std::string>{});
}

// A cancelled call sends no further request, whichever step it was at; the one already on the
// wire completes. Cancelled here while the server waits for the client's roots.
TEST_F(ConformanceTest, ACallCancelledWhileItAsksForRootsUploadsNothing) {
  const std::string file = work_.WriteFile("a.png", "png");
  json::Value roots = json::Value::array();
  roots.push_back({{"uri", "file://" + work_.path()}});
  SdkClient client({.cwd = work_.path(), .env = Env(), .roots = roots, .hold_roots = true});
  const std::vector<int> calls =
      client.Send({{"create_media", {{"file_path", file}, {"type", "image"}, {"name", "A"}}}});
  ASSERT_EQ(calls.size(), 1u);
  client.AwaitRootsAsked();
  client.Cancel(calls[0]);
  client.ReleaseRoots();  // after the cancellation, on the same line to the server

  EXPECT_EQ(client.Results(), json::Parse(R"([{"cancelled":true}])"));
  EXPECT_EQ(client.Close(), "");  // the server ends once the cancelled call has finished
  EXPECT_EQ(client.unexpected(), std::vector<std::string>{});
  EXPECT_EQ(Targets(), std::vector<std::string>{});
}

// A cancelled call gives its worker back at once, though the client never answers the roots/list
// it waits for: the five calls that held every worker are cancelled, and the next call is
// answered long before the 30-second wait for roots would end.
TEST_F(ConformanceTest, CallsCancelledWhileTheyWaitForRootsFreeTheirWorkers) {
  const std::string file = work_.WriteFile("a.png", "png");
  fake_.Seed("/api/public/projects", json::Parse(R"({"id":7})"));
  json::Value roots = json::Value::array();
  roots.push_back({{"uri", "file://" + work_.path()}});
  SdkClient client({.cwd = work_.path(), .env = Env(), .roots = roots, .hold_roots = true});
  const std::vector<int> waiting =
      client.Send({5, {"create_media", {{"file_path", file}, {"type", "image"}, {"name", "A"}}}});
  ASSERT_EQ(waiting.size(), 5u);
  client.AwaitRootsAsked(5);  // every worker waits for the client, which never answers
  for (int call : waiting) client.Cancel(call);
  ASSERT_EQ(client.Send({{"get_project", {{"id", "7"}}}}).size(), 1u);

  // A guard well below the 30 s the waits would last: the answer comes in milliseconds.
  ASSERT_TRUE(AnsweredWithin(client, 6, std::chrono::seconds(20)))
      << "the next call found no free worker";
  const json::Value results = client.Results();
  for (int call : waiting) EXPECT_EQ(results[call], json::Parse(R"({"cancelled":true})"));
  EXPECT_EQ(SdkClient::ToAnswer(results[5]).text, R"({"id":7,"position":1})");
  EXPECT_EQ(client.Close(), "");
  EXPECT_EQ(client.unexpected(), std::vector<std::string>{});
  EXPECT_EQ(Targets(), std::vector<std::string>{"GET /api/public/projects/7"});
}

// A client that goes away ends the wait for its answer at once: the call fails for that reason
// (not for want of an answer in 30 s), and the server ends.
TEST_F(ConformanceTest, AWaitForRootsEndsWhenTheClientDisconnects) {
  const std::string file = work_.WriteFile("a.png", "png");
  work_.WriteFile("trovik.yaml", "api_key: k\napi_url: " + fake_.api_url() + "\n");
  ChildProcess server({TROVIK_BINARY, "mcp", "serve"}, work_.path());
  ASSERT_TRUE(server.started());
  server.Write(
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{"roots":{}},"clientInfo":{"name":"t","version":"1"}}})"
      "\n" R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_media","arguments":{"file_path":")" +
      file + R"(","type":"image","name":"A"}}})" "\n");
  ASSERT_TRUE(server.ReadStdoutLine());  // initialize
  const std::optional<std::string> asked = server.ReadStdoutLine();
  ASSERT_TRUE(asked);
  EXPECT_EQ(json::Parse(*asked).value("method", ""), "roots/list");
  server.CloseStdin();

  const std::vector<std::string> rest = server.ReadStdoutLines();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(json::Parse(rest[0])["result"]["content"][0]["text"],
            "finding the folders this server may upload from: roots/list: the client connection "
            "ended before it answered");
  const std::optional<int> status = server.Wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(Targets(), std::vector<std::string>{});
}

TEST_F(ConformanceTest, ADeleteCancelledOnItsWayDeletesNothing) {
  fake_.Seed("/api/public/media_items", json::Parse(R"({"id":7})"));
  HeldServer held;  // the API, moved: its answer sends the delete on to the fake platform
  std::map<std::string, std::string> env = Env();
  env["TROVIK_API_URL"] = held.url();
  SdkClient client({.cwd = work_.path(), .env = env});
  const std::vector<int> calls = client.Send({{"delete_media", {{"id", "7"}}}});
  ASSERT_EQ(calls.size(), 1u);
  CancelWhileHeld(client, calls[0], held, "DELETE /api/public/media_items/7 HTTP/1.1",
                  "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + fake_.api_url() +
                      "/api/public/media_items/7\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(Targets(), std::vector<std::string>{});
  EXPECT_EQ(fake_.Items("/api/public/media_items").size(), 1u);
}

// Cancelled while storage holds the reply to a body sent whole.
TEST_F(ConformanceTest, AnUploadCancelledDuringItsStorageLegGoesNoFurther) {
  const std::string file = work_.WriteFile("a.png", "png");
  HeldServer storage;
  CancelUploadAtStorage(file, storage);
}

// The first call of a fresh server loads libcurl and makes its connection before its request
// can leave: a cancellation read in that time stops the request, here while its connection is
// held in its set-up. No byte of it arrives: the connection is given up, or made and closed
// without one.
TEST_F(ConformanceTest, ACallCancelledBeforeItsRequestLeavesSendsNothing) {
  HeldConnect api;
  std::map<std::string, std::string> env = Env();
  env["TROVIK_API_URL"] = api.url();
  SdkClient client({.cwd = work_.path(), .env = env});
  const std::vector<int> calls = client.Send({{"delete_collection", {{"id", "7"}}}});
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(api.AwaitConnecting());
  client.CancelAndAwaitItsReading(calls[0]);
  EXPECT_EQ(api.Admit(), "");
  EXPECT_EQ(client.Results(), json::Parse(R"([{"cancelled":true}])"));
  EXPECT_EQ(client.Close(), "");
  EXPECT_EQ(client.unexpected(), std::vector<std::string>{});
}

// An upload cancelled while its body goes out stops at once, though storage takes none of it:
// the connection ends while storage still holds, long before the file's end, and nothing is
// enqueued or created.
TEST_F(ConformanceTest, AnUploadCancelledMidBodyStopsSendingIt) {
  constexpr uintmax_t kSize = uintmax_t{64} << 20;
  const std::string file = work_.WriteFile("big.png", "");
  std::filesystem::resize_file(file, kSize);  // sparse: nothing to write, quick to read
  HeldServer storage({.hold_after_body_bytes = 64 * 1024});
  CancelUploadAtStorage(file, storage);
  // What the socket buffers held when the storage stalled came, and no more.
  EXPECT_LT(storage.BodyBytes(), kSize / 2);
}

// A cancelled call gives its worker back at once in every phase of its request, though the other
// side never moves on: five cancelled calls hold every worker, and the next call, which needs
// no network, is answered long before the request limits (30 s for the API, longer for storage,
// 8 s per region probed, 15 s per doctor check) would have freed one. This holds for the tools
// that build HTTP clients of their own (region detection, the doctor) as for the API client, and
// none of them sends anything after the cancellation. A call whose detection finds the region
// only as it is cancelled (the cancellation read between the detection and the commit) changes
// nothing either: the session keeps the account of the environment, and no trovik.yaml is
// written.
TEST_F(ConformanceTest, CallsCancelledInAnyPhaseOfTheirRequestFreeTheirWorkers) {
  const std::string file = work_.WriteFile("big.png", "");
  std::filesystem::resize_file(file, uintmax_t{64} << 20);  // more than the socket buffers take
  HeldConnect never_accepts;
  StalledServer never_answers;
  StalledServer storage({.body_bytes = 64 * 1024});
  StalledServer regions;     // every region's API, one path prefix each
  StalledServer doctor_api;  // the account's API, as the doctor finds it in the environment
  PresignTo(storage.url());
  // Detections that answer "found" once their call is cancelled (trovik_seams): the region is
  // the fake platform under /eu, and each writes held-<n> into `holds` as it waits.
  trovik::testing::TempDir holds;
  fake_.On("GET", "/eu/api/public/collections",
           {Reply::JSON(200, {{"collections", json::Value::array()}})});
  std::vector<std::string> found_targets(5, "GET /eu/api/public/collections?per_page=1");
  found_targets.push_back("GET /api/public/account");
  const auto held_detections = [&] {
    size_t held = 0;
    for (const auto& entry : std::filesystem::directory_iterator(holds.path())) {
      held += entry.path().filename().string().starts_with("held-");
    }
    return held;
  };
  const std::pair<std::string, json::Value> get_project = {"get_project", {{"id", "7"}}};
  const std::pair<std::string, json::Value> create_media = {
      "create_media", {{"file_path", file}, {"type", "image"}, {"name", "A"}}};
  const StuckPhase phases[] = {
      {"connecting", never_accepts.url(), get_project,
       [&] { return never_accepts.AwaitConnecting(5); }, {}},
      {"awaiting the reply", never_answers.url(), get_project,
       [&] { return never_answers.AwaitHeld(5); }, {}},
      {"sending an upload's body", fake_.api_url(), create_media,
       [&] { return storage.AwaitHeld(5); },
       std::vector<std::string>(5, "POST /api/public/uploaded_files/presigned")},
      {"detecting the region", fake_.api_url(), {"connect", {{"api_key", "k"}}},
       [&] { return regions.AwaitHeld(5); }, {},
       {{"TROVIK_TEST_REGIONS", "us=" + regions.url() + "/us,ca=" + regions.url() + "/ca"}}},
      {"running the doctor", doctor_api.url(), {"run_doctor", json::Value::object()},
       [&] { return doctor_api.AwaitHeld(5); }, {}},
      {"between finding the region and the commit", fake_.api_url(),
       {"configure_project", {{"api_key", "k"}}},
       [&] { return AwaitCondition(std::chrono::seconds(30), [&] { return held_detections() == 5; }); },
       found_targets,
       {{"TROVIK_TEST_REGIONS", "eu=" + fake_.api_url() + "/eu"},
        {"TROVIK_TEST_HOLD_DETECTION", "cancel:" + holds.path()}},
       {"get_account", json::Value::object()},
       R"({"id":1,"name":"Test Account","settings":{"default_content_language":"en"}})"},
  };
  for (const StuckPhase& phase : phases) {
    SCOPED_TRACE(phase.name);
    CancelFiveStuckCalls(phase);
  }
  // Nothing of the requests held in their connection set-up ever arrived, and no request
  // followed a cancelled one: not the next region's probe, not the doctor's next check.
  EXPECT_EQ(never_accepts.Admit(), "");
  EXPECT_EQ(regions.Held(), 5u);
  EXPECT_EQ(doctor_api.Held(), 5u);
  EXPECT_FALSE(std::filesystem::exists(work_.path() + "/trovik.yaml"));
}

// SIGTERM, as a host's shutdown sends it, cancels the call in flight: its request is dropped
// while the API still holds it, and the server exits cleanly at once, closing the session (the
// client's call fails for that).
TEST_F(ConformanceTest, TerminateCancelsTheCallInFlightAndExitsCleanly) {
  StalledServer api;
  const std::unique_ptr<SdkClient> client = ConnectTo(api);
  client->Send({{"get_project", {{"id", "slow"}}}});
  ASSERT_TRUE(api.AwaitHeld(1));
  client->SignalServer("SIGTERM");

  EXPECT_EQ(client->WaitForServer(), json::Parse(R"({"code":0,"signal":null,"stderr":""})"));
  EXPECT_EQ(client->Results(),
            json::Parse(R"([{"error":{"code":-32000,"message":"Connection closed"}}])"));
}

TEST_F(ConformanceTest, BadRequestsGetInvalidParams) {
  struct Case {
    std::string request;
    std::string message;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":"raw:1","method":"initialize"})",
       "Invalid params: protocolVersion must be a string"},
      {R"({"jsonrpc":"2.0","id":"raw:1","method":"initialize","params":{"protocolVersion":20250326,"capabilities":{},"clientInfo":{"name":"c","version":"1"}}})",
       "Invalid params: protocolVersion must be a string"},
      {R"({"jsonrpc":"2.0","id":"raw:1","method":"tools/list","params":{"cursor":"2"}})",
       "Invalid params: unknown cursor"},
      {R"({"jsonrpc":"2.0","id":"raw:1","method":"resources/list","params":{"cursor":"2"}})",
       "Invalid params: unknown cursor"},
  };
  SdkClient& client = Client();
  for (const Case& c : cases) {
    EXPECT_EQ(client.Raw(json::Parse(c.request), 1),
              std::vector<std::string>{R"({"jsonrpc":"2.0","id":"raw:1","error":{"code":-32602,"message":")" +
                                       c.message + R"("}})"})
        << c.request;
  }
  // The session is unharmed.
  EXPECT_EQ(client.Call("get_project", json::Value::object()).text, "id is required");
}

}  // namespace
}  // namespace trovik::mcp::testing
