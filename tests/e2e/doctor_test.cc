// `trovik doctor` end to end against a fake API and a fake release server on 127.0.0.1. The
// program runs as trovik_seams, whose release base URL is the fake (the build's version is a
// release version, so every run looks the latest one up).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "json/json.h"
#include "support/closed_port.h"
#include "support/fake_platform.h"
#include "support/release_server.h"
#include "support/run_trovik.h"
#include "support/versions.h"

namespace trovik::testing {
namespace {
namespace doctor_cases {

// The defaults describe a passing run: environment account, a latest release equal to the build,
// and one root probe plus one key probe.
struct DoctorCase {
  const char* name;
  // Run's verbose handling looks only at args[1] for -v or --verbose.
  std::vector<std::string> args = {"doctor"};
  // The account: "env" (TROVIK_API_KEY/URL), "file" (trovik.yaml with both), "none", or the raw
  // text of trovik.yaml. "{API}" in it stands for the fake API's URL.
  std::string account = "env";
  // Parsed with json::Parse and loaded into the fake; nullptr keeps the fake's default replies.
  const char* api_script = nullptr;  // routes of the fake API
  // The default equals the built version, so the check reports up to date. An empty string skips
  // SetLatest, leaving the release server without a latest.txt.
  std::string latest = BuiltVersion() + "\n";  // "" = latest.txt missing
  // kSeamsDev runs a development build, which skips the version check and sends no release
  // request.
  std::string binary = kSeams;
  int status = 0;
  std::string out;                    // "{API}" and "{HOST}" stand for the fake's URL and host
  std::string err;
  // Ignored when account is "none": Run then expects no API requests at all.
  std::vector<std::string> api_requests = {"GET /", "GET /api/public/collections?per_page=1"};
  // Compared against releases.Targets() in order.
  std::vector<std::string> release_requests = {"GET /releases/latest.txt"};
};

// The version check's line when the build is the latest release.
const std::string kUpToDate = "✓ CLI version (CLI is up to date (" + BuiltVersion() + "))";

// The placeholders of expected texts.
std::map<std::string, std::string> Vars(const std::string& api, const std::string& work) {
  return {{"{API}", api}, {"{HOST}", api.substr(std::string("http://").size())}, {"{WORK}", work}};
}

// The run's durations become "(T)": they depend on the machine.
std::string MaskDurations(const std::string& text) {
  // Matches a parenthesised duration just before a newline: "(12ms)", "(1.5s)", "(2m3.4s)". "(0s)"
  // matches too, which is why Run checks zero lines separately.
  static const std::regex kDuration(R"(\((\d+ms|[\d.]+s|\d+m[\d.]+s)\)\n)");
  return std::regex_replace(text, kDuration, "(T)\n");
}

const std::string kAllPass =
    "Config\n"
    "  ℹ Directory config found (not present (optional))\n"
    "  ✓ Account resolved ({API})\n"
    "\n"
    "API\n"
    "  ✓ API reachable ({HOST})\n"
    "  ✓ API key valid\n"
    "  ℹ Region ({HOST})\n"
    "\n"
    "Version\n"
    "  " + kUpToDate + "\n";

const std::string kNoAccount =
    "Config\n"
    "  ℹ Directory config found (not present (optional))\n"
    "  ✗ Account resolved (Account could not be resolved)\n"
    "\n"
    "API\n"
    "  - API reachable (No account resolved)\n"
    "  - API key valid (No account resolved)\n"
    "  - Region (No account resolved)\n"
    "\n"
    "Version\n"
    "  " + kUpToDate + "\n";

// text with one part replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // from must occur in text: find would return npos and replace would then throw
  // std::out_of_range. Only the first occurrence is replaced.
  text.replace(text.find(from), from.size(), to);
  return text;
}

// kAllPass with one part replaced.
std::string AllPassBut(const std::string& from, const std::string& to) {
  // Example: AllPassBut("✓ API key valid\n", "✗ …\n") changes only the key line and leaves the
  // other checks passing.
  return Replaced(kAllPass, from, to);
}

// A failure names the case rather than printing its bytes.
void PrintTo(const DoctorCase& c, std::ostream* os) { *os << c.name; }

class Doctor : public ::testing::TestWithParam<DoctorCase> {};

// The fakes and the account exist before the run; output, stderr, API requests and release
// requests are compared after it.
TEST_P(Doctor, Run) {
  const DoctorCase& c = GetParam();
  FakePlatform api;
  if (c.api_script != nullptr) api.LoadScript(json::Parse(c.api_script));
  ReleaseServer releases;
  if (!c.latest.empty()) releases.SetLatest(c.latest);
  const std::string api_url = api.api_url();

  TempDir dir;
  // Writing the placeholder creates the work folder that serves as the run's cwd.
  dir.WriteFile("work/.keep", "");
  std::map<std::string, std::string> env = {{"HOME", dir.path()},
                                            {"PATH", "/usr/bin:/bin"},
                                            {"TROVIK_TEST_RELEASE_BASE_URL", releases.base_url()}};
  // The empty account string falls through to the last branch and writes an empty trovik.yaml
  // (EmptyFile), since "" is not "none".
  if (c.account == "env") {
    env["TROVIK_API_KEY"] = "secret-key";
    env["TROVIK_API_URL"] = api_url;
  } else if (c.account == "file") {
    dir.WriteFile("work/trovik.yaml", "api_key: secret-key\napi_url: " + api_url + "\n");
  } else if (c.account != "none") {
    // {WORK} is substituted with an empty string here; only {API} matters in account text.
    dir.WriteFile("work/trovik.yaml", Substitute(c.account, Vars(api_url, "")));
  }

  const RunResult r =
      RunTrovik({.args = c.args, .env = env, .cwd = dir.path() + "/work", .binary = c.binary});
  EXPECT_EQ(r.status, c.status) << r.err;
  // Unlike the account text, the expected output gets the real work path for {WORK}.
  const std::string out = Substitute(c.out, Vars(api_url, dir.path() + "/work"));
  if (c.args.size() > 1 && (c.args[1] == "-v" || c.args[1] == "--verbose")) {
    // Both sides are masked: the expected "(T)" placeholders stay unchanged, while real durations
    // and any "(0s)" become "(T)".
    EXPECT_EQ(MaskDurations(r.out), MaskDurations(out));
    // Results that are not timed always show 0s.
    static const std::regex kZeroLine(R"(\n[^\n]*\(0s\)\n)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), kZeroLine);
         it != std::sregex_iterator(); ++it) {
      EXPECT_NE(r.out.find(it->str()), std::string::npos) << it->str();
    }
  } else {
    // Non-verbose output carries no durations and is compared exactly.
    EXPECT_EQ(r.out, out);
  }
  EXPECT_EQ(r.err, c.err);

  std::vector<std::string> seen;
  for (const RecordedRequest& req : api.Requests()) {
    seen.push_back(req.method + " " + req.target);
    // The reachability probe carries no key; the key probe carries exactly the key.
    EXPECT_EQ(req.Header("X-Api-Token"),
              req.path == "/" || req.path == "///" ? std::nullopt
                                                   : std::optional<std::string>("secret-key"))
        << req.target;
    // No request may send an Accept header.
    EXPECT_FALSE(req.HasHeader("Accept")) << req.target;
  }
  // With no account, no API request may happen, whatever api_requests holds.
  EXPECT_EQ(seen, c.account == "none" ? std::vector<std::string>{} : c.api_requests);
  EXPECT_EQ(releases.Targets(), c.release_requests);
}

// The 401 reply carries an error body; the expected check message still reports only the HTTP
// status.
const char* kCollections401 =
    R"({"routes": [{"method": "GET", "path": "/api/public/collections",
                    "reply": {"status": 401, "json": {"errors": [{"code": 401, "message": "no"}]}}}]})";
