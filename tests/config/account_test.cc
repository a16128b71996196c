// Account resolution from the environment and the directory configuration file, end to end
// over a scratch directory tree: which file is found, and what account (or error) it gives.
#include "config/account.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "config/directory_config.h"
#include "support/run_trovik.h"

namespace trovik::config {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// kFull and kParentFull differ in every value, so a case can tell which directory's file was read.
constexpr char kFull[] = "api_key: filekey\napi_url: http://file.test\n";
constexpr char kParentFull[] = "api_key: parentkey\napi_url: http://parent.test\n";

// Expected resolution messages, compared exactly.
constexpr char kNoAccount[] =
    "no TROVIK account configured. Run `trovik config init --api-key <key> --region <region>` in "
    "this directory";
constexpr char kOnlyKey[] =
    "TROVIK_API_KEY is set but TROVIK_API_URL is not; set both for environment-based auth, or "
    "unset TROVIK_API_KEY to use trovik.yaml";
constexpr char kOnlyURL[] =
    "TROVIK_API_URL is set but TROVIK_API_KEY is not; set both for environment-based auth, or "
    "unset TROVIK_API_URL to use trovik.yaml";

// One case drives both phases. The files, start directory and environment set the scene. The
// remaining fields hold what the search should return or throw, and then what resolution should
// give. A non-empty find_error means the search must throw, and resolution is then skipped.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;  // relative path -> content ("<dir>" makes a directory)
  std::string start = "work/sub";            // start directory, relative to the scratch root
  Vars env;                                  // "{root}" in values is the scratch root
  std::string find_error;                    // expected failure of the search ("{root}" replaced)
  std::string found;                         // relative path of the file read, "" for none
  DirectoryConfig config;                    // what the file held
  std::string resolve_error;                 // expected failure of the resolution
  Account account;
  std::string source;
};

// Replaces every "{root}" (6 characters) with root, searching again from the start after each
// replacement. For example, "{root}/bad.yaml" with root "/tmp/x" becomes "/tmp/x/bad.yaml".
std::string Expand(std::string text, const std::string& root) {
  for (size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
  return text;
}

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ResolutionTest : public ::testing::TestWithParam<Case> {};

TEST_P(ResolutionTest, FindsAndResolves) {
  const Case& c = GetParam();
  testing::TempDir dir;
  const std::string& root = dir.path();
  // The start directory is created even when no file lives in it, so the search always begins in
  // an existing directory.
  std::filesystem::create_directories(root + "/" + c.start);
  for (const auto& [path, content] : c.files) {
    // The "<dir>" marker puts a directory where a configuration file would be, so reading that
    // entry fails.
    if (content == "<dir>") {
      std::filesystem::create_directories(root + "/" + path);
    } else {
      dir.WriteFile(path, content);
    }
  }
  Vars env;
  // Values are expanded so that TROVIK_CONFIG can name an absolute path inside the scratch tree.
  for (const auto& [name, value] : c.env) env[name] = Expand(value, root);

  FoundDirectoryConfig found;
  // Search phase. A thrown error must have been expected; returning then skips the resolution
  // phase.
  try {
    found = FindDirectoryConfigWithPath(root + "/" + c.start, FixedEnv(env));
  } catch (const DirectoryConfigError& e) {
    ASSERT_FALSE(c.find_error.empty()) << "unexpected: " << e.what();
    EXPECT_EQ(e.message(), Expand(c.find_error, root));
    return;
  }
  ASSERT_TRUE(c.find_error.empty()) << "no error, expected " << c.find_error;
  // An empty found.path means no file was found. Otherwise the path is absolute, under the scratch
  // root.
  EXPECT_EQ(found.path, c.found.empty() ? "" : root + "/" + c.found);
  EXPECT_EQ(found.config, c.config);

  try {
    // Resolution takes the found configuration, even an empty one, together with the same
    // environment.
    ResolvedAccount resolved = ResolveAccountWithSource(&found.config, FixedEnv(env));
    EXPECT_TRUE(c.resolve_error.empty()) << "resolved, expected " << c.resolve_error;
    EXPECT_EQ(resolved.account, c.account);
    EXPECT_EQ(resolved.source, c.source);
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), c.resolve_error);
  }
}

