// The MCP resources through the SDK client against the fake platform.
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Reads resources through the SDK client and reduces each result to either its text or "code
// message" for a direct comparison.
class ResourcesTest : public McpToolsTest {
 protected:
  // The text of the one content of a successful read (its URI and MIME type checked).
  std::string ReadText(const std::string& uri) {
    const json::Value result = Client().Read(uri);
    // Anything other than exactly one content records a failure and returns "". The caller's
    // comparison then fails as well, without indexing a missing element.
    if (!result.contains("contents") || result["contents"].size() != 1) {
      ADD_FAILURE() << "not one content: " << json::Compact(result);
      return "";
    }
    const json::Value& content = result["contents"][0];
    EXPECT_EQ(content["uri"], uri);
    EXPECT_EQ(content["mimeType"], "application/json");
    // Exactly three keys are allowed: uri, mimeType and text. Any extra key fails.
    EXPECT_EQ(content.size(), 3u) << json::Compact(content);
    // A content without a text yields "", which then fails against the expected JSON.
    return content.value("text", "");
  }

  // The protocol error of a failed read, as "code message".
  std::string ReadError(const std::string& uri) {
    const json::Value result = Client().Read(uri);
    // A read that did not fail returns a marker text that includes the result, so a comparison
    // against an expected error shows what came back instead.
    if (!result.contains("error")) return "no error: " + json::Compact(result);
    return std::to_string(result["error"]["code"].get<int>()) + " " +
           result["error"]["message"].get<std::string>();
  }
};

