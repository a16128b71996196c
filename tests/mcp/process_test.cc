// The server layer as a real process: the mcp_echo program driven over pipes, and driven by the
// official MCP TypeScript SDK client.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "json/json.h"
#include "mcp/child_process.h"

namespace trovik::mcp {
namespace {

using testing::ChildProcess;
using ::testing::HasSubstr;

const std::string kEcho = std::string(TROVIK_BUILD_DIR) + "/tests/mcp_echo";

std::string Call(int id, const std::string& tool, const std::string& arguments) {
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

  server.Write(Call(1, "echo", R"({"text":"still here"})"));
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
  for (int id = 1; id <= 8; ++id) input += Call(id, "slow", R"({"ms":200})");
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

TEST(EchoProcessTest, AnIdleServerEndsOnInterruptAndTerminate) {
  for (int signo : {SIGINT, SIGTERM}) {
    ChildProcess server({kEcho});
    ASSERT_TRUE(server.started());
    // The answer to a ping proves the server is up and serving before the signal comes.
    server.Write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    ASSERT_TRUE(server.ReadStdoutLine());
    server.Signal(signo);
    EXPECT_EQ(ExitStatus(server.Wait()), 1) << signo;
    EXPECT_EQ(server.ReadAllStderr(), "mcp_echo: interrupted\n") << signo;
  }
}

TEST(EchoProcessTest, TerminateWhileBusyFinishesRunningCallsAndDropsQueuedOnes) {
  ChildProcess server({kEcho, "--trace"});
  ASSERT_TRUE(server.started());
  // Five calls occupy the five workers: each waits for a sixth slow call that can never start
  // while they hold every worker, and gives up after its patience.
  std::string busy;
  for (int id = 1; id <= 5; ++id) {
    busy += Call(id, "slow", R"({"ms":0,"gather":6,"patience_ms":3000})");
  }
  server.Write(busy);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(server.ReadStderrLine(), "slow started");

  // More calls than the queue holds, so the reader ends up waiting for room.
  std::string queued;
  for (int id = 100; id < 300; ++id) queued += Call(id, "echo", R"({"text":"queued"})");
  server.Write(queued);
  server.Signal(SIGTERM);

  std::set<int> answered;
  for (const std::string& line : server.ReadStdoutLines()) {
    const json::Value answer = json::Parse(line);
    EXPECT_EQ(answer["result"]["content"][0]["text"], "gathered 5 of 6") << line;
    answered.insert(answer["id"].get<int>());
  }
  EXPECT_EQ(answered, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ExitStatus(server.Wait()), 1);
  EXPECT_EQ(server.ReadAllStderr(), "mcp_echo: interrupted\n");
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
