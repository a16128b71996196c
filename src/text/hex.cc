/*
 * Percent-encodes every byte outside ASCII letters, digits and "-._~" as upper-case %XX, and
 * decodes each "%" followed by two hex digits back into a byte. Both work in one pass, with space
 * and '+' swapped only when asked.
 */
#include "text/hex.h"

#include "base/hex_digits.h"

namespace trovik::text {

std::string PercentEncode(std::string_view s, bool space_as_plus) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else if (space_as_plus && c == ' ') {
      out += '+';
    } else {
      out += '%';
      AppendHexByte(out, c, HexCase::kUpper);
    }
  }
  return out;
}

std::string PercentDecode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A decoded byte is not scanned again: "%2541" gives "%41", since i skips past both digits.
    const int byte = s[i] == '%' && i + 2 < s.size() ? HexValue(s.substr(i + 1, 2)) : -1;
    if (byte >= 0) {
      out += static_cast<char>(byte);
      i += 2;
    } else if (plus_is_space && s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace trovik::text
