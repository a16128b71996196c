// connect, configure_project, get_account and run_doctor through the SDK client. The server is
// trovik_seams, so region detection probes the fake API (one path prefix per region) and the
// doctor's version check asks a fake release server; nothing leaves 127.0.0.1.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "json/json.h"
#include "mcp/sdk_harness.h"
#include "support/held_server.h"
#include "support/release_server.h"
#include "support/versions.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::AwaitCondition;
using trovik::testing::FakePlatform;
using trovik::testing::HeldServer;
using trovik::testing::RecordedRequest;
using trovik::testing::ReleaseServer;
using trovik::testing::Reply;
using trovik::testing::TempDir;
using trovik::testing::kSeams;

const char* kKey64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string Host(const std::string& url) { return url.substr(std::string("http://").size()); }

class AccountToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    ASSERT_EQ(stat((kBridgeDir + "/node_modules/@modelcontextprotocol/sdk").c_str(), &st), 0)
        << "the MCP SDK is not installed: run scripts/setup (npm ci in tests/mcp)";
    releases_.SetLatest(trovik::testing::BuiltVersion() + "\n");
    session_api_.SetAccount({{"id", 12}, {"name", "Museum"}, {"plan", "gold"},
                             {"settings", {{"default_content_language", "fr"}, {"x", 1}}}});
  }

  // Regions: "eu" (us and ca answer 401, eu accepts), "rejected" (all 401), "closed" (no
  // answer at all: each connection is closed without one).
  void SetRegions(const std::string& how) {
    std::string list;
    for (const char* region : {"us", "ca", "eu", "sg", "au"}) {
      const int status = how == "eu" && std::string(region) == "eu" ? 200 : 401;
      regions_api_.On("GET", std::string("/") + region + "/api/public/collections",
                      {how == "closed" ? Reply::Drop()
                                       : Reply::JSON(status, {{"collections", json::Value::array()}})});
      if (!list.empty()) list += ",";
      list += std::string(region) + "=" + regions_api_.api_url() + "/" + region;
    }
    regions_ = list;
  }

  SdkClient& Client() {
    if (!client_) {
      std::map<std::string, std::string> env = {
          {"HOME", home_.path()},
          {"TROVIK_TEST_REGIONS", regions_},
          {"TROVIK_TEST_RELEASE_BASE_URL", releases_.base_url()}};
      if (!hold_.empty()) env["TROVIK_TEST_HOLD_DETECTION"] = hold_ + ":" + holds_.path();
      env.insert(env_.begin(), env_.end());
      client_ = std::make_unique<SdkClient>(SdkClient::Options{
          .server = {kSeams, "mcp", "serve"}, .cwd = work_.path(), .env = env});
    }
    return *client_;
  }

  // Region detection held between the detection and the commit of its call, as `how` says
  // (trovik_seams: TROVIK_TEST_HOLD_DETECTION "cancel", "release" or "commit"). Before Client().
  void HoldDetection(const std::string& how) { hold_ = how; }
  // Whether the hold wrote its file `name` ("held-1", "threw-1").
  bool HoldNoted(const std::string& name) const {
    return std::filesystem::exists(holds_.path() + "/" + name);
  }
  // True once detections 1 to `count` are all held (they end in any order); false after a
  // generous guard.
  bool AwaitHeld(int count) const {
    return AwaitCondition(std::chrono::seconds(30), [&] {
      for (int n = 1; n <= count; ++n) {
        if (!HoldNoted("held-" + std::to_string(n))) return false;
      }
      return true;
    });
  }
  // Lets the held detections go on.
  void ReleaseHeld() { holds_.WriteFile("release", ""); }

  ToolAnswer Call(const std::string& tool, const std::string& args = "{}") {
    return Client().Call(tool, json::Parse(args));
  }

  // "GET target [X-Api-Token]" of each request the fake received, then forgets them.
  static std::vector<std::string> Take(FakePlatform& fake) {
    std::vector<std::string> out;
    for (const RecordedRequest& r : fake.Requests()) {
      out.push_back(r.method + " " + r.target + " " + r.Header("X-Api-Token").value_or("-"));
    }
    fake.ClearRequests();
    return out;
  }

  FakePlatform file_api_;     // named by trovik.yaml
  FakePlatform session_api_;  // named by connect
  FakePlatform regions_api_;  // the regional APIs, one path prefix each
  ReleaseServer releases_;
  TempDir home_;
  TempDir work_;
  std::string regions_;
  std::string hold_;  // TROVIK_TEST_HOLD_DETECTION's how; empty: none
  std::map<std::string, std::string> env_;  // more of the server's environment
  TempDir holds_;
  std::unique_ptr<SdkClient> client_;
};

