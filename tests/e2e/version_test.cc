#include <gtest/gtest.h>

#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace version_cases {

TEST(Version, PrintsVersionLine) {
  RunResult r = RunTrovik({.args = {"--version"}});
  EXPECT_EQ(r.out, "trovik 0.10.50\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace version_cases
}  // namespace
}  // namespace trovik::testing
