// Server text for a terminal: what is escaped and how, where tab and line feed are escaped, that
// bytes that are not valid UTF-8 are escaped one by one, and that the scan eight bytes at a time
// misses nothing.
#include "text/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace trovik::text {
namespace {

TEST(AppendDisplayTextTest, ControlCharactersFromRepliesAreEscaped) {
  const std::string kRightToLeft =  // Hebrew, Arabic, U+200E, U+200F
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xE2\x80\x8E\xE2\x80\x8F";
  const std::string kNeighbours = "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA";
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"plain \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", "plain \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
      // Tab and line feed keep the printer's own rules.
      {"a\tb\nc", "a\tb\nc"},
      {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
      {"safe\rEVIL", "safe\\rEVIL"},
      {std::string("nul\0bs\b del\x7f", 12), "nul\\x00bs\\x08 del\\x7f"},
      // C1 controls (U+009B is a one-byte control sequence introducer); U+00A0 is not one.
      {"\xC2\x9B" "31m \xC2\x85 \xC2\xA0", "\\u009b31m \\u0085 \xC2\xA0"},
      // A lone 0xC2 at the end is not UTF-8.
      {"x\xC2", "x\\xc2"},
      // Bidirectional embeddings and overrides (U+202A..U+202E) and isolates (U+2066..U+2069),
      // which reorder what follows them, and the line and paragraph separators.
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE",
       "\\u202a\\u202b\\u202c\\u202d\\u202e"},
      {"\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9",
       "\\u2066a\\u2067b\\u2068c\\u2069"},
      {"l1\xE2\x80\xA8l2\xE2\x80\xA9", "l1\\u2028l2\\u2029"},
      // Right-to-left letters, the direction marks U+200E and U+200F, and the neighbours of the
      // escaped ranges (U+2027, U+202F, U+2065, U+206A) stay; a cut-off sequence does not.
      {kRightToLeft, kRightToLeft},
      {kNeighbours, kNeighbours},
      {"x\xE2\x80", "x\\xe2\\x80"},
  };
  for (const Case& c : cases) {
    std::string out = "> ";
    AppendDisplayText(out, c.text);
    EXPECT_EQ(out, "> " + c.want);
    EXPECT_EQ(HasDisplayEscape(c.text), c.want != c.text) << c.want;
  }
}

// Tab and line feed are escaped only where they would act as separators; a carriage return is
// escaped everywhere.
TEST(AppendDisplayTextTest, TabAndLineFeedAsThePlaceAsks) {
  const struct {
    TextPlace place;
    std::string_view want;
    bool tab_escaped;
    bool line_feed_escaped;
  } cases[] = {
      {TextPlace::kLine, "a\tb\nc\\rd", false, false},
      {TextPlace::kAlignedCell, "a\\tb\nc\\rd", true, false},
      {TextPlace::kTableCell, "a\\tb\\nc\\rd", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.place));
    std::string out;
    AppendDisplayText(out, "a\tb\nc\rd", c.place);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(HasDisplayEscape("a\tb", c.place), c.tab_escaped);
    EXPECT_EQ(HasDisplayEscape("b\nc", c.place), c.line_feed_escaped);
    EXPECT_TRUE(HasDisplayEscape("c\rd", c.place));
  }
}

