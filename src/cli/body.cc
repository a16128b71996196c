#include "cli/body.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/helpers.h"
#include "cmdline/flags.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Flag;
using cmdline::FlagKind;

// The flag's value as its own kind gives it.
json::Value PlainValue(const Flag& flag) {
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
  return nullptr;
}

json::Value ListValue(const std::vector<std::string>& values) {
  json::Value list = json::Value::array();
  for (const std::string& s : values) list.push_back(s);
  return list;
}

// Adds one given flag's key; a field that adds nothing (an empty integer text, an empty JSON
// text) leaves the body alone.
void AddField(const Flag& flag, const BodyField& field, std::string_view language,
              json::Value& body) {
  const std::string key = BodyKey(field);
  switch (field.form) {
    case BodyForm::kPlain:
      SetBodyKey(body, key, PlainValue(flag));
      return;
    case BodyForm::kTranslated:
      SetBodyKey(body, key, Translated(language, flag.GetString()));
      return;
    case BodyForm::kReference:
      SetBodyKey(body, key, NilIfNotPositive(flag.GetInt()));
      return;
    case BodyForm::kTextOrNull:
      SetBodyKey(body, key, NilIfEmpty(flag.GetString()));
      return;
    case BodyForm::kIntegerText: {
      json::Value holder = json::Value::object();
      SetOptionalIntField(holder, flag.name(), "v", flag.GetString());
      if (holder.contains("v")) SetBodyKey(body, key, std::move(holder["v"]));
      return;
    }
    case BodyForm::kCSV:
      SetBodyKey(body, key, ListValue(ParseStringSliceCSV(flag.GetString())));
      return;
    case BodyForm::kCleanList:
      SetBodyKey(body, key, ListValue(SanitizeStringSlice(flag.GetStrings())));
      return;
    case BodyForm::kJSON: {
      std::optional<json::Value> value = ParseJSONFlag(flag.name(), flag.GetString());
      if (value) SetBodyKey(body, key, std::move(*value));
      return;
    }
    case BodyForm::kStrictJSON: {
      json::Value value;
      try {
        value = json::Parse(flag.GetString());
      } catch (const Error& e) {
        throw Error(text::Sprintf("--%s: invalid JSON: %w", flag.name(), e));
      }
      SetBodyKey(body, key, std::move(value));
      return;
    }
  }
}

}  // namespace

std::string BodyKey(const BodyField& field) {
  std::string key(field.key.empty() ? field.flag : field.key);
  if (field.key.empty()) std::replace(key.begin(), key.end(), '-', '_');
  return key;
}

json::Value Translated(std::string_view language, std::string_view text) {
  json::Value value = json::Value::object();
  value[std::string(language)] = std::string(text);
  return value;
}

void SetBodyKey(json::Value& body, std::string_view key, json::Value value) {
  const size_t dot = key.find('.');
  if (dot == std::string_view::npos) {
    body[std::string(key)] = std::move(value);
    return;
  }
  json::Value& block = body[std::string(key.substr(0, dot))];
  if (!block.is_object()) block = json::Value::object();
  SetBodyKey(block, key.substr(dot + 1), std::move(value));
}

void AddGivenFields(const cmdline::Command& command, std::span<const BodyField> fields,
                    std::string_view content_language, json::Value& body, WalkOrder order) {
  if (!body.is_object()) body = json::Value::object();
  if (order == WalkOrder::kTable) {
    for (const BodyField& field : fields) {
      const Flag* flag = command.LookupFlag(field.flag);
      if (flag != nullptr && flag->changed()) AddField(*flag, field, content_language, body);
    }
    return;
  }
  command.VisitChanged([&](const Flag& flag) {
    for (const BodyField& field : fields) {
      if (field.flag == flag.name()) {
        AddField(flag, field, content_language, body);
        return;
      }
    }
  });
}

bool AnyFlagChanged(const cmdline::Command& command, std::span<const std::string_view> flags) {
  return std::any_of(flags.begin(), flags.end(),
                     [&](std::string_view f) { return command.Changed(f); });
}

std::string NoFieldsToUpdate(std::string_view example_flag) {
  return "no fields to update; pass at least one flag (e.g. " + std::string(example_flag) + ")";
}

void RequireFields(const json::Value& body, std::string_view message) {
  if (body.is_object() && !body.empty()) return;
  throw Error(std::string(message));
}

}  // namespace trovik::cli
