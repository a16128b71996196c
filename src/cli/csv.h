// A small strict CSV reader (RFC 4180): records separated by line ends, fields by ",", a field
// either bare or wrapped in double quotes, a quote inside a quoted field written twice, line
// ends allowed inside quoted fields.
//
//   for (const csv::Record& record : csv::ReadAll(text)) ...
//
// Details:
//   - records may have different numbers of fields;
//   - "\r\n" counts as "\n" (also inside quoted fields); a lone "\r" elsewhere is kept;
//   - empty lines between records are skipped (a line of spaces is a record of one field);
//   - a quote inside a bare field, text after a closing quote, or a quoted field that never
//     closes is an error: the reader is not lenient about quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trovik::cli::csv {

using Record = std::vector<std::string>;

// Every record of the text, in order. Throws trovik::Error on a quoting fault:
//   parse error on line 3, column 5: bare " in non-quoted field
//   parse error on line 2, column 9: extraneous or missing " in quoted field
std::vector<Record> ReadAll(std::string_view text);

}  // namespace trovik::cli::csv
