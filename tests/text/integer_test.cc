/*
 * Checks ParseInt64 against a table of inputs: it should yield a value only for an optional sign
 * and ASCII decimal digits that fit in int64_t, and nullopt otherwise.
 */
#include "text/integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace trovik::text {
namespace {

TEST(ParseInt64, SignAndDecimalDigitsWithin64Bits) {
  const struct {
    const char* text;
    // nullopt means parsing must fail; both int64_t limits parse, while one past either limit
    // fails.
    std::optional<int64_t> want;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+7", 7},
      {"-12", -12},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"0x10", std::nullopt},
      {"1_000", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"١٢", std::nullopt},  // non-ASCII digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInt64(c.text), c.want) << c.text;
  }
}

}  // namespace
}  // namespace trovik::text
