// Errno texts in the case of trovik's messages.
#include "base/errno_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace trovik {
namespace {

TEST(ErrnoText, FirstLetterLoweredUnlessAnAcronym) {
  const struct {
    int err;
    const char* want;
  } cases[] = {
      {ENOENT, "no such file or directory"},
      {EACCES, "permission denied"},
      {EIO, "input/output error"},
      {99999, "unknown error 99999"},
      {EDOTDOT, "RFS specific error"},  // two capitals: an acronym stays
  };
  for (const auto& c : cases) EXPECT_EQ(ErrnoText(c.err), c.want) << c.err;
}

}  // namespace
}  // namespace trovik
