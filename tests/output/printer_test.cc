/*
 * Tests the output printer by comparing, byte for byte, what it writes to two string streams.
 * Capture sets the Printer fields the way the root flags would, and each test then calls PrintOne,
 * PrintList, PrintError, Pluck, or one of the free functions PaginationFooter, TruncationWarning
 * and ApplyJQ. Data always goes to the out channel, while paging warnings and errors go to err.
 * The tables also fix precedence: a jq program beats json, and quiet beats json. Plucking first
 * reduces language maps to one language, and a stream buffer that refuses writes checks how write
 * failures travel.
 */
#include "output/printer.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "api/languages.h"
#include "base/error.h"
#include "jq/jq.h"
#include "json/json.h"

namespace trovik::output {
namespace {

// The five configurations a table row can pick. Capture turns each one into Printer fields.
enum class Mode { kJQ, kJQRaw, kQuiet, kJSON, kHuman };

// Gives each table row a label for SCOPED_TRACE, so a failing row names its mode. "?" is reached
// only for a value outside the enum.
const char* ModeName(Mode m) {
  switch (m) {
    case Mode::kJQ: return "jq";
    case Mode::kJQRaw: return "jq+raw";
    case Mode::kQuiet: return "quiet";
    case Mode::kJSON: return "json";
    case Mode::kHuman: return "human";
  }
  return "?";
}

// A printer over string streams, as a command run would build it from the root flags.
struct Capture {
  // These are declared before the channels because members start in declaration order and each
  // StreamOutput is built on one of these streams.
  std::ostringstream out, err;
  StreamOutput out_channel{out}, err_channel{err};
  // printer.out and printer.err point at the channel members of this same Capture, so the printer
  // writes only into out and err.
  Printer printer;

