// The human forms of values: a key/value listing for one object and a tab-aligned table for a
// list of objects. Each function returns the finished text, so the printer writes it at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "output/paging.h"
#include "output/rows.h"

namespace trovik::output {

// Top-level member names whose integer values the command computed itself rather than read
// from a reply. Reply numbers list among the scalar values; such integers are shown with the
// nested values and never become derived table columns (the account view relies on this).
using OwnIntegers = std::vector<std::string>;

// True for null, a bool, a reply number, a text, and a list of such values (an empty list
// included). `own_integer` marks an integer the command computed itself, which is not scalar.
bool IsScalar(const json::Value& value, bool own_integer = false);

// A non-empty object whose every value is a text or null.
bool IsTranslatableStringMap(const json::Value& value);

// Where a text is shown. Tab and line feed are the aligner's separators: inside a cell of
// aligned text a tab would end the cell and push the rest of the line one column right, and
// inside a table row a line feed would start a new row. There they are escaped too.
enum class TextPlace {
  kLine,         // free text: tab and line feed as they are
  kAlignedCell,  // a cell of the key/value block: tab escaped ("\t")
  kTableCell,    // a table cell or column name: tab and line feed escaped ("\t", "\n")
};

// Appends server text for a terminal: control characters other than tab and line feed (an
// escape sequence, a carriage return that would overwrite the line, a backspace), DEL and the
// C1 controls are written escaped ("\x1b", "\r", "\x7f", "\u009b"), so text from a reply
// can never drive the terminal; so are the bidirectional embeddings, overrides and isolates
// (U+202A..U+202E, U+2066..U+2069), which would visually reorder a row, and the line and
// paragraph separators ("\u202e", "\u2028"); tab and line feed as `place` says. Everything
// else, right-to-left letters and the direction marks U+200E and U+200F included, is appended
// unchanged.
void AppendDisplayText(std::string& out, std::string_view text,
                       TextPlace place = TextPlace::kLine);

// The text of one value in a table cell or after a key: "-" for null and empty lists, whole
// numbers without a decimal point, other numbers in their shortest decimal form (never an
// exponent), objects as translated strings, lists joined by ", ".
std::string FormatValue(const json::Value& value, TextPlace place = TextPlace::kLine);
// FormatValue appended to `out`.
void AppendValue(std::string& out, const json::Value& value, TextPlace place = TextPlace::kLine);

// "[en] Hello [fr] Bonjour": each non-null member, keys in ascending byte order; "-" when none.
std::string FormatTranslatedString(const json::Value& object);

// Columns of a table with no given columns (each row is read once): "id", "position", then the other keys holding a
// scalar or translatable value in some row, in byte order ("created_at"/"updated_at" left out).
std::vector<std::string> DeriveColumns(const Rows& rows, const OwnIntegers& own = {});

// A table: upper-cased header, one line per row, then an empty line and the paging footer when
// more pages exist. Without `columns`, they are derived from the rows.
std::string Table(const std::optional<std::vector<std::string>>& columns, const Rows& rows,
                  const std::optional<Meta>& meta, const OwnIntegers& own = {});

// The listing of one object: scalar members aligned as "key:  value", then each other member as
// "key:" followed by its nested lines.
std::string KeyValue(const json::Value& object, const OwnIntegers& own = {});

// The nested lines of a non-scalar value, each starting with `indent`.
void AppendComplexValue(std::string& out, const json::Value& value, std::string_view indent);

}  // namespace trovik::output
