// `trovik config` end to end: init (with region detection pointed at a fake API through
// trovik_seams), show, validate and languages, comparing output, exit status, the files left in
// the working directory (content and mode) and the requests the fake received.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "json/json.h"
#include "support/command_case.h"
#include "support/closed_port.h"
#include "support/fake_platform.h"
#include "support/release_server.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace config_cases {


// Block appended to .gitignore when neither config name is listed. It is always preceded by a
// blank line: "node_modules" becomes "node_modules\n\n" plus this block. When one name is already
// listed, only the header and the missing name are appended (see GitignoreWithOneName).
const std::string kGitignoreBlock =
    "# TROVIK CLI — contains your API key, do not commit\ntrovik.yaml\ntrovik.yml\n";
// Opening sentence of init's stdout when CLAUDE.md is newly written. Cases append the region
// sentence, if any, then kGitignored, then a newline.
const std::string kWroteClaude = "Initialised trovik.yaml with inline credentials and wrote CLAUDE.md.";
// Sentence printed only when init changed .gitignore. The expected output drops it when both names
// are already listed, when .gitignore is a folder, or when it is a symbolic link.
const std::string kGitignored =
    " Git-ignored trovik.yaml so your API key isn't committed; for CI, prefer the TROVIK_API_KEY "
    "env var.";

// How the region candidates of trovik_seams answer.
enum class Regions {
  // With kNone, TROVIK_TEST_REGIONS is set to an empty string, because the building loop in Run
  // breaks before adding anything.
  kNone,      // no candidate at all (what an offline machine sees)
  kEUOnly,    // us and ca answer 401, eu accepts the key
  kRejected,  // every region answers 401
  kClosed,    // every region refuses connections
};

// One row of a parameter table; TEST_P(Config, Run) builds the working directory, environment and
// fake API from it, runs the program once and checks every field.
struct ConfigCase {
  // Used both as the gtest parameter name and by PrintTo, so it must stay unique within its suite
  // and be a valid test-name identifier.
  const char* name;
  // Each argument goes through Substitute with {API} and {DIR} before the run.
  std::vector<std::string> args;
  // Written into the working directory first; "<dir>" makes a folder, "<link>target" a
  // symbolic link.
  std::map<std::string, std::string> files;
  // Only the exact value "env" has an effect; any other string, including the default empty one,
  // leaves no account in the environment.
  std::string account;                       // "env": TROVIK_API_KEY/URL of the fake API
  // JSON route script loaded into the fake before the region routes are registered; nullptr loads
  // nothing.
  const char* api_script = nullptr;
  Regions regions = Regions::kNone;
  // Expected exit status; a mismatch prints the run's stderr.
  int status = 0;
  // The kind (Exact or Prefix) is kept, while the text is substituted with {API} and {DIR} before
  // comparing.
  ExpectedText out;
  ExpectedText err;
  // The working directory's files afterwards (nullopt: absent); unnamed files are not checked.
  std::map<std::string, std::optional<std::string>> after;
  // Compared in order against every request the fake recorded. The default empty list therefore
  // asserts that the program sent nothing to the fake.
  std::vector<std::string> requests;  // "GET target"
};

// lstat reports the link itself rather than its target. Masking with 07777 keeps the permission,
// setuid, setgid and sticky bits, and a missing path yields 0.
mode_t Mode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The process umask can only be read by setting it, so it is set to 0 and immediately restored to
// the value returned.
mode_t Umask() {
  const mode_t m = umask(0);
  umask(m);
  return m;
}

// A failure names the case rather than printing its bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

// Both INSTANTIATE_TEST_SUITE_P tables below feed this fixture.
class Config : public ::testing::TestWithParam<ConfigCase> {};

