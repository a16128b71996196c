#include "json/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "base/hex_digits.h"
#include "json/reader.h"
#include "text/decimal.h"
#include "text/hex.h"
#include "text/utf8.h"

namespace trovik::json {

namespace {

// The code unit of the four hex digits at text[i], or -1.
int Hex4(std::string_view text, size_t i) {
  return i + 4 <= text.size() ? text::HexValue(text.substr(i, 4)) : -1;
}

// Makes a reply readable where a strict reader would refuse it for its encoding alone: each
// byte of invalid UTF-8 becomes U+FFFD and each unpaired surrogate escape becomes \ufffd.
// Also refuses nesting deeper than kMaxDepth. Returns false, copying nothing, when the text
// needs no change (the usual case).
bool Sanitize(std::string_view text, std::string& fixed) {
  size_t flushed = 0;
  bool changed = false;
  auto replace = [&](size_t at, size_t len, std::string_view with) {
    if (!changed) {
      fixed.reserve(text.size() + 16);
      changed = true;
    }
    fixed.append(text.substr(flushed, at - flushed));
    fixed.append(with);
    flushed = at + len;
  };

  bool in_string = false;
  int depth = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      char32_t rune;
      const size_t len = text::DecodeRune(text, i, &rune);
      if (rune == text::kRuneError && len == 1) replace(i, 1, "\xEF\xBF\xBD");
      i += len;
      continue;
    }
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\' && i + 1 < n) {
        const int unit = text[i + 1] == 'u' ? Hex4(text, i + 2) : -1;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          const int low = text.substr(i + 6, 2) == "\\u" ? Hex4(text, i + 8) : -1;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            i += 12;
          } else {
            replace(i, 6, "\\ufffd");
            i += 6;
          }
          continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          replace(i, 6, "\\ufffd");
          i += 6;
          continue;
        }
        i += 2;  // any other escape; the reader checks it
        continue;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) {
        throw Error("parse error: nesting deeper than " + std::to_string(kMaxDepth) + " levels");
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
    ++i;
  }
  if (changed) fixed.append(text.substr(flushed));
  return changed;
}

// Byte classes of the string writer.
enum : uint8_t { kPlain, kEscape, kHtml, kMultiByte };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kEscape;
  t['"'] = kEscape;
  t['\\'] = kEscape;
  t['<'] = kHtml;
  t['>'] = kHtml;
  t['&'] = kHtml;
  for (int c = 0x80; c < 0x100; ++c) t[c] = kMultiByte;
  return t;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

class Writer {
 public:
  Writer(const WriteOptions& options, std::string& out) : options_(options), out_(out) {}

  void Write(const Value& v, int depth) {
    switch (v.type()) {
      case Value::value_t::null:
        out_ += "null";
        return;
      case Value::value_t::boolean:
        out_ += v.get<bool>() ? "true" : "false";
        return;
      case Value::value_t::number_integer:
        Integer(v.get<int64_t>());
        return;
      case Value::value_t::number_unsigned:
        Integer(v.get<uint64_t>());
        return;
      case Value::value_t::number_float:
        Float(v.get<double>());
        return;
      case Value::value_t::string:
        String(v.get_ref<const std::string&>());
        return;
      case Value::value_t::array:
        Array(v.get_ref<const json::Array&>(), depth);
        return;
      case Value::value_t::object:
        Object(v.get_ref<const ObjectMap&>(), depth);
        return;
      case Value::value_t::binary:
      case Value::value_t::discarded:
        break;
    }
    throw Error(std::string("json: unsupported value: ") + v.type_name());
  }

