// End-to-end harness for the MCP tools: `trovik mcp serve` driven by the official TypeScript SDK
// client (through sdk_bridge.mjs) against the in-process fake platform, one step at a time, so
// a test sees exactly which requests each tool call sent.
//
//   class ProjectToolsTest : public McpToolsTest {};
//   TEST_F(ProjectToolsTest, Get) {
//     RunCases({{.tool = "get_project", .args = R"({"id":"42"})",
//                .requests = {{"GET", "/api/public/projects/42"}},
//                .text = R"({"id":42})"}});
//   }
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json.h"
#include "mcp/child_process.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::mcp::testing {

inline const std::string kBridgeDir = std::string(TROVIK_SOURCE_DIR) + "/tests/mcp";

// The answer of one tool call as the client saw it.
struct ToolAnswer {
  std::string text;
  bool is_error = false;
};

// The SDK client, running as `node sdk_bridge.mjs`, connected to one server process.
class SdkClient {
 public:
  struct Options {
    std::vector<std::string> server = {TROVIK_BINARY, "mcp", "serve"};
    std::string cwd;
    // The server's whole environment (plus the sanitizer settings of the test process).
    std::map<std::string, std::string> env;
    std::string protocol_version = "";  // asked for instead of the client's newest
    // The roots the client offers ([{"uri": "file:///..."}]); null: it offers none.
    json::Value roots = nullptr;
    // When not null: the client offers roots and answers roots/list with exactly this result,
    // malformed or not (it replaces roots).
    json::Value roots_result = nullptr;
    // The client's answers to roots/list wait for ReleaseRoots.
    bool hold_roots = false;
  };

  explicit SdkClient(const Options& options)
      : bridge_({"node", "sdk_bridge.mjs"}, kBridgeDir) {
    json::Value start = json::Value::object();
    start["command"] = options.server.front();
    start["args"] = json::Value::array();
    for (size_t i = 1; i < options.server.size(); ++i) start["args"].push_back(options.server[i]);
    start["cwd"] = options.cwd;
    start["env"] = json::Value::object();
    for (const auto& [k, v] : trovik::testing::SanitizerEnv()) start["env"][k] = v;
    for (const auto& [k, v] : options.env) start["env"][k] = v;
    if (!options.protocol_version.empty()) start["protocolVersion"] = options.protocol_version;
    if (!options.roots.is_null()) start["roots"] = options.roots;
    if (!options.roots_result.is_null()) start["rootsResult"] = options.roots_result;
    if (options.hold_roots) start["holdRoots"] = true;
    hello_ = Exchange(start);
  }

  ~SdkClient() {
    if (!closed_) Close();
  }

  // serverVersion, capabilities and the agreed protocolVersion.
  const json::Value& hello() const { return hello_; }

  // One request line, one answer line; null (and a test failure, never a throw) when the bridge
  // died or answered something that is not JSON.
  json::Value Exchange(const json::Value& request) {
    bridge_.Write(json::Write(request, {.escape_html = false}) + "\n");
    std::optional<std::string> line = bridge_.ReadStdoutLine();
    if (!line) {
      ADD_FAILURE() << "the SDK bridge gave no whole answer to " << Excerpt(json::Compact(request))
                    << " (" << bridge_.Unread().size() << " bytes of a line came)\n"
                    << bridge_.ReadAllStderr();
      return nullptr;
    }
    try {
      return json::Parse(*line);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the SDK bridge answered " << Excerpt(json::Compact(request))
                    << " with no JSON (" << e.what() << "): " << Excerpt(*line);
      return nullptr;
    }
  }

  json::Value Op(const std::string& op) { return Exchange({{"op", op}}); }

  // The raw answer of tools/call: the result object, or {"error": {code, message}}.
  json::Value CallRaw(const std::string& tool, const json::Value& arguments) {
    json::Value request = {{"op", "call"}, {"name", tool}};
    if (!arguments.is_discarded()) request["arguments"] = arguments;
    return Exchange(request);
  }

  // A tool call whose answer must be one text content; anything else fails the test.
  ToolAnswer Call(const std::string& tool, const json::Value& arguments) {
    const json::Value result = CallRaw(tool, arguments);
    return ToAnswer(result);
  }

