/*
 * Arguments keeps a pointer to one tool call's JSON object, and every reader starts with Find.
 * Each reader then checks the member's JSON kind and returns std::nullopt or a null pointer when
 * the kind does not match, instead of throwing. A non-object is replaced with a shared empty
 * object, so object_ is never null and every lookup simply finds nothing.
 */
#include "mcp/protocol/arguments.h"
#include "text/integer.h"

#include <limits>

namespace trovik::mcp {
namespace {

// A function-local static is built once and lives until the program ends, so the pointer stored in
// an Arguments made from null or a list stays valid.
const json::Value& EmptyObject() {
  static const json::Value empty = json::Value::object();
  return empty;
}

}  // namespace

Arguments::Arguments(const json::Value& value)
    : object_(value.is_object() ? &value : &EmptyObject()) {}

const json::Value* Arguments::Find(std::string_view name) const {
  const auto it = object_->find(std::string(name));
  return it == object_->end() ? nullptr : &*it;
}

// Has("x") is false for {"x": null}, while Find returns that null value.
bool Arguments::Has(std::string_view name) const {
  const json::Value* v = Find(name);
  return v != nullptr && !v->is_null();
}

std::optional<std::string> Arguments::String(std::string_view name) const {
  const json::Value* v = Find(name);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// For {"id": ""}, String gives "" but NonEmptyString gives nothing.
std::optional<std::string> Arguments::NonEmptyString(std::string_view name) const {
  auto s = String(name);
  if (!s || s->empty()) return std::nullopt;
  return s;
}

std::optional<double> Arguments::Number(std::string_view name) const {
  const json::Value* v = Find(name);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<int64_t> Arguments::Integer(std::string_view name) const {
  const json::Value* v = Find(name);
  if (v == nullptr) return std::nullopt;
  if (v->is_number()) return json::TruncateToInt64(*v);
  // A string goes to ParseInt64 rather than the number path, so "2" reads as 2, while "2.9" and "
  // 2" read as absent, even though the number 2.9 reads as 2.
  if (v->is_string()) return text::ParseInt64(v->get_ref<const std::string&>());
  return std::nullopt;
}

int64_t Arguments::IntegerOr(std::string_view name, int64_t fallback) const {
  return Integer(name).value_or(fallback);
}

std::optional<bool> Arguments::Boolean(std::string_view name) const {
  const json::Value* v = Find(name);
  if (v == nullptr) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  // Any nonzero number is true, so 0.5 and -1 both read as true.
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") {
      return true;
    }
    if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") {
      return false;
    }
  }
  // Strings outside the twelve listed, such as "yes" or "TrUe", fall through to here. BooleanOr
  // then returns its fallback.
  return std::nullopt;
}

bool Arguments::BooleanOr(std::string_view name, bool fallback) const {
  return Boolean(name).value_or(fallback);
}

const json::Value* Arguments::Object(std::string_view name) const {
  const json::Value* v = Find(name);
  return v != nullptr && v->is_object() ? v : nullptr;
}

const json::Value* Arguments::Array(std::string_view name) const {
  const json::Value* v = Find(name);
  return v != nullptr && v->is_array() ? v : nullptr;
}


}  // namespace trovik::mcp