// Order matters: the fake and the working directory are ready before the run, and outputs, files
// and requests are checked only after the program exits.
TEST_P(Config, Run) {
  const ConfigCase& c = GetParam();
  FakePlatform api;
  if (c.api_script != nullptr) api.LoadScript(json::Parse(c.api_script));
  // Registers one probe route per region whatever c.regions is; the regions value only decides
  // which of them the program is pointed at. The routes are keyed by path alone, while recorded
  // targets also carry the ?per_page=1 query (see Probes).
  for (const char* region : {"us", "ca", "eu", "sg", "au"}) {
    // Example: for kEUOnly, "eu" answers 200 and "us" answers 401. For every other Regions value
    // all five answer 401.
    const int status = c.regions == Regions::kEUOnly && std::string(region) == "eu" ? 200 : 401;
    api.On("GET", std::string("/") + region + "/api/public/collections",
           {Reply::JSON(status, {{"collections", json::Value::array()}})});
  }

  TempDir dir;
  // WriteFile makes the work folder; the placeholder file is then removed so the directory starts
  // empty and only the case's own files are in it.
  const std::string work = dir.path() + "/work";
  dir.WriteFile("work/.keep", "");
  std::filesystem::remove(work + "/.keep");
  const std::map<std::string, std::string> vars = {{"{API}", api.api_url()}, {"{DIR}", work}};
  // Entries are applied in std::map key order. Names such as "../outside/.gitignore" resolve
  // outside the work folder.
  for (const auto& [name, content] : c.files) {
    if (content == "<dir>") {
      std::filesystem::create_directories(work + "/" + name);
    } else if (content.starts_with("<link>")) {
      // substr(6) drops the six characters of "<link>". The target is used as written, relative to
      // the link's folder and without substitution, and it need not exist, which the dangling-link
      // case relies on.
      std::filesystem::create_symlink(content.substr(6), work + "/" + name);
    } else {
      // Ordinary contents are substituted, so a pre-existing file can mention {API} or {DIR}.
      dir.WriteFile("work/" + name, Substitute(content, vars));
    }
  }

  // HOME points into the temporary directory.
  std::map<std::string, std::string> env = {{"HOME", dir.path()}, {"PATH", "/usr/bin:/bin"}};
  if (c.account == "env") {
    env["TROVIK_API_KEY"] = "secret-key";
    env["TROVIK_API_URL"] = api.api_url();
  }
  // Declared before regions is built so its URL stays valid for the whole run.
  const ClosedPort closed;
  std::string regions;
  for (const char* region : {"us", "ca", "eu", "sg", "au"}) {
    if (c.regions == Regions::kNone) break;
    if (!regions.empty()) regions += ",";
    regions += std::string(region) + "=" +
               (c.regions == Regions::kClosed
                    ? closed.url()
                    : api.api_url() + "/" + region);
  }
  // Set even when empty, so the kNone cases still run with the variable present.
  env["TROVIK_TEST_REGIONS"] = regions;

  std::vector<std::string> args = c.args;
  for (std::string& a : args) a = Substitute(a, vars);
  const RunResult r = RunTrovik({.args = args, .env = env, .cwd = work, .binary = kSeams});
  // The stream message attaches stderr so an unexpected status shows the program's own error.
  EXPECT_EQ(r.status, c.status) << r.err;
  ExpectText("stdout", {c.out.kind, Substitute(c.out.text, vars)}, r.out);
  ExpectText("stderr", {c.err.kind, Substitute(c.err.text, vars)}, r.err);

  for (const auto& [name, content] : c.after) {
    const std::string path = work + "/" + name;
    if (!content) {
      // symlink_status does not follow links, so a link that should be absent counts as present
      // even when its target is missing.
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << name;
      continue;
    }
    // Contents are compared byte for byte after placeholder substitution.
    EXPECT_EQ(ReadFileBytes(path), Substitute(*content, vars)) << name;
    // A trovik.yaml created by the run must be 0600 whatever the umask. Pre-listed files are
    // skipped because their mode comes from the test's own WriteFile.
    if (name == "trovik.yaml" && !c.files.contains(name)) {
      EXPECT_EQ(Mode(path), 0600u) << name;
    }
    // Newly created CLAUDE.md and .gitignore follow the umask: umask 022 leaves 0644, and umask
    // 077 gives 0600.
    if ((name == "CLAUDE.md" || name == ".gitignore") && !c.files.contains(name)) {
      EXPECT_EQ(Mode(path), 0644u & ~Umask()) << name;
    }
  }
  // No temporary file of the configuration writer is left behind.
  for (const auto& e : std::filesystem::directory_iterator(work)) {
    // Any name containing ".tmp-" fails the case, including one left behind by a failed write.
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }

  std::vector<std::string> seen;
  // Each request is reduced to "METHOD target", with the query string kept.
  for (const RecordedRequest& req : api.Requests()) seen.push_back(req.method + " " + req.target);
  EXPECT_EQ(seen, c.requests);
}

