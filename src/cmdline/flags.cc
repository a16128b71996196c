/*
 * Defines command-line flags: each Flag pairs a name, a kind, usage text and a pointer to the
 * variable that holds its value, which is either the caller's variable or storage the flag owns.
 * Input text goes through Set, which calls Parse to turn it into a Value variant of the right
 * alternative, then Store to write it through the target pointer; Check turns a parse failure into
 * a user-facing message. Reset writes the default back and clears changed_, which decides whether
 * list flags replace or append. FlagSet owns its flags, rejects duplicate long names and finds
 * flags by long name or short letter.
 */
#include "cmdline/flags.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "text/ascii.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cmdline {
namespace {

// Compares against ASCII '0'..'9' only, so the result does not depend on the current locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string SyntaxError(std::string_view text) {
  return "parsing " + text::Quote(text) + ": invalid syntax";
}

std::string RangeError(std::string_view text) {
  return "parsing " + text::Quote(text) + ": value out of range";
}

// "" when text is an integer in range (stored in *out), else the reason.
std::string ParseIntText(std::string_view text, int64_t* out) {
  if (const std::optional<int64_t> value = text::ParseInt64(text)) {
    *out = *value;
    return "";
  }
  // Not a value: either not an integer text at all, or one beyond 64 bits.
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  const bool all_digits =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return IsDigit(c); });
  return all_digits ? RangeError(text) : SyntaxError(text);
}

// Decimal floats, and Inf/Infinity/NaN in any letter case, each with an optional sign.
std::string ParseFloatText(std::string_view text, double* out) {
  // The sign is removed here so the inf/nan checks and from_chars see unsigned text; from_chars
  // would not accept a leading '+'. For example, "+1.5" leaves s as "1.5".
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (text::EqualFoldAscii(s, "inf") || text::EqualFoldAscii(s, "infinity")) {
    *out = negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
    return "";
  }
  if (text::EqualFoldAscii(s, "nan")) {
    *out = std::numeric_limits<double>::quiet_NaN();
    return "";
  }
  // Checks the full grammar digits[.digits][e[sign]digits] before from_chars, which would
  // otherwise accept a valid prefix. ".5" and "5." pass, while "." fails because it has no
  // mantissa digit.
  size_t i = 0, mantissa_digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return SyntaxError(text);
  // An exponent marker needs at least one digit after its optional sign, so "1e" and "1e+" are
  // syntax errors but "1e+5" is accepted.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return SyntaxError(text);
  }
  if (i != s.size()) return SyntaxError(text);
  double value = 0;
  // from_chars ignores the process locale, so '.' is always the decimal point.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow is refused; a value too small for a double becomes the nearest one (strtod
    // in the C locale knows subnormals).
    static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // strtod_l needs a NUL-terminated string, and a string_view does not give one, so the text is
    // copied first. The C locale is created once and then reused.
    const std::string copy(s);
    value = strtod_l(copy.c_str(), nullptr, c_locale);
    // "1e400" comes back as infinity and is refused; an underflow keeps whatever strtod_l
    // returned.
    if (std::isinf(value)) return RangeError(text);
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return SyntaxError(text);
  }
  *out = negative ? -value : value;
  return "";
}

std::string ParseBoolText(std::string_view text, bool* out) {
  // Only exact spellings match: "TRUE", "True" and "true" are accepted, but "tRue" is a syntax
  // error.
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (auto t : kTrue) {
    if (text == t) return *out = true, "";
  }
  for (auto f : kFalse) {
    if (text == f) return *out = false, "";
  }
  return SyntaxError(text);
}

