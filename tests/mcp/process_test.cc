// The server layer as a real process: the mcp_echo program driven over pipes, and driven by the
// official MCP TypeScript SDK client.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "json/json.h"
#include "mcp/child_process.h"

namespace trovik::mcp {
namespace {

using testing::ChildProcess;
using ::testing::HasSubstr;

const std::string kEcho = std::string(TROVIK_BUILD_DIR) + "/tests/mcp_echo";

std::string CallLine(int id, const std::string& tool, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" +
         arguments + "}}\n";
}

int ExitStatus(const std::optional<int>& status) {
  if (!status) return -1000;  // still running after the guard
  if (WIFEXITED(*status)) return WEXITSTATUS(*status);
  return -WTERMSIG(*status);
}

TEST(EchoProcessTest, MalformedLinesAreAnsweredAndServingGoesOn) {
  ChildProcess server({kEcho});
  ASSERT_TRUE(server.started());
  server.Write("this is not json\n");
  auto line = server.ReadStdoutLine();
  ASSERT_TRUE(line);
  json::Value error = json::Parse(*line);
  EXPECT_TRUE(error["id"].is_null());
  EXPECT_EQ(error["error"]["code"], -32700);

  server.Write(CallLine(1, "echo", R"({"text":"still here"})"));
  line = server.ReadStdoutLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(json::Parse(*line)["result"]["content"][0]["text"], "still here");

  server.CloseStdin();
  EXPECT_EQ(server.ReadStdoutLines().size(), 0u);
  EXPECT_EQ(ExitStatus(server.Wait()), 0);
  EXPECT_EQ(server.ReadAllStderr(), "");
}

TEST(EchoProcessTest, EndOfInputWaitsForTheCallsInProgress) {
  ChildProcess server({kEcho});
  ASSERT_TRUE(server.started());
  // Everything is written and the input closed before any call can have finished.
  std::string input;
  for (int id = 1; id <= 8; ++id) input += CallLine(id, "slow", R"({"ms":200})");
  server.Write(input);
  server.CloseStdin();

  std::set<int> answered;
  for (const std::string& line : server.ReadStdoutLines()) {
    const json::Value answer = json::Parse(line);
    EXPECT_EQ(answer["result"]["content"][0]["text"], "slept 200 ms") << line;
    answered.insert(answer["id"].get<int>());
  }
  EXPECT_EQ(answered, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ExitStatus(server.Wait()), 0);
}

TEST(EchoProcessTest, AnIdleServerEndsOnInterruptAndTerminateWithStatus0) {
  for (int signo : {SIGINT, SIGTERM}) {
    ChildProcess server({kEcho});
    ASSERT_TRUE(server.started());
    // The answer to a ping proves the server is up and serving before the signal comes.
    server.Write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    ASSERT_TRUE(server.ReadStdoutLine());
    server.Signal(signo);
    EXPECT_EQ(ExitStatus(server.Wait()), 0) << signo;
    EXPECT_EQ(server.ReadAllStderr(), "") << signo;
  }
}

// A signal ends the serving at once, as hosts expect (they kill a server two seconds after
// their SIGTERM): the calls in flight are cancelled, queued ones dropped and running ones
// stopped, none is answered, and the server is gone within the half second of grace, leaving
// behind calls that ignore their cancellation. Either way it ends with status 0.
TEST(EchoProcessTest, ASignalCancelsTheCallsInFlightAndEndsAtOnce) {
  // Measured from the signal: the grace, with room for a loaded machine.
  constexpr std::chrono::milliseconds kPromptly{1500};
  const std::string kCancelled = "slow cancelled\n";
  const struct Case {
    const char* name;
    int signo;
    std::string slow_arguments;
    std::string stderr_text;  // after the five "slow started"
  } cases[] = {
      {"terminated", SIGTERM, R"({"ms":120000})",
       kCancelled + kCancelled + kCancelled + kCancelled + kCancelled +
           "mcp_echo: stopped by a signal\n"},
      {"interrupted", SIGINT, R"({"ms":120000})",
       kCancelled + kCancelled + kCancelled + kCancelled + kCancelled +
           "mcp_echo: stopped by a signal\n"},
      // Left running: the process ends without a word, as after an abandoned stop.
      {"terminated while the calls ignore their cancellation", SIGTERM,
       R"({"ms":120000,"stubborn":true})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess server({kEcho, "--trace"});
    ASSERT_TRUE(server.started());
    // Five calls occupy the five workers (far longer than any wait here); twenty more wait in
    // the queue behind them.
    std::string input;
    for (int id = 1; id <= 5; ++id) input += CallLine(id, "slow", c.slow_arguments);
    for (int id = 100; id < 120; ++id) input += CallLine(id, "echo", R"({"text":"queued"})");
    server.Write(input);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(server.ReadStderrLine(), "slow started");
    const auto signalled = std::chrono::steady_clock::now();
    server.Signal(c.signo);

    EXPECT_EQ(server.ReadStdoutLines(), std::vector<std::string>{});
    const int status = ExitStatus(server.Wait(std::chrono::seconds(10)));
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(status, 0);
    EXPECT_LT(took, kPromptly)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    if (status == -1000) continue;  // still running: its standard error has not ended
    EXPECT_EQ(server.ReadAllStderr(), c.stderr_text);
  }
}

// A client that vanishes (a host that crashed) leaves both pipes closed; one that stops reading
// closes the server's output alone. Either way no answer can be delivered any more: the server
// cancels the calls in flight and leaves within seconds, failing as a failed write does, even
// when a call ignores its cancellation (it is abandoned after the grace). With no call in
// flight nothing is lost, and the server ends as at the end of input.
TEST(EchoProcessTest, AServerWhoseOutputClosesLeavesWithinSeconds) {
  // Far longer than the grace, and than the 60-second request limit of a real tool.
  const std::string kLong = R"({"ms":120000)";
  const std::string kFailed = "mcp_echo: writing output: the output was closed or failed\n";
  const struct Case {
    const char* name;
    std::string slow_arguments;  // of the call running when the output closes; "" for none
    bool close_stdin;
    int status;
    std::string stderr_text;  // after "slow started"
  } cases[] = {
      {"vanished during a call", kLong + "}", true, 1, "slow cancelled\n" + kFailed},
      {"stopped reading during a call", kLong + "}", false, 1, "slow cancelled\n" + kFailed},
      {"vanished during a call that ignores its cancellation", kLong + R"(,"stubborn":true})",
       true, 1, kFailed + "mcp_echo: calls abandoned\n"},
      {"stopped reading while idle", "", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess server({kEcho, "--trace"});
    ASSERT_TRUE(server.started());
    if (c.slow_arguments.empty()) {
      server.Write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
      ASSERT_TRUE(server.ReadStdoutLine());
    } else {
      server.Write(CallLine(1, "slow", c.slow_arguments));
      ASSERT_EQ(server.ReadStderrLine(), "slow started");
    }
    if (c.close_stdin) server.CloseStdin();
    server.CloseStdout();
    const int status = ExitStatus(server.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(status, c.status);
    if (status == -1000) continue;  // still running: its standard error has not ended
    EXPECT_EQ(server.ReadAllStderr(), c.stderr_text);
  }
}

TEST(EchoProcessTest, ACancelledRunningCallStopsAndIsNotAnswered) {
  ChildProcess server({kEcho, "--trace"});
  ASSERT_TRUE(server.started());
  server.Write(CallLine(1, "slow", R"({"ms":120000})"));
  ASSERT_EQ(server.ReadStderrLine(), "slow started");
  server.Write(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})"
               "\n");
  // The handler sees the cancellation; its answer is dropped, the next call is answered.
  ASSERT_EQ(server.ReadStderrLine(), "slow cancelled");
  server.Write(CallLine(2, "echo", R"({"text":"next"})"));
  server.CloseStdin();
  const std::vector<std::string> lines = server.ReadStdoutLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(json::Parse(lines[0])["id"], 2);
  EXPECT_EQ(ExitStatus(server.Wait()), 0);
}

TEST(SdkClientTest, TheOfficialClientTalksToTheServer) {
  const std::string dir = std::string(TROVIK_SOURCE_DIR) + "/tests/mcp";
  struct stat st;
  ASSERT_EQ(stat((dir + "/node_modules/@modelcontextprotocol/sdk").c_str(), &st), 0)
      << "the MCP SDK is not installed: run scripts/setup (npm ci in tests/mcp)";

  ChildProcess client({"node", "sdk_client.mjs", kEcho}, dir);
  ASSERT_TRUE(client.started());
  client.CloseStdin();
  const std::vector<std::string> out = client.ReadStdoutLines();
  const std::string err = client.ReadAllStderr();
  EXPECT_EQ(ExitStatus(client.Wait()), 0) << err;
  EXPECT_EQ(out, std::vector<std::string>{"ok"}) << err;
}

}  // namespace
}  // namespace trovik::mcp
