// The endpoint catalogue of projects and collections against the fake platform: each function's
// method, raw path (awkward IDs escaped as one segment each), query and body; the generic
// verbs' decoding, unwrapping, body checks and reorder bodies.
#include "api/endpoint.h"

#include <functional>

#include <gtest/gtest.h>

#include "api/collections.h"
#include "api/projects.h"
#include "support/fake_platform.h"

namespace trovik::api {
namespace {

using testing::FakePlatform;
using testing::Reply;

// Awkward IDs: a slash, a question mark, a hash sign, a per-cent sign, a space, a plus.
constexpr std::string_view kP = "a/b?c#%";
// The item-level awkward ID: its escaped form below shows a space becoming %20 and a plus becoming
// %2B in a path, whereas the query in the catalogue test sends the space in "a b" as "a+b".
constexpr std::string_view kI = "x y+z";
// kP as one escaped path segment: each of / ? # and % becomes its per-cent code, so the fake sees
// one segment with no query or fragment, and the escaped % keeps an ID that already looks escaped
// from being read as escapes.
constexpr std::string_view kPEsc = "a%2Fb%3Fc%23%25";
constexpr std::string_view kIEsc = "x%20y%2Bz";

const json::Value kBody = {{"name", "N"}, {"note", "<b>&"}};

// One catalogue row: a call through a public endpoint function and the single request the fake
// must then have recorded for it.
struct CatalogueCase {
  const char* name;
  // Runs one endpoint function against the client; its result is ignored, since the fake answers
  // every route with an empty object.
  std::function<void(const Client&)> call;
  const char* method;
  std::string target;  // raw path and query as received
  bool with_body;      // kBody sent as the JSON body
};

// Builds an expected target from a format: "/x/{P}/y/{I}" becomes
// "/x/a%2Fb%3Fc%23%25/y/x%20y%2Bz".
std::string P(std::string_view format) {
  // Fills the format's two kinds of placeholder: {P} and {I}.
  std::string out(format);
  for (auto [from, to] : {std::pair{std::string_view("{P}"), kPEsc}, std::pair{std::string_view("{I}"), kIEsc}}) {
    // Each search restarts from the start of the string after a replacement; this ends because
    // neither escaped value contains a brace.
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from)) out.replace(at, from.size(), to);
  }
  return out;
}

// Fixture whose fake answers any method on any path with 200 and an empty object, so each endpoint
// call succeeds and only the request it sent matters.
class Catalogue : public ::testing::Test {
 protected:
  Catalogue() {
    // Turns off the fake's stored resources, so the catch-all route below is what answers.
    fake_.SetStoreEnabled(false);
    fake_.On("*", "**", {Reply::JSON(200, json::Value::object())});
  }
  FakePlatform fake_;
  // The key "key-1" is checked in the loop as the X-Api-Token header of every request.
  Client client_ = NewClient(fake_.api_url(), "key-1");
};

