// Readers for the arguments of one MCP tool call.
//
// Assistants send arguments loosely typed: a page number may come as 2, 2.9 or "2", a flag as
// true, 1 or "true". The readers accept those forms and never throw; a value of another kind
// reads as absent (std::nullopt or a null pointer), so each tool decides what "missing" means
// for it and which message it answers.
//
//   auto id = args.String("id");                 // JSON string, as sent (may be empty)
//   int64_t page = args.IntegerOr("page", 0);    // 2, 2.9 and "2" all read as 2
//   const json::Value* fields = args.Object("fields");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.h"

namespace trovik::mcp {

class Arguments {
 public:
  // Any value that is not a JSON object (absent, null, a list, ...) reads as no arguments at all.
  // The value must outlive the Arguments.
  explicit Arguments(const json::Value& value);

  // The arguments as a JSON object (empty when the call sent none or sent something else).
  const json::Value& object() const { return *object_; }

  // The member called `name`, or null when there is none. A member whose value is JSON null is
  // returned as that null value.
  const json::Value* Find(std::string_view name) const;

  // True when the member exists and is not JSON null.
  bool Has(std::string_view name) const;

  // A JSON string, unchanged (the empty string included); anything else is absent.
  std::optional<std::string> String(std::string_view name) const;
  // A JSON string of at least one character: the usual test for an ID argument.
  std::optional<std::string> NonEmptyString(std::string_view name) const;

  // A JSON number as a double; anything else is absent.
  std::optional<double> Number(std::string_view name) const;

  // An integer, read leniently: a JSON number truncated toward zero (2.9 gives 2, -2.9 gives
  // -2), or a string holding an optional sign and decimal digits only ("2", "+2", "-7"; no
  // spaces, prefixes or fractions). Values outside the 64-bit range, NaN and infinities, and
  // anything else are absent.
  std::optional<int64_t> Integer(std::string_view name) const;
  int64_t IntegerOr(std::string_view name, int64_t fallback) const;

  // A boolean, read leniently: a JSON boolean; a JSON number (true when not 0); one of the
  // strings "1", "t", "T", "TRUE", "true", "True" (true) or "0", "f", "F", "FALSE", "false",
  // "False" (false). Anything else is absent.
  std::optional<bool> Boolean(std::string_view name) const;
  bool BooleanOr(std::string_view name, bool fallback) const;

  // The member when it is a JSON object (Object) or a JSON array (Array), else null.
  const json::Value* Object(std::string_view name) const;
  const json::Value* Array(std::string_view name) const;

 private:
  const json::Value* object_;
};

}  // namespace trovik::mcp
