// The tool generator (AddToolFamily) through the SDK client: the handler steps every generated
// tool shares, on a synthetic family served by tests/support/mcp_family_main.cc (books of a
// shelf, notes of a book), so no real family's own rules stand in the way. The families keep
// only the tests of their own rules.
#include "mcp/tool_family.h"

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <stdexcept>

#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Path of the synthetic family server executable, built under the directory given by
// TROVIK_BUILD_DIR; SetUp passes it to the SDK client as the server to launch.
const std::string kFamilyServer = std::string(TROVIK_BUILD_DIR) + "/tests/mcp_family";
// Collection paths that every expected request below is built from by appending an ID or a suffix:
// books of shelf 1, and notes of book 3 on that shelf.
constexpr const char* kBooks = "/api/public/shelves/1/books";
constexpr const char* kNotes = "/api/public/shelves/1/books/3/notes";

// Reuses McpToolsTest's fake API and helpers. Each test talks to the family server instead of the
// default one, against a store seeded with two books and two notes.
class ToolFamilyTest : public McpToolsTest {
 protected:
  // The base setup runs first, then the client is replaced and the store is seeded. The tests rely
  // on this order for work_, Env() and fake_.
  void SetUp() override {
    McpToolsTest::SetUp();
    client_ = std::make_unique<SdkClient>(
        SdkClient::Options{.server = {kFamilyServer}, .cwd = work_.path(), .env = Env()});
    // Seeded positions follow each family's reorder base: books start at 1 and notes at 0, as
    // ReordersNumberFromTheFamilysBase expects. Book 3 carries a two-locale title so the language
    // delete has something to remove.
    fake_.Seed(kBooks, json::Parse(R"({"id":3,"title":{"en":"Sea","fr":"Mer"},"position":1})"));
    fake_.Seed(kBooks, json::Parse(R"({"id":4,"position":2})"));
    fake_.Seed(kNotes, json::Parse(R"({"id":7,"position":0})"));
    fake_.Seed(kNotes, json::Parse(R"({"id":8,"position":1})"));
  }
};

// Book 3 as the fake returns it, with keys sorted rather than in seed order. The list tests build
// their expected pages from it.
constexpr const char* kBook3 = R"({"id":3,"position":1,"title":{"en":"Sea","fr":"Mer"}})";

