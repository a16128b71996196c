/*
 * Tests the MCP server by feeding it JSON-RPC lines from an input stream and parsing the answer
 * lines it writes to an output stream. ServerTest registers a small set of demo tools, one fixed
 * resource and one resource template, and its Serve, Ask and Call helpers build requests and
 * collect the parsed answers. Other tests build their own Server to check registration rules,
 * registrations left for later, listing bytes, batches on older protocol versions, cancellation,
 * requests sent to the client and worker limits. StagedInput holds back parts of the input until a
 * condition holds, and SharedOutput can be read while Serve runs, so a test can interleave its
 * lines with the server's progress across threads.
 */
#include "mcp/protocol/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "json/json.h"
#include "mcp/protocol/jsonrpc.h"

// Tools and resources are declared with designated initializers that leave optional members
// out, as the product code does (its build turns this warning off too).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace trovik::mcp {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Serves a fixed input through the in-memory streams and collects the answers.
class ServerTest : public ::testing::Test {
 protected:
  // The options default to empty so most tests get the server's default limits; SmallServerTest
  // passes small ones. The name and version given here are what the initialize answer reports as
  // serverInfo.
  explicit ServerTest(ServerOptions options = {})
      : server_({.name = "demo", .version = "9.9.9"}, options) {
    server_.AddTool({.name = "echo",
                     .description = "Echoes.",
                     .params = {StringParam("text", "Text").Required()},
                     .handler = [](const Arguments& args) {
                       return TextResult(args.String("text").value_or("<none>"));
                     }});
    // args answers its whole arguments object in compact form; the test with arguments
    // {"b":1,"a":[true]} expects {"a":[true],"b":1}, so the compact writer puts members in key
    // order.
    server_.AddTool({.name = "args",
                     .description = "Answers its arguments as JSON.",
                     .handler = [](const Arguments& args) {
                       return TextResult(json::Compact(args.object()));
                     }});
    // fail returns an error result without throwing; its answer carries "isError":true with the
    // text.
    server_.AddTool({.name = "fail",
                     .description = "Answers an error result.",
                     .handler = [](const Arguments&) { return ErrorResult("it failed"); }});
    // The kind argument chooses the exception type, so one tool covers how the server turns each
    // kind into an error result: a nested Error, a standard exception, or a thrown value that is
    // not an exception at all.
    server_.AddTool({.name = "throw",
                     .description = "Throws.",
                     .params = {StringParam("kind", "error, std or other")},
                     .handler = [](const Arguments& args) -> ToolResult {
                       const std::string kind = args.String("kind").value_or("");
                       // The outer Error's text and the inner one's are joined as "listing things:
                       // boom".
                       if (kind == "error") throw Error("listing things", Error("boom"));
                       // A standard exception's what() text is used as it stands: "index 7".
                       if (kind == "std") throw std::out_of_range("index 7");
                       // A thrown int has no message, so the answer is "tool throw failed with an
                       // unknown exception".
                       throw 7;
                     }});
    // The fixed resource's reader answers under the URI it was asked for, so the contents echo the
    // request's URI.
    server_.AddResource({.uri = "demo://things",
                         .name = "Things",
                         .description = "All things.",
                         .mime_type = "application/json",
                         .read = [](const ResourceRequest& r) {
                           return std::vector<ResourceContents>{
                               {r.uri, "application/json", "[1,2]"}};
                         }});
    server_.AddResourceTemplate({.uri_template = "demo://things/{id}",
                                 .name = "Thing",
                                 .description = "One thing.",
                                 .mime_type = "application/json",
                                 .read = [](const ResourceRequest& r) {
                                   const std::string& id = r.variables.at("id");
                                   // A plain Error from a reader becomes internal error -32603
                                   // carrying the Error's message.
                                   if (id == "404") throw Error("getting thing: not found");
                                   // A reader chooses the code with an RpcError, also wrapped.
                                   if (id == "gone") {
                                     // An RpcError thrown directly keeps its code:
                                     // kResourceNotFound shows as -32002 in the answer.
                                     throw jsonrpc::RpcError(jsonrpc::kResourceNotFound,
                                                             "getting thing: API error 404: gone");
                                   }
                                   // Wrapped in an Error, the RpcError still decides the code
                                   // (-32602), while the message joins both parts: "looking: thing
                                   // ID is bad".
                                   if (id == "bad") {
                                     throw Error("looking", jsonrpc::RpcError(
                                                                jsonrpc::kInvalidParams,
                                                                "thing ID is bad"));
                                   }
                                   return std::vector<ResourceContents>{
                                       {r.uri, "application/json", "thing " + id}};
                                 }});
  }

  // Serves `input` to its end; returns every answer line, parsed, in output order.
  std::vector<json::Value> Serve(const std::string& input) {
    // The whole input is present at once, so Serve reads it to its end; every use expects
    // kEndOfInput as the reason it stopped.
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(server_.Serve(in, out), StopReason::kEndOfInput);
    std::vector<json::Value> answers;
    // Each answer is one line, so splitting the output on newlines and parsing each line gives the
    // answers in the order they were written.
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) answers.push_back(json::Parse(line));
    return answers;
  }

  // The one answer to a single request.
  json::Value Ask(const std::string& request) {
    // Serve reads lines, so the single request needs its trailing newline.
    const std::vector<json::Value> answers = Serve(request + "\n");
    EXPECT_EQ(answers.size(), 1u) << request;
    // On a wrong count the failure is already recorded; an empty answer yields a null Value
    // instead of indexing past the end.
    return answers.empty() ? json::Value() : answers[0];
  }

  json::Value Call(const std::string& params) {
    // params is pasted in raw, so cases can pass non-objects such as [1] to test how a bad params
    // member is answered.
    return Ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + params + "}");
  }

  // Constructed in the initializer list before the constructor body registers the demo tools and
  // resources on it.
  Server server_;
};

// The rest of a well-formed initialize, after its protocolVersion.
constexpr const char* kClientParams = R"("capabilities":{},"clientInfo":{"name":"c","version":"1"})";

// The server echoes each version it supports and answers 2025-11-25 for any other, older or newer;
// a client then decides whether it can use that version.
TEST_F(ServerTest, InitializeAgreesOnAProtocolVersion) {
  struct Case {
    std::string version;
    std::string agreed;
  } cases[] = {
      {"2025-11-25", "2025-11-25"},
      {"2025-06-18", "2025-06-18"},
      {"2025-03-26", "2025-03-26"},
      {"2024-11-05", "2024-11-05"},
      {"2024-10-07", "2025-11-25"},
      {"2099-01-01", "2025-11-25"},
  };
  for (const Case& c : cases) {
    // Each case is a complete initialize with the fixed client parameters, varying only
    // protocolVersion.
    const json::Value answer =
        Ask(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" +
            c.version + "\"," + kClientParams + "}}");
    // Only the agreed version is compared; the rest of the answer is checked in the next test.
    EXPECT_EQ(answer["result"]["protocolVersion"], c.agreed) << c.version;
  }

  // Without a version to answer there is no handshake.
  for (const auto& [request, message] : std::vector<std::pair<std::string, std::string>>{
           {R"({"jsonrpc":"2.0","id":1,"method":"initialize"})", "must be a string"},
           {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})", "must be a string"},
           {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":20241105}})",
            "must be a string"},
           {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":null}})",
            "must be a string"},
           {std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"",)") +
                kClientParams + "}}",
            "must not be empty"},
       }) {
    // A missing, non-string or empty protocolVersion is invalid params (-32602), answered with the
    // request's id.
    EXPECT_EQ(Ask(request), json::Parse(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,
        "message":"Invalid params: protocolVersion )" + message + R"("}})"))
        << request;
  }
}

