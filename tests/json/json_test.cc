/*
 * Checks the JSON writer and parser through tables of cases, each checked in one loop that streams
 * the case's name or text so a failure points at it. The writer tests cover number spelling,
 * string escaping with escape_html on and off, repair of bad UTF-8, refusal of NaN and infinities,
 * sorted keys against record order, and the indented layout. The parser tests cover exact
 * integers, encoding repair, the form and length of syntax errors, and the nesting limit. The last
 * test checks ToInt64 and TruncateToInt64 against each kind of value.
 */
#include "json/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/error.h"

namespace trovik::json {
namespace {

// One writer case: the value, its compact text with HTML escaping on and, when plain is non-empty,
// its text with escaping off.
struct WriteCase {
  const char* name;
  Value value;
  std::string html;   // compact, escape_html on
  std::string plain;  // compact, escape_html off ("" means same as html)
};

TEST(JsonWrite, ScalarForms) {
  // The cases fix where numbers switch spelling: 1e20 stays in digits but 1e21 becomes "1e+21",
  // and 1e-6 stays plain but 1e-7 takes an exponent. An int64 or uint64 is written exactly, so
  // 9007199254740993 keeps its last digit. Each bad UTF-8 byte becomes one U+FFFD, so the
  // truncated "\xe2\x82" gives two.
  const WriteCase cases[] = {
      {"int zero", 0, "0", ""},
      {"float zero", 0.0, "0", ""},
      {"negative zero", -0.0, "-0", ""},
      {"int", 42, "42", ""},
      {"integral float", 42.0, "42", ""},
      {"fraction", 2.5, "2.5", ""},
      {"1e20 plain", 1e20, "100000000000000000000", ""},
      {"large plain uses shortest digits", 1.2345678901234568e20, "123456789012345680000", ""},
      {"1e21 exponent", 1e21, "1e+21", ""},
      {"1e-6 plain", 1e-6, "0.000001", ""},
      {"1e-7 exponent", 1e-7, "1e-7", ""},
      {"negative small", -1.5e-10, "-1.5e-10", ""},
      {"max double", 1.7976931348623157e308, "1.7976931348623157e+308", ""},
      {"min subnormal", 5e-324, "5e-324", ""},
      {"shortest round trip", 0.1 + 0.2, "0.30000000000000004", ""},
      {"many digits", 123456789.125, "123456789.125", ""},
      {"int above 2^53 exact", int64_t{9007199254740993}, "9007199254740993", ""},
      {"int64 min", std::numeric_limits<int64_t>::min(), "-9223372036854775808", ""},
      {"uint64 max", std::numeric_limits<uint64_t>::max(), "18446744073709551615", ""},
      {"bools and null", Value::array({true, false, nullptr}), "[true,false,null]", ""},
      {"html", "<b>&", R"("\u003cb\u003e\u0026")", R"("<b>&")"},
      {"line separators always escaped", "a\u2028b\u2029", R"("a\u2028b\u2029")", ""},
      {"quote backslash", "\"\\", R"("\"\\")", ""},
      {"named controls", "\n\r\t", R"("\n\r\t")", ""},
      {"other controls", std::string("\x00\x01\x08\x0c\x1f\x7f", 6), "\"\\u0000\\u0001\\u0008\\u000c\\u001f\x7f\"", ""},
      {"non-ASCII kept", "é€😀", "\"é€😀\"", ""},
      {"invalid byte", "a\xff" "b", R"("a\ufffdb")", ""},
      {"truncated sequence", "\xe2\x82", R"("\ufffd\ufffd")", ""},
      {"encoded surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")", ""},
      {"overlong", "\xc0\xaf", R"("\ufffd\ufffd")", ""},
      {"keys escaped too", Value::object({{"<k>", 1}}), R"({"\u003ck\u003e":1})", R"({"<k>":1})"},
  };
  // Each case is written twice; an empty plain stands for the html text, so only cases whose forms
  // differ, such as "<b>&", spell plain out.
  for (const auto& c : cases) {
    EXPECT_EQ(Write(c.value), c.html) << c.name;
    const std::string plain = c.plain.empty() ? c.html : c.plain;
    EXPECT_EQ(Write(c.value, WriteOptions{.escape_html = false}), plain) << c.name;
    // Only string cases, since the text is taken out with get<std::string>().
    if (c.value.is_string()) {
      // AppendString writes a text as Write does, after what the output already holds.
      std::string out = "[";
      AppendString(out, c.value.get<std::string>());
      EXPECT_EQ(out, "[" + c.html) << c.name;
      out = "[";
      AppendString(out, c.value.get<std::string>(), WriteOptions{.escape_html = false});
      EXPECT_EQ(out, "[" + plain) << c.name;
    }
  }
}

TEST(JsonWrite, RefusesNaNAndInfinities) {
  const std::pair<double, const char*> cases[] = {
      {std::nan(""), "json: unsupported value: NaN"},
      {HUGE_VAL, "json: unsupported value: +Inf"},
      {-HUGE_VAL, "json: unsupported value: -Inf"},
  };
  for (const auto& [d, message] : cases) {
    try {
      // The bad number sits in an array inside an object, so the refusal must come from any depth,
      // not only from the top value.
      Write(Value::object({{"a", Value::array({1, d})}}));
      ADD_FAILURE() << message;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

TEST(JsonWrite, IndentsLikeMarshalIndent) {
  const Value v = Parse(R"({"b":[1,{"x":[],"y":{}}],"a":{},"c":"x","B":null})");
  // Keys come out in byte order, so "B" precedes "a". Empty containers stay "{}" and "[]", each
  // level indents two more spaces, and the text ends with a newline.
  EXPECT_EQ(Indented(v),
            "{\n"
            "  \"B\": null,\n"
            "  \"a\": {},\n"
            "  \"b\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": [],\n"
            "      \"y\": {}\n"
            "    }\n"
            "  ],\n"
            "  \"c\": \"x\"\n"
            "}\n");
  // The compact form keeps the same key order, with no spaces and no trailing newline.
  EXPECT_EQ(Compact(v), R"({"B":null,"a":{},"b":[1,{"x":[],"y":{}}],"c":"x"})");
  EXPECT_EQ(Indented(Value::array()), "[]\n");
}

TEST(JsonWrite, RecordsKeepDeclaredOrder) {
  Value meta = MakeRecord({{"page", 1}, {"pages", 3}, {"per_page", 100}, {"count", 250}});
  EXPECT_EQ(Compact(meta), R"({"page":1,"pages":3,"per_page":100,"count":250})");

  // Copies keep the order, and keys added later follow in byte order.
  Value envelope = Value::object({{"meta", meta}, {"data", Value::array()}});
  // "b_extra" is added before "a_extra" yet written after it, so added keys sort among themselves
  // and do not follow insertion order.
  envelope["meta"]["b_extra"] = true;
  envelope["meta"]["a_extra"] = false;
  EXPECT_EQ(Compact(envelope),
            R"({"data":[],"meta":{"page":1,"pages":3,"per_page":100,"count":250,"a_extra":false,"b_extra":true}})");
  // Record order also holds in the indented form, with the nested array one level deeper.
  EXPECT_EQ(Indented(MakeRecord({{"z", 1}, {"a", Value::array({2})}})),
            "{\n  \"z\": 1,\n  \"a\": [\n    2\n  ]\n}\n");
}

TEST(JsonParse, NumbersKeepTheirValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"9007199254740993", "9007199254740993"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "18446744073709552000"},  // beyond 64 bits: a double
      {"1.0", "1"},
      {"1E400x", ""},
      {" [1e-7, 2.50] ", "[1e-7,2.5]"},
  };
  // An empty expected text marks an input that Parse must refuse.
  for (const auto& [text, written] : cases) {
    if (*written == '\0') {
      EXPECT_THROW(Parse(text), Error) << text;
    } else {
      EXPECT_EQ(Compact(Parse(text)), written) << text;
    }
  }
  // A value above 2^53 is still held as an integer, not a double, which is why it writes back
  // exactly.
  EXPECT_TRUE(Parse("9007199254740993").is_number_integer());
}

TEST(JsonParse, RepairsEncodingInsteadOfFailing) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"a\xff" "b\"", "a\xEF\xBF\xBD" "b"},
      {"\"\xe2\x82\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"("\ud800")", "\xEF\xBF\xBD"},
      {R"("\udc00x")", "\xEF\xBF\xBDx"},
      {R"("\ud800\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("\ud83d\ude00")", "😀"},
      {R"("\\ud800")", "\\ud800"},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(Parse(text).get<std::string>(), want) << text;
  }
  // Keys too; a byte outside strings is still a syntax error.
  EXPECT_EQ(Compact(Parse("{\"k\xff\":1}")), "{\"k\xEF\xBF\xBD\":1}");
  EXPECT_THROW(Parse("[1,\xff]"), Error);
}

TEST(JsonParse, SyntaxErrorsAreClear) {
  const char* cases[] = {"", "{\"a\":", "[1,]", "tru", "{\"a\" 1}", "[1] [2]"};
  for (const char* text : cases) {
    try {
      Parse(text);
      ADD_FAILURE() << text;
    } catch (const Error& e) {
      // rfind from position 0 returning 0 means the message starts with the prefix.
      EXPECT_EQ(e.message().rfind("parse error at line 1, column ", 0), 0u) << e.message();
    }
  }
}

// A syntax error quotes only the start of the token it stopped in: an unterminated string of
// megabytes must not become an error line of megabytes.
TEST(JsonParse, SyntaxErrorQuotesAShortExcerpt) {
  // 10 << 20 is 10485760 bytes, so with the opening quote the input is 10485761 bytes and the
  // error points at column 10485762.
  const std::string big(10 << 20, 'a');
  // Each excerpt below keeps at most 40 characters before the ellipsis: a quote and 39 'a', 40
  // sevens, or 14 characters and 26 'x'. The control and UTF-8 cases stop short of 40 so they do
  // not split a unit.
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"\"" + big,
       "parse error at line 1, column 10485762: syntax error while parsing value - invalid "
       "string: missing closing quote; last read: '\"" + std::string(39, 'a') + "\u2026'"},
      {"[1, " + std::string(100, '7') + "x]",
       "parse error at line 1, column 105: syntax error while parsing array - invalid literal; "
       "last read: '" + std::string(40, '7') + "\u2026'; expected ']'"},
      // Control characters shown as "<U+0001>" are never cut in half; nor is a UTF-8 sequence.
      {"\"" + std::string(36, 'b') + std::string(10, '\x01'), "'\"" + std::string(36, 'b') + "\u2026'"},
      {"\"" + std::string(38, 'c') + std::string(10, '\xC3') + "\xA9", "'\"" + std::string(38, 'c') + "\u2026'"},
      // The token may hold what follows it in the message.
      {"\"q'; expected " + std::string(100, 'x'), "'\"q'; expected " + std::string(26, 'x') + "\u2026'"},
      // A short token is quoted whole.
      {"[\"abc", "last read: '\"abc'"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.text);
      ADD_FAILURE() << c.want;
    } catch (const Error& e) {
      // Cases that start with "parse error" give the whole message; the others give only its
      // expected end.
      if (c.want.starts_with("parse error")) {
        EXPECT_EQ(e.message(), c.want);
      } else {
        EXPECT_TRUE(e.message().ends_with(c.want)) << e.message();
      }
      // Whatever the input's size, the message stays under 200 bytes.
      EXPECT_LT(e.message().size(), 200u);
    }
  }
}

