// `trovik mcp serve` against a server that drops connections and with a key that would add
// headers: the failure is reported, a write is never sent twice, nothing is injected.
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

class McpFailureModesTest : public McpToolsTest {
 protected:
  // Gives every worker a kept-alive connection: five slow reads in flight at once occupy all
  // five workers, each on its own connection.
  void WarmEveryWorker() {
    Reply slow = Reply::JSON(200, json::Parse(R"({"collections":[]})"));
    slow.delay_ms = 300;
    fake_.On("GET", "/api/public/collections", {slow});
    SdkClient& client = Client();
    ASSERT_EQ(client.Send({5, {"list_collections", json::Value::object()}}).size(), 5u);
    ASSERT_EQ(client.Results().size(), 5u);
    ASSERT_EQ(fake_.Requests().size(), 5u);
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