TEST_F(AccountToolsTest, SessionBeatsTheFileAndFailedConnectsKeepIt) {
  work_.WriteFile("trovik.yaml", "api_key: file-key\napi_url: " + file_api_.api_url() + "\n");
  file_api_.SetAccount({{"id", 1}, {"name", "From file"}, {"settings", json::Value::object()}});

  ToolAnswer a = Call("get_account");
  EXPECT_EQ(a.text, R"({"id":1,"name":"From file","settings":{"default_content_language":""}})");
  EXPECT_EQ(Take(file_api_), std::vector<std::string>{"GET /api/public/account file-key"});

  a = Call("connect", R"({"api_key":"  session-key ","api_url":")" + session_api_.api_url() + R"(/ "})");
  EXPECT_FALSE(a.is_error) << a.text;
  EXPECT_EQ(a.text, R"({"api_key_recognized":false,"message":"connected to )" +
                        Host(session_api_.api_url()) + R"(","ok":true})");

  // Only the reply's three members are passed on.
  a = Call("get_account");
  EXPECT_EQ(a.text, R"({"id":12,"name":"Museum","settings":{"default_content_language":"fr"}})");
  EXPECT_EQ(Take(session_api_), std::vector<std::string>{"GET /api/public/account session-key"});
  EXPECT_TRUE(Take(file_api_).empty());

  // Refused connections leave the session as it was.
  a = Call("connect", R"({"api_key":"other","api_url":"ftp://files.example.com"})");
  EXPECT_TRUE(a.is_error);
  EXPECT_EQ(a.text,
            "api_url must be a valid http or https URL (e.g. https://api-us.trovik.app), got "
            "\"ftp://files.example.com\"");
  a = Call("connect", R"({"api_key":"   ","api_url":"http://127.0.0.1:1"})");
  EXPECT_TRUE(a.is_error);
  EXPECT_EQ(a.text, "api_key is required");
  a = Call("configure_project", R"({"api_key":42})");
  EXPECT_EQ(a.text, "api_key is required");

  a = Call("get_account");
  EXPECT_EQ(a.text, R"({"id":12,"name":"Museum","settings":{"default_content_language":"fr"}})");
  EXPECT_EQ(Take(session_api_), std::vector<std::string>{"GET /api/public/account session-key"});
  EXPECT_EQ(trovik::testing::ReadFileBytes(work_.path() + "/trovik.yaml"),
            "api_key: file-key\napi_url: " + file_api_.api_url() + "\n");
}

TEST_F(AccountToolsTest, ConnectDetectsTheRegion) {
  SetRegions("eu");
  const ToolAnswer a = Call("connect", std::string(R"({"api_key":")") + kKey64 + R"(","api_url":" "})");
  EXPECT_FALSE(a.is_error) << a.text;
  const std::string host = Host(regions_api_.api_url());
  EXPECT_EQ(a.text,
            R"({"api_key_recognized":true,"detected_region":"eu","message":"connected to )" + host +
                R"(","ok":true,"region_defaulted":true,"region_message":"No region was given; detected the eu region by trying the API key against each TROVIK region, and connected to )" +
                host +
                R"(.","save_message":"No trovik.yaml found in the current directory. To save inline credentials locally, call configure_project(api_url, api_key).","save_suggested":true})");
  EXPECT_EQ(Take(regions_api_),
            (std::vector<std::string>{
                "GET /us/api/public/collections?per_page=1 " + std::string(kKey64),
                "GET /ca/api/public/collections?per_page=1 " + std::string(kKey64),
                "GET /eu/api/public/collections?per_page=1 " + std::string(kKey64)}));

  // The session now points at the region found.
  regions_api_.On("GET", "/eu/api/public/account", {Reply::JSON(200, {{"id", 5}, {"name", "EU"}})});
  EXPECT_EQ(Call("get_account").text,
            R"({"id":5,"name":"EU","settings":{"default_content_language":""}})");
  EXPECT_EQ(Take(regions_api_),
            std::vector<std::string>{"GET /eu/api/public/account " + std::string(kKey64)});
}