// The schema's properties come back in no fixed order, so each tool's parameters are compared as
// sorted "name:type:description" strings. Its required names are compared in the order listed.
TEST_F(ToolFamilyTest, NamesAndParametersComeFromTheRow) {
  // name -> parameters in declaration order as "name:type:description", "*" after required ones.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"create_book", {"shelf_id:string:The shelf ID*", "fields:object:Book fields*"}},
      {"create_note", {"shelf_id:string:The shelf ID*", "book_id:string:The book ID*",
                       "fields:object:Note fields*"}},
      {"delete_book", {"shelf_id:string:The shelf ID*", "id:string:The book ID*",
                       "language:string:Only this locale"}},
      {"delete_note", {"shelf_id:string:The shelf ID*", "book_id:string:The book ID*",
                       "id:string:The note ID*"}},
      {"get_book", {"shelf_id:string:The shelf ID*", "id:string:The book ID*"}},
      {"get_book_appears_in", {"shelf_id:string:The shelf ID*", "id:string:The book ID*"}},
      {"get_note", {"shelf_id:string:The shelf ID*", "book_id:string:The book ID*",
                    "id:string:The note ID*"}},
      {"get_note_appears_in", {"shelf_id:string:The shelf ID*", "book_id:string:The book ID*",
                               "id:string:The note ID*"}},
      {"list_books", {"shelf_id:string:The shelf ID*",
                      "page:number:Page number (1-based, default: 1)",
                      "per_page:number:Items per page (default: 30, max: 1000)",
                      "tag:string:Only books with this tag"}},
      {"list_notes", {"shelf_id:string:The shelf ID*", "book_id:string:The book ID*"}},
      {"reorder_books", {"shelf_id:string:The shelf ID*", "book_ids:array:Book IDs in order*"}},
      {"reorder_notes", {"shelf_id:string:The shelf ID*", "book_id:string:The book ID*",
                         "note_ids:array:Note IDs in order*"}},
      {"update_book", {"shelf_id:string:The shelf ID*", "id:string:The book to update*",
                       "fields:object:Book fields to update*"}},
      {"update_note", {"shelf_id:string:The shelf ID*", "book_id:string:The book ID*",
                       "id:string:The note ID*", "fields:object:Note fields to update*"}},
  };
  // The schema's properties carry no order; its "required" list does.
  std::map<std::string, std::vector<std::string>> got, sorted_expected;
  // The required lists stay unsorted, so comparing them also checks that required IDs come in
  // declaration order, outermost first.
  std::map<std::string, std::vector<std::string>> got_required, expected_required;
  // For each expected entry ending in '*', the text before the first ':' is the required name. For
  // example, "shelf_id:string:The shelf ID*" yields "shelf_id".
  for (const auto& [tool, params] : expected) {
    for (const std::string& p : params) {
      sorted_expected[tool].push_back(p);
      // A description such as "Page number (1-based, default: 1)" has no trailing '*', so only
      // required parameters land here.
      if (p.back() == '*') expected_required[tool].push_back(p.substr(0, p.find(':')));
    }
    std::sort(sorted_expected[tool].begin(), sorted_expected[tool].end());
  }
  // Lists the tools through the SDK client, as an MCP client would see them.
  const json::Value listed = Client().Op("listTools");
  for (const json::Value& tool : listed["tools"]) {
    const std::string name = tool["name"];
    const json::Value& schema = tool["inputSchema"];
    // The required list is read before the properties so each property can be marked with '*' as
    // it is formatted.
    for (const json::Value& r : schema["required"]) got_required[name].push_back(r);
    for (const auto& [param, p] : schema["properties"].items()) {
      const bool required = std::find(got_required[name].begin(), got_required[name].end(),
                                      param) != got_required[name].end();
      // value("type", "") and value("description", "") give empty text when a property lacks the
      // key, so such a property shows up as a mismatch rather than a crash.
      got[name].push_back(param + ":" + p.value("type", "") + ":" + p.value("description", "") +
                          (required ? "*" : ""));
    }
    // Sorting removes the property order, which the schema does not keep.
    std::sort(got[name].begin(), got[name].end());
  }
  // Comparing whole maps also fails on an extra or absent tool, not only on a wrong parameter.
  EXPECT_EQ(got, sorted_expected);
  EXPECT_EQ(got_required, expected_required);
}

