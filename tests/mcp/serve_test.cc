// `trovik mcp serve` as a whole: identity, the tool list, concurrent calls, account resolution
// per call, and the end of serving.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "buildinfo/buildinfo.h"
#include "config/regions.h"
#include "doctor/checks.h"
#include "mcp/protocol/server.h"
#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"
#include "support/held_server.h"
#include "support/interruption.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::AwaitCondition;
using trovik::testing::HeldServer;
using trovik::testing::StalledServer;

class ServeTest : public McpToolsTest {};

TEST_F(ServeTest, IdentityAndCapabilities) {
  const json::Value& hello = Client().hello();
  EXPECT_EQ(hello["serverVersion"],
            json::Value({{"name", "TROVIK"}, {"version", std::string(buildinfo::Version())}}));
  EXPECT_EQ(json::Compact(hello["capabilities"]),
            R"({"resources":{"listChanged":false,"subscribe":true},"tools":{"listChanged":true}})");
  EXPECT_EQ(hello["protocolVersion"], "2025-11-25");
  EXPECT_EQ(Client().Close(), "");
}

TEST_F(ServeTest, ToolsAreListedWithTheirSchemas) {
  const std::vector<ToolShape> expected = {
      {"configure_project", {"api_url:string", "api_key:string*"}},
      {"connect", {"api_key:string*", "api_url:string"}},
      {"create_collection", {"fields:object*"}},
      {"create_collection_item", {"collection_id:string*", "fields:object*"}},
      {"create_linked_item", {"project_id:string*", "fields:object*"}},
      {"create_project", {"fields:object*"}},
      {"create_project_tab", {"project_id:string*", "fields:object*"}},
      {"delete_collection", {"id:string*", "language:string"}},
      {"delete_collection_item", {"collection_id:string*", "id:string*"}},
      {"delete_linked_item", {"project_id:string*", "id:string*"}},
      {"delete_project", {"id:string*", "language:string"}},
      {"delete_project_tab", {"project_id:string*", "id:string*"}},
      {"duplicate_collection", {"id:string*"}},
      {"get_account", {}},
      {"get_collection", {"id:string*"}},
      {"get_collection_appears_in", {"id:string*"}},
      {"get_collection_item", {"collection_id:string*", "id:string*"}},
      {"get_collection_item_appears_in", {"collection_id:string*", "id:string*"}},
      {"get_linked_item", {"project_id:string*", "id:string*"}},
      {"get_project", {"id:string*"}},
      {"get_project_tab", {"project_id:string*", "id:string*"}},
      {"get_project_urls", {"id:string*"}},
      {"list_collection_items", {"collection_id:string*", "page:number", "per_page:number"}},
      {"list_collections", {"page:number", "per_page:number"}},
      {"list_linked_items", {"project_id:string*", "page:number", "per_page:number"}},
      {"list_project_tabs", {"project_id:string*", "page:number", "per_page:number"}},
      {"list_projects", {"page:number", "per_page:number"}},
      {"reorder_collection_items", {"collection_id:string*", "item_ids:array*"}},
      {"reorder_project_tabs", {"project_id:string*", "tab_ids:array*"}},
      {"run_doctor", {}},
      {"update_collection", {"id:string*", "fields:object*"}},
      {"update_collection_item", {"collection_id:string*", "id:string*", "fields:object*"}},
      {"update_linked_item", {"project_id:string*", "id:string*", "fields:object*"}},
      {"update_project", {"id:string*", "fields:object*"}},
      {"update_project_tab", {"project_id:string*", "id:string*", "fields:object*"}},
  };

  const std::map<std::string, json::Value> tools = ToolsByName(Client());
  ExpectToolShapes(tools, expected);

  // Fixed texts of the shared paging parameters.
  EXPECT_EQ(ParamDescription(tools, "list_projects", "page"), "Page number (1-based, default: 1)");
  EXPECT_EQ(ParamDescription(tools, "list_projects", "per_page"),
            "Items per page (default: 30, max: 1000)");
}