TEST_F(Catalogue, EveryEndpointSendsItsMethodPathQueryAndBody) {
  const std::string s(kP), i(kI);
  // A query with a space: the expected targets put page before q and send the space as "+".
  const Query q = {{"page", "2"}, {"q", "a b"}};
  // Reorder list for the two Reorder rows; here only a non-empty body is checked, the exact bodies
  // are in ReorderBodiesCountFromTheFamilysBase.
  const std::vector<std::string> ids = {"30", "10"};
  // An empty Query ({}) adds no "?" to the target, and an empty language passed to DeleteProject
  // adds no language parameter.
  const std::vector<CatalogueCase> cases = {
      {"ListProjects", [&](const Client& c) { ListProjects(c, q); }, "GET", "/api/public/projects?page=2&q=a+b", false},
      {"GetProject", [&](const Client& c) { GetProject(c, s); }, "GET", P("/api/public/projects/{P}"), false},
      {"CreateProject", [&](const Client& c) { CreateProject(c, kBody); }, "POST", "/api/public/projects", true},
      {"UpdateProject", [&](const Client& c) { UpdateProject(c, s, kBody); }, "PATCH", P("/api/public/projects/{P}"), true},
      {"DeleteProject", [&](const Client& c) { DeleteProject(c, s, ""); }, "DELETE", P("/api/public/projects/{P}"), false},
      {"DeleteProject/lang", [&](const Client& c) { DeleteProject(c, s, "fr"); }, "DELETE",
       P("/api/public/projects/{P}?language=fr"), false},
      {"GetProjectURLs", [&](const Client& c) { GetProjectURLs(c, s); }, "GET", P("/api/public/projects/{P}/urls"), false},
      {"ListProjectTabs", [&](const Client& c) { ListProjectTabs(c, s, {}); }, "GET", P("/api/public/projects/{P}/tabs"), false},
      {"GetProjectTab", [&](const Client& c) { GetProjectTab(c, s, i); }, "GET", P("/api/public/projects/{P}/tabs/{I}"), false},
      {"CreateProjectTab", [&](const Client& c) { CreateProjectTab(c, s, kBody); }, "POST", P("/api/public/projects/{P}/tabs"), true},
      {"UpdateProjectTab", [&](const Client& c) { UpdateProjectTab(c, s, i, kBody); }, "PATCH",
       P("/api/public/projects/{P}/tabs/{I}"), true},
      {"DeleteProjectTab", [&](const Client& c) { DeleteProjectTab(c, s, i); }, "DELETE", P("/api/public/projects/{P}/tabs/{I}"), false},
      {"ReorderProjectTabs", [&](const Client& c) { ReorderProjectTabs(c, s, ids); }, "POST",
       P("/api/public/projects/{P}/tabs/update_positions"), false},
      {"ListLinkedItems", [&](const Client& c) { ListLinkedItems(c, s, q); }, "GET",
       P("/api/public/projects/{P}/linked_items?page=2&q=a+b"), false},
      {"GetLinkedItem", [&](const Client& c) { GetLinkedItem(c, s, i); }, "GET", P("/api/public/projects/{P}/linked_items/{I}"), false},
      {"CreateLinkedItem", [&](const Client& c) { CreateLinkedItem(c, s, kBody); }, "POST",
       P("/api/public/projects/{P}/linked_items"), true},
      {"UpdateLinkedItem", [&](const Client& c) { UpdateLinkedItem(c, s, i, kBody); }, "PATCH",
       P("/api/public/projects/{P}/linked_items/{I}"), true},
      {"DeleteLinkedItem", [&](const Client& c) { DeleteLinkedItem(c, s, i); }, "DELETE",
       P("/api/public/projects/{P}/linked_items/{I}"), false},
      {"ListCollections", [&](const Client& c) { ListCollections(c, {}); }, "GET", "/api/public/collections", false},
      {"GetCollection", [&](const Client& c) { GetCollection(c, s); }, "GET", P("/api/public/collections/{P}"), false},
      {"CreateCollection", [&](const Client& c) { CreateCollection(c, kBody); }, "POST", "/api/public/collections", true},
      {"UpdateCollection", [&](const Client& c) { UpdateCollection(c, s, kBody); }, "PATCH", P("/api/public/collections/{P}"), true},
      {"DuplicateCollection", [&](const Client& c) { DuplicateCollection(c, s); }, "POST",
       P("/api/public/collections/{P}/duplicate"), false},
      {"DeleteCollection", [&](const Client& c) { DeleteCollection(c, s, {{"language", "de"}}); }, "DELETE",
       P("/api/public/collections/{P}?language=de"), false},
      {"CollectionAppearsIn", [&](const Client& c) { CollectionAppearsIn(c, s); }, "GET",
       P("/api/public/collections/{P}/appears_in"), false},
      {"ListCollectionItems", [&](const Client& c) { ListCollectionItems(c, s, {}); }, "GET",
       P("/api/public/collections/{P}/collection_items"), false},
      {"GetCollectionItem", [&](const Client& c) { GetCollectionItem(c, s, i); }, "GET",
       P("/api/public/collections/{P}/collection_items/{I}"), false},
      {"CreateCollectionItem", [&](const Client& c) { CreateCollectionItem(c, s, kBody); }, "POST",
       P("/api/public/collections/{P}/collection_items"), true},
      {"UpdateCollectionItem", [&](const Client& c) { UpdateCollectionItem(c, s, i, kBody); }, "PATCH",
       P("/api/public/collections/{P}/collection_items/{I}"), true},
      {"DeleteCollectionItem", [&](const Client& c) { DeleteCollectionItem(c, s, i); }, "DELETE",
       P("/api/public/collections/{P}/collection_items/{I}"), false},
      {"ReorderCollectionItems", [&](const Client& c) { ReorderCollectionItems(c, s, ids); }, "POST",
       P("/api/public/collections/{P}/collection_items/update_positions"), false},
      {"CollectionItemAppearsIn", [&](const Client& c) { CollectionItemAppearsIn(c, s, i); }, "GET",
       P("/api/public/collections/{P}/collection_items/{I}/appears_in"), false},
      {"GetAccount", [&](const Client& c) { GetAccount(c); }, "GET", "/api/public/account", false},
  };
  for (const CatalogueCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Clears the record so each row sees only the request its own call sent.
    fake_.ClearRequests();
    tc.call(client_);
    auto seen = fake_.Requests();
    // Each endpoint function must send exactly one request; a second one, such as a follow-up
    // fetch, fails here.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, tc.method);
    EXPECT_EQ(seen[0].target, tc.target);
    EXPECT_EQ(seen[0].Header("X-Api-Token"), "key-1");
    if (tc.with_body) {
      // Unchanged keys, compact, sorted, HTML-escaped.
      EXPECT_EQ(seen[0].body, R"({"name":"N","note":"\u003cb\u003e\u0026"})");
    } else if (std::string_view(tc.name).starts_with("Reorder")) {
      // Reorder calls build their own body from the ID list instead of taking kBody, so only its
      // presence is checked here.
      EXPECT_FALSE(seen[0].body.empty());
    } else {
      // Every other call, reads and deletes included, sends no body at all.
      EXPECT_EQ(seen[0].body, "");
    }
  }
}

