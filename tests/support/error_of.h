// The message of the error a call throws, for tables of checks:
//
//   EXPECT_EQ(ErrorOf([&] { ValidateOneOf("direction", "", kDirections); }),
//             R"(invalid direction "" (valid: bidirectional, forward, backward))");
#pragma once

#include <string>

#include "base/error.h"

namespace trovik::testing {

// The message of the trovik::Error fn throws, or "" when it passes.
template <class F>
std::string ErrorOf(F&& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.message();
  }
  return "";
}

}  // namespace trovik::testing