TEST_F(ServeTest, ComposedDescriptionsAndFieldGuides) {
  const std::map<std::string, json::Value> tools = ToolsByName(Client());
  const auto description = [&](const std::string& tool) { return Description(tools, tool); };
  const auto fields = [&](const std::string& tool) {
    return ParamDescription(tools, tool, "fields");
  };

  // Texts built from the value lists.
  EXPECT_EQ(description("create_collection"),
            "Create a new TROVIK collection. Required: type (one of: list, tour, organization, "
            "menu, search), name, and primary_language (e.g. \"en\"). The server also requires "
            "title and short_title on the primary language; pass translated fields as locale "
            "maps, e.g. {\"en\": \"…\"}.");
  ExpectInOrder(description("create_linked_item"),
                {"create_screen / create_collection / create_media",
                 "Required: item_type (one of Screen / Collection / MediaItem) and item_id. ",
                 "item_number", "geofence", "gps_settings / beacon_settings", "e.g.", "\"Screen\"",
                 "9", "gps", "\"radius\": 25", "\"geofence_lat\": 40.71",
                 "\"geofence_lng\": -74.0", "}."});
  ExpectInOrder(fields("create_linked_item"),
                {"Linked item fields: ", "item_type (required)", "item_id (required)",
                 "item_number", "geofence (off / gps / beacon)", "gps_settings (radius, angle, "
                 "altitude_max, altitude_min, geofence_lat, geofence_lng, geofence_content)",
                 "beacon_settings (uuid, major, minor, distance [near / immediate / far / "
                 "distance], meters, geofence_content)"});

  // The field guides name every key in the documented order.
  ExpectInOrder(fields("create_project"),
                {"Project fields. Required: name, projectable_type, primary_language_code",
                 "app_name", "title", "start_text", "code_title", "code_text", "subdomain",
                 "additional_language_codes", "tags", "published_on_*", "show_in_app_catalogue",
                 "icon_media_item_id", "background_image_media_item_id",
                 "code_background_media_item_id", "loading_media_item_id",
                 "qr_code_logo_media_item_id", "screensaver_media_item_id", "theme_id",
                 "initial_screen_id", "badge_group_ids", "colors", "settings", "pin_code",
                 "persist_language_switcher", "kiosk_settings", "signage_settings",
                 "language_keybindings", "My Tour App", "Project::App", "\"en\""});
  ExpectInOrder(fields("create_collection"),
                {"Collection fields.", "type", "name", "primary_language", "title",
                 "short_title", "City Walk", "Walk", "description", "tour_type", "code_title",
                 "code_text", "_media_item_id", "audio_preview_media_item_id",
                 "map_view_enabled", "initial_layout (default | map)",
                 "list_layout (wide | grid | list)",
                 "sort_by (list_order | alphabetical | distance)",
                 "tour_mode (self_guided | guided | auto_play)"});
  for (const char* tool : {"create_collection_item", "update_collection_item"}) {
    SCOPED_TRACE(tool);
    ExpectInOrder(fields(tool),
                  {"item_type", "item_id", "position", "item_number", "lat", "lng",
                   "map_pin_icon", "map_pin_style", "map_pin_colour", "map_layer_id", "geofence",
                   "gps_settings", "beacon_settings"});
  }
  EXPECT_EQ(fields("create_collection_item").rfind("Object with required fields:", 0), 0u);
  EXPECT_EQ(fields("update_collection_item").rfind("Collection item fields to update. All optional:", 0), 0u);
  ExpectInOrder(description("update_collection"),
                {"Update an existing TROVIK collection by ID.", "title", "short_title",
                 "description", "code_title", "code_text", "{\"en\": \"…\"}", "code-lock screen",
                 "audio_preview_media_item_id", "introduction audio", "primary_language",
                 "title and short_title"});
  ExpectInOrder(description("create_project_tab"),
                {"existing Collection or Screen", "bottom-nav tab", "must already exist in the same account — ",
                 "create_collection", "create_screen", "item_type", "\"Collection\" or \"Screen\"",
                 "item_id", "icon", "\"info-circle\"", "custom_icon", "boolean"});
}

