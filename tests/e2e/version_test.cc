#include <gtest/gtest.h>

#include "selfupdate/version.h"
#include "support/run_trovik.h"
#include "support/versions.h"

namespace trovik::testing {
namespace {
namespace version_cases {

TEST(Version, PrintsVersionLine) {
  RunResult r = RunTrovik({.args = {"--version"}});
  EXPECT_EQ(r.out, "trovik " + BuiltVersion() + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// The update and doctor tests expect a release build, and take the fixed test releases for
// older and newer than it.
TEST(Version, TestReleasesLieEitherSideOfTheBuild) {
  ASSERT_TRUE(selfupdate::IsReleaseVersion(BuiltVersion()))
      << BuiltVersion() << ": the tests expect a release version; configure a development "
      << "version in a build folder of its own (cmake -B build-dev ... -DTROVIK_VERSION=...)";
  EXPECT_EQ(selfupdate::CompareVersions(kOlderRelease, BuiltVersion()).order, -1);
  EXPECT_EQ(selfupdate::CompareVersions(kNewerRelease, BuiltVersion()).order, 1);
}

}  // namespace version_cases
}  // namespace
}  // namespace trovik::testing
