#include "cli/helpers.h"

#include <cmath>
#include <ostream>
#include <utility>

#include "cmdline/flags.h"
#include "text/integer.h"

namespace trovik::cli {

// ---- Request-body values ----

void SetOptionalIntField(json::Value& body, std::string_view flag, std::string_view key,
                         std::string_view text) {
  if (text.empty()) return;
  const std::optional<int64_t> value = text::ParseInt64(text);
  if (!value) throw Error(text::Sprintf("invalid --%s %q: must be an integer", flag, text));
  body[std::string(key)] = *value;
}

json::Value NilIfNotPositive(int64_t value) { return value > 0 ? json::Value(value) : nullptr; }

json::Value NilIfEmpty(std::string_view text) {
  return text.empty() ? json::Value(nullptr) : json::Value(std::string(text));
}

std::optional<json::Value> ParseJSONFlag(std::string_view flag, std::string_view text) {
  if (text.empty()) return std::nullopt;
  json::Value value;
  try {
    value = json::Parse(text);
  } catch (const Error& e) {
    throw Error(text::Sprintf("--%s: invalid JSON: %w", flag, e));
  }
  if (value.is_null()) return std::nullopt;
  return value;
}

// ---- List flags ----

std::vector<std::string> ParseStringSliceCSV(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    const size_t comma = text.find(',');
    std::string_view part = text::TrimSpace(text.substr(0, comma));
    if (!part.empty()) parts.emplace_back(part);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

std::vector<std::string> SanitizeStringSlice(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const std::string& v : values) {
    std::string_view trimmed = text::TrimSpace(v);
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

// ---- Output ----

namespace internal {

void WriteConfirmation(const RunState& run, const std::string& text) {
  run.out() << text;
  run.out().flush();
  if (!run.out()) throw Error("writing output: write failed");
}

void PrintDeletionObject(const RunState& run, std::string_view id, const json::Value& extra) {
  json::Value object = json::Value::object();
  object["deleted"] = true;
  object["id"] = std::string(id);
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) object[key] = value;
  }
  run.Printer().PrintOne(object);
}

}  // namespace internal

void PrintReorder(const RunState& run, const std::vector<std::string>& ids) {
  if (run.HumanMode()) {
    internal::WriteConfirmation(run, "Reordered.\n");
    return;
  }
  json::Value object = json::Value::object();
  object["reordered"] = true;
  object["ids"] = json::Value::array();
  for (const std::string& id : ids) object["ids"].push_back(id);
  run.Printer().PrintOne(object);
}

// ---- Checks ----

void ValidateEnum(std::string_view label, std::string_view value, api::ValueList allowed) {
  if (value.empty() || api::Contains(allowed, value)) return;
  throw Error(text::Sprintf("invalid %s %q (valid: %s)", label, value, api::JoinValues(allowed)));
}

void ValidateCoordinateFlag(const cmdline::Command& command, std::string_view flag, double value,
                            double min, double max) {
  if (!command.Changed(flag)) return;
  // Written so that NaN, which compares false with everything, fails.
  if (value >= min && value <= max) return;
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
  if (command.Changed("lat") == command.Changed("lng")) return;
  throw Error(
      "--lat and --lng must be set together: a coordinate needs both halves (a half-set pair "
      "stores a pin at an incomplete location)");
}

void ValidateAltitudeBand(const cmdline::Command& command, int64_t min, int64_t max) {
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
  ValidateEnum("beacon distance", distance, api::BeaconDistances);
}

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
  if (!carries(kBlocks[0]) && !carries(kBlocks[1])) return;
  const json::Value stored = read_stored();
  for (std::string_view block : kBlocks) {
    if (!carries(block)) continue;
    const std::string key(block);
    const json::Value none;
    const json::Value& old = stored.is_object() && stored.contains(key) ? stored[key] : none;
    body[key] = MergeGPSSettings(old, body[key]);
  }
}

// ---- Command building ----

void RegisterEnumFlag(cmdline::Command& command, std::string_view flag,
                      std::vector<std::string> values) {
  // A flag that cannot take a completer simply keeps completing file names.
  command.RegisterFlagCompletion(flag, cmdline::FixedValues(std::move(values)));
}

void RegisterEnumFlag(cmdline::Command& command, std::string_view flag, api::ValueList values) {
  RegisterEnumFlag(command, flag, std::vector<std::string>(values.begin(), values.end()));
}

std::unique_ptr<cmdline::Command> NewAppearsInCmd(RunState& run, std::string_view noun,
                                                  std::string_view group_word,
                                                  AppearsInFunc operation,
                                                  cmdline::Completer completer) {
  const std::string n(noun), g(group_word);
  return std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "appears-in <id>",
      .short_help = "Show every place this " + n + " is referenced",
      .example = "  # Show all collections, screens, app tabs, badges, etc. that reference this " +
                 n + "\n  trovik " + g +
                 " appears-in 42\n\n  # Pull just one slice (e.g. the linking collections)\n"
                 "  trovik " +
                 g +
                 " appears-in 42 --jq '.collections'\n\n  # Count how many screens reference it\n"
                 "  trovik " +
                 g + " appears-in 42 --jq '.screens | length'",
      .args = cmdline::ExactArgs(1),
      .run =
          [&run, operation = std::move(operation)](cmdline::Command&,
                                                   const std::vector<std::string>& args) {
            run.Printer().PrintOne(operation(run.Client(), args[0]));
          },
      .complete = std::move(completer),
  });
}

}  // namespace trovik::cli