// The capabilities are fixed: tools announce list changes, resources support subscribing but not
// list changes.
TEST_F(ServerTest, InitializeNamesTheServerAndItsCapabilities) {
  const json::Value answer = Ask(
      R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"c","version":"1"}}})");
  EXPECT_EQ(answer, json::Parse(R"({"jsonrpc":"2.0","id":"init","result":{
      "protocolVersion":"2025-06-18",
      "capabilities":{"tools":{"listChanged":true},"resources":{"subscribe":true,"listChanged":false}},
      "serverInfo":{"name":"demo","version":"9.9.9"}}})"));
}

// Tools are listed sorted by name, whatever order they were registered in.
TEST(ServerToolListTest, ListsToolsByNameWithSchemasAndAnnotations) {
  Server server({.name = "s", .version = "1"});
  // The handler is never called here; it only has to exist, since a tool without one is refused.
  auto none = [](const Arguments&) { return TextResult(""); };
  server.AddTool({.name = "zeta", .description = "Last.", .handler = none});
  // Each parameter kind maps to its own schema: an object allows additional properties, and an
  // array is a list of strings.
  server.AddTool({.name = "alpha",
                  .description = "First.",
                  .params = {StringParam("s", "A text"), NumberParam("n", "A number").Required(),
                             BooleanParam("b", "A flag"), ObjectParam("o", "An object").Required(),
                             ArrayParam("a", "A list")},
                  .handler = none});
  server.AddTool({.name = "mid", .description = "Middle.", .handler = none});

  std::istringstream in(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  std::ostringstream out;
  // Without a handshake, tools/list is still answered; the whole output is the single answer line.
  server.Serve(in, out);
  const json::Value tools = json::Parse(out.str())["result"]["tools"];

  // Three tools in, three listed: "alpha", "mid", "zeta" in name order.
  ASSERT_EQ(tools.size(), 3u);
  EXPECT_EQ(tools[0]["name"], "alpha");
  EXPECT_EQ(tools[1]["name"], "mid");
  EXPECT_EQ(tools[2]["name"], "zeta");
  // The required list keeps declaration order, ["n","o"]; annotations left out of the declaration
  // show their defaults: not read-only, destructive, not idempotent, open world.
  EXPECT_EQ(tools[0], json::Parse(R"({
      "name":"alpha","description":"First.",
      "inputSchema":{"type":"object","properties":{
          "s":{"type":"string","description":"A text"},
          "n":{"type":"number","description":"A number"},
          "b":{"type":"boolean","description":"A flag"},
          "o":{"type":"object","additionalProperties":true,"description":"An object"},
          "a":{"type":"array","items":{"type":"string"},"description":"A list"}},
        "required":["n","o"]},
      "annotations":{"readOnlyHint":false,"destructiveHint":true,"idempotentHint":false,
                     "openWorldHint":true}})"));
  // A tool without parameters still gets an empty properties object and an empty required list.
  EXPECT_EQ(tools[1]["inputSchema"],
            json::Parse(R"({"type":"object","properties":{},"required":[]})"));
}

// The listing is written as text, not through a Value: the same bytes as the writer gives a
// generic object (members by key, the writer's escapes), whatever the declarations hold.
TEST(ServerToolListTest, TheListingIsWrittenAsTheJSONWriterWritesObjects) {
  // The whole output is compared byte for byte, so the ordering of members and every escape is
  // fixed.
  Server server({.name = "s", .version = "1"});
  auto none = [](const Arguments&) { return TextResult(""); };
  server.AddTool({.name = "b<&>",
                  .description = std::string("Quote \" backslash \\ tab \t line\u2028 bad \xff"),
                  .params = {ArrayParam("zz", "Last by name").Required(),
                             ObjectParam("Z", "Upper case sorts first"),
                             StringParam("a\"q", "Escaped name").Required()},
                  .handler = none,
                  .annotations = {.read_only = true, .destructive = false, .idempotent = true,
                                  .open_world = false}});
  // A tool with no description has no description member at all, not an empty one; it sorts before
  // "b<&>".
  server.AddTool({.name = "a", .handler = none});  // no description, no parameters

  std::istringstream in(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  std::ostringstream out;
  server.Serve(in, out);
  // Members appear by key at every level, and the answer is a single line ending in "\n".
  EXPECT_EQ(out.str(),
            R"({"jsonrpc":"2.0","id":1,"result":{"tools":[)"
            R"({"annotations":{"destructiveHint":true,"idempotentHint":false,"openWorldHint":true,"readOnlyHint":false},)"
            R"("inputSchema":{"properties":{},"required":[],"type":"object"},"name":"a"},)"
            R"({"annotations":{"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true},)"
            R"("description":"Quote \" backslash \\ tab \t line\u2028 bad \ufffd",)"
            R"("inputSchema":{"properties":{)"
            R"("Z":{"additionalProperties":true,"description":"Upper case sorts first","type":"object"},)"
            R"("a\"q":{"description":"Escaped name","type":"string"},)"
            R"("zz":{"description":"Last by name","items":{"type":"string"},"type":"array"}},)"
            R"("required":["zz","a\"q"],"type":"object"},"name":"b\u003c\u0026\u003e"}]}})"
            "\n");
}

