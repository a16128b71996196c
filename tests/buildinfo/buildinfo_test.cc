#include "buildinfo/buildinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "selfupdate/version.h"
#include "support/run_trovik.h"

// tests/CMakeLists.txt passes the version the build was configured with, and the CMake and
// compiler that configured it.
#ifndef TROVIK_VERSION
#error "tests/CMakeLists.txt passes TROVIK_VERSION to the buildinfo tests"
#endif

namespace {

// A configure takes seconds on an idle machine, but over a minute on a busy one with two cores
// (the first one tries the compiler several times); the limit only stops a hung CMake.
constexpr int kConfigureLimitSeconds = 600;

// The entries of a build folder's compile_commands.json.
trovik::json::Value CompileCommands(const std::string& build_dir) {
  std::ifstream in(build_dir + "/compile_commands.json");
  if (!in) return trovik::json::Value::array();
  std::stringstream text;
  text << in.rdbuf();
  return trovik::json::Parse(text.str());
}

// Configures a build folder of the program alone (no tests, no benchmarks) from this source
// tree, with CMake's further arguments, and returns the version its compile command gives
// src/buildinfo/buildinfo.cc ("(none)" when it has none, "(failed)" when CMake failed).
std::string Configure(const std::string& build_dir, const std::vector<std::string>& more) {
  std::vector<std::string> args = {"-S", TROVIK_SOURCE_DIR, "-B", build_dir, "-G", "Ninja",
                                   "-DCMAKE_CXX_COMPILER=" TROVIK_CXX,
                                   "-DTROVIK_BUILD_TESTS=OFF", "-DTROVIK_BUILD_BENCH=OFF"};
  args.insert(args.end(), more.begin(), more.end());
  const char* path = std::getenv("PATH");
  const trovik::testing::RunResult r = trovik::testing::RunTrovik(
      {.args = args, .env = {{"PATH", path != nullptr ? path : "/usr/bin:/bin"}},
       .binary = TROVIK_CMAKE, .timeout_seconds = kConfigureLimitSeconds});
  if (r.status != 0) {
    ADD_FAILURE() << "cmake " << trovik::testing::HowItEnded(r) << ":\n" << r.err;
    return "(failed)";
  }
  static const std::regex kDefinition(R"(-DTROVIK_VERSION=\\"([^"\\]*)\\")");
  const std::string file = std::string(TROVIK_SOURCE_DIR) + "/src/buildinfo/buildinfo.cc";
  for (const trovik::json::Value& entry : CompileCommands(build_dir)) {
    if (entry.value("file", "") != file) continue;
    std::smatch m;
    const std::string command = entry.value("command", "");
    if (std::regex_search(command, m, kDefinition)) return m[1];
  }
  return "(none)";
}

// The value of the TROVIK_VERSION entry in a build folder's CMakeCache.txt; "(absent)" when
// there is none.
std::string CachedVersion(const std::string& build_dir) {
  std::ifstream in(build_dir + "/CMakeCache.txt");
  const std::string prefix = "TROVIK_VERSION:STRING=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "(absent)";
}

}  // namespace

// The program reports the configured version, not the fallback of a build that lost it.
TEST(BuildInfo, VersionIsTheConfiguredOne) {
  EXPECT_FALSE(trovik::buildinfo::Version().empty());
  EXPECT_EQ(trovik::buildinfo::Version(), std::string_view(TROVIK_VERSION));
}

// The version reaches the one file that reports it: a build configured with another version
// (a new release version in CMakeLists.txt, or -DTROVIK_VERSION=0.10.50-dev) recompiles that
// file, not the whole program. The development build of the tests compiles that same file
// again with its own version.
TEST(BuildInfo, OnlyTheReportingFileSeesTheVersion) {
  const trovik::json::Value commands = CompileCommands(TROVIK_BUILD_DIR);
  ASSERT_FALSE(commands.empty())
      << "the build writes compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS)";
  const std::string src = std::string(TROVIK_SOURCE_DIR) + "/src/";
  std::set<std::string> seeing;
  size_t program_files = 0;
  for (const trovik::json::Value& entry : commands) {
    const std::string file = entry.value("file", "");
    if (file.rfind(src, 0) != 0) continue;
    ++program_files;
    if (entry.value("command", "").find("TROVIK_VERSION") != std::string::npos) {
      seeing.insert(file.substr(src.size()));
    }
  }
  EXPECT_GT(program_files, 100u);
  EXPECT_EQ(seeing, std::set<std::string>{"buildinfo/buildinfo.cc"});
}

// A build folder builds the release version that CMakeLists.txt names as it stands, unless the
// folder overrides it with TROVIK_VERSION, and drops the override again when the entry is
// removed or emptied. A folder configured when that cache entry itself held the release version
// (under the help text "Version reported by trovik --version") holds the release of its day
// there, which must not pin it; a development version it holds was given on purpose and stays.
// One folder goes through the cases in turn, as a reconfigure takes a fraction of a first one.
// The folder's cache holds only what was given: empty unless overridden, so that a new release
// version in CMakeLists.txt reaches it at its next build.
TEST(BuildInfo, BuildFoldersFollowTheReleaseVersionUnlessOverridden) {
  const trovik::testing::TempDir dir;
  const std::string build = dir.path() + "/build";
  const std::string release = Configure(build, {});
  ASSERT_TRUE(trovik::selfupdate::IsReleaseVersion(release)) << release;
  EXPECT_EQ(CachedVersion(build), "") << "after the first configure";

  // The cache entry as a folder configured in those days holds it.
  const auto earlier = [&](const std::string& version) {
    return dir.WriteFile("earlier-" + version + ".cmake",
                         "set(TROVIK_VERSION \"" + version +
                             "\" CACHE STRING \"Version reported by trovik --version\" FORCE)\n");
  };
  const struct {
    std::vector<std::string> args;
    std::string want;  // "" = the release version
  } steps[] = {
      {{"-DTROVIK_VERSION=0.0.7-dev"}, "0.0.7-dev"},
      {{}, "0.0.7-dev"},
      {{"-U", "TROVIK_VERSION"}, ""},
      {{"-DTROVIK_VERSION=0.0.8"}, "0.0.8"},
      {{"-DTROVIK_VERSION="}, ""},
      {{"-C", earlier("0.0.7")}, ""},
      {{"-DTROVIK_VERSION=0.0.7"}, "0.0.7"},
      {{"-C", earlier("0.0.7-dev")}, "0.0.7-dev"},
      {{"-U", "TROVIK_VERSION"}, ""},
  };
  for (const auto& step : steps) {
    std::string args;
    for (const std::string& a : step.args) args += " " + a;
    EXPECT_EQ(Configure(build, step.args), step.want.empty() ? release : step.want)
        << "cmake" << args;
    EXPECT_EQ(CachedVersion(build), step.want) << "the cache entry after cmake" << args;
  }
}
