// Request bodies built from the flags given on the command line.
//
// A write command describes, once, which of its flags enter the body, under which key and in
// which form; AddGivenFields then walks the flags given on this run (in ascending flag-name
// order, the framework's walk) and adds one key per described flag. Flags not in the table (the
// root's --lang, --json, ...) are skipped; so are table rows the command does not have. The
// first flag that fails ends the walk with its error, and nothing is sent.
//
//   constexpr BodyField kUpdateFields[] = {
//       {"name"},                                              // "name": the text
//       {"title", BodyForm::kTranslated},                      // "title": {"fr": "..."}
//       {"logo-media-item-id", BodyForm::kReference},          // number, or null when <= 0
//       {"introduction-audio-media-item-id", BodyForm::kReference,
//        "audio_preview_media_item_id"},                       // a key of its own
//       {"radius", BodyForm::kPlain, "gps_settings.radius"},   // into a nested object
//   };
//   json::Value body = json::Value::object();
//   AddGivenFields(command, kUpdateFields, ResolveContentLanguage(run), body);
//   RequireFields(body, NoFieldsToUpdate("--name"));
//
// Value forms: see BodyForm. The plain form takes the flag's own kind: a text flag gives a JSON
// text (also when empty), an integer flag an integer, a float flag a number, a bool flag true or
// false, a list flag a JSON list. The translated form wraps that value ({"fr": "..."}, or
// {"fr": true} for a switch).
//
// Flag tables (flag_table.h) declare the flags and build bodies with these forms; the value
// helpers at the end of this file are the forms' rules, for bodies a run builds itself.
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

enum class WalkOrder {
  kFlagName,  // ascending flag name: the framework's walk over the given flags
  kTable,     // the order of the table (for the few bodies whose checks have a fixed order)
};

// Adds to body the key of every described flag that was given on this run. content_language
// is used by kTranslated fields only. Throws the first failure; body then holds the keys added
// before it.
void AddGivenFields(const cmdline::Command& command, std::span<const BodyField> fields,
                    std::string_view content_language, json::Value& body,
                    WalkOrder order = WalkOrder::kFlagName);

// Adds the one key of a given flag as the field describes it (AddGivenFields does this for
// every given flag of its table). Throws the field's failure; body is then unchanged.
void AddFlagField(const cmdline::Flag& flag, const BodyField& field,
                  std::string_view content_language, json::Value& body);

// The key a flag's value goes under by default, in the body or the query: the flag name with
// "-" turned into "_" ("cover-image-media-item-id" -> "cover_image_media_item_id").
std::string FlagKey(std::string_view flag);

// The key a field writes to: its own key, or FlagKey of its flag.
std::string BodyKey(const BodyField& field);

// {language: text}: a translated string with one entry.
json::Value Translated(std::string_view language, std::string_view text);

// The names of a new titled resource (collection, screen, quiz, badge group) as typed; each
// falls back on another, so that a create given either a name or a title sends all four keys:
//   "name"              name, else title
//   "title"             {language: title, else name}
//   "short_title"       {language: short_title, else title, else name}
//   "primary_language"  primary_language, else language
struct CreateNames {
  std::string_view name, title, short_title, primary_language;
};
void AddCreateNames(json::Value& body, std::string_view language, const CreateNames& names);

// Throws "either --name or --title is required" when both are empty (blanks count as given):
// the check of such a create before anything is sent.
void RequireNameOrTitle(std::string_view name, std::string_view title);

// Puts value under key; "a.b" puts b into the object under a (made when missing).
void SetBodyKey(json::Value& body, std::string_view key, json::Value value);

// True when any of the named flags was given on this run.
bool AnyFlagChanged(const cmdline::Command& command, std::span<const std::string_view> flags);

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