  static ToolAnswer ToAnswer(const json::Value& result) {
    const bool one_text = result.contains("content") && result["content"].size() == 1 &&
                          result["content"][0].value("type", "") == "text" &&
                          result["content"][0].contains("text");
    if (!one_text) {
      ADD_FAILURE() << "not one text content: " << json::Compact(result);
      return {};
    }
    return {result["content"][0]["text"].get<std::string>(), result.value("isError", false)};
  }

  json::Value Read(const std::string& uri) { return Exchange({{"op", "read"}, {"uri", uri}}); }

  // Starts tool calls without waiting for their answers; returns their numbers (from 0, in
  // sending order over the session), for Cancel.
  std::vector<int> Send(const std::vector<std::pair<std::string, json::Value>>& calls) {
    json::Value list = json::Value::array();
    for (const auto& [name, arguments] : calls) {
      list.push_back({{"name", name}, {"arguments", arguments}});
    }
    const json::Value sent = Exchange({{"op", "send"}, {"calls", list}});
    std::vector<int> numbers;
    if (sent.contains("sent")) {
      for (const json::Value& n : sent["sent"]) numbers.push_back(n.get<int>());
    }
    return numbers;
  }

  // The client cancels call `number` of Send: it sends notifications/cancelled and stops
  // waiting for the answer.
  void Cancel(int number) { Exchange({{"op", "cancel"}, {"call", number}}); }

  // Cancel, then waits until the server has read the cancellation: it answers a ping sent after
  // it (its reader handles the messages in order).
  void CancelAndAwaitItsReading(int number) {
    Cancel(number);
    Raw(json::Parse(R"({"jsonrpc":"2.0","id":"raw:after","method":"ping"})"), 1);
  }

  // How many calls of Send have been answered (or cancelled) so far.
  int Answered() { return Exchange({{"op", "answered"}}).value("answered", -1); }

  // The results of every call of Send, once all are in, in sending order: the result object,
  // {"error": {code, message}} or {"cancelled": true}.
  json::Value Results() { return Exchange({{"op", "results"}})["results"]; }

  // Writes `message` to the server as it is, bypassing the client (a batch, say), and returns
  // the raw lines that answer it: `answers` lines, plus any more that come before the answer
  // to a ping sent after them. Requests sent this way need ids starting with "raw:".
  std::vector<std::string> Raw(const json::Value& message, int answers) {
    const json::Value got = Exchange({{"op", "raw"}, {"message", message}, {"answers", answers}});
    std::vector<std::string> lines;
    if (got.contains("lines")) {
      for (const json::Value& l : got["lines"]) lines.push_back(l.get<std::string>());
    }
    return lines;
  }

  // Waits until the server has asked the client for roots/list `count` times (with
  // Options::hold_roots, the requests then wait for ReleaseRoots).
  void AwaitRootsAsked(int count = 1) { Exchange({{"op", "rootsAsked"}, {"count", count}}); }
  // The held answers to roots/list go out.
  void ReleaseRoots() { Op("releaseRoots"); }

  // Sends a signal ("SIGTERM") to the server process.
  void SignalServer(const std::string& signal) { Exchange({{"op", "signal"}, {"signal", signal}}); }

  // Waits until the server process has ended: {"code", "signal", "stderr"}.
  json::Value WaitForServer() { return Exchange({{"op", "exit"}}); }

  // Closes the client (which ends the server) and returns the server's standard error.
  std::string Close() {
    closed_ = true;
    const json::Value answer = Exchange({{"op", "close"}});
    bridge_.CloseStdin();
    bridge_.Wait();
    if (!answer.is_object()) return "<no answer>";
    for (const json::Value& m : answer.value("unexpected", json::Value::array())) {
      unexpected_.push_back(m.get<std::string>());
    }
    return answer.value("stderr", "");
  }

  // After Close: every error the client reported during the session, such as an answer to a
  // request it no longer waited for (a cancelled call that was answered anyway).
  const std::vector<std::string>& unexpected() const { return unexpected_; }

