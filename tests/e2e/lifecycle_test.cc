// The run lifecycle end to end: the built trovik against the fake platform with a controlled
// environment, working directory and HOME; standard output, standard error, exit status and
// the requests the server received, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"
#include "support/command_texts.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"
#include "support/versions.h"

namespace trovik::testing {
namespace {
namespace lifecycle_cases {

// How the run finds its account.
enum class Account {
  // Run sets TROVIK_API_KEY to "secret-key" and TROVIK_API_URL to the fake platform's address.
  // This is the default for Case.account, so rows that need an account usually leave it out.
  kEnv,      // TROVIK_API_KEY and TROVIK_API_URL
  // Run writes project/trovik.yaml and starts the run in project/a/b, so the run finds its account
  // only by searching two directories up.
  kFile,     // trovik.yaml two directories above the working directory
  // Neither account variable is set and no trovik.yaml is written, so only HOME and PATH reach the
  // run.
  kNone,     // neither
  // The URL variable is left unset, which lets the half-configured environment be reported on its
  // own or be beaten by an earlier failure.
  kKeyOnly,  // TROVIK_API_KEY alone
};

// One row of the table. Fields default so a row names only what differs, and every row is run by
// Lifecycle.Run against a fresh fake platform and scratch directory.
struct Case {
  const char* name;
  // Fill also expands "{dir}" in the expected texts, so an error that quotes a path can be matched
  // exactly.
  std::vector<std::string> args;  // "{dir}" becomes the scratch directory
  Account account = Account::kEnv;
  // Compared with the exit status exactly. Rows here use 0 for success, 1 for failures from the
  // pre-run hook or later, and 2 for failures before the hook.
  int status = 0;
  ExpectedText out;
  ExpectedText err;
  // Compared as a whole, in order, with what the fake recorded, so an empty list means the run
  // sent nothing.
  std::vector<std::string> requests;  // "METHOD target", in order
  // When null, the fake serves only the account set from kAccount; otherwise this JSON is parsed
  // and loaded after the account is set.
  const char* script = nullptr;       // routes for the fake platform (JSON)
  // Given to the run as its standard input; the @- rows need it.
  std::string stdin_data;
};

// gtest prints a failing parameter through this, so a failure names the row instead of dumping its
// vectors.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The account the fake serves in every row. Its name holds <, > and &, so each output form shows
// its own escaping of them.
constexpr const char* kAccount =
    R"({"id": 4242, "name": "Acme <Tours> & Co", "settings": {"default_content_language": "fr"}})";

// The human form prints the name as it is, with no escaping, while id and settings each take an
// indented block.
constexpr const char* kHuman =
    "name:  Acme <Tours> & Co\n"
    "id:\n"
    "  4242\n"
    "settings:\n"
    "  default_content_language: fr\n";

constexpr const char* kEnvelope =
    "{\n"
    "  \"data\": {\n"
    "    \"id\": 4242,\n"
    "    \"name\": \"Acme \\u003cTours\\u003e \\u0026 Co\",\n"
    "    \"settings\": {\n"
    "      \"default_content_language\": \"fr\"\n"
    "    }\n"
    "  },\n"
    "  \"meta\": null\n"
    "}\n";

// The --quiet form has the same escaping and indentation as the envelope but prints only the bare
// object.
constexpr const char* kQuiet =
    "{\n"
    "  \"id\": 4242,\n"
    "  \"name\": \"Acme \\u003cTours\\u003e \\u0026 Co\",\n"
    "  \"settings\": {\n"
    "    \"default_content_language\": \"fr\"\n"
    "  }\n"
    "}\n";

// Matched only as a prefix, so the command list after "Content Commands:" can grow without
// breaking the help rows.
constexpr const char* kRootHelp =
    "trovik is a command-line tool for managing TROVIK content: collections, screens, media, and "
    "more.\n\nUsage:\n  trovik [flags]\n  trovik [command]\n\nExamples:\n  # Show version\n"
    "  trovik --version\n\n  # List all collections\n  trovik collections list\n\n"
    "Content Commands:\n";

// Kept without the "Error: " prefix: the plain rows add it, and the JSON rows spell the same text
// out with <key> and <region> escaped.
constexpr const char* kNoAccount =
    "no TROVIK account configured. Run `trovik config init --api-key <key> --region <region>` in "
    "this directory";

constexpr const char* kBadJQ =
    "invalid jq expression: syntax error, unexpected $end (Unix shell quoting issues?) at "
    "<top-level>, line 1";

// The tail of the empty-ID warning, starting with a space; each row puts "warning: " and the flag
// name in front of it.
constexpr const char* kEmptyIDWarning =
    " received an empty value and was ignored; pass a positive integer to set it, or omit the "
    "flag.\n";

// Grouped by how far the run gets before it stops. The instantiation names each test after .name,
// so every name must be unique and made only of letters and digits.
const Case kCases[] = {
    // ---- Help and version: no account needed, nothing sent ----
    {.name = "BareRootPrintsHelp", .args = {}, .account = Account::kNone, .out = Prefix(kRootHelp)},
    {.name = "RootHelpFlag", .args = {"--help"}, .account = Account::kNone,
     .out = Prefix(kRootHelp)},
    {.name = "Version", .args = {"--version"}, .account = Account::kNone,
     .out = Exact("trovik " + BuiltVersion() + "\n")},
    {.name = "VersionShort", .args = {"-v"}, .account = Account::kNone,
     .out = Exact("trovik " + BuiltVersion() + "\n")},
    {.name = "CommandHelp", .args = {"account", "--help"}, .account = Account::kNone,
     .out = Prefix("Show the configured TROVIK account\n\nUsage:\n  trovik account [flags]\n")},
    {.name = "HelpCommand", .args = {"help", "account"}, .account = Account::kNone,
     .out = Prefix("Show the configured TROVIK account\n\nUsage:\n  trovik account [flags]\n")},
    {.name = "BareGroupPrintsHelp", .args = {"screens"}, .account = Account::kNone,
     .out = Prefix("Manage screens\n\nUsage:\n  trovik screens [flags]\n")},

    // ---- Failures before the pre-run hook: status 2, plain text ----
    {.name = "UnknownCommand", .args = {"nosuch", "--json"}, .status = 2,
     .err = Exact("Error: unknown command \"nosuch\" for \"trovik\"\n")},
    {.name = "UnknownWordAfterGroup", .args = {"screens", "nosuch"}, .status = 2,
     .err = Exact("Error: unknown command \"nosuch\" for \"trovik screens\"\n")},
    {.name = "UnknownFlag", .args = {"account", "--nope"}, .status = 2,
     .err = Exact("Error: unknown flag: --nope\n")},
    {.name = "FlagWithoutValue", .args = {"account", "--lang"}, .status = 2,
     .err = Exact("Error: flag needs an argument: --lang\n")},
    {.name = "BadBoolValue", .args = {"account", "--quiet=sometimes"}, .status = 2,
     .err = Exact("Error: invalid argument \"sometimes\" for \"--quiet\" flag: parsing "
                  "\"sometimes\": invalid syntax\n")},

    // ---- --lang and --jq are checked by the hook: status 1 ----
    {.name = "UnsupportedLangIsPlainEvenWithJSON", .args = {"account", "--lang", "xx", "--json"},
     .status = 1,
     .err = Exact("Error: unsupported language \"xx\". Did you mean \"xh\"? Run `trovik config "
                  "languages` for the full list\n")},
    {.name = "BadJQWithJSON", .args = {"account", "--json", "--jq", ".["}, .status = 1,
     .err = Exact("{\"error\":\"invalid jq expression: syntax error, unexpected $end (Unix shell "
                  "quoting issues?) at \\u003ctop-level\\u003e, line 1\"}\n")},
    {.name = "BadJQPlain", .args = {"account", "--jq", ".["}, .status = 1,
     .err = Exact("Error: " + std::string(kBadJQ) + "\n")},
    {.name = "BadJQOnBareRoot", .args = {"--jq", ".["}, .account = Account::kNone, .status = 1,
     .err = Exact("Error: " + std::string(kBadJQ) + "\n")},
    // The expression is checked before the account is looked at: its error is the one shown,
    // whatever is wrong with the account, and nothing is dumped or sent.
    {.name = "BadJQWinsOverNoAccount", .args = {"collections", "list", "--jq", ".["},
     .account = Account::kNone, .status = 1, .err = Exact("Error: " + std::string(kBadJQ) + "\n")},
    {.name = "BadJQWinsOverHalfAccountJSON", .args = {"account", "--json", "--jq", ".["},
     .account = Account::kKeyOnly, .status = 1,
     .err = Exact("{\"error\":\"invalid jq expression: syntax error, unexpected $end (Unix shell "
                  "quoting issues?) at \\u003ctop-level\\u003e, line 1\"}\n")},
    {.name = "BadJQWithDebugSendsAndDumpsNothing", .args = {"account", "--debug", "--jq", ".["},
     .status = 1, .err = Exact("Error: " + std::string(kBadJQ) + "\n")},
    {.name = "UnsupportedLangWinsOverBadJQ", .args = {"account", "--lang", "xx", "--jq", ".["},
     .account = Account::kNone, .status = 1,
     .err = Exact("Error: unsupported language \"xx\". Did you mean \"xh\"? Run `trovik config "
                  "languages` for the full list\n")},

    // ---- Account resolution ----
    {.name = "NoAccount", .args = {"account"}, .account = Account::kNone, .status = 1,
     .err = Exact("Error: " + std::string(kNoAccount) + "\n")},
    {.name = "NoAccountJSON", .args = {"account", "--json"}, .account = Account::kNone,
     .status = 1,
     .err = Exact("{\"error\":\"no TROVIK account configured. Run `trovik config init --api-key "
                  "\\u003ckey\\u003e --region \\u003cregion\\u003e` in this directory\"}\n")},
    {.name = "KeyWithoutURL", .args = {"account"}, .account = Account::kKeyOnly, .status = 1,
     .err = Exact("Error: TROVIK_API_KEY is set but TROVIK_API_URL is not; set both for "
                  "environment-based auth, or unset TROVIK_API_KEY to use trovik.yaml\n")},
    // A valid --jq is compiled before the account fails, so the failure is reported in the
    // machine form.
    {.name = "NoAccountWithJQ", .args = {"collections", "list", "--jq", ".[].id"},
     .account = Account::kNone, .status = 1,
     .err = Exact("{\"error\":\"no TROVIK account configured. Run `trovik config init --api-key "
                  "\\u003ckey\\u003e --region \\u003cregion\\u003e` in this directory\"}\n")},
    {.name = "KeyWithoutURLWithJQ", .args = {"account", "--jq", ".id"},
     .account = Account::kKeyOnly, .status = 1,
     .err = Exact("{\"error\":\"TROVIK_API_KEY is set but TROVIK_API_URL is not; set both for "
                  "environment-based auth, or unset TROVIK_API_KEY to use trovik.yaml\"}\n")},
    {.name = "AccountFromParentDirectoryFile", .args = {"account"}, .account = Account::kFile,
     .out = Exact(kHuman), .requests = {kAccountRead}},

    // ---- The account command in every output mode ----
    {.name = "AccountHuman", .args = {"account"}, .out = Exact(kHuman),
     .requests = {kAccountRead}},
    {.name = "AccountJSON", .args = {"account", "--json"}, .out = Exact(kEnvelope),
     .requests = {kAccountRead}},
    {.name = "AccountQuiet", .args = {"--quiet", "account"}, .out = Exact(kQuiet),
     .requests = {kAccountRead}},
    {.name = "AccountJQNumber", .args = {"account", "--jq", ".id"}, .out = Exact("4242\n"),
     .requests = {kAccountRead}},
    {.name = "AccountJQWinsOverJSON", .args = {"account", "--json", "--jq", ".name"},
     .out = Exact("\"Acme <Tours> & Co\"\n"), .requests = {kAccountRead}},
    {.name = "AccountJQRaw",
     .args = {"account", "--jq", ".settings.default_content_language", "-r"},
     .out = Exact("fr\n"), .requests = {kAccountRead}},
    {.name = "AccountIgnoresExtraWords", .args = {"account", "extra", "words"},
     .out = Exact(kHuman), .requests = {kAccountRead}},
    {.name = "AccountJQRuntimeError", .args = {"account", "--jq", ".id.x"}, .status = 1,
     .err = Prefix("{\"error\":\"jq: "), .requests = {kAccountRead}},
    {.name = "AccountAPIError", .args = {"account"}, .status = 1,
     .err = Exact("Error: API error 500: database unavailable\n"), .requests = {kAccountRead},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/account",
                  "reply": {"status": 500, "json": {"errors": [{"code": 500,
                  "message": "database unavailable"}]}}}]})"},
    {.name = "AccountAPIErrorJSON", .args = {"account", "--json"}, .status = 1,
     .err = Exact("{\"error\":\"API error 500: database unavailable\",\"errors\":[{\"code\":500,"
                  "\"message\":\"database unavailable\"}],\"status_code\":500}\n"),
     .requests = {kAccountRead},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/account",
                  "reply": {"status": 500, "json": {"errors": [{"code": 500,
                  "message": "database unavailable"}]}}}]})"},
    {.name = "DebugDumpsToStandardError", .args = {"account", "--debug", "--jq", ".id"},
     .out = Exact("4242\n"), .err = Contains("X-Api-Token: REDACTED"), .requests = {kAccountRead}},

    // ---- Argument preprocessing ----
    {.name = "EmptyMediaItemIDIsDroppedWithAWarning",
     .args = {"account", "--media-item-id", "", "--jq", ".id"}, .out = Exact("4242\n"),
     .err = Exact("warning: --media-item-id" + std::string(kEmptyIDWarning)),
     .requests = {kAccountRead}},
    {.name = "EmptyInlineMediaItemID", .args = {"--cover-image-media-item-id=", "account", "-r",
                                                "--jq", ".name"},
     .out = Exact("Acme <Tours> & Co\n"),
     .err = Exact("warning: --cover-image-media-item-id" + std::string(kEmptyIDWarning)),
     .requests = {kAccountRead}},
    {.name = "AtFileMissing", .args = {"account", "--body", "@{dir}/missing.html", "--json"},
     .status = 2,
     .err = Exact("Error: --body @{dir}/missing.html: open {dir}/missing.html: no such file or "
                  "directory\n")},
    {.name = "AtStdinTwice", .args = {"account", "--html=@-", "--css", "@-"}, .status = 2,
     .err = Exact("Error: only one flag can read from stdin (@-); got --html and --css\n"),
     .stdin_data = "body { }"},
    // The file is read and the flag then fails to parse like any unknown flag: the expansion
    // ran first and did not fail.
    {.name = "AtFileReadBeforeParsing", .args = {"account", "--description", "@{dir}/text.md"},
     .status = 2, .err = Exact("Error: unknown flag: --description\n")},
};

