/*
 * Implements the Sprintf verbs and the text helpers declared beside them. SprintfArgs walks the
 * format once: it reads flags, width and precision into a Spec, FormatArg renders one argument
 * into a body and reports whether it is numeric, and AppendPadded pads the body to a width counted
 * in runes. A verb that doesn't fit its argument, a missing argument or an extra one never stops
 * the walk; markers such as "%!d(string=x)" are written into the output instead. %g and %v of a
 * float go through FormatFloat, which picks one of the two layouts of the shortest decimal digits.
 * Quote and ToValidUTF8 treat a one-byte kRuneError from DecodeRune as a byte that is not UTF-8.
 */
#include "text/format.h"

#include <charconv>
#include <cmath>

#include "base/hex_digits.h"
#include "text/decimal.h"
#include "text/utf8.h"

namespace trovik::text {

namespace {

// Width 0 means no padding. Precision -1 means none was given, while "%.s" gives precision 0.
struct Spec {
  bool minus = false;  // pad on the right
  bool plus = false;   // sign on positive numbers
  bool zero = false;   // pad numbers with zeros after the sign
  size_t width = 0;
  int precision = -1;
};

const char* TypeName(const Arg::Variant& v) {
  // Indexed by the variant's alternative index, so the order must follow Arg::Variant.
  static constexpr const char* kNames[] = {"string", "bool", "float64", "int", "uint64"};
  return kNames[v.index()];
}

template <class T>
void AppendInteger(std::string& out, T i) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, res.ptr);
}

bool AppendNonFinite(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
  } else if (std::isinf(d)) {
    out += d > 0 ? "+Inf" : "-Inf";
  } else {
    return false;
  }
  return true;
}

// %v: texts unchanged, floats as %g, integers in decimal, true/false.
void AppendDefault(std::string& out, const Arg::Variant& v) {
  if (const auto* s = std::get_if<std::string>(&v)) {
    out += *s;
  } else if (const auto* b = std::get_if<bool>(&v)) {
    out += *b ? "true" : "false";
  } else if (const auto* d = std::get_if<double>(&v)) {
    out += FormatFloat(*d);
  } else if (const auto* i = std::get_if<int64_t>(&v)) {
    AppendInteger(out, *i);
  } else {
    AppendInteger(out, std::get<uint64_t>(v));
  }
}

// The first n characters of s.
std::string_view Truncate(std::string_view s, size_t n) {
  size_t i = 0;
  // The count is in characters as DecodeRune steps them, so for "héllo" with n 2 the cut falls at
  // byte 3, after both bytes of "é".
  for (char32_t r; i < s.size() && n > 0; --n) i += DecodeRune(s, i, &r);
  return s.substr(0, i);
}

// Formats one argument; false when the verb does not apply to its kind.
bool FormatArg(std::string& body, bool& numeric, char32_t verb, const Spec& spec,
               const Arg::Variant& v) {
  const auto* s = std::get_if<std::string>(&v);
  const auto* d = std::get_if<double>(&v);
  const bool integer = std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v);
  // Every false return comes before body is touched, so the caller can show the argument as a bad
  // verb instead. Only number kinds set numeric, which enables the "+" flag and zero padding.
  switch (verb) {
    case 's':
    case 'w':
      if (s == nullptr) return false;
      body = spec.precision >= 0 ? Truncate(*s, spec.precision) : *s;
      return true;
    case 'v':
      if (s != nullptr && spec.precision >= 0) {
        body = Truncate(*s, spec.precision);
      } else {
        AppendDefault(body, v);
      }
      numeric = d != nullptr || integer;
      return true;
    case 'q':
      if (s == nullptr) return false;
      body = Quote(*s);
      return true;
    case 'd':
      if (!integer) return false;
      AppendDefault(body, v);
      numeric = true;
      return true;
    case 'g':
      if (d == nullptr) return false;
      body = FormatFloat(*d);
      numeric = true;
      return true;
    case 'f':
      if (d == nullptr) return false;
      if (!AppendNonFinite(body, *d)) {
        // The widest finite double, near 1.8e308, has 309 integer digits. With a sign, a point and
        // at most 60 decimals that is 371 bytes, which fits the buffer.
        char buf[400];  // the widest double in fixed form, with room for a precision
        const auto res = std::to_chars(buf, buf + sizeof buf, *d, std::chars_format::fixed,
                                       spec.precision < 0 ? 6 : std::min(spec.precision, 60));
        body.assign(buf, res.ptr);
      }
      numeric = true;
      return true;
    case 't':
      if (!std::holds_alternative<bool>(v)) return false;
      AppendDefault(body, v);
      return true;
    case 'T':
      body = TypeName(v);
      return true;
    default:
      return false;
  }
}