// The listings are kept once written; registering more afterwards shows in the next listing.
TEST(ServerToolListTest, ARegistrationAfterServingShowsInTheNextListing) {
  // The same server is served several times; each call of names is a separate Serve run on it.
  Server server({.name = "s", .version = "1"});
  auto none = [](const Arguments&) { return TextResult(""); };
  auto read = [](const ResourceRequest&) { return std::vector<ResourceContents>{}; };
  // names serves one request on the server and collects one member from each entry of the answer's
  // list, such as each tool's "name".
  const auto names = [&server](const std::string& method, const std::string& list,
                               const std::string& key) {
    std::istringstream in(R"({"jsonrpc":"2.0","id":1,"method":")" + method + "\"}\n");
    std::ostringstream out;
    server.Serve(in, out);
    const json::Value answer = json::Parse(out.str());
    std::vector<std::string> found;
    for (const json::Value& entry : answer["result"][list]) {
      found.push_back(entry[key].get<std::string>());
    }
    return found;
  };

  server.AddTool({.name = "one", .handler = none});
  server.AddResource({.uri = "x://one", .name = "One", .read = read});
  server.AddResourceTemplate({.uri_template = "x://one/{id}", .name = "One", .read = read});
  // The first listings hold only what was registered so far.
  EXPECT_THAT(names("tools/list", "tools", "name"), ElementsAre("one"));
  EXPECT_THAT(names("resources/list", "resources", "uri"), ElementsAre("x://one"));
  EXPECT_THAT(names("resources/templates/list", "resourceTemplates", "uriTemplate"),
              ElementsAre("x://one/{id}"));

  // Registering after serving is allowed, and the next listings, which were kept from the previous
  // runs, include the new entries.
  server.AddTool({.name = "two", .handler = none});
  server.AddResource({.uri = "x://two", .name = "Two", .read = read});
  server.AddResourceTemplate({.uri_template = "x://two/{id}", .name = "Two", .read = read});
  EXPECT_THAT(names("tools/list", "tools", "name"), ElementsAre("one", "two"));
  EXPECT_THAT(names("resources/list", "resources", "uri"), ElementsAre("x://one", "x://two"));
  EXPECT_THAT(names("resources/templates/list", "resourceTemplates", "uriTemplate"),
              ElementsAre("x://one/{id}", "x://two/{id}"));
}

// A registration left for later runs once, when a request first needs a tool or a resource;
// the handshake and pings never run it.
TEST(ServerRegistrationTest, RegistrationLeftForLaterRunsOnceWhenFirstNeeded) {
  // initialize and ping get answers while the notification gets none, so serving this input writes
  // exactly two lines.
  const std::string initialize =
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"c","version":"1"}}})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n"
      R"({"jsonrpc":"2.0","id":"p","method":"ping"})"
      "\n";
  // Each request that needs the registry, and what its answer shows of the late registration.
  struct Need {
    std::string request;
    std::string shows;
  } needs[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", R"("name":"late_tool")"},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"late_tool"}})",
       R"("text":"from late_tool")"},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})", R"("uri":"x://late")"},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/templates/list"})",
       R"("uriTemplate":"x://late/{id}")"},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"x://late/7"}})",
       R"("text":"late 7")"},
  };
  // A fresh server for each request, so each one is the first request that needs the registry.
  for (const Need& need : needs) {
    SCOPED_TRACE(need.request);
    Server server({.name = "s", .version = "1"});
    int runs = 0;
    // The callback gets the server and registers through it; runs counts how often the server
    // invoked it.
    server.AddLater([&runs](Server& s) {
      ++runs;
      s.AddTool({.name = "late_tool",
                 .handler = [](const Arguments&) { return TextResult("from late_tool"); }});
      const auto read = [](const ResourceRequest& r) {
        return std::vector<ResourceContents>{{r.uri, "", "late " + r.variables.at("id")}};
      };
      s.AddResource({.uri = "x://late", .name = "Late", .read = read});
      s.AddResourceTemplate({.uri_template = "x://late/{id}", .name = "Late", .read = read});
    });
    const auto serve = [&server](const std::string& input) {
      std::istringstream in(input);
      std::ostringstream out;
      server.Serve(in, out);
      return out.str();
    };

    // The handshake, the initialized notification and ping all pass without the registration
    // running.
    const std::string hello = serve(initialize);
    EXPECT_THAT(hello, HasSubstr(R"("id":0,"result":{)"));
    EXPECT_EQ(std::count(hello.begin(), hello.end(), '\n'), 2) << hello;
    EXPECT_EQ(runs, 0);
    // The first request that needs a tool or resource runs the registration once before it is
    // answered.
    const std::string first = serve(need.request + "\n");
    EXPECT_EQ(runs, 1);
    EXPECT_THAT(first, HasSubstr(need.shows));
    // Two more identical requests give identical answers, and runs staying at 1 shows the
    // registration is not repeated.
    EXPECT_EQ(serve(need.request + "\n" + need.request + "\n"), first + first);
    EXPECT_EQ(runs, 1);
  }
}

// A registration that fails is a programming error: each request that needs what it should have
// registered is answered with it, the rest of the protocol goes on.
TEST(ServerRegistrationTest, AFailedRegistrationAnswersEveryRequestThatNeedsIt) {
  Server server({.name = "s", .version = "1"});
  // The tool "half" is registered before the throw, yet the call to it on id 3 is answered with
  // the failure like the other requests that need the registry.
  server.AddLater([](Server& s) {
    s.AddTool({.name = "half", .handler = [](const Arguments&) { return TextResult(""); }});
    throw std::logic_error("tool family row: get_thing: no description of id");
  });
  std::istringstream in(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})" "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n"
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"half"}})" "\n"
      R"({"jsonrpc":"2.0","id":4,"method":"resources/read","params":{"uri":"x://a"}})" "\n");
  std::ostringstream out;
  EXPECT_EQ(server.Serve(in, out), StopReason::kEndOfInput);
  // The exception's text becomes the message of internal error -32603 unchanged.
  const std::string error = R"(,"error":{"code":-32603,"message":"tool family row: get_thing: no description of id"}})";
  // ping on id 2 is answered normally, so only requests needing the registry carry the failure.
  EXPECT_EQ(out.str(), R"({"jsonrpc":"2.0","id":1)" + error + "\n" +
                           R"({"jsonrpc":"2.0","id":2,"result":{}})" "\n" +
                           R"({"jsonrpc":"2.0","id":3)" + error + "\n" +
                           R"({"jsonrpc":"2.0","id":4)" + error + "\n");
}

// Registrations left for later run once, all before the first answer that needs them: one that
// leaves yet another for later is a programming error, answered like a failed registration.
TEST(ServerRegistrationTest, ARegistrationCannotLeaveAnotherForLater) {
  Server server({.name = "s", .version = "1"});
  // The callback itself calls AddLater; the inner callback is never run and "never" is never
  // registered.
  server.AddLater([](Server& s) {
    s.AddLater([](Server& again) {
      again.AddTool({.name = "never", .handler = [](const Arguments&) { return TextResult(""); }});
    });
  });
  std::istringstream in(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})" "\n");
  std::ostringstream out;
  EXPECT_EQ(server.Serve(in, out), StopReason::kEndOfInput);
  // The tools/list request is answered with -32603 carrying the server's message about the nested
  // registration.
  EXPECT_EQ(out.str(),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"mcp: a registration left for later must be made before serving"}})" "\n");
  // Once serving has begun, AddLater throws an Error instead of queuing another registration.
  EXPECT_THROW(server.AddLater([](Server&) {}), Error);
}

