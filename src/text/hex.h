// The readers of hexadecimal digits as escapes carry them, and the percent escapes of URLs,
// written and read: "%2F" in URLs and URI templates, "\u00e9" in JSON. Upper- and lower-case
// letters read alike; nothing else is a digit (no sign, no "0x"). The writers of digits
// (HexDigit, AppendHexByte, HexCase) are in base/hex_digits.h, the one place every folder
// takes them from.
//
//   HexDigitValue('b') == 11        HexDigitValue('g') == -1
//   HexValue("00E9") == 0xe9        HexValue("+1") == -1
//   IsHexDigit('F')                 !IsHexDigit('x')
//   PercentEncode("a b/c") == "a%20b%2Fc"       PercentDecode("a%2fb%zz") == "a/b%zz"
//
// Nothing fails: a text that is not hex reads as -1, and a "%" without two digits stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace trovik::text {

// The value of one hex digit (0-9, a-f, A-F), or -1 for any other byte.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

// The value of one to seven hex digits (so it fits an int), or -1 when digits is empty, longer
// or holds any byte that is not a hex digit.
constexpr int HexValue(std::string_view digits) {
  if (digits.empty() || digits.size() > 7) return -1;
  int value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Every byte other than ASCII letters, digits, "-", ".", "_" and "~" as %XX (upper-case hex);
// with space_as_plus a space is written "+" instead, as in form-encoded query strings.
std::string PercentEncode(std::string_view s, bool space_as_plus = false);

// Each "%" followed by two hex digits as the byte they give; a "%" without them stays as it is.
// With plus_is_space a "+" reads as a space, as in form-encoded query strings.
std::string PercentDecode(std::string_view s, bool plus_is_space = false);

}  // namespace trovik::text
