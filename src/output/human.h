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
#include "text/display_text.h"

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

// The text of one value in a table cell or after a key: "-" for null and empty lists, whole
// numbers without a decimal point, other numbers in their shortest decimal form (never an
// exponent), objects as translated strings, lists joined by ", "; texts and member names shown
// as text::AppendDisplayText shows them in `place`.
std::string FormatValue(const json::Value& value, text::TextPlace place = text::TextPlace::kLine);
// FormatValue appended to `out`.
void AppendValue(std::string& out, const json::Value& value,
                 text::TextPlace place = text::TextPlace::kLine);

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