TEST_F(ServeTest, TenConcurrentCallsAreInFlightTogetherAndAllAnswered) {
  // The API holds every request until the test answers them: the five workers are each held
  // with one, and the other five calls wait for them.
  StalledServer api;
  std::map<std::string, std::string> env = Env();
  env["TROVIK_API_URL"] = api.url();
  SdkClient client({.cwd = work_.path(), .env = env});
  EXPECT_EQ(client.Send({10, {"get_project", {{"id", "slow"}}}}).size(), 10u);

  ASSERT_TRUE(api.AwaitHeld(5));
  EXPECT_EQ(client.Answered(), 0);
  EXPECT_EQ(api.Held(), 5u);
  api.Answer(StalledServer::JSONReply(R"({"project":{"id":5}})"));
  const json::Value results = client.Results();
  ASSERT_EQ(results.size(), 10u);
  for (const json::Value& result : results) {
    const ToolAnswer answer = SdkClient::ToAnswer(result);
    EXPECT_EQ(answer.text, R"({"id":5})");
    EXPECT_FALSE(answer.is_error);
  }
  EXPECT_EQ(api.RequestLines(),
            std::vector<std::string>(10, "GET /api/public/projects/slow HTTP/1.1"));
}

constexpr const char* kNoAccount =
    "resolving client: no TROVIK account configured. Read trovik.yaml from your project and "
    "call connect(api_key, api_url), or call configure_project(api_key, api_url) to write one: "
    "no TROVIK account configured. Run `trovik config init --api-key <key> --region <region>` "
    "in this directory";

