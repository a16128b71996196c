// The writers of hexadecimal digits, as escapes, percent escapes and digests spell them, each
// case from one table. Every folder takes them from here: base sits below text (text builds on
// base/error.h), and the SHA-256 digest of base spells its bytes with them. The readers of hex
// digits, and percent escapes, are text/hex.h.
//
//   HexDigit(11) == 'b'          HexDigit(11, HexCase::kUpper) == 'B'
//   AppendHexByte(out, 0xE9);    // appends "e9"; with HexCase::kUpper, "E9"
//
// Nothing fails: only the low four bits of a digit's value count.
#pragma once

#include <string>

namespace trovik {

enum class HexCase : bool { kLower, kUpper };

// The digit of the low four bits of value.
constexpr char HexDigit(unsigned value, HexCase letter_case = HexCase::kLower) {
  return (letter_case == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 15];
}

// Appends the two digits of byte, the high one first.
inline void AppendHexByte(std::string& out, unsigned char byte,
                          HexCase letter_case = HexCase::kLower) {
  out += HexDigit(byte >> 4, letter_case);
  out += HexDigit(byte, letter_case);
}

}  // namespace trovik