// Writes the verb with the argument's kind and default form, as in "%!d(string=x)".
void AppendBadVerb(std::string& out, char32_t verb, const Arg::Variant& v) {
  out += "%!";
  AppendRune(out, verb);
  out += '(';
  out += TypeName(v);
  out += '=';
  AppendDefault(out, v);
  out += ')';
}

void AppendPadded(std::string& out, std::string_view body, bool numeric, const Spec& spec) {
  // "é" counts as 1 here, so "%3s" of it gets two spaces of fill.
  const size_t count = RuneCount(body);
  if (count >= spec.width) {
    out += body;
    return;
  }
  const size_t fill = spec.width - count;
  if (spec.minus) {
    out += body;
    out.append(fill, ' ');
  } else if (spec.zero && numeric && !body.empty() && body.back() >= '0' && body.back() <= '9') {
    const size_t sign = body[0] == '-' || body[0] == '+' ? 1 : 0;
    out += body.substr(0, sign);
    out.append(fill, '0');
    out += body.substr(sign);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

size_t ParseNumber(std::string_view format, size_t& i) {
  size_t n = 0;
  for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    // Digits past the cap are still consumed, but n stays below 10,000,000, so the int cast of a
    // precision cannot wrap.
    if (n < 1000000) n = n * 10 + (format[i] - '0');
  }
  return n;
}

}  // namespace

std::string SprintfArgs(std::string_view format, const Arg* args, size_t count) {
  std::string out;
  out.reserve(format.size() + 16 * count);
  size_t next = 0;
  const size_t n = format.size();
  for (size_t i = 0; i < n;) {
    if (format[i] != '%') {
      // When no '%' is left, find gives npos and the min turns it into the end of the format.
      const size_t end = std::min(format.find('%', i), n);
      out.append(format.substr(i, end - i));
      i = end;
      continue;
    }
    ++i;
    Spec spec;
    // Flags repeat in any order, and ' ' and '#' are skipped. A '0' right after '%' is the zero
    // flag, so "%05d" reads zero, then width 5.
    for (bool flags = true; flags && i < n; ) {
      switch (format[i]) {
        case '-': spec.minus = true; ++i; break;
        case '+': spec.plus = true; ++i; break;
        case '0': spec.zero = true; ++i; break;
        case ' ': case '#': ++i; break;
        default: flags = false;
      }
    }
    spec.width = ParseNumber(format, i);
    if (i < n && format[i] == '.') {
      ++i;
      spec.precision = static_cast<int>(ParseNumber(format, i));
    }
    // The walk stops here, so every argument not yet used is listed as EXTRA below.
    if (i >= n) {
      out += "%!(NOVERB)";
      break;
    }
    char32_t verb;
    // The verb is a whole rune, so a multi-byte verb shows intact in the error markers.
    i += DecodeRune(format, i, &verb);
    if (verb == '%') {
      out += '%';
      continue;
    }
    if (next >= count) {
      out += "%!";
      AppendRune(out, verb);
      out += "(MISSING)";
      continue;
    }
    // Each verb other than %% uses up one argument, even one that turns out not to fit.
    const Arg::Variant& v = args[next++].value();
    std::string body;
    bool numeric = false;
    if (!FormatArg(body, numeric, verb, spec, v)) {
      AppendBadVerb(out, verb, v);
      continue;
    }
    // The sign goes on before padding measures the body, so "%+05d" of 3 gives "+0003".
    if (spec.plus && numeric && body[0] != '-' && body[0] != '+') body.insert(0, 1, '+');
    AppendPadded(out, body, numeric, spec);
  }
  if (next < count) {
    out += "%!(EXTRA ";
    for (size_t k = next; k < count; ++k) {
      if (k > next) out += ", ";
      out += TypeName(args[k].value());
      out += '=';
      AppendDefault(out, args[k].value());
    }
    out += ')';
  }
  return out;
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (size_t i = 0; i < s.size();) {
    char32_t r;
    const size_t len = DecodeRune(s, i, &r);
    const auto byte = static_cast<unsigned char>(s[i]);
    i += len;
    // A valid U+FFFD in the text decodes with length 3, so it is handled as a rune below, not as a
    // stray byte.
    if (r == kRuneError && len == 1) {  // a byte that is not UTF-8
      out += "\\x";
      AppendHexByte(out, byte);
      continue;
    }
    if (r == '"' || r == '\\') {
      out += '\\';
      out += static_cast<char>(r);
      continue;
    }
    // Runes IsPrint accepts are copied as their own bytes, not encoded again.
    if (IsPrint(r)) {
      out.append(s.substr(i - len, len));
      continue;
    }
    switch (r) {
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
    }
    int digits;
    if (r < ' ' || r == 0x7F) {
      out += "\\x";
      digits = 2;
    } else if (r < 0x10000) {
      out += "\\u";
      digits = 4;
    } else {
      out += "\\U";
      digits = 8;
    }
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HexDigit(r >> shift);
  }
  out += '"';
  return out;
}