TEST_F(ServeTest, WithoutAnAccountCallsFailAfterTheirArgumentChecks) {
  SdkClient client({.cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  EXPECT_EQ(client.Call("get_project", json::Parse(R"({"id":7})")).text, "id is required");
  const ToolAnswer get = client.Call("get_project", json::Parse(R"({"id":"7"})"));
  EXPECT_EQ(get.text, kNoAccount);
  EXPECT_TRUE(get.is_error);
  EXPECT_EQ(client.Call("list_projects", json::Value::object()).text, kNoAccount);
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(ServeTest, TheDirectoryConfigurationIsReadAnewOnEveryCall) {
  const std::string config = work_.WriteFile(
      "trovik.yaml", "api_key: first-key\napi_url: " + fake_.api_url() + "\n");
  SdkClient client({.cwd = work_.path() + "/", .env = {{"HOME", home_.path()}}});
  fake_.Seed("/api/public/projects", json::Parse(R"({"id":3,"position":1})"));

  EXPECT_EQ(client.Call("get_project", json::Parse(R"({"id":"3"})")).text,
            R"({"id":3,"position":1})");
  work_.WriteFile("trovik.yaml", "api_key: second-key\napi_url: " + fake_.api_url() + "\n");
  EXPECT_EQ(client.Call("get_project", json::Parse(R"({"id":"3"})")).text,
            R"({"id":3,"position":1})");
  std::vector<std::string> keys;
  for (const auto& r : fake_.Requests()) keys.push_back(r.Header("X-Api-Token").value_or(""));
  EXPECT_EQ(keys, (std::vector<std::string>{"first-key", "second-key"}));

  work_.WriteFile("trovik.yaml", "api_key: [unclosed\n");
  const ToolAnswer broken = client.Call("get_project", json::Parse(R"({"id":"3"})"));
  EXPECT_TRUE(broken.is_error);
  EXPECT_EQ(broken.text.rfind("resolving client: finding directory config: parsing " + config, 0),
            0u)
      << broken.text;
}

// The server as a plain process: protocol lines only on standard output, status 0 and nothing
// on standard error at the end of input and on a signal alike.
TEST(ServeProcessTest, EndOfInputAndSignals) {
  trovik::testing::TempDir dir;
  const auto exit_status = [](const std::optional<int>& status) {
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  };
  {
    ChildProcess server({TROVIK_BINARY, "mcp", "serve"}, dir.path());
    ASSERT_TRUE(server.started());
    server.Write(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_project","arguments":{}}})"
        "\n");
    server.CloseStdin();
    const std::vector<std::string> lines = server.ReadStdoutLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::Parse(lines[0])["result"]["protocolVersion"], "2024-11-05");
    EXPECT_EQ(lines[1],
              R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"text":"id is required","type":"text"}],"isError":true}})");
    EXPECT_EQ(exit_status(server.Wait()), 0);
    EXPECT_EQ(server.ReadAllStderr(), "");
  }
  // A signal the server inherited ignored (a background job of a shell script, `trap '' INT`)
  // stays ignored: the server goes on serving, and the other signal still ends it.
  const struct Case {
    const char* name;
    int ignored;  // 0: none
    int ends;
  } cases[] = {
      {"terminated", 0, SIGTERM},
      {"interrupted", 0, SIGINT},
      {"interrupted while it ignores that", SIGINT, SIGTERM},
      {"terminated while it ignores that", SIGTERM, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> ignored;
    if (c.ignored != 0) ignored.push_back(c.ignored);
    ChildProcess server({TROVIK_BINARY, "mcp", "serve"}, dir.path(), std::nullopt, ignored);
    ASSERT_TRUE(server.started());
    server.Write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    EXPECT_EQ(server.ReadStdoutLine(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    if (c.ignored != 0) {
      // Taken (had the server handled it, its stop would be under way), then still served.
      server.Signal(c.ignored);
      EXPECT_TRUE(server.AwaitSignalTaken(c.ignored));
      server.Write(R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
      EXPECT_EQ(server.ReadStdoutLine(), R"({"jsonrpc":"2.0","id":2,"result":{}})");
    }
    server.Signal(c.ends);
    EXPECT_EQ(exit_status(server.Wait()), 0);
    EXPECT_EQ(server.ReadStdoutLines(), std::vector<std::string>{});
    EXPECT_EQ(server.ReadAllStderr(), "");
  }
}

// `trovik mcp serve` as a plain process with one tool call in flight, held where the test
// chooses, through trovik_seams for kStubborn, kWriting and kCommitted:
//   kNone       no call: the server has answered initialize and waits for input;
//   kRequest    a get_project whose request the API holds on the wire;
//   kStubborn   a connect held after its region detection, which ignores its cancellation;
//   kWriting    a configure_project that has committed its changes, held for good in the
//               rename of trovik.yaml, its temporary file (with the API key) written;
//   kCommitted  a configure_project that has committed its changes, held after its region
//               detection until the test releases it (Release), then writing trovik.yaml.
// The client declared roots.
class HeldCall {
 public:
  enum class Held { kNone, kRequest, kStubborn, kWriting, kCommitted };

  explicit HeldCall(Held held) {
    std::map<std::string, std::string> env = trovik::testing::SanitizerEnv();
    env["HOME"] = home_.path();
    env["TROVIK_API_KEY"] = "test-key";
    env["TROVIK_API_URL"] = api.url();
    std::string program = trovik::testing::kSeams;
    std::string call;
    switch (held) {
      case Held::kNone:
        program = TROVIK_BINARY;
        break;
      case Held::kRequest:
        program = TROVIK_BINARY;
        call = R"({"name":"get_project","arguments":{"id":"7"}})";
        break;
      case Held::kStubborn:
        env["TROVIK_TEST_HOLD_DETECTION"] = "release:" + holds_.path();  // never released
        call = R"({"name":"connect","arguments":{"api_key":"k"}})";  // no region to probe
        break;
      case Held::kWriting:
        env["TROVIK_TEST_HOLD_COMMIT"] = "1";
        call = R"({"name":"configure_project","arguments":{"api_key":"k","api_url":")" +
               api.url() + R"("}})";
        break;
      case Held::kCommitted:
        env["TROVIK_TEST_HOLD_DETECTION"] = "commit:" + holds_.path();
        call = R"({"name":"configure_project","arguments":{"api_key":"k"}})";
        break;
    }
    server.emplace(std::vector<std::string>{program, "mcp", "serve"}, work.path(), env);
    if (!server->started()) {
      ADD_FAILURE() << "the server did not start";
      return;
    }
    server->Write(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{"roots":{}},"clientInfo":{"name":"t","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n" +
        (call.empty() ? ""
                      : R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":)" + call +
                            "}\n"));
    if (!server->ReadStdoutLine()) {
      ADD_FAILURE() << "no answer to initialize";
      return;
    }
    switch (held) {
      case Held::kNone:
        held_ = true;
        return;
      case Held::kRequest: {
        const std::string head = api.AwaitRequest();
        held_ = head.substr(0, head.find("\r\n")) == "GET /api/public/projects/7 HTTP/1.1";
        EXPECT_TRUE(held_) << head;
        return;
      }
      case Held::kStubborn:
      case Held::kCommitted:
        held_ = AwaitCondition(std::chrono::seconds(30), [&] {
          return std::filesystem::exists(holds_.path() + "/held-1");
        });
        break;
      case Held::kWriting:
        // Bytes in it: the writer has given the file its slot for removal, which another
        // thread's signal could miss in the instant between the file's creation and that.
        held_ = AwaitCondition(std::chrono::seconds(30), [&] {
          for (const std::string& name : trovik::testing::TempFilesBelow(work.path())) {
            std::error_code ec;
            if (std::filesystem::file_size(work.path() + "/" + name, ec) > 0 && !ec) return true;
          }
          return false;
        });
        break;
    }
    EXPECT_TRUE(held_) << "the call was not held";
  }

  // Whether the call is in flight and held as asked.
  bool held() const { return held_; }
  // Lets a kCommitted call go on.
  void Release() { holds_.WriteFile("release", ""); }

  HeldServer api;
  trovik::testing::TempDir work;
  std::optional<ChildProcess> server;

 private:
  trovik::testing::TempDir home_;
  trovik::testing::TempDir holds_;
  bool held_ = false;
};

