/*
 * Parses and checks flag text for request bodies: each function turns one flag's text into a
 * checked value or throws trovik::Error with the message to show, and none keeps state. The plain
 * rules take a flag name or label and the text. The ...Flag converters at the end read a
 * cmdline::Flag's name and text and pass them to those rules, and IntSliceCSVFlag also turns the
 * parsed list into JSON.
 */
#include "cli/value_checks.h"

#include <optional>
#include <string>

#include "base/error.h"
#include "cli/body.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {

void ValidateOneOf(std::string_view label, std::string_view value, api::ValueList allowed) {
  // Membership is exact and case-sensitive, and the error lists every allowed value through
  // api::JoinValues.
  if (api::Contains(allowed, value)) return;
  throw Error(text::Sprintf("invalid %s %q (valid: %s)", label, value, api::JoinValues(allowed)));
}

json::Value OneOfOrNull(std::string_view label, std::string_view value, api::ValueList allowed) {
  // Empty is tested before the list, so the empty text gives null instead of failing the
  // membership check.
  if (value.empty()) return nullptr;
  ValidateOneOf(label, value, allowed);
  return std::string(value);
}

int64_t PositiveIntegerText(std::string_view flag, std::string_view text) {
  // Parsing comes before the sign check, so "x" fails as not an integer while "0" or "-3" fail as
  // not positive.
  const int64_t value = IntegerText(flag, text);
  RequirePositiveIntFlag(flag, value);
  return value;
}

json::Value IntegerTextOrNull(std::string_view flag, std::string_view text) {
  // Empty is handled before parsing, so it clears the field instead of failing as not an integer.
  if (text.empty()) return nullptr;
  return NilIfNotPositive(IntegerText(flag, text));
}

json::Value JSONOrNull(std::string_view flag, std::string_view text) {
  // An empty optional from ParseJSONFlag becomes a default-constructed json::Value.
  return ParseJSONFlag(flag, text).value_or(json::Value());
}

std::vector<int64_t> ParseIntSliceCSV(std::string_view flag, std::string_view text) {
  std::vector<int64_t> values;
  while (true) {
    // Trace for "3, 4,,5": the parts are "3", " 4" (trimmed to "4"), "" (skipped) and "5". The
    // last part has no comma, so npos ends the loop after it, and a trailing comma leaves an empty
    // last part that is skipped too.
    const size_t comma = text.find(',');
    const std::string_view part = text::TrimSpace(text.substr(0, comma));
    if (!part.empty()) {
      const std::optional<int64_t> value = text::ParseInt64(part);
      if (!value) throw Error(text::Sprintf("--%s: %q is not an integer", flag, part));
      values.push_back(*value);
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return values;
}

json::Value IntList(const std::vector<int64_t>& values) {
  json::Value list = json::Value::array();
  for (int64_t v : values) list.push_back(v);
  return list;
}

bool LooksLikeJSON(std::string_view text) {
  const std::string_view trimmed = text::TrimSpace(text);
  // Only the first non-blank character is tested, and the rest of the text is not examined.
  return !trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[');
}

json::Value PositiveIntegerFlag(const cmdline::Flag& flag) {
  return PositiveIntegerText(flag.name(), flag.GetString());
}

json::Value IntegerTextOrNullFlag(const cmdline::Flag& flag) {
  return IntegerTextOrNull(flag.name(), flag.GetString());
}

json::Value JSONOrNullFlag(const cmdline::Flag& flag) {
  return JSONOrNull(flag.name(), flag.GetString());
}

json::Value IntSliceCSVFlag(const cmdline::Flag& flag) {
  return IntList(ParseIntSliceCSV(flag.name(), flag.GetString()));
}

}  // namespace trovik::cli
