// Client-side checks of request bodies and of single values, run by the create and update
// operations before anything is sent, so a value the platform would store but that can never
// make sense (a latitude of 91, a negative tour length, a code valid from after its end) is
// refused with a message that names the field and the rule. The command line and the MCP
// tools share them because both call the same api operations.
//
// Every body check takes the body as a generic JSON value; a null or non-object body passes.
// A check applies only to a field that is present and a JSON number: a missing field, a null
// (which clears the field) or a value of another kind - a numeric string included - is left
// for the server to judge. Bounds are inclusive; NaN fails every range check. Failures throw
// Error with the message alone; the checks never change the body.
#pragma once

#include <string_view>

#include "json/json.h"

namespace trovik::api {

// "lat"/"geofence_lat" within -90..90 and "lng"/"geofence_lng" within -180..180, at the top
// level, then inside "gps_settings", then inside "settings" (each only when an object).
void ValidateCoordinateFields(const json::Value& body);

// "gps_settings"."altitude_min" not above "gps_settings"."altitude_max".
void ValidateAltitudeBandFields(const json::Value& body);

// "length_min" and "length_max" not negative, and the minimum not above the maximum.
void ValidateTourLengthFields(const json::Value& body);

// "valid_from" and "valid_to" are YYYY-MM-DD dates when non-empty texts, in order.
void ValidateCodeValidityFields(const json::Value& body);

// Whether the text is exactly a calendar date written YYYY-MM-DD (four digits of year, two of
// month 01..12, two of a day the month has in that year; nothing before or after). Two such
// texts compare as their dates do.
bool IsCalendarDate(std::string_view text);

// "max_attempts" at least 1.
void ValidateMaxAttemptsFields(const json::Value& body);

// "start_location" within 0..100 (a percentage).
void ValidateStartLocationFields(const json::Value& body);

// "soundtrack_uploaded_file_id" at least 1 when a number (null clears the soundtrack).
void ValidateSoundtrackUploadedFileIDFields(const json::Value& body);

// The media type of a new media item: exactly one of kMediaTypes.
void ValidateMediaType(std::string_view type);

// Whether a text (trimmed of white space) looks like an API key: 32 or more hexadecimal
// digits and nothing else. Informational only; nothing is refused on it.
bool LooksLikeAPIKey(std::string_view text);

}  // namespace trovik::api