// What the client leaves unread of the server's output before it ends the server: nothing; a
// tool list, which the reader answers itself and which is larger than a pipe holds; or the held
// get_project's answer, released larger than a pipe holds, and a ping behind it, whose answer
// waits for that one's write.
enum class LeftUnread { kNothing, kToolList, kAnswerThenPing };

// Leaves the output unread as asked, and returns once the server is bound to wait in a write:
// it has read all its input, so nothing it does on a signal can stop it from answering that.
bool LeaveUnread(HeldCall& call, LeftUnread unread) {
  ChildProcess& server = *call.server;
  switch (unread) {
    case LeftUnread::kNothing:
      return true;
    case LeftUnread::kToolList:
      server.Write(R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})" "\n");
      break;
    case LeftUnread::kAnswerThenPing: {
      const std::string body = R"({"project":{"id":7,"name":")" +
                               std::string(2 * server.StdoutCapacity() + 1, 'x') + R"("}})";
      call.api.Release(StalledServer::JSONReply(body));
      // Its first bytes in the pipe: the worker writes the answer, and holds the output.
      if (!AwaitCondition(std::chrono::seconds(30),
                          [&] { return server.StdoutQueued() > 0u; })) {
        ADD_FAILURE() << "the answer is not being written";
        return false;
      }
      server.Write(R"({"jsonrpc":"2.0","id":3,"method":"ping"})" "\n");
      break;
    }
  }
  if (!AwaitCondition(std::chrono::seconds(30), [&] { return server.StdinQueued() == 0u; })) {
    ADD_FAILURE() << "the server did not read its input";
    return false;
  }
  return true;
}