TEST(ServerRegistrationTest, RefusesRepeatedNamesAndMissingHandlers) {
  Server server({.name = "s", .version = "1"});
  auto none = [](const Arguments&) { return TextResult(""); };
  server.AddTool({.name = "one", .handler = none});
  // A second tool named "one" is refused, and so are a tool with no handler and one with an empty
  // name.
  EXPECT_THROW(server.AddTool({.name = "one", .handler = none}), Error);
  EXPECT_THROW(server.AddTool({.name = "two"}), Error);
  EXPECT_THROW(server.AddTool({.name = "", .handler = none}), Error);
  // A schema holds each parameter once.
  EXPECT_THROW(server.AddTool({.name = "twice",
                               .params = {StringParam("id", "An ID"), NumberParam("id", "Again")},
                               .handler = none}),
               Error);
  auto read = [](const ResourceRequest&) { return std::vector<ResourceContents>{}; };
  // A resource needs only a URI and a reader; a second one with the same URI is refused.
  server.AddResource({.uri = "x://a", .read = read});
  EXPECT_THROW(server.AddResource({.uri = "x://a", .read = read}), Error);
  // Templates are refused by a repeated URI template in the same way.
  server.AddResourceTemplate({.uri_template = "x://a/{id}", .read = read});
  EXPECT_THROW(server.AddResourceTemplate({.uri_template = "x://a/{id}", .read = read}), Error);
}

// Whether a tool returns an error result or throws, the call is answered with a result marked
// isError, never with a JSON-RPC error.
TEST_F(ServerTest, ToolCallsAnswerResultsAndTurnThrowsIntoErrorResults) {
  struct Case {
    std::string params;
    std::string result;
  } cases[] = {
      {R"({"name":"echo","arguments":{"text":"hi <b>"}})",
       R"({"content":[{"type":"text","text":"hi <b>"}]})"},
      {R"({"name":"fail","arguments":{}})",
       R"({"content":[{"type":"text","text":"it failed"}],"isError":true})"},
      {R"({"name":"throw","arguments":{"kind":"error"}})",
       R"({"content":[{"type":"text","text":"listing things: boom"}],"isError":true})"},
      {R"({"name":"throw","arguments":{"kind":"std"}})",
       R"({"content":[{"type":"text","text":"index 7"}],"isError":true})"},
      {R"({"name":"throw","arguments":{"kind":"int"}})",
       R"({"content":[{"type":"text","text":"tool throw failed with an unknown exception"}],"isError":true})"},
  };
  for (const Case& c : cases) {
    // Only the "result" member is compared; ids and the jsonrpc member are the same for every
    // call.
    EXPECT_EQ(Call(c.params)["result"], json::Parse(c.result)) << c.params;
  }
}

// Arguments that are missing, null, an array or a string all reach the handler as an empty object,
// which args compacts to "{}".
TEST_F(ServerTest, ToolArgumentsThatAreNotAnObjectReadAsNone) {
  struct Case {
    std::string params;
    std::string seen;
  } cases[] = {
      {R"({"name":"args","arguments":{"b":1,"a":[true]}})", R"({"a":[true],"b":1})"},
      {R"({"name":"args"})", "{}"},
      {R"({"name":"args","arguments":null})", "{}"},
      {R"({"name":"args","arguments":[1,2]})", "{}"},
      {R"({"name":"args","arguments":"text"})", "{}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.params)["result"]["content"][0]["text"], c.seen) << c.params;
  }
}

// An unknown tool name is invalid params (-32602), not method-not-found, because the method
// tools/call exists.
TEST_F(ServerTest, BadToolCallsAreInvalidParams) {
  struct Case {
    std::string params;
    std::string message;
  } cases[] = {
      {R"({"name":"nope","arguments":{}})", "Unknown tool: nope"},
      {R"({"arguments":{}})", "Invalid params: name must be a string"},
      {R"({"name":7})", "Invalid params: name must be a string"},
      {R"([1])", "Invalid params: params must be an object"},
  };
  for (const Case& c : cases) {
    const json::Value answer = Call(c.params);
    // Each error keeps the request's id 1, since the request itself was well-formed.
    EXPECT_EQ(answer["id"], 1) << c.params;
    EXPECT_EQ(answer["error"]["code"], -32602) << c.params;
    EXPECT_EQ(answer["error"]["message"], c.message) << c.params;
  }
}

TEST_F(ServerTest, ListsAndReadsResources) {
  // The fixed resource is listed with its mimeType; the template appears only in the templates
  // listing.
  EXPECT_EQ(Ask(R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})")["result"],
            json::Parse(R"({"resources":[{"uri":"demo://things","name":"Things",
                "description":"All things.","mimeType":"application/json"}]})"));
  EXPECT_EQ(Ask(R"({"jsonrpc":"2.0","id":1,"method":"resources/templates/list"})")["result"],
            json::Parse(R"({"resourceTemplates":[{"uriTemplate":"demo://things/{id}",
                "name":"Thing","description":"One thing.","mimeType":"application/json"}]})"));

  struct Case {
    std::string uri;
    std::string answer;  // the "result" or the "error" member
  } cases[] = {
      {"demo://things", R"({"result":{"contents":[{"uri":"demo://things",
           "mimeType":"application/json","text":"[1,2]"}]}})"},
      {"demo://things/42", R"({"result":{"contents":[{"uri":"demo://things/42",
           "mimeType":"application/json","text":"thing 42"}]}})"},
      {"demo://things/a%2Fb", R"({"result":{"contents":[{"uri":"demo://things/a%2Fb",
           "mimeType":"application/json","text":"thing a/b"}]}})"},
      {"demo://things/404",
       R"({"error":{"code":-32603,"message":"getting thing: not found"}})"},
      {"demo://things/gone",
       R"({"error":{"code":-32002,"message":"getting thing: API error 404: gone"}})"},
      {"demo://things/bad",
       R"({"error":{"code":-32602,"message":"looking: thing ID is bad"}})"},
      {"demo://things/4/5",
       R"({"error":{"code":-32002,"message":"Resource not found: demo://things/4/5"}})"},
      {"other://things", R"({"error":{"code":-32002,"message":"Resource not found: other://things"}})"},
  };
  // Each read uses id 3 on a fresh Serve run of the shared server.
  for (const Case& c : cases) {
    json::Value answer =
        Ask(R"({"jsonrpc":"2.0","id":3,"method":"resources/read","params":{"uri":")" + c.uri +
            R"("}})");
    // Removing jsonrpc and id leaves only the result or error member, which is what each case
    // holds.
    answer.erase("jsonrpc");
    answer.erase("id");
    EXPECT_EQ(answer, json::Parse(c.answer)) << c.uri;
  }
}

