// Shortest decimal digits of a double and their two layouts (plain and exponent), shared by
// the JSON writer and the %g verb.
//
// std::to_chars in fixed notation prints the exact binary value of large integral doubles
// (1.2345678901234568e20 as 123456789012345683968); we want the shortest digits padded with
// zeros (123456789012345680000), so the layouts are built here from the shortest digits.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

namespace trovik::text {

// value = (negative ? -1 : 1) * 0.d1 d2 ... d(count) * 10^point
struct Decimal {
  char digits[24];
  int count = 0;
  int point = 0;
  bool negative = false;
};

// The shortest digits that read back to d; d must be finite. Zero gives the one digit "0".
inline Decimal ShortestDecimal(double d) {
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  Decimal dec;
  const char* p = buf;
  if (*p == '-') {
    dec.negative = true;
    ++p;
  }
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') dec.digits[dec.count++] = *p;
  }
  int exp = 0;
  ++p;  // 'e'
  const bool exp_negative = *p == '-';
  std::from_chars(p + 1, res.ptr, exp);
  dec.point = (exp_negative ? -exp : exp) + 1;
  return dec;
}

// Plain layout: "123456789012345680000", "0.000123", "-0".
inline void AppendPlain(std::string& out, const Decimal& dec) {
  if (dec.negative) out += '-';
  if (dec.point > 0) {
    const int whole = dec.point < dec.count ? dec.point : dec.count;
    out.append(dec.digits, whole);
    if (dec.point > dec.count) out.append(dec.point - dec.count, '0');
  } else {
    out += '0';
  }
  if (dec.count > dec.point) {
    out += '.';
    if (dec.point < 0) out.append(-dec.point, '0');
    const int from = dec.point > 0 ? dec.point : 0;
    out.append(dec.digits + from, dec.count - from);
  }
}

// Exponent layout: "1.5e+21", "1e-7" (min_exp_digits 1) or "1e-07" (min_exp_digits 2).
inline void AppendExponent(std::string& out, const Decimal& dec, int min_exp_digits) {
  if (dec.negative) out += '-';
  out += dec.digits[0];
  if (dec.count > 1) {
    out += '.';
    out.append(dec.digits + 1, dec.count - 1);
  }
  int exp = dec.digits[0] == '0' ? 0 : dec.point - 1;
  out += 'e';
  out += exp < 0 ? '-' : '+';
  if (exp < 0) exp = -exp;
  char buf[8];
  const auto res = std::to_chars(buf, buf + sizeof buf, exp);
  for (int n = static_cast<int>(res.ptr - buf); n < min_exp_digits; ++n) out += '0';
  out.append(buf, res.ptr);
}

}  // namespace trovik::text
