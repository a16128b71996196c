// RFC 3339 date-time texts for the completion cache's "fetched_at".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace trovik::completion {

using Clock = std::chrono::system_clock;
using Time = std::chrono::time_point<Clock, std::chrono::nanoseconds>;

// "2024-05-01T14:03:07.25+02:00": the time in the local zone (as TZ sets it), the fraction of
// a second with up to nine digits and its trailing zeros dropped (none when it is zero), and
// the zone as "Z" for offset zero, else a sign and hours:minutes.
std::string FormatRFC3339(Time t);

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)". Returns the instant, or nothing for
// the zero time "0001-01-01T00:00:00Z" (in any zone spelling of that instant). Instants
// outside the range a Time can hold are clamped to its ends. Throws trovik::Error for a text
// that is not such a date-time.
std::optional<Time> ParseRFC3339(std::string_view text);

}  // namespace trovik::completion