// A read URI that names a fixed resource is that resource's, though a template matches it too,
// whichever of the two was registered first; the template keeps the other URIs it matches.
TEST(ServerResourceMatchTest, AFixedResourceComesBeforeATemplateThatMatches) {
  // answering makes a reader that answers the given text for any URI, so the answer shows which
  // registration served the read.
  const auto answering = [](std::string text) {
    return [text](const ResourceRequest& r) {
      return std::vector<ResourceContents>{{r.uri, "", text}};
    };
  };
  // Both registration orders are tried, to show the order does not decide which one serves
  // "latest".
  for (const bool template_first : {true, false}) {
    SCOPED_TRACE(template_first ? "template first" : "fixed resource first");
    Server server({.name = "s", .version = "1"});
    const auto add_template = [&] {
      server.AddResourceTemplate({.uri_template = "x://things/{id}", .read = answering("template")});
    };
    if (template_first) add_template();
    server.AddResource({.uri = "x://things/latest", .read = answering("fixed")});
    if (!template_first) add_template();
    std::istringstream in(
        R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"x://things/latest"}})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"resources/read","params":{"uri":"x://things/7"}})"
        "\n");
    std::ostringstream out;
    EXPECT_EQ(server.Serve(in, out), StopReason::kEndOfInput);
    // The two reads are answered by id; their order in the output is not fixed.
    std::map<int, std::string> texts;  // by id: the answers may come in either order
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      json::Value answer = json::Parse(line);
      // A successful answer gives the text of its first content; an error answer is kept whole in
      // compact form, so a wrong case shows the full error.
      texts[answer.value("id", 0)] = answer.contains("result")
                                         ? answer["result"]["contents"][0].value("text", "")
                                         : json::Compact(answer);
    }
    EXPECT_EQ(texts, (std::map<int, std::string>{{1, "fixed"}, {2, "template"}}));
  }
}

// Each case is a whole request and its whole expected answer.
TEST_F(ServerTest, SmallMethodsAndUnknownOnes) {
  struct Case {
    std::string request;
    std::string answer;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":1,"result":{}})"},
      {R"({"jsonrpc":"2.0","id":"s-1","method":"resources/subscribe","params":{"uri":"demo://things"}})",
       R"({"jsonrpc":"2.0","id":"s-1","result":{}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"resources/unsubscribe","params":{"uri":"demo://things"}})",
       R"({"jsonrpc":"2.0","id":2,"result":{}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"resources/read","params":{}})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Invalid params: uri must be a string"}})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"prompts/list"})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found: prompts/list"}})"},
      {R"({"jsonrpc":"2.0","id":5.5,"method":"nope"})",
       R"({"jsonrpc":"2.0","id":5.5,"error":{"code":-32601,"message":"Method not found: nope"}})"},
      // Every list fits on one page: no cursor is ever handed out, so none is valid.
      {R"({"jsonrpc":"2.0","id":6,"method":"tools/list","params":{"cursor":"next"}})",
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"Invalid params: unknown cursor"}})"},
      {R"({"jsonrpc":"2.0","id":7,"method":"resources/list","params":{"cursor":""}})",
       R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"Invalid params: unknown cursor"}})"},
      {R"({"jsonrpc":"2.0","id":8,"method":"resources/templates/list","params":{"cursor":1}})",
       R"({"jsonrpc":"2.0","id":8,"error":{"code":-32602,"message":"Invalid params: unknown cursor"}})"},
      {R"({"jsonrpc":"2.0","id":9,"method":"resources/templates/list","params":{"cursor":null}})",
       R"({"jsonrpc":"2.0","id":9,"result":{"resourceTemplates":[{"uriTemplate":"demo://things/{id}",
           "name":"Thing","description":"One thing.","mimeType":"application/json"}]}})"},
  };
  // The subscribe and unsubscribe cases show both answer an empty result; prompts/list is not
  // offered, so it is method-not-found (-32601), and a null cursor counts as no cursor.
  for (const Case& c : cases) EXPECT_EQ(Ask(c.request), json::Parse(c.answer)) << c.request;
}

TEST_F(ServerTest, NotificationsAndResponsesAreNeverAnswered) {
  // Notifications known or unknown, responses with a result or an error, and empty or blank lines
  // all produce no output.
  EXPECT_THAT(Serve(R"({"jsonrpc":"2.0","method":"notifications/initialized"}
{"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}}
{"jsonrpc":"2.0","method":"no/such/notification"}
{"jsonrpc":"2.0","id":9,"result":{}}
{"jsonrpc":"2.0","id":10,"error":{"code":1,"message":"x"}}

   
)"),
              ElementsAre());
}

// Each bad line is followed by a ping, which must still be answered, so a bad message never stops
// serving.
TEST_F(ServerTest, MalformedMessagesGetErrorsAndServingGoesOn) {
  struct Case {
    std::string line;
    std::string error;  // the whole answer
  } cases[] = {
      {"{not json", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping")",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700}})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: batch requests are not supported"}})"},
      {"42", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: a message must be a JSON object"}})"},
      {R"({"id":1,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid Request: jsonrpc must be \"2.0\""}})"},
      {R"({"jsonrpc":"1.0","id":"a","method":"ping"})",
       R"({"jsonrpc":"2.0","id":"a","error":{"code":-32600,"message":"Invalid Request: jsonrpc must be \"2.0\""}})"},
      {R"({"jsonrpc":"2.0","id":{"x":1},"method":"ping"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: id must be a string or a number"}})"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: id must be a string or a number"}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":7})",
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid Request: method must be a string"}})"},
      {R"({"jsonrpc":"2.0","id":3})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid Request: method is missing"}})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"ping","params":"x"})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32600,"message":"Invalid Request: params must be an object or an array"}})"},
  };
  // Every case gives exactly two answers: the error for the bad line, then the ping's.
  for (const Case& c : cases) {
    const std::vector<json::Value> answers =
        Serve(c.line + "\n" + R"({"jsonrpc":"2.0","id":"after","method":"ping"})" + "\n");
    ASSERT_EQ(answers.size(), 2u) << c.line;
    json::Value error = answers[0];
    // The reader's own wording of a syntax error is not ours to fix.
    if (error["error"]["code"] == -32700) {
      EXPECT_THAT(error["error"]["message"].get<std::string>(), HasSubstr("Parse error: "));
      error["error"].erase("message");
    }
    // Where no id can be read, the error carries id null; where the id was valid, the error keeps
    // it even when the jsonrpc or method member is wrong.
    EXPECT_EQ(error, json::Parse(c.error)) << c.line;
    EXPECT_EQ(answers[1], json::Parse(R"({"jsonrpc":"2.0","id":"after","result":{}})"))
        << c.line;
  }
}

// Builds a complete initialize line with id "init" for the given version, newline included.
std::string Initialize(const std::string& version) {
  return R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":")" +
         version + "\"," + kClientParams + "}}\n";
}