// However a host ends the server while a call is in flight, the server is gone well within the
// two seconds hosts allow between their SIGTERM and a kill: the call is cancelled at once (its
// request dropped while the API still holds it) and given half a second to end, and a call that
// ignores its cancellation is left behind. A call that has committed its changes goes on and
// is answered when it ends within a second and a half; one whose write stalls is left behind
// then, and its temporary file, which holds the API key, goes with the process; a second
// SIGTERM meanwhile removes it too, and ends the process at once, by that signal. The status is
// the one hosts expect: 0 after a signal, 1 when the output closed, with the failure on
// standard error, unless that closed too (a host that crashed): the message is lost then, not
// the status. A signal ends it so even when the client no longer reads its output, which holds
// an answer's write: the answers still owed are dropped.
TEST(ServeEndingTest, TheServerEndsPromptlyWhateverItsCallDoes) {
  using Held = HeldCall::Held;
  enum class End { kTerminate, kTerminateTwice, kInterrupt, kVanish, kCrash };
  const std::string kFailed = "Error: writing output: the output was closed or failed\n";
  const ServerOptions defaults;
  // Measured from the signal or the closing to the end of the process, with room for a loaded
  // machine: the grace, or the limit for a committed call.
  const std::chrono::milliseconds room{1000};
  const std::chrono::milliseconds promptly = defaults.stop_grace + room;
  const std::chrono::milliseconds committed = defaults.commit_limit + room;
  const struct Case {
    const char* name;
    Held held;
    End end;
    int status;  // the exit status; 128+N when ended by signal N
    std::chrono::milliseconds within;
    std::string stderr_text;  // unless it was closed
    LeftUnread unread = LeftUnread::kNothing;
  } cases[] = {
      {"terminated during a request", Held::kRequest, End::kTerminate, 0, promptly, ""},
      {"interrupted during a request", Held::kRequest, End::kInterrupt, 0, promptly, ""},
      {"terminated during a call that ignores its cancellation", Held::kStubborn,
       End::kTerminate, 0, promptly, ""},
      {"vanished during a request", Held::kRequest, End::kVanish, 1, promptly, kFailed},
      {"vanished during a call that ignores its cancellation", Held::kStubborn, End::kVanish, 1,
       promptly, kFailed},
      {"crashed during a request", Held::kRequest, End::kCrash, 1, promptly, ""},
      {"crashed during a call that ignores its cancellation", Held::kStubborn, End::kCrash, 1,
       promptly, ""},
      {"terminated while a committed write stalls", Held::kWriting, End::kTerminate, 0,
       committed, ""},
      {"terminated twice while a committed write stalls", Held::kWriting, End::kTerminateTwice,
       128 + SIGTERM, committed, ""},
      {"vanished while a committed write stalls", Held::kWriting, End::kVanish, 1, committed,
       kFailed},
      // Released after twice the grace, well inside the limit: its change is made whole.
      {"terminated during a committed call that ends in time", Held::kCommitted, End::kTerminate,
       0, committed, ""},
      {"terminated while a tool list is left unread", Held::kNone, End::kTerminate, 0, promptly,
       "", LeftUnread::kToolList},
      {"interrupted while a tool list is left unread", Held::kNone, End::kInterrupt, 0, promptly,
       "", LeftUnread::kToolList},
      {"terminated while a call's answer is left unread, a ping behind it", Held::kRequest,
       End::kTerminate, 0, promptly, "", LeftUnread::kAnswerThenPing},
      {"terminated while a committed write stalls and a tool list is left unread",
       Held::kWriting, End::kTerminate, 0, committed, "", LeftUnread::kToolList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldCall call(c.held);
    if (!call.held() || !LeaveUnread(call, c.unread)) continue;
    ChildProcess& server = *call.server;

    const auto ended = std::chrono::steady_clock::now();
    switch (c.end) {
      case End::kTerminate:
        server.Signal(SIGTERM);
        break;
      case End::kTerminateTwice:
        server.Signal(SIGTERM);
        EXPECT_TRUE(server.AwaitSignalTaken(SIGTERM));
        server.Signal(SIGTERM);
        break;
      case End::kInterrupt:
        server.Signal(SIGINT);
        break;
      case End::kCrash:
        server.CloseStderr();
        [[fallthrough]];
      case End::kVanish:
        server.CloseStdin();
        server.CloseStdout();
        break;
    }
    // The end is waited for on a thread of its own (woken by the exit itself), so that what the
    // test checks meanwhile does not count in the time it took.
    std::future<std::pair<std::optional<int>, std::chrono::steady_clock::duration>> exit =
        std::async(std::launch::async, [&server, ended] {
          const std::optional<int> status = server.Wait(std::chrono::seconds(30));
          return std::pair(status, std::chrono::steady_clock::now() - ended);
        });
    if (c.held == Held::kRequest && c.unread == LeftUnread::kNothing) {
      EXPECT_TRUE(call.api.AwaitClientClosed()) << "the held request is still waited for";
    }
    if (c.held == Held::kCommitted) {
      const auto twice_the_grace = ended + 2 * defaults.stop_grace;
      EXPECT_EQ(exit.wait_until(twice_the_grace), std::future_status::timeout)
          << "a committed call was left behind at the grace";
      call.Release();
    }
    const auto [status, took] = exit.get();
    if (!status) {
      ADD_FAILURE() << "still running";
      continue;
    }
    const int code = WIFSIGNALED(*status) ? 128 + WTERMSIG(*status) : WEXITSTATUS(*status);
    EXPECT_EQ(code, c.status);
    EXPECT_LT(took, c.within)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    const std::string config = call.work.path() + "/trovik.yaml";
    if (c.held == Held::kCommitted) {
      const std::vector<std::string> lines = server.ReadStdoutLines();
      EXPECT_EQ(lines.size(), 1u);
      if (!lines.empty()) {
        EXPECT_EQ(json::Parse(lines[0])["result"]["content"][0]["text"],
                  R"({"message":"trovik.yaml written successfully for )" +
                      doctor::HostFromURL(config::DefaultAPIURL()) +
                      R"json( (no region given and none reachable; assumed us — verify once online)","ok":true})json");
      }
      EXPECT_NE(trovik::testing::ReadFileBytes(config).find("api_key: k\n"), std::string::npos);
    } else if (c.end != End::kVanish && c.end != End::kCrash) {
      // The call is unanswered; an answer left unread stays cut short.
      EXPECT_EQ(server.ReadStdoutLines(), std::vector<std::string>{});
    }
    if (c.held == Held::kWriting) {
      EXPECT_FALSE(std::filesystem::exists(config));
    }
    EXPECT_EQ(trovik::testing::TempFilesBelow(call.work.path()), std::vector<std::string>{});
    if (c.end != End::kCrash) {
      EXPECT_EQ(server.ReadAllStderr(), c.stderr_text);
    }
  }
}

