#include "output/human.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "json/json.h"

namespace trovik::output {
namespace {

TEST(FormatValueTest, Table) {
  struct Case {
    json::Value value;
    const char* want;
  };
  const Case cases[] = {
      {json::Parse("null"), "-"},
      {json::Parse("42"), "42"},
      {json::Parse("42.0"), "42"},
      {json::Parse("-7"), "-7"},
      {json::Parse("2.5"), "2.5"},
      {json::Parse("0.1"), "0.1"},
      {json::Parse("-0.0"), "0"},
      // Never an exponent, whatever the magnitude.
      {json::Parse("1e-7"), "0.0000001"},
      {json::Parse("1e21"), "1000000000000000000000"},
      {json::Parse("123456789.125"), "123456789.125"},
      {json::Parse("18446744073709551615"), "18446744073709551615"},
      {json::Parse("[1, 2, 3]"), "1, 2, 3"},
      {json::Parse("[]"), "-"},
      {json::Parse(R"(["a", null, true])"), "a, -, true"},
      {json::Parse("true"), "true"},
      {json::Parse("false"), "false"},
      {json::Parse(R"("text")"), "text"},
      {json::Parse(R"("")"), ""},
      {json::Parse(R"({"fr": "B", "en": "A"})"), "[en] A [fr] B"},
      {json::Parse(R"({"en": "A", "fr": null})"), "[en] A"},
      {json::Parse(R"({"en": null})"), "-"},
      {json::Parse("{}"), "-"},
      {json::Parse(R"({"n": 1.5, "b": false, "l": [1, 2]})"), "[b] false [l] 1, 2 [n] 1.5"},
      {json::Parse(R"([{"en": "A"}, {"en": "B"}])"), "[en] A, [en] B"},
      {json::Value(std::numeric_limits<double>::infinity()), "+Inf"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FormatValue(cases[i].value), cases[i].want);
  }
}

TEST(IsScalarTest, Table) {
  struct Case {
    const char* json;
    bool own;
    bool want;
  };
  const Case cases[] = {
      {"null", false, true},       {"true", false, true},       {"1.5", false, true},
      {"3", false, true},          {R"("x")", false, true},     {"[]", false, true},
      {"[1, \"a\", null]", false, true},
      {"[[1]]", false, true},      {"[{}]", false, false},      {"{}", false, false},
      {R"({"en": "A"})", false, false},
      // An integer the command computed itself is not scalar; a reply float under the same
      // key still is.
      {"3", true, false},          {"3.5", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(IsScalar(json::Parse(c.json), c.own), c.want);
  }
}

TEST(DeriveColumnsTest, OrderAndCandidates) {
  const json::Value rows = json::Parse(R"([
    {"name": "a", "updated_at": "x", "created_at": "y", "position": 1, "nested": {"k": 1}},
    {"id": 9, "title": {"en": "T", "fr": null}, "empty": {}, "objs": [{"a": 1}],
     "Zed": [1, 2], "_x": null},
    "not an object"
  ])");
  EXPECT_EQ(DeriveColumns(rows.get_ref<const json::Array&>()),
            (std::vector<std::string>{"id", "position", "Zed", "_x", "name", "title"}));

  // A key holding an object in one row and a text in another is still a candidate.
  const json::Value mixed = json::Parse(R"([{"k": {"a": 1}}, {"k": "v"}])");
  EXPECT_EQ(DeriveColumns(mixed.get_ref<const json::Array&>()), std::vector<std::string>{"k"});

  // The command's own integers never become columns.
  json::Value own_rows = json::Parse(R"([{"name": "a"}])");
  own_rows[0]["id"] = int64_t{5};
  EXPECT_EQ(DeriveColumns(own_rows.get_ref<const json::Array&>(), {"id"}),
            std::vector<std::string>{"name"});
  EXPECT_TRUE(DeriveColumns({}).empty());
}

TEST(TableTest, RowsWithoutColumnsGiveEmptyLines) {
  const json::Value rows = json::Parse(R"([{"o": {"a": 1}}, {"o": [{}]}])");
  EXPECT_EQ(Table(std::nullopt, rows.get_ref<const json::Array&>(), std::nullopt), "\n\n\n");
}

// Texts, translated texts and member names from a reply reach the terminal escaped, in tables
// and in key/value listings.
TEST(HumanFormsTest, ServerTextCannotDriveTheTerminal) {
  const json::Value rows = json::Parse(
      R"([{"id": 1, "name": "A\u001b[31mred", "title": {"e\rn": "x\u009by"}}])");
  EXPECT_EQ(Table(std::nullopt, rows.get_ref<const json::Array&>(), std::nullopt),
            "ID  NAME          TITLE\n"
            "1   A\\x1b[31mred  [e\\rn] x\\u009by\n");
  const json::Value object = json::Parse(
      R"({"k\u0007": "v\r", "nested": {"n\u001b": ["\u001b"]}, "list": [{"a\u0008": 1}]})");
  EXPECT_EQ(KeyValue(object),
            "k\\x07:  v\\r\n"
            "list:\n"
            "  - a\\x08: 1\n"
            "nested:\n"
            "  n\\x1b: \\x1b\n");
}

// A bidirectional override or isolate in a cell would visually reorder the rest of its row, and
// a line separator break it: both are shown escaped, and the columns are aligned on the escaped
// text. Right-to-left letters and the direction marks stay as they are and count one character
// each.
TEST(HumanFormsTest, BidirectionalControlsAreEscapedRightToLeftTextStays) {
  const json::Value rows = json::Parse(R"([
      {"id": 1, "name": "ab\u202ecd", "note": "x"},
      {"id": 2, "name": "\u05e9\u05dc\u05d5\u05dd\u200f", "note": "y"},
      {"id": 3, "name": "\u2066i\u2069\u2028", "note": "z"}])");
  EXPECT_EQ(Table(std::nullopt, rows.get_ref<const json::Array&>(), std::nullopt),
            "ID  NAME                 NOTE\n"
            "1   ab\\u202ecd           x\n"
            "2   \u05e9\u05dc\u05d5\u05dd\u200f                y\n"
            "3   \\u2066i\\u2069\\u2028  z\n");
  const json::Value object = json::Parse(
      R"({"name": "ab\u202ecd", "title": "\u05e9\u05dc\u05d5\u05dd",
          "nested": {"k\u2067": "\u2029"}})");
  EXPECT_EQ(KeyValue(object),
            "name:   ab\\u202ecd\n"
            "title:  \u05e9\u05dc\u05d5\u05dd\n"
            "nested:\n"
            "  k\\u2067: \\u2029\n");
}

// Tab and line feed separate cells and rows for the aligner: in a cell they are shown escaped,
// so a text holding one keeps its row on one line and the cells after it in their columns.
// Lines that are not aligned (the nested part of a listing) keep them as they are.
TEST(HumanFormsTest, SeparatorsInServerTextKeepTheColumns) {
  const json::Value rows = json::Parse(R"([
      {"id": 1, "name": "a\tb", "tags": ["x\ty"], "t": {"e\tn": "1\n2"}},
      {"id": 2, "name": "c", "k\tx": "v"}])");
  EXPECT_EQ(Table(std::nullopt, rows.get_ref<const json::Array&>(), std::nullopt),
            "ID  K\\tX  NAME  T            TAGS\n"
            "1   -     a\\tb  [e\\tn] 1\\n2  x\\ty\n"
            "2   v     c     -            -\n");
  const json::Value object = json::Parse(
      R"({"a\tb": "x\ty", "id": 7, "note": "l1\nl2", "nested": {"k": "p\tq"}})");
  EXPECT_EQ(KeyValue(object),
            "a\\tb:  x\\ty\n"
            "id:    7\n"
            "note:  l1\nl2\n"
            "nested:\n"
            "  k: p\tq\n");
}

}  // namespace
}  // namespace trovik::output