// One record of comma-separated values; double quotes protect commas, "" is a quote inside
// quotes. Stops at the first line break outside quotes.
std::string ParseCSV(std::string_view text, std::vector<std::string>* out) {
  // Fields are gathered locally so *out stays untouched when an error is returned.
  std::vector<std::string> fields;
  size_t i = 0;
  const auto column_error = [](size_t pos, std::string_view what) {
    // Columns are 1-based and the line is always 1, because only one record is read.
    return "parse error on line 1, column " + std::to_string(pos + 1) + ": " + std::string(what);
  };
  while (true) {
    std::string field;
    // A quoted field: `"a""b",c` yields a"b and then c.
    if (i < text.size() && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += text[i++];
      }
      // No closing quote: for `"abc` the scan stops at i=4, so the message reports column 5.
      if (!closed) return column_error(i, "extraneous or missing \" in quoted-field");
      // Text right after the closing quote, as in `"a"b`, is reported at column 3, the closing
      // quote's position.
      if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        return column_error(i - 1, "extraneous or missing \" in quoted-field");
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        // A quote inside an unquoted field, as in `a"b`, is reported at column 2.
        if (text[i] == '"') return column_error(i, "bare \" in non-quoted field");
        field += text[i++];
      }
    }
    fields.push_back(std::move(field));
    // A trailing comma, as in "a,", runs the loop again at the end and adds an empty field. A line
    // break ends the record, so "a\nb" yields only ["a"].
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    break;
  }
  *out = std::move(fields);
  return "";
}

// Decides whether ListText must quote a field: empty fields stay bare; the two-character "\." is
// always quoted, as is any field with a comma, quote or line break, or one starting with a space,
// tab, vertical tab or form feed.
bool FieldNeedsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\.") return true;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  const unsigned char first = static_cast<unsigned char>(field[0]);
  return first == ' ' || first == '\t' || first == '\v' || first == '\f';
}

// The comma-separated form of a list, as shown in help: "[a,b]".
std::string ListText(const std::vector<std::string>& values) {
  std::string s = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) s += ',';
    const std::string& v = values[i];
    if (!FieldNeedsQuotes(v)) {
      s += v;
      continue;
    }
    s += '"';
    for (char c : v) {
      if (c == '"') s += '"';
      s += c;
    }
    s += '"';
  }
  return s + "]";
}

std::string ListText(const std::vector<int64_t>& values) {
  std::string s = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) s += ',';
    s += std::to_string(values[i]);
  }
  return s + "]";
}

// v must point to the C++ type that matches kind. It can point to a flag's target or to the active
// alternative of a Value.
std::string ValueToText(FlagKind kind, const void* v) {
  switch (kind) {
    case FlagKind::kString:
      return *static_cast<const std::string*>(v);
    case FlagKind::kInt:
      return std::to_string(*static_cast<const int64_t*>(v));
    case FlagKind::kFloat:
      return text::FormatFloat(*static_cast<const double*>(v));
    case FlagKind::kBool:
      return *static_cast<const bool*>(v) ? "true" : "false";
    case FlagKind::kStringSlice:
    case FlagKind::kStringArray:
      return ListText(*static_cast<const std::vector<std::string>*>(v));
    case FlagKind::kIntSlice:
      return ListText(*static_cast<const std::vector<int64_t>*>(v));
  }
  // Reached only for a kind value that is none of the listed enumerators.
  return "";
}

// The kind with its article, for messages.
const char* KindName(FlagKind kind) {
  switch (kind) {
    case FlagKind::kString: return "a text";
    case FlagKind::kInt: return "an integer";
    case FlagKind::kFloat: return "a float";
    case FlagKind::kBool: return "a bool";
    case FlagKind::kStringSlice: return "a text list";
    case FlagKind::kStringArray: return "a text array";
    case FlagKind::kIntSlice: return "an integer list";
  }
  return "";
}

}  // namespace

// Returns true only for an in-range integer; *out is written only in that case.
bool ParseInt64(std::string_view text, int64_t* out) { return ParseIntText(text, out).empty(); }

// Int, float and bool defaults are stored inline. Text and list defaults go into Extras only when
// non-empty, so a flag with an empty default and a caller-supplied target allocates no Extras. The
// Value alternative must match kind for the three scalar kinds, or std::get throws
// std::bad_variant_access.
Flag::Flag(std::string name, FlagKind kind, void* target, Value default_value, std::string usage)
    : name_(std::move(name)), usage_(std::move(usage)), target_(target), kind_(kind) {
  switch (kind_) {
    case FlagKind::kInt:
      scalar_default_.i = std::get<int64_t>(default_value);
      break;
    case FlagKind::kFloat:
      scalar_default_.d = std::get<double>(default_value);
      break;
    case FlagKind::kBool:
      scalar_default_.b = std::get<bool>(default_value);
      break;
    default:
      // The visitor returns false for numeric alternatives, so a numeric default given for a text
      // or list kind is dropped and DefaultValue falls back to empty.
      if (std::visit([](const auto& v) {
            if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>) {
              return false;
            } else {
              return !v.empty();
            }
          },
                     default_value)) {
        GetExtras().default_value = std::move(default_value);
      }
  }
  // With no target, the flag keeps its value in extras.own, starting as a copy of the default, and
  // target_ points at that variant's active alternative. Store only ever assigns through the same
  // type, so the pointer stays valid.
  if (target_ == nullptr) {
    Extras& extras = GetExtras();
    extras.own = DefaultValue();
    target_ = std::visit([](auto& v) -> void* { return &v; }, extras.own);
  } else {
    // With a caller target, the default is written into the caller's variable at construction,
    // replacing whatever it held.
    Reset();
  }
}