TEST_F(AccountToolsTest, ConnectWithoutAnyRegion) {
  SetRegions("closed");
  work_.WriteFile("trovik.yml", "");  // any configuration file silences the save suggestion
  ToolAnswer a = Call("connect", R"({"api_key":"k"})");
  EXPECT_EQ(a.text,
            R"({"api_key_recognized":false,"message":"connected to api-us.trovik.app","ok":true,"region_defaulted":true,"region_message":"No region was given and no TROVIK region was reachable to detect one, so the US default (https://api-us.trovik.app) was assumed. Check connectivity and reconnect — or pass api_url explicitly if you know the region."})");
}

TEST_F(AccountToolsTest, ConnectWithTheKeyRejectedEverywhere) {
  SetRegions("rejected");
  ToolAnswer a = Call("connect", R"({"api_key":"k"})");
  EXPECT_EQ(a.text,
            R"({"api_key_recognized":false,"message":"connected to api-us.trovik.app","ok":true,"region_defaulted":true,"region_message":"No region was given and the API key was not accepted by any TROVIK region (us, ca, eu, sg, au), so the US default was assumed. Double-check the key with the user, then reconnect with the correct api_url.","save_message":"No trovik.yaml found in the current directory. To save inline credentials locally, call configure_project(api_url, api_key).","save_suggested":true})");
  EXPECT_EQ(Take(regions_api_).size(), 5u);
}

TEST_F(AccountToolsTest, ConfigureProjectWritesTheFile) {
  SetRegions("eu");
  work_.WriteFile("trovik.yml", "api_key: old\n");
  ToolAnswer a = Call("configure_project", R"({"api_key":" k-new "})");
  EXPECT_FALSE(a.is_error) << a.text;
  EXPECT_EQ(a.text, R"({"message":"trovik.yaml written successfully for )" +
                        Host(regions_api_.api_url()) +
                        R"j( (detected the eu region from the API key)","ok":true})j");
  const std::string path = work_.path() + "/trovik.yaml";
  EXPECT_EQ(trovik::testing::ReadFileBytes(path), "api_key: k-new\napi_url: " + regions_api_.api_url() + "/eu\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(trovik::testing::ReadFileBytes(work_.path() + "/trovik.yml"), "api_key: old\n");

  a = Call("configure_project",
           R"({"api_url":")" + session_api_.api_url() + R"(","api_key":"k2"})");
  EXPECT_EQ(a.text, R"({"message":"trovik.yaml written successfully for )" +
                        Host(session_api_.api_url()) + R"(","ok":true})");
  EXPECT_EQ(trovik::testing::ReadFileBytes(path), "api_key: k2\napi_url: " + session_api_.api_url() + "\n");
}