const char* kCollections403 =
    R"({"routes": [{"method": "GET", "path": "/api/public/collections", "reply": {"status": 403}}]})";
const char* kCollections500 =
    R"({"routes": [{"method": "GET", "path": "/api/public/collections", "reply": {"status": 500}}]})";

// EmptyFile, BrokenFile and BadLangIsStatus2 expect no API request; BadLangIsStatus2 exits 2
// before the release lookup as well. TrailingSlashes expects the root probe "GET ///" but the key
// probe without slashes. The version cases cover a "v" prefix, an "-rc1" suffix, an older latest
// and a missing latest.txt.
INSTANTIATE_TEST_SUITE_P(
    Cases, Doctor,
    ::testing::Values(
        DoctorCase{.name = "KeyAccepted", .out = kAllPass},
        DoctorCase{.name = "NoAccount",
                   .account = "none",
                   .status = 1,
                   .out = kNoAccount},
        DoctorCase{.name = "Rejected401",
                   .api_script = kCollections401,
                   .status = 1,
                   .out = AllPassBut("✓ API key valid\n", "✗ API key valid (API key rejected (HTTP 401))\n")},
        DoctorCase{.name = "Rejected403",
                   .api_script = kCollections403,
                   .status = 1,
                   .out = AllPassBut("✓ API key valid\n", "✗ API key valid (API key rejected (HTTP 403))\n")},
        DoctorCase{.name = "UnexpectedStatus",
                   .api_script = kCollections500,
                   .status = 1,
                   .out = AllPassBut("✓ API key valid\n", "✗ API key valid (Unexpected response (HTTP 500))\n")},
        DoctorCase{.name = "FileAccount",
                   .account = "file",
                   .out = AllPassBut("ℹ Directory config found (not present (optional))\n",
                                     "✓ Directory config found\n")},
        DoctorCase{.name = "EmptyFile",
                   .account = "",
                   .status = 1,
                   .out = kNoAccount,
                   .api_requests = {}},
        DoctorCase{.name = "BrokenFile",
                   .account = "api_key: [unclosed\n",
                   .status = 1,
                   .out = Replaced(kNoAccount, "ℹ Directory config found (not present (optional))",
                                   "✗ Directory config found (present but unreadable)"),
                   .api_requests = {}},
        // Several trailing slashes: the root is asked as written, the key probe without them.
        DoctorCase{.name = "TrailingSlashes",
                   .account = "api_key: secret-key\napi_url: {API}///\n",
                   .out = Replaced(AllPassBut("ℹ Directory config found (not present (optional))",
                                              "✓ Directory config found"),
                                   "({API})", "({API}///)"),
                   .api_requests = {"GET ///", "GET /api/public/collections?per_page=1"}},
        DoctorCase{.name = "UpdateAvailable",
                   .latest = "v" + kNewerRelease + "\n",
                   .out = AllPassBut(kUpToDate, "⚠ CLI version (Update available: " +
                                                    BuiltVersion() + " → " + kNewerRelease + ")")},
        DoctorCase{.name = "LatestWithSuffix",
                   .latest = kNewerRelease + "-rc1",
                   .out = AllPassBut(kUpToDate, "⚠ CLI version (Update available: " +
                                                    BuiltVersion() + " → " + kNewerRelease +
                                                    "-rc1)")},
        DoctorCase{.name = "NewerThanLatest",
                   .latest = kOlderRelease,
                   .out = AllPassBut(kUpToDate,
                                     "✓ CLI version (CLI is newer than the latest published "
                                     "release (" + BuiltVersion() + " > " + kOlderRelease + "))")},
        DoctorCase{.name = "ReleaseServerMissing",
                   .latest = "",
                   .out = AllPassBut(kUpToDate,
                                     "⚠ CLI version (Could not check the latest version)")},
        DoctorCase{.name = "DevelopmentBuild",
                   .binary = kSeamsDev,
                   .out = AllPassBut(kUpToDate, "ℹ CLI version (Running development build (" +
                                                    DevVersion() + "), skipping version check)"),
                   .release_requests = {}},
        DoctorCase{.name = "Verbose",
                   .args = {"doctor", "-v"},
                   .latest = kNewerRelease,
                   .out = "Config\n"
                          "  ℹ Directory config found (T)\n"
                          "    Looked up from: {WORK}\n"
                          "  ✓ Account resolved (T)\n"
                          "    API URL: {API}\n"
                          "\n"
                          "API\n"
                          "  ✓ API reachable (T)\n"
                          "    URL: {API} → HTTP 404\n"
                          "  ✓ API key valid (T)\n"
                          "    GET /api/public/collections → HTTP 200\n"
                          "  ℹ Region (0s)\n"
                          "    Full URL: {API}\n"
                          "\n"
                          "Version\n"
                          "  ⚠ CLI version (T)\n"
                          "    Current: " + BuiltVersion() + " → Latest: " + kNewerRelease + "\n"
                          "    Run: trovik update\n"},
        DoctorCase{.name = "VerboseSkips",
                   .args = {"doctor", "--verbose"},
                   .account = "none",
                   .status = 1,
                   .out = "Config\n"
                          "  ℹ Directory config found (T)\n"
                          "    Looked up from: {WORK}\n"
                          "  ✗ Account resolved (T)\n"
                          "    no TROVIK account configured. Run `trovik config init --api-key "
                          "<key> --region <region>` in this directory\n"
                          "\n"
                          "API\n"
                          "  - API reachable (0s)\n"
                          "  - API key valid (0s)\n"
                          "  - Region (0s)\n"
                          "\n"
                          "Version\n"
                          "  ✓ CLI version (T)\n"
                          "    Current: " + BuiltVersion() + " = Latest: " + BuiltVersion() + "\n"},
        DoctorCase{.name = "BadLangIsStatus2",
                   .args = {"doctor", "--lang", "xx"},
                   .status = 2,
                   .err = "Error: unsupported language \"xx\". Did you mean \"xh\"? Run `trovik config "
                          "languages` for the full list\n",
                   .api_requests = {},
                   .release_requests = {}}),
    [](const ::testing::TestParamInfo<DoctorCase>& info) { return info.param.name; });

