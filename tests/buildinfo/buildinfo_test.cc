#include "buildinfo/buildinfo.h"

#include <gtest/gtest.h>

TEST(BuildInfo, VersionIsSet) { EXPECT_FALSE(trovik::buildinfo::Version().empty()); }