// Tab positions count from 0 and collection item positions from 1; IDs become JSON integers in
// list order.
TEST_F(Catalogue, ReorderBodiesCountFromTheFamilysBase) {
  ReorderProjectTabs(client_, "1", {"30", "10", "20"});
  ReorderCollectionItems(client_, "1", {"30", "10", "20"});
  ReorderCollectionItems(client_, "1", {});
  auto seen = fake_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  // Tabs: 30 gets position 0, 10 gets 1, 20 gets 2.
  EXPECT_EQ(seen[0].body, R"({"positions":[{"id":30,"position":0},{"id":10,"position":1},{"id":20,"position":2}]})");
  // Collection items: the same list gets positions 1, 2 and 3.
  EXPECT_EQ(seen[1].body, R"({"positions":[{"id":30,"position":1},{"id":10,"position":2},{"id":20,"position":3}]})");
  // An empty list still sends a body, with an empty positions array.
  EXPECT_EQ(seen[2].body, R"({"positions":[]})");
}

// Each case must throw Error with exactly the given message, and the check after the loop shows
// none of them reached the fake.
TEST_F(Catalogue, RefusedInputSendsNothing) {
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string error;
  };
  // Fails two checks at once: lat is above 90 and altitude_min is above altitude_max; only the
  // latitude message is expected.
  const json::Value far_north = {{"lat", 91}, {"gps_settings", {{"altitude_min", 9}, {"altitude_max", 1}}}};
  // IDs in a reorder list are compared as integers, so "+12" repeats "12" and "07" repeats "7";
  // white space, non-digits and 9223372036854775808, one past INT64_MAX, are refused; the message
  // names the family in the singular.
  const std::vector<Case> cases = {
      {"dot-dot id", [&] { GetCollection(client_, ".."); }, R"(invalid id "..": an id cannot be empty, "." or "..")"},
      {"dot id", [&] { DeleteProjectTab(client_, "1", "."); }, R"(invalid id ".": an id cannot be empty, "." or "..")"},
      {"empty id", [&] { GetProject(client_, ""); }, R"(invalid id "": an id cannot be empty, "." or "..")"},
      {"reorder duplicate", [&] { ReorderCollectionItems(client_, "1", {"12", "7", "+12"}); },
       R"(duplicate collection item id "+12" in reorder list: each id may appear only once)"},
      {"reorder 07 is 7", [&] { ReorderProjectTabs(client_, "1", {"7", "07"}); },
       R"(duplicate tab id "07" in reorder list: each id may appear only once)"},
      {"reorder not a number", [&] { ReorderProjectTabs(client_, "1", {"1", "x"}); },
       R"(invalid tab id "x": must be an integer)"},
      {"reorder white space", [&] { ReorderProjectTabs(client_, "1", {" 1"}); },
       R"(invalid tab id " 1": must be an integer)"},
      {"reorder beyond 64 bits", [&] { ReorderProjectTabs(client_, "1", {"9223372036854775808"}); },
       R"(invalid tab id "9223372036854775808": must be an integer)"},
      // The reorder body is checked before the path: both are wrong here.
      {"reorder before path", [&] { ReorderProjectTabs(client_, "..", {"x"}); }, R"(invalid tab id "x": must be an integer)"},
      // Checks run before the path is built, coordinates before the altitude band.
      {"coordinate check", [&] { CreateCollectionItem(client_, "..", far_north); },
       "lat must be between -90 and 90; got 91"},
      {"tour length check", [&] { UpdateCollection(client_, "1", {{"length_min", -5}, {"length_max", -10}}); },
       "length_min must be >= 0 (a tour length in minutes cannot be negative); got -5"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    try {
      tc.call();
      // Reaching this line means the call returned normally, which is itself a failure.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), tc.error);
    }
  }
  // No case may have sent a request: every refusal comes before anything is sent.
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST(ReorderPositions, LimitsOf64Bits) {
  // The two int64 limits parse exactly; the third argument 1 is the first position, so the second
  // entry gets 2.
  json::Array p = ReorderPositions({"-9223372036854775808", "9223372036854775807"}, "x", 1);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0]["id"].get<int64_t>(), INT64_MIN);
  EXPECT_EQ(p[1]["id"].get<int64_t>(), INT64_MAX);
  EXPECT_EQ(p[1]["position"].get<int64_t>(), 2);
}

