// JSON values, the reply reader and the one writer of every JSON text trovik prints or sends.
//
// Values are nlohmann::basic_json over a sorted map, so generic objects always iterate (and
// print) with their keys in ascending byte order. A fixed record (paging meta, a doctor check,
// a cache file) carries its declared key order and prints in that order; see MakeRecord.
//
// Never call dump() for output: Write applies our escaping and number rules.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/fwd.h"

namespace trovik::json {

// The object type behind Value (declared in json/fwd.h): a sorted map that may also carry a
// declared key order.
template <class K, class V, class Cmp, class A>
struct Object : std::map<K, V, Cmp, A> {
  using std::map<K, V, Cmp, A>::map;
  // Non-empty for fixed records: keys listed here print first, in this order; any other keys
  // follow in byte order.
  std::vector<K> record_order;
};

using ObjectMap = Value::object_t;
using Array = Value::array_t;

// A fixed record whose members print in the order given.
Value MakeRecord(std::initializer_list<std::pair<std::string, Value>> members);

// Parses one JSON text (surrounding white space allowed). Integer literals keep their exact
// value (int64/uint64; larger ones become doubles); invalid UTF-8 inside strings is replaced by
// U+FFFD. Throws trovik::Error with the reader's message on a syntax error.
Value Parse(std::string_view text);

struct WriteOptions {
  bool indent = false;            // two spaces per level, one member per line
  bool escape_html = true;        // '<' '>' '&' as \u003c \u003e \u0026 (U+2028 and U+2029 are
                                  // always written as \u2028 \u2029)
  bool trailing_newline = false;  // add "\n" after the value
  int level = 0;                  // indented: the nesting level the value sits at (its inner
                                  // lines start two spaces further in per level)
};

// Writes a value: generic objects sorted by key, records in their declared order, numbers in
// the shortest form that reads back (integral values without ".0", exponent only below 1e-6 or
// from 1e21: "1e-7", "1e+21"), each byte of invalid UTF-8 written as \ufffd. Throws
// trovik::Error for NaN or an infinity ("json: unsupported value: NaN").
std::string Write(const Value& value, const WriteOptions& options = {});

// Write appended to `out`, which is not touched otherwise.
void Append(std::string& out, const Value& value, const WriteOptions& options = {});

// A text written as a JSON string, escaped as Write escapes strings, appended to `out`: for a
// writer that puts a large fixed text together from its own records without building a Value
// of it first (the MCP tool list).
void AppendString(std::string& out, std::string_view text, const WriteOptions& options = {});

// Compact JSON with HTML escaping: request bodies, MCP results, error lines.
inline std::string Compact(const Value& value) { return Write(value); }
// Two-space indented JSON with HTML escaping and a trailing newline: --quiet and --json.
inline std::string Indented(const Value& value) {
  return Write(value, WriteOptions{.indent = true, .trailing_newline = true});
}

// Number conversions that never have undefined behaviour. An integral number within range
// converts exactly; a double converts only when finite, integral and within range.
std::optional<int64_t> ToInt64(const Value& value);
// Like ToInt64, but a finite double within range is truncated toward zero first.
std::optional<int64_t> TruncateToInt64(const Value& value);

}  // namespace trovik::json
