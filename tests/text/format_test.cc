/*
 * Checks trovik's text formatting helpers by comparing each result with a fixed expected string.
 * Sprintf follows Go-style verbs, and a mistake in the call shows up inside its output instead of
 * failing. Quote escapes strings the way Go's strconv.Quote does. RuneCount, Pad and TrimSpace
 * work in runes, not bytes, and FillPlaceholders fills only %s.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace trovik::text {
namespace {

TEST(Sprintf, Verbs) {
  // A NaN is printed as "NaN", and infinities as "+Inf" and "-Inf".
  const double nan = std::nan("");
  const std::pair<std::string, std::string> cases[] = {
      {Sprintf("invalid --%s %q: must be an integer", "page", "abc"), R"(invalid --page "abc": must be an integer)"},
      {Sprintf("%d %d %d", 42, -7, std::numeric_limits<uint64_t>::max()), "42 -7 18446744073709551615"},
      {Sprintf("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Sprintf("%5d|%-5d|%05d|%+d", 42, 42, -42, 5), "   42|42   |-0042|+5"},
      {Sprintf("%-15s|%15s|", "name", "abc"), "name           |            abc|"},
      {Sprintf("%-8s|%-8d|", "héllo", 7), "héllo   |7       |"},
      {Sprintf("%-3s|", "longer"), "longer|"},
      {Sprintf("%g %g %g", 1e6, 1234567.0, 1e-5), "1e+06 1.234567e+06 1e-05"},
      {Sprintf("%g %g %g %g", 100000.0, 0.0001, 123456789.0, 1e21), "100000 0.0001 1.23456789e+08 1e+21"},
      {Sprintf("%g %g %g %g", -90.0, 91.5, 0.0, -0.0), "-90 91.5 0 -0"},
      {Sprintf("%g %g %g", nan, HUGE_VAL, -HUGE_VAL), "NaN +Inf -Inf"},
      {Sprintf("%g %g %g", 1e100, 5e-324, 0.1 + 0.2), "1e+100 5e-324 0.30000000000000004"},
      {Sprintf("%v|%v|%v|%v|%v", 2.5, true, "x", 12, 1e6), "2.5|true|x|12|1e+06"},
      {Sprintf("%v", 3.0f), "3"},
      {Sprintf("creating: %w", Error("boom")), "creating: boom"},
      {Sprintf("%w", "plain text"), "plain text"},
      {Sprintf("\rUploading: %.0f%%", 49.6), "\rUploading: 50%"},
      {Sprintf("%.0f %.0f %.2f %f", 2.5, 3.5, 1.005, 0.1), "2 4 1.00 0.100000"},
      {Sprintf("%T %T %T %T", 1.5, true, "s", 3), "float64 bool string int"},
      {Sprintf("%t", false), "false"},
      {Sprintf("%.3s|", "héllo"), "hél|"},
      // Mistakes show up in the text instead of failing.
      {Sprintf("%d", "x"), "%!d(string=x)"},
      {Sprintf("%s", 1.5), "%!s(float64=1.5)"},
      {Sprintf("%s and %s", "a"), "a and %!s(MISSING)"},
      {Sprintf("%s", "a", 1, "b"), "a%!(EXTRA int=1, string=b)"},
      {Sprintf("%z", 1), "%!z(int=1)"},
      {Sprintf("abc%"), "abc%!(NOVERB)"},
      {Sprintf("100%%"), "100%"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(Quote, EscapesLikeGoStrconv) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\b)", R"("a\\b")"},
      {"line\nnext\ttab", R"("line\nnext\ttab")"},
      {"\a\b\f\r\v", R"("\a\b\f\r\v")"},
      {std::string("\x00\x01\x1b\x7f", 4), R"("\x00\x01\x1b\x7f")"},
      {"bad\xff" "byte\xc3", R"("bad\xffbyte\xc3")"},
      {"é日😀 ok", "\"é日😀 ok\""},
      {"\u00a0|\u200b|\u2028|\u00ad", R"("\u00a0|\u200b|\u2028|\u00ad")"},
      {"\U000E0001", R"("\U000e0001")"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Quote(in), want) << want;
  // %q goes through the same quoting as Quote.
  EXPECT_EQ(Sprintf("%q", "a\"b"), R"("a\"b")");
}

TEST(TextHelpers, CountPadTrimRepair) {
  // Each invalid byte counts as one rune, so "a\xff" "b" has three.
  EXPECT_EQ(RuneCount("héllo"), 5u);
  EXPECT_EQ(RuneCount("a\xff" "b"), 3u);
  EXPECT_EQ(RuneCount(""), 0u);
  // Pad fills to a width in runes, on the left when its third argument is false, and never
  // shortens longer text.
  EXPECT_EQ(Pad("é", 3), "é  ");
  EXPECT_EQ(Pad("é", 3, false), "  é");
  EXPECT_EQ(Pad("long", 2), "long");

  EXPECT_EQ(TrimSpace("  \t a b \r\n"), "a b");
  // Unicode spaces are trimmed as well: U+00A0, U+3000 and U+2003.
  EXPECT_EQ(TrimSpace("\u00a0x\u3000\u2003"), "x");
  EXPECT_EQ(TrimSpace(" \n "), "");
  // An invalid byte is not space, so trimming stops at it.
  EXPECT_EQ(TrimSpace("\xff "), "\xff");
  // Trailing runes are found from the end: stray continuation bytes are not space, even
  // after a lead byte of a space character.
  EXPECT_EQ(TrimSpace("a\xe2\x80\xa8"), "a");             // U+2028
  // The final space is trimmed, and then \x80 is a stray continuation byte, not the end of U+2028,
  // so the scan stops there.
  EXPECT_EQ(TrimSpace("a\xe2\x80\xa8\x80 "), "a\xe2\x80\xa8\x80");
  // U+3000 is trimmed, but the four continuation bytes before it are more than one rune can hold,
  // so they stay.
  EXPECT_EQ(TrimSpace("a\x80\x80\x80\x80\xe3\x80\x80"), "a\x80\x80\x80\x80");  // then U+3000
  EXPECT_EQ(TrimSpace("\x80"), "\x80");

  // Each invalid byte becomes one U+FFFD, so the three bytes of a surrogate give three.
  EXPECT_EQ(ToValidUTF8("a\xff\xfe" "b"), "a\uFFFD\uFFFDb");
  EXPECT_EQ(ToValidUTF8("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(ToValidUTF8("ok é"), "ok é");
}

// Only %s is filled. Once the values run out the last one is used again, with no values the text
// stays as it is, and filled values are not scanned again.
TEST(FillPlaceholders, PlacesTakeTheValuesInOrderThenTheLastAgain) {
  const struct {
    std::string_view text;
    std::initializer_list<std::string_view> values;
    std::string_view want;
  } cases[] = {
      {"Create a %s.%s", {"badge", " More."}, "Create a badge. More."},
      {"--%s, or when --%s is unset", {"geofence"}, "--geofence, or when --geofence is unset"},
      {"%s%s%s", {"a", "b"}, "abb"},
      {"one of: %s", {"a, b"}, "one of: a, b"},
      {"no places", {"x"}, "no places"},
      {"kept: %s", {}, "kept: %s"},
      {"100% of %d, %", {"x"}, "100% of %d, %"},  // no other verb is read
      {"values stay: %s", {"%s"}, "values stay: %s"},
      {"%s", {""}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.values), c.want) << c.text;
}

}  // namespace
}  // namespace trovik::text
