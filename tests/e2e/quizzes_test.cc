// `trovik quizzes` end to end: list, get, create, update, delete and appears-in against the fake
// platform; the requests sent (byte for byte), the output in human and machine form, and the
// checks that refuse bad input before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace quizzes_cases {

// Two quizzes, and only 42 has a French title, so plucking with --lang fr gives "Capitales" for 42
// and null for 43. The seed carries no positions, yet the expected output shows 1 and 2 for these
// rows.
constexpr const char* kSeeded = R"({
  "seed": {"/api/public/quizzes": [
    {"id": 42, "name": "Capitals", "title": {"en": "Capitals", "fr": "Capitales"}},
    {"id": 43, "name": "Rivers", "title": {"en": "Rivers"}}
  ]}})";

// An account that files text under German unless --lang says otherwise.
constexpr const char* kGermanAccount =
    R"({"account": {"id": 1, "settings": {"default_content_language": "de"}}})";

// Quiz 42 "Old" at position 0. The update cases show the PATCH reply merging only the sent fields
// into this row.
constexpr const char* kOneQuiz =
    R"({"seed": {"/api/public/quizzes": [{"id": 42, "name": "Old", "position": 0}]}})";

// List sends query keys in alphabetical order and upper-cases sort_direction without checking it
// (desc→DESC, Sideways→SIDEWAYS). Page 0, per_page -3 and an empty --q are omitted entirely. A
// space in q is encoded as "+". When a page is short of the count (1 of 2), a warning goes to
// stderr while JSON still goes to stdout. Get escapes "4/2?x" into the single segment 4%2F2%3Fx.
// Delete checks --lang before sending and suggests "xh" for "xx".
const CommandCase kReads[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"quizzes", "list"},
     .script = kSeeded,
     .out = Exact("ID  NAME      TITLE\n"
                  "42  Capitals  [en] Capitals [fr] Capitales\n"
                  "43  Rivers    [en] Rivers\n"),
     .requests = {"GET /api/public/quizzes"}},
    {.name = "ListJSON",
     .args = {"quizzes", "list", "--json", "--per-page", "1"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 42,\n"
                  "      \"name\": \"Capitals\",\n"
                  "      \"position\": 1,\n"
                  "      \"title\": {\n"
                  "        \"en\": \"Capitals\",\n"
                  "        \"fr\": \"Capitales\"\n"
                  "      }\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": {\n"
                  "    \"page\": 1,\n"
                  "    \"pages\": 2,\n"
                  "    \"per_page\": 1,\n"
                  "    \"count\": 2\n"
                  "  }\n"
                  "}\n"),
     .err = Exact("warning: showing 1 of 2 results (page 1 of 2) — pass --page N / --per-page "
                  "(max 1000) to fetch the rest\n"),
     .requests = {"GET /api/public/quizzes?per_page=1"}},
    {.name = "ListQueryFromEveryFlag",
     .args = {"quizzes", "list", "--sort-field", "updated_at", "--sort-direction", "desc",
              "--page", "2", "--per-page", "5", "--q", "old town"},
     .out = Exact("ID  NAME  TITLE\n"),
     .requests = {"GET /api/public/quizzes?page=2&per_page=5&q=old+town&sort_direction=DESC&"
                  "sort_field=updated_at"}},
    {.name = "ListOddSortDirectionUpperCased",
     .args = {"quizzes", "list", "--sort-direction", "Sideways", "--page", "0", "--per-page",
              "-3", "--q", ""},
     .out = Exact("ID  NAME  TITLE\n"),
     .requests = {"GET /api/public/quizzes?sort_direction=SIDEWAYS"}},
    {.name = "ListIgnoresStrayArgument",
     .args = {"quizzes", "list", "stray", "--jq", ".[].id"},
     .script = kSeeded,
     .out = Exact("42\n43\n"),
     .requests = {"GET /api/public/quizzes"}},
    {.name = "ListPlucksLanguage",
     .args = {"quizzes", "list", "--lang", "fr", "--quiet", "--jq", "[.[].title]"},
     .script = kSeeded,
     .out = Exact("[\"Capitales\",null]\n"),
     .requests = {"GET /api/public/quizzes"}},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"quizzes", "get", "43"},
     .script = kSeeded,
     .out = Exact("id:        43\n"
                  "name:      Rivers\n"
                  "position:  2\n"
                  "title:\n"
                  "  en: Rivers\n"),
     .requests = {"GET /api/public/quizzes/43"}},
    {.name = "GetJSONPlucked",
     .args = {"quizzes", "get", "42", "--json", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 42,\n"
                  "    \"name\": \"Capitals\",\n"
                  "    \"position\": 1,\n"
                  "    \"title\": \"Capitales\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/quizzes/42"}},
    {.name = "GetIDFillsOneSegment",
     .args = {"quizzes", "get", "4/2?x"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/quizzes/4%2F2%3Fx"}},
    {.name = "GetNotFoundJSON",
     .args = {"quizzes", "get", "9", "--json"},
     .status = 1,
     .err = Prefix("{\"error\":\"API error 404"),
     .requests = {"GET /api/public/quizzes/9"}},
    {.name = "GetNoID",
     .args = {"quizzes", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "GetTwoIDs",
     .args = {"quizzes", "get", "1", "2"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},

    // ---- delete ----
    {.name = "DeleteUnsupportedLang",
     .args = {"quizzes", "delete", "42", "--lang", "xx"},
     .status = 1,
     .err = Exact("Error: unsupported language \"xx\". Did you mean \"xh\"? Run `trovik config "
                  "languages` for the full list\n")},
    {.name = "DeleteAPIError",
     .args = {"quizzes", "delete", "9"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"DELETE /api/public/quizzes/9"}},
    {.name = "DeleteNoID",
     .args = {"quizzes", "delete"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- appears-in ----
    {.name = "AppearsInJSON",
     .args = {"quizzes", "appears-in", "42", "--json"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/quizzes/42/appears_in",
                  "reply": {"json": {"screens": [{"id": 5, "name": "Quiz screen"}]}}}]})",
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"screens\": [\n"
                  "      {\n"
                  "        \"id\": 5,\n"
                  "        \"name\": \"Quiz screen\"\n"
                  "      }\n"
                  "    ]\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/quizzes/42/appears_in"}},
    {.name = "AppearsInHumanCount",
     .args = {"quizzes", "appears-in", "42", "--jq", ".screens | length"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/quizzes/42/appears_in",
                  "reply": {"json": {"screens": [{"id": 5}, {"id": 6}]}}}]})",
     .out = Exact("2\n"),
     .requests = {"GET /api/public/quizzes/42/appears_in"}},
    {.name = "AppearsInHuman",
     .args = {"quizzes", "appears-in", "42"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/quizzes/42/appears_in",
                  "reply": {"json": {"screens": [{"id": 5, "name": "Quiz screen"}],
                                     "collections": []}}}]})",
     .out = Exact("collections:  -\n"
                  "screens:\n"
                  "  - id: 5\n"
                  "    name: Quiz screen\n"),
     .requests = {"GET /api/public/quizzes/42/appears_in"}},
    {.name = "AppearsInTwoIDs",
     .args = {"quizzes", "appears-in", "42", "43"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"quizzes"},
     .out = Prefix("Manage quizzes, their questions, and each question's answers.\n")},
    {.name = "UnknownSubcommand",
     .args = {"quizzes", "rename"},
     .status = 2,
     .err = Exact("Error: unknown command \"rename\" for \"trovik quizzes\"\n")},
};

