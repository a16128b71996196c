#include "text/tabwriter.h"

#include <vector>

#include "text/format.h"

namespace trovik::text {

namespace {

constexpr size_t kPadding = 2;

struct Cell {
  std::string_view text;
  size_t width;  // in characters
};
using Line = std::vector<Cell>;

// Elastic tabstops: a column block is a run of consecutive lines that all have a cell (other
// than their last one) in that column; the block's width is its widest cell plus the padding.
// Lines are written once every column to their left has its width.
class Formatter {
 public:
  Formatter(const std::vector<Line>& lines, std::string& out) : lines_(lines), out_(out) {}

  void Format(size_t line0, size_t line1) {
    const size_t column = widths_.size();
    for (size_t line = line0; line < line1; ++line) {
      if (column + 1 >= lines_[line].size()) continue;
      // A block of this column starts here: write the lines before it, then size the block.
      WriteLines(line0, line);
      line0 = line;
      size_t width = 0;
      for (; line < line1 && column + 1 < lines_[line].size(); ++line) {
        width = std::max(width, lines_[line][column].width + kPadding);
      }
      widths_.push_back(width);
      Format(line0, line);
      widths_.pop_back();
      line0 = line;
    }
    WriteLines(line0, line1);
  }

 private:
  void WriteLines(size_t line0, size_t line1) {
    for (size_t i = line0; i < line1; ++i) {
      const Line& line = lines_[i];
      for (size_t j = 0; j < line.size(); ++j) {
        out_ += line[j].text;
        if (j < widths_.size()) out_.append(widths_[j] - line[j].width, ' ');
      }
      if (i + 1 < lines_.size()) out_ += '\n';
    }
  }

  const std::vector<Line>& lines_;
  std::string& out_;
  std::vector<size_t> widths_;
};

}  // namespace

void TabWriter::Write(std::string_view text) { buffer_ += text; }

std::string TabWriter::Flush() {
  // Split into lines of cells; the text after the last line break is a last line without one.
  std::vector<Line> lines(1);
  size_t start = 0;
  for (size_t i = 0; i <= buffer_.size(); ++i) {
    if (i < buffer_.size() && buffer_[i] != '\t' && buffer_[i] != '\n') continue;
    const std::string_view text(buffer_.data() + start, i - start);
    lines.back().push_back(Cell{text, RuneCount(text)});
    if (i < buffer_.size() && buffer_[i] == '\n') lines.emplace_back();
    start = i + 1;
  }
  std::string out;
  out.reserve(buffer_.size() * 2);
  Formatter(lines, out).Format(0, lines.size());
  buffer_.clear();
  return out;
}

}  // namespace trovik::text