// Covers how a generated tool reads its path IDs before anything else, and how the values reach
// the URL.
TEST_F(ToolFamilyTest, IDsAreCheckedFirstInDeclarationOrder) {
  // get_note checks its IDs one at a time, while get_book and delete_book report all their IDs in
  // one text. With a single ID, as in create_book and list_books, the text names only that one.
  // The space and slash in " 7/x" are percent-encoded, so the value stays one path segment. ".."
  // is refused by the endpoint with the "getting book_note" prefix in front.
  RunCases({
      // One by one, outermost first: the first missing one is named, whatever else is missing.
      {.tool = "get_note", .args = "", .text = "shelf_id is required", .is_error = true},
      {.tool = "get_note", .args = R"({"id":"7","book_id":"3"})",
       .text = "shelf_id is required", .is_error = true},
      {.tool = "get_note", .args = R"({"shelf_id":"1","id":"7"})",
       .text = "book_id is required", .is_error = true},
      {.tool = "get_note", .args = R"({"shelf_id":"1","book_id":"3"})",
       .text = "id is required", .is_error = true},
      // Only a non-empty JSON text is an ID.
      {.tool = "get_note", .args = R"({"shelf_id":1,"book_id":"3","id":"7"})",
       .text = "shelf_id is required", .is_error = true},
      {.tool = "get_note", .args = R"({"shelf_id":"1","book_id":"","id":"7"})",
       .text = "book_id is required", .is_error = true},
      {.tool = "get_note", .args = R"({"shelf_id":"1","book_id":"3","id":null})",
       .text = "id is required", .is_error = true},
      // IDs come before fields and before the ID array.
      {.tool = "update_note", .args = R"({"shelf_id":"1","book_id":"3"})",
       .text = "id is required", .is_error = true},
      {.tool = "reorder_notes", .args = R"({"shelf_id":"1","note_ids":"x"})",
       .text = "book_id is required", .is_error = true},
      // Together: one text naming the tool's IDs, whichever is missing.
      {.tool = "get_book", .args = R"({"shelf_id":"1"})",
       .text = "shelf_id and id are required", .is_error = true},
      {.tool = "get_book", .args = R"({"id":"3"})",
       .text = "shelf_id and id are required", .is_error = true},
      {.tool = "delete_book", .args = R"({"shelf_id":"1","id":3})",
       .text = "shelf_id and id are required", .is_error = true},
      {.tool = "create_book", .args = "{}", .text = "shelf_id is required", .is_error = true},
      {.tool = "list_books", .args = R"({"shelf_id":[]})",
       .text = "shelf_id is required", .is_error = true},
      // Passed on exactly as given, each in its own path segment.
      {.tool = "get_note", .args = R"({"shelf_id":"1","book_id":"3","id":" 7/x"})",
       .requests = {{"GET", std::string(kNotes) + "/%207%2Fx"}},
       .text = "getting book_note: API error 404: Not found", .is_error = true},
      {.tool = "get_note", .args = R"({"shelf_id":"1","book_id":"..","id":"7"})",
       .text = R"(getting book_note: invalid id "..": an id cannot be empty, "." or "..")",
       .is_error = true},
      {.tool = "get_note", .args = R"({"shelf_id":"1","book_id":"3","id":"7"})",
       .requests = {{"GET", std::string(kNotes) + "/7"}}, .text = R"({"id":7,"position":0})"},
  });
}

// Covers the fields object: which values are refused, and that the body sent carries exactly the
// keys given.
TEST_F(ToolFamilyTest, FieldsGoOutAsGiven) {
  RunCases({
      {.tool = "create_note", .args = R"({"shelf_id":"1","book_id":"3"})",
       .text = kFieldsError, .is_error = true},
      {.tool = "create_note", .args = R"({"shelf_id":"1","book_id":"3","fields":null})",
       .text = kFieldsError, .is_error = true},
      {.tool = "create_note", .args = R"({"shelf_id":"1","book_id":"3","fields":"{}"})",
       .text = kFieldsError, .is_error = true},
      {.tool = "update_note", .args = R"({"shelf_id":"1","book_id":"3","id":"7","fields":[]})",
       .text = kFieldsError, .is_error = true},
      {.tool = "create_note", .args = R"({"shelf_id":"1","book_id":"3","fields":{}})",
       .requests = {{"POST", kNotes, "{}"}}, .text = R"({"id":1,"position":3})"},
      {.tool = "update_note",
       .args = R"({"shelf_id":"1","book_id":"3","id":"7","fields":{"text":"<b>","n":null}})",
       .requests = {{"PATCH", std::string(kNotes) + "/7", R"({"n":null,"text":"\u003cb\u003e"})"}},
       .text = R"({"id":7,"n":null,"position":0,"text":"\u003cb\u003e"})"},
      // A row's own step may add to the body; the keys given stay as they are.
      {.tool = "create_book", .args = R"({"shelf_id":"1","fields":{"title":"T"}})",
       .requests = {{"POST", kBooks, R"({"title":"T","visible":true})"}},
       .text = R"({"id":2,"position":3,"title":"T","visible":true})"},
      {.tool = "create_book", .args = R"({"shelf_id":"1","fields":{"visible":null}})",
       .requests = {{"POST", kBooks, R"({"visible":null})"}},
       .text = R"({"id":3,"position":4,"visible":null})"},
  });
}

