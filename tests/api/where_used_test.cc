// The aggregated where-used of a badge group: the group's own answer merged with those of all
// its badges, over paged badge listings, with failures that only reduce the merge.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/badges.h"
#include "api/client.h"
#include "api/errors.h"
#include "base/error.h"
#include "json/json.h"
#include "support/fake_platform.h"

namespace {

using trovik::Error;
using trovik::testing::FakePlatform;
using trovik::testing::Reply;
namespace api = trovik::api;
namespace json = trovik::json;

// "@" in routes, requests and results stands for the group's path; the group ID needs escaping.
const std::string kGroupID = "g/1";
// The slash in the ID is written as %2F so the ID stays one path segment. Routes, expected targets
// and results all use this same spelling through Expand.
const std::string kGroupPath = "/api/public/badge_groups/g%2F1";

// Replaces every "@" with kGroupPath. For example, "GET @/badges?page=1" becomes "GET
// /api/public/badge_groups/g%2F1/badges?page=1". Text without "@" comes back unchanged, which is
// why the expected results can be passed through it too.
std::string Expand(std::string s) {
  for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at)) {
    s.replace(at, 1, kGroupPath);
    // Searching resumes after the inserted path, so text that was just inserted is never scanned
    // for "@" again.
    at += kGroupPath.size();
  }
  return s;
}

// One run of BadgeGroupAppearsInAggregated against a fake platform that answers only the given
// routes.
struct Scenario {
  std::string name;
  std::string routes;                 // JSON list of {"method","path","reply"}
  std::vector<std::string> requests;  // "METHOD target", in order
  std::string want;                   // compact JSON of the result
  int want_status = 0;                // when not 0: the APIError status expected instead
  std::vector<std::string> want_skips = {};  // what the skip report is told, in order
};

