// Small helpers shared by the command groups: request-body values, list flags, the outputs of
// confirmations, deletes and reorders, JSON-valued flags, enumeration and coordinate checks,
// geofence settings, value completion and the "appears-in" sub-command.
//
// None keeps state. Checks throw trovik::Error with the message to show and change nothing;
// a command calls them in its own order before any request, so the first failure is the one
// reported.
//
//   json::Value body = json::Value::object();
//   SetOptionalIntField(body, "position", "position", opts.position);
//   ValidateEnum("--type", opts.type, api::CollectionTypes);
//   ValidateLatLng(cmd, opts.lat, opts.lng);
//   ...
//   api::DeleteCollection(run.Client(), id, api::LanguageQuery(run.flags.lang));
//   PrintDeletion(run, id, nullptr, "Deleted.");
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/values.h"
#include "cli/state.h"
#include "cmdline/command.h"
#include "json/json.h"
#include "text/format.h"

namespace trovik::cli {

// ---- Request-body values ----

// For an integer flag declared as text, so that "not given" and 0 differ: an empty text leaves
// the body alone; otherwise the text must be a decimal integer (optional sign, digits, 64-bit)
// and is stored under key. Throws "invalid --<flag> "<text>": must be an integer".
void SetOptionalIntField(json::Value& body, std::string_view flag, std::string_view key,
                         std::string_view text);

// The value when above 0, else JSON null (a reference flag given 0 clears the reference).
json::Value NilIfNotPositive(int64_t value);

// The text when not empty, else JSON null (clears an optional text).
json::Value NilIfEmpty(std::string_view text);

// The value of a "...-json" flag as any JSON value. Empty text and the JSON text null give no
// value. Throws "--<flag>: invalid JSON: <reader's message>".
std::optional<json::Value> ParseJSONFlag(std::string_view flag, std::string_view text);

// ---- List flags ----

// "a, ,b," -> {"a", "b"}: split at every ",", parts trimmed, empty parts dropped. Nothing left
// gives an empty list (sent as []), never an absent one. No quoting of commas.
std::vector<std::string> ParseStringSliceCSV(std::string_view text);

// The entries trimmed, empty ones dropped, order kept.
std::vector<std::string> SanitizeStringSlice(const std::vector<std::string>& values);

// ---- Output ----

namespace internal {
// The format filled with the arguments, with a line break added unless the format ends with one.
template <class... Args>
std::string ConfirmationText(std::string_view format, const Args&... args) {
  std::string text = text::Sprintf(format, args...);
  if (!format.ends_with('\n')) text += '\n';
  return text;
}
void WriteConfirmation(const RunState& run, const std::string& text);
void PrintDeletionObject(const RunState& run, std::string_view id, const json::Value& extra);
}  // namespace internal

// In human mode only: the format filled with the arguments (text::Sprintf verbs) on standard
// output, with a line break added unless the format already ends with one.
template <class... Args>
void PrintHumanConfirmation(const RunState& run, std::string_view format, const Args&... args) {
  if (run.HumanMode()) {
    internal::WriteConfirmation(run, internal::ConfirmationText(format, args...));
  }
}

// The result of a delete. Human mode: only the command's sentence ("Deleted.", "Removed.").
// Machine modes: {"deleted": true, "id": id} plus every member of `extra` (an object, or null
// for none; its members win over the two above), printed like any object.
template <class... Args>
void PrintDeletion(const RunState& run, std::string_view id, const json::Value& extra,
                   std::string_view format, const Args&... args) {
  if (run.HumanMode()) {
    internal::WriteConfirmation(run, internal::ConfirmationText(format, args...));
  } else {
    internal::PrintDeletionObject(run, id, extra);
  }
}

// The result of a reorder: "Reordered." for people, else {"reordered": true, "ids": [...]}
// with the IDs as texts in the given order.
void PrintReorder(const RunState& run, const std::vector<std::string>& ids);

// ---- Checks ----

// An empty value passes, and so does an exact (case-sensitive) member of allowed. Otherwise
// throws "invalid <label> "<value>" (valid: a, b, c)"; the label is worded by the caller
// ("tour mode", "--linked-type").
void ValidateEnum(std::string_view label, std::string_view value, api::ValueList allowed);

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

// The geofence modes of collection items and linked items.
inline constexpr std::array<std::string_view, 3> kGeofenceModes = {"off", "gps", "beacon"};

// An empty mode passes; otherwise it must be one of kGeofenceModes.
// Throws "invalid geofence mode "<mode>" (valid: off, gps, beacon)".
void ValidateGeofenceMode(std::string_view mode);

// ValidateEnum("beacon distance", distance, api::BeaconDistances).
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

// ---- Command building ----

// Completes the flag's value from exactly these values, in order, without file names. A flag
// that does not exist or already completes is left alone.
void RegisterEnumFlag(cmdline::Command& command, std::string_view flag,
                      std::vector<std::string> values);
void RegisterEnumFlag(cmdline::Command& command, std::string_view flag, api::ValueList values);

// A where-used operation of the API (CollectionAppearsIn, ScreenAppearsIn, ...).
using AppearsInFunc = std::function<json::Value(const api::Client& client, std::string_view id)>;

// The "appears-in <id>" sub-command of a group: exactly one argument, completed by completer
// (none: the layer's default); prints the object the operation returns.
//   NewAppearsInCmd(run, "collection", "collections", api::CollectionAppearsIn,
//                   CompleteCollectionIDs)
std::unique_ptr<cmdline::Command> NewAppearsInCmd(RunState& run, std::string_view noun,
                                                  std::string_view group_word,
                                                  AppearsInFunc operation,
                                                  cmdline::Completer completer = nullptr);

}  // namespace trovik::cli