// After a handshake on 2025-03-26 or 2024-11-05, a batch line is served and answered with one
// array holding each member's answer in request order.
TEST_F(ServerTest, BatchesAreServedInSessionsOnOlderProtocolVersions) {
  struct Case {
    std::string batch;
    std::string answer;  // empty: no answer at all
  } cases[] = {
      // A worker's answer and the reader's, together in request order.
      {R"([{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":{"text":"a"}}},
           {"jsonrpc":"2.0","id":2,"method":"ping"}])",
       R"([{"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"a"}]}},
           {"jsonrpc":"2.0","id":2,"result":{}}])"},
      {R"([{"jsonrpc":"2.0","method":"notifications/initialized"},{"jsonrpc":"2.0","id":3,"method":"ping"}])",
       R"([{"jsonrpc":"2.0","id":3,"result":{}}])"},
      {R"([{"jsonrpc":"2.0","method":"notifications/initialized"},
           {"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":9}}])",
       ""},
      // Each bad member gets its own error; initialize never belongs to a batch.
      {R"([1,{"jsonrpc":"2.0","id":4,"method":"nope"},
           {"jsonrpc":"2.0","id":5,"method":"initialize","params":{"protocolVersion":"2025-03-26"}},[]])",
       R"([{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: a message must be a JSON object"}},
           {"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found: nope"}},
           {"jsonrpc":"2.0","id":5,"error":{"code":-32600,"message":"Invalid Request: initialize must not be part of a batch"}},
           {"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: batch requests are not supported"}}])"},
      {"[]",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: empty batch"}})"},
  };
  // Only these two versions accept batches; each case is served after a fresh handshake on each of
  // them.
  for (const std::string version : {"2025-03-26", "2024-11-05"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(version + " " + c.batch);
      std::string batch = c.batch;
      // The batches are written over several lines for reading, but a message must be one line, so
      // the newlines are removed.
      std::erase(batch, '\n');
      const std::vector<json::Value> answers = Serve(Initialize(version) + batch + "\n");
      // A batch of notifications only has no answer, leaving the initialize answer alone.
      ASSERT_EQ(answers.size(), c.answer.empty() ? 1u : 2u);
      // The handshake agreed on the requested version before the batch was served.
      EXPECT_EQ(answers[0]["result"]["protocolVersion"], version);
      if (!c.answer.empty()) {
        // An empty batch is answered with a single error object, not with an array.
        EXPECT_EQ(answers[1], json::Parse(c.answer));
      }
    }
  }

  // Newer versions dropped batches, and before the handshake no version is agreed.
  const std::string ping_batch = R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])" "\n";
  // Refusal is an Invalid Request with id null, the same as the malformed-message test expects.
  const json::Value refused = json::Parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,
      "message":"Invalid Request: batch requests are not supported"}})");
  // 2025-06-18 and 2025-11-25 refuse batches; "1999-01-01" is agreed as 2025-11-25 and refuses
  // them too, and with no handshake at all nothing has been agreed.
  for (const std::string& prefix : {Initialize("2025-06-18"), Initialize("2025-11-25"),
                                   Initialize("1999-01-01"), std::string()}) {
    const std::vector<json::Value> answers = Serve(prefix + ping_batch);
    ASSERT_FALSE(answers.empty());
    // The refusal is the last answer, after the initialize answer when there was a handshake.
    EXPECT_EQ(answers.back(), refused) << prefix;
  }
}

// An input read in stages: each part is handed out only once its condition holds (checked
// every millisecond, for at most 20 seconds), so a test can wait for the server between lines.
class StagedInput : public std::streambuf {
 public:
  // All parts are added before the stream is read, so the strings do not move while a part is
  // being handed out.
  void Add(std::function<bool()> ready, std::string text) {
    parts_.push_back({std::move(ready), std::move(text)});
  }

 protected:
  // Each call hands out the next part whole as the get area, returning its first character; after
  // the last part the stream ends.
  int_type underflow() override {
    if (next_ == parts_.size()) return traits_type::eof();
    auto& [ready, text] = parts_[next_++];
    // The wait is bounded: after 20 seconds the part is handed out anyway, so a condition that
    // never holds makes the test fail rather than hang.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The get area points into the stored string, so no copy is made and the part is read in
    // place.
    setg(text.data(), text.data(), text.data() + text.size());
    return traits_type::to_int_type(text[0]);
  }

 private:
  // Each part pairs the condition that must hold before it is read with the text it gives.
  std::vector<std::pair<std::function<bool()>, std::string>> parts_;
  // Index of the next part to hand out; it equals parts_.size() once all have been read.
  size_t next_ = 0;
};

// With a single worker, calls queued behind the running gate call only run once gate returns, so
// the queue can be cancelled while it waits.
TEST(ServerCancellationTest, CancelledCallsAreNeverAnswered) {
  // One worker. "gate" holds it until its own call is cancelled; the calls queued behind it
  // show whether a cancelled queued call ever runs.
  std::atomic<bool> gate_started{false};
  // Set by gate once its own cancellation was seen; false means gate gave up after 20 seconds.
  std::atomic<bool> gate_saw_cancel{false};
  std::mutex mu;
  // Tags of the record calls that actually ran, written from the worker and guarded by mu.
  std::vector<std::string> ran;
  // One worker makes the queueing order fixed: gate runs, everything else waits behind it.
  Server server({.name = "s", .version = "1"}, {.workers = 1});
  // A handler may take the call context as a second parameter; gate polls it every millisecond
  // until its call is cancelled.
  server.AddTool({.name = "gate", .handler = [&](const Arguments&, const CallContext& call) {
                    gate_started = true;
                    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!call.Cancelled() && std::chrono::steady_clock::now() < give_up) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    gate_saw_cancel = call.Cancelled();
                    return TextResult("gate finished");
                  }});
  // record shows by its tag which queued calls were run at all.
  server.AddTool({.name = "record", .handler = [&](const Arguments& args) {
                    std::lock_guard lock(mu);
                    ran.push_back(args.String("tag").value_or(""));
                    return TextResult("recorded");
                  }});
  // Builds a tools/call line; id is pasted raw, so a string id must come with its quotes.
  const auto call = [](const std::string& id, const std::string& tool, const std::string& tag) {
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"tools/call","params":{"name":")" +
           tool + R"(","arguments":{"tag":")" + tag + R"("}}})" + "\n";
  };
  // Builds a cancellation notification with raw params, so cases can send a bad or missing
  // requestId.
  const auto cancel = [](const std::string& params) {
    return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":)" + params + "}\n";
  };
  StagedInput input;
  // The handshake and the gate call go out at once; the second part waits until gate is running.
  input.Add([] { return true; }, Initialize("2025-03-26") + call("1", "gate", ""));
  // Queued behind the running gate.
  input.Add([&] { return gate_started.load(); },
            call("\"two\"", "record", "two") + call("3", "record", "three") +
                // A batch whose only worker call is cancelled still answers its other member.
                R"([{"jsonrpc":"2.0","id":"b","method":"tools/call","params":{"name":"record","arguments":{"tag":"b"}}},{"jsonrpc":"2.0","id":"p","method":"ping"}])" "\n" +
                cancel(R"({"requestId":"two","reason":"changed my mind"})") +
                cancel(R"({"requestId":"b"})") + cancel(R"({"requestId":42})") +
                cancel(R"({"requestId":{"x":1}})") + cancel("{}") +
                cancel(R"({"requestId":1})") + R"({"jsonrpc":"2.0","id":4,"method":"ping"})" "\n");

  // Serve reads until the staged input ends after its second part.
  std::istream in(&input);
  std::ostringstream out;
  EXPECT_EQ(server.Serve(in, out), StopReason::kEndOfInput);
  std::map<std::string, json::Value> answers;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    const json::Value answer = json::Parse(line);
    // Answers are keyed by their compact id, with quotes for string ids, and an array answer is
    // keyed "batch".
    answers[answer.is_array() ? "batch" : json::Compact(answer["id"])] = answer;
  }

  // gate saw its own cancellation, sent after everything else was queued.
  EXPECT_TRUE(gate_saw_cancel);
  // Only "three" ran: "two" and the batch's "b" were cancelled while queued; cancellations for id
  // 42, an object id or no id changed nothing.
  EXPECT_EQ(ran, std::vector<std::string>{"three"});
  // Neither the cancelled calls nor the cancelled gate were answered; init, 3, 4 and the batch
  // were.
  EXPECT_THAT(answers, ::testing::ElementsAre(::testing::Key("\"init\""), ::testing::Key("3"),
                                              ::testing::Key("4"), ::testing::Key("batch")));
  // The batch answer holds only its ping, since its tool call was cancelled.
  EXPECT_EQ(answers["batch"], json::Parse(R"([{"jsonrpc":"2.0","id":"p","result":{}}])"));
  EXPECT_EQ(answers["3"]["result"]["content"][0]["text"], "recorded");
}

