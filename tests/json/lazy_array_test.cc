// Reading a reply with its list left as text: what ReadListMember keeps whole and what it keeps
// as element texts, for the shapes a list reply can take, and a LazyArray read element by
// element, whole, and changed.
#include "json/lazy_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace trovik::json {
namespace {

struct Read {
  std::string rest;                  // compact, or "refused"
  std::optional<std::string> list;   // the elements as one compact list; nothing when absent
};

Read ReadItems(const std::string& text) {
  std::optional<LazyListMember> read = ReadListMember(std::make_shared<const std::string>(text), "items");
  if (!read) return {"refused", std::nullopt};
  Read out{Compact(read->rest), std::nullopt};
  if (read->list) {
    Array decoded;
    Value scratch;
    for (size_t i = 0; i < read->list.size(); ++i) decoded.push_back(read->list.At(i, scratch));
    out.list = Compact(Value(decoded));
  }
  return out;
}

TEST(ReadListMember, KeepsTheListAsTextAndTheRestDecoded) {
  const struct {
    const char* text;
    const char* rest;
    std::optional<std::string> list;
  } cases[] = {
      {R"({"items":[{"b":1,"a":[{}]},null,{}],"meta":{"page":1}})", R"({"meta":{"page":1}})",
       R"([{"a":[{}],"b":1},{},{}])"},
      {R"( { "meta" : null , "items" : [ ] } )", R"({"meta":null})", "[]"},
      // Not a list of objects: left in the rest, for the caller to refuse.
      {R"({"items":[{},1]})", R"({"items":[{},1]})", std::nullopt},
      {R"({"items":"x"})", R"({"items":"x"})", std::nullopt},
      {R"({"items":null})", R"({"items":null})", std::nullopt},
      {R"({"other":[{}]})", R"({"other":[{}]})", std::nullopt},
      // A key given twice: the last one counts.
      {R"({"items":[{"a":1}],"items":"x"})", R"({"items":"x"})", std::nullopt},
      {R"({"items":"x","items":[{"a":2}]})", "{}", R"([{"a":2}])"},
      {R"({"items":[{"a":1}],"items":[{"a":2},{"a":3}]})", "{}", R"([{"a":2},{"a":3}])"},
      // Not an object at all.
      {"null", "null", std::nullopt},
      {"[{}]", "[{}]", std::nullopt},
      // Repaired as Parse repairs, inside the list too.
      {"{\"items\":[{\"k\":\"a\xff\"}]}", "{}", "[{\"k\":\"a\xEF\xBF\xBD\"}]"},
      // Refused: Parse must say why.
      {R"({"items":[{}],})", "refused", std::nullopt},
      {R"({"items":[{}]} x)", "refused", std::nullopt},
      {R"({"items":[{"a":1e400}]})", "refused", std::nullopt},
      {"", "refused", std::nullopt},
  };
  for (const auto& c : cases) {
    const Read read = ReadItems(c.text);
    EXPECT_EQ(read.rest, c.rest) << c.text;
    EXPECT_EQ(read.list, c.list) << c.text;
  }
}

TEST(ReadListMember, CountsNestingFromTheWholeText) {
  // The elements sit two levels down: 9998 more levels fit, 9999 do not.
  const auto nested = [](int levels) {
    return R"({"items":[)" + std::string(levels, '[') + std::string(levels, ']') + "]}";
  };
  // (A list element that is a list is no object: the member stays in the rest.)
  EXPECT_NE(ReadItems(nested(9998)).rest, "refused");
  EXPECT_EQ(ReadItems(nested(9999)).rest, "refused");
}

TEST(LazyArray, ReadsLikeAnOptionalList) {
  auto text = std::make_shared<const std::string>(R"({"items":[{"id":1},null,{"id":3}]})");
  LazyArray rows = std::move(ReadListMember(text, "items")->list);
  ASSERT_TRUE(rows);
  EXPECT_FALSE(rows.decoded());
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.Text(0), R"({"id":1})");
  EXPECT_EQ(rows.Text(1), "{}");
  Value scratch;
  EXPECT_EQ(Compact(rows.At(2, scratch)), R"({"id":3})");

  // Taking the list whole decodes it once; changes stick, and the element readers see them.
  LazyArray copy = rows;
  (*rows)[0]["id"] = 7;
  rows->push_back(Value::object());
  EXPECT_TRUE(rows.decoded());
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(Compact(rows.At(0, scratch)), R"({"id":7})");
  EXPECT_EQ(Compact(Value(*copy)), R"([{"id":1},{},{"id":3}])");  // a copy is its own list

  LazyArray absent;
  EXPECT_FALSE(absent);
  EXPECT_EQ(absent.size(), 0u);
  absent = Array{Value(1)};
  EXPECT_TRUE(absent && absent.decoded());
  absent = std::nullopt;
  EXPECT_FALSE(absent);
}

}  // namespace
}  // namespace trovik::json