  // Before Close: the errors the client has reported so far.
  std::vector<std::string> UnexpectedSoFar() {
    std::vector<std::string> out;
    for (const json::Value& m : Op("unexpected").value("unexpected", json::Value::array())) {
      out.push_back(m.get<std::string>());
    }
    return out;
  }

 private:
  static std::string Excerpt(const std::string& text) {
    return text.size() <= 200 ? text : text.substr(0, 200) + "…";
  }

  ChildProcess bridge_;
  json::Value hello_;
  bool closed_ = false;
  std::vector<std::string> unexpected_;
};

// A request the fake platform must have received.
struct ExpectedRequest {
  std::string method;
  std::string target;     // the raw request target, query included
  std::string body = "";  // the raw body
};

inline bool operator==(const ExpectedRequest& a, const ExpectedRequest& b) {
  return a.method == b.method && a.target == b.target && a.body == b.body;
}

inline std::ostream& operator<<(std::ostream& os, const ExpectedRequest& r) {
  return os << r.method << " " << r.target << " " << r.body;
}

// The tool text of a delete, or of any call the platform answers without data.
inline constexpr const char* kOK = R"({"ok":true})";

// The tool text of a create or update called without its fields object.
inline constexpr const char* kFieldsError = "fields is required and must be an object";

// A platform path below a collection path: Path(kQuizzes, "/42").
inline std::string Path(const char* base, const std::string& rest) {
  return std::string(base) + rest;
}

// The API's error envelope with one message.
inline trovik::testing::Reply ErrorReply(int status, const std::string& message) {
  json::Value entry = json::Value::object();
  entry["code"] = status;
  entry["message"] = message;
  json::Value body = json::Value::object();
  body["errors"] = json::Value::array({entry});
  return trovik::testing::Reply::JSON(status, body);
}

// A scripted reply of the fake platform for one case.
struct Route {
  std::string method;
  std::string pattern;
  trovik::testing::Reply reply;
};

// One tool call and everything it must cause.
struct ToolCase {
  std::string tool;
  std::string args;  // JSON text of the arguments; empty sends no arguments member at all
  std::vector<Route> routes = {};
  std::vector<ExpectedRequest> requests = {};
  std::string text;
  bool is_error = false;
};

// A fake platform, a scratch HOME and working directory, and a server reaching the fake
// through the environment variables. The store of the fake answers unscripted requests.
class McpToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    ASSERT_EQ(stat((kBridgeDir + "/node_modules/@modelcontextprotocol/sdk").c_str(), &st), 0)
        << "the MCP SDK is not installed: run scripts/setup (npm ci in tests/mcp)";
  }

  std::map<std::string, std::string> Env() const {
    return {{"HOME", home_.path()},
            {"TROVIK_API_KEY", "test-key"},
            {"TROVIK_API_URL", fake_.api_url()}};
  }

  SdkClient& Client() {
    if (!client_) client_ = std::make_unique<SdkClient>(SdkClient::Options{.cwd = work_.path(), .env = Env()});
    return *client_;
  }

  // The requests since the last call, compared as method, raw target and body.
  std::vector<ExpectedRequest> TakeRequests() {
    std::vector<ExpectedRequest> out;
    for (const trovik::testing::RecordedRequest& r : fake_.Requests()) {
      out.push_back({r.method, r.target, r.body});
    }
    fake_.ClearRequests();
    return out;
  }

  void RunCase(const ToolCase& c) {
    for (const Route& r : c.routes) fake_.On(r.method, r.pattern, {r.reply});
    fake_.ClearRequests();
    const json::Value args = c.args.empty() ? json::Value(json::Value::value_t::discarded)
                                            : json::Parse(c.args);
    const ToolAnswer answer = Client().Call(c.tool, args);
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(answer.is_error, c.is_error) << answer.text;
    EXPECT_EQ(TakeRequests(), c.requests);
  }

  void RunCases(const std::vector<ToolCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].tool + " " + cases[i].args);
      RunCase(cases[i]);
    }
  }

  trovik::testing::FakePlatform fake_;
  trovik::testing::TempDir home_;
  trovik::testing::TempDir work_;
  std::unique_ptr<SdkClient> client_;
};

}  // namespace trovik::mcp::testing