 private:
  template <class T>
  void Integer(T i) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, i);
    out_.append(buf, res.ptr);
  }

  void Float(double d) {
    if (std::isnan(d)) throw Error("json: unsupported value: NaN");
    if (std::isinf(d)) throw Error(d > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
    const double a = std::fabs(d);
    const text::Decimal dec = text::ShortestDecimal(d);
    if (a != 0 && (a < 1e-6 || a >= 1e21)) {
      text::AppendExponent(out_, dec, 1);
    } else {
      text::AppendPlain(out_, dec);
    }
  }

 public:
  void String(std::string_view s) {
    out_.reserve(out_.size() + s.size() + 2);
    out_ += '"';
    size_t start = 0;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
      const auto c = static_cast<unsigned char>(s[i]);
      const uint8_t cls = kClasses[c];
      if (cls == kPlain || (cls == kHtml && !options_.escape_html)) {
        ++i;
        continue;
      }
      size_t len = 1;
      const char* escape = nullptr;
      if (cls == kMultiByte) {
        char32_t rune;
        len = text::DecodeRune(s, i, &rune);
        if (rune == text::kRuneError && len == 1) {
          escape = "\\ufffd";
        } else if (rune == 0x2028) {
          escape = "\\u2028";
        } else if (rune == 0x2029) {
          escape = "\\u2029";
        } else {
          i += len;
          continue;
        }
      }
      out_.append(s.data() + start, i - start);
      if (escape != nullptr) {
        out_ += escape;
      } else {
        switch (c) {
          case '"': out_ += "\\\""; break;
          case '\\': out_ += "\\\\"; break;
          case '\n': out_ += "\\n"; break;
          case '\r': out_ += "\\r"; break;
          case '\t': out_ += "\\t"; break;
          default: {
            const char u[] = {'\\', 'u', '0', '0', HexDigit(c >> 4), HexDigit(c)};
            out_.append(u, sizeof u);
          }
        }
      }
      i += len;
      start = i;
    }
    out_.append(s.data() + start, n - start);
    out_ += '"';
  }

 private:
  void Newline(int depth) {
    if (!options_.indent) return;
    out_ += '\n';
    out_.append(static_cast<size_t>(depth) * 2, ' ');
  }

  void Array(const json::Array& a, int depth) {
    if (a.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    for (size_t i = 0; i < a.size(); ++i) {
      if (i > 0) out_ += ',';
      Newline(depth + 1);
      Write(a[i], depth + 1);
    }
    Newline(depth);
    out_ += ']';
  }

  void Member(bool& first, const std::string& key, const Value& v, int depth) {
    if (!first) out_ += ',';
    first = false;
    Newline(depth + 1);
    String(key);
    out_ += options_.indent ? ": " : ":";
    Write(v, depth + 1);
  }

  void Object(const ObjectMap& obj, int depth) {
    if (obj.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    const auto& order = obj.record_order;
    for (auto k = order.begin(); k != order.end(); ++k) {
      const auto it = obj.find(*k);
      if (it != obj.end() && std::find(order.begin(), k, *k) == k) Member(first, it->first, it->second, depth);
    }
    for (const auto& [key, v] : obj) {
      if (order.empty() || std::find(order.begin(), order.end(), key) == order.end()) {
        Member(first, key, v, depth);
      }
    }
    Newline(depth);
    out_ += '}';
  }

  const WriteOptions& options_;
  std::string& out_;
};

}  // namespace

Value MakeRecord(std::initializer_list<std::pair<std::string, Value>> members) {
  Value record = Value::object();
  auto& obj = record.get_ref<ObjectMap&>();
  for (const auto& [key, v] : members) {
    obj.record_order.push_back(key);
    obj[key] = v;
  }
  return record;
}

