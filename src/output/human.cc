/*
 * Renders JSON replies as text for people to read. AppendValue writes one value on one line: lists
 * are joined with ", ", translation maps become "[locale] text", and null or empty becomes "-".
 * Table lines up rows in columns, chosen by DeriveColumns unless given, and adds a paging footer.
 * KeyValue writes one object as aligned scalar members and then indented blocks from
 * AppendComplexValue. IsScalar decides what fits on one line. An OwnIntegers entry makes integer
 * members with that name count as non-scalar, which moves them out of columns and into the nested
 * section.
 */
#include "output/human.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "text/display_text.h"
#include "text/format.h"
#include "text/tabwriter.h"

namespace trovik::output {
namespace {

bool IsOwn(const OwnIntegers& own, const std::string& key) {
  return !own.empty() && std::find(own.begin(), own.end(), key) != own.end();
}

// Only integer values are affected by own; a listed name holding a string or float still counts as
// scalar.
bool MemberIsScalar(const std::string& key, const json::Value& value, const OwnIntegers& own) {
  return IsScalar(value, value.is_number_integer() && IsOwn(own, key));
}

std::string FormatDouble(double d) {
  if (!std::isfinite(d)) return text::FormatFloat(d);  // "NaN", "+Inf", "-Inf"
  // Both 0 and -0 print as "0".
  if (d == 0) return "0";                              // also -0
  // Shortest digits that read back, in positional form: 2.5, 0.0000001, 1000000000000000000000.
  char buf[400];
  // 400 bytes holds any finite double in fixed form. The largest has 309 integer digits, and the
  // smallest subnormal needs about 326 characters ("0." followed by 323 zeros and then 5), plus a
  // sign.
  const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string ToUpperASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Only a-z change, and UTF-8 multibyte bytes are at least 0x80, so non-ASCII text passes
    // through untouched.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// A member name from a reply, escaped as text::AppendDisplayText does.
std::string DisplayKey(std::string_view key, text::TextPlace place = text::TextPlace::kLine) {
  std::string out;
  text::AppendDisplayText(out, key, place);
  return out;
}

void AppendLine(std::string& out, std::string_view a, std::string_view b, std::string_view c = {},
                std::string_view d = {}) {
  out.append(a).append(b).append(c).append(d).push_back('\n');
}

}  // namespace

bool IsScalar(const json::Value& value, bool own_integer) {
  switch (value.type()) {
    case json::Value::value_t::null:
    case json::Value::value_t::boolean:
    case json::Value::value_t::string:
    case json::Value::value_t::number_float:
      return true;
    case json::Value::value_t::number_integer:
    case json::Value::value_t::number_unsigned:
      return !own_integer;
    case json::Value::value_t::array:
      // An array is scalar when every element is; an empty array is therefore scalar. The
      // own_integer flag is not passed on to elements, and nested arrays recurse.
      return std::all_of(value.begin(), value.end(),
                         [](const json::Value& v) { return IsScalar(v); });
    default:
      return false;
  }
}

bool IsTranslatableStringMap(const json::Value& value) {
  // An empty object is not a translation map, so it never becomes a column through this test.
  if (!value.is_object() || value.empty()) return false;
  return std::all_of(value.begin(), value.end(),
                     [](const json::Value& v) { return v.is_string() || v.is_null(); });
}

namespace {

// FormatTranslatedString appended to `out`.
void AppendTranslatedString(std::string& out, const json::Value& object, text::TextPlace place) {
  if (!object.is_object()) {
    AppendValue(out, object, place);
    return;
  }
  const size_t start = out.size();
  for (const auto& [key, v] : object.items()) {
    // Null translations are skipped. {"en":"Hi","fr":null} gives "[en] Hi", and the space
    // separator is added only after something has already been written.
    if (v.is_null()) continue;
    if (out.size() > start) out += ' ';
    out += '[';
    text::AppendDisplayText(out, key, place);
    out += "] ";
    AppendValue(out, v, place);
  }
  // Nothing written, either because the object is empty or all its values are null, gives "-".
  if (out.size() == start) out += '-';
}

}  // namespace

void AppendValue(std::string& out, const json::Value& value, text::TextPlace place) {
  switch (value.type()) {
    case json::Value::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case json::Value::value_t::string:
      text::AppendDisplayText(out, value.get_ref<const std::string&>(), place);
      return;
    case json::Value::value_t::number_integer:
      out += std::to_string(value.get<int64_t>());
      return;
    case json::Value::value_t::number_unsigned:
      out += std::to_string(value.get<uint64_t>());
      return;
    case json::Value::value_t::number_float:
      out += FormatDouble(value.get<double>());
      return;
    case json::Value::value_t::object:
      AppendTranslatedString(out, value, place);
      return;
    case json::Value::value_t::array:
      // An empty array falls through to "-". Object elements go through the translated-string
      // form.
      if (value.empty()) break;
      for (size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ", ";
        AppendValue(out, value[i], place);
      }
      return;
    default:
      break;
  }
  out += '-';  // null, an empty list, or a kind a reply never holds
}

std::string FormatValue(const json::Value& value, text::TextPlace place) {
  std::string out;
  AppendValue(out, value, place);
  return out;
}

std::string FormatTranslatedString(const json::Value& object) {
  std::string out;
  AppendTranslatedString(out, object, text::TextPlace::kLine);
  return out;
}

std::vector<std::string> DeriveColumns(const Rows& rows, const OwnIntegers& own) {
  std::set<std::string, std::less<>> candidates;
  json::Value scratch;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json::Value& row = rows.At(i, scratch);
    if (!row.is_object()) continue;
    for (const auto& [key, v] : row.items()) {
      // Once taken, a key is not tested again. A key rejected in one row, such as an object, can
      // still be accepted from a later row where it is scalar.
      if (candidates.contains(key)) continue;
      if (MemberIsScalar(key, v, own) || IsTranslatableStringMap(v)) candidates.insert(key);
    }
  }
  std::vector<std::string> columns;
  columns.reserve(candidates.size());
  // Columns come from a sorted set, with id and position moved to the front and created_at and
  // updated_at dropped. Keys {name, id, created_at} give id, name.
  for (const char* first : {"id", "position"}) {
    if (candidates.contains(std::string_view(first))) columns.emplace_back(first);
  }
  for (const std::string& key : candidates) {
    if (key == "id" || key == "position" || key == "created_at" || key == "updated_at") continue;
    columns.push_back(key);
  }
  return columns;
}

std::string Table(const std::optional<std::vector<std::string>>& given, const Rows& rows,
                  const std::optional<Meta>& meta, const OwnIntegers& own) {
  // Given columns are used as they are, with no filtering or reordering.
  const std::vector<std::string> columns = given ? *given : DeriveColumns(rows, own);
  std::string cells;
  cells.reserve(64 + rows.size() * columns.size() * 12);
  for (size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) cells += '\t';
    text::AppendDisplayText(cells, ToUpperASCII(columns[c]), text::TextPlace::kTableCell);
  }
  cells += '\n';
  // kNull is static so the cell pointer stays valid. A missing member, or a row that is not an
  // object, prints "-".
  static const json::Value kNull;
  json::Value scratch;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json::Value& row = rows.At(i, scratch);
    for (size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) cells += '\t';
      const json::Value* cell = &kNull;
      if (row.is_object()) {
        const auto it = row.find(columns[c]);
        if (it != row.end()) cell = &*it;
      }
      AppendValue(cells, *cell, text::TextPlace::kTableCell);
    }
    cells += '\n';
  }
  text::TabWriter aligner;
  aligner.Write(cells);
  std::string out = aligner.Flush();
  const std::string footer = PaginationFooter(meta, rows.size());
  // The footer goes after an extra line break and only when PaginationFooter returns text.
  if (!footer.empty()) AppendLine(out, "\n", footer);
  return out;
}