// Extras is allocated on first use only.
Flag::Extras& Flag::GetExtras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

// Builds a fresh Value on each call, so list defaults are returned as copies. If a stored default
// has the wrong alternative for the kind, an empty value of the right type is returned instead.
Flag::Value Flag::DefaultValue() const {
  switch (kind_) {
    case FlagKind::kInt: return scalar_default_.i;
    case FlagKind::kFloat: return scalar_default_.d;
    case FlagKind::kBool: return scalar_default_.b;
    case FlagKind::kString:
      if (extras_ && std::holds_alternative<std::string>(extras_->default_value)) {
        return extras_->default_value;
      }
      return std::string();
    case FlagKind::kStringSlice:
    case FlagKind::kStringArray:
      if (extras_ && std::holds_alternative<std::vector<std::string>>(extras_->default_value)) {
        return extras_->default_value;
      }
      return std::vector<std::string>();
    case FlagKind::kIntSlice:
      if (extras_ && std::holds_alternative<std::vector<int64_t>>(extras_->default_value)) {
        return extras_->default_value;
      }
      return std::vector<int64_t>();
  }
  return std::string();
}

const Completer& Flag::completer() const {
  static const Completer kNone;
  // When there are no Extras, a shared empty Completer is returned, so the reference stays valid.
  return extras_ ? extras_->completer : kNone;
}

// Returns *this so setters chain, as in set.Int(...).Short('n').MarkRequired(). A letter of 0
// means no shorthand in Check and LookupShort.
Flag& Flag::Short(char letter) {
  shorthand_ = letter;
  return *this;
}

Flag& Flag::Hide() {
  hidden_ = true;
  return *this;
}

Flag& Flag::MarkRequired() {
  required_ = true;
  return *this;
}

Flag& Flag::Complete(Completer completer) {
  GetExtras().completer = std::move(completer);
  return *this;
}

Flag& Flag::Tag(uint8_t tag) {
  tag_ = tag;
  return *this;
}

std::string_view Flag::TypeName() const {
  switch (kind_) {
    case FlagKind::kString: return "string";
    case FlagKind::kInt: return "int";
    case FlagKind::kFloat: return "float";
    case FlagKind::kBool: return "bool";
    case FlagKind::kStringSlice: return "strings";
    case FlagKind::kStringArray: return "stringArray";
    case FlagKind::kIntSlice: return "ints";
  }
  return "";
}

std::string Flag::DefaultText() const {
  const Value v = DefaultValue();
  // Visiting hands ValueToText a pointer to the active alternative, which matches kind because
  // DefaultValue builds it that way.
  return std::visit([this](const auto& value) { return ValueToText(kind_, &value); }, v);
}

std::string Flag::ValueText() const { return ValueToText(kind_, target_); }

template <class T>
T& Flag::Target() const {
  // An unchecked cast: the getters below compare kind_ first, and Store relies on the switch on
  // kind_.
  return *static_cast<T*>(target_);
}

namespace {
[[noreturn]] void WrongKind(const std::string& name, FlagKind kind, FlagKind wanted) {
  throw Error("flag --" + name + " is " + KindName(kind) + " flag, not " + KindName(wanted) +
              " flag");
}
}  // namespace

// Each getter throws Error when the flag's kind differs, naming both kinds in the message.
const std::string& Flag::GetString() const {
  if (kind_ != FlagKind::kString) WrongKind(name_, kind_, FlagKind::kString);
  return Target<std::string>();
}

int64_t Flag::GetInt() const {
  if (kind_ != FlagKind::kInt) WrongKind(name_, kind_, FlagKind::kInt);
  return Target<int64_t>();
}

