// ASCII letter case: only A-Z and a-z change, so UTF-8 text and other bytes pass through.
#include "text/ascii.h"

#include <gtest/gtest.h>

namespace trovik::text {
namespace {

TEST(Ascii, OnlyASCIILettersChangeCase) {
  EXPECT_EQ(AsciiLower("Project::App-42_Z"), "project::app-42_z");
  EXPECT_EQ(AsciiUpper("desc é [a-z]"), "DESC é [A-Z]");
  EXPECT_EQ(AsciiLower("ÉCOLE\xff@[`{"), "École\xff@[`{");  // bytes around the letter ranges stay
  EXPECT_TRUE(EqualFoldAscii("NaN", "nan"));
  EXPECT_FALSE(EqualFoldAscii("É", "é"));
  EXPECT_FALSE(EqualFoldAscii("inf", "infinity"));
}

}  // namespace
}  // namespace trovik::text