// A configure_project cancelled while it detects the region changes nothing, even when the
// probe it gave up on is answered later: the client, which got no answer for it, has since
// configured another account, and that one stays in trovik.yaml and in the session.
TEST_F(AccountToolsTest, ACancelledConfigureProjectLeavesTheNextOneInPlace) {
  HeldServer region;  // the only region: it holds the probe, then accepts the key
  regions_ = "us=" + region.url();
  // A detection that goes on after its cancellation would be held here (never released) instead
  // of committing; one that stops fails.
  HoldDetection("release");
  SdkClient& client = Client();
  const std::vector<int> cancelled = client.Send({{"configure_project", {{"api_key", "key-a"}}}});
  ASSERT_EQ(cancelled.size(), 1u);
  const std::string probe = region.AwaitRequest();
  EXPECT_EQ(probe.substr(0, probe.find("\r\n")), "GET /api/public/collections?per_page=1 HTTP/1.1");
  client.Cancel(cancelled[0]);

  const std::string file = work_.path() + "/trovik.yaml";
  const std::string file_b = "api_key: key-b\napi_url: " + session_api_.api_url() + "\n";
  const ToolAnswer b = client.Call(
      "configure_project", {{"api_key", "key-b"}, {"api_url", session_api_.api_url()}});
  EXPECT_EQ(json::Parse(b.text)["ok"], true) << b.text;
  // The cancelled call gives its probe up and its detection ends there, failed; then the probe
  // is answered all the same, to nobody.
  EXPECT_TRUE(region.AwaitClientClosed()) << "the cancelled probe is still waited for";
  ASSERT_TRUE(AwaitCondition(std::chrono::seconds(30),
                             [&] { return HoldNoted("threw-1") || HoldNoted("held-1"); }));
  EXPECT_FALSE(HoldNoted("held-1")) << "the cancelled detection went on";
  region.Release("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  region.BodyBytes();

  ASSERT_EQ(trovik::testing::ReadFileBytes(file), file_b);
  EXPECT_EQ(Call("get_account").text,
            R"({"id":12,"name":"Museum","settings":{"default_content_language":"fr"}})");
  EXPECT_EQ(Take(session_api_), std::vector<std::string>{"GET /api/public/account key-b"});
  EXPECT_EQ(client.Results(), json::Parse(R"([{"cancelled":true}])"));
  EXPECT_EQ(client.Close(), "");  // once every call the server took has ended
  EXPECT_EQ(trovik::testing::ReadFileBytes(file), file_b);
}

// A cancellation and the commit of a configure_project settle between them which comes first.
// Five calls, found their region, are held before their commit (every worker: a call after them
// runs only on a worker one of them gave back, once it has ended), cancelled, then let go.
//   - cancelled before the commit: none changes anything, none is answered; the session keeps
//     its account and no trovik.yaml is written;
//   - cancelled once the commit was claimed: too late, and nothing is lost: each writes
//     trovik.yaml, the session holds the new account, and each is answered (the client, which
//     stopped waiting, reports those answers as ones to requests it no longer knows).
TEST_F(AccountToolsTest, ACancellationAndTheCommitSettleWhichCameFirst) {
  const std::string kOld = R"({"id":12,"name":"Museum","settings":{"default_content_language":"fr"}})";
  const std::string kNew = R"({"id":5,"name":"EU","settings":{"default_content_language":""}})";
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "cancelled after the commit" : "cancelled before the commit");
    client_.reset();
    std::filesystem::remove(work_.path() + "/trovik.yaml");
    std::filesystem::remove_all(holds_.path());
    std::filesystem::create_directories(holds_.path());
    SetRegions("eu");
    regions_api_.On("GET", "/eu/api/public/account", {Reply::JSON(200, {{"id", 5}, {"name", "EU"}})});
    HoldDetection(committed ? "commit" : "release");
    SdkClient& client = Client();
    ASSERT_FALSE(Call("connect", R"({"api_key":"old","api_url":")" + session_api_.api_url() + R"("})")
                     .is_error);

    const std::vector<int> calls = client.Send({5, {"configure_project", {{"api_key", "new"}}}});
    ASSERT_EQ(calls.size(), 5u);
    ASSERT_TRUE(AwaitHeld(5));
    for (int call : calls) client.CancelAndAwaitItsReading(call);
    ReleaseHeld();

    EXPECT_EQ(Call("get_account").text, committed ? kNew : kOld);
    // Committed, each is answered once it has written the file; cancelled, none ever is.
    if (committed) {
      EXPECT_TRUE(AwaitCondition(std::chrono::seconds(30),
                                 [&] { return client.UnexpectedSoFar().size() >= 5; }));
    }
    json::Value all_cancelled = json::Value::array();
    for (int i = 0; i < 5; ++i) all_cancelled.push_back({{"cancelled", true}});
    EXPECT_EQ(client.Results(), all_cancelled);
    EXPECT_EQ(client.Close(), "");  // once every call the server took has ended
    int answered = 0;
    for (const std::string& unexpected : client.unexpected()) {
      const std::string kPrefix = "Received a response for an unknown message ID: ";
      ASSERT_TRUE(unexpected.starts_with(kPrefix)) << unexpected;
      const json::Value answer = json::Parse(unexpected.substr(kPrefix.size()));
      EXPECT_EQ(json::Parse(answer["result"]["content"][0]["text"].get<std::string>()),
                json::Value({{"ok", true},
                             {"message", "trovik.yaml written successfully for " +
                                             Host(regions_api_.api_url()) +
                                             " (detected the eu region from the API key)"}}));
      ++answered;
    }
    EXPECT_EQ(answered, committed ? 5 : 0);
    if (committed) {
      EXPECT_EQ(trovik::testing::ReadFileBytes(work_.path() + "/trovik.yaml"),
                "api_key: new\napi_url: " + regions_api_.api_url() + "/eu\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(work_.path() + "/trovik.yaml"));
    }
    EXPECT_EQ(Take(session_api_), committed ? std::vector<std::string>{}
                                            : std::vector<std::string>{"GET /api/public/account old"});
    regions_api_.ClearRequests();
  }
}