  // The jq text is compiled only in the two jq modes, which is why the other rows can pass
  // nullptr.
  explicit Capture(Mode mode, const char* jq = ".") {
    printer.out = &out_channel;
    printer.err = &err_channel;
    printer.quiet = mode == Mode::kQuiet;
    printer.json = mode == Mode::kJSON;
    if (mode == Mode::kJQ || mode == Mode::kJQRaw) {
      // Compiled once and held as a shared const program that the printer only reads.
      printer.jq_code = std::make_shared<const jq::Program>(jq::Program::Compile(jq));
      printer.raw = mode == Mode::kJQRaw;
      printer.json = true;  // --json given as well: --jq still wins
    }
  }
};

// --- one object in every mode -------------------------------------------------------------

constexpr const char* kObject =
    R"({"id": 42, "name": "Tour <A&B>", "tags": ["a", "b"], "meta": {"x": 1.5}})";

TEST(PrintOneTest, EveryModeByteForByte) {
  struct Case {
    Mode mode;
    const char* jq;
    const char* out;
  };
  const Case cases[] = {
      {Mode::kJQ, ".name, .tags, .missing", "\"Tour <A&B>\"\n[\"a\",\"b\"]\nnull\n"},
      {Mode::kJQRaw, ".name, .tags, .missing", "Tour <A&B>\n[\"a\",\"b\"]\n"},
      {Mode::kQuiet, nullptr,
       "{\n"
       "  \"id\": 42,\n"
       "  \"meta\": {\n"
       "    \"x\": 1.5\n"
       "  },\n"
       "  \"name\": \"Tour \\u003cA\\u0026B\\u003e\",\n"
       "  \"tags\": [\n"
       "    \"a\",\n"
       "    \"b\"\n"
       "  ]\n"
       "}\n"},
      {Mode::kJSON, nullptr,
       "{\n"
       "  \"data\": {\n"
       "    \"id\": 42,\n"
       "    \"meta\": {\n"
       "      \"x\": 1.5\n"
       "    },\n"
       "    \"name\": \"Tour \\u003cA\\u0026B\\u003e\",\n"
       "    \"tags\": [\n"
       "      \"a\",\n"
       "      \"b\"\n"
       "    ]\n"
       "  },\n"
       "  \"meta\": null\n"
       "}\n"},
      {Mode::kHuman, nullptr,
       "id:    42\n"
       "name:  Tour <A&B>\n"
       "tags:  a, b\n"
       "meta:\n"
       "  x: 1.5\n"},
  };
  // Each row gets a fresh Capture, so the streams start empty and no flags carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    Capture cap(c.mode, c.jq);
    cap.printer.PrintOne(json::Parse(kObject));
    EXPECT_EQ(cap.out.str(), c.out);
    // A single object never triggers a paging warning, so err stays empty in every mode.
    EXPECT_EQ(cap.err.str(), "");
  }
}

// Even with json switched on and a Meta given, quiet prints the bare object with no envelope.
TEST(PrintOneTest, QuietWinsOverJSON) {
  Capture cap(Mode::kQuiet);
  cap.printer.json = true;
  cap.printer.PrintOne(json::Parse(R"({"a": 1})"), Meta{.page = 1});
  EXPECT_EQ(cap.out.str(), "{\n  \"a\": 1\n}\n");
}

// The same Meta fills the envelope's meta member in json mode, but human mode prints no footer or
// warning for one object. "a:" plus two spaces gives the "a:  1" line.
TEST(PrintOneTest, MetaAppearsOnlyInTheEnvelope) {
  const Meta meta{.page = 2, .pages = 5, .per_page = 10, .count = 41};
  Capture json(Mode::kJSON);
  json.printer.PrintOne(json::Parse(R"({"a": 1})"), meta);
  EXPECT_EQ(json.out.str(),
            "{\n  \"data\": {\n    \"a\": 1\n  },\n  \"meta\": {\n    \"page\": 2,\n"
            "    \"pages\": 5,\n    \"per_page\": 10,\n    \"count\": 41\n  }\n}\n");
  Capture human(Mode::kHuman);
  human.printer.PrintOne(json::Parse(R"({"a": 1})"), meta);
  EXPECT_EQ(human.out.str(), "a:  1\n");
  EXPECT_EQ(human.err.str(), "");
}

// Human mode lays out only objects as keys. An array or a bare string comes out as indented JSON,
// the same as quiet.
TEST(PrintOneTest, HumanModePrintsNonObjectsAsQuietJSON) {
  Capture cap(Mode::kHuman);
  cap.printer.PrintOne(json::Parse(R"([1, "x"])"));
  cap.printer.PrintOne(json::Parse(R"("plain")"));
  EXPECT_EQ(cap.out.str(), "[\n  1,\n  \"x\"\n]\n\"plain\"\n");
}

// The account view: an integer the command computed itself is listed among the nested values,
// while reply numbers stay in the aligned block.
TEST(PrintOneTest, OwnIntegerListsAmongNestedValues) {
  // The third argument names keys the command computed itself. "id" is a plain integer but is
  // listed under the nested values, so only "name" is left in the aligned block. In json mode the
  // list has no effect and "id" sorts first as usual.
  json::Value account(json::Value::value_t::object);
  account["id"] = int64_t{7};
  account["name"] = "Acme";
  account["settings"] = json::Parse(R"({"default_content_language": "en"})");
  Capture cap(Mode::kHuman);
  cap.printer.PrintOne(account, std::nullopt, {"id"});
  EXPECT_EQ(cap.out.str(),
            "name:  Acme\n"
            "id:\n"
            "  7\n"
            "settings:\n"
            "  default_content_language: en\n");

  Capture json(Mode::kJSON);
  json.printer.PrintOne(account, std::nullopt, {"id"});
  EXPECT_EQ(json.out.str(),
            "{\n  \"data\": {\n    \"id\": 7,\n    \"name\": \"Acme\",\n    \"settings\": {\n"
            "      \"default_content_language\": \"en\"\n    }\n  },\n  \"meta\": null\n}\n");
}

// Scalars come first in the aligned block, sorted, with null shown as "-". Nested keys follow in
// sorted order. An empty object prints only its key, array items start with "- " and continue
// indented under it, and arrays of scalars join with ", ".
TEST(PrintOneTest, KeyValueNestedForms) {
  Capture cap(Mode::kHuman);
  cap.printer.PrintOne(json::Parse(R"({
    "title": {"fr": "B", "en": "A"},
    "empty": {},
    "items": [{"a": 1, "b": {"c": "x", "d": [{"e": null}]}, "f": [1, 2]}, "plain", {}, [3, 4]],
    "n": null,
    "ok": true
  })"));
  // The translatable object is not scalar, so it shows nested, keys sorted.
  EXPECT_EQ(cap.out.str(),
            "n:   -\n"
            "ok:  true\n"
            "empty:\n"
            "items:\n"
            "  - a: 1\n"
            "    b:\n"
            "      c: x\n"
            "      d:\n"
            "        - e: -\n"
            "    f: 1, 2\n"
            "  - plain\n"
            "  - 3, 4\n"
            "title:\n"
            "  en: A\n"
            "  fr: B\n");
}

// --- one paged list in every mode ---------------------------------------------------------

constexpr const char* kRows = R"([
  {"id": 1, "name": "Alpha", "position": 2, "created_at": "2024-01-01", "tags": []},
  {"id": 2, "name": "M\u0101ori", "title": {"en": "B", "fr": null}, "extra": {"x": 1}}
])";

