/*
 * Table-drives the body validators along with the media-type, calendar-date and API-key checks.
 * Each body validator takes a parsed JSON body and throws an Error whose text names the field, the
 * rule and the offending value. The cases pin those exact texts, the order in which fields are
 * checked, which nesting levels are searched, and that values of other JSON types pass untouched.
 * Each case also confirms that validation leaves the body unchanged.
 */
#include "api/validators.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/error.h"
#include "json/json.h"

namespace trovik::api {
namespace {

using Check = void (*)(const json::Value&);

// Returns the thrown message or an empty string, so a passing body matches a case whose want is
// empty.
std::string Failure(Check check, const json::Value& body) {
  try {
    check(body);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

struct Case {
  const char* name;
  Check check;
  const char* body;
  const char* want;  // "" when the body passes
};

// Only the first violation is reported. Coordinates are searched at the top level, then in
// gps_settings, then in settings; latitudes come before longitudes, min before max, and valid_from
// before valid_to. Numeric strings, null and booleans are skipped rather than rejected, objects
// nested deeper are not searched, and numbers print in general form, so -1e7 shows as -1e+07.
const Case kCases[] = {
    // Coordinates: top level, then gps_settings, then settings; bounds included.
    {"lat 91", ValidateCoordinateFields, R"({"lat": 91})",
     "lat must be between -90 and 90; got 91"},
    {"lat in gps_settings", ValidateCoordinateFields, R"({"gps_settings": {"lat": 91}})",
     "lat must be between -90 and 90; got 91"},
    {"geofence_lng in settings", ValidateCoordinateFields,
     R"({"settings": {"geofence_lng": -180.5}})",
     "geofence_lng must be between -180 and 180; got -180.5"},
    {"geofence_lat", ValidateCoordinateFields, R"({"geofence_lat": -1e7})",
     "geofence_lat must be between -90 and 90; got -1e+07"},
    {"top level first", ValidateCoordinateFields, R"({"lng": 200, "gps_settings": {"lat": 95}})",
     "lng must be between -180 and 180; got 200"},
    {"latitudes before longitudes", ValidateCoordinateFields, R"({"lng": 200, "geofence_lat": 95})",
     "geofence_lat must be between -90 and 90; got 95"},
    {"bounds pass", ValidateCoordinateFields,
     R"({"lat": -90, "lng": 180, "geofence_lat": 90, "geofence_lng": -180})", ""},
    {"numeric string passes", ValidateCoordinateFields, R"({"lat": "91"})", ""},
    {"null passes", ValidateCoordinateFields, R"({"lat": null, "lng": true})", ""},
    {"settings not an object", ValidateCoordinateFields,
     R"({"settings": [{"lat": 91}], "gps_settings": "lat 91"})", ""},
    {"deeper nesting ignored", ValidateCoordinateFields,
     R"({"gps_settings": {"settings": {"lat": 91}}})", ""},
    {"absent body", ValidateCoordinateFields, "null", ""},

    // Altitude band: only inside gps_settings.
    {"altitude in gps_settings", ValidateAltitudeBandFields,
     R"({"gps_settings": {"altitude_min": 100, "altitude_max": 50}})",
     "altitude_min must be <= altitude_max: an altitude band where min exceeds max is "
     "impossible (got 100 > 50)"},
    {"altitude at top level", ValidateAltitudeBandFields,
     R"({"altitude_min": 100, "altitude_max": 50})", ""},
    {"altitude equal", ValidateAltitudeBandFields,
     R"({"gps_settings": {"altitude_min": 50, "altitude_max": 50}})", ""},
    {"altitude one side", ValidateAltitudeBandFields,
     R"({"gps_settings": {"altitude_min": 100, "altitude_max": null}})", ""},

    // Tour length.
    {"both negative: min first", ValidateTourLengthFields,
     R"({"length_min": -5, "length_max": -10})",
     "length_min must be >= 0 (a tour length in minutes cannot be negative); got -5"},
    {"max negative", ValidateTourLengthFields, R"({"length_max": -0.5})",
     "length_max must be >= 0 (a tour length in minutes cannot be negative); got -0.5"},
    {"range", ValidateTourLengthFields, R"({"length_min": 30, "length_max": 20})",
     "length_min must be <= length_max: a tour length range where min exceeds max is "
     "impossible (got 30 > 20)"},
    {"lengths pass", ValidateTourLengthFields, R"({"length_min": 0, "length_max": 0})", ""},

    // Code validity dates.
    {"no such day", ValidateCodeValidityFields, R"({"valid_from": "2026-02-30"})",
     "valid_from must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got \"2026-02-30\""},
    {"short parts", ValidateCodeValidityFields, R"({"valid_to": "2026-1-5"})",
     "valid_to must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got \"2026-1-5\""},
    {"time after date", ValidateCodeValidityFields, R"({"valid_to": "2026-01-05T00:00:00Z"})",
     "valid_to must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got "
     "\"2026-01-05T00:00:00Z\""},
    {"from checked before to", ValidateCodeValidityFields,
     R"({"valid_from": "x", "valid_to": "y"})",
     "valid_from must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got \"x\""},
    {"order", ValidateCodeValidityFields,
     R"({"valid_from": "2026-03-01", "valid_to": "2026-02-28"})",
     "valid_from must be on or before valid_to: a code with valid_from after valid_to is never "
     "valid (got 2026-03-01 to 2026-02-28)"},
    {"leap day", ValidateCodeValidityFields,
     R"({"valid_from": "2024-02-29", "valid_to": "2024-02-29"})", ""},
    {"not a leap year", ValidateCodeValidityFields, R"({"valid_from": "1900-02-29"})",
     "valid_from must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got \"1900-02-29\""},
    {"empty and other kinds pass", ValidateCodeValidityFields,
     R"({"valid_from": "", "valid_to": 20260101})", ""},

    // Single fields.
    {"max_attempts 0", ValidateMaxAttemptsFields, R"({"max_attempts": 0})",
     "max_attempts must be >= 1 (number of attempts allowed; there is no unlimited sentinel); "
     "got 0"},
    {"max_attempts 0.5", ValidateMaxAttemptsFields, R"({"max_attempts": 0.5})",
     "max_attempts must be >= 1 (number of attempts allowed; there is no unlimited sentinel); "
     "got 0.5"},
    {"max_attempts 1", ValidateMaxAttemptsFields, R"({"max_attempts": 1})", ""},
    {"max_attempts 1.5", ValidateMaxAttemptsFields, R"({"max_attempts": 1.5})", ""},
    {"start_location 100", ValidateStartLocationFields, R"({"start_location": 100})", ""},
    {"start_location 100.5", ValidateStartLocationFields, R"({"start_location": 100.5})",
     "start_location must be between 0 and 100 (an image_slider position is a percentage); "
     "got 100.5"},
    {"start_location -1", ValidateStartLocationFields, R"({"start_location": -1})",
     "start_location must be between 0 and 100 (an image_slider position is a percentage); "
     "got -1"},
    {"soundtrack 0", ValidateSoundtrackUploadedFileIDFields,
     R"({"soundtrack_uploaded_file_id": 0})",
     "soundtrack_uploaded_file_id must be a positive integer (uploaded file id 0 does not "
     "exist); pass null to clear"},
    {"soundtrack null", ValidateSoundtrackUploadedFileIDFields,
     R"({"soundtrack_uploaded_file_id": null})", ""},
    {"soundtrack 7", ValidateSoundtrackUploadedFileIDFields,
     R"({"soundtrack_uploaded_file_id": 7})", ""},
};

TEST(BodyValidatorsTest, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Parsing the text null yields a null body, which the coordinate check treats as nothing to
    // validate.
    const json::Value body = json::Parse(c.body);
    const json::Value before = body;
    EXPECT_EQ(Failure(c.check, body), c.want);
    // The body is copied before validation and compared afterwards, so a validator that rewrote or
    // dropped a field would fail here even with the right verdict.
    EXPECT_EQ(body, before);
  }
}

// NaN compares false against every bound, so each range check has to reject it in its own right.
// The bodies are built in code because JSON text cannot spell NaN, and the coordinate message
// prints the value as NaN.
TEST(BodyValidatorsTest, NaNFailsEveryRangeCheck) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto body = [&](const char* key) {
    json::Value v(json::Value::value_t::object);
    v[key] = nan;
    return v;
  };
  EXPECT_EQ(Failure(ValidateCoordinateFields, body("lat")),
            "lat must be between -90 and 90; got NaN");
  EXPECT_NE(Failure(ValidateTourLengthFields, body("length_min")), "");
  EXPECT_NE(Failure(ValidateMaxAttemptsFields, body("max_attempts")), "");
  EXPECT_NE(Failure(ValidateStartLocationFields, body("start_location")), "");
  EXPECT_NE(Failure(ValidateSoundtrackUploadedFileIDFields,
                    body("soundtrack_uploaded_file_id")),
            "");
  json::Value band(json::Value::value_t::object);
  // Pairing a NaN min with a max of 1 means the min-above-max comparison alone cannot fail, so
  // rejection has to come from the NaN itself.
  band["gps_settings"]["altitude_min"] = nan;
  band["gps_settings"]["altitude_max"] = 1;
  EXPECT_NE(Failure(ValidateAltitudeBandFields, band), "");
}

TEST(ValidateMediaTypeTest, ExactValuesOnly) {
  for (const char* ok : {"map", "image", "data"}) EXPECT_NO_THROW(ValidateMediaType(ok)) << ok;
  // Only exact lowercase values match. The message lists all nine accepted types in a fixed order,
  // so adding a type changes this expected text.
  const char* valid = "map, webpackage, animation, audio, image, video, webvideo, ar, data";
  for (const char* bad : {"Image", ""}) {
    try {
      ValidateMediaType(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("invalid media type \"") + bad + "\" (valid: " + valid + ")");
    }
  }
}

// A date must be four digits, a hyphen, two digits, a hyphen and two digits, and must name a real
// day. Months run from 1 to 12 and days stop at each month's length. A year divisible by 100 has
// February 29 only when it is also divisible by 400, and year zero counts. A sign, surrounding
// whitespace, a time part or another separator fails.
TEST(IsCalendarDateTest, ExactlyYearMonthDayOfARealDay) {
  for (const char* ok : {"2026-01-31", "2028-02-29", "2000-02-29", "0000-01-01", "9999-12-31"}) {
    EXPECT_TRUE(IsCalendarDate(ok)) << ok;
  }
  for (const char* bad : {"", "2026-02-29", "1900-02-29", "2026-04-31", "2026-00-10",
                          "2026-13-01", "2026-01-00", "2026-1-5", "26-01-05", "20260105",
                          " 2026-01-05", "2026-01-05 ", "2026-01-05T00:00:00Z", "+026-01-05",
                          "2026-0a-05", "2026/01/05"}) {
    EXPECT_FALSE(IsCalendarDate(bad)) << bad;
  }
}

// Surrounding whitespace is trimmed, and hex digits of either case count. Both 32 and 40 digits
// pass, while 31 digits, a non-hex character, an inner space or an empty string fail.
TEST(LooksLikeAPIKeyTest, Table) {
  const std::string hex32 = "0123456789abcdefABCDEF0123456789";
  EXPECT_TRUE(LooksLikeAPIKey(hex32));
  EXPECT_TRUE(LooksLikeAPIKey("  " + hex32 + "\n"));
  EXPECT_TRUE(LooksLikeAPIKey(hex32 + "abcdef01"));
  EXPECT_FALSE(LooksLikeAPIKey(hex32.substr(1)));
  EXPECT_FALSE(LooksLikeAPIKey(hex32 + "abcdef0g"));
  EXPECT_FALSE(LooksLikeAPIKey(hex32.substr(0, 16) + " " + hex32.substr(16)));
  EXPECT_FALSE(LooksLikeAPIKey(""));
}

}  // namespace
}  // namespace trovik::api
