/*
 * Turns flag values into entries of a JSON request body. AddFlagField picks each value by the
 * field's BodyForm, from PlainValue for the flag's own kind or from one of the value rules, and
 * stores it through SetBodyKey under BodyKey, so dotted keys nest. Each value is made in full
 * before it is stored, so a throw leaves the body as it was. Commands that build keys themselves
 * call the same value rules and RequireFields directly. Failures are trovik::Error, and their text
 * names the flag.
 */
#include "cli/body.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cmdline/flags.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {
namespace {

using cmdline::Flag;
using cmdline::FlagKind;

// The flag's value as its own kind gives it.
json::Value PlainValue(const Flag& flag) {
  // Each kind reads through its own getter, so the flag's declared kind must match the getter
  // used.
  switch (flag.kind()) {
    case FlagKind::kString:
      return flag.GetString();
    case FlagKind::kInt:
      return flag.GetInt();
    case FlagKind::kFloat:
      return flag.GetFloat();
    case FlagKind::kBool:
      return flag.GetBool();
    case FlagKind::kStringSlice:
    case FlagKind::kStringArray: {
      json::Value list = json::Value::array();
      for (const std::string& s : flag.GetStrings()) list.push_back(s);
      return list;
    }
    case FlagKind::kIntSlice: {
      json::Value list = json::Value::array();
      for (int64_t v : flag.GetInts()) list.push_back(v);
      return list;
    }
  }
  // Reached only for a kind value outside the enumerators; it gives JSON null.
  return nullptr;
}

json::Value ListValue(const std::vector<std::string>& values) {
  json::Value list = json::Value::array();
  for (const std::string& s : values) list.push_back(s);
  return list;
}

}  // namespace

// A field that adds nothing (an empty integer text, an empty JSON text) leaves the body alone.
void AddFlagField(const Flag& flag, const BodyField& field, std::string_view language,
                  json::Value& body) {
  const std::string key = BodyKey(field);
  switch (field.form) {
    case BodyForm::kPlain:
      SetBodyKey(body, key, PlainValue(flag));
      return;
    // Example: language "fr" and text "Bonjour" give {"fr": "Bonjour"}; an empty text still gives
    // {"fr": ""}.
    case BodyForm::kTranslated: {
      json::Value value = json::Value::object();
      value[std::string(language)] = PlainValue(flag);
      SetBodyKey(body, key, std::move(value));
      return;
    }
    case BodyForm::kReference:
      // Example: 42 is sent as 42, while 0 or -1 is sent as null.
      SetBodyKey(body, key, NilIfNotPositive(flag.GetInt()));
      return;
    case BodyForm::kTextOrNull:
      SetBodyKey(body, key, NilIfEmpty(flag.GetString()));
      return;
    case BodyForm::kIntegerText:
      // An empty text adds no key at all, so "not given" and 0 stay apart; "abc" throws.
      if (!flag.GetString().empty()) {
        SetBodyKey(body, key, IntegerText(flag.name(), flag.GetString()));
      }
      return;
    case BodyForm::kCSV:
      SetBodyKey(body, key, ListValue(ParseStringSliceCSV(flag.GetString())));
      return;
    case BodyForm::kCleanList:
      SetBodyKey(body, key, ListValue(SanitizeStringSlice(flag.GetStrings())));
      return;
    case BodyForm::kJSON: {
      std::optional<json::Value> value = ParseJSONFlag(flag.name(), flag.GetString());
      // No value means the text was empty or null, and the key is left out.
      if (value) SetBodyKey(body, key, std::move(*value));
      return;
    }
    case BodyForm::kStrictJSON: {
      // Unlike kJSON, there is no empty-text shortcut: the text always goes to the reader, and a
      // parsed null is stored as null.
      json::Value value;
      try {
        value = json::Parse(flag.GetString());
      } catch (const Error& e) {
        throw Error(text::Sprintf("--%s: invalid JSON: %w", flag.name(), e));
      }
      SetBodyKey(body, key, std::move(value));
      return;
    }
    case BodyForm::kCustom:
      SetBodyKey(body, key, field.convert(flag));
      return;
  }
}

