// Hex digits and percent escapes, as URLs, URI templates and JSON escapes read and write them.
#include "text/hex.h"

#include <gtest/gtest.h>

#include <string>

#include "base/hex_digits.h"

namespace trovik::text {
namespace {

// "7fffffff" gives -1 while the seven digits "fffffff" are read. The characters next to the digit
// ranges ('/', ':', '@', '`', 'G', 'g') are refused, and so are signs, a 0x prefix, spaces and the
// empty string.
TEST(Hex, DigitsOfEitherCaseAndNothingElse) {
  const struct {
    std::string_view digits;
    int want;
  } cases[] = {
      {"0", 0},        {"9", 9},         {"a", 10},        {"F", 15},   {"00e9", 0xe9},
      {"D83D", 0xd83d}, {"fFfF", 0xffff}, {"7fffffff", -1}, {"fffffff", 0xfffffff},
      {"", -1},        {"g", -1},        {"/", -1},        {":", -1},   {"@", -1},
      {"`", -1},       {"G", -1},        {"+1", -1},       {"-1", -1},  {"0x1", -1},
      {" 1", -1},      {"1 ", -1},       {"\xef\xbc\x91", -1},  // a full-width digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexValue(c.digits), c.want) << c.digits;
    // For the one-character cases, HexDigitValue must agree with HexValue.
    if (c.digits.size() == 1) {
      EXPECT_EQ(HexDigitValue(c.digits[0]), c.want) << c.digits;
    }
  }
}

// Written digits keep the case each writer asks for, and read back as the byte they spell.
TEST(Hex, WrittenDigitsKeepTheirCaseAndReadBack) {
  // Lower case is the default, and HexDigit uses only the low four bits, so 0x1c writes 'c'. The
  // parts join to "0fE9abcA".
  std::string out;
  AppendHexByte(out, 0x0f);
  AppendHexByte(out, 0xe9, HexCase::kUpper);
  AppendHexByte(out, 0xab);
  out += HexDigit(0x1c);  // the low four bits
  out += HexDigit(10, HexCase::kUpper);
  EXPECT_EQ(out, "0fE9abcA");
  // Every byte reads back as itself and uses only the case that was asked for.
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::string lower, upper;
    AppendHexByte(lower, static_cast<unsigned char>(byte));
    AppendHexByte(upper, static_cast<unsigned char>(byte), HexCase::kUpper);
    EXPECT_EQ(HexValue(lower), int(byte)) << lower;
    EXPECT_EQ(HexValue(upper), int(byte)) << upper;
    EXPECT_EQ(lower.find_first_of("ABCDEF"), std::string::npos) << lower;
    EXPECT_EQ(upper.find_first_of("abcdef"), std::string::npos) << upper;
  }
}

// Only A-Z, a-z, 0-9 and "-._~" stay; any other byte becomes %XX in upper case. space_as_plus
// changes only the space, so "+" is always %2B and a query decoded with plus_is_space gets it
// back.
TEST(Hex, PercentEscapesRoundTrip) {
  const struct {
    std::string_view decoded;
    std::string_view path;   // PercentEncode
    std::string_view query;  // PercentEncode with space_as_plus
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
      {"a b/c", "a%20b%2Fc", "a+b%2Fc"},
      {"50%+1&x=?#", "50%25%2B1%26x%3D%3F%23", "50%25%2B1%26x%3D%3F%23"},
      {"..", "..", ".."},
      {"é\x7f\n", "%C3%A9%7F%0A", "%C3%A9%7F%0A"},
      {std::string_view("\0\xff", 2), "%00%FF", "%00%FF"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PercentEncode(c.decoded), c.path) << c.decoded;
    EXPECT_EQ(PercentEncode(c.decoded, /*space_as_plus=*/true), c.query) << c.decoded;
    EXPECT_EQ(PercentDecode(c.path), c.decoded) << c.path;
    EXPECT_EQ(PercentDecode(c.query, /*plus_is_space=*/true), c.decoded) << c.query;
  }
}

// A '%' that starts no valid escape is kept as text, and reading starts again at the next
// character, so "%%41" gives "%A". '+' becomes a space only with plus_is_space, and %2B then
// decodes to a literal '+'.
TEST(Hex, PercentDecodeKeepsWhatIsNoEscape) {
  const struct {
    std::string_view text;
    bool plus_is_space;
    std::string_view want;
  } cases[] = {
      {"%2f%2F", false, "//"},
      {"100%", false, "100%"},
      {"%4", false, "%4"},
      {"%41", false, "A"},  // the escape ends the text
      {"%zz%4g%%41", false, "%zz%4g%A"},
      {"%+1", false, "%+1"},
      {"a+b", false, "a+b"},
      {"a+b%2B", true, "a b+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PercentDecode(c.text, c.plus_is_space), c.want) << c.text;
  }
}

}  // namespace
}  // namespace trovik::text