// A client that only closed its writing end still reads: the call read before the end of input
// is answered once the API answers. A second call, waiting for the client's roots, shows when
// the server has read the end of input: it fails then, for want of an answer.
TEST(ServeEndingTest, AtTheEndOfInputAloneTheCallIsStillAnswered) {
  HeldCall call(HeldCall::Held::kRequest);
  ChildProcess& server = *call.server;
  const std::string file = call.work.WriteFile("a.png", "png");
  server.Write(
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"create_media","arguments":{"file_path":")" +
      file + R"(","type":"image","name":"A"}}})" "\n");
  const std::optional<std::string> asked = server.ReadStdoutLine();
  ASSERT_TRUE(asked);
  ASSERT_EQ(json::Parse(*asked).value("method", ""), "roots/list");
  server.CloseStdin();
  const std::optional<std::string> roots_failed = server.ReadStdoutLine();
  ASSERT_TRUE(roots_failed);
  EXPECT_EQ(json::Parse(*roots_failed)["result"]["content"][0]["text"],
            "finding the folders this server may upload from: roots/list: the client connection "
            "ended before it answered");

  const std::string body = R"({"project":{"id":7}})";
  call.api.Release(StalledServer::JSONReply(body));
  const std::vector<std::string> lines = server.ReadStdoutLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"text":"{\"id\":7}","type":"text"}]}})");
  const std::optional<int> status = server.Wait();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(server.ReadAllStderr(), "");
}

