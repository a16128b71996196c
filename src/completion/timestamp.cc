/*
 * Converts between Time instants and the RFC 3339 text stored as a cache file's fetch time.
 * FormatRFC3339 splits an instant into floored whole seconds and a non-negative nanosecond
 * remainder, renders the seconds in the local zone through localtime_r, and appends the trimmed
 * fraction and the zone offset. ParseRFC3339 walks one shared position through the text with
 * Digits and Expect, refusing any deviation from the fixed layout, then turns the calendar date
 * and offset into seconds since 1970. The zero time yields nothing, and instants beyond what Time
 * holds are clamped.
 */
#include "completion/timestamp.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <limits>

#include "base/error.h"
#include "text/format.h"

namespace trovik::completion {
namespace {

using std::chrono::days;
using std::chrono::duration_cast;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Seconds from 1970-01-01T00:00:00Z to 0001-01-01T00:00:00Z, the zero time.
constexpr int64_t kZeroTimeSeconds = -62135596800;

// Reads exactly n decimal digits at text[*pos].
bool Digits(std::string_view text, size_t* pos, size_t n, int* out) {
  // The bounds check comes first so a short text fails instead of reading past its end; the
  // position moves only after all n digits are read.
  if (*pos + n > text.size()) return false;
  int value = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[*pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *pos += n;
  *out = value;
  return true;
}

bool Expect(std::string_view text, size_t* pos, char c) {
  if (*pos >= text.size() || text[*pos] != c) return false;
  ++*pos;
  return true;
}

}  // namespace

std::string FormatRFC3339(Time t) {
  auto since_epoch = t.time_since_epoch();
  auto secs = duration_cast<seconds>(since_epoch);
  // duration_cast truncates toward zero: for -1.5 s it gives -1 s, which is above -1.5 s, so it
  // steps to -2 s, leaving nanos at 500000000 rather than a negative remainder.
  if (secs > since_epoch) secs -= seconds(1);  // floor for instants before 1970
  int64_t nanos = (since_epoch - secs).count();

  time_t whole = static_cast<time_t>(secs.count());
  struct tm local {};
  localtime_r(&whole, &local);

  char date[64];
  std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string out = date;

  if (nanos != 0) {
    char fraction[16];
    // Zero-padded to nine digits and then trimmed: 250000000 nanoseconds prints "250000000",
    // trimmed to "25", giving ".25".
    std::snprintf(fraction, sizeof fraction, "%09lld", static_cast<long long>(nanos));
    std::string digits = fraction;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }

  // tm_gmtoff is seconds east of UTC, so 7200 prints "+02:00"; seconds below a whole minute are
  // dropped.
  long offset = local.tm_gmtoff;
  if (offset == 0) {
    out += 'Z';
  } else {
    char zone[16];
    char sign = offset < 0 ? '-' : '+';
    // Zone offsets stay within a day.
    int abs_minutes = static_cast<int>(((offset < 0 ? -offset : offset) / 60) % (24 * 60));
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", sign, abs_minutes / 60, abs_minutes % 60);
    out += zone;
  }
  return out;
}

std::optional<Time> ParseRFC3339(std::string_view text) {
  auto fail = [&]() -> Error {
    return Error(text::Sprintf("parsing time %q: not an RFC 3339 date-time", text));
  };
  size_t pos = 0;
  int year, month, day, hour, minute, second;
  // Every field has a fixed width, so "2024-5-01T..." fails at the month, and the chain stops at
  // the first failure.
  if (!Digits(text, &pos, 4, &year) || !Expect(text, &pos, '-') ||
      !Digits(text, &pos, 2, &month) || !Expect(text, &pos, '-') ||
      !Digits(text, &pos, 2, &day) || !Expect(text, &pos, 'T') ||
      !Digits(text, &pos, 2, &hour) || !Expect(text, &pos, ':') ||
      !Digits(text, &pos, 2, &minute) || !Expect(text, &pos, ':') ||
      !Digits(text, &pos, 2, &second)) {
    throw fail();
  }
  std::chrono::year_month_day date{std::chrono::year(year),
                                   std::chrono::month(static_cast<unsigned>(month)),
                                   std::chrono::day(static_cast<unsigned>(day))};
  // date.ok() refuses days such as February 30, and a leap second of 60 is refused too.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) throw fail();

  int64_t nanos = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    size_t start = pos;
    int64_t scale = 100000000;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // ".25" adds 2*100000000 + 5*10000000 = 250000000; after the ninth digit scale is 0, so
      // further digits add nothing.
      nanos += (text[pos] - '0') * scale;  // digits beyond the ninth are cut off
      scale /= 10;
      ++pos;
    }
    // A dot with no digit after it is refused.
    if (pos == start) throw fail();
  }

  int64_t offset_seconds = 0;
  if (pos < text.size() && text[pos] == 'Z') {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int zone_hours, zone_minutes;
    if (!Digits(text, &pos, 2, &zone_hours) || !Expect(text, &pos, ':') ||
        !Digits(text, &pos, 2, &zone_minutes) || zone_hours > 23 || zone_minutes > 59) {
      throw fail();
    }
    // "+02:00" gives 7200, subtracted below to reach UTC.
    offset_seconds = sign * (zone_hours * 3600 + zone_minutes * 60);
  } else {
    throw fail();
  }
  if (pos != text.size()) throw fail();

  int64_t day_count = std::chrono::sys_days(date).time_since_epoch().count();
  // 1970-01-02T00:00:00+01:00 gives day_count 1, so 86400 - 3600 = 82800.
  int64_t secs = day_count * 86400 + hour * 3600 + minute * 60 + second - offset_seconds;
  // Compared after the offset is applied, so "0001-01-01T01:00:00+01:00" is the zero time as well;
  // any fraction makes it a real instant.
  if (secs == kZeroTimeSeconds && nanos == 0) return std::nullopt;

  // A Time counts nanoseconds in 64 bits (about the years 1678 to 2262).
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / 1000000000 - 1;
  // Clamping before the multiplication keeps secs * 1000000000 + nanos from overflowing 64 bits.
  if (secs > kMaxSeconds) return Time::max();
  if (secs < -kMaxSeconds) return Time::min();
  return Time(nanoseconds(secs * 1000000000 + nanos));
}

}  // namespace trovik::completion