// Each kReads entry runs as one instance of this test.
class QuizzesReads : public ::testing::TestWithParam<CommandCase> {};
// Hands each case to the shared RunCommandCase runner.
TEST_P(QuizzesReads, Run) { RunCommandCase(GetParam()); }
// CaseName() names the instances, so the .name fields must stay unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, QuizzesReads, ::testing::ValuesIn(kReads), CaseName());
// A second instantiation of the same suite under the "Deletes" prefix adds the cases
// LanguageDeleteCases builds from the delete command words, id 42, its API path and kSeeded. The
// distinct prefix keeps their names from clashing with those in kReads.
INSTANTIATE_TEST_SUITE_P(Deletes, QuizzesReads,
                         ::testing::ValuesIn(LanguageDeleteCases(
                             {"quizzes", "delete"}, "42",
                             "/api/public/quizzes/42", kSeeded)),
                         CaseName());

// Create derives missing fields: name from --title, title from --name, short_title from --title
// before --name, and primary_language from the content language unless --primary-language is
// given. With the German account and only --title Capitals, it sends name Capitals,
// primary_language de, and title and short_title {"de":"Capitals"}. A blank "   " name counts as
// given and is sent as-is. --primary-language is validated before the name-or-title rule. Update
// sends empty strings as given and warns when --name meets --lang.
const CommandCase kWrites[] = {
    // ---- create: bodies ----
    {.name = "CreateFromTitleOnly",
     .args = {"quizzes", "create", "--title", "Capitals", "--jq", ".id"},
     .script = kGermanAccount,
     .out = Exact("1\n"),
     .requests = {kAccountRead,
                  R"(POST /api/public/quizzes {"name":"Capitals","primary_language":"de",)"
                  R"("short_title":{"de":"Capitals"},"title":{"de":"Capitals"}})"}},
    {.name = "CreateShortTitleFromTitleNotName",
     .args = {"quizzes", "create", "--name", "Capitals Quiz", "--title", "Capitals", "--lang",
              "en", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/quizzes {"name":"Capitals Quiz","primary_language":"en",)"
                  R"("short_title":{"en":"Capitals"},"title":{"en":"Capitals"}})"}},
    {.name = "CreateTitleFromNameAndOwnShortTitle",
     .args = {"quizzes", "create", "--name", "Quiz", "--short-title", "Q", "--lang", "it", "--jq",
              ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/quizzes {"name":"Quiz","primary_language":"it",)"
                  R"("short_title":{"it":"Q"},"title":{"it":"Quiz"}})"}},
    {.name = "CreatePrimaryLanguageApartFromContentLanguage",
     .args = {"quizzes", "create", "--name", "Quiz", "--primary-language", "fr", "--jq", ".id"},
     .script = kGermanAccount,
     .out = Exact("1\n"),
     .requests = {kAccountRead,
                  R"(POST /api/public/quizzes {"name":"Quiz","primary_language":"fr",)"
                  R"("short_title":{"de":"Quiz"},"title":{"de":"Quiz"}})"}},
    {.name = "CreateBlankNameCountsAsGiven",
     .args = {"quizzes", "create", "--name", "   ", "--lang", "en", "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/quizzes {"name":"   ","primary_language":"en",)"
                  R"("short_title":{"en":"   "},"title":{"en":"   "}})"}},
    {.name = "CreateHumanIgnoresStrayWords",
     .args = {"quizzes", "create", "extra", "--title", "T", "--lang", "en"},
     .out = Exact("id:                1\n"
                  "name:              T\n"
                  "position:          1\n"
                  "primary_language:  en\n"
                  "short_title:\n"
                  "  en: T\n"
                  "title:\n"
                  "  en: T\n"),
     .requests = {R"(POST /api/public/quizzes {"name":"T","primary_language":"en",)"
                  R"("short_title":{"en":"T"},"title":{"en":"T"}})"}},
    {.name = "CreateJSON",
     .args = {"quizzes", "create", "--name", "Quiz", "--lang", "fr", "--json"},
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 1,\n"
                  "    \"name\": \"Quiz\",\n"
                  "    \"position\": 1,\n"
                  "    \"primary_language\": \"fr\",\n"
                  "    \"short_title\": {\n"
                  "      \"fr\": \"Quiz\"\n"
                  "    },\n"
                  "    \"title\": {\n"
                  "      \"fr\": \"Quiz\"\n"
                  "    }\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/quizzes {"name":"Quiz","primary_language":"fr",)"
                  R"("short_title":{"fr":"Quiz"},"title":{"fr":"Quiz"}})"}},
    {.name = "CreateAPIErrorJSON",
     .args = {"quizzes", "create", "--title", "T", "--lang", "en", "--json"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/quizzes",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "title missing"}]}}}]})",
     .status = 1,
     .err = Exact("{\"error\":\"API error 422: title missing\",\"errors\":[{\"code\":422,"
                  "\"message\":\"title missing\"}],\"status_code\":422}\n"),
     .requests = {R"(POST /api/public/quizzes {"name":"T","primary_language":"en",)"
                  R"("short_title":{"en":"T"},"title":{"en":"T"}})"}},

    // ---- create: checks, in order; nothing is sent ----
    {.name = "CreateBadPrimaryLanguageBeforeMissingName",
     .args = {"quizzes", "create", "--primary-language", "english"},
     .status = 1,
     .err = Exact("Error: unsupported language \"english\". Run `trovik config languages` for "
                  "the full list\n")},
    {.name = "CreateNeedsNameOrTitle",
     .args = {"quizzes", "create", "--short-title", "S", "--name", "", "--primary-language", "fr"},
     .status = 1,
     .err = Exact("Error: either --name or --title is required\n")},
    {.name = "CreateNeedsNameOrTitleJSON",
     .args = {"quizzes", "create", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"either --name or --title is required\"}\n")},

    // ---- update ----
    {.name = "UpdateTitleUnderLang",
     .args = {"quizzes", "update", "42", "--title", "Capitales", "--lang", "fr"},
     .script = kOneQuiz,
     .out = Exact("id:        42\n"
                  "name:      Old\n"
                  "position:  0\n"
                  "title:\n"
                  "  fr: Capitales\n"),
     .requests = {R"(PATCH /api/public/quizzes/42 {"title":{"fr":"Capitales"}})"}},
    {.name = "UpdateEmptyNameIsSent",
     .args = {"quizzes", "update", "42", "--name", "", "--jq", ".name"},
     .script = kOneQuiz,
     .out = Exact("\"\"\n"),
     .requests = {kAccountRead, R"(PATCH /api/public/quizzes/42 {"name":""})"}},
    {.name = "UpdateEveryFlagUnderAccountLanguage",
     .args = {"quizzes", "update", "42", "--short-title", "", "--primary-language", "",
              "--title", "Hauptstädte", "--name", "N", "--quiet"},
     .script = R"({"account": {"id": 1, "settings": {"default_content_language": "de"}},
                  "seed": {"/api/public/quizzes": [{"id": 42, "position": 0}]}})",
     .out = Exact("{\n"
                  "  \"id\": 42,\n"
                  "  \"name\": \"N\",\n"
                  "  \"position\": 0,\n"
                  "  \"primary_language\": \"\",\n"
                  "  \"short_title\": {\n"
                  "    \"de\": \"\"\n"
                  "  },\n"
                  "  \"title\": {\n"
                  "    \"de\": \"Hauptstädte\"\n"
                  "  }\n"
                  "}\n"),
     .requests = {kAccountRead,
                  R"(PATCH /api/public/quizzes/42 {"name":"N","primary_language":"",)"
                  R"("short_title":{"de":""},"title":{"de":"Hauptstädte"}})"}},
    {.name = "UpdatePrimaryLanguage",
     .args = {"quizzes", "update", "42", "--primary-language", "fr", "--lang", "en", "--jq",
              ".primary_language"},
     .script = kOneQuiz,
     .out = Exact("\"fr\"\n"),
     .requests = {R"(PATCH /api/public/quizzes/42 {"primary_language":"fr"})"}},
    {.name = "UpdateNameWithLangWarns",
     .args = {"quizzes", "update", "42", "--name", "New", "--lang", "fr", "--jq", ".name"},
     .script = kOneQuiz,
     .out = Exact("\"New\"\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(PATCH /api/public/quizzes/42 {"name":"New"})"}},
    // The content language is settled first, so the account is read even though nothing is sent.
    {.name = "UpdateNothingGiven",
     .args = {"quizzes", "update", "42"},
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --name)\n"),
     .requests = {kAccountRead}},
    {.name = "UpdateOnlyRootFlagsJSON",
     .args = {"quizzes", "update", "42", "--lang", "en", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields to update; pass at least one flag (e.g. --name)\"}\n")},
    {.name = "UpdateBadPrimaryLanguage",
     .args = {"quizzes", "update", "42", "--primary-language", "EN", "--name", "X"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"EN\"")},
    {.name = "UpdateNotFound",
     .args = {"quizzes", "update", "5", "--name", "X", "--lang", "en"},
     .status = 1,
     .err = Exact(kNameWarning + "Error: API error 404: Not found\n"),
     .requests = {R"(PATCH /api/public/quizzes/5 {"name":"X"})"}},
    {.name = "UpdateNoID",
     .args = {"quizzes", "update", "--name", "X"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
};

// Each kWrites entry runs as one instance; create and update share this suite.
class QuizzesWrites : public ::testing::TestWithParam<CommandCase> {};
// Runs each write case through the shared runner.
TEST_P(QuizzesWrites, Run) { RunCommandCase(GetParam()); }
// CaseName() names the instances, so the create and update case names must not collide.
INSTANTIATE_TEST_SUITE_P(Cases, QuizzesWrites, ::testing::ValuesIn(kWrites), CaseName());

// "", "." and ".." in any ID position of any quizzes command are refused before any request
// (the account read of a write included).
TEST(QuizzesBadIDs, RefusedBeforeAnyRequest) {
  // Each command marks the slot for the bad id with "{}". Every id position of every quizzes,
  // questions and answers command is covered, so answers get appears twice, once per position. The
  // other arguments and flags (a required name and type, a field to update) are filled so that the
  // id is what gets refused.
  const std::vector<std::vector<std::string>> commands = {
      {"get", "{}"},
      {"update", "{}", "--title", "T"},
      {"delete", "{}"},
      {"appears-in", "{}"},
      {"questions", "list", "{}"},
      {"questions", "get", "{}", "7"},
      {"questions", "get", "42", "{}"},
      {"questions", "add", "{}", "--name", "Q", "--question-type", "free_text"},
      {"questions", "update", "{}", "7", "--position", "1"},
      {"questions", "update", "42", "{}", "--position", "1"},
      {"questions", "remove", "42", "{}"},
      {"questions", "reorder", "{}", "7"},
      {"questions", "appears-in", "42", "{}"},
      {"questions", "answers", "list", "42", "{}"},
      {"questions", "answers", "get", "{}", "7", "13"},
      {"questions", "answers", "get", "42", "7", "{}"},
      {"questions", "answers", "add", "42", "{}"},
      {"questions", "answers", "update", "42", "{}", "13", "--correct"},
      {"questions", "answers", "update", "42", "7", "{}", "--correct"},
      {"questions", "answers", "remove", "{}", "7", "13"},
      {"questions", "answers", "remove", "42", "7", "{}"},
      {"questions", "answers", "reorder", "42", "{}", "13"},
      {"questions", "answers", "appears-in", "42", "7", "{}"},
  };
  // Each of the three refused ids is tried against all 23 commands, which makes 69 runs.
  for (const char* id : {"", ".", ".."}) {
    // Builds and runs one case per command for the current id.
    for (const std::vector<std::string>& command : commands) {
      // Status 1 matches the other validation refusals; only args and err change from run to run.
      CommandCase c{.name = "BadID", .args = {"quizzes"}, .status = 1};
      // Keeps the "{}" placeholder for the trace label, so the label stays readable even when the
      // id is the empty string.
      std::string shown = "quizzes";
      // Copies the command words after "quizzes", substituting the id where the placeholder sits.
      for (const std::string& a : command) {
        // An empty id becomes a real empty argument rather than being dropped, so the argument
        // count still matches the command.
        c.args.push_back(a == "{}" ? id : a);
        shown += " " + a;
      }
      // The expected message quotes the id exactly as it was passed, including the empty string.
      c.err = Exact("Error: invalid id \"" + std::string(id) +
                    "\": an id cannot be empty, \".\" or \"..\"\n");
      // Every run shares the name "BadID", so this trace labels any failure with the command and
      // the id that caused it.
      SCOPED_TRACE(shown + " with \"" + id + "\"");
      // Each built case runs in turn within this single TEST.
      RunCommandCase(c);
    }
  }
}

}  // namespace quizzes_cases
}  // namespace
}  // namespace trovik::testing
