// Server text made safe to show on a terminal. A name or message from a reply must never drive
// the terminal or visually rearrange what it is shown in, so the characters that could are
// written as visible escapes: control characters (an escape sequence, a carriage return that
// would overwrite the line, a backspace), DEL and the C1 controls as "\x1b", "\r", "\x7f",
// "\u009b"; the bidirectional embeddings, overrides and isolates (U+202A..U+202E,
// U+2066..U+2069), which would reorder the rest of a line or row, and the line and paragraph
// separators as "\u202e", "\u2028". Each byte that is not part of valid UTF-8 is written as
// "\xNN" too: a lone 0x9B is the 8-bit form of ESC [ to some terminals. Tab and line feed are
// escaped ("\t", "\n") where the place the text is shown in uses them as separators. Everything
// else, right-to-left letters and the direction marks U+200E and U+200F included, stays as it
// is. Human output, warnings, progress notes, the error line and the descriptions of shell
// completion all show server text this way.
//
//   std::string line = "Error: ";
//   AppendDisplayText(line, "bad\x1b[2J\rname");  // line: Error: bad\x1b[2J\rname
//   AppendDisplayText(cell, "a\tb\xE2\x80\xAE", TextPlace::kTableCell);  // cell: a\tb\u202e
//   DisplayText("lone \x9B[2J and \xFF")  == "lone \\x9b[2J and \\xff"
//   HasDisplayEscape("Caf\xC3\xA9 \xE2\x80\x94 ok", TextPlace::kTableCell) == false
//
// Nothing fails: every text has a shown form.
#pragma once

#include <string>
#include <string_view>

namespace trovik::text {

// Where a text is shown. Tab and line feed are the aligner's separators: inside a cell of
// aligned text a tab would end the cell and push the rest of the line one column right, and
// inside a table row a line feed would start a new row. There they are escaped too.
enum class TextPlace {
  kLine,         // free text: tab and line feed as they are
  kAlignedCell,  // a cell of the key/value block: tab escaped ("\t")
  kTableCell,    // a table cell, a column name or a completion description: tab and line feed
                 // escaped ("\t", "\n")
};

// Appends `text` with the characters above escaped for `place`.
void AppendDisplayText(std::string& out, std::string_view text,
                       TextPlace place = TextPlace::kLine);

// The same as a new string, for a line written at once ("warning: " + DisplayText(message)).
std::string DisplayText(std::string_view text, TextPlace place = TextPlace::kLine);

// Whether AppendDisplayText would append anything other than `text` itself; looked for eight
// bytes at a time, so an ASCII text with nothing to escape costs about one pass over its bytes
// (each character of several bytes is decoded on its own).
bool HasDisplayEscape(std::string_view text, TextPlace place = TextPlace::kLine);

}  // namespace trovik::text