namespace {

// The reader's message quotes the whole token it stopped in ("last read: '...'"), which for an
// unterminated string is the rest of the reply: megabytes in one error line. Keep its start.
constexpr size_t kMaxExcerptBytes = 40;
constexpr std::string_view kLastRead = "last read: '";

std::string ShortenExcerpt(std::string_view message) {
  const size_t start = message.find(kLastRead);
  if (start == std::string_view::npos) return std::string(message);
  const size_t from = start + kLastRead.size();
  // After the token may come "; expected <what>", a short text of the reader's own. The token
  // itself may hold the same characters, so only a short tail counts as that suffix.
  constexpr std::string_view kExpected = "'; expected ";
  constexpr size_t kMaxSuffixBytes = 80;
  size_t end = message.size();
  if (const size_t at = message.rfind(kExpected);
      at != std::string_view::npos && at >= from && message.size() - at <= kMaxSuffixBytes) {
    end = at;
  } else if (message.back() == '\'') {
    end = message.size() - 1;
  }
  if (end - from <= kMaxExcerptBytes) return std::string(message);
  size_t cut = from + kMaxExcerptBytes;
  // Never split a UTF-8 sequence or the library's "<U+001F>" form of a control character.
  while (cut > from && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  if (const size_t open = message.rfind('<', cut); open != std::string_view::npos && open >= from &&
                                                   cut - open < 8 &&
                                                   message.substr(open, 3) == "<U+") {
    cut = open;
  }
  std::string out(message.substr(0, cut));
  out += "\xE2\x80\xA6";  // "…"
  out += message.substr(end);
  return out;
}

}  // namespace

Value Parse(std::string_view text) {
  {
    Value value;
    Reader reader(text);
    if (reader.ReadValue(value) && reader.AtEnd()) return value;
  }
  // The library reader gives the message of a syntax error (and reads the rare texts the fast
  // reader leaves to it, such as a byte order mark).
  return internal::ParseWithLibrary(text);
}

Value internal::ParseWithLibrary(std::string_view text) {
  std::string fixed;
  if (Sanitize(text, fixed)) text = fixed;
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const Value::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; keep its position and reason.
    std::string_view message = e.what();
    if (!message.empty() && message.front() == '[') {
      const size_t end = message.find("] ");
      if (end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    throw Error(ShortenExcerpt(message));
  }
}

namespace {

// A guess of the written size (escapes aside), so the output buffer of a large reply is
// allocated once instead of growing through a chain of copies. Long lists are sampled: their
// elements are usually alike, and walking every element would cost half as much as writing.
size_t EstimateSize(const Value& v, size_t indent) {
  constexpr size_t kSample = 32;
  switch (v.type()) {
    case Value::value_t::string:
      return v.get_ref<const std::string&>().size() + 2;
    case Value::value_t::array: {
      const auto& a = v.get_ref<const json::Array&>();
      const size_t sampled = std::min(a.size(), kSample);
      size_t n = 0;
      for (size_t i = 0; i < sampled; ++i) n += 2 + indent + EstimateSize(a[i], indent ? indent + 2 : 0);
      if (sampled < a.size()) n = n / sampled * a.size() / 8 * 9;  // with a margin
      return n + 2 + indent;
    }
    case Value::value_t::object: {
      size_t n = 2 + indent;
      for (const auto& [key, member] : v.get_ref<const ObjectMap&>()) {
        n += key.size() + 5 + indent + EstimateSize(member, indent ? indent + 2 : 0);
      }
      return n;
    }
    default:
      return 24;
  }
}

}  // namespace

std::string Write(const Value& value, const WriteOptions& options) {
  std::string out;
  out.reserve(EstimateSize(value, options.indent ? 2 * (options.level + 1) : 0) + 1);
  Append(out, value, options);
  return out;
}

void Append(std::string& out, const Value& value, const WriteOptions& options) {
  Writer(options, out).Write(value, options.level);
  if (options.trailing_newline) out += '\n';
}

void AppendString(std::string& out, std::string_view text, const WriteOptions& options) {
  Writer(options, out).String(text);
}

std::optional<int64_t> ToInt64(const Value& value) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::trunc(d) != d) return std::nullopt;  // a fraction, or NaN; infinities fail the range test
  }
  return TruncateToInt64(value);
}

std::optional<int64_t> TruncateToInt64(const Value& value) {
  switch (value.type()) {
    case Value::value_t::number_integer:
      return value.get<int64_t>();
    case Value::value_t::number_unsigned: {
      const uint64_t u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(u);
    }
    case Value::value_t::number_float: {
      const double d = std::trunc(value.get<double>());
      // -2^63 is exact as a double; 2^63 is the first value out of range. NaN fails both tests.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
      return static_cast<int64_t>(d);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace trovik::json
