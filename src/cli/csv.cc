/*
 * A single-pass strict CSV reader. Reader walks the text with one position and also tracks the
 * current line number and the offset where that line starts, so any error can report a line and a
 * 1-based column. ReadAll skips empty lines and reads everything else one record at a time.
 * ReadRecord picks a quoted or bare read for each field and then consumes the comma or line end
 * that follows it.
 */
#include "cli/csv.h"

#include <cstddef>

#include "base/error.h"
#include "text/format.h"

namespace trovik::cli::csv {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::vector<Record> ReadAll() {
    std::vector<Record> records;
    while (pos_ < text_.size()) {
      if (AtLineEnd()) {  // an empty line
        SkipLineEnd();
        continue;
      }
      records.push_back(ReadRecord());
    }
    return records;
  }

 private:
  // A line end is "\n", "\r\n", or a "\r" that is the last byte of the text.
  bool AtLineEnd() const {
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '\n') return true;
    if (text_[pos_] != '\r') return false;
    // A lone "\r" ends a line only as the text's last byte; anywhere else in a bare field it stays
    // as data.
    return pos_ + 1 == text_.size() || text_[pos_ + 1] == '\n';
  }
  void SkipLineEnd() {
    if (text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
    line_start_ = pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }

  [[noreturn]] void Fail(size_t at, std::string_view what) const {
    // The column is the byte offset from the current line's start plus one, so the first byte of a
    // line is column 1.
    throw Error(text::Sprintf("parse error on line %d, column %d: %s", line_,
                              static_cast<int64_t>(at - line_start_ + 1), what));
  }

  // One record from the current position up to and including its line end.
  Record ReadRecord() {
    Record record;
    while (true) {
      record.push_back(!AtEnd() && text_[pos_] == '"' ? ReadQuoted() : ReadBare());
      // Text that ends with no line end still yields its last record. For a final "a," the comma
      // is skipped, one more empty field is read, and the record is ["a", ""].
      if (AtEnd()) return record;
      if (AtLineEnd()) {
        SkipLineEnd();
        return record;
      }
      ++pos_;  // the ","
    }
  }

  std::string ReadBare() {
    std::string field;
    while (!AtEnd() && text_[pos_] != ',' && !AtLineEnd()) {
      if (text_[pos_] == '"') Fail(pos_, "bare \" in non-quoted field");
      field += text_[pos_++];
    }
    return field;
  }

  std::string ReadQuoted() {
    const size_t open = pos_;
    const size_t open_line = line_;
    const size_t open_line_start = line_start_;
    ++pos_;
    std::string field;
    while (true) {
      // An unclosed quote is reported at its opening quote, so the line counters are rolled back
      // to their values at the opening before Fail reads them.
      if (AtEnd()) {
        line_ = open_line;
        line_start_ = open_line_start;
        Fail(open, "extraneous or missing \" in quoted field");
      }
      const char c = text_[pos_];
      if (c == '"') {
        // A doubled quote is one literal quote and does not close the field.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          field += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        // After the closing quote only the end of the text, a comma or a line end may follow;
        // anything else is an error at that byte.
        if (AtEnd() || text_[pos_] == ',' || AtLineEnd()) return field;
        Fail(pos_, "extraneous or missing \" in quoted field");
      }
      // Inside quotes "\r\n" is stored as a single "\n" and counts as one line.
      if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
        field += '\n';
        pos_ += 2;
        ++line_;
        line_start_ = pos_;
        continue;
      }
      field += c;
      ++pos_;
      if (c == '\n') {
        ++line_;
        line_start_ = pos_;
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t line_ = 1;
  size_t line_start_ = 0;
};

}  // namespace

std::vector<Record> ReadAll(std::string_view text) { return Reader(text).ReadAll(); }

}  // namespace trovik::cli::csv