double Flag::GetFloat() const {
  if (kind_ != FlagKind::kFloat) WrongKind(name_, kind_, FlagKind::kFloat);
  return Target<double>();
}

bool Flag::GetBool() const {
  if (kind_ != FlagKind::kBool) WrongKind(name_, kind_, FlagKind::kBool);
  return Target<bool>();
}

// Accepts both list-of-text kinds; the message always names the "text list" kind.
const std::vector<std::string>& Flag::GetStrings() const {
  if (kind_ != FlagKind::kStringSlice && kind_ != FlagKind::kStringArray) {
    WrongKind(name_, kind_, FlagKind::kStringSlice);
  }
  return Target<std::vector<std::string>>();
}

const std::vector<int64_t>& Flag::GetInts() const {
  if (kind_ != FlagKind::kIntSlice) WrongKind(name_, kind_, FlagKind::kIntSlice);
  return Target<std::vector<int64_t>>();
}

// Writes out only on success and otherwise returns the reason text. For a text list, "a,b" gives
// {"a","b"} and "" gives {} rather than one empty field; a text array keeps the whole text, commas
// included, as a single element.
std::string Flag::Parse(std::string_view text, Value& out) const {
  switch (kind_) {
    case FlagKind::kString:
      out = std::string(text);
      return "";
    case FlagKind::kInt: {
      int64_t v = 0;
      std::string reason = ParseIntText(text, &v);
      if (reason.empty()) out = v;
      return reason;
    }
    case FlagKind::kFloat: {
      double v = 0;
      std::string reason = ParseFloatText(text, &v);
      if (reason.empty()) out = v;
      return reason;
    }
    case FlagKind::kBool: {
      bool v = false;
      std::string reason = ParseBoolText(text, &v);
      if (reason.empty()) out = v;
      return reason;
    }
    case FlagKind::kStringSlice: {
      std::vector<std::string> v;
      if (!text.empty()) {
        std::string reason = ParseCSV(text, &v);
        if (!reason.empty()) return reason;
      }
      out = std::move(v);
      return "";
    }
    case FlagKind::kStringArray:
      out = std::vector<std::string>{std::string(text)};
      return "";
    // Splits on every comma with no quoting: "1,2,3" gives {1,2,3}, "" gives {}, and "1,,2" or
    // "1," fail because the empty part is a syntax error.
    case FlagKind::kIntSlice: {
      std::vector<int64_t> v;
      size_t start = 0;
      while (!text.empty()) {
        const size_t comma = text.find(',', start);
        const std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                : comma - start);
        int64_t n = 0;
        std::string reason = ParseIntText(part, &n);
        if (!reason.empty()) return reason;
        v.push_back(n);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      out = std::move(v);
      return "";
    }
  }
  return "";
}

// v must hold the alternative for kind_, as produced by Parse or DefaultValue. For lists with
// default [x], "--tags a,b --tags c" ends as [a,b,c].
void Flag::Store(Value&& v) {
  switch (kind_) {
    case FlagKind::kString:
      Target<std::string>() = std::move(std::get<std::string>(v));
      break;
    case FlagKind::kInt:
      Target<int64_t>() = std::get<int64_t>(v);
      break;
    case FlagKind::kFloat:
      Target<double>() = std::get<double>(v);
      break;
    case FlagKind::kBool:
      Target<bool>() = std::get<bool>(v);
      break;
    case FlagKind::kStringSlice:
    case FlagKind::kStringArray: {
      auto& list = Target<std::vector<std::string>>();
      auto& parsed = std::get<std::vector<std::string>>(v);
      // The first use replaces the default; later uses add to it.
      if (!changed_) list.clear();
      for (auto& s : parsed) list.push_back(std::move(s));
      break;
    }
    case FlagKind::kIntSlice: {
      auto& list = Target<std::vector<int64_t>>();
      if (!changed_) list.clear();
      for (int64_t n : std::get<std::vector<int64_t>>(v)) list.push_back(n);
      break;
    }
  }
}

std::string Flag::Check(std::string_view text) const {
  Value parsed;
  std::string reason = Parse(text, parsed);
  if (reason.empty()) return "";
  // With shorthand 'n' and name "count", the flag is named as "-n, --count" in the message.
  const std::string flag_name = shorthand_ != 0
                                    ? std::string("-") + shorthand_ + ", --" + name_
                                    : "--" + name_;
  return "invalid argument " + text::Quote(text) + " for " + text::Quote(flag_name) +
         " flag: " + reason;
}