// Covers the language argument on delete_book: it becomes a query parameter only when it is
// non-empty text.
TEST_F(ToolFamilyTest, DeleteTakesALanguageOnlyWhereTheRowSaysSo) {
  // After "language=fr", get_book shows only the "en" title, so the fake removed just that locale.
  // An empty language or a number sends no query, and the whole book goes. delete_note's row
  // declares no language, so it never adds the query.
  RunCases({
      {.tool = "delete_book", .args = R"({"shelf_id":"1","id":"3","language":"fr"})",
       .requests = {{"DELETE", std::string(kBooks) + "/3?language=fr"}}, .text = kOK},
      {.tool = "get_book", .args = R"({"shelf_id":"1","id":"3"})",
       .requests = {{"GET", std::string(kBooks) + "/3"}},
       .text = R"({"id":3,"position":1,"title":{"en":"Sea"}})"},
      // Not a non-empty text: the whole item goes.
      {.tool = "delete_book", .args = R"({"shelf_id":"1","id":"4","language":""})",
       .requests = {{"DELETE", std::string(kBooks) + "/4"}}, .text = kOK},
      {.tool = "delete_book", .args = R"({"shelf_id":"1","id":"3","language":5})",
       .requests = {{"DELETE", std::string(kBooks) + "/3"}}, .text = kOK},
      // A family whose delete takes none ignores the argument.
      {.tool = "delete_note", .args = R"({"shelf_id":"1","book_id":"3","id":"8","language":"fr"})",
       .requests = {{"DELETE", std::string(kNotes) + "/8"}}, .text = kOK},
  });
}

// Covers list_books' paging arguments and filter, the shape of list answers, and list_notes, which
// is not paged.
TEST_F(ToolFamilyTest, ListsPagingAndAnswers) {
  // The fake's reply when no paging is sent: both books, with per_page 25 in the meta.
  const std::string page = R"({"books":[)" + std::string(kBook3) +
                           R"(,{"id":4,"position":2}],"meta":{"page":1,"pages":1,"per_page":25,"count":2}})";
  // Paging values are read leniently. "+2" becomes 2 and 1.9 is truncated to 1, so per_page "1"
  // gives one book per page and two pages in all. The text "2.5", true, zero and negatives are
  // dropped. The tag filter joins the query after page. A reply without the list key or meta
  // yields nulls. list_notes ignores page arguments and answers only "book_notes".
  RunCases({
      {.tool = "list_books", .args = R"({"shelf_id":"1"})", .requests = {{"GET", kBooks}},
       .text = page},
      // Lenient integers: texts, truncated fractions; no upper bound.
      {.tool = "list_books", .args = R"({"shelf_id":"1","page":"+2","per_page":5000})",
       .requests = {{"GET", std::string(kBooks) + "?page=2&per_page=5000"}},
       .text = R"({"books":[],"meta":{"page":2,"pages":1,"per_page":5000,"count":2}})"},
      {.tool = "list_books", .args = R"({"shelf_id":"1","page":1.9,"per_page":"1"})",
       .requests = {{"GET", std::string(kBooks) + "?page=1&per_page=1"}},
       .text = R"({"books":[)" + std::string(kBook3) +
               R"(],"meta":{"page":1,"pages":2,"per_page":1,"count":2}})"},
      // Anything else, zero and negatives send no paging.
      {.tool = "list_books", .args = R"({"shelf_id":"1","page":"2.5","per_page":true})",
       .requests = {{"GET", kBooks}}, .text = page},
      {.tool = "list_books", .args = R"({"shelf_id":"1","page":0,"per_page":-1})",
       .requests = {{"GET", kBooks}}, .text = page},
      // A list step of the row adds its filter to the query.
      {.tool = "list_books", .args = R"({"shelf_id":"1","page":2,"tag":"sea"})",
       .requests = {{"GET", std::string(kBooks) + "?page=2&tag=sea"}},
       .text = R"({"books":[],"meta":{"page":2,"pages":1,"per_page":25,"count":2}})"},
      // A reply without the list key or without meta: null under each.
      {.tool = "list_books", .args = R"({"shelf_id":"9"})",
       .routes = {{"GET", "/api/public/shelves/9/books", Reply::JSON(200, json::Value::object())}},
       .requests = {{"GET", "/api/public/shelves/9/books"}},
       .text = R"({"books":null,"meta":null})"},

      // Not paged: no paging parameters read, no query sent, the items alone, under the key
      // the row names.
      {.tool = "list_notes", .args = R"({"shelf_id":"1","book_id":"3","page":2,"per_page":1})",
       .requests = {{"GET", kNotes}},
       .text = R"({"book_notes":[{"id":7,"position":0},{"id":8,"position":1}]})"},
      {.tool = "list_notes", .args = R"({"shelf_id":"1","book_id":"9"})",
       .routes = {{"GET", "/api/public/shelves/1/books/9/notes",
                   Reply::JSON(200, json::Parse(R"({"meta":{"page":1}})"))}},
       .requests = {{"GET", "/api/public/shelves/1/books/9/notes"}}, .text = R"({"book_notes":null})"},
  });
}