std::string FlagKey(std::string_view flag) {
  std::string key(flag);
  // Every "-" is replaced, for example "cover-image-media-item-id" becomes
  // "cover_image_media_item_id".
  std::replace(key.begin(), key.end(), '-', '_');
  return key;
}

std::string BodyKey(const BodyField& field) {
  // A field's own key wins; only an empty key falls back to the flag name.
  return field.key.empty() ? FlagKey(field.flag) : std::string(field.key);
}

json::Value Translated(std::string_view language, std::string_view text) {
  json::Value value = json::Value::object();
  value[std::string(language)] = std::string(text);
  return value;
}

void RequireNameOrTitle(std::string_view name, std::string_view title) {
  if (name.empty() && title.empty()) throw Error("either --name or --title is required");
}

void SetBodyKey(json::Value& body, std::string_view key, json::Value value) {
  const size_t dot = key.find('.');
  if (dot == std::string_view::npos) {
    body[std::string(key)] = std::move(value);
    return;
  }
  // Example: "gps_settings.radius" makes body["gps_settings"] an object and sets "radius" in it; a
  // deeper "a.b.c" recurses once per dot.
  json::Value& block = body[std::string(key.substr(0, dot))];
  // An existing object keeps its other keys, while any other value already under that name is
  // replaced.
  if (!block.is_object()) block = json::Value::object();
  SetBodyKey(block, key.substr(dot + 1), std::move(value));
}

bool AnyFlagChanged(const cmdline::Command& command, std::span<const std::string_view> flags) {
  // Stops at the first flag that was given.
  return std::any_of(flags.begin(), flags.end(),
                     [&](std::string_view f) { return command.Changed(f); });
}

std::string NoFieldsToUpdate(std::string_view example_flag) {
  return "no fields to update; pass at least one flag (e.g. " + std::string(example_flag) + ")";
}

void RequireFields(const json::Value& body, std::string_view message) {
  // A body that is not an object fails as well, not only an empty one.
  if (body.is_object() && !body.empty()) return;
  throw Error(std::string(message));
}

// ---- Value rules ----

int64_t IntegerText(std::string_view flag, std::string_view text) {
  // Trailing spaces or a value past 64 bits fail here like letters do.
  const std::optional<int64_t> value = text::ParseInt64(text);
  if (!value) throw Error(text::Sprintf("invalid --%s %q: must be an integer", flag, text));
  return *value;
}

void SetOptionalIntField(json::Value& body, std::string_view flag, std::string_view key,
                         std::string_view text) {
  // Unlike IntegerText alone, the empty text is skipped rather than parsed.
  if (!text.empty()) body[std::string(key)] = IntegerText(flag, text);
}

json::Value NilIfNotPositive(int64_t value) { return value > 0 ? json::Value(value) : nullptr; }

json::Value NilIfEmpty(std::string_view text) {
  return text.empty() ? json::Value(nullptr) : json::Value(std::string(text));
}

std::optional<json::Value> ParseJSONFlag(std::string_view flag, std::string_view text) {
  // Empty text returns before the reader, so it never fails.
  if (text.empty()) return std::nullopt;
  json::Value value;
  try {
    value = json::Parse(text);
  } catch (const Error& e) {
    throw Error(text::Sprintf("--%s: invalid JSON: %w", flag, e));
  }
  // A parsed null counts as absent, as an empty text does.
  if (value.is_null()) return std::nullopt;
  return value;
}

std::vector<std::string> ParseStringSliceCSV(std::string_view text) {
  std::vector<std::string> parts;
  // Trace "a, ,b,": parts "a", "" and "b" are taken, then the text after the last comma is empty,
  // has no comma, and ends the loop, giving {"a", "b"}.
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
    // Entries that are only spaces are dropped, and the order of the rest is kept.
    std::string_view trimmed = text::TrimSpace(v);
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

}  // namespace trovik::cli
