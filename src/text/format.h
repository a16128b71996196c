// The formatting verbs of trovik's messages, in one place.
//
//   %s  a text unchanged          %q  a text in double quotes with escapes
//   %d  an integer                %g  a float in its shortest form ("1e+06", "0.5", "NaN", "+Inf")
//   %v  a value's default form (texts unchanged, floats as %g, integers, true/false)
//   %w  the text of a wrapped cause (an Error, or any text)
//   %.0f  a float with a fixed number of decimals      %T  the kind of an argument ("float64")
//   %-15s / %15s / %05d  padded to a width counted in characters; %% a percent sign
//
// A verb that does not fit its argument, a missing argument or an extra one shows up in the
// text ("%!d(string=x)", "%!s(MISSING)", "%!(EXTRA int=1)") rather than failing.
//
// Example: Sprintf("invalid --%s %q: must be an integer", name, value).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"

namespace trovik::text {

// One argument of Sprintf.
class Arg {
 public:
  Arg(std::string_view s) : v_(std::string(s)) {}
  Arg(const std::string& s) : v_(s) {}
  Arg(const char* s) : v_(std::string(s)) {}
  Arg(const Error& e) : v_(e.message()) {}
  Arg(bool b) : v_(b) {}
  Arg(double d) : v_(d) {}
  Arg(float d) : v_(static_cast<double>(d)) {}
  Arg(int i) : v_(static_cast<int64_t>(i)) {}
  Arg(long i) : v_(static_cast<int64_t>(i)) {}
  Arg(long long i) : v_(static_cast<int64_t>(i)) {}
  Arg(unsigned i) : v_(static_cast<int64_t>(i)) {}
  Arg(unsigned long i) : v_(static_cast<uint64_t>(i)) {}
  Arg(unsigned long long i) : v_(static_cast<uint64_t>(i)) {}

  using Variant = std::variant<std::string, bool, double, int64_t, uint64_t>;
  const Variant& value() const { return v_; }

 private:
  Variant v_;
};

std::string SprintfArgs(std::string_view format, const Arg* args, size_t count);

template <class... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
  const Arg list[] = {Arg(args)..., Arg("")};
  return SprintfArgs(format, list, sizeof...(Args));
}

// "256 bytes", "64 KiB", "1 MiB": a size cap as people read it (KiB or MiB when it is a whole
// number of them).
std::string FormatByteLimit(size_t bytes);

// %q of a text: double quotes; \" \\ \n \t \r and the other control characters escaped
// (\a \b \f \v, else \xNN); invalid UTF-8 bytes as \xNN; printable Unicode kept as is,
// non-printable runes as \uNNNN or \UNNNNNNNN.
std::string Quote(std::string_view s);

// %g / %v of a float: shortest digits that read back; exponent form when the decimal exponent
// is below -4 or at least 6 ("1e+06", "1.234567e+06", "1e-05"), the exponent with a sign and
// at least two digits; "NaN", "+Inf", "-Inf".
std::string FormatFloat(double d);

// Number of characters (UTF-8 code points) in s.
size_t RuneCount(std::string_view s);

// s padded with spaces on the right (left when left_align is false) to width characters.
std::string Pad(std::string_view s, size_t width, bool left_align = true);

// s with each byte that is not valid UTF-8 replaced by U+FFFD.
std::string ToValidUTF8(std::string_view s);

// Trims ASCII white space (space, \t, \n, \v, \f, \r) and Unicode white space from both ends.
std::string_view TrimSpace(std::string_view s);

// Whether a rune is white space as TrimSpace trims it.
bool IsSpace(char32_t r);

// A help or description text with its "%s" places filled by values in order; once the values
// run out, each further place takes the last one again ("--%s ... pass --%s" naming one flag).
// Unlike Sprintf nothing else is a verb, so the text may hold a "%" of its own; with no values
// it comes back as it is.
//   FillPlaceholders("Create a %s.%s", {"badge", " More."}) == "Create a badge. More."
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace trovik::text