// A stop (SIGTERM, as hosts end a server) cancels the calls in flight, but one that has committed
// its changes goes on: the change is made whole and answered, and then the server ends with
// status 0. Here a configure_project is held right after its commit, and a get_project in its
// request; once that request is dropped (the stop was read), the configure_project is let go.
TEST_F(AccountToolsTest, AStopLetsACommittedCallFinishAndAnswer) {
  SetRegions("eu");
  HoldDetection("commit");
  HeldServer api;
  env_ = {{"TROVIK_API_KEY", "k"}, {"TROVIK_API_URL", api.url()}};
  SdkClient& client = Client();
  ASSERT_EQ(client.Send({{"configure_project", {{"api_key", "new"}}}, {"get_project", {{"id", "7"}}}})
                .size(),
            2u);
  ASSERT_TRUE(AwaitHeld(1));
  const std::string request = api.AwaitRequest();
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /api/public/projects/7 HTTP/1.1");
  client.SignalServer("SIGTERM");
  EXPECT_TRUE(api.AwaitClientClosed()) << "the cancelled request is still waited for";
  ReleaseHeld();

  EXPECT_EQ(client.WaitForServer(), json::Parse(R"({"code":0,"signal":null,"stderr":""})"));
  const json::Value results = client.Results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(json::Parse(SdkClient::ToAnswer(results[0]).text),
            json::Value({{"ok", true},
                         {"message", "trovik.yaml written successfully for " +
                                         Host(regions_api_.api_url()) +
                                         " (detected the eu region from the API key)"}}));
  EXPECT_EQ(results[1], json::Parse(R"({"error":{"code":-32000,"message":"Connection closed"}})"));
  EXPECT_EQ(trovik::testing::ReadFileBytes(work_.path() + "/trovik.yaml"),
            "api_key: new\napi_url: " + regions_api_.api_url() + "/eu\n");
}