TEST(JsonParse, RefusesHostileNesting) {
  // Depth 5000 parses and depth 20000 is refused, so the nesting limit lies between them.
  EXPECT_NO_THROW(Parse(std::string(5000, '[') + std::string(5000, ']')));
  EXPECT_THROW(Parse(std::string(20000, '[') + std::string(20000, ']')), Error);
  // Brackets inside strings do not count.
  EXPECT_NO_THROW(Parse("\"" + std::string(20000, '[') + "\""));
}

TEST(JsonNumbers, ConversionsNeverOverflow) {
  // One above the int64 maximum, so both conversions fail for it, while its negation is exactly
  // int64 min and passes both.
  const double big = 9223372036854775808.0;  // 2^63
  struct Case {
    Value value;
    std::optional<int64_t> exact, truncated;
  };
  // ToInt64 gives a value only for integral numbers in range. TruncateToInt64 also drops a
  // fraction toward zero, so 2.7 gives 2 and -2.7 gives -2. NaN, infinities, out-of-range numbers
  // and non-numbers give nothing from either.
  const Case cases[] = {
      {5, 5, 5},
      {-5, -5, -5},
      {std::numeric_limits<uint64_t>::max(), std::nullopt, std::nullopt},
      {uint64_t{42}, 42, 42},
      {2.0, 2, 2},
      {2.7, std::nullopt, 2},
      {-2.7, std::nullopt, -2},
      {std::nan(""), std::nullopt, std::nullopt},
      {HUGE_VAL, std::nullopt, std::nullopt},
      {-HUGE_VAL, std::nullopt, std::nullopt},
      {big, std::nullopt, std::nullopt},
      {-big, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()},
      {1e300, std::nullopt, std::nullopt},
      {"5", std::nullopt, std::nullopt},
      {true, std::nullopt, std::nullopt},
      {nullptr, std::nullopt, std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ToInt64(cases[i].value), cases[i].exact) << "case " << i;
    EXPECT_EQ(TruncateToInt64(cases[i].value), cases[i].truncated) << "case " << i;
  }
}

}  // namespace
}  // namespace trovik::json
