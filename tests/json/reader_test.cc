// The fast reader against the library reader it stands in for: for every text, both refuse it
// or both read the same value, down to the kind of each number (a negative integer, a
// non-negative one, a double). Hand-picked texts cover each rule; seeded random edits of a
// reply-like document cover the combinations.
#include "json/reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "base/error.h"

namespace trovik::json {
namespace {

// The value with the kind of every number spelled out: {"a":u1} vs {"a":i1} vs {"a":d1}.
void Describe(const Value& v, std::string& out) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      out += "i" + std::to_string(v.get<int64_t>());
      return;
    case Value::value_t::number_unsigned:
      out += "u" + std::to_string(v.get<uint64_t>());
      return;
    case Value::value_t::number_float:
      out += "d" + Compact(v);
      return;
    case Value::value_t::array:
      out += '[';
      for (const Value& e : v) {
        Describe(e, out);
        out += ',';
      }
      out += ']';
      return;
    case Value::value_t::object:
      out += '{';
      for (const auto& [k, e] : v.items()) {
        out += Compact(Value(k)) + ":";
        Describe(e, out);
        out += ',';
      }
      out += '}';
      return;
    default:
      out += Compact(v);
  }
}

// What a reader makes of a text: the described value, or nothing when it refuses the text.
std::optional<std::string> Fast(std::string_view text) {
  Value v;
  Reader reader(text);
  if (!reader.ReadValue(v) || !reader.AtEnd()) return std::nullopt;
  std::string out;
  Describe(v, out);
  return out;
}

std::optional<std::string> Library(std::string_view text) {
  try {
    std::string out;
    Describe(internal::ParseWithLibrary(text), out);
    return out;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The skipping reader accepts exactly what the building one accepts.
bool Skips(std::string_view text) {
  Reader reader(text);
  Kind kind;
  return reader.SkipValue(&kind) && reader.AtEnd();
}

void ExpectSameReading(const std::string& text) {
  const std::optional<std::string> fast = Fast(text);
  const std::optional<std::string> library = Library(text);
  // The fast reader may leave a text to the library (Parse falls back), never read it otherwise.
  if (fast) {
    EXPECT_EQ(fast, library) << "text: " << text;
  }
  EXPECT_EQ(Skips(text), fast.has_value()) << "text: " << text;
}

TEST(JsonReader, AgreesWithTheLibraryOnEachRule) {
  const std::string cases[] = {
      // numbers: kinds, limits, forms
      "0", "-0", "1", "-1", "0.0", "-0.0", "1e5", "1E+5", "1e-5", "2.50", "1.5e300",
      "9223372036854775807", "9223372036854775808", "-9223372036854775808",
      "-9223372036854775809", "18446744073709551615", "18446744073709551616",
      "99999999999999999999", "123456789012345678901234567890", std::string(400, '9'),
      "1e400", "-1e400", "1e-400", "4.9e-324", "01", "-", "1.", ".5", "1e", "1e+", "+1", "-01",
      "1.0e", "0x10", "Infinity", "NaN",
      // strings: escapes, surrogates, control characters, invalid UTF-8
      R"("")", R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0000")", R"("\u00e9\u20AC")",
      R"("\ud83d\ude00")", R"("\ud800")", R"("\udc00x")", R"("\ud800\u0041")",
      R"("\ud800\ud800\udc00")", R"("\ud800\uzzzz")", R"("\ud800\")", R"("\u12")", R"("\x")",
      "\"a\tb\"", "\"a\nb\"", "\"a\x7f" "b\"", "\"a\xff" "b\"", "\"\xe2\x82\"", "\"\xe2\x82\xac\"",
      "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xc0\xaf\"", "\"\xef\xbf\xbd\"", "\"abc",
      // literals and structure
      "true", "false", "null", "tru", "nul", "truex", "[true,false,null]", "[]", "{}", "[ ]",
      " { } ", "[1,]", "[,1]", "[1 2]", "{\"a\":1,}", "{\"a\" 1}", "{\"a\":}", "{a:1}",
      "{\"a\":1,\"a\":2}", "{\"b\":{\"x\":1},\"b\":[2]}", "{\"k\xff\":1}", "[1,\xff]", "[1] [2]",
      "", " ", "\xef\xbb\xbf{}", "\xef\xbb{}", "[\"a\",{\"b\":[{},[]]}]", "{\"\":0}",
      std::string(5000, '[') + std::string(5000, ']'), std::string(10000, '[') + std::string(10000, ']'),
      std::string(10001, '[') + std::string(10001, ']'), "\"" + std::string(20000, '[') + "\"",
  };
  for (const std::string& text : cases) ExpectSameReading(text);
}

TEST(JsonReader, StringsAgreeWhereverTheirSpecialByteFallsInAWord) {
  // Strings are scanned eight bytes at a time: put each kind of byte that ends a plain run at
  // every offset of the first words, in values and in keys.
  const std::string stops[] = {"\"", "\\n", "\\u00e9", "\x01", "\x1f", "\x7f", " ", "!",
                               "\xc3\xa9", "\xe2\x82\xac", "\xff", "\x80", "#", "[", "]", "\\"};
  for (const std::string& stop : stops) {
    for (size_t at = 0; at < 18; ++at) {
      const std::string text = std::string(at, 'a') + stop + "bcdefghijklmnopqrstu";
      ExpectSameReading("\"" + text + "\"");
      ExpectSameReading("{\"" + text + "\":1}");
      // Read as a view of the text or of the scratch buffer: the same text either way.
      const std::string quoted = "\"" + text + "\" ";
      std::string decoded, scratch;
      std::string_view view;
      Reader copying(quoted), viewing(quoted);
      const bool read = copying.ReadString(decoded);
      EXPECT_EQ(viewing.ReadString(view, scratch), read) << quoted;
      if (read) {
        EXPECT_EQ(view, decoded) << quoted;
        EXPECT_EQ(viewing.offset(), copying.offset()) << quoted;
      }
    }
  }
}

TEST(JsonReader, ReadsWhatTheLibraryReads) {
  // Every plain JSON text is read by the fast reader itself, not left to the library.
  const char* cases[] = {R"({"id":1,"name":"x","tags":["a"],"lat":52.5,"n":null,"ok":true})",
                         R"([-1,0,1.25e-7,"\u00e9"])"};
  for (const char* text : cases) {
    ASSERT_TRUE(Fast(text).has_value()) << text;
    EXPECT_EQ(Fast(text), Library(text));
  }
}

TEST(JsonReader, AgreesWithTheLibraryOnRandomEdits) {
  const std::string seed =
      R"({"collections":[{"id":100001,"name":"Caf\u00e9 & bar \"crawl\"","title":{"en":"A","fr":null},)"
      R"("lat":52.000731,"lng":-4.5e-3,"tags":["museum","live"],"published":true,"n":-0},{}],)"
      "\"meta\":{\"page\":1,\"pages\":3,\"per_page\":100,\"count\":18446744073709551615},"
      "\"x\":\"\xc3\xa9\\ud83d\\ude00\\t\"}";
  const std::string alphabet = "{}[],:\"\\-+.eE0123456789truefalsn \t\n\xff\xc3\xa9\x01u/";
  std::mt19937 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % (text.size() + 1);
      switch (random() % 3) {
        case 0:  // delete a byte
          if (at < text.size()) text.erase(at, 1);
          break;
        case 1:  // insert a byte
          text.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        default:  // replace a byte
          if (at < text.size()) text[at] = alphabet[random() % alphabet.size()];
      }
    }
    ExpectSameReading(text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace trovik::json
