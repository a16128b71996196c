#include "buildinfo/buildinfo.h"

#include <gtest/gtest.h>

#include <string_view>

// tests/CMakeLists.txt passes the version the build was configured with.
#ifndef TROVIK_VERSION
#error "tests/CMakeLists.txt passes TROVIK_VERSION to the buildinfo tests"
#endif

// The program reports the configured version, not the fallback of a build that lost it.
TEST(BuildInfo, VersionIsTheConfiguredOne) {
  EXPECT_FALSE(trovik::buildinfo::Version().empty());
  EXPECT_EQ(trovik::buildinfo::Version(), std::string_view(TROVIK_VERSION));
}