// Expands region names into probe lines in the order given. Example: Probes({"us", "ca", "eu"})
// gives the us, ca and eu "GET /<r>/api/public/collections?per_page=1" lines; DetectsRegion
// expects probing to stop at eu's 200, so sg and au never appear.
std::vector<std::string> Probes(std::initializer_list<const char*> regions) {
  std::vector<std::string> out;
  for (const char* r : regions) {
    out.push_back(std::string("GET /") + r + "/api/public/collections?per_page=1");
  }
  return out;
}

// Exact bytes a freshly written CLAUDE.md must hold; a pre-existing CLAUDE.md is left as it was.
const std::string kHelloClaude =
    "# CLAUDE.md\n\n"
    "This project manages TROVIK content (collections, screens, media, projects and more) "
    "through the `trovik` command-line tool.\n\n"
    "Before any such work, fetch the live documentation from the installed program:\n\n"
    "    trovik skill cat reference    # commands, flags and the data model\n"
    "    trovik skill cat workflows    # step-by-step recipes for multi-step content tasks\n\n"
    "Always pull these from the program on demand: cached knowledge of the commands may be out "
    "of date.\n";

// A 64-character key; ShowMaskedRegional expects only its first 8 characters followed by "...".
const char* kKey64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// In these init cases, --region or --api-url means no probe is sent even when regions are
// configured. An invalid --region, a URL without a scheme, a blank key or a key holding a control
// character exits 1 before any file is written. An existing trovik.yml is only refused after
// probing has run. Under kClosed and kRejected the file falls back to the us URL. The key "  k123
// " is saved trimmed as k123.
INSTANTIATE_TEST_SUITE_P(
    Init, Config,
    ::testing::Values(
        ConfigCase{.name = "DetectsRegion",
                   .args = {"config", "init", "--api-key", "  k123 "},
                   .regions = Regions::kEUOnly,
                   .out = Exact(kWroteClaude + " Detected the eu region from your API key." +
                                kGitignored + "\n"),
                   .after = {{"trovik.yaml", "api_key: k123\napi_url: {API}/eu\n"},
                             {".gitignore", kGitignoreBlock},
                             {"CLAUDE.md", kHelloClaude}},
                   .requests = Probes({"us", "ca", "eu"})},
        ConfigCase{.name = "NoRegionReachable",
                   .args = {"config", "init", "--api-key", "k123"},
                   .regions = Regions::kClosed,
                   .out = Exact(kWroteClaude +
                                " Could not reach any TROVIK region to detect yours, so assumed "
                                "us — run `trovik doctor` once you're online to verify." +
                                kGitignored + "\n"),
                   .after = {{"trovik.yaml", "api_key: k123\napi_url: https://api-us.trovik.app\n"}}},
        ConfigCase{.name = "KeyRejectedEverywhere",
                   .args = {"config", "init", "--api-key", "k123"},
                   .regions = Regions::kRejected,
                   .out = Exact(kWroteClaude +
                                " Your API key wasn't accepted by any region, so assumed us — "
                                "double-check the key, then re-run with --region if it belongs "
                                "elsewhere." +
                                kGitignored + "\n"),
                   .after = {{"trovik.yaml", "api_key: k123\napi_url: https://api-us.trovik.app\n"}},
                   .requests = Probes({"us", "ca", "eu", "sg", "au"})},
        ConfigCase{.name = "RegionGiven",
                   .args = {"config", "init", "--api-key", "k123", "--region", "eu"},
                   .regions = Regions::kEUOnly,
                   .out = Exact(kWroteClaude + kGitignored + "\n"),
                   .after = {{"trovik.yaml", "api_key: k123\napi_url: https://api-eu.trovik.app\n"}}},
        ConfigCase{.name = "RegionIsCaseSensitive",
                   .args = {"config", "init", "--api-key", "k123", "--region", "EU"},
                   .regions = Regions::kEUOnly,
                   .status = 1,
                   .err = Exact("Error: unknown region \"EU\". Valid regions: us, ca, eu, sg, au\n"),
                   .after = {{"trovik.yaml", std::nullopt}, {".gitignore", std::nullopt},
                             {"CLAUDE.md", std::nullopt}}},
        ConfigCase{.name = "APIURLWinsOverRegion",
                   .args = {"config", "init", "--api-key", "k", "--api-url", "http://localhost:9/x",
                            "--region", "mars"},
                   .regions = Regions::kEUOnly,
                   .out = Exact(kWroteClaude + kGitignored + "\n"),
                   .after = {{"trovik.yaml", "api_key: k\napi_url: http://localhost:9/x\n"}}},
        ConfigCase{.name = "APIURLWithoutScheme",
                   .args = {"config", "init", "--api-key", "k", "--api-url", "localhost:8080"},
                   .regions = Regions::kEUOnly,
                   .status = 1,
                   .err = Exact("Error: api_url must be a valid http or https URL (e.g. "
                                "https://api-us.trovik.app), got \"localhost:8080\"\n"),
                   .after = {{"trovik.yaml", std::nullopt}}},
        ConfigCase{.name = "BlankKey",
                   .args = {"config", "init", "--api-key", "   "},
                   .regions = Regions::kEUOnly,
                   .status = 1,
                   .err = Exact("Error: --api-key is required\n"),
                   .after = {{"trovik.yaml", std::nullopt}}},
        // The existing file is found after the detection has run.
        ConfigCase{.name = "ExistingYmlRefused",
                   .args = {"config", "init", "--api-key", "k123"},
                   .files = {{"trovik.yml", "api_key: old\n"}},
                   .regions = Regions::kEUOnly,
                   .status = 1,
                   .err = Exact("Error: trovik.yml already exists in {DIR}; pass --force to "
                                "overwrite\n"),
                   .after = {{"trovik.yml", "api_key: old\n"}, {"trovik.yaml", std::nullopt},
                             {"CLAUDE.md", std::nullopt}},
                   .requests = Probes({"us", "ca", "eu"})},
        ConfigCase{.name = "ForceWritesBesideYml",
                   .args = {"config", "init", "--api-key", "k123", "--region", "sg", "--force"},
                   .files = {{"trovik.yml", "api_key: old\n"}, {"trovik.yaml", "api_key: older\n"}},
                   .out = Exact(kWroteClaude + kGitignored + "\n"),
                   .after = {{"trovik.yml", "api_key: old\n"},
                             {"trovik.yaml", "api_key: k123\napi_url: https://api-sg.trovik.app\n"}}},
        ConfigCase{.name = "GitignoreWithoutLineEnd",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{".gitignore", "node_modules"}},
                   .out = Exact(kWroteClaude + kGitignored + "\n"),
                   .after = {{".gitignore", "node_modules\n\n" + kGitignoreBlock}}},
        ConfigCase{.name = "GitignoreWithBothNames",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{".gitignore", "  trovik.yaml \n\ttrovik.yml\n"}},
                   .out = Exact(kWroteClaude + "\n"),
                   .after = {{".gitignore", "  trovik.yaml \n\ttrovik.yml\n"}}},
        ConfigCase{.name = "GitignoreWithOneName",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{".gitignore", "/trovik.yml\ntrovik.yaml\n\n\n"}},
                   .out = Exact(kWroteClaude + kGitignored + "\n"),
                   .after = {{".gitignore",
                              "/trovik.yml\ntrovik.yaml\n\n\n\n# TROVIK CLI — contains your API "
                              "key, do not commit\ntrovik.yml\n"}}},
        ConfigCase{.name = "ClaudeMdKept",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{"CLAUDE.md", "my own notes"}},
                   .out = Exact("Initialised trovik.yaml with inline credentials. CLAUDE.md "
                                "already exists, left untouched." + kGitignored + "\n"),
                   .after = {{"CLAUDE.md", "my own notes"}}},
        ConfigCase{.name = "GitignoreUnwritableOnlyWarns",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{".gitignore", "<dir>"}},
                   .out = Exact(kWroteClaude + "\n"),
                   .err = Prefix("warning: could not update .gitignore ("),
                   .after = {{"trovik.yaml", "api_key: k\napi_url: https://api-us.trovik.app\n"},
                             {"CLAUDE.md", kHelloClaude}}},
        // A key that every request would refuse is never saved, and no region is probed with it.
        ConfigCase{.name = "KeyWithAControlCharacter",
                   .args = {"config", "init", "--api-key", " ab\x01" "cd "},
                   .regions = Regions::kEUOnly,
                   .status = 1,
                   .err = Exact("Error: invalid API key: it holds the control character \"\\x01\"\n"),
                   .after = {{"trovik.yaml", std::nullopt}, {".gitignore", std::nullopt},
                             {"CLAUDE.md", std::nullopt}}},
        ConfigCase{.name = "KeyWithALineBreak",
                   .args = {"config", "init", "--api-key", "ab\nX-Other: 1", "--region", "eu",
                            "--json"},
                   .status = 1,
                   .err = Exact("{\"error\":\"invalid API key: it holds the control character "
                                "\\\"\\\\n\\\"\"}\n"),
                   .after = {{"trovik.yaml", std::nullopt}}},
        // A .gitignore that is a symbolic link is never written through, wherever it points.
        ConfigCase{.name = "GitignoreLinkLeftAlone",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{".gitignore", "<link>../outside/.gitignore"},
                             {"../outside/.gitignore", "node_modules\n"}},
                   .out = Exact(kWroteClaude + "\n"),
                   .err = Exact("warning: could not update .gitignore ({DIR}/.gitignore is a "
                                "symbolic link; left it alone); add trovik.yaml to it by hand so "
                                "your API key isn't committed.\n"),
                   .after = {{"../outside/.gitignore", "node_modules\n"},
                             {"trovik.yaml", "api_key: k\napi_url: https://api-us.trovik.app\n"},
                             {"CLAUDE.md", kHelloClaude}}},
        ConfigCase{.name = "GitignoreDanglingLinkLeftAlone",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{".gitignore", "<link>../outside/.gitignore"}},
                   .out = Exact(kWroteClaude + "\n"),
                   .err = Exact("warning: could not update .gitignore ({DIR}/.gitignore is a "
                                "symbolic link; left it alone); add trovik.yaml to it by hand so "
                                "your API key isn't committed.\n"),
                   .after = {{"../outside/.gitignore", std::nullopt},
                             {"trovik.yaml", "api_key: k\napi_url: https://api-us.trovik.app\n"}}},
        // Nothing to add: nothing to say either.
        ConfigCase{.name = "GitignoreLinkListingBothNames",
                   .args = {"config", "init", "--api-key", "k", "--region", "us"},
                   .files = {{".gitignore", "<link>../outside/.gitignore"},
                             {"../outside/.gitignore", "trovik.yaml\ntrovik.yml\n"}},
                   .out = Exact(kWroteClaude + "\n"),
                   .err = Exact(""),
                   .after = {{"../outside/.gitignore", "trovik.yaml\ntrovik.yml\n"}}},
        ConfigCase{.name = "MachineModePrintsNothing",
                   .args = {"config", "init", "--api-key", "k", "--region", "us", "--json"},
                   .out = Exact(""),
                   .after = {{"trovik.yaml", "api_key: k\napi_url: https://api-us.trovik.app\n"},
                             {"CLAUDE.md", kHelloClaude}}}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

