/*
 * Client-side body checks that throw Error with a message naming the field and the rule.
 * NumericField and Member read a member only from a JSON object, so each body check passes when
 * the body is not an object or the member is absent, and the numeric checks also pass when the
 * member is not a number. Range and order tests are written as negated conditions, so NaN fails
 * them. ParseDate both checks that a date exists in the calendar and supplies the Date values that
 * the valid_from/valid_to order check compares. Each public check throws at its first failing
 * rule, in the order its statements run.
 */
#include "api/validators.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "api/values.h"
#include "base/error.h"
#include "text/format.h"
#include "text/hex.h"

namespace trovik::api {
namespace {

// The field's value as a double when it is present and a JSON number.
std::optional<double> NumericField(const json::Value& body, const char* key) {
  // A non-object body yields no value, so every body check built on this helper passes on arrays,
  // strings or null.
  if (!body.is_object()) return std::nullopt;
  const auto it = body.find(key);
  if (it == body.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Written as !(inside) so that NaN fails too.
bool Within(double v, double min, double max) { return v >= min && v <= max; }

void CheckRange(const json::Value& object, const char* key, double min, double max) {
  const std::optional<double> v = NumericField(object, key);
  if (v && !Within(*v, min, max)) {
    // A lat of 91 fails here and ends the check, so the keys after it are not looked at.
    throw Error(text::Sprintf("%s must be between %g and %g; got %g", key, min, max, *v));
  }
}

void CheckCoordinates(const json::Value& object) {
  // The order only decides which message wins: a body with both a bad lat and a bad lng reports
  // lat.
  CheckRange(object, "lat", -90, 90);
  CheckRange(object, "geofence_lat", -90, 90);
  CheckRange(object, "lng", -180, 180);
  CheckRange(object, "geofence_lng", -180, 180);
}

const json::Value* Member(const json::Value& body, const char* key) {
  if (!body.is_object()) return nullptr;
  const auto it = body.find(key);
  return it == body.end() ? nullptr : &*it;
}

struct Date {
  int year, month, day;
  // std::tie compares year, then month, then day, so (2026,1,31) > (2026,1,5).
  auto Tuple() const { return std::tie(year, month, day); }
};

// The Gregorian rule: 2024 and 2000 are leap years, but 2100 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1..12; ParseDate checks this before calling.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Exactly YYYY-MM-DD with a day that exists in its month.
std::optional<Date> ParseDate(std::string_view s) {
  // A length of 10 with dashes at positions 4 and 7 fixes the layout, so no sign, space or
  // trailing text can pass.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto digits = [&](size_t pos, size_t n) -> std::optional<int> {
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      // The digits build up in decimal: "2026" gives 2, 20, 202, 2026.
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  const auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  // The short-circuit order keeps a month outside 1..12 away from DaysIn; "2100-02-29" is refused
  // because 2100 has only 28 days in February.
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > DaysIn(*y, *m)) return std::nullopt;
  return Date{*y, *m, *d};
}

// A non-empty text must be a date; anything else (missing, null, other kinds, "") is no date.
std::optional<Date> CodeDateField(const json::Value& body, const char* key) {
  const json::Value* v = Member(body, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  const std::string& s = v->get_ref<const std::string&>();
  // An empty text counts as no date, like a missing field, so it never throws.
  if (s.empty()) return std::nullopt;
  std::optional<Date> date = ParseDate(s);
  // Unlike the numeric checks, a non-empty text that is not a date is refused here instead of
  // being left to the server.
  if (!date) {
    throw Error(
        text::Sprintf("%s must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got %q", key, s));
  }
  return date;
}

std::string FormatDate(const Date& d) {
  char buf[16];
  // Parsed years have at most four digits, so the output is always ten characters and fits in buf.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace

void ValidateCoordinateFields(const json::Value& body) {
  if (!body.is_object()) return;
  CheckCoordinates(body);
  // The same four coordinate keys are checked again inside each nested object.
  for (const char* nested : {"gps_settings", "settings"}) {
    const json::Value* v = Member(body, nested);
    if (v != nullptr && v->is_object()) CheckCoordinates(*v);
  }
}

void ValidateAltitudeBandFields(const json::Value& body) {
  const json::Value* gps = Member(body, "gps_settings");
  if (gps == nullptr || !gps->is_object()) return;
  const auto min = NumericField(*gps, "altitude_min");
  const auto max = NumericField(*gps, "altitude_max");
  if (min && max && !(*min <= *max)) {
    throw Error(text::Sprintf(
        "altitude_min must be <= altitude_max: an altitude band where min exceeds max is "
        "impossible (got %g > %g)",
        *min, *max));
  }
}

void ValidateTourLengthFields(const json::Value& body) {
  const auto min = NumericField(body, "length_min");
  const auto max = NumericField(body, "length_max");
  // The test is !(x >= 0) so that NaN is refused too, not only negative values.
  if (min && !(*min >= 0)) {
    throw Error(text::Sprintf(
        "length_min must be >= 0 (a tour length in minutes cannot be negative); got %g", *min));
  }
  if (max && !(*max >= 0)) {
    throw Error(text::Sprintf(
        "length_max must be >= 0 (a tour length in minutes cannot be negative); got %g", *max));
  }
  // This runs after both sign checks, so a negative bound reports its own message first.
  if (min && max && !(*min <= *max)) {
    throw Error(text::Sprintf(
        "length_min must be <= length_max: a tour length range where min exceeds max is "
        "impossible (got %g > %g)",
        *min, *max));
  }
}

void ValidateCodeValidityFields(const json::Value& body) {
  if (!body.is_object()) return;
  const std::optional<Date> from = CodeDateField(body, "valid_from");
  const std::optional<Date> to = CodeDateField(body, "valid_to");
  // Both dates are already validated; equal dates pass, since only a strictly later valid_from
  // fails.
  if (from && to && from->Tuple() > to->Tuple()) {
    throw Error(text::Sprintf(
        "valid_from must be on or before valid_to: a code with valid_from after valid_to is "
        "never valid (got %s to %s)",
        FormatDate(*from), FormatDate(*to)));
  }
}

bool IsCalendarDate(std::string_view text) { return ParseDate(text).has_value(); }

void ValidateMaxAttemptsFields(const json::Value& body) {
  const auto v = NumericField(body, "max_attempts");
  // 0, negative values and NaN fail.
  if (v && !(*v >= 1)) {
    throw Error(text::Sprintf(
        "max_attempts must be >= 1 (number of attempts allowed; there is no unlimited "
        "sentinel); got %g",
        *v));
  }
}

void ValidateStartLocationFields(const json::Value& body) {
  const auto v = NumericField(body, "start_location");
  // The bounds are inclusive: 0 and 100 pass, while 100.5 fails.
  if (v && !Within(*v, 0, 100)) {
    throw Error(text::Sprintf(
        "start_location must be between 0 and 100 (an image_slider position is a percentage); "
        "got %g",
        *v));
  }
}

void ValidateSoundtrackUploadedFileIDFields(const json::Value& body) {
  const auto v = NumericField(body, "soundtrack_uploaded_file_id");
  // Only a number reaches this test, so null stays allowed for clearing.
  if (v && !(*v >= 1)) {
    throw Error(
        "soundtrack_uploaded_file_id must be a positive integer (uploaded file id 0 does not "
        "exist); pass null to clear");
  }
}

void ValidateMediaType(std::string_view type) {
  // The match is exact and case-sensitive: "Image" fails.
  if (Contains(kMediaTypes, type)) return;
  throw Error(text::Sprintf("invalid media type %q (valid: %s)", type, JoinValues(kMediaTypes)));
}

bool LooksLikeAPIKey(std::string_view text) {
  const std::string_view s = text::TrimSpace(text);
  // The length is counted after trimming, so white space around the key neither helps nor hurts.
  if (s.size() < 32) return false;
  return std::all_of(s.begin(), s.end(), text::IsHexDigit);
}

}  // namespace trovik::api