// Code below a handler (the API client of the call) learns of the call's cancellation through
// the current context, without the handler passing its own down.
TEST(ServerCancellationTest, TheRunningCallIsTheCurrentOneOnItsWorker) {
  // Set once the gate handler runs, which releases the staged cancellation.
  std::atomic<bool> started{false};
  std::atomic<bool> saw_cancel{false};
  Server server({.name = "s", .version = "1"});
  // This handler takes no context; it reaches the running call through CallContext::Current on its
  // own worker thread.
  server.AddTool({.name = "gate", .handler = [&](const Arguments&) {
                    started = true;
                    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!CallContext::Current().Cancelled() &&
                           std::chrono::steady_clock::now() < give_up) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    saw_cancel = CallContext::Current().Cancelled();
                    return TextResult("gate finished");
                  }});
  server.AddTool({.name = "offers", .handler = [](const Arguments&) {
                    // The client's capabilities from initialize are also reachable through the
                    // current context.
                    return TextResult(CallContext::Current().ClientOffers("roots") ? "roots" : "-");
                  }});
  const auto call = [](int id, const std::string& tool) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":")" + tool + R"("}})" + "\n";
  };
  StagedInput input;
  // The client declares "roots" as an empty object, which counts as offering it.
  input.Add([] { return true; },
            R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{"roots":{}},"clientInfo":{"name":"c","version":"1"}}})"
            "\n" + call(1, "gate"));
  // The cancellation of call 1 and call 2 go out only after gate has started.
  input.Add([&] { return started.load(); },
            R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})"
            "\n" + call(2, "offers"));
  std::istream in(&input);
  std::ostringstream out;
  EXPECT_EQ(server.Serve(in, out), StopReason::kEndOfInput);
  EXPECT_TRUE(saw_cancel);
  // Call 2 sees the roots offer; its content members appear in key order, "text" before "type".
  EXPECT_THAT(out.str(), HasSubstr(R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"text":"roots","type":"text"}]}})"));
  // The cancelled gate still returned, but its answer was never written.
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("gate finished")));

  // Outside a call: never cancelled, nobody to ask.
  EXPECT_FALSE(CallContext::Current().Cancelled());
  // On the test's own thread no call is running, so the current context is an empty one.
  EXPECT_FALSE(CallContext::Current().ClientOffers("roots"));
}

// Output collected as it is written, readable while the server still serves.
class SharedOutput : public std::streambuf {
 public:
  // Called from the test's staged conditions while the server writes from other threads, hence the
  // lock.
  bool Holds(const std::string& text) {
    std::lock_guard lock(mu_);
    return text_.find(text) != std::string::npos;
  }
  // Parses each complete line written so far; called after Serve has returned.
  std::vector<json::Value> Lines() {
    std::lock_guard lock(mu_);
    std::vector<json::Value> lines;
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);) lines.push_back(json::Parse(line));
    return lines;
  }

 protected:
  // Appends one character unless it is end-of-file, and reports success either way.
  int_type overflow(int_type c) override {
    std::lock_guard lock(mu_);
    if (!traits_type::eq_int_type(c, traits_type::eof())) text_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  // Appends a whole block under the lock, so a writer's line is added in one step.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mu_);
    text_.append(s, static_cast<size_t>(n));
    return n;
  }

 private:
  // Guards text_ between the server's writers and the test's readers.
  std::mutex mu_;
  std::string text_;
};