TEST_F(AccountToolsTest, ConfigureProjectThatCannotWriteStillConnects) {
  // A directory in the file's place: the rename over it fails.
  std::filesystem::create_directories(work_.path() + "/trovik.yaml/inside");
  const ToolAnswer a =
      Call("configure_project", R"({"api_url":")" + session_api_.api_url() + R"(","api_key":"k"})");
  EXPECT_FALSE(a.is_error) << a.text;
  const json::Value result = json::Parse(a.text);
  EXPECT_EQ(result["ok"], false);
  EXPECT_TRUE(result["message"].get<std::string>().starts_with(
      "connected to " + Host(session_api_.api_url()) + " but could not write trovik.yaml: "))
      << a.text;
  EXPECT_EQ(Call("get_account").text,
            R"({"id":12,"name":"Museum","settings":{"default_content_language":"fr"}})");
  for (const auto& e : std::filesystem::directory_iterator(work_.path())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

// A key that every request would refuse is refused at once, in the words a request uses: the
// session keeps its account, no region is probed with it and no file is written.
TEST_F(AccountToolsTest, KeysNoRequestCanCarryAreRefused) {
  SetRegions("eu");
  ASSERT_FALSE(Call("connect", R"({"api_key":"good","api_url":")" + session_api_.api_url() + R"("})")
                   .is_error);
  struct Case {
    const char* tool;
    json::Value args;
    std::string error;
  };
  const Case cases[] = {
      {"connect", {{"api_key", " ab\x01" "cd "}},
       R"(invalid API key: it holds the control character "\x01")"},
      {"connect", {{"api_key", "k\r\nX-Evil: 1"}, {"api_url", session_api_.api_url()}},
       R"(invalid API key: it holds the control character "\r")"},
      {"configure_project", {{"api_key", "a\x7f" "b"}},
       R"(invalid API key: it holds the control character "\x7f")"},
      {"configure_project", {{"api_key", "a\nb"}, {"api_url", session_api_.api_url()}},
       R"(invalid API key: it holds the control character "\n")"},
  };
  for (const Case& c : cases) {
    const ToolAnswer a = Client().Call(c.tool, c.args);
    EXPECT_TRUE(a.is_error) << c.tool << " " << a.text;
    EXPECT_EQ(a.text, c.error) << c.tool;
  }
  EXPECT_TRUE(Take(regions_api_).empty());
  EXPECT_FALSE(std::filesystem::exists(work_.path() + "/trovik.yaml"));
  EXPECT_EQ(Call("get_account").text,
            R"({"id":12,"name":"Museum","settings":{"default_content_language":"fr"}})");
  EXPECT_EQ(Take(session_api_), std::vector<std::string>{"GET /api/public/account good"});
}

// Whatever a key holds, the trovik.yaml written for it reads back as that key: a command run
// in the folder afterwards sends exactly it.
TEST_F(AccountToolsTest, ConfigureProjectWritesKeysThatReadBack) {
  for (const std::string key : {"k\uffffy", "\ufffe", "he said \"hi\" #1: \\o/", "ключ 🔑"}) {
    SCOPED_TRACE(key);
    const ToolAnswer a = Client().Call(
        "configure_project", {{"api_key", key}, {"api_url", session_api_.api_url()}});
    EXPECT_EQ(json::Parse(a.text)["ok"], true) << a.text;
    session_api_.ClearRequests();
    const trovik::testing::RunResult r = trovik::testing::RunTrovik(
        {.args = {"account"}, .env = {{"HOME", home_.path()}}, .cwd = work_.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Take(session_api_), std::vector<std::string>{"GET /api/public/account " + key});
  }
}

TEST_F(AccountToolsTest, GetAccountWithoutAnAccount) {
  const ToolAnswer a = Call("get_account");
  EXPECT_TRUE(a.is_error);
  EXPECT_EQ(a.text,
            "resolving client: no TROVIK account configured. Read trovik.yaml from your project "
            "and call connect(api_key, api_url), or call configure_project(api_key, api_url) to "
            "write one: no TROVIK account configured. Run `trovik config init --api-key <key> "
            "--region <region>` in this directory");
}

TEST_F(AccountToolsTest, RunDoctorIgnoresTheSession) {
  ASSERT_FALSE(
      Call("connect", R"({"api_key":"k","api_url":")" + session_api_.api_url() + R"("})").is_error);
  const ToolAnswer a = Call("run_doctor");
  EXPECT_FALSE(a.is_error) << a.text;
  // The record order of the checks, with the durations left out of the comparison.
  json::Value result = json::Parse(a.text);
  std::string text = a.text;
  for (size_t at = text.find("\"duration_ms\":"); at != std::string::npos;
       at = text.find("\"duration_ms\":", at + 1)) {
    const size_t end = text.find('}', at);
    text.replace(at, end - at, "\"duration_ms\":0");
  }
  EXPECT_EQ(text,
            R"j({"any_failed":true,"checks":[)j"
            R"j({"group":"Config","name":"Directory config found","status":"info","message":"not present (optional)","detail":"Looked up from: )j" +
                work_.path() +
                R"j(","duration_ms":0},)j"
                R"j({"group":"Config","name":"Account resolved","status":"fail","message":"Account could not be resolved","detail":"no TROVIK account configured. Run `trovik config init --api-key \u003ckey\u003e --region \u003cregion\u003e` in this directory","duration_ms":0},)j"
                R"j({"group":"API","name":"API reachable","status":"skip","message":"No account resolved","duration_ms":0},)j"
                R"j({"group":"API","name":"API key valid","status":"skip","message":"No account resolved","duration_ms":0},)j"
                R"j({"group":"API","name":"Region","status":"skip","message":"No account resolved","duration_ms":0},)j"
                R"j({"group":"Version","name":"CLI version","status":"pass","message":"CLI is up to date ()j" +
                trovik::testing::BuiltVersion() + R"j()","detail":"Current: )j" +
                trovik::testing::BuiltVersion() + " = Latest: " + trovik::testing::BuiltVersion() +
                R"j(","duration_ms":0}]})j");
  EXPECT_TRUE(Take(session_api_).empty());
  EXPECT_EQ(releases_.Targets(), std::vector<std::string>{"GET /releases/latest.txt"});
}

TEST_F(AccountToolsTest, Descriptions) {
  std::map<std::string, json::Value> tools;
  const json::Value listed = Client().Op("listTools");
  for (const json::Value& t : listed["tools"]) tools[t["name"].get<std::string>()] = t;
  const std::string api_url =
      "The TROVIK API URL, e.g. https://api-us.trovik.app or https://api-ca.trovik.app. Optional "
      "— if omitted, the region is auto-detected by trying the API key against each TROVIK "
      "region (US first) and using the one that accepts it, falling back to US "
      "(https://api-us.trovik.app) if none does.";
  EXPECT_EQ(tools["connect"]["inputSchema"]["properties"]["api_url"]["description"], api_url);
  EXPECT_EQ(tools["configure_project"]["inputSchema"]["properties"]["api_url"]["description"],
            api_url);
  const std::string connect = tools["connect"]["description"];
  EXPECT_TRUE(connect.starts_with("Store TROVIK account credentials in this session."));
  EXPECT_NE(connect.find("directory, pass the api_key and api_url from it here.\n\nRecognizing"),
            std::string::npos);
}

}  // namespace
}  // namespace trovik::mcp::testing