TEST(BuildPath, EscapesEachValueAsOneSegment) {
  // Each %s takes one value escaped as a single segment: space to %20, é to its UTF-8 bytes
  // %C3%A9, slash to %2F, while ~ . _ - stay as they are.
  EXPECT_EQ(BuildPath({"/api/public/a/%s/b/%s", {"1 2", "é/~._-"}}), "/api/public/a/1%202/b/%C3%A9%2F~._-");
  // Three dots form an ordinary segment and pass unchanged; the endpoint functions refuse only
  // empty, "." and "..".
  EXPECT_EQ(BuildPath({"/api/public/a/%s", {"..."}}), "/api/public/a/...");
  // The per-cent sign is escaped to %25, so "%2e%2e" reaches the fake as literal text and not as
  // escaped dots.
  EXPECT_EQ(BuildPath({"/api/public/a/%s", {"%2e%2e"}}), "/api/public/a/%252e%252e");
}

// ---- decoding of replies --------------------------------------------------------------------

class Replies : public ::testing::Test {
 protected:
  // Store off; each test sets the one reply every request gets with Answer.
  Replies() { fake_.SetStoreEnabled(false); }
  // Sends the text labelled as JSON whether or not it parses, so decoding of bad replies can be
  // tested.
  void Answer(const std::string& body, int status = 200) {
    fake_.On("*", "**", {Reply::Text(status, body, "application/json")});
  }
  FakePlatform fake_;
  Client client_ = NewClient(fake_.api_url(), "k");
};

// GetCollection returns the value under "collection" only when that value is an object; a missing,
// null, array or string value leaves the whole reply, and an empty body decodes to null.
TEST_F(Replies, UnwrapTakesTheInnerObjectOnly) {
  struct Case {
    std::string reply;
    std::string want;  // compact JSON of the result
  };
  const std::vector<Case> cases = {
      {R"({"collection":{"id":1},"x":2})", R"({"id":1})"},
      {R"({"x":2})", R"({"x":2})"},
      {R"({"collection":null})", R"({"collection":null})"},
      {R"({"collection":[1]})", R"({"collection":[1]})"},
      {R"({"collection":"t"})", R"({"collection":"t"})"},
      {"", "null"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.reply);
    Answer(tc.reply);
    // The same client sees each new reply, since Answer replaces the catch-all before every call.
    EXPECT_EQ(json::Compact(GetCollection(client_, "1")), tc.want);
  }
}

TEST_F(Replies, ListDecoding) {
  // Items come from the family's key "projects"; the other key is dropped.
  Answer(R"({"projects":[{"id":1},null],"meta":{"page":1,"pages":3,"per_page":2,"count":5},"other":1})");
  ListResult r = ListProjects(client_, {});
  ASSERT_TRUE(r.items);
  ASSERT_EQ(r.items->size(), 2u);
  // The null entry becomes an empty object.
  EXPECT_EQ(json::Compact((*r.items)[1]), "{}");
  // PaginationMeta's fields in order: page, pages, per_page, count.
  EXPECT_EQ(r.meta, (PaginationMeta{1, 3, 2, 5}));
  EXPECT_EQ(json::Compact(r.meta->ToJSON()), R"({"page":1,"pages":3,"per_page":2,"count":5})");

  Answer(R"({"projects":[]})");
  r = ListProjects(client_, {});
  EXPECT_TRUE(r.items && r.items->empty());
  // No meta key leaves meta unset.
  EXPECT_FALSE(r.meta);

  Answer(R"({"meta":null})");
  r = ListProjects(client_, {});
  // No "projects" key leaves items unset, and meta:null counts as absent.
  EXPECT_FALSE(r.items);
  EXPECT_FALSE(r.meta);
}