// Expectations shared by the cases. The two source strings name where the credentials came from.
const DirectoryConfig kFileConfig{"filekey", "http://file.test"};
const Account kFileAccount{"filekey", "http://file.test"};
const Account kEnvAccount{"envkey", "http://env.test"};
const std::string kFromFile = "trovik.yaml (inline credentials)";
const std::string kFromEnv = "environment (TROVIK_API_KEY)";

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolutionTest,
    ::testing::Values(
        Case{.name = "EnvBothWithoutFile",
             .env = {{"TROVIK_API_KEY", "envkey"}, {"TROVIK_API_URL", "http://env.test"}},
             .account = kEnvAccount,
             .source = kFromEnv},
        Case{.name = "EnvBothWinsOverFile",
             .files = {{"work/sub/trovik.yaml", kFull}},
             .env = {{"TROVIK_API_KEY", "envkey"}, {"TROVIK_API_URL", "http://env.test"}},
             .found = "work/sub/trovik.yaml",
             .config = kFileConfig,
             .account = kEnvAccount,
             .source = kFromEnv},
        Case{.name = "EnvOnlyKeyWithFullFile",
             .files = {{"work/sub/trovik.yaml", kFull}},
             .env = {{"TROVIK_API_KEY", "envkey"}},
             .found = "work/sub/trovik.yaml",
             .config = kFileConfig,
             .resolve_error = kOnlyKey},
        Case{.name = "EnvOnlyURLWithFullFile",
             .files = {{"work/sub/trovik.yaml", kFull}},
             .env = {{"TROVIK_API_URL", "http://env.test"}},
             .found = "work/sub/trovik.yaml",
             .config = kFileConfig,
             .resolve_error = kOnlyURL},
        Case{.name = "EnvEmptyValuesCountAsUnset",
             .files = {{"work/sub/trovik.yaml", kFull}},
             .env = {{"TROVIK_API_KEY", ""}, {"TROVIK_API_URL", ""}, {"TROVIK_CONFIG", ""}},
             .found = "work/sub/trovik.yaml",
             .config = kFileConfig,
             .account = kFileAccount,
             .source = kFromFile},
        Case{.name = "EmptyKeyWithURLIsHalfSet",
             .env = {{"TROVIK_API_KEY", ""}, {"TROVIK_API_URL", "http://env.test"}},
             .resolve_error = kOnlyURL},
        Case{.name = "NothingAnywhere", .resolve_error = kNoAccount},
        Case{.name = "YamlWinsOverYmlInOneDirectory",
             .files = {{"work/sub/trovik.yml", "api_key: ymlkey\napi_url: http://yml.test\n"},
                       {"work/sub/trovik.yaml", kFull}},
             .found = "work/sub/trovik.yaml",
             .config = kFileConfig,
             .account = kFileAccount,
             .source = kFromFile},
        Case{.name = "NearerYmlWinsOverParentYaml",
             .files = {{"work/sub/trovik.yml", kFull}, {"work/trovik.yaml", kParentFull}},
             .found = "work/sub/trovik.yml",
             .config = kFileConfig,
             .account = kFileAccount,
             .source = kFromFile},
        Case{.name = "FoundTwoLevelsUp",
             .files = {{"trovik.yaml", kFull}},
             .start = "work/sub/deeper",
             .found = "trovik.yaml",
             .config = kFileConfig,
             .account = kFileAccount,
             .source = kFromFile},
        Case{.name = "IncompleteFileStopsTheSearch",
             .files = {{"work/sub/trovik.yaml", "api_url: http://file.test\n"},
                       {"work/trovik.yaml", kParentFull}},
             .found = "work/sub/trovik.yaml",
             .config = {"", "http://file.test"},
             .resolve_error = kNoAccount},
        Case{.name = "EmptyFileStopsTheSearch",
             .files = {{"work/sub/trovik.yaml", ""}, {"work/trovik.yaml", kParentFull}},
             .found = "work/sub/trovik.yaml",
             .resolve_error = kNoAccount},
        Case{.name = "ValuesKeptAsWritten",
             .files = {{"work/sub/trovik.yaml",
                        "name: demo\napi_key: \" padded \"\napi_url: not a url\n"}},
             .found = "work/sub/trovik.yaml",
             .config = {" padded ", "not a url"},
             .account = {" padded ", "not a url"},
             .source = kFromFile},
        Case{.name = "ConfigVariableReplacesTheSearch",
             .files = {{"work/sub/trovik.yaml", kParentFull}, {"elsewhere/creds.yml", kFull}},
             .env = {{"TROVIK_CONFIG", "{root}/elsewhere/creds.yml"}},
             .found = "elsewhere/creds.yml",
             .config = kFileConfig,
             .account = kFileAccount,
             .source = kFromFile},
        Case{.name = "ConfigVariableMissingFile",
             .files = {{"work/sub/trovik.yaml", kFull}},
             .env = {{"TROVIK_CONFIG", "{root}/missing.yaml"}},
             .find_error = "reading TROVIK_CONFIG={root}/missing.yaml: open {root}/missing.yaml: "
                           "no such file or directory"},
        Case{.name = "ConfigVariableInvalidYaml",
             .files = {{"bad.yaml", "api_key: [unclosed\n"}},
             .env = {{"TROVIK_CONFIG", "{root}/bad.yaml"}},
             .find_error = "parsing {root}/bad.yaml: line 2, column 1: did not find expected "
                           "',' or ']' (while parsing a flow sequence at line 1, column 10)"},
        Case{.name = "InvalidYamlStopsTheSearch",
             .files = {{"work/sub/trovik.yaml", "api_key: a\napi_key: b\n"},
                       {"work/trovik.yaml", kParentFull}},
             .find_error = "parsing {root}/work/sub/trovik.yaml: line 2, column 1: mapping key "
                           "\"api_key\" given twice"},
        Case{.name = "InvalidYmlWhenNoYaml",
             .files = {{"work/sub/trovik.yml", "- a\n- b\n"}},
             .find_error = "parsing {root}/work/sub/trovik.yml: line 1, column 1: expected a "
                           "mapping of api_key and api_url, got a sequence"},
        Case{.name = "UnreadableEntryStopsTheSearch",
             .files = {{"work/sub/trovik.yaml", "<dir>"}, {"work/trovik.yaml", kParentFull}},
             .find_error = "reading {root}/work/sub/trovik.yaml: read {root}/work/sub/trovik.yaml: "
                           "is a directory"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A relative TROVIK_CONFIG is taken from the working directory, not from the start directory,
// and the path reported is the variable's value.
TEST(ConfigVariable, RelativePathIsFromWorkingDirectory) {
  testing::TempDir dir;
  dir.WriteFile("creds.yaml", kFull);
  dir.WriteFile("other/trovik.yaml", kParentFull);
  std::string old_cwd = std::filesystem::current_path().string();
  // A relative TROVIK_CONFIG is resolved against the process's working directory. The start
  // directory "other" holds a different file that must not be read.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  FoundDirectoryConfig found;
  EXPECT_NO_THROW(found = FindDirectoryConfigWithPath(dir.path() + "/other",
                                                      FixedEnv({{"TROVIK_CONFIG", "creds.yaml"}})));
  // The old working directory is restored before any assertion, and EXPECT_NO_THROW catches a
  // throw, so later tests never run in the scratch directory.
  ASSERT_EQ(chdir(old_cwd.c_str()), 0);
  // The reported path is the variable's value as given, not made absolute.
  EXPECT_EQ(found.path, "creds.yaml");
  EXPECT_EQ(found.config, kFileConfig);
}

// Resolution without any configuration at all (the search failed or was not run).
TEST(ResolveAccount, WithoutConfiguration) {
  try {
    // A null configuration with no variables set gives the same error as finding no file.
    ResolveAccount(nullptr, FixedEnv({}));
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), kNoAccount);
  }
  // With both variables set, no configuration is needed, and the values are not checked as URLs.
  EXPECT_EQ(ResolveAccount(nullptr, FixedEnv({{"TROVIK_API_KEY", "k"}, {"TROVIK_API_URL", "u"}})),
            (Account{"k", "u"}));
}

}  // namespace
}  // namespace trovik::config