// Covers reorder: the positions sent follow each family's base, and bad input or the endpoint's
// refusals stop the call before anything is sent.
TEST_F(ToolFamilyTest, ReordersNumberFromTheFamilysBase) {
  // Books are 1-based, so [4,"3"] is sent as positions 1 and 2. Notes are 0-based, and 7.9 is
  // truncated to 7. reorder_books names book_ids in its entry refusal, while reorder_notes says
  // "array". The entries "7" and 7 become the same ID, so the duplicate check refuses them.
  RunCases({
      {.tool = "reorder_books", .args = R"({"shelf_id":"1","book_ids":[4,"3"]})",
       .requests = {{"POST", std::string(kBooks) + "/update_positions",
                     R"({"positions":[{"id":4,"position":1},{"id":3,"position":2}]})"}},
       .text = kOK},
      {.tool = "reorder_notes", .args = R"({"shelf_id":"1","book_id":"3","note_ids":[8,7.9]})",
       .requests = {{"POST", std::string(kNotes) + "/update_positions",
                     R"({"positions":[{"id":8,"position":0},{"id":7,"position":1}]})"}},
       .text = kOK},
      // The array is read after the IDs, with the texts of IdArrayParam under the row's name.
      {.tool = "reorder_notes", .args = R"({"shelf_id":"1","book_id":"3"})",
       .text = "note_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_notes", .args = R"({"shelf_id":"1","book_id":"3","note_ids":[]})",
       .text = "note_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_books", .args = R"({"shelf_id":"1","book_ids":[1,false]})",
       .text = "book_ids entries must be strings or numbers, got bool", .is_error = true},
      {.tool = "reorder_notes", .args = R"({"shelf_id":"1","book_id":"3","note_ids":[1,{}]})",
       .text = "array entries must be strings or numbers, got object", .is_error = true},
      // The endpoint's refusals arrive after the prefix; nothing is sent.
      {.tool = "reorder_books", .args = R"({"shelf_id":"1","book_ids":["x"]})",
       .text = R"(reordering books: invalid book id "x": must be an integer)", .is_error = true},
      {.tool = "reorder_notes", .args = R"({"shelf_id":"1","book_id":"3","note_ids":["7",7]})",
       .text = "reordering book_notes: duplicate note id \"7\" in reorder list: each id may "
               "appear only once",
       .is_error = true},
  });
  // The store applied both orders.
  EXPECT_EQ(fake_.Items(kBooks).front()["id"], 4);
  // After the two accepted reorders, book 4 and note 8 are first among the store's items.
  EXPECT_EQ(fake_.Items(kNotes).front()["id"], 8);
}

