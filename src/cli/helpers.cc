/*
 * Implements the shared flag checks and the stored-settings merge. Each check either returns
 * quietly or throws Error with a message built by text::Sprintf. MergeStoredSettingsBlocks reads
 * stored state through the caller's callback only when the body needs it, and merges each block
 * with MergeGPSSettings.
 */
#include "cli/helpers.h"

#include <cmath>
#include <utility>

#include "base/error.h"
#include "cmdline/flags.h"
#include "text/format.h"

namespace trovik::cli {

// ---- Checks ----

void ValidateEnum(std::string_view label, std::string_view value, api::ValueList allowed) {
  // The empty test runs first, so an unset text flag never reaches the lookup in allowed.
  if (value.empty() || api::Contains(allowed, value)) return;
  throw Error(text::Sprintf("invalid %s %q (valid: %s)", label, value, api::JoinValues(allowed)));
}

void RequireNotEmpty(std::string_view flag, std::string_view value) {
  if (value.empty()) throw Error(text::Sprintf("--%s is required", flag));
}

void RequireNotBlank(std::string_view flag, std::string_view value) {
  if (text::TrimSpace(value).empty()) throw Error(text::Sprintf("--%s must not be empty", flag));
}

void RequireSentNameNotBlank(const json::Value& body) {
  // The name is trimmed only for the test. For example, "  " trims to empty and throws, while "
  // Gate " passes and is still sent with its blanks.
  if (body.contains("name")) RequireNotBlank("name", body["name"].get<std::string>());
}

void RequirePositiveIntFlag(std::string_view flag, int64_t value) {
  // Zero is refused along with negatives, so an ID flag left at a zero default fails here.
  if (value <= 0) throw Error(text::Sprintf("--%s must be a positive integer", flag));
}

void ValidateCoordinateFlag(const cmdline::Command& command, std::string_view flag, double value,
                            double min, double max) {
  // A flag that was not given holds its default, and that default is never range-checked.
  if (!command.Changed(flag)) return;
  // Written so that NaN, which compares false with everything, fails.
  if (value >= min && value <= max) return;
  // With %g, min -90, max 90 and value 91.5, this prints "must be between -90 and 90; got 91.5".
  throw Error(text::Sprintf("--%s must be between %g and %g; got %g", flag, min, max, value));
}

void ValidateLatFlag(const cmdline::Command& command, std::string_view flag, double value) {
  ValidateCoordinateFlag(command, flag, value, -90, 90);
}

void ValidateLngFlag(const cmdline::Command& command, std::string_view flag, double value) {
  ValidateCoordinateFlag(command, flag, value, -180, 180);
}

void ValidateLatLng(const cmdline::Command& command, double lat, double lng) {
  ValidateLatFlag(command, "lat", lat);
  ValidateLngFlag(command, "lng", lng);
}

void ValidateGeofenceLatLng(const cmdline::Command& command, double lat, double lng) {
  ValidateLatFlag(command, "geofence-lat", lat);
  ValidateLngFlag(command, "geofence-lng", lng);
}

void ValidateLatLngTogether(const cmdline::Command& command) {
  // Both flags given, or neither, passes. Only --lat gives true against false and throws.
  if (command.Changed("lat") == command.Changed("lng")) return;
  throw Error(
      "--lat and --lng must be set together: a coordinate needs both halves (a half-set pair "
      "stores a pin at an incomplete location)");
}

void ValidateAltitudeBand(const cmdline::Command& command, int64_t min, int64_t max) {
  // The check is skipped unless both bounds were given. For example, min 500 and max 200 both
  // given throws "(got 500 > 200)", while --altitude-min 500 alone passes.
  if (!command.Changed("altitude-min") || !command.Changed("altitude-max") || min <= max) return;
  throw Error(text::Sprintf(
      "--altitude-min must be <= --altitude-max: an altitude band where min exceeds max is "
      "impossible (got %d > %d)",
      min, max));
}

void ValidateGeofenceMode(std::string_view mode) {
  if (mode.empty() || api::Contains(kGeofenceModes, mode)) return;
  throw Error(
      text::Sprintf("invalid geofence mode %q (valid: %s)", mode, api::JoinValues(kGeofenceModes)));
}

void ValidateBeaconDistance(std::string_view distance) {
  ValidateEnum("beacon distance", distance, api::kBeaconDistances);
}

// Stored members are copied first, then the update's members. A key in both ends with the update's
// value: stored {"radius":50,"mode":"gps"} with updates {"radius":80} gives
// {"radius":80,"mode":"gps"}.
json::Value MergeGPSSettings(const json::Value& stored, const json::Value& updates) {
  json::Value merged = json::Value::object();
  if (stored.is_object()) {
    for (const auto& [key, value] : stored.items()) merged[key] = value;
  }
  if (updates.is_object()) {
    for (const auto& [key, value] : updates.items()) merged[key] = value;
  }
  return merged;
}

void MergeStoredSettingsBlocks(json::Value& body, const std::function<json::Value()>& read_stored) {
  static constexpr std::string_view kBlocks[] = {"gps_settings", "beacon_settings"};
  auto carries = [&body](std::string_view block) {
    const auto it = body.find(block);
    return it != body.end() && it->is_object();
  };
  // The callback runs only when at least one block is an object. A block that is present but not
  // an object, such as null, triggers no read, is not merged and is sent as given.
  if (!carries(kBlocks[0]) && !carries(kBlocks[1])) return;
  const json::Value stored = read_stored();
  for (std::string_view block : kBlocks) {
    if (!carries(block)) continue;
    const std::string key(block);
    const json::Value none;
    // When the stored value is not an object or lacks this block, the merge starts from the
    // default value "none".
    const json::Value& old = stored.is_object() && stored.contains(key) ? stored[key] : none;
    // body[key] is read as the update before it is overwritten with the merged object.
    body[key] = MergeGPSSettings(old, body[key]);
  }
}

}  // namespace trovik::cli