TEST(ServerClientRequestTest, AHandlerAsksTheClientAndWaitsForItsAnswer) {
  Server server({.name = "s", .version = "1"});
  // The handler asks the client for roots/list, waiting at most "ms" milliseconds, and turns any
  // Error into an error result.
  server.AddTool({.name = "roots", .handler = [](const Arguments& args, const CallContext& call) {
                    if (!call.ClientOffers("roots")) return TextResult("no roots offered");
                    try {
                      // Without "ms" the wait is 20 seconds; call 3 passes 50 to give up quickly.
                      const auto wait = std::chrono::milliseconds(args.IntegerOr("ms", 20000));
                      // With nullptr params the outgoing request has no params member; the
                      // client's result is answered as compact JSON text.
                      return TextResult(json::Compact(call.AskClient("roots/list", nullptr, wait)));
                    } catch (const Error& e) {
                      return ErrorResult(e.message());
                    }
                  }});
  const auto call = [](int id, const std::string& arguments) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":"roots","arguments":)" + arguments + "}}\n";
  };
  SharedOutput output;
  StagedInput input;
  // The client declares roots, so the handler goes on to ask.
  input.Add([] { return true; },
            R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{"roots":{"listChanged":true}},"clientInfo":{"name":"c","version":"1"}}})"
            "\n" + call(1, "{}"));
  // The answer, once the request is out; then an error answer, and one to nothing we asked.
  input.Add([&] { return output.Holds(R"("id":"trovik-1")"); },
            R"({"jsonrpc":"2.0","id":"trovik-1","result":{"roots":[{"uri":"file:///w","name":"w"}]}})"
            "\n" + call(2, "{}"));
  // The server's second request is answered with an error; then comes an answer with id
  // "trovik-9", which the server never asked for and which produces no output.
  input.Add([&] { return output.Holds(R"("id":"trovik-2")"); },
            R"({"jsonrpc":"2.0","id":"trovik-2","error":{"code":-32601,"message":"Method not found"}})"
            "\n" R"({"jsonrpc":"2.0","id":"trovik-9","result":{}})" "\n" + call(3, R"({"ms":50})"));
  // No answer to the third: it gives up. The input ends after the fourth: it fails at once.
  input.Add([&] { return output.Holds(R"("id":3)"); }, call(4, "{}"));

  std::istream in(&input);
  std::ostream out(&output);
  // Call 4 fails once the input ends instead of waiting its 20 seconds, which keeps the whole run
  // under 15 seconds.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(server.Serve(in, out), StopReason::kEndOfInput);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));

  std::map<std::string, json::Value> lines;
  // Answers and the server's own requests are keyed by compact id, so request "trovik-1" and
  // answer 1 are separate entries.
  for (const json::Value& line : output.Lines()) lines[json::Compact(line["id"])] = line;
  const auto text = [&](const std::string& id) {
    return lines[id]["result"]["content"][0]["text"].get<std::string>();
  };
  // The server's request carries its own string id and the method, with no params member.
  EXPECT_EQ(json::Compact(lines["\"trovik-1\""]), R"({"id":"trovik-1","jsonrpc":"2.0","method":"roots/list"})");
  EXPECT_EQ(text("1"), R"({"roots":[{"name":"w","uri":"file:///w"}]})");
  // The client's error answer becomes an error result naming the method, the code and the client's
  // message.
  EXPECT_EQ(text("2"), "roots/list: the client answered with error -32601: Method not found");
  // Call 3 got no answer; it gave up after 50 ms.
  EXPECT_EQ(text("3"), "roots/list: the client did not answer within 50 ms");
  // When the input ends, a pending request fails at once with this message.
  EXPECT_EQ(text("4"), "roots/list: the client connection ended before it answered");
  // The failure is an error result, not a JSON-RPC error.
  EXPECT_TRUE(lines["4"]["result"]["isError"]);
  // Four answers, three requests of ours, and nothing for trovik-9. Whether the fourth call's
  // request went out before the reader met the end of input depends on the threads' timing;
  // either way it was never answered.
  lines.erase("\"trovik-4\"");
  // Eight entries remain: the initialize answer, four call answers and the requests "trovik-1" to
  // "trovik-3".
  EXPECT_EQ(lines.size(), 8u) << json::Compact(json::Value(output.Lines()));
}

// Only capabilities the client declared as objects count: "sampling":{} is offered, "roots":null
// is not.
TEST(ServerClientRequestTest, OnlyWhatTheClientDeclaredIsOffered) {
  Server server({.name = "s", .version = "1"});
  server.AddTool({.name = "offers", .handler = [](const Arguments&, const CallContext& call) {
                    return TextResult(std::string(call.ClientOffers("roots") ? "roots" : "-") +
                                      (call.ClientOffers("sampling") ? " sampling" : ""));
                  }});
  std::istringstream in(
      R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{"sampling":{},"roots":null},"clientInfo":{"name":"c","version":"1"}}})"
      "\n" R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"offers"}})" "\n");
  std::ostringstream out;
  server.Serve(in, out);
  EXPECT_THAT(out.str(), HasSubstr(R"("text":"- sampling")"));

  // A call run outside a connection has nobody to ask.
  try {
    // A default-constructed context belongs to no connection, so asking throws an Error naming the
    // method.
    CallContext().AskClient("roots/list");
    ADD_FAILURE() << "asked nobody";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "roots/list: there is no client to ask");
  }
}

class SmallServerTest : public ServerTest {
 protected:
  // One worker, a queue of two calls and messages of at most 120 bytes make the limits easy to
  // reach.
  SmallServerTest()
      : ServerTest({.workers = 1, .queue_size = 2, .max_message_bytes = 120}) {}
};

// Fifty calls on a queue of two: the reader must wait for room rather than drop calls.
TEST_F(SmallServerTest, AFullQueueMakesTheReaderWaitWithoutLosingCalls) {
  std::string input;
  for (int i = 0; i < 50; ++i) {
    input += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
             R"(,"method":"tools/call","params":{"name":"echo","arguments":{"text":"t"}}})" + "\n";
  }
  // All 50 are answered, each once.
  const std::vector<json::Value> answers = Serve(input);
  ASSERT_EQ(answers.size(), 50u);
  // One worker answers in the order the calls were read.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(answers[static_cast<size_t>(i)]["id"], i);
}

// The echo call with 120 x's is longer than 120 bytes, so it is refused unparsed with id null, and
// the ping after it is still served.
TEST_F(SmallServerTest, AnOverlongLineIsRefusedAndServingGoesOn) {
  const std::vector<json::Value> answers =
      Serve(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":{"text":")" +
            std::string(120, 'x') + "\"}}}\n" + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" +
            "\n");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], json::Parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,
      "message":"Invalid Request: message longer than 120 bytes"}})"));
  EXPECT_EQ(answers[1]["id"], 2);
}

// Uses the default options, so the server must run five handlers at once by default.
TEST(ServerConcurrencyTest, FiveWorkersServeCallsAtOnce) {
  // Each call waits until five calls are inside the handler together, so the calls can only
  // all succeed when five run at the same time; a serial server would give up after patience.
  std::mutex mu;
  std::condition_variable cv;
  int inside = 0;
  Server server({.name = "s", .version = "1"});
  // Each call counts itself in and wakes the others, then waits until five are inside together.
  server.AddTool({.name = "gather", .handler = [&](const Arguments&) {
                    std::unique_lock lock(mu);
                    ++inside;
                    cv.notify_all();
                    // wait_for with a predicate returns false after 20 seconds if five were never
                    // inside at once, and that call answers "alone".
                    const bool met = cv.wait_for(lock, std::chrono::seconds(20),
                                                 [&] { return inside >= 5; });
                    return met ? TextResult("met") : ErrorResult("alone");
                  }});
  std::string input;
  for (int i = 0; i < 5; ++i) {
    input += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
             R"(,"method":"tools/call","params":{"name":"gather"}})" + "\n";
  }
  std::istringstream in(input);
  std::ostringstream out;
  server.Serve(in, out);
  std::istringstream lines(out.str());
  int met = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(json::Parse(line)["result"]["content"][0]["text"], "met");
    ++met;
  }
  // All five calls were answered, each with "met".
  EXPECT_EQ(met, 5);
}

// Setting badbit before serving makes the first answer fail to write, and Serve throws an Error
// instead of returning.
TEST(ServerOutputTest, AFailedOutputEndsServingWithAnError) {
  Server server({.name = "s", .version = "1"});
  std::istringstream in(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  try {
    server.Serve(in, out);
    FAIL() << "Serve returned";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "writing output: the output was closed or failed");
  }
}

}  // namespace
}  // namespace trovik::mcp
