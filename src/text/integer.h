// Decimal integer texts: an optional sign and decimal digits only (no spaces, base prefixes
// or separators), within the 64-bit range. IDs, integer flags and integer arguments all read
// integers this way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trovik::text {

// The value of a decimal integer text, or nullopt when it is not one or does not fit 64 bits.
std::optional<int64_t> ParseInt64(std::string_view text);

}  // namespace trovik::text
