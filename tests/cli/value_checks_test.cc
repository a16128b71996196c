// The strict shared value rules: value lists that refuse the empty text, positive and clearing
// integer texts, clearing JSON, integer CSV lists and the JSON sniffing of free-format flags.
#include "cli/value_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/error_of.h"

namespace trovik::cli {
namespace {

using testing::ErrorOf;

// The value must match one member exactly: case and spaces count, and the empty text is refused
// like any other. The error quotes the value with escapes and lists the valid members in the order
// of the array.
TEST(ValidateOneOf, OnlyExactMembersPassTheEmptyTextIncluded) {
  static constexpr std::array<std::string_view, 3> kDirections = {"bidirectional", "forward",
                                                                  "backward"};
  const std::string kValid = " (valid: bidirectional, forward, backward)";
  struct Case {
    const char* value;
    std::string want;
  };
  const Case cases[] = {
      {"forward", ""},
      {"backward", ""},
      {"", R"(invalid direction "")" + kValid},
      {"Forward", R"(invalid direction "Forward")" + kValid},
      {" forward", R"(invalid direction " forward")" + kValid},
      {"a\"b\t", R"(invalid direction "a\"b\t")" + kValid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ErrorOf([&] { ValidateOneOf("direction", c.value, kDirections); }), c.want);
  }
}

TEST(ReferenceTexts, PositiveOrClearingIntegers) {
  struct Case {
    const char* text;
    const char* positive;  // PositiveIntegerText: the value as JSON, or the error
    const char* or_null;   // IntegerTextOrNull: the value as JSON, or the error
  };
  // PositiveIntegerText accepts a leading "+" and leading zeros ("007" is 7). Zero and negative
  // numbers get a different message from words that are not integers. IntegerTextOrNull turns the
  // empty text, zero and negative numbers into null. A leading space, or 2^63 (one past the int64
  // maximum), fails in both.
  const Case cases[] = {
      {"12", "12", "12"},
      {"+3", "3", "3"},
      {"007", "7", "7"},
      {"0", "--node-id must be a positive integer", "null"},
      {"-4", "--node-id must be a positive integer", "null"},
      {"", R"(invalid --node-id "": must be an integer)", "null"},
      {"x", R"(invalid --node-id "x": must be an integer)",
       R"(invalid --node-id "x": must be an integer)"},
      {" 1", R"(invalid --node-id " 1": must be an integer)",
       R"(invalid --node-id " 1": must be an integer)"},
      {"9223372036854775808", R"(invalid --node-id "9223372036854775808": must be an integer)",
       R"(invalid --node-id "9223372036854775808": must be an integer)"},
  };
  // The value as JSON, or the error.
  auto outcome = [](auto fn) {
    std::string value;
    // ErrorOf returns the empty text when nothing was thrown, and a compact JSON value is never
    // empty, so an empty error means the value is returned.
    const std::string error = ErrorOf([&] { value = json::Compact(json::Value(fn())); });
    return error.empty() ? value : error;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome([&] { return PositiveIntegerText("node-id", c.text); }), c.positive);
    EXPECT_EQ(outcome([&] { return IntegerTextOrNull("node-id", c.text); }), c.or_null);
  }
}

TEST(OneOfOrNull, EmptyClearsOtherwiseStrict) {
  static constexpr std::array<std::string_view, 2> kTypes = {"Collection", "Screen"};
  // The empty text gives null, while any other text must match a member exactly, case included.
  EXPECT_TRUE(OneOfOrNull("item-type", "", kTypes).is_null());
  EXPECT_EQ(OneOfOrNull("item-type", "Screen", kTypes), json::Value("Screen"));
  EXPECT_EQ(ErrorOf([] { OneOfOrNull("item-type", "screen", kTypes); }),
            R"(invalid item-type "screen" (valid: Collection, Screen))");
}

TEST(JSONOrNull, EmptyTextClears) {
  EXPECT_TRUE(JSONOrNull("settings-json", "").is_null());
  EXPECT_TRUE(JSONOrNull("settings-json", "null").is_null());
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. The compact output matching it shows
  // that the integer was kept exactly.
  EXPECT_EQ(json::Compact(JSONOrNull("settings-json", R"({"n":9007199254740993})")),
            R"({"n":9007199254740993})");
  // Only the prefix is compared, since the rest of the message comes from the JSON parser.
  EXPECT_TRUE(ErrorOf([] { JSONOrNull("settings-json", "{"); })
                  .starts_with("--settings-json: invalid JSON: "));
}

TEST(ParseIntSliceCSV, IntegersInOrderWithRepeatsOrTheFirstBadPart) {
  struct Case {
    const char* text;
    std::vector<int64_t> want;
    const char* error;
  };
  // Parts are trimmed of white space and empty parts are skipped. Repeats, signs, zero and the
  // int64 maximum are kept in order. The first bad part is reported as it stands after trimming:
  // in "1, 2 3 ,y" that is "2 3", not the later "y". One past the int64 maximum is refused.
  const Case cases[] = {
      {"", {}, ""},
      {" , ", {}, ""},
      {",,,", {}, ""},
      {"3, 4,,5", {3, 4, 5}, ""},
      {"5,5,-1,0,+2", {5, 5, -1, 0, 2}, ""},
      {"\t7\n", {7}, ""},
      {"9223372036854775807", {9223372036854775807}, ""},
      {"3,x", {}, R"(--map-feature-ids: "x" is not an integer)"},
      {"1, 2 3 ,y", {}, R"(--map-feature-ids: "2 3" is not an integer)"},
      {"1.5", {}, R"(--map-feature-ids: "1.5" is not an integer)"},
      {"0x10", {}, R"(--map-feature-ids: "0x10" is not an integer)"},
      {"9223372036854775808", {}, R"(--map-feature-ids: "9223372036854775808" is not an integer)"},
      {"1,\"2\"", {}, R"(--map-feature-ids: "\"2\"" is not an integer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int64_t> got;
    EXPECT_EQ(ErrorOf([&] { got = ParseIntSliceCSV("map-feature-ids", c.text); }), c.error);
    // On error got stays empty, since the assignment inside the lambda never happens.
    EXPECT_EQ(got, c.want);
  }
  EXPECT_EQ(json::Compact(IntList({})), "[]");
  EXPECT_EQ(json::Compact(IntList({3, -4, 9223372036854775807})), "[3,-4,9223372036854775807]");
}

TEST(LooksLikeJSON, ObjectOrArrayAfterWhiteSpace) {
  // Only the first non-white-space character is looked at: "{" or "[" counts even when the JSON is
  // broken, while scalars, "null", white space alone and the empty text do not count.
  for (const char* yes : {"{", "[]", "  \n\t{\"type\":\"Feature\"}", "[1", "{not json"}) {
    EXPECT_TRUE(LooksLikeJSON(yes)) << yes;
  }
  for (const char* no : {"", "   ", "<gpx/>", "\"text\"", "42", "null", "x{"}) {
    EXPECT_FALSE(LooksLikeJSON(no)) << no;
  }
}

}  // namespace
}  // namespace trovik::cli
