#include "json/reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "text/hex.h"
#include "text/utf8.h"

namespace trovik::json {
namespace {

// Bytes a string holds as they are: everything but the quote, the backslash, control
// characters and the bytes of multi-byte sequences (which are checked).
constexpr std::array<bool, 256> MakePlain() {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[c] = true;
  t['"'] = false;
  t['\\'] = false;
  return t;
}
constexpr std::array<bool, 256> kPlain = MakePlain();

// Skips plain bytes from p (up to end): eight at a time while none of them ends the run,
// then one by one. `high_plain` also takes bytes from 0x80 up as plain.
template <bool high_plain>
const char* SkipPlain(const char* p, const char* end) {
  static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = 0x8080808080808080;
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // The high bit of each byte below 0x20, quote or backslash: the classic zero-byte test
    // (x - 0x01..) & ~x & 0x80.. on w ^ '"'.. and w ^ '\\'.., and its "less than" form on w
    // (as all three kinds of byte are below 0x80, ~w may stand for ~x). Bytes above the first
    // such byte may be flagged too, by the borrow, but the lowest flag is always exact. Bytes
    // from 0x80 up stop the run unless they are plain.
    const uint64_t quote = w ^ (kOnes * '"');
    const uint64_t backslash = w ^ (kOnes * '\\');
    uint64_t stop = ((w - kOnes * 0x20) | (quote - kOnes) | (backslash - kOnes)) & ~w & kHigh;
    if (!high_plain) stop |= w & kHigh;
    if (stop != 0) return p + (std::countr_zero(stop) >> 3);
  }
  while (p < end && (kPlain[static_cast<unsigned char>(*p)] ||
                     (high_plain && static_cast<unsigned char>(*p) >= 0x80))) {
    ++p;
  }
  return p;
}

// The code unit of the four hex digits at p (p + 4 <= end), or -1.
int Hex4(const char* p) { return text::HexValue({p, 4}); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Reader::Literal(std::string_view word) {
  if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
    return false;
  }
  p_ += word.size();
  return true;
}

// After the backslash. Appends the character (UTF-8) to *out when out is not null.
bool Reader::Escape(std::string* out) {
  if (p_ == end_) return false;
  char c = *p_++;
  switch (c) {
    case '"': case '\\': case '/': break;
    case 'b': c = '\b'; break;
    case 'f': c = '\f'; break;
    case 'n': c = '\n'; break;
    case 'r': c = '\r'; break;
    case 't': c = '\t'; break;
    case 'u': {
      if (end_ - p_ < 4) return false;
      const int unit = Hex4(p_);
      if (unit < 0) return false;
      p_ += 4;
      char32_t rune = static_cast<char32_t>(unit);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate pairs only with a low one right after it; alone it is unreadable.
        const int low = end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u' ? Hex4(p_ + 2) : -1;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          rune = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
          p_ += 6;
        } else {
          if (strict_) return false;
          rune = text::kRuneError;
        }
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (strict_) return false;
        rune = text::kRuneError;
      }
      if (out != nullptr) text::AppendRune(*out, rune);
      return true;
    }
    default:
      return false;
  }
  if (out != nullptr) *out += c;
  return true;
}

bool Reader::ReadString(std::string& out) {
  out.clear();
  ++p_;  // the opening quote
  const char* run = p_;
  for (;;) {
    p_ = SkipPlain<false>(p_, end_);
    if (p_ == end_) return false;
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      out.append(run, static_cast<size_t>(p_ - run));
      ++p_;
      return true;
    }
    if (c == '\\') {
      out.append(run, static_cast<size_t>(p_ - run));
      ++p_;
      if (!Escape(&out)) return false;
      run = p_;
    } else if (c < 0x20) {
      return false;
    } else {
      char32_t rune;
      const size_t len = text::DecodeRune(std::string_view(p_, static_cast<size_t>(end_ - p_)), 0, &rune);
      if (rune == text::kRuneError && len == 1) {
        if (strict_) return false;
        out.append(run, static_cast<size_t>(p_ - run));
        out += "\xEF\xBF\xBD";
        run = p_ + 1;
      }
      p_ += len;
    }
  }
}

bool Reader::ReadString(std::string_view& out, std::string& scratch) {
  const char* start = p_ + 1;  // after the opening quote
  const char* stop = SkipPlain<false>(start, end_);
  if (stop < end_ && *stop == '"') {
    out = std::string_view(start, static_cast<size_t>(stop - start));
    p_ = stop + 1;
    return true;
  }
  if (!ReadString(scratch)) return false;
  out = scratch;
  return true;
}

