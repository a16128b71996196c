// Tab-aligned text: cells separated by '\t', lines by '\n'. Each column is as wide as its
// widest cell (in characters) plus two spaces; the last cell of a line is never padded.
// A column block ends at a line with fewer cells, as in an elastic tabstop writer.
#pragma once

#include <string>
#include <string_view>

namespace trovik::text {

class TabWriter {
 public:
  // Appends text; cells are split on '\t', lines on '\n'.
  void Write(std::string_view text);
  // Returns the aligned text of everything written so far.
  std::string Flush();

 private:
  std::string buffer_;
};

}  // namespace trovik::text
