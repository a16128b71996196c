// `trovik mcp serve` against a server that drops connections and with a key that would add
// headers: the failure is reported, a write is never sent twice, nothing is injected.
#include <algorithm>

#include "mcp/sdk_harness.h"
#include "support/held_server.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

class McpFailureModesTest : public McpToolsTest {
 protected:
  // Gives every worker a kept-alive connection: five slow reads in flight at once occupy all
  // five workers, each on its own connection. The slow replies make the five overlap; the
  // system's table of sockets tells whether they did (five connections kept open to the fake
  // platform), and another round goes out until they have.
  void WarmEveryWorker() {
    Reply slow = Reply::JSON(200, json::Parse(R"({"collections":[]})"));
    slow.delay_ms = 300;
    fake_.On("GET", "/api/public/collections", {slow});
    const auto kept = [&] {
      const std::vector<trovik::testing::TcpSocket> sockets = trovik::testing::TcpSockets();
      return std::count_if(sockets.begin(), sockets.end(), [&](const auto& s) {
        return s.remote_port == fake_.api_port() && s.state == trovik::testing::kTcpEstablished;
      });
    };
    SdkClient& client = Client();
    for (int round = 0; round < 20 && kept() < 5; ++round) {
      ASSERT_EQ(client.Send({5, {"list_collections", json::Value::object()}}).size(), 5u);
      client.Results();
    }
    ASSERT_EQ(kept(), 5);
    fake_.ClearRequests();
  }
};

TEST_F(McpFailureModesTest, AWriteOnAWarmWorkerIsNeverSentTwice) {
  WarmEveryWorker();
  fake_.On("POST", "/api/public/collections", {Reply::Drop()});
  fake_.On("DELETE", "/api/public/collections/5", {Reply::Drop()});
  RunCases({
      {.tool = "create_collection", .args = R"({"fields":{"name":"W"}})",
       .requests = {{"POST", "/api/public/collections", R"({"name":"W"})"}},
       .text = "creating collection: request failed: Empty reply from server", .is_error = true},
      {.tool = "delete_collection", .args = R"({"id":"5"})",
       .requests = {{"DELETE", "/api/public/collections/5"}},
       .text = "deleting collection: request failed: Empty reply from server", .is_error = true},
  });
}

TEST_F(McpFailureModesTest, AKeyWithALineBreakIsRefusedBeforeAnyRequest) {
  std::map<std::string, std::string> env = Env();
  env["TROVIK_API_KEY"] = "k\r\nX-Evil: 1";
  SdkClient client({.cwd = work_.path(), .env = env});
  const ToolAnswer answer = client.Call("get_collection", json::Parse(R"({"id":"5"})"));
  EXPECT_TRUE(answer.is_error);
  EXPECT_EQ(answer.text,
            R"(getting collection: creating request: invalid API key: it holds the control character "\r")");
  EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace
}  // namespace trovik::mcp::testing