// A refused connection fails both API checks. The version check still passes and nothing goes to
// stderr, so one failing group does not stop the others.
TEST(DoctorE2E, ClosedPort) {
  ReleaseServer releases;
  // No trailing newline here, yet the check still reports up to date.
  releases.SetLatest(BuiltVersion());
  TempDir dir;
  const ClosedPort closed;
  const std::string url = closed.url();
  const RunResult r = RunTrovik({.args = {"doctor"},
                                 .env = {{"HOME", dir.path()},
                                         {"TROVIK_API_KEY", "k"},
                                         {"TROVIK_API_URL", url},
                                         {"TROVIK_TEST_RELEASE_BASE_URL", releases.base_url()}},
                                 .cwd = dir.path(),
                                 .binary = kSeams});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("  ✗ API reachable (Cannot reach " + url + ": "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ✗ API key valid (Request failed: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ✓ CLI version"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(DoctorE2E, MachineForm) {
  FakePlatform api;
  ReleaseServer releases;
  releases.SetLatest(BuiltVersion());
  TempDir dir;
  const std::map<std::string, std::string> env = {
      {"HOME", dir.path()},
      {"TROVIK_TEST_RELEASE_BASE_URL", releases.base_url()}};

  RunResult r = RunTrovik({.args = {"doctor", "--json"}, .env = env, .cwd = dir.path(), .binary = kSeams});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  json::Value doc = json::Parse(r.out);
  // Six checks are expected: two Config, three API and one Version.
  ASSERT_EQ(doc["data"]["checks"].size(), 6u) << r.out;
  // Each duration must be an integer and is then zeroed so the compact form compares exactly.
  for (json::Value& check : doc["data"]["checks"]) {
    EXPECT_TRUE(check["duration_ms"].is_number_integer()) << r.out;
    check["duration_ms"] = 0;
  }
  // The directory config lookup reports the run's cwd, which here is the temporary folder.
  const std::string lookup = "Looked up from: " + dir.path();
  EXPECT_EQ(json::Compact(doc),
            R"j({"data":{"any_failed":true,"checks":[)j"
            R"j({"detail":")j" + lookup + R"j(","duration_ms":0,"group":"Config","message":"not present (optional)","name":"Directory config found","status":"info"},)j"
            R"j({"detail":"no TROVIK account configured. Run `trovik config init --api-key \u003ckey\u003e --region \u003cregion\u003e` in this directory","duration_ms":0,"group":"Config","message":"Account could not be resolved","name":"Account resolved","status":"fail"},)j"
            R"j({"duration_ms":0,"group":"API","message":"No account resolved","name":"API reachable","status":"skip"},)j"
            R"j({"duration_ms":0,"group":"API","message":"No account resolved","name":"API key valid","status":"skip"},)j"
            R"j({"duration_ms":0,"group":"API","message":"No account resolved","name":"Region","status":"skip"},)j"
            R"j({"detail":"Current: )j" + BuiltVersion() + " = Latest: " + BuiltVersion() +
            R"j(","duration_ms":0,"group":"Version","message":"CLI is up to date ()j" +
            BuiltVersion() + R"j()","name":"CLI version","status":"pass"}]},"meta":null})j");

  // The filter runs on the data payload, so .checks[3] is the fourth check, "API key valid", which
  // was skipped; the exit status stays 1 because a check failed.
  r = RunTrovik({.args = {"doctor", "--jq", ".checks[3].status", "-r"}, .env = env, .cwd = dir.path(), .binary = kSeams});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "skip\n");
}

}  // namespace doctor_cases
}  // namespace
}  // namespace trovik::testing