// Text is passed over eight bytes at a time. A character to escape is found wherever it stands,
// its bytes split across two words included; characters with the same first byte (C2, E2) or a
// byte just past a limit (space, "~") that are not escaped stay, wherever they stand.
TEST(AppendDisplayTextTest, EachCharacterAtEveryOffset) {
  const struct {
    std::string_view character;
    std::string_view shown;  // in a table cell
  } cases[] = {
      {"\x01", "\\x01"},
      {"\x1b", "\\x1b"},
      {"\x1f", "\\x1f"},
      {"\x7f", "\\x7f"},
      {"\t", "\\t"},
      {"\n", "\\n"},
      {"\xC2\x80", "\\u0080"},
      {"\xC2\x9B", "\\u009b"},
      {"\xC2\x9F", "\\u009f"},
      {"\xE2\x80\xA8", "\\u2028"},
      {"\xE2\x80\xAE", "\\u202e"},
      {"\xE2\x81\xA6", "\\u2066"},
      {"\xE2\x81\xA9", "\\u2069"},
      {" ", " "},
      {"~", "~"},
      {"\xC2\xA0", "\xC2\xA0"},           // no-break space
      {"\xC3\xA9", "\xC3\xA9"},           // é
      {"\xE2\x80\x8F", "\xE2\x80\x8F"},   // right-to-left mark
      {"\xE2\x80\x94", "\xE2\x80\x94"},   // em dash
      {"\xE2\x80\xA7", "\xE2\x80\xA7"},   // U+2027
      {"\xE2\x80\xAF", "\xE2\x80\xAF"},   // U+202F
      {"\xE2\x81\xAA", "\xE2\x81\xAA"},   // U+206A
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},   // euro sign
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  // Texts shorter than a word, of about one word, and of three words and more.
  const std::string_view arounds[] = {"", "abcde", "abcdefg", "abcdefghijklmnopqrstuvwx"};
  for (const auto& c : cases) {
    for (const std::string_view around : arounds) {
      for (size_t at = 0; at <= around.size(); ++at) {
        const std::string before(around.substr(0, at)), after(around.substr(at));
        const std::string text = before + std::string(c.character) + after;
        std::string out;
        AppendDisplayText(out, text, TextPlace::kTableCell);
        EXPECT_EQ(out, before + std::string(c.shown) + after);
        EXPECT_EQ(HasDisplayEscape(text, TextPlace::kTableCell), c.shown != c.character) << out;
      }
    }
  }
}

// Each byte that is not part of valid UTF-8 is written as \xNN, alone: the bytes after it are
// read afresh (a valid character right after a bad byte stays). Found wherever it stands, in a
// text shorter than a word, across the boundary of two words and in the last, overlapping word,
// between characters of several bytes that stay.
TEST(AppendDisplayTextTest, InvalidUTF8AtEveryOffset) {
  const struct {
    std::string_view bytes;
    std::string_view shown;
  } cases[] = {
      {"\x9B", "\\x9b"},                          // lone 8-bit control sequence introducer
      {"\x9B[2J", "\\x9b[2J"},
      {"\x80", "\\x80"},                          // continuation byte without a lead
      {"\xE2\x82", "\\xe2\\x82"},                  // 3-byte sequence cut short
      {"\xE2\x82" "a", "\\xe2\\x82" "a"},
      {"\xC0\xAF", "\\xc0\\xaf"},                  // overlong "/"
      {"\xE0\x80\xAF", "\\xe0\\x80\\xaf"},          // overlong "/" in three bytes
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},          // surrogate U+D800
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xFF", "\\xff"},
      {"\xFE\xC3\xA9", "\\xfe\xC3\xA9"},            // a valid é after a bad byte stays
      {"\xC2\xC2\x9B", "\\xc2\\u009b"},             // a bad lead, then U+009B
  };
  // Characters of several bytes that stay on both sides, so that a scan that lost its place
  // inside one, or skipped past the bad byte, shows. The bad bytes go between characters only.
  const std::string_view arounds[] = {
      "", "ab\xC3\xA9", "abcdefg",
      "\xE6\x9D\xB1\xE4\xBA\xAC abc \xF0\x9F\x98\x80 xyz \xC3\xA9\xC3\xA9"};
  for (const auto& c : cases) {
    for (const std::string_view around : arounds) {
      for (size_t at = 0; at <= around.size(); ++at) {
        if (at < around.size() && (static_cast<unsigned char>(around[at]) & 0xC0) == 0x80) {
          continue;
        }
        const std::string before(around.substr(0, at)), after(around.substr(at));
        const std::string text = before + std::string(c.bytes) + after;
        std::string out;
        AppendDisplayText(out, text, TextPlace::kTableCell);
        EXPECT_EQ(out, before + std::string(c.shown) + after);
        EXPECT_TRUE(HasDisplayEscape(text, TextPlace::kTableCell)) << out;
      }
    }
  }
}

}  // namespace
}  // namespace trovik::text