// Each case pairs a tool with arguments that pass every check, so the call reaches the API and
// fails there with the prefix it adds.
TEST_F(ToolFamilyTest, FailuresArePrefixedWithTheVerbAndTheNoun) {
  struct Case {
    std::string tool;
    std::string args;
    std::string prefix;
  };
  // The IDs every note tool needs, spliced into each note case's arguments.
  const std::string note = R"("shelf_id":"1","book_id":"3")";
  const std::vector<Case> cases = {
      {"list_books", R"({"shelf_id":"1"})", "listing books"},
      {"get_book", R"({"shelf_id":"1","id":"3"})", "getting book"},
      {"create_book", R"({"shelf_id":"1","fields":{}})", "creating book"},
      {"update_book", R"({"shelf_id":"1","id":"3","fields":{}})", "updating book"},
      {"delete_book", R"({"shelf_id":"1","id":"3"})", "deleting book"},
      {"reorder_books", R"({"shelf_id":"1","book_ids":[3]})", "reordering books"},
      {"get_book_appears_in", R"({"shelf_id":"1","id":"3"})", "getting book appears_in"},
      // Nouns of the row's own, and a prefix of the tool's own.
      {"list_notes", "{" + note + "}", "listing book_notes"},
      {"get_note", "{" + note + R"(,"id":"7"})", "getting book_note"},
      {"create_note", "{" + note + R"(,"fields":{}})", "creating book_note"},
      {"update_note", "{" + note + R"(,"id":"7","fields":{}})", "updating book_note"},
      {"delete_note", "{" + note + R"(,"id":"7"})", "deleting book_note"},
      {"reorder_notes", "{" + note + R"(,"note_ids":[7]})", "reordering book_notes"},
      {"get_note_appears_in", "{" + note + R"(,"id":"7"})", "tracing note"},
  };
  // Every method on any path under the shelves answers 503 "down". Every tool therefore fails at
  // the API, and the answer is its prefix followed by the API's message.
  fake_.On("*", "/api/public/shelves/**", {ErrorReply(503, "down")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // Calls the tool and checks that the answer is an error whose text is the prefix followed by
    // the API's message.
    const ToolAnswer answer = Client().Call(c.tool, json::Parse(c.args));
    EXPECT_EQ(answer.text, c.prefix + ": API error 503: down");
    EXPECT_TRUE(answer.is_error);
    // Exactly one request per tool: the failing call is not retried, and no other request goes
    // first. The requests are taken after each call, so each count covers one tool.
    EXPECT_EQ(TakeRequests().size(), 1u);
  }
}

// Covers empty replies from get and update, and shows that an appears_in reply is passed through
// whole and that delete answers kOK whatever the API sends back.
TEST_F(ToolFamilyTest, EmptyRepliesAnswerNullAndWhereUsedIsWhole) {
  // An empty body, whether 200 or 204, answers the text "null". The appears_in reply is passed
  // through whole with sorted keys, not cut down to one key. The delete answers kOK even though
  // the API sent an object back.
  RunCases({
      {.tool = "get_book", .args = R"({"shelf_id":"1","id":"5"})",
       .routes = {{"GET", std::string(kBooks) + "/5", Reply::Empty(200)}},
       .requests = {{"GET", std::string(kBooks) + "/5"}}, .text = "null"},
      {.tool = "update_book", .args = R"({"shelf_id":"1","id":"5","fields":{}})",
       .routes = {{"PATCH", std::string(kBooks) + "/5", Reply::Empty(204)}},
       .requests = {{"PATCH", std::string(kBooks) + "/5", "{}"}}, .text = "null"},
      {.tool = "get_note_appears_in", .args = R"({"shelf_id":"1","book_id":"3","id":"7"})",
       .routes = {{"GET", std::string(kNotes) + "/7/appears_in",
                   Reply::JSON(200, json::Parse(R"({"screens":[{"id":2}],"note":{"id":7}})"))}},
       .requests = {{"GET", std::string(kNotes) + "/7/appears_in"}},
       .text = R"({"note":{"id":7},"screens":[{"id":2}]})"},
      // Delete and reorder answer the fixed text whatever came back.
      {.tool = "delete_note", .args = R"({"shelf_id":"1","book_id":"3","id":"9"})",
       .routes = {{"DELETE", std::string(kNotes) + "/9",
                   Reply::JSON(200, json::Parse(R"({"deleted":true})"))}},
       .requests = {{"DELETE", std::string(kNotes) + "/9"}}, .text = kOK},
  });
}

// Covers a client with no account configured: argument checks still run first, and a call that
// passes them fails while resolving the client, with no request sent.
TEST_F(ToolFamilyTest, WithoutAnAccountArgumentsAreCheckedFirst) {
  // The environment holds only HOME, pointing at the fixture's empty home, instead of Env(). No
  // account can be found, so every call that passes its argument checks fails at client
  // resolution.
  client_ = std::make_unique<SdkClient>(SdkClient::Options{
      .server = {kFamilyServer}, .cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  // These fail on their arguments, which shows that the argument checks run before the account is
  // looked up.
  RunCases({
      {.tool = "update_note", .args = R"({"shelf_id":"1","book_id":"3","id":"7"})",
       .text = kFieldsError, .is_error = true},
      {.tool = "reorder_books", .args = R"({"shelf_id":"1","book_ids":[null]})",
       .text = "book_ids entries must be strings or numbers, got <nil>", .is_error = true},
  });
  // Arguments valid for both tools. Each passes its checks and fails only when the client is
  // resolved.
  for (const char* tool : {"list_books", "delete_book"}) {
    const ToolAnswer answer =
        Client().Call(tool, json::Parse(R"({"shelf_id":"1","id":"3","language":"fr"})"));
    EXPECT_TRUE(answer.is_error);
    // rfind(prefix, 0) == 0 tests that the text starts with the prefix. The rest of the message is
    // not pinned.
    EXPECT_EQ(answer.text.rfind("resolving client: no TROVIK account configured.", 0), 0u)
        << answer.text;
  }
  // No call reached the fake API, neither the refused ones nor the unresolved ones.
  EXPECT_TRUE(fake_.Requests().empty());
}

// Every reorder tool of `trovik mcp serve`, present and to come: the positions the API is sent
// start at the base its description promises.
TEST_F(ToolFamilyTest, EveryReorderToolNumbersFromTheBaseItsDescriptionStates) {
  // Built without the .server option, unlike the fixture's client, with the fixture's working
  // directory and environment.
  SdkClient trovik({.cwd = work_.path(), .env = Env()});
  // Captures the digit before "-based" in a description. For example, "R 1-based." yields "1".
  const std::regex based("([01])-based");
  // Counted so the test fails if fewer than two reorder tools are found, instead of passing with
  // nothing checked.
  int reorders = 0;
  const json::Value listed = trovik.Op("listTools");
  for (const json::Value& tool : listed["tools"]) {
    const std::string name = tool["name"];
    // Keeps only names that start with "reorder_".
    if (name.rfind("reorder_", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++reorders;
    std::smatch base;
    const std::string description = tool["description"];
    // A reorder tool whose description states no base fails here, before it is called.
    ASSERT_TRUE(std::regex_search(description, base, based)) << description;
    json::Value args = json::Value::object();
    // Fills every parameter: arrays get ["41","42"] and everything else "1", so all IDs are
    // present, non-empty and integers.
    for (const auto& [param, property] : tool["inputSchema"]["properties"].items()) {
      args[param] = property["type"] == "array" ? json::Parse(R"(["41","42"])") : json::Value("1");
    }
    // Any POST is answered with an empty object, and earlier requests are dropped, so TakeRequests
    // sees only this call's request.
    fake_.On("POST", "**", {Reply::JSON(200, json::Value::object())});
    fake_.ClearRequests();
    EXPECT_EQ(trovik.Call(name, args).text, kOK);
    const std::vector<ExpectedRequest> sent = TakeRequests();
    ASSERT_EQ(sent.size(), 1u);
    // For a base of 1, the expected body gives id 41 position 1 and id 42 position 2. The IDs go
    // out as numbers even though they were passed as text.
    const int first = std::stoi(base[1]);
    EXPECT_EQ(sent[0].body, R"({"positions":[{"id":41,"position":)" + std::to_string(first) +
                                R"(},{"id":42,"position":)" + std::to_string(first + 1) + "}]}");
  }
  // Expects at least two reorder tools.
  EXPECT_GE(reorders, 2);
}

// Rows that contradict themselves fail while the server is built, before anything is served.
TEST(ToolFamilyRowTest, ContradictionsAreRefusedAtRegistration) {
  // Stub operations with no update. The "no operation" case relies on this, and every other row
  // finds the operation it describes.
  const api::FamilyOps ops = {
      .list = [](const api::Client&, api::IDs, const api::Query&) { return api::ListResult{}; },
      .get = [](const api::Client&, api::IDs) { return json::Value(); },
      .create = [](const api::Client&, api::IDs, const json::Value&) { return json::Value(); },
      .remove = [](const api::Client&, api::IDs, std::string_view) {},
      .reorder = [](const api::Client&, api::IDs, const std::vector<std::string>&) {},
  };
  // Builds a fresh minimal row for each case, so one case's change never carries into the next.
  const auto row = [&] {
    return ToolFamily{.ops = ops, .names = {"thing", "things"}, .item = {"id", "The thing ID"}};
  };
  struct Case {
    std::string name;
    std::function<void(ToolFamily&)> change;
    std::string error;  // empty: accepted
  };
  // Each case changes one part of the row. An empty error means the row must register without
  // throwing.
  const std::vector<Case> cases = {
      {"a plain row", [](ToolFamily& f) { f.get = {.description = "Get."}; }, ""},
      {"no operation", [](ToolFamily& f) { f.update = {.description = "U.", .fields = "F"}; },
       "update_thing: described but its operation is missing"},
      {"no fields text", [](ToolFamily& f) { f.create = {.description = "C."}; },
       "create_thing: no description of fields"},
      {"fields on a get", [](ToolFamily& f) { f.get = {.description = "G.", .fields = "F"}; },
       "get_thing: a fields description it cannot use"},
      {"language ignored", [](ToolFamily& f) { f.remove = {.description = "D.", .language = "L"}; },
       "delete_thing: declares language but its delete operation takes none"},
      {"language on a get", [](ToolFamily& f) { f.get = {.description = "G.", .language = "L"}; },
       "get_thing: a language description it cannot use"},
      {"no ID array", [](ToolFamily& f) { f.reorder = {.description = "R 1-based.", .base = 1}; },
       "reorder_things: no ID array"},
      {"no base",
       [](ToolFamily& f) { f.reorder = {.description = "R 1-based.", .ids = {"thing_ids", "A"}}; },
       "reorder_things: no base"},
      {"another base",
       [](ToolFamily& f) {
         // Base 0 while the description says "1-based". The row is refused because the base it
         // declares must match the one its description states.
         f.reorder = {.description = "R 1-based.", .ids = {"thing_ids", "A"}, .base = 0};
       },
       "reorder_things: the description does not state the base 0"},
      {"an array on a get",
       [](ToolFamily& f) { f.get = {.description = "G.", .ids = {"x_ids", "A"}}; },
       "get_thing: an ID array it cannot use"},
      {"an entries word on a get",
       [](ToolFamily& f) { f.get = {.description = "G.", .entries = "array"}; },
       "get_thing: an ID array it cannot use"},
      {"describes a stranger",
       [](ToolFamily& f) { f.get = {.description = "G.", .describe = {{"thing_id", "T"}}}; },
       "get_thing: describes thing_id, which it does not have"},
      {"an undescribed parent",
       [](ToolFamily& f) {
         // A parent with an empty description. Registration refuses a tool that would carry it,
         // here list_things.
         f.parents = {{"box_id", ""}};
         f.list = {.description = "L."};
       },
       "list_things: no description of box_id"},
  };
  // Each case gets its own server and session. Only std::logic_error is caught, so any other
  // exception escapes and fails the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server server({.name = "t", .version = "0"});
    ToolFamily family = row();
    c.change(family);
    std::string error;
    try {
      AddToolFamily(server, std::make_shared<Session>(), family);
    } catch (const std::logic_error& e) {
      error = e.what();
    }
    // Every refusal starts with "tool family row: "; an accepted row leaves error empty.
    EXPECT_EQ(error, c.error.empty() ? "" : "tool family row: " + c.error);
  }
}

}  // namespace
}  // namespace trovik::mcp::testing