std::string KeyValue(const json::Value& object, const OwnIntegers& own) {
  std::string scalars;
  // The first pass collects only scalar members, so the TabWriter aligns their values into one
  // column.
  for (const auto& [key, v] : object.items()) {
    if (MemberIsScalar(key, v, own)) {
      AppendLine(scalars, DisplayKey(key, text::TextPlace::kAlignedCell), ":\t",
                 FormatValue(v, text::TextPlace::kAlignedCell));
    }
  }
  text::TabWriter aligner;
  aligner.Write(scalars);
  std::string out = aligner.Flush();
  // The second pass writes each non-scalar member as "key:" followed by its contents indented two
  // spaces, in object order.
  for (const auto& [key, v] : object.items()) {
    if (MemberIsScalar(key, v, own)) continue;
    AppendLine(out, DisplayKey(key), ":");
    AppendComplexValue(out, v, "  ");
  }
  return out;
}

void AppendComplexValue(std::string& out, const json::Value& value, std::string_view indent) {
  const std::string deeper = std::string(indent) + "  ";
  if (value.is_object()) {
    for (const auto& [key, v] : value.items()) {
      if (IsScalar(v)) {
        AppendLine(out, indent, DisplayKey(key), ": ", FormatValue(v));
      } else {
        AppendLine(out, indent, DisplayKey(key), ":");
        AppendComplexValue(out, v, deeper);
      }
    }
    return;
  }
  if (value.is_array()) {
    // Array objects print like a YAML list. The first member follows "- ", later ones line up at
    // indent plus two spaces, and their nested blocks go at indent plus four. {"a":1,"b":2} at
    // indent "  " gives "  - a: 1" and "    b: 2". An empty object element writes nothing.
    const std::string item_first = std::string(indent) + "- ";
    const std::string item_rest = deeper;
    const std::string item_nested = std::string(indent) + "    ";
    for (const json::Value& element : value) {
      if (!element.is_object()) {
        AppendLine(out, item_first, FormatValue(element));
        continue;
      }
      bool first = true;
      for (const auto& [key, v] : element.items()) {
        const std::string& prefix = first ? item_first : item_rest;
        first = false;
        if (IsScalar(v)) {
          AppendLine(out, prefix, DisplayKey(key), ": ", FormatValue(v));
        } else {
          AppendLine(out, prefix, DisplayKey(key), ":");
          AppendComplexValue(out, v, item_nested);
        }
      }
    }
    return;
  }
  // Anything else, such as an own integer, prints on one line at the indent.
  AppendLine(out, indent, FormatValue(value));
}

}  // namespace trovik::output
