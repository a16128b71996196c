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
    hello_ = Exchange(start);
  }

  ~SdkClient() {
    if (!closed_) Close();
  }

  // serverVersion, capabilities and the agreed protocolVersion.
  const json::Value& hello() const { return hello_; }

  // One request line, one answer line; null (and a test failure) when the bridge died.
  json::Value Exchange(const json::Value& request) {
    bridge_.Write(json::Write(request, {.escape_html = false}) + "\n");
    std::optional<std::string> line = bridge_.ReadStdoutLine();
    if (!line) {
      ADD_FAILURE() << "the SDK bridge gave no answer to " << json::Compact(request) << "\n"
                    << bridge_.ReadAllStderr();
      return nullptr;
    }
    return json::Parse(*line);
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

  // Writes a line the bridge waits for (the mark of the "concurrent" op).
  void Mark() { bridge_.Write("mark\n"); }
  json::Value ReadAnswer() {
    std::optional<std::string> line = bridge_.ReadStdoutLine();
    if (!line) return nullptr;
    return json::Parse(*line);
  }

  // Closes the client (which ends the server) and returns the server's standard error.
  std::string Close() {
    closed_ = true;
    const json::Value answer = Exchange({{"op", "close"}});
    bridge_.CloseStdin();
    bridge_.Wait();
    return answer.is_object() ? answer.value("stderr", "") : "<no answer>";
  }

 private:
  ChildProcess bridge_;
  json::Value hello_;
  bool closed_ = false;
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
