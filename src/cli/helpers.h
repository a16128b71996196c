// Checks of flag values shared by the command groups, and the stored-settings merge of updates
// that carry geofence blocks.
//
// None keeps state. Checks throw trovik::Error with the message to show and change nothing; a
// command calls them in its own order before any request, so the first failure is the one
// reported.
//
//   ValidateEnum("tour mode", f.Text("tour-mode"), kTourModes);
//   ValidateLatLng(command, f.Float("lat"), f.Float("lng"));
//   RequirePositiveIntFlag("item-id", f.Int("item-id"));
//
// Failure texts:
//   invalid <label> "<value>" (valid: a, b, c)
//   --<flag> is required
//   --<flag> must not be empty
//   --<flag> must be between <min> and <max>; got <value>
//   --<flag> must be a positive integer
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "api/values.h"
#include "cmdline/command.h"
#include "json/json.h"

namespace trovik::cli {

// An empty value passes, and so does an exact (case-sensitive) member of allowed. Otherwise
// throws "invalid <label> "<value>" (valid: a, b, c)"; the label is worded by the caller
// ("tour mode", "--linked-type").
void ValidateEnum(std::string_view label, std::string_view value, api::ValueList allowed);

// ---- Texts that must be there ----

// Throws "--<flag> is required" when the value is empty.
void RequireNotEmpty(std::string_view flag, std::string_view value);

// Throws "--<flag> must not be empty" when the value is empty or blank (the value is sent as
// typed, blanks around it included).
void RequireNotBlank(std::string_view flag, std::string_view value);

// An update's check of its built body: the name, when the body holds it (--name was given), is
// not blank (RequireNotBlank).
void RequireSentNameNotBlank(const json::Value& body);

// ---- IDs given as flags ----

// Throws "--<flag> must be a positive integer" unless value is above 0 (an ID flag declared as
// text: PositiveIntegerText of value_checks.h).
void RequirePositiveIntFlag(std::string_view flag, int64_t value);

// ---- Coordinates ----

// Only when the flag was given on the command line: the value must lie within [min, max]
// (NaN never does). Throws "--<flag> must be between <min> and <max>; got <value>" (%g).
void ValidateCoordinateFlag(const cmdline::Command& command, std::string_view flag, double value,
                            double min, double max);
// ValidateCoordinateFlag within -90..90 and -180..180.
void ValidateLatFlag(const cmdline::Command& command, std::string_view flag, double value);
void ValidateLngFlag(const cmdline::Command& command, std::string_view flag, double value);

// --lat, then --lng, each only when given.
void ValidateLatLng(const cmdline::Command& command, double lat, double lng);
// --geofence-lat, then --geofence-lng, each only when given.
void ValidateGeofenceLatLng(const cmdline::Command& command, double lat, double lng);
// --lat and --lng are given together or not at all.
void ValidateLatLngTogether(const cmdline::Command& command);
// When both --altitude-min and --altitude-max are given, min <= max.
void ValidateAltitudeBand(const cmdline::Command& command, int64_t min, int64_t max);

// ---- Geofences (the flags themselves: geofence.h) ----

// The geofence modes of collection items and linked items.
inline constexpr std::array<std::string_view, 3> kGeofenceModes = {"off", "gps", "beacon"};

// An empty mode passes; otherwise it must be one of kGeofenceModes.
// Throws "invalid geofence mode "<mode>" (valid: off, gps, beacon)".
void ValidateGeofenceMode(std::string_view mode);

// ValidateEnum("beacon distance", distance, api::kBeaconDistances).
void ValidateBeaconDistance(std::string_view distance);

// A new object: the members of stored (when it is an object; anything else counts as empty)
// with the members of updates laid over it. A null update replaces the stored value with null;
// keys are never removed. Used for "gps_settings" and "beacon_settings", so an update sends
// back the keys the user did not give.
json::Value MergeGPSSettings(const json::Value& stored, const json::Value& updates);

// For an update whose body carries a "gps_settings" or "beacon_settings" block: reads the
// stored object once with read_stored and lays each block of the body over the stored block
// (MergeGPSSettings), because the platform replaces a block as a whole. A body without blocks
// reads nothing.
void MergeStoredSettingsBlocks(json::Value& body, const std::function<json::Value()>& read_stored);

}  // namespace trovik::cli