// Holds no state of its own; each Run builds its own fake platform and scratch directory, so rows
// cannot affect one another.
class Lifecycle : public ::testing::TestWithParam<Case> {};

// Replaces every "{dir}" in s with dir. For example, "@{dir}/missing.html" with dir "/tmp/x"
// becomes "@/tmp/x/missing.html".
std::string Fill(std::string s, const std::string& dir) {
  // Each search starts after the text just inserted, so a dir that itself contains "{dir}" is not
  // expanded again and the loop ends.
  for (size_t at = s.find("{dir}"); at != std::string::npos; at = s.find("{dir}", at)) {
    // 5 is the length of "{dir}".
    s.replace(at, 5, dir);
    at += dir.size();
  }
  return s;
}

// Checks one stream against its expectation after filling in the scratch path. what names the
// stream in failure messages, and Prefix and Contains failures also print the whole text that was
// received.
void ExpectText(const char* what, const ExpectedText& want, const std::string& got,
                const std::string& dir) {
  const std::string text = Fill(want.text, dir);
  switch (want.kind) {
    case ExpectedText::kExact:
      EXPECT_EQ(got, text) << what;
      break;
    case ExpectedText::kPrefix:
      EXPECT_TRUE(got.starts_with(text)) << what << " does not start with:\n"
                                         << text << "\n--- got:\n"
                                         << got;
      break;
    case ExpectedText::kContains:
      EXPECT_NE(got.find(text), std::string::npos) << what << " lacks:\n"
                                                   << text << "\n--- got:\n"
                                                   << got;
      break;
  }
}