// Root-level route for the validate cases; unlike the region probes, these cases reach
// /api/public/collections with no region prefix.
const char* kCollections401 =
    R"({"routes": [{"method": "GET", "path": "/api/public/collections", "reply": {"status": 401}}]})";

// Key masking, traced from the expected outputs: the 64-character key shows "01234567...", the
// 10-character "secret-key" shows "secret-k...", and the 8-character "12345678" shows only "...".
// ValidatePasses writes api_url with a trailing slash, yet the key probe still targets
// /api/public/collections. A broken trovik.yaml fails validate even when the environment holds an
// account. "show --quiet" prints the bare object, while "--json" wraps it in data and meta.
INSTANTIATE_TEST_SUITE_P(
    ShowAndValidate, Config,
    ::testing::Values(
        ConfigCase{.name = "ShowNothing",
                   .args = {"config", "show"},
                   .out = Exact("Config file:\n  Directory: (none)\n\nActive account: (not "
                                "configured)\n")},
        ConfigCase{.name = "ShowNothingJSON",
                   .args = {"config", "show", "--quiet"},
                   .out = Exact("{\n  \"active_account\": null,\n  \"config_files\": {\n    "
                                "\"directory\": null\n  }\n}\n")},
        ConfigCase{.name = "ShowOnlyKey",
                   .args = {"config", "show"},
                   .files = {{"trovik.yaml", "api_key: abc\n"}},
                   .out = Exact("Config file:\n  Directory: {DIR}/trovik.yaml (inline credentials "
                                "(incomplete: missing api_url))\n\nActive account: (not "
                                "configured)\n")},
        ConfigCase{.name = "ShowMaskedRegional",
                   .args = {"config", "show"},
                   .files = {{"trovik.yml", std::string("api_key: ") + kKey64 +
                                                "\napi_url: https://api-sg.trovik.app\n"}},
                   .out = Exact("Config file:\n  Directory: {DIR}/trovik.yml (inline "
                                "credentials)\n\nActive account:\n  Source:  trovik.yaml (inline "
                                "credentials)\n  API URL: https://api-sg.trovik.app\n  API key: "
                                "01234567...\n  Region:  sg\n")},
        // Exactly 8 characters show nothing of the key; a URL of no region has no Region line.
        ConfigCase{.name = "ShowEnvironment",
                   .args = {"config", "show"},
                   .files = {{"trovik.yaml", "api_key: 12345678\napi_url: http://x\n"}},
                   .out = Exact("Config file:\n  Directory: {DIR}/trovik.yaml (inline "
                                "credentials)\n\nActive account:\n  Source:  trovik.yaml (inline "
                                "credentials)\n  API URL: http://x\n  API key: ...\n")},
        ConfigCase{.name = "ShowEnvironmentJSON",
                   .args = {"config", "show", "--json"},
                   .account = "env",
                   .out = Exact("{\n  \"data\": {\n    \"active_account\": {\n      \"api_key\": "
                                "\"secret-k...\",\n      \"api_url\": \"{API}\",\n      "
                                "\"region\": \"\",\n      \"source\": \"environment "
                                "(TROVIK_API_KEY)\"\n    },\n    \"config_files\": {\n      "
                                "\"directory\": null\n    }\n  },\n  \"meta\": null\n}\n")},
        ConfigCase{.name = "ShowBrokenFile",
                   .args = {"config", "show"},
                   .files = {{"trovik.yaml", "api_key: [unclosed\n"}},
                   .out = Prefix("Config file:\n  Directory: {DIR}/trovik.yaml (parse error: "
                                 "parsing {DIR}/trovik.yaml: ")},
        ConfigCase{.name = "ValidatePasses",
                   .args = {"config", "validate"},
                   .files = {{"trovik.yaml", "api_key: secret-key\napi_url: {API}/\n"}},
                   .out = Exact("Config\n  ✓ Directory config parsed (inline credentials)\n  ✓ "
                                "Account resolved ({API}/)\n\nAPI\n  ✓ API key valid\n"),
                   .requests = {"GET /api/public/collections?per_page=1"}},
        ConfigCase{.name = "ValidateEnvironmentOnly",
                   .args = {"config", "validate"},
                   .account = "env",
                   .out = Exact("Config\n  ✓ Account resolved ({API})\n\nAPI\n  ✓ API key valid\n"),
                   .requests = {"GET /api/public/collections?per_page=1"}},
        ConfigCase{.name = "ValidateRejected",
                   .args = {"config", "validate"},
                   .account = "env",
                   .api_script = kCollections401,
                   .status = 1,
                   .out = Exact("Config\n  ✓ Account resolved ({API})\n\nAPI\n  ✗ API key valid "
                                "(API key rejected (HTTP 401))\n"),
                   .err = Exact(""),
                   .requests = {"GET /api/public/collections?per_page=1"}},
        ConfigCase{.name = "ValidateBrokenFile",
                   .args = {"config", "validate"},
                   .files = {{"trovik.yaml", "api_key: [unclosed\n"}},
                   .account = "env",
                   .status = 1,
                   .out = Prefix("Config\n  ✗ Directory config parsed (parsing {DIR}/trovik.yaml: "),
                   .err = Exact("")},
        ConfigCase{.name = "ValidateNoAccount",
                   .args = {"config", "validate"},
                   .status = 1,
                   .out = Exact("Config\n  ✗ Account resolved (no TROVIK account configured. Run "
                                "`trovik config init --api-key <key> --region <region>` in this "
                                "directory)\n")},
        ConfigCase{.name = "ValidateJQ",
                   .args = {"config", "validate", "--jq", ".any_failed"},
                   .account = "env",
                   .out = Exact("false\n"),
                   .requests = {"GET /api/public/collections?per_page=1"}},
        ConfigCase{.name = "ValidateJSON",
                   .args = {"config", "validate", "--jq", ".checks[] | [.group, .name, .status, .message]", "-r"},
                   .account = "env",
                   .api_script = kCollections401,
                   .status = 1,
                   .out = Exact("[\"Config\",\"Account resolved\",\"pass\",\"{API}\"]\n"
                                "[\"API\",\"API key valid\",\"fail\",\"API key rejected (HTTP "
                                "401)\"]\n"),
                   .requests = {"GET /api/public/collections?per_page=1"}}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

// Whatever a key holds, the trovik.yaml that init writes reads back as that key: the next
// command sends exactly it (trimmed, as init and every request trim it).
TEST(ConfigInitKeys, ReadBackUnchanged) {
  // One key scenario: the text passed to --api-key and the header value expected on the next
  // command.
  struct Case {
    const char* name;
    std::string key;
    std::string sent;  // empty: the key itself
  };
  // 400 numbered repetitions of a chunk holding a quote, a backslash, a colon-space, a hash and
  // non-ASCII characters, giving a long key full of characters a YAML writer must quote or escape.
  std::string long_key;
  for (int i = 0; i < 400; ++i) long_key += "k\"\\: #\u00e9\uffff" + std::to_string(i);
  // The keys cover YAML-significant syntax, scalars that YAML could read as booleans, numbers or
  // dates, and Unicode line breaks and noncharacters; only SpacesAround expects a different sent
  // value, the trimmed one.
  const Case cases[] = {
      {"Quotes", "he said \"hi\" and 'bye'"},
      {"Backslashes", "back\\slash\\n\\"},
      {"ColonSpace", "key: value"},
      {"TrailingColon", "key:"},
      {"Hash", "#leading and a #comment"},
      {"Indicators", "- &anchor *alias !tag |>%@`{[,]}"},
      {"YAMLWords", "yes"},
      {"Number", "0x1F"},
      {"Date", "2024-01-01"},
      {"SpacesAround", "  padded key  ", "padded key"},
      {"InnerTab", "a\tb"},
      {"NonASCII", "ключ-Schlüssel-鍵-🔑"},
      {"UnicodeBreaksAndMarks", "a\u0085b\u2028c\u2029d\ufeffe\u009bf"},
      {"NoncharacterFFFE", "k\ufffey"},
      {"NoncharacterFFFF", "k\uffffy"},
      {"OnlyFFFF", "\uffff"},
      {"VeryLong", long_key},
  };
  // Each case gets a fresh directory and fake, so the request count below covers only that case's
  // two runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakePlatform api;
    // HOME and the working directory are the same temporary folder, so init writes trovik.yaml
    // where the next command looks for it.
    const RunOptions options = {.env = {{"HOME", dir.path()}, {"PATH", "/usr/bin:/bin"}},
                                .cwd = dir.path()};
    RunOptions init = options;
    // --api-url is given so no region probing takes place, as the request count below depends on.
    init.args = {"config", "init", "--api-key", c.key, "--api-url", api.api_url()};
    const RunResult written = RunTrovik(init);
    // ASSERT_EQ returns from the whole test, so a failed init ends all the remaining cases too.
    ASSERT_EQ(written.status, 0) << written.err;

    RunOptions account = options;
    // Run from the same directory, so the account comes from the trovik.yaml init just wrote.
    account.args = {"account", "--json"};
    const RunResult r = RunTrovik(account);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<RecordedRequest> seen = api.Requests();
    // Exactly one request across both runs shows that init itself sent nothing and the account
    // command sent a single request.
    ASSERT_EQ(seen.size(), 1u);
    // The header must match the key byte for byte, or the trimmed form where sent is given.
    EXPECT_EQ(seen[0].Header("X-Api-Token"), c.sent.empty() ? c.key : c.sent);
  }
}

// The row counts follow from the assertions: 165 newline-terminated text lines are a header plus
// 164 languages, matching the 164 JSON entries.
TEST(ConfigLanguages, AllRows) {
  TempDir dir;
  RunResult r = RunTrovik({.args = {"config", "languages"}, .env = {{"HOME", dir.path()}}, .cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  // Only the first 100 characters are printed on failure, to keep the message short.
  EXPECT_TRUE(r.out.starts_with("CODE")) << r.out.substr(0, 100);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 165);
  // The leading "\n" makes this match only a row that starts with the pt-BR code.
  EXPECT_NE(r.out.find("\npt-BR "), std::string::npos);

  r = RunTrovik({.args = {"config", "languages", "--json"}, .env = {{"HOME", dir.path()}}, .cwd = dir.path()});
  const json::Value doc = json::Parse(r.out);
  // ASSERT stops here before the index-163 lookup if the size is wrong.
  ASSERT_EQ(doc["data"].size(), 164u);
  EXPECT_TRUE(doc["meta"].is_null());
  // The first entry must be exactly this object, with no further keys.
  EXPECT_EQ(json::Compact(doc["data"][0]), R"({"code":"af","name":"Afrikaans"})");
  EXPECT_EQ(doc["data"][163]["code"], "zu");
}

}  // namespace config_cases
}  // namespace
}  // namespace trovik::testing