std::string FormatFloat(double d) {
  std::string out;
  if (AppendNonFinite(out, d)) return out;
  const Decimal dec = ShortestDecimal(d);
  // exp is the power of ten of the first digit. For example, 1e6 has point 7 and exp 6 and becomes
  // "1e+06", while 0.0001 has point -3 and exp -4 and stays "0.0001".
  const int exp = dec.digits[0] == '0' ? 0 : dec.point - 1;
  if (exp < -4 || exp >= 6) {
    AppendExponent(out, dec, 2);
  } else {
    AppendPlain(out, dec);
  }
  return out;
}

size_t RuneCount(std::string_view s) {
  size_t count = 0;
  char32_t r;
  for (size_t i = 0; i < s.size(); ++count) {
    i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : DecodeRune(s, i, &r);
  }
  return count;
}

std::string Pad(std::string_view s, size_t width, bool left_align) {
  std::string out;
  // With numeric false the zero flag never applies: Pad("ab", 4) gives "ab  ", and with left_align
  // false it gives "  ab".
  AppendPadded(out, s, false, Spec{.minus = left_align, .width = width});
  return out;
}

std::string ToValidUTF8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t r;
    const size_t len = DecodeRune(s, i, &r);
    if (r == kRuneError && len == 1) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  return out;
}

bool IsSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
      return true;
  }
  return r >= 0x2000 && r <= 0x200A;
}

std::string_view TrimSpace(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    char32_t r;
    const size_t len = DecodeRune(s, begin, &r);
    if (!IsSpace(r)) break;
    begin += len;
  }
  // From the end, rune by rune: a rune starts at the last byte that is not a continuation
  // byte, and is the last rune when it ends exactly at `end` (otherwise the bytes after it are
  // stray continuation bytes, each an invalid rune of its own, which is not space).
  size_t end = s.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    char32_t r;
    // For "x" then U+00A0 (bytes 78 C2 A0), start backs up from 2 to 1. The rune there ends at 3
    // and is space, so end becomes 1.
    if (start + DecodeRune(s, start, &r) != end || !IsSpace(r)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::string FormatByteLimit(size_t bytes) {
  constexpr size_t kMiB = size_t(1) << 20;
  constexpr size_t kKiB = size_t(1) << 10;
  // MiB is tried first, so 1048576 gives "1 MiB" and 2048 gives "2 KiB", while 1536 and 0 fall
  // through to bytes.
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string FillPlaceholders(std::string_view text,
                             std::initializer_list<std::string_view> values) {
  if (values.size() == 0) return std::string(text);
  std::string out;
  const std::string_view* next = values.begin();
  for (size_t at = 0;;) {
    // Only the byte pair "%s" is a place, so in "%%s" the second '%' starts one.
    const size_t place = text.find("%s", at);
    out.append(text.substr(at, place - at));
    if (place == std::string_view::npos) return out;
    out.append(*next);
    if (next + 1 != values.end()) ++next;
    at = place + 2;
  }
}

}  // namespace trovik::text
