// Request bodies: the forms in which a given flag's value enters a body, and the value rules
// behind them.
//
// A flag table row (flag_table.h) names its flag's form, and the table's walks add each flag it
// sends with AddFlagField; a run that builds a key itself uses the same forms and rules:
//
//   constexpr FlagRow kRows[] = {
//       {.flag = "name"},                                      // "name": the text
//       {.flag = "title", .form = BodyForm::kTranslated},      // "title": {"fr": "..."}
//       {.flag = "logo-media-item-id", .kind = RowKind::kInt,
//        .form = BodyForm::kReference},                        // number, or null when <= 0
//       {.flag = "introduction-audio-media-item-id", .kind = RowKind::kInt,
//        .form = BodyForm::kReference,
//        .key = "audio_preview_media_item_id"},                // a key of its own
//       {.flag = "radius", .kind = RowKind::kInt, .key = "gps_settings.radius"},  // nested
//   };
//   // In a run that adds a key the rows cannot make:
//   AddFlagField(*command.LookupFlag("zoomable"), {"zoomable", BodyForm::kTranslated},
//                language, body);
//   body["url"] = json::Value{{std::string(language), NilIfEmpty(url)}};
//   RequireFields(body, NoFieldsToUpdate("--name"));
//
// Value forms: see BodyForm. The plain form takes the flag's own kind: a text flag gives a JSON
// text (also when empty), an integer flag an integer, a float flag a number, a bool flag true or
// false, a list flag a JSON list. The translated form wraps that value ({"fr": "..."}, or
// {"fr": true} for a switch).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.h"
#include "json/json.h"

namespace trovik::cli {

enum class BodyForm {
  kPlain,        // the flag's value as its kind gives it
  kTranslated,   // {content language: the plain value}, also when the text is empty
  kReference,    // an integer flag: the value when above 0, else null (clears the reference)
  kTextOrNull,   // a text flag: the text, or null when empty
  kIntegerText,  // an integer declared as text: empty adds nothing; otherwise a decimal
                 // integer, else "invalid --<flag> "<text>": must be an integer"
  kCSV,          // a text flag split at ",", parts trimmed, empty parts dropped (a list, maybe [])
  kCleanList,    // a list flag with its entries trimmed and empty ones dropped
  kJSON,         // a "-json" text flag parsed as any JSON value; empty text and null add
                 // nothing; failure "--<flag>: invalid JSON: <reader's message>"
  kStrictJSON,   // like kJSON, but null is sent as null and an empty text fails too
  kCustom,       // the field's own convert function makes the value (and may fail)
};

struct BodyField {
  std::string_view flag;            // flag name without "--"
  BodyForm form = BodyForm::kPlain;
  // Body key; "" means the flag name with "-" turned into "_". "a.b" puts the key b into the
  // object under a, made when its first key arrives (so an untouched block is not sent).
  std::string_view key = {};
  // kCustom: the value of the given flag (throws the flag's own error).
  json::Value (*convert)(const cmdline::Flag& flag) = nullptr;
};

// The order in which a flag table walks the given flags (flag_table.h).
enum class WalkOrder {
  kFlagName,  // ascending flag name: the framework's walk over the given flags
  kTable,     // the order of the table (for the few bodies whose checks have a fixed order)
};

// Adds the one key of a given flag as the field describes it (a flag table's walks do this for
// every flag they send). Throws the field's failure; body is then unchanged.
void AddFlagField(const cmdline::Flag& flag, const BodyField& field,
                  std::string_view content_language, json::Value& body);

// The key a flag's value goes under by default, in the body or the query: the flag name with
// "-" turned into "_" ("cover-image-media-item-id" -> "cover_image_media_item_id").
std::string FlagKey(std::string_view flag);

// The key a field writes to: its own key, or FlagKey of its flag.
std::string BodyKey(const BodyField& field);

// {language: text}: a translated string with one entry.
json::Value Translated(std::string_view language, std::string_view text);

// Throws "either --name or --title is required" when both are empty (blanks count as given):
// the check of a create whose name and title fall back on each other, before anything is sent.
void RequireNameOrTitle(std::string_view name, std::string_view title);

// Puts value under key; "a.b" puts b into the object under a (made when missing).
void SetBodyKey(json::Value& body, std::string_view key, json::Value value);

// True when any of the named flags was given on this run.
bool AnyFlagChanged(const cmdline::Command& command, std::span<const std::string_view> flags);

// The failure of an update that would send no field (the default of UpdateRules::nothing,
// family.h).
inline constexpr const char* kNoFieldsToUpdate = "no fields specified to update";

// "no fields to update; pass at least one flag (e.g. <example>)".
std::string NoFieldsToUpdate(std::string_view example_flag);

// Throws Error(message) when body has no key: an update with nothing to send fails before any
// write request.
void RequireFields(const json::Value& body, std::string_view message);

// ---- Value rules ----

// An integer flag declared as text: a decimal integer (optional sign, digits, 64-bit), the empty
// text included. Throws "invalid --<flag> "<text>": must be an integer".
int64_t IntegerText(std::string_view flag, std::string_view text);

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

// "a, ,b," -> {"a", "b"}: split at every ",", parts trimmed, empty parts dropped. Nothing left
// gives an empty list (sent as []), never an absent one. No quoting of commas.
std::vector<std::string> ParseStringSliceCSV(std::string_view text);

// The entries trimmed, empty ones dropped, order kept.
std::vector<std::string> SanitizeStringSlice(const std::vector<std::string>& values);

}  // namespace trovik::cli
