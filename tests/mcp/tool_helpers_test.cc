// The shared argument and result conventions of the tools, in process.
#include "mcp/tool_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mcp/session.h"

namespace trovik::mcp {
namespace {

// The text of the error fn throws, or "<no error>".
template <class Fn>
std::string ErrorText(Fn&& fn) {
  // Only Error is caught; any other exception propagates and fails the calling test.
  try {
    fn();
  } catch (const Error& e) {
    return e.what();
  }
  return "<no error>";
}

// Each case gives either the IDs expected or the text of the refusal.
TEST(IdArrayParamTest, ConvertsEntriesOrRefusesTheFirstBadOne) {
  struct Case {
    std::string args;
    std::vector<std::string> ids;
    std::string error;
  };
  // Fractions are truncated toward zero: 3.9 gives "3" and -2.5 gives "-2". Empty and repeated
  // entries pass here and are left to the reorder endpoint. 9007199254740993 is above 2^53 yet
  // comes out exact. A null entry is reported as "<nil>", and only the first bad entry is named.
  const std::vector<Case> cases = {
      {R"({"tab_ids":[3.9,"7",""]})", {"3", "7", ""}, ""},
      {R"({"tab_ids":[-2.5,0,"x","x"]})", {"-2", "0", "x", "x"}, ""},
      {R"({"tab_ids":[9007199254740993]})", {"9007199254740993"}, ""},
      // Numbers beyond 64 bits keep their JSON form, which a reorder refuses as not an integer.
      {R"({"tab_ids":[1e300, 18446744073709551615]})", {"1e+300", "18446744073709551615"}, ""},
      {R"({"tab_ids":[]})", {}, "tab_ids is required and must be a non-empty array"},
      {R"({"tab_ids":"7"})", {}, "tab_ids is required and must be a non-empty array"},
      {R"({"tab_ids":null})", {}, "tab_ids is required and must be a non-empty array"},
      {R"({})", {}, "tab_ids is required and must be a non-empty array"},
      {R"({"tab_ids":[1,true]})", {}, "tab_ids entries must be strings or numbers, got bool"},
      {R"({"tab_ids":[null,true]})", {}, "tab_ids entries must be strings or numbers, got <nil>"},
      {R"({"tab_ids":[{}]})", {}, "tab_ids entries must be strings or numbers, got object"},
      {R"({"tab_ids":["1",[2]]})", {}, "tab_ids entries must be strings or numbers, got array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const json::Value value = json::Parse(c.args);
    const Arguments args(value);
    if (c.error.empty()) {
      EXPECT_EQ(IdArrayParam(args, "tab_ids"), c.ids);
    } else {
      EXPECT_EQ(ErrorText([&] { IdArrayParam(args, "tab_ids"); }), c.error);
    }
  }
  // A tool may call its array something else in the refusal of an entry, never in the other.
  const json::Value bad = json::Parse(R"({"tab_ids":[1,{}]})");
  // The third argument replaces the array's name only in the entry refusal. The next check shows
  // the non-empty refusal keeps "tab_ids".
  EXPECT_EQ(ErrorText([&] { IdArrayParam(Arguments(bad), "tab_ids", "array"); }),
            "array entries must be strings or numbers, got object");
  const json::Value none = json::Parse(R"({"tab_ids":[]})");
  EXPECT_EQ(ErrorText([&] { IdArrayParam(Arguments(none), "tab_ids", "array"); }),
            "tab_ids is required and must be a non-empty array");
}

// Covers RequireID, RequireFields and OptionalText against one set of arguments.
TEST(ArgumentChecksTest, IDsAndFields) {
  const json::Value value = json::Parse(
      R"({"blank":" ","empty":"","number":42,"obj":{},"arr":[],"null":null,"text":"t"})");
  const Arguments args(value);
  // Blank text is accepted and returned untrimmed. Only non-empty strings pass.
  EXPECT_EQ(RequireID(args, "blank"), " ");
  EXPECT_EQ(RequireID(args, "text"), "t");
  for (const char* name : {"empty", "number", "obj", "null", "missing"}) {
    EXPECT_EQ(ErrorText([&] { RequireID(args, name); }), std::string(name) + " is required");
  }

  const json::Value fields = json::Parse(R"({"fields":{}})");
  // Comparing addresses shows RequireFields returns a reference into the arguments rather than a
  // copy.
  EXPECT_EQ(&RequireFields(Arguments(fields)), &fields["fields"]);  // the object itself
  // Arguments that are null or an array at the top level are refused like an absent fields key.
  for (const char* text : {R"({"fields":null})", R"({"fields":[]})", R"({"fields":"{}"})", "{}",
                           "null", "[1]"}) {
    const json::Value v = json::Parse(text);
    EXPECT_EQ(ErrorText([&] { RequireFields(Arguments(v)); }),
              "fields is required and must be an object")
        << text;
  }

  // OptionalText gives "" both for non-text values and for absent keys.
  EXPECT_EQ(OptionalText(args, "text"), "t");
  EXPECT_EQ(OptionalText(args, "number"), "");
  EXPECT_EQ(OptionalText(args, "missing"), "");
}

// Covers RequireIDs' one-by-one mode and its two "together" modes.
TEST(RequireIDsTest, OneByOneOrTogether) {
  const std::vector<IDParam> three = {{"badge_group_id", "G"}, {"badge_id", "B"}, {"id", "T"}};
  const json::Value full = json::Parse(R"({"badge_group_id":"1","badge_id":" ","id":"x"})");
  EXPECT_EQ(RequireIDs(Arguments(full), three), (std::vector<std::string>{"1", " ", "x"}));
  EXPECT_EQ(RequireIDs(Arguments(full), three, IDCheck::kTogether),
            (std::vector<std::string>{"1", " ", "x"}));

  // badge_id is a number and id is absent. One by one names only the first failure. Together names
  // all three IDs, including badge_group_id, which is present.
  const json::Value gaps = json::Parse(R"({"badge_group_id":"1","badge_id":2})");
  EXPECT_EQ(ErrorText([&] { RequireIDs(Arguments(gaps), three); }), "badge_id is required");
  EXPECT_EQ(ErrorText([&] { RequireIDs(Arguments(gaps), three, IDCheck::kTogether); }),
            "badge_group_id, badge_id and id are required");
  EXPECT_EQ(ErrorText([&] { RequireIDs(Arguments(gaps), {three[2]}, IDCheck::kTogether); }),
            "id is required");
  // An empty list of IDs returns an empty vector without error.
  EXPECT_EQ(RequireIDs(Arguments(gaps), {}, IDCheck::kTogether), std::vector<std::string>{});

  // Serial: a comma before the "and" only where three or more names are listed.
  EXPECT_EQ(ErrorText([&] { RequireIDs(Arguments(gaps), three, IDCheck::kTogetherSerial); }),
            "badge_group_id, badge_id, and id are required");
  EXPECT_EQ(ErrorText([&] {
              RequireIDs(Arguments(gaps), {three[1], three[2]}, IDCheck::kTogetherSerial);
            }),
            "badge_id and id are required");
  EXPECT_EQ(ErrorText([&] { RequireIDs(Arguments(gaps), {three[2]}, IDCheck::kTogetherSerial); }),
            "id is required");
  EXPECT_EQ(RequireIDs(Arguments(full), three, IDCheck::kTogetherSerial),
            (std::vector<std::string>{"1", " ", "x"}));
}

// Covers PaginationQuery and SetQuery: zero, negative and empty values add nothing to the query.
TEST(PaginationQueryTest, OnlyPositiveNumbers) {
  // Each value is added only when positive, so zero and negatives leave the query empty.
  EXPECT_EQ(PaginationQuery(0, 0), api::Query{});
  EXPECT_EQ(PaginationQuery(-1, -5), api::Query{});
  EXPECT_EQ(PaginationQuery(2, 0), (api::Query{{"page", "2"}}));
  EXPECT_EQ(PaginationQuery(0, 1000), (api::Query{{"per_page", "1000"}}));
  EXPECT_EQ(PaginationQuery(3, 50), (api::Query{{"page", "3"}, {"per_page", "50"}}));

  api::Query q = PaginationQuery(0, 0);
  // An empty value adds nothing to the query.
  SetQuery(q, "layer_id", "");
  EXPECT_EQ(q, api::Query{});
  SetQuery(q, "layer_id", "7");
  EXPECT_EQ(q, (api::Query{{"layer_id", "7"}}));
}

// Covers JSONResult's output format, its error result on NaN, and the fixed OKResult.
TEST(JsonResultTest, CompactSortedEscapedOrAnErrorResult) {
  json::Value value = json::Parse(R"({"b":[1,2.5,1e-7],"a":"<x> & \u2028"})");
  ToolResult ok = JSONResult(value);
  EXPECT_FALSE(ok.is_error);
  // Keys are sorted and '<', '>', '&' and U+2028 are escaped. Numbers keep their short form, so
  // 1e-7 stays 1e-7.
  EXPECT_EQ(ok.text, R"({"a":"\u003cx\u003e \u0026 \u2028","b":[1,2.5,1e-7]})");

  // NaN cannot be written as JSON, so JSONResult returns an error result instead of throwing.
  value["c"] = std::numeric_limits<double>::quiet_NaN();
  ToolResult bad = JSONResult(value);
  EXPECT_TRUE(bad.is_error);
  EXPECT_EQ(bad.text.rfind("serializing result: ", 0), 0u) << bad.text;

  EXPECT_EQ(OKResult().text, R"({"ok":true})");
  EXPECT_FALSE(OKResult().is_error);
}

// Covers ListValue: the meta keys keep their own order, and an empty result gives nulls.
TEST(ListValueTest, KeepsMetaOrderAndAbsentParts) {
  api::ListResult list;
  list.items = json::Array{json::Parse(R"({"id":1})")};
  list.meta = api::PaginationMeta{.page = 1, .pages = 3, .per_page = 2, .count = 5};
  // The outer keys are sorted ("meta" before "tabs"), but the meta keys keep page, pages,
  // per_page, count order.
  EXPECT_EQ(json::Compact(ListValue("tabs", list)),
            R"({"meta":{"page":1,"pages":3,"per_page":2,"count":5},"tabs":[{"id":1}]})");
  // A result with neither items nor meta answers both keys as null.
  EXPECT_EQ(json::Compact(ListValue("tabs", api::ListResult{})), R"({"meta":null,"tabs":null})");
}

// Covers WithClient: a failure inside the call gets the label as its prefix, and a success returns
// the function's value.
TEST(WithClientTest, PrefixesTheFailureOfTheCall) {
  Session session;
  session.Set({.api_key = "k", .api_url = "http://127.0.0.1:9"});
  EXPECT_EQ(ErrorText([&] {
              // The Error thrown inside the function comes back with "getting thing: " in front.
              WithClient(session, "getting thing", [](const api::Client&) -> int {
                throw Error("API error 404: Not found");
              });
            }),
            "getting thing: API error 404: Not found");
  // On success, WithClient returns the function's value unchanged.
  EXPECT_EQ(WithClient(session, "x", [](const api::Client& c) { return c.api_key; }), "k");
}

// Covers Session's stored account and the client ResolveClient builds from it.
TEST(SessionTest, ResolveClientPrefersTheSessionAccount) {
  Session session;
  EXPECT_EQ(session.Get(), nullptr);
  session.Set({.api_key = " key ", .api_url = "http://127.0.0.1:1/"});
  const auto first = session.Get();
  // The client built from the session has the key trimmed (" key " becomes "key") and the trailing
  // slash removed from the URL.
  api::Client client = ResolveClient(&session);
  EXPECT_EQ(client.api_key, "key");
  EXPECT_EQ(client.base_url, "http://127.0.0.1:1");

  // A later Set stores a new record; a reader keeps the one it got.
  session.Set({.api_key = "other", .api_url = "http://127.0.0.1:2"});
  // The stored record itself is untouched: its key still has its spaces, so trimming happens only
  // in ResolveClient.
  EXPECT_EQ(first->api_key, " key ");
  EXPECT_EQ(ResolveClient(&session).api_key, "other");
}

}  // namespace
}  // namespace trovik::mcp