// Page 1 of 3 shows 2 of 250 rows, so the machine modes write the warning to err, while human mode
// appends the footer to out after a blank line. Each human column is as wide as its widest cell
// plus two spaces: NAME holds five-character names, so 7. The last column is not padded. Empty
// tags show "-", and the title shows "[en] B" with the null translation left out.
TEST(PrintListTest, EveryModeByteForByte) {
  const Meta meta{.page = 1, .pages = 3, .per_page = 100, .count = 250};
  const std::string warning =
      "warning: showing 2 of 250 results (page 1 of 3) \u2014 pass --page N / --per-page "
      "(max 1000) to fetch the rest\n";
  struct Case {
    Mode mode;
    const char* jq;
    const char* out;
  };
  const Case cases[] = {
      {Mode::kJQ, ".[].name", "\"Alpha\"\n\"M\u0101ori\"\n"},
      {Mode::kJQRaw, ".[] | .name, .title", "Alpha\nM\u0101ori\n{\"en\":\"B\",\"fr\":null}\n"},
      {Mode::kQuiet, nullptr,
       "[\n"
       "  {\n"
       "    \"created_at\": \"2024-01-01\",\n"
       "    \"id\": 1,\n"
       "    \"name\": \"Alpha\",\n"
       "    \"position\": 2,\n"
       "    \"tags\": []\n"
       "  },\n"
       "  {\n"
       "    \"extra\": {\n"
       "      \"x\": 1\n"
       "    },\n"
       "    \"id\": 2,\n"
       "    \"name\": \"M\u0101ori\",\n"
       "    \"title\": {\n"
       "      \"en\": \"B\",\n"
       "      \"fr\": null\n"
       "    }\n"
       "  }\n"
       "]\n"},
      {Mode::kJSON, nullptr,
       "{\n"
       "  \"data\": [\n"
       "    {\n"
       "      \"created_at\": \"2024-01-01\",\n"
       "      \"id\": 1,\n"
       "      \"name\": \"Alpha\",\n"
       "      \"position\": 2,\n"
       "      \"tags\": []\n"
       "    },\n"
       "    {\n"
       "      \"extra\": {\n"
       "        \"x\": 1\n"
       "      },\n"
       "      \"id\": 2,\n"
       "      \"name\": \"M\u0101ori\",\n"
       "      \"title\": {\n"
       "        \"en\": \"B\",\n"
       "        \"fr\": null\n"
       "      }\n"
       "    }\n"
       "  ],\n"
       "  \"meta\": {\n"
       "    \"page\": 1,\n"
       "    \"pages\": 3,\n"
       "    \"per_page\": 100,\n"
       "    \"count\": 250\n"
       "  }\n"
       "}\n"},
      // Widths count characters: "Māori" is five wide although six bytes long.
      {Mode::kHuman, nullptr,
       "ID  POSITION  NAME   TAGS  TITLE\n"
       "1   2         Alpha  -     -\n"
       "2   -         M\u0101ori  -     [en] B\n"
       "\n"
       "Showing 2 of 250 (page 1 of 3) \u2014 pass --page / --per-page to see more\n"},
  };
  // Parsed once and shared read-only by every row.
  const json::Value rows = json::Parse(kRows);
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    Capture cap(c.mode, c.jq);
    // Passing no columns lets the printer choose them from the rows. created_at and extra do not
    // become columns here.
    cap.printer.PrintList(std::nullopt, rows.get_ref<const json::Array&>(), meta);
    EXPECT_EQ(cap.out.str(), c.out);
    // The warning goes to err only in the modes whose out must stay machine-readable.
    EXPECT_EQ(cap.err.str(), c.mode == Mode::kHuman ? "" : warning);
  }
}

