// A pull reader of JSON text: the fast reader behind Parse and ReadListMember, and the way to
// read a known shape (a cache file, say) without building a document.
//
// It gives text exactly the meaning Parse documents: integers exact (int64 when negative,
// uint64 when not, a double beyond 64 bits), duplicate keys keeping their last value, nesting
// refused beyond kMaxDepth, and, unless it is strict, each byte of invalid UTF-8 inside a
// string and each lone surrogate escape read as U+FFFD. It has no error messages: on any
// failure it answers false, and the caller asks the library reader, which throws the exact
// message (or, for the few texts this reader leaves to it, such as one opening with a byte
// order mark, reads them).
//
//   json::Reader reader(text);
//   json::Value v;
//   if (!reader.ReadValue(v) || !reader.AtEnd()) { /* fall back */ }
//
//   std::string name;                                    // a shape read member by member
//   if (!reader.Consume('{')) ...;
//   do {
//     if (reader.Peek() != '"' || !reader.ReadString(name) || !reader.Consume(':')) ...;
//     json::Kind kind;
//     if (name != "wanted" && !reader.SkipValue(&kind)) ...;
//   } while (reader.Consume(','));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/json.h"

namespace trovik::json {

// Deeper nesting is refused so that reading, writing and destroying a value can never exhaust
// the stack on hostile input.
inline constexpr int kMaxDepth = 10000;

// What a skipped value was.
enum class Kind : uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

class Reader {
 public:
  // `depth` is the nesting level the text sits at inside a larger document.
  explicit Reader(std::string_view text, int depth = 0)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), base_depth_(depth) {}

  // Strict: invalid UTF-8 and lone surrogate escapes fail instead of being repaired, as they
  // do for the library reader without Parse's repair.
  void set_strict(bool strict) { strict_ = strict; }

  // Reads one value (after white space) into out.
  bool ReadValue(Value& out);
  // Checks one value (after white space) as ReadValue would, without building it.
  bool SkipValue(Kind* kind);
  // Reads a string; the position is at its opening quote.
  bool ReadString(std::string& out);
  // The same, giving a view of the text itself when the string holds only printable ASCII
  // without escapes, else of `scratch`, which the string is decoded into.
  bool ReadString(std::string_view& out, std::string& scratch);

  // Skips white space; true when it is followed by c, which is then consumed.
  bool Consume(char c) {
    SkipSpace();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  // Skips white space; true at the end of the text.
  bool AtEnd() {
    SkipSpace();
    return p_ == end_;
  }
  // The next byte after white space, or 0 at the end.
  char Peek() {
    SkipSpace();
    return p_ < end_ ? *p_ : '\0';
  }
  size_t offset() const { return static_cast<size_t>(p_ - begin_); }
  // The nesting level of the values read next (the depth limit counts from the whole text).
  void set_depth(int depth) { base_depth_ = depth; }

 private:
  void SkipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool SkipString();
  // A value other than a list or an object (the position is at its first byte); stored in
  // *out when out is not null.
  bool Scalar(Value* out, Kind* kind);
  bool Escape(std::string* out);
  bool Number(Value* out);
  bool Literal(std::string_view word);

  const char* begin_;
  const char* p_;
  const char* end_;
  int base_depth_;
  bool strict_ = false;
};

namespace internal {
// Parse through the library reader alone (after repairing the encoding): slower, with exact
// error messages. Throws trovik::Error.
Value ParseWithLibrary(std::string_view text);
}  // namespace internal

}  // namespace trovik::json