void Flag::Set(std::string_view text) {
  Value parsed;
  // On failure, Check parses again to build the message, and the flag's value is left unchanged.
  if (!Parse(text, parsed).empty()) throw Error(Check(text));
  Store(std::move(parsed));
  // Set after Store, so the first Store still sees changed_ false and clears the default list.
  changed_ = true;
}

void Flag::Reset() {
  // Must come before Store for the same reason, otherwise a list default would be appended to the
  // current values.
  changed_ = false;  // so that a list is replaced, not added to
  Store(DefaultValue());
}

std::string Flag::ValueName() const {
  // The first backquoted word in the usage names the value: "read from `file`" gives "file".
  // Without one, bool flags get an empty name and the others get their type name.
  const size_t open = usage_.find('`');
  if (open != std::string::npos) {
    const size_t close = usage_.find('`', open + 1);
    if (close != std::string::npos) return usage_.substr(open + 1, close - open - 1);
  }
  if (kind_ == FlagKind::kBool) return "";
  return std::string(TypeName());
}

std::string Flag::UsageWithoutQuotes() const {
  const size_t open = usage_.find('`');
  if (open == std::string::npos) return usage_;
  const size_t close = usage_.find('`', open + 1);
  if (close == std::string::npos) return usage_;
  // Removes only the first pair of backquotes: "read from `file`" becomes "read from file". close
  // is erased before open so the earlier index still points at the right character.
  std::string s = usage_;
  s.erase(close, 1);
  s.erase(open, 1);
  return s;
}

Flag& FlagSet::Add(std::string name, FlagKind kind, void* target, Flag::Value default_value,
                   std::string usage) {
  // A duplicate long name throws Error. Each flag is held through a unique_ptr, so the returned
  // reference stays valid as flags_ grows.
  if (Lookup(name) != nullptr) throw Error("flag redefined: " + name);
  flags_.push_back(
      std::make_unique<Flag>(std::move(name), kind, target, std::move(default_value),
                             std::move(usage)));
  return *flags_.back();
}

Flag& FlagSet::String(std::string name, std::string* target, std::string default_value,
                      std::string usage) {
  // The typed adders only choose the kind. A null target makes the flag keep its own storage.
  return Add(std::move(name), FlagKind::kString, target, std::move(default_value),
             std::move(usage));
}

Flag& FlagSet::Int(std::string name, int64_t* target, int64_t default_value, std::string usage) {
  return Add(std::move(name), FlagKind::kInt, target, default_value, std::move(usage));
}

Flag& FlagSet::Float(std::string name, double* target, double default_value, std::string usage) {
  return Add(std::move(name), FlagKind::kFloat, target, default_value, std::move(usage));
}

Flag& FlagSet::Bool(std::string name, bool* target, bool default_value, std::string usage) {
  return Add(std::move(name), FlagKind::kBool, target, default_value, std::move(usage));
}

Flag& FlagSet::StringSlice(std::string name, std::vector<std::string>* target,
                           std::vector<std::string> default_value, std::string usage) {
  return Add(std::move(name), FlagKind::kStringSlice, target, std::move(default_value),
             std::move(usage));
}

Flag& FlagSet::StringArray(std::string name, std::vector<std::string>* target,
                           std::vector<std::string> default_value, std::string usage) {
  return Add(std::move(name), FlagKind::kStringArray, target, std::move(default_value),
             std::move(usage));
}

Flag& FlagSet::IntSlice(std::string name, std::vector<int64_t>* target,
                        std::vector<int64_t> default_value, std::string usage) {
  return Add(std::move(name), FlagKind::kIntSlice, target, std::move(default_value),
             std::move(usage));
}

Flag* FlagSet::Lookup(std::string_view name) const {
  // A linear scan that returns the first flag with that long name.
  for (const auto& f : flags_) {
    if (f->name() == name) return f.get();
  }
  return nullptr;
}

Flag* FlagSet::LookupShort(char letter) const {
  // 0 means no shorthand, so it never matches a flag.
  if (letter == 0) return nullptr;
  for (const auto& f : flags_) {
    if (f->shorthand() == letter) return f.get();
  }
  return nullptr;
}

}  // namespace trovik::cmdline