// Builds the fake and a scratch tree, runs the built binary with only the environment the row's
// account needs, then checks status, both streams, every recorded request, and that the key stays
// off standard error.
TEST_P(Lifecycle, Run) {
  const Case& c = GetParam();
  FakePlatform fake;
  // The account is set before the row's script, so every row can read kAccount and a script only
  // adds routes.
  fake.SetAccount(json::Parse(kAccount));
  if (c.script != nullptr) fake.LoadScript(json::Parse(c.script));

  TempDir dir;
  // The file AtFileReadBeforeParsing expands through --description @{dir}/text.md.
  dir.WriteFile("text.md", "# notes\n");
  const std::string home = dir.path() + "/home";
  // HOME and the default working directory are set up by writing a .keep file into each.
  dir.WriteFile("home/.keep", "");
  std::string cwd = dir.path() + "/work";
  dir.WriteFile("work/.keep", "");

  // Only HOME and PATH are passed in, plus the account variables below, so the test process's own
  // environment does not reach the run.
  RunOptions run{.env = {{"HOME", home}, {"PATH", "/usr/bin:/bin"}}, .stdin_data = c.stdin_data};
  switch (c.account) {
    case Account::kEnv:
      run.env["TROVIK_API_KEY"] = "secret-key";
      run.env["TROVIK_API_URL"] = fake.api_url();
      break;
    case Account::kFile:
      // The file is two levels above the working directory set just after it, so the run has to
      // search upward to find it.
      dir.WriteFile("project/trovik.yaml",
                    "api_key: secret-key\napi_url: " + fake.api_url() + "\n");
      cwd = dir.path() + "/project/a/b";
      dir.WriteFile("project/a/b/.keep", "");
      break;
    case Account::kKeyOnly:
      run.env["TROVIK_API_KEY"] = "secret-key";
      break;
    case Account::kNone:
      break;
  }
  // Set after the switch because kFile moves the working directory into project/a/b.
  run.cwd = cwd;
  for (const std::string& a : c.args) run.args.push_back(Fill(a, dir.path()));

  const RunResult r = RunTrovik(run);
  // A wrong status prints the run's standard error, which usually explains it.
  EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
  ExpectText("stdout", c.out, r.out, dir.path());
  ExpectText("stderr", c.err, r.err, dir.path());

  std::vector<std::string> requests;
  // Every request must reach the api listener, carry the key in X-Api-Token and have an empty
  // body, since every row here only reads.
  for (const RecordedRequest& req : fake.Requests()) {
    // Built in the same "METHOD target" form as Case.requests.
    requests.push_back(req.method + " " + req.target);
    EXPECT_EQ(req.listener, "api");
    EXPECT_EQ(req.Header("X-Api-Token"), "secret-key");
    EXPECT_EQ(req.body, "");
  }
  // Compared after the loop, so an unexpected extra request or a wrong order both fail here.
  EXPECT_EQ(requests, c.requests);
  // The API key never reaches the terminal.
  EXPECT_EQ(r.err.find("secret-key"), std::string::npos);
}

// The test names come from Case.name rather than from the row's index.
INSTANTIATE_TEST_SUITE_P(Cases, Lifecycle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace lifecycle_cases
}  // namespace
}  // namespace trovik::testing
