#include "buildinfo/buildinfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

// tests/CMakeLists.txt passes the version the build was configured with.
#ifndef TROVIK_VERSION
#error "tests/CMakeLists.txt passes TROVIK_VERSION to the buildinfo tests"
#endif

// The program reports the configured version, not the fallback of a build that lost it.
TEST(BuildInfo, VersionIsTheConfiguredOne) {
  EXPECT_FALSE(trovik::buildinfo::Version().empty());
  EXPECT_EQ(trovik::buildinfo::Version(), std::string_view(TROVIK_VERSION));
}

// The version reaches the one file that reports it: a build configured with another version
// (-DTROVIK_VERSION=0.10.50-dev) recompiles that file, not the whole program.
TEST(BuildInfo, OnlyTheReportingFileSeesTheVersion) {
  std::ifstream in(std::string(TROVIK_BUILD_DIR) + "/compile_commands.json");
  ASSERT_TRUE(in) << "the build writes compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS)";
  std::stringstream text;
  text << in.rdbuf();
  const trovik::json::Value commands = trovik::json::Parse(text.str());
  const std::string src = std::string(TROVIK_SOURCE_DIR) + "/src/";
  std::vector<std::string> seeing;
  size_t program_files = 0;
  for (const trovik::json::Value& entry : commands) {
    const std::string file = entry.value("file", "");
    if (file.rfind(src, 0) != 0) continue;
    ++program_files;
    if (entry.value("command", "").find("TROVIK_VERSION") != std::string::npos) {
      seeing.push_back(file.substr(src.size()));
    }
  }
  EXPECT_GT(program_files, 100u);
  EXPECT_EQ(seeing, std::vector<std::string>{"buildinfo/buildinfo.cc"});
}