TEST_F(ResourcesTest, ListedWithNamesDescriptionsAndTypes) {
  // Both sides go through Parse and Compact, so whitespace does not matter but the order of the
  // array does.
  EXPECT_EQ(json::Compact(Client().Op("listResources")["resources"]),
            json::Compact(json::Parse(R"([
      {"uri":"trovik://projects","name":"Projects","description":"All TROVIK projects for the configured account.","mimeType":"application/json"},
      {"uri":"trovik://collections","name":"Collections","description":"All TROVIK collections for the configured account.","mimeType":"application/json"},
      {"uri":"trovik://screens","name":"Screens","description":"All TROVIK screens for the configured account.","mimeType":"application/json"},
      {"uri":"trovik://media","name":"Media Items","description":"All TROVIK media items for the configured account.","mimeType":"application/json"},
      {"uri":"trovik://codes","name":"Codes","description":"All TROVIK codes for the configured account.","mimeType":"application/json"}])")));
  EXPECT_EQ(json::Compact(Client().Op("listTemplates")["resourceTemplates"]),
            json::Compact(json::Parse(R"([
      {"uriTemplate":"trovik://collections/{id}","name":"Collection","description":"A single TROVIK collection and its items, identified by ID.","mimeType":"application/json"},
      {"uriTemplate":"trovik://screens/{id}","name":"Screen","description":"A single TROVIK screen and its story sections, identified by ID.","mimeType":"application/json"}])")));
}

TEST_F(ResourcesTest, FixedResourcesReadTheFirstPageOnly) {
  // Thirty projects with ids 1 to 30. The read sends one GET without paging arguments and keeps
  // the API's first page: 25 items, pages 2, count 30.
  for (int id = 1; id <= 30; ++id) fake_.Seed("/api/public/projects", {{"id", id}});
  const std::string projects = ReadText("trovik://projects");
  const json::Value value = json::Parse(projects);
  EXPECT_EQ(value["projects"].size(), 25u);
  // rfind from position 0 returning 0 is a prefix test on the raw text, which also pins meta
  // before projects and id 1 first.
  EXPECT_EQ(projects.rfind(R"({"meta":{"page":1,"pages":2,"per_page":25,"count":30},"projects":[{"id":1,)", 0), 0u)
      << projects;
  EXPECT_EQ(TakeRequests(), (std::vector<ExpectedRequest>{{"GET", "/api/public/projects"}}));

  struct Case {
    std::string uri, path, reply, text;
  };
  const std::vector<Case> cases = {
      {"trovik://collections", "/api/public/collections",
       R"({"collections":[{"name":"<b>","id":1}],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})",
       R"({"collections":[{"id":1,"name":"\u003cb\u003e"}],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})"},
      {"trovik://screens", "/api/public/screens", R"({"screens":[]})", R"({"meta":null,"screens":[]})"},
      {"trovik://media", "/api/public/media_items", R"({})", R"({"media_items":null,"meta":null})"},
      {"trovik://codes", "/api/public/codes", R"({"codes":[{"id":2}]})", R"({"codes":[{"id":2}],"meta":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    fake_.On("GET", c.path, {Reply::JSON(200, json::Parse(c.reply))});
    EXPECT_EQ(ReadText(c.uri), c.text);
    EXPECT_EQ(TakeRequests(), (std::vector<ExpectedRequest>{{"GET", c.path}}));
  }

  // A 500 from the API becomes protocol error -32603.
  fake_.On("GET", "/api/public/codes", {ErrorReply(500, "down")});
  EXPECT_EQ(ReadError("trovik://codes"), "-32603 listing codes: API error 500: down");
  // A 404 means the resource is not there, whichever request of the read got it.
  fake_.On("GET", "/api/public/codes", {ErrorReply(404, "gone")});
  // The same path answering 404 becomes -32002, the code used below for an unknown URI.
  EXPECT_EQ(ReadError("trovik://codes"), "-32002 listing codes: API error 404: gone");
}

// A template read makes two GETs in order, the object then its children, and returns them as one
// object keyed by the singular and plural nouns.
TEST_F(ResourcesTest, TemplatesReadTheObjectAndItsChildren) {
  fake_.Seed("/api/public/collections", json::Parse(R"({"id":42,"name":"Walk","position":1})"));
  fake_.Seed("/api/public/collections/42/collection_items", json::Parse(R"({"id":1,"position":1})"));
  EXPECT_EQ(ReadText("trovik://collections/42"),
            R"({"collection":{"id":42,"name":"Walk","position":1},"collection_items":[{"id":1,"position":1}]})");
  EXPECT_EQ(TakeRequests(), (std::vector<ExpectedRequest>{
                                {"GET", "/api/public/collections/42"},
                                {"GET", "/api/public/collections/42/collection_items"}}));

  // The URI's s%201 is decoded to "s 1" by the template match and escaped back to s%201 as a
  // single path segment.
  fake_.On("GET", "/api/public/screens/s%201", {Reply::JSON(200, json::Parse(R"({"screen":{"id":7}})"))});
  fake_.On("GET", "/api/public/screens/s%201/story_sections",
           {Reply::JSON(200, json::Parse(R"({"meta":{"page":1,"pages":1,"per_page":25,"count":0}})"))});
  // A children reply without a list gives story_sections null, while the screen is kept.
  EXPECT_EQ(ReadText("trovik://screens/s%201"), R"({"screen":{"id":7},"story_sections":null})");
  EXPECT_EQ(TakeRequests(), (std::vector<ExpectedRequest>{
                                {"GET", "/api/public/screens/s%201"},
                                {"GET", "/api/public/screens/s%201/story_sections"}}));

  // An empty ID is refused before anything else; a failed get requests nothing more.
  EXPECT_EQ(ReadError("trovik://collections/"), "-32602 collection ID is required");
  EXPECT_EQ(ReadError("trovik://screens/"), "-32602 screen ID is required");
  // Only one request follows, because after the object's 404 the children are not fetched. The
  // empty-ID reads above sent nothing.
  EXPECT_EQ(ReadError("trovik://collections/99"), "-32002 getting collection: API error 404: Not found");
  EXPECT_EQ(TakeRequests(), (std::vector<ExpectedRequest>{{"GET", "/api/public/collections/99"}}));
  fake_.On("GET", "/api/public/screens/8", {Reply::JSON(200, json::Parse(R"({"screen":{"id":8}})"))});
  fake_.On("GET", "/api/public/screens/8/story_sections", {ErrorReply(403, "no access")});
  // The object read succeeded, but the children's 403 fails the whole read with -32603.
  EXPECT_EQ(ReadError("trovik://screens/8"), "-32603 listing story sections: API error 403: no access");
  // A URI that matches no resource or template gives -32002 with the URI in the message.
  EXPECT_EQ(ReadError("trovik://elsewhere"), "-32002 Resource not found: trovik://elsewhere");
}

TEST_F(ResourcesTest, WithoutAnAccountReadsFail) {
  // A separate client whose working directory and HOME hold no account configuration.
  SdkClient client({.cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  for (const char* uri : {"trovik://projects", "trovik://collections/42"}) {
    const json::Value result = client.Read(uri);
    // Both a fixed resource and a template fail at client resolution with -32603.
    EXPECT_EQ(result["error"]["code"], -32603) << uri;
    EXPECT_EQ(result["error"].value("message", "").rfind(
                  "resolving client: no TROVIK account configured. Read trovik.yaml", 0),
              0u)
        << json::Compact(result);
  }
  // The empty-ID check runs before client resolution, so even without an account it reports its
  // own message.
  const json::Value empty = client.Read("trovik://collections/");
  EXPECT_EQ(empty["error"]["message"], "collection ID is required");
  // No read reached the fake.
  EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace
}  // namespace trovik::mcp::testing