TEST_F(Replies, MalformedListsAreParsingFailures) {
  // A list key that is not an array, an entry that is a number, a non-integer page, a meta that is
  // not an object, a top-level array and truncated JSON must each fail.
  for (std::string reply : {R"({"projects":{}})", R"({"projects":[1]})", R"({"projects":[],"meta":{"page":1.5}})",
                            R"({"projects":[],"meta":[]})", "[]", "{"}) {
    SCOPED_TRACE(reply);
    Answer(reply);
    try {
      ListProjects(client_, {});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // All of these failures share the "parsing response: " prefix.
      EXPECT_TRUE(e.message().starts_with("parsing response: ")) << e.message();
    }
  }
}

TEST_F(Replies, AppearsInIsTheWholeReply) {
  Answer(R"({"collection":{"id":1},"screens":[]})");
  // Not unwrapped, even though the reply holds an object under "collection".
  EXPECT_EQ(json::Compact(CollectionAppearsIn(client_, "1")), R"({"collection":{"id":1},"screens":[]})");
}

TEST_F(Replies, DeletesAndReordersNeverReadTheReply) {
  // Deletes and reorders succeed on any 200 body, even text that is not JSON.
  for (std::string reply : {"OK", "<html>", "{"}) {
    SCOPED_TRACE(reply);
    Answer(reply);
    EXPECT_NO_THROW(DeleteCollection(client_, "1", {}));
    EXPECT_NO_THROW(ReorderCollectionItems(client_, "1", {"2", "3"}));
  }
}

TEST_F(Replies, APIErrorsPassThroughUnchanged) {
  // A 403 reply with an errors array becomes an APIError carrying the status and the error's
  // message.
  Answer(R"({"errors":[{"code":7,"message":"Not allowed"}]})", 403);
  try {
    DeleteCollection(client_, "1", {});
    ADD_FAILURE() << "no error";
  } catch (const APIError& e) {
    EXPECT_EQ(e.message(), "API error 403: Not allowed");
    EXPECT_EQ(e.status_code, 403);
  }
}

// BodyChecks run in list order before sending; the first that throws stops the rest and the
// request.
TEST_F(Replies, BodyChecksRunInOrderAndStopAtTheFirst) {
  Answer("{}");
  static std::vector<std::string> ran;  // checks are plain functions: no captures
  // Static, so it is cleared before use in case the test runs more than once in the process.
  ran.clear();
  const BodyChecks checks = {[](const json::Value&) { ran.push_back("a"); },
                             [](const json::Value& b) {
                               ran.push_back("b");
                               if (b.contains("bad")) throw Error("b failed");
                             },
                             [](const json::Value&) { ran.push_back("c"); }};
  // The second check throws, so "c" never runs and nothing is sent.
  EXPECT_THROW(CreateItem(client_, {"/api/public/things"}, {{"bad", 1}}, "thing", checks), Error);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(fake_.Requests().empty());
  // A body that passes all three checks is sent once.
  CreateItem(client_, {"/api/public/things"}, {{"ok", 1}}, "thing", checks);
  EXPECT_EQ(fake_.Requests().size(), 1u);
}

// ---- against the generic store --------------------------------------------------------------

TEST(Store, ProjectsAndCollectionsRoundTrip) {
  // With the store on, the fake keeps what is created, so these calls check one another.
  FakePlatform fake;
  Client c = NewClient(fake.api_url(), "k");
  json::Value col = CreateCollection(c, {{"name", {{"en", "Tour"}, {"fr", "Visite"}}}});
  const std::string id = std::to_string(col["id"].get<int64_t>());
  EXPECT_EQ(GetCollection(c, id)["name"]["en"], "Tour");
  UpdateCollection(c, id, {{"type", "tour"}});
  // A delete with a language removes only that language from the name; the collection and its type
  // remain.
  DeleteCollection(c, id, {{"language", "fr"}});
  json::Value got = GetCollection(c, id);
  EXPECT_EQ(json::Compact(got["name"]), R"({"en":"Tour"})");
  EXPECT_EQ(got["type"], "tour");
  json::Value copy = DuplicateCollection(c, id);
  EXPECT_NE(copy["id"], col["id"]);

  // Three items at per_page 2 give 2 pages, a count of 3 and 2 items on the first page.
  for (int n = 0; n < 3; ++n) CreateCollectionItem(c, id, {{"n", n}});
  ListResult items = ListCollectionItems(c, id, {{"per_page", "2"}});
  ASSERT_TRUE(items.meta);
  EXPECT_EQ(items.meta->pages, 2);
  EXPECT_EQ(items.meta->count, 3);
  EXPECT_EQ(items.items->size(), 2u);
  // Without a language the whole collection goes, and a later get is an APIError.
  DeleteCollection(c, id, {});
  EXPECT_THROW(GetCollection(c, id), APIError);
}

}  // namespace
}  // namespace trovik::api