// Invalid UTF-8 inside a string is repaired, never refused, so skipping need not decode it
// (unless strict).
bool Reader::SkipString() {
  if (strict_) {
    std::string unused;
    return ReadString(unused);
  }
  ++p_;
  for (;;) {
    p_ = SkipPlain<true>(p_, end_);
    if (p_ == end_) return false;
    if (*p_ == '"') {
      ++p_;
      return true;
    }
    if (*p_ != '\\') return false;  // a control character
    ++p_;
    if (!Escape(nullptr)) return false;
  }
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?; stores the value when out is not null.
bool Reader::Number(Value* out) {
  const char* start = p_;
  const bool negative = *p_ == '-';
  if (negative) ++p_;
  const char* digits = p_;
  if (p_ == end_) return false;
  if (*p_ == '0') {
    ++p_;
  } else if (*p_ >= '1' && *p_ <= '9') {
    while (p_ < end_ && IsDigit(*p_)) ++p_;
  } else {
    return false;
  }
  bool integral = true;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    if (p_ == end_ || !IsDigit(*p_)) return false;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    integral = false;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !IsDigit(*p_)) return false;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    integral = false;
  }
  if (integral && p_ - digits <= 20) {
    uint64_t magnitude = 0;
    bool fits = true;
    for (const char* d = digits; d < p_; ++d) {
      const uint64_t digit = static_cast<uint64_t>(*d - '0');
      if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
        fits = false;
        break;
      }
      magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;  // of INT64_MIN
    if (fits && (!negative || magnitude <= kMinMagnitude)) {
      if (out != nullptr) {
        if (!negative) {
          *out = magnitude;
        } else if (magnitude == kMinMagnitude) {
          *out = std::numeric_limits<int64_t>::min();
        } else {
          *out = -static_cast<int64_t>(magnitude);
        }
      }
      return true;
    }
  }
  // A fraction, an exponent, or an integer beyond 64 bits: a double, which must be finite.
  double d;
  const auto [ptr, ec] = std::from_chars(start, p_, d);
  if (ec != std::errc() || ptr != p_ || !std::isfinite(d)) return false;
  if (out != nullptr) *out = d;
  return true;
}

bool Reader::Scalar(Value* out, Kind* kind) {
  const auto literal = [&](std::string_view word, Kind k, const Value& value) {
    *kind = k;
    if (!Literal(word)) return false;
    if (out != nullptr) *out = value;
    return true;
  };
  switch (*p_) {
    case '"': {
      *kind = Kind::kString;
      if (out == nullptr) return SkipString();
      std::string s;
      if (!ReadString(s)) return false;
      *out = std::move(s);
      return true;
    }
    case 't':
      return literal("true", Kind::kBool, true);
    case 'f':
      return literal("false", Kind::kBool, false);
    case 'n':
      return literal("null", Kind::kNull, nullptr);
    default:
      *kind = Kind::kNumber;
      return Number(out);
  }
}

bool Reader::ReadValue(Value& root) {
  std::vector<Value*> open;  // the containers being filled, innermost last
  Value* slot = &root;       // where the next value goes
  std::string key;
  // Reads the key of an object member and its colon; points slot at the member's value.
  auto member = [&](Value& object) {
    SkipSpace();
    if (p_ == end_ || *p_ != '"' || !ReadString(key) || !Consume(':')) return false;
    auto& map = object.get_ref<ObjectMap&>();
    // Members often come in byte order; a key given twice keeps its last value.
    auto it = map.emplace_hint(map.end(), std::move(key), nullptr);
    slot = &it->second;
    return true;
  };
  for (;;) {
    SkipSpace();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
      case '[': {
        const bool object = *p_ == '{';
        ++p_;
        if (base_depth_ + static_cast<int>(open.size()) + 1 > kMaxDepth) return false;
        *slot = object ? Value(Value::value_t::object) : Value(Value::value_t::array);
        if (Consume(object ? '}' : ']')) break;
        open.push_back(slot);
        if (object) {
          if (!member(*slot)) return false;
        } else {
          Array& array = slot->get_ref<Array&>();
          slot = &array.emplace_back();
        }
        continue;
      }
      default: {
        Kind kind;
        if (!Scalar(slot, &kind)) return false;
      }
    }
    // A value is complete: go on in the innermost open container, closing those that end.
    for (;;) {
      if (open.empty()) return true;
      Value& container = *open.back();
      SkipSpace();
      if (p_ == end_) return false;
      const char c = *p_++;
      if (c == ',') {
        if (container.is_object()) {
          if (!member(container)) return false;
        } else {
          slot = &container.get_ref<Array&>().emplace_back();
        }
        break;
      }
      if (c != (container.is_object() ? '}' : ']')) return false;
      open.pop_back();
    }
  }
}

bool Reader::SkipValue(Kind* kind) {
  std::string open;  // '{' or '[' per open container, innermost last
  bool first = true;
  for (;;) {
    SkipSpace();
    if (p_ == end_) return false;
    Kind k;
    switch (*p_) {
      case '{':
      case '[': {
        const char bracket = *p_++;
        if (first) *kind = bracket == '{' ? Kind::kObject : Kind::kArray;
        first = false;
        if (base_depth_ + static_cast<int>(open.size()) + 1 > kMaxDepth) return false;
        if (Consume(bracket == '{' ? '}' : ']')) {
          k = Kind::kObject;  // any container kind: only `first` uses it
          break;
        }
        open.push_back(bracket);
        if (bracket == '{' && (Peek() != '"' || !SkipString() || !Consume(':'))) return false;
        continue;
      }
      default:
        if (!Scalar(nullptr, &k)) return false;
    }
    if (first) *kind = k;
    first = false;
    for (;;) {
      if (open.empty()) return true;
      SkipSpace();
      if (p_ == end_) return false;
      const char c = *p_++;
      if (c == ',') {
        if (open.back() == '{' && (Peek() != '"' || !SkipString() || !Consume(':'))) return false;
        break;
      }
      if (c != (open.back() == '{' ? '}' : ']')) return false;
      open.pop_back();
    }
  }
}

}  // namespace trovik::json
