/*
 * Parses an optional sign and decimal digits into int64_t, returning nullopt for empty, sign-only,
 * non-digit or out-of-range text.
 */
#include "text/integer.h"

#include <limits>

namespace trovik::text {

std::optional<int64_t> ParseInt64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate as a negative number: its range includes the magnitude of INT64_MIN.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Stops before value * 10 - digit would fall below INT64_MIN. "-9223372036854775808" fits, and
    // its positive form is refused at the kMin check.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == kMin) return std::nullopt;
  return -value;
}

}  // namespace trovik::text
