// UTF-8 decoding and encoding shared by the JSON writer and the text helpers.
//
// Decoding follows the usual strict rules: overlong forms, surrogates and code points above
// U+10FFFF are invalid, and an invalid sequence consumes exactly one byte, so each bad byte
// stands for one replacement character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trovik::text {

inline constexpr char32_t kRuneError = 0xFFFD;

// Decodes the rune starting at s[i] (i < s.size()). Returns its length in bytes and stores the
// rune in *rune; an invalid sequence gives length 1 and kRuneError.
inline size_t DecodeRune(std::string_view s, size_t i, char32_t* rune) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
  const size_t n = s.size() - i;
  const unsigned char c = p[0];
  if (c < 0x80) {
    *rune = c;
    return 1;
  }
  auto cont = [&](size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) {
    if (cont(1)) {
      *rune = (char32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
      return 2;
    }
  } else if (c >= 0xE0 && c <= 0xEF) {
    // The second byte's range excludes overlong forms (E0) and surrogates (ED).
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
    if (n > 1 && p[1] >= lo && p[1] <= hi && cont(2)) {
      *rune = (char32_t(c & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      return 3;
    }
  } else if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    if (n > 1 && p[1] >= lo && p[1] <= hi && cont(2) && cont(3)) {
      *rune = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
              (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      return 4;
    }
  }
  *rune = kRuneError;
  return 1;
}

// True for the runes %q keeps as they are: letters, marks, numbers, punctuation, symbols and
// the ASCII space (printable.cc).
bool IsPrint(char32_t r);

// Appends the UTF-8 encoding of a valid rune (not a surrogate, at most U+10FFFF).
inline void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

}  // namespace trovik::text