// An initialize without what the protocol requires of it agrees on nothing: no version (so no
// batches), no capabilities.
TEST(ServeProcessTest, AnIncompleteInitializeIsRefusedAndChangesNothing) {
  const std::string client_info = R"("clientInfo":{"name":"t","version":"1"})";
  struct Case {
    std::string params;
    std::string message;
  } cases[] = {
      {R"({"protocolVersion":"","capabilities":{},)" + client_info + "}",
       "protocolVersion must not be empty"},
      {R"({"protocolVersion":"2025-03-26",)" + client_info + "}",
       "capabilities must be an object"},
      {R"({"protocolVersion":"2025-03-26","capabilities":null,)" + client_info + "}",
       "capabilities must be an object"},
      {R"({"protocolVersion":"2025-03-26","capabilities":{}})", "clientInfo must be an object"},
      {R"({"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":"t"})",
       "clientInfo must be an object"},
      {R"({"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"version":"1"}})",
       "clientInfo.name must be a string"},
      {R"({"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":7,"version":"1"}})",
       "clientInfo.name must be a string"},
      {R"({"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":null,"version":"1"}})",
       "clientInfo.name must be a string"},
      {R"({"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"t","version":1}})",
       "clientInfo.version must be a string"},
      {R"({"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"t","version":null}})",
       "clientInfo.version must be a string"},
  };
  const auto initialize = [](size_t id, const std::string& params) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"initialize","params":)" + params + "}\n";
  };
  // Batches are served only once a session has agreed on 2025-03-26 or older.
  const std::string batch = R"([{"jsonrpc":"2.0","id":"b","method":"ping"}])" "\n";
  std::string input;
  std::vector<json::Value> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    input += initialize(i, cases[i].params) + batch;
    expected.push_back({{"jsonrpc", "2.0"}, {"id", i},
                        {"error", {{"code", -32602},
                                   {"message", "Invalid params: " + cases[i].message}}}});
    expected.push_back(json::Parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,
        "message":"Invalid Request: batch requests are not supported"}})"));
  }
  input += initialize(99, R"({"protocolVersion":"2025-03-26","capabilities":{},)" + client_info +
                              "}") + batch;

  trovik::testing::TempDir dir;
  ChildProcess server({TROVIK_BINARY, "mcp", "serve"}, dir.path());
  ASSERT_TRUE(server.started());
  server.Write(input);
  server.CloseStdin();
  std::vector<json::Value> got;
  for (const std::string& line : server.ReadStdoutLines()) got.push_back(json::Parse(line));
  ASSERT_EQ(got.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
  EXPECT_EQ(got[expected.size()]["result"]["protocolVersion"], "2025-03-26");
  EXPECT_EQ(got.back(), json::Parse(R"([{"jsonrpc":"2.0","id":"b","result":{}}])"));
  server.Wait();
  EXPECT_EQ(server.ReadAllStderr(), "");
}

// Mainstream clients send their version too, but one that leaves it out still connects.
TEST(ServeProcessTest, AClientThatLeavesOutItsVersionConnects) {
  trovik::testing::TempDir dir;
  ChildProcess server({TROVIK_BINARY, "mcp", "serve"}, dir.path());
  ASSERT_TRUE(server.started());
  server.Write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)"
               R"("protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t"}}})"
               "\n");
  server.CloseStdin();
  const std::vector<std::string> lines = server.ReadStdoutLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(json::Parse(lines[0])["result"]["protocolVersion"], "2025-06-18");
  server.Wait();
  EXPECT_EQ(server.ReadAllStderr(), "");
}

}  // namespace
}  // namespace trovik::mcp::testing
