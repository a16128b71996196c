/*
 * Checks Arguments, the reader of a tool call's JSON arguments. Each reader takes a member name
 * and answers nothing (nullopt or a null pointer) when the member is absent, null or of a kind it
 * does not take. IntegerOr and BooleanOr answer their fallback in exactly the cases where the
 * plain reader refuses. The integer reader truncates numbers and reads signed decimal texts within
 * int64, and a value that is not an object reads as no arguments.
 */
#include "mcp/protocol/arguments.h"

#include <gtest/gtest.h>

#include <limits>

#include "json/json.h"

namespace trovik::mcp {
namespace {

// One argument "v" holding the given JSON text.
json::Value With(const std::string& v) { return json::Parse(R"({"v":)" + v + "}"); }

// Numbers truncate toward zero (2.9 to 2, -2.9 to -2) and are refused past int64, where
// 9223372036854775808 is the maximum plus one. Texts must be whole decimal integers with an
// optional sign: "007" gives 7, but "2.5", " 2" and "0x10" are refused.
TEST(ArgumentsTest, IntegerReaderAcceptsTruncatedNumbersAndDecimalTexts) {
  struct Case {
    std::string v;
    std::optional<int64_t> want;
  } cases[] = {
      {"2", 2},
      {"2.9", 2},
      {"-2.9", -2},
      {"0", 0},
      {"-1", -1},
      {"1e3", 1000},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"1e300", std::nullopt},
      {"-1e300", std::nullopt},
      {R"("2")", 2},
      {R"("+2")", 2},
      {R"("-7")", -7},
      {R"("007")", 7},
      {R"("9223372036854775807")", std::numeric_limits<int64_t>::max()},
      {R"("-9223372036854775808")", std::numeric_limits<int64_t>::min()},
      {R"("9223372036854775808")", std::nullopt},
      {R"("-9223372036854775809")", std::nullopt},
      {R"("2.5")", std::nullopt},
      {R"(" 2")", std::nullopt},
      {R"("0x10")", std::nullopt},
      {R"("1_000")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("+")", std::nullopt},
      {R"("abc")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
      {R"({"a":1})", std::nullopt},
  };
  for (const Case& c : cases) {
    const json::Value value = With(c.v);
    const Arguments args(value);
    EXPECT_EQ(args.Integer("v"), c.want) << c.v;
    // A fallback of -42 appears in none of the wants, so it shows exactly where Integer refused.
    EXPECT_EQ(args.IntegerOr("v", -42), c.want.value_or(-42)) << c.v;
  }
}

// Any non-zero number is true, -0.5 included. Words are taken only as 1/0, t/f, or true/false in
// lower, capitalised or upper case, so "tRUE" and "yes" are refused.
TEST(ArgumentsTest, BooleanReaderAcceptsBooleansNumbersAndStandardWords) {
  struct Case {
    std::string v;
    std::optional<bool> want;
  } cases[] = {
      {"true", true},       {"false", false},     {"1", true},          {"0", false},
      {"-0.5", true},       {"0.0", false},       {R"("1")", true},     {R"("t")", true},
      {R"("T")", true},     {R"("TRUE")", true},  {R"("true")", true},  {R"("True")", true},
      {R"("0")", false},    {R"("f")", false},    {R"("F")", false},    {R"("FALSE")", false},
      {R"("false")", false}, {R"("False")", false}, {R"("yes")", std::nullopt},
      {R"("tRUE")", std::nullopt}, {R"("")", std::nullopt}, {"null", std::nullopt},
      {"[]", std::nullopt},  {"{}", std::nullopt},
  };
  for (const Case& c : cases) {
    const json::Value value = With(c.v);
    const Arguments args(value);
    EXPECT_EQ(args.Boolean("v"), c.want) << c.v;
    EXPECT_EQ(args.BooleanOr("v", true), c.want.value_or(true)) << c.v;
  }
}

TEST(ArgumentsTest, KindReadersTakeOnlyTheirKind) {
  const json::Value value = json::Parse(
      R"({"s":"42","e":"","n":4.5,"i":7,"b":false,"o":{"k":1},"a":[1],"z":null})");
  const Arguments args(value);

  EXPECT_EQ(args.String("s"), "42");
  EXPECT_EQ(args.String("e"), "");
  EXPECT_EQ(args.NonEmptyString("s"), "42");
  EXPECT_EQ(args.NonEmptyString("e"), std::nullopt);
  EXPECT_EQ(args.String("i"), std::nullopt);  // a number is not an ID text
  EXPECT_EQ(args.String("z"), std::nullopt);
  EXPECT_EQ(args.String("missing"), std::nullopt);

  EXPECT_EQ(args.Number("n"), 4.5);
  EXPECT_EQ(args.Number("i"), 7.0);
  EXPECT_EQ(args.Number("s"), std::nullopt);  // only the integer reader reads texts

  ASSERT_NE(args.Object("o"), nullptr);
  EXPECT_EQ((*args.Object("o"))["k"], 1);
  EXPECT_EQ(args.Object("a"), nullptr);
  EXPECT_EQ(args.Object("z"), nullptr);
  ASSERT_NE(args.Array("a"), nullptr);
  EXPECT_EQ(args.Array("a")->size(), 1u);
  EXPECT_EQ(args.Array("o"), nullptr);

  EXPECT_TRUE(args.Has("e"));
  EXPECT_TRUE(args.Has("b"));
  EXPECT_FALSE(args.Has("z"));  // a null member counts as absent
  EXPECT_FALSE(args.Has("missing"));
  // Find, unlike Has, hands back a null member, so a caller can tell null from absent.
  ASSERT_NE(args.Find("z"), nullptr);
  EXPECT_TRUE(args.Find("z")->is_null());
  EXPECT_EQ(args.Find("missing"), nullptr);
}

TEST(ArgumentsTest, AnythingButAnObjectReadsAsNoArguments) {
  for (const char* text : {"null", "[1,2]", R"("v")", "3", "true"}) {
    const json::Value value = json::Parse(text);
    const Arguments args(value);
    // object() answers an empty object rather than the value that was passed in.
    EXPECT_TRUE(args.object().is_object()) << text;
    EXPECT_TRUE(args.object().empty()) << text;
    EXPECT_FALSE(args.Has("v")) << text;
  }
}

}  // namespace
}  // namespace trovik::mcp