std::vector<Scenario> Scenarios() {
  // Badge ids also become path segments. 7, "8" and 9.0 ask for /badges/7, /8 and /9. 5.9 asks for
  // /5, "b/6" is escaped to b%2F6, and a null, missing or "" id sends no request. A failed page or
  // badge only adds a skip message. A failed group request is the one thrown error, and nothing is
  // requested after it.
  return {
      {"two pages of badges merge after the group's screens, first entry of an id wins",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":
           {"screens":[{"id":1,"n":"g1"},{"id":2,"n":"group"}],"collections":[{"id":9}]}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":
           {"badges":[{"id":7},{"id":"8"}],"meta":{"page":1,"pages":2,"per_page":2,"count":3}}}},
         {"method":"GET","path":"@/badges?page=2","reply":{"status":200,"json":
           {"badges":[{"id":9.0}],"meta":{"page":2,"pages":2,"per_page":2,"count":3}}}},
         {"method":"GET","path":"@/badges/7/appears_in","reply":{"status":200,"json":
           {"screens":[{"id":2.0,"n":"badge"},{"id":"3","n":"b7"}],"collections":[{"id":10}]}}},
         {"method":"GET","path":"@/badges/8/appears_in","reply":{"status":200,"json":
           {"screens":[{"id":3,"n":"b8"},{"id":4,"n":"b8"}]}}},
         {"method":"GET","path":"@/badges/9/appears_in","reply":{"status":200,"json":
           {"screens":[null,"x",{"id":1,"n":"b9"},{"id":5}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges?page=2",
        "GET @/badges/7/appears_in", "GET @/badges/8/appears_in", "GET @/badges/9/appears_in"},
       R"({"collections":[{"id":9}],"screens":[{"id":1,"n":"g1"},{"id":2,"n":"group"},)"
       R"({"id":"3","n":"b7"},{"id":4,"n":"b8"},{"id":5}]})"},

      {"a failed badge page leaves the group's reply unmerged",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"screens":[{"id":1}]}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":
           {"badges":[{"id":7}],"meta":{"page":1,"pages":2,"per_page":1,"count":2}}}},
         {"method":"GET","path":"@/badges?page=2","reply":{"status":500,"json":
           {"errors":[{"code":500,"message":"down"}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges?page=2"},
       R"({"screens":[{"id":1}]})",
       0,
       {"listing the badges of badge group g/1 failed, so only the group's own references are "
        "shown: API error 500: down"}},

      {"a failed badge is skipped and the others still merge; no meta means one page",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"screens":[]}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":
           {"badges":[{"id":1},{"id":2},{"id":3}]}}},
         {"method":"GET","path":"@/badges/1/appears_in","reply":{"status":200,"json":{"screens":[{"id":11}]}}},
         {"method":"GET","path":"@/badges/2/appears_in","reply":{"status":404,"json":
           {"errors":[{"code":404,"message":"gone"}]}}},
         {"method":"GET","path":"@/badges/3/appears_in","reply":{"status":200,"json":{"screens":[{"id":33}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/1/appears_in",
        "GET @/badges/2/appears_in", "GET @/badges/3/appears_in"},
       R"({"screens":[{"id":11},{"id":33}]})",
       0,
       {"skipped badge 2, whose references could not be read: API error 404: gone"}},

      {"badge ids as number, text and null; pages 0 ends the listing",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"screens":[]}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":
           {"badges":[{"id":5.9},{"id":"b/6"},{"id":null},{"name":"no id"},{"id":""},{"id":-2}],
            "meta":{"page":1,"pages":0,"per_page":6,"count":6}}}},
         {"method":"GET","path":"@/badges/5/appears_in","reply":{"status":200,"json":{"screens":[{"id":50}]}}},
         {"method":"GET","path":"@/badges/b%2F6/appears_in","reply":{"status":200,"json":{"screens":[{"id":60}]}}},
         {"method":"GET","path":"@/badges/-2/appears_in","reply":{"status":200,"json":{"screens":[{"id":-20}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/5/appears_in",
        "GET @/badges/b%2F6/appears_in", "GET @/badges/-2/appears_in"},
       R"({"screens":[{"id":50},{"id":60},{"id":-20}]})"},

      {"no screens anywhere gives null",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"other":1}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":{"badges":[{"id":1}]}}},
         {"method":"GET","path":"@/badges/1/appears_in","reply":{"status":200,"json":{"collections":[{"id":1}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/1/appears_in"},
       R"({"other":1,"screens":null})"},

      {"an empty page ends the listing although meta announces more; an empty list stays",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"screens":[]}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":
           {"badges":[],"meta":{"page":1,"pages":5,"per_page":25,"count":100}}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1"},
       R"({"screens":[]})"},

      {"a group value that is not a list is replaced",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"screens":"none"}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":{"badges":[{"id":1}]}}},
         {"method":"GET","path":"@/badges/1/appears_in","reply":{"status":200,"json":{"screens":[{"id":1}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/1/appears_in"},
       R"({"screens":[{"id":1}]})"},
      {"an empty group body counts as an empty object",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"body":""}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":{"badges":[{"id":1}]}}},
         {"method":"GET","path":"@/badges/1/appears_in","reply":{"status":200,"json":{"screens":[{"id":1}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/1/appears_in"},
       R"({"screens":[{"id":1}]})"},

      {"non-object group entries stay; non-object badge entries are dropped",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"screens":[null,"x",{"id":1}]}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":{"badges":[{"id":1}]}}},
         {"method":"GET","path":"@/badges/1/appears_in","reply":{"status":200,"json":
           {"screens":[null,"x",{"id":1},{"id":2}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/1/appears_in"},
       R"({"screens":[null,"x",{"id":1},{"id":2}]})"},

      {"null ids share the empty key; id-less screens are told apart by content",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{"screens":[{"id":null,"n":"g"}]}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":{"badges":[{"id":1},{"id":2}]}}},
         {"method":"GET","path":"@/badges/1/appears_in","reply":{"status":200,"json":
           {"screens":[{"id":null,"n":"b"},{"n":"x","k":1},{"id":""}]}}},
         {"method":"GET","path":"@/badges/2/appears_in","reply":{"status":200,"json":
           {"screens":[{"k":1,"n":"x"},{"n":"y"}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/1/appears_in",
        "GET @/badges/2/appears_in"},
       R"({"screens":[{"id":null,"n":"g"},{"k":1,"n":"x"},{"n":"y"}]})"},

      {"two badge screens with a null id: only the first is added",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":200,"json":{}}},
         {"method":"GET","path":"@/badges?page=1","reply":{"status":200,"json":{"badges":[{"id":1}]}}},
         {"method":"GET","path":"@/badges/1/appears_in","reply":{"status":200,"json":
           {"screens":[{"id":null,"n":"b1"},{"id":null,"n":"b2"}]}}}
       ])",
       {"GET @/appears_in", "GET @/badges?page=1", "GET @/badges/1/appears_in"},
       R"({"screens":[{"id":null,"n":"b1"}]})"},

      {"the group's own failure is the only error",
       R"([
         {"method":"GET","path":"@/appears_in","reply":{"status":404,"json":
           {"errors":[{"code":404,"message":"badge group not found"}]}}}
       ])",
       {"GET @/appears_in"}, "", 404},
  };
}

// Each scenario checks three things: the result or the error status, the skip messages, and the
// exact ordered list of requests. An extra request, such as one for an empty badge id, fails the
// scenario as surely as a wrong result does.
TEST(BadgeGroupAppearsInAggregated, Scenarios) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    // A new fake for each scenario keeps its request log limited to that scenario's calls.
    FakePlatform fake(FakePlatform::Options{.store = false});
    fake.LoadScript(json::Value::object(
        {{"store", false}, {"routes", json::Parse(Expand(s.routes))}}));
    const api::Client client = api::NewClient(fake.api_url(), "key");

    std::vector<std::string> skips;
    try {
      // The callback records each skip message in the order the aggregation reports it.
      const json::Value got = api::BadgeGroupAppearsInAggregated(
          client, kGroupID, [&skips](const std::string& what) { skips.push_back(what); });
      // Reaching this line when the scenario expects an error status fails the scenario.
      EXPECT_EQ(s.want_status, 0) << "no error";
      EXPECT_EQ(json::Compact(got), Expand(s.want));
    } catch (const Error& e) {
      const auto* apiError = e.As<api::APIError>();
      // An ASSERT here returns from the whole test, so the scenarios after a non-API error do not
      // run.
      ASSERT_NE(apiError, nullptr) << e.what();
      EXPECT_EQ(apiError->status_code, s.want_status);
    }
    // This is checked on both paths, so a failing group request must also report no skips.
    EXPECT_EQ(skips, s.want_skips);

    std::vector<std::string> seen;
    // The target includes the query, so page numbers are compared too.
    for (const auto& r : fake.Requests()) seen.push_back(r.method + " " + r.target);
    std::vector<std::string> want;
    for (const std::string& r : s.requests) want.push_back(Expand(r));
    EXPECT_EQ(seen, want);
  }
}

// Every reply says page 1 of a million, yet the targets reach page=1000. The page number therefore
// comes from the lister's own count, not from meta.page. The "*" route answers every page alike.
TEST(ListAllBadges, StopsAtThePageCapWhenTheServerAlwaysAnnouncesMore) {
  FakePlatform fake(FakePlatform::Options{.store = false});
  fake.On("GET", "/api/public/badge_groups/g/badges?page=*",
          {Reply::JSON(200, json::Parse(R"({"badges":[{"id":1}],)"
                                        R"("meta":{"page":1,"pages":1000000,"per_page":1,"count":1000000}})"))});
  const api::Client client = api::NewClient(fake.api_url(), "key");
  try {
    api::ListAllBadges(client, "g");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "listing badges: more than 1000 pages");
  }
  const auto seen = fake.Requests();
  // Exactly 1000 requests: the listing fails before asking for page 1001.
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_EQ(seen.back().target, "/api/public/badge_groups/g/badges?page=1000");
}

// Three pages, each with one badge. The meta gives no per_page or count, and pages alone is enough
// to read page 2 and page 3 and then stop.
TEST(ListAllBadges, ReadsEveryAnnouncedPage) {
  FakePlatform fake(FakePlatform::Options{.store = false});
  for (int page = 1; page <= 3; ++page) {
    fake.On("GET", "/api/public/badge_groups/g/badges?page=" + std::to_string(page),
            {Reply::JSON(200, json::Value::object(
                                  {{"badges", json::Value::array({json::Value::object({{"id", page}})})},
                                   {"meta", json::Value::object({{"page", page}, {"pages", 3}})}}))});
  }
  const api::Client client = api::NewClient(fake.api_url(), "key");
  // The badges come back concatenated in page order.
  EXPECT_EQ(json::Compact(json::Value(api::ListAllBadges(client, "g"))),
            R"([{"id":1},{"id":2},{"id":3}])");
  // No fourth page is asked for once the announced pages are read.
  EXPECT_EQ(fake.Requests().size(), 3u);
}

// Null gives "". Strings are kept as they are, leading zeros included. Integers are exact, up to
// the largest unsigned 64-bit value. Fractions are truncated toward zero (5.9 gives 5, -5.9 gives
// -5). A float beyond 64 bits keeps its own float text. Booleans and containers come out as
// compact JSON with sorted keys.
TEST(NumericIDString, WritesEveryKindOfIDAsText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"null", ""},
      {R"("abc")", "abc"},
      {R"("07")", "07"},
      {"12", "12"},
      {"-3", "-3"},
      {"18446744073709551615", "18446744073709551615"},
      {"5.9", "5"},
      {"-5.9", "-5"},
      {"2.0", "2"},
      {"1e20", "1e+20"},  // beyond 64 bits: no truncation, the float's own text
      {"-1e300", "-1e+300"},
      {"true", "true"},
      {"false", "false"},
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {"[1]", "[1]"},
  };
  for (const auto& [value, want] : cases) {
    EXPECT_EQ(api::NumericIDString(json::Parse(value)), want) << value;
  }
}

// A screen with an id is keyed by NumericIDString of that id alone, so 2.0 and "2" match whatever
// else the screens hold. A null id gives "", the same key as an empty-string id. A screen without
// an id is keyed by its whole content: key order is ignored but value types count, and {} differs
// from {"id":null}.
TEST(AppearsInScreenKey, EqualForTheSameScreenOnly) {
  auto key = [](const char* screen) { return api::AppearsInScreenKey(json::Parse(screen)); };
  EXPECT_EQ(key(R"({"id":2})"), "2");
  EXPECT_EQ(key(R"({"id":2.0,"n":"a"})"), key(R"({"id":"2","n":"b"})"));
  EXPECT_EQ(key(R"({"id":null})"), "");
  EXPECT_EQ(key(R"({"a":1,"b":[2]})"), key(R"({"b":[2],"a":1})"));
  EXPECT_NE(key(R"({"a":1})"), key(R"({"a":2})"));
  EXPECT_NE(key(R"({"a":1})"), key(R"({"a":"1"})"));
  EXPECT_NE(key(R"({})"), key(R"({"id":null})"));
}

}  // namespace