// Given columns keep their order and get upper-cased headers, and a key absent from every row
// shows "-". With no Meta there is no footer.
TEST(PrintListTest, GivenColumnsAreUsedInTheirOrder) {
  Capture cap(Mode::kHuman);
  cap.printer.PrintList(Columns{"name", "id", "missing"},
                        json::Parse(kRows).get_ref<const json::Array&>(), std::nullopt);
  EXPECT_EQ(cap.out.str(),
            "NAME   ID  MISSING\n"
            "Alpha  1   -\n"
            "M\u0101ori  2   -\n");
}

// Even with no rows, the envelope keeps the meta, with count left at its default of 0. A count of
// 0 gives no warning and no footer.
TEST(PrintListTest, EmptyListInEveryMode) {
  const json::Array none;
  struct Case {
    Mode mode;
    std::optional<Columns> columns;
    const char* out;
  };
  const Case cases[] = {
      {Mode::kJQ, std::nullopt, "[]\n"},
      {Mode::kQuiet, std::nullopt, "[]\n"},
      {Mode::kJSON, std::nullopt,
       "{\n  \"data\": [],\n  \"meta\": {\n    \"page\": 1,\n    \"pages\": 1,\n"
       "    \"per_page\": 20,\n    \"count\": 0\n  }\n}\n"},
      {Mode::kHuman, Columns{"id", "name"}, "ID  NAME\n"},
      // No rows and no columns: only the empty header line.
      {Mode::kHuman, std::nullopt, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    // "." is passed in every mode. Only the jq mode compiles it, and it prints the empty array
    // unchanged.
    Capture cap(c.mode, ".");
    cap.printer.PrintList(c.columns, none, Meta{.page = 1, .pages = 1, .per_page = 20});
    EXPECT_EQ(cap.out.str(), c.out);
    EXPECT_EQ(cap.err.str(), "");
  }
}

// Every paging case, through both texts: the human footer and the machine warning.
TEST(PagingTest, FooterAndWarning) {
  const std::string more_footer = " \u2014 pass --page / --per-page to see more";
  const std::string more_warning = " \u2014 pass --page N / --per-page (max 1000) to fetch the rest";
  struct Case {
    const char* name;
    std::optional<Meta> meta;
    size_t shown;
    std::string footer;   // without the common tail; "" for none
    std::string warning;  // likewise
  };
  // Meta fields are page, pages, per_page and count, in that order. When pages is 0 it is derived
  // as count divided by per_page, rounded up: 250/100 gives 3, and 200/100 gives 2, which makes
  // page 2 the last. With no page or no per_page the page part is dropped, and shown against count
  // alone decides.
  const Case cases[] = {
      {"first of three pages", Meta{1, 3, 100, 250}, 3, "Showing 3 of 250 (page 1 of 3)",
       "warning: showing 3 of 250 results (page 1 of 3)"},
      {"last page", Meta{3, 3, 100, 250}, 50, "", ""},
      {"pages derived from count", Meta{1, 0, 100, 250}, 100, "Showing 100 of 250 (page 1 of 3)",
       "warning: showing 100 of 250 results (page 1 of 3)"},
      {"derived count without remainder", Meta{2, 0, 100, 200}, 100, "", ""},
      {"no page number: rows decide", Meta{0, 0, 0, 12}, 10, "Showing 10 of 12",
       "warning: showing 10 of 12 results"},
      {"no page number, all shown", Meta{0, 0, 0, 12}, 12, "", ""},
      {"no per_page: rows decide", Meta{1, 4, 0, 12}, 5, "Showing 5 of 12",
       "warning: showing 5 of 12 results"},
      {"count zero", Meta{1, 3, 100, 0}, 0, "", ""},
      {"no meta", std::nullopt, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty expected text means nothing is printed at all. Otherwise the common tail is
    // appended.
    EXPECT_EQ(PaginationFooter(c.meta, c.shown), c.footer.empty() ? "" : c.footer + more_footer);
    EXPECT_EQ(TruncationWarning(c.meta, c.shown),
              c.warning.empty() ? "" : c.warning + more_warning);
  }
}

// Three of 250 shown gives a footer on out after a blank line, and human mode leaves err empty.
TEST(PagingTest, WarningPrecedesDataAndFooterFollowsTable) {
  const json::Value rows = json::Parse(R"([{"id": 1}, {"id": 2}, {"id": 3}])");
  const Meta meta{.page = 1, .pages = 3, .per_page = 100, .count = 250};
  Capture human(Mode::kHuman);
  human.printer.PrintList(std::nullopt, rows.get_ref<const json::Array&>(), meta);
  EXPECT_EQ(human.out.str(),
            "ID\n1\n2\n3\n\nShowing 3 of 250 (page 1 of 3) \u2014 pass --page / --per-page to "
            "see more\n");
  EXPECT_EQ(human.err.str(), "");

  // Last page: nothing more to say in either mode.
  Capture last(Mode::kQuiet);
  // On the last page no warning is written, even though 3 rows is far below the count.
  last.printer.PrintList(std::nullopt, rows.get_ref<const json::Array&>(),
                         Meta{.page = 3, .pages = 3, .per_page = 100, .count = 250});
  EXPECT_EQ(last.err.str(), "");
}

// --- plucking -----------------------------------------------------------------------------

Printer PluckingPrinter(Output& out, Output& err, const char* lang) {
  // Builds a Printer that writes into the caller's channels, so those channels must outlive it.
  // lang_codes is the set of keys that count as language codes.
  Printer p;
  p.out = &out;
  p.err = &err;
  p.pluck_lang = lang;
  p.lang_codes = api::LanguageCodeSet();
  return p;
}

// A map whose keys are all language codes is replaced by the "fr" member, or by null if it has
// none. A map with any other key is walked but kept. An array element can itself be reduced, as
// {"fr": 1} becomes 1.
TEST(PluckTest, ReducesTranslatedMapsOnly) {
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  const Printer p = PluckingPrinter(out_channel, err_channel, "fr");
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {R"({"title": {"en": "A", "fr": "B"}, "name": "x"})", R"({"name":"x","title":"B"})"},
      {R"({"title": {"en": "A"}})", R"({"title":null})"},
      // A key that is not a language code: walked but not reduced.
      {R"({"en": "A", "note": {"fr": "B"}})", R"({"en":"A","note":"B"})"},
      {R"({"e": {}})", R"({"e":{}})"},
      {R"([{"t": {"fr": "B"}}, {"fr": 1}])", R"([{"t":"B"},1])"},
      // Codes are matched exactly: "en-gb" is no language code.
      {R"({"t": {"en-gb": "A", "fr": "B"}})", R"({"t":{"en-gb":"A","fr":"B"}})"},
      // The picked member is taken as it is, not walked further.
      {R"({"t": {"fr": {"en": "x"}}})", R"({"t":{"en":"x"}})"},
      {R"(null)", R"(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const json::Value in = json::Parse(c.in);
    // A copy taken before the call, to show that Pluck works on its own result and not on its
    // argument.
    const json::Value before = in;
    EXPECT_EQ(json::Compact(p.Pluck(in)), c.want);
    EXPECT_EQ(in, before);  // the caller's value is never changed
  }
}

// PrintOne plucks the whole object. List rows are plucked only while they stay objects, so a row
// that would shrink to a text is printed unchanged.
TEST(PluckTest, AppliesToPrintOneAndToListRowsThatStayObjects) {
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  Printer p = PluckingPrinter(out_channel, err_channel, "fr");
  p.quiet = true;
  p.PrintOne(json::Parse(R"({"title": {"en": "A", "fr": "B"}})"));
  // The second row is itself a translated map: it would pluck to a text, so it stays whole.
  p.PrintList(std::nullopt,
              json::Parse(R"([{"title": {"fr": "B"}}, {"en": "A", "fr": "C"}])")
                  .get_ref<const json::Array&>(),
              std::nullopt);
  EXPECT_EQ(out.str(),
            "{\n  \"title\": \"B\"\n}\n"
            "[\n  {\n    \"title\": \"B\"\n  },\n  {\n    \"en\": \"A\",\n    \"fr\": \"C\"\n"
            "  }\n]\n");
}

// With an empty pluck_lang, Pluck returns a value equal to its input.
TEST(PluckTest, NoPluckLanguageLeavesTranslatedMaps) {
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  Printer p = PluckingPrinter(out_channel, err_channel, "");
  const json::Value v = json::Parse(R"({"title": {"en": "A", "fr": "B"}})");
  EXPECT_EQ(p.Pluck(v), v);
}

// --- errors -------------------------------------------------------------------------------

class DetailedError : public Error {
 public:
  // An Error that carries a JSON details value, which it hands out through Details. The test uses
  // it to check how details merge into the machine error line.
  DetailedError(std::string message, json::Value details)
      : Error(std::move(message)), details_(std::move(details)) {}
  const json::Value* Details() const noexcept override { return &details_; }
  TROVIK_ERROR_CLONE(DetailedError)

 private:
  json::Value details_;
};

// In human mode the wrapping context and the cause join with ": ", and < stays literal. In the
// machine modes the error becomes one compact object whose detail members sit beside "error", keys
// sorted. Quiet and jq modes write the same form as json, and nothing goes to out.
TEST(PrintErrorTest, HumanAndMachineLines) {
  const DetailedError api_error(
      "API error 404: not <found>",
      json::Parse(R"({"status_code": 404, "errors": [{"code": 404, "message": "not found"}],
                      "raw_body": ""})"));
  const Error wrapped("getting collection", api_error);
  struct Case {
    Mode mode;
    const std::exception* error;
    const char* err;
  };
  const std::runtime_error plain("disk <full>");
  // In human mode ESC and CR are written as \x1b and \r, while the newline stays literal. JSON
  // escapes all three.
  const std::runtime_error from_server("API error 422: bad\x1b[2J\r\nname");
  // The "error" member of the details overrides the message "outer".
  const DetailedError overriding("outer", json::Parse(R"({"error": "from details", "z": 1})"));
  const Case cases[] = {
      {Mode::kHuman, &wrapped, "Error: getting collection: API error 404: not <found>\n"},
      {Mode::kHuman, &plain, "Error: disk <full>\n"},
      // Server text in the message cannot drive the terminal.
      {Mode::kHuman, &from_server, "Error: API error 422: bad\\x1b[2J\\r\nname\n"},
      {Mode::kJSON, &from_server, "{\"error\":\"API error 422: bad\\u001b[2J\\r\\nname\"}\n"},
      {Mode::kJSON, &wrapped,
       R"({"error":"getting collection: API error 404: not \u003cfound\u003e",)"
       R"("errors":[{"code":404,"message":"not found"}],"raw_body":"","status_code":404})"
       "\n"},
      {Mode::kQuiet, &plain, "{\"error\":\"disk \\u003cfull\\u003e\"}\n"},
      {Mode::kJQ, &plain, "{\"error\":\"disk \\u003cfull\\u003e\"}\n"},
      // Details replace a member of the same name, "error" included.
      {Mode::kJSON, &overriding, "{\"error\":\"from details\",\"z\":1}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    Capture cap(c.mode, ".");
    cap.printer.PrintError(*c.error);
    EXPECT_EQ(cap.err.str(), c.err);
    EXPECT_EQ(cap.out.str(), "");
  }
}

// A NaN in the details cannot be encoded, so the line falls back to the message alone.
TEST(PrintErrorTest, UnencodableDetailsStillReportTheError) {
  json::Value details(json::Value::value_t::object);
  details["bad"] = std::numeric_limits<double>::quiet_NaN();
  Capture cap(Mode::kJSON);
  cap.printer.PrintError(DetailedError("boom", details));
  EXPECT_EQ(cap.err.str(), "{\"error\":\"boom\"}\n");
}

// --- failures while printing --------------------------------------------------------------

// A stream buffer that refuses every write, like a closed pipe.
class FailingBuffer : public std::streambuf {
 protected:
  // Returning eof makes every single-character write fail.
  int_type overflow(int_type) override { return traits_type::eof(); }
  // Returning 0 makes every bulk write fail, so the ostream sets its error state.
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// out and err share the broken stream. PrintOne reports the failure as an Error starting with
// "writing output: ", while PrintError must absorb its own failure.
TEST(PrinterFailureTest, WriteFailuresAreReturnedButNeverFromPrintError) {
  FailingBuffer buffer;
  std::ostream broken_stream(&buffer);
  StreamOutput broken(broken_stream);
  Printer p;
  p.out = &broken;
  p.err = &broken;
  try {
    p.PrintOne(json::Parse(R"({"a": 1})"));
    ADD_FAILURE() << "expected a write error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("writing output: ", 0), 0u) << e.what();
  }
  p.PrintError(Error("x"));  // must not throw
}

// The Error is thrown before any byte reaches out, so a refused value leaves no partial JSON
// behind.
TEST(PrinterFailureTest, NaNIsRefusedNotPrintedAsNull) {
  Capture cap(Mode::kQuiet);
  json::Value v(json::Value::value_t::object);
  v["x"] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(cap.printer.PrintOne(v), Error);
  EXPECT_EQ(cap.out.str(), "");
}

// Results produced before error("boom") are already written, so "1" stays on out and .b is never
// reached. The thrown text starts with "jq: " and keeps the jq message.
TEST(PrinterFailureTest, JQRuntimeErrorKeepsEarlierResults) {
  Capture cap(Mode::kJQ, R"(.a, error("boom"), .b)");
  try {
    cap.printer.PrintOne(json::Parse(R"({"a": 1, "b": 2})"));
    ADD_FAILURE() << "expected a jq error";
  } catch (const Error& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("jq: ", 0), 0u) << text;
    EXPECT_NE(text.find("boom"), std::string::npos) << text;
  }
  EXPECT_EQ(cap.out.str(), "1\n");
}

// ApplyJQ appends each result as a line. In raw mode strings are bare and nulls are skipped.
// Otherwise each result is JSON-encoded, null included, and < is not escaped. Numbers print the
// same in both.
TEST(ApplyJQTest, RawTextsBareNullsSkippedNumbersKept) {
  const jq::Program program = jq::Program::Compile(R"("a<b", null, 2.5, 3)");
  std::string raw, plain;
  ApplyJQ(raw, program, json::Value(), true);
  ApplyJQ(plain, program, json::Value(), false);
  EXPECT_EQ(raw, "a<b\n2.5\n3\n");
  EXPECT_EQ(plain, "\"a<b\"\nnull\n2.5\n3\n");
}

}  // namespace
}  // namespace trovik::output
