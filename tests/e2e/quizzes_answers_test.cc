// `trovik quizzes questions answers` end to end: list, get, add, update, remove, reorder and
// appears-in against the fake platform. Answers make no checks of their own: what a question
// type needs is the server's to judge, and its refusal comes back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace quizzes_answers_cases {

// Runs each answers subcommand of trovik as a table of cases, each giving the arguments, a script
// for the fake platform, the exit status, stdout, stderr and the exact requests expected, in
// order. kReads covers list, get, remove, reorder and appears-in, and kWrites covers add and
// update. Two parameterized suites hand every entry to RunCommandCase. Argument-count errors end
// with status 2 and no request. Failures found after parsing, or sent back by the server, end with
// status 1. kSeeded fills question 7 of quiz 42 with text answer 13, which has en and fr locales,
// and image answer 14 at position 1.
constexpr const char* kSeeded = R"({
  "seed": {"/api/public/quizzes/42/questions/7/answers": [
    {"id": 13, "position": 0, "correct": true, "answer_text": {"en": "1205", "fr": "En 1205"}},
    {"id": 14, "position": 1, "correct": false, "answer_media_item_id": 55}
  ]}})";

// Holds a single answer 13, which is enough for the update cases to patch. Their --jq output shows
// the patched value, for example correct going from the seeded true to false in
// UpdateMarkIncorrect.
constexpr const char* kOneAnswer = R"({"seed": {"/api/public/quizzes/42/questions/7/answers": [
    {"id": 13, "position": 0, "correct": true}]}})";

// Collection path for question 7 of quiz 42. Expected requests are built from it as the method, a
// space, the path and, for writes, a space and the JSON body, whose keys always appear in
// alphabetical order.
const std::string kAnswers = "/api/public/quizzes/42/questions/7/answers";

// With --json, list --lang fr plucks answer_text down to that locale's string, and a page that
// holds fewer items than count prints a warning on stderr: at per_page 1 and count 2 that is 1 of
// 2. Query parameters come out as page, per_page, q. IDs are percent-encoded, so a/b stays one
// path segment. remove with --lang appends ?language=, even when --lang comes before the
// subcommand, while an empty --lang removes the whole answer. reorder numbers the listed IDs from
// 0 without checking that they exist (15 is not seeded), and it refuses a repeated 13 before
// sending any request.
const CommandCase kReads[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"quizzes", "questions", "answers", "list", "42", "7"},
     .script = kSeeded,
     .out = Exact("ID  POSITION  CORRECT  ANSWER_TEXT\n"
                  "13  0         true     [en] 1205 [fr] En 1205\n"
                  "14  1         false    -\n"),
     .requests = {"GET " + kAnswers}},
    {.name = "ListQueryJSONPlucked",
     .args = {"quizzes", "questions", "answers", "list", "42", "7", "--q", "12", "--page", "1",
              "--per-page", "1", "--lang", "fr", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"answer_text\": \"En 1205\",\n"
                  "      \"correct\": true,\n"
                  "      \"id\": 13,\n"
                  "      \"position\": 0\n"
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
     .requests = {"GET " + kAnswers + "?page=1&per_page=1&q=12"}},
    {.name = "ListOneID",
     .args = {"quizzes", "questions", "answers", "list", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"quizzes", "questions", "answers", "get", "42", "7", "14"},
     .script = kSeeded,
     .out = Exact("answer_media_item_id:  55\n"
                  "correct:               false\n"
                  "id:                    14\n"
                  "position:              1\n"),
     .requests = {"GET " + kAnswers + "/14"}},
    {.name = "GetJSON",
     .args = {"quizzes", "questions", "answers", "get", "42", "7", "13", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"answer_text\": {\n"
                  "      \"en\": \"1205\",\n"
                  "      \"fr\": \"En 1205\"\n"
                  "    },\n"
                  "    \"correct\": true,\n"
                  "    \"id\": 13,\n"
                  "    \"position\": 0\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET " + kAnswers + "/13"}},
    {.name = "GetIDsEachFillOneSegment",
     .args = {"quizzes", "questions", "answers", "get", "a/b", "c?d", "e#f"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/quizzes/a%2Fb/questions/c%3Fd/answers/e%23f"}},
    {.name = "GetTwoIDs",
     .args = {"quizzes", "questions", "answers", "get", "42", "7"},
     .status = 2,
     .err = Exact("Error: accepts 3 arg(s), received 2\n")},

    // ---- remove ----
    {.name = "RemoveHuman",
     .args = {"quizzes", "questions", "answers", "remove", "42", "7", "13"},
     .script = kSeeded,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE " + kAnswers + "/13"}},
    {.name = "RemoveOneLocaleHuman",
     .args = {"quizzes", "questions", "answers", "remove", "42", "7", "13", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Removed fr translations from answer 13.\n"),
     .requests = {"DELETE " + kAnswers + "/13?language=fr"}},
    {.name = "RemoveOneLocaleJSON",
     .args = {"--lang", "pt-BR", "quizzes", "questions", "answers", "remove", "42", "7", "13",
              "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"13\",\n"
                  "    \"language\": \"pt-BR\"\n  },\n  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kAnswers + "/13?language=pt-BR"}},
    {.name = "RemoveEmptyLangRemovesWhole",
     .args = {"quizzes", "questions", "answers", "remove", "42", "7", "13", "--lang", ""},
     .script = kSeeded,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE " + kAnswers + "/13"}},

    // ---- reorder ----
    {.name = "ReorderFromZero",
     .args = {"quizzes", "questions", "answers", "reorder", "42", "7", "13", "14", "15"},
     .script = kSeeded,
     .out = Exact("Reordered.\n"),
     .requests = {"POST " + kAnswers + "/update_positions " +
                  R"({"positions":[{"id":13,"position":0},{"id":14,"position":1},)"
                  R"({"id":15,"position":2}]})"}},
    {.name = "ReorderQuiet",
     .args = {"quizzes", "questions", "answers", "reorder", "42", "7", "14", "13", "--quiet"},
     .out = Exact("{\n  \"ids\": [\n    \"14\",\n    \"13\"\n  ],\n  \"reordered\": true\n}\n"),
     .requests = {"POST " + kAnswers + "/update_positions " +
                  R"({"positions":[{"id":14,"position":0},{"id":13,"position":1}]})"}},
    {.name = "ReorderNeedsAnAnswer",
     .args = {"quizzes", "questions", "answers", "reorder", "42", "7"},
     .status = 2,
     .err = Exact("Error: requires at least 3 arg(s), only received 2\n")},
    {.name = "ReorderNotAnInteger",
     .args = {"quizzes", "questions", "answers", "reorder", "42", "7", "13", "x"},
     .status = 1,
     .err = Exact("Error: invalid answer id \"x\": must be an integer\n")},
    {.name = "ReorderDuplicate",
     .args = {"quizzes", "questions", "answers", "reorder", "42", "7", "13", "014", "13"},
     .status = 1,
     .err = Exact("Error: duplicate answer id \"13\" in reorder list: each id may appear only "
                  "once\n")},

    // ---- appears-in ----
    {.name = "AppearsInJQ",
     .args = {"quizzes", "questions", "answers", "appears-in", "42", "7", "13", "--jq",
              ".quiz.id"},
     .script = R"({"routes": [{"method": "GET",
                  "path": "/api/public/quizzes/42/questions/7/answers/13/appears_in",
                  "reply": {"json": {"quiz": {"id": 42}, "screens": []}}}]})",
     .out = Exact("42\n"),
     .requests = {"GET " + kAnswers + "/13/appears_in"}},
    {.name = "AppearsInHuman",
     .args = {"quizzes", "questions", "answers", "appears-in", "42", "7", "13"},
     .script = R"({"routes": [{"method": "GET",
                  "path": "/api/public/quizzes/42/questions/7/answers/13/appears_in",
                  "reply": {"json": {"quiz": {"id": 42, "name": "Capitals"},
                                     "screens": [{"id": 5, "name": "Quiz screen"}]}}}]})",
     .out = Exact("quiz:\n"
                  "  id: 42\n"
                  "  name: Capitals\n"
                  "screens:\n"
                  "  - id: 5\n"
                  "    name: Quiz screen\n"),
     .requests = {"GET " + kAnswers + "/13/appears_in"}},
    {.name = "AppearsInTwoIDs",
     .args = {"quizzes", "questions", "answers", "appears-in", "42", "7"},
     .status = 2,
     .err = Exact("Error: accepts 3 arg(s), received 2\n")},

    {.name = "BareGroupPrintsHelp",
     .args = {"quizzes", "questions", "answers"},
     .out = Prefix("Manage a quiz question's answers\n\nUsage:\n"
                   "  trovik quizzes questions answers [flags]\n")},
};

// An empty fixture, needed only so that the table can be instantiated as a value-parameterized
// gtest suite.
class QuizAnswersReads : public ::testing::TestWithParam<CommandCase> {};
// Each instance takes one kReads entry through GetParam and passes it to RunCommandCase.
TEST_P(QuizAnswersReads, Run) { RunCommandCase(GetParam()); }
// Creates one test per kReads entry. CaseName() names each one, so every .name in the table must
// be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, QuizAnswersReads, ::testing::ValuesIn(kReads), CaseName());

// add always sends correct, which is false unless --correct is given, and it sends position only
// when position is passed. Answer text is keyed by --lang. Without --lang, the account is read
// first (kAccountRead), and its default_content_language becomes the key, as with it in the full
// update case. On add, a media ID of 0 is sent as null and an empty text is left out. On update,
// an empty text is sent as {"fr":""}. An update with no field flag fails with status 1 after that
// account read, or before any request when --lang is given, and --json writes the error as a JSON
// object.
const CommandCase kWrites[] = {
    // ---- add ----
    {.name = "AddWithoutFlags",
     .args = {"quizzes", "questions", "answers", "add", "42", "7", "--jq", ".correct"},
     .out = Exact("false\n"),
     .requests = {kAccountRead, "POST " + kAnswers + R"( {"correct":false})"}},
    {.name = "AddCorrectTextAnswer",
     .args = {"quizzes", "questions", "answers", "add", "42", "7", "--correct", "--answer-text",
              "Paris", "--lang", "fr"},
     .out = Exact("correct:   true\n"
                  "id:        1\n"
                  "position:  1\n"
                  "answer_text:\n"
                  "  fr: Paris\n"),
     .requests = {"POST " + kAnswers + R"( {"answer_text":{"fr":"Paris"},"correct":true})"}},
    {.name = "AddImageAnswerAtTop",
     .args = {"quizzes", "questions", "answers", "add", "42", "7", "--answer-media-item-id", "55",
              "--position", "0", "--correct=false", "--lang", "en", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kAnswers +
                  R"( {"answer_media_item_id":55,"correct":false,"position":0})"}},
    {.name = "AddZeroMediaIsNullAndEmptyTextLeftOut",
     .args = {"quizzes", "questions", "answers", "add", "42", "7", "--answer-media-item-id", "0",
              "--answer-text", "", "--lang", "en", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST " + kAnswers + R"( {"answer_media_item_id":null,"correct":false})"}},
    // An image question without an image: the server's refusal is the answer.
    {.name = "AddServerRefusalPassedOn",
     .args = {"quizzes", "questions", "answers", "add", "42", "8", "--correct", "--lang", "en"},
     .script = R"({"routes": [{"method": "POST",
                  "path": "/api/public/quizzes/42/questions/8/answers",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "answer media item can't be blank"}]}}}]})",
     .status = 1,
     .err = Exact("Error: API error 422: answer media item can't be blank\n"),
     .requests = {R"(POST /api/public/quizzes/42/questions/8/answers {"correct":true})"}},
    {.name = "AddOneID",
     .args = {"quizzes", "questions", "answers", "add", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},

    // ---- update ----
    {.name = "UpdateMarkIncorrect",
     .args = {"quizzes", "questions", "answers", "update", "42", "7", "13", "--correct=false",
              "--lang", "en", "--jq", ".correct"},
     .script = kOneAnswer,
     .out = Exact("false\n"),
     .requests = {"PATCH " + kAnswers + R"(/13 {"correct":false})"}},
    {.name = "UpdateEmptyTextUnderLang",
     .args = {"quizzes", "questions", "answers", "update", "42", "7", "13", "--answer-text", "",
              "--lang", "fr", "--jq", ".answer_text"},
     .script = kOneAnswer,
     .out = Exact("{\"fr\":\"\"}\n"),
     .requests = {"PATCH " + kAnswers + R"(/13 {"answer_text":{"fr":""}})"}},
    {.name = "UpdateEveryFlagUnderAccountLanguage",
     .args = {"quizzes", "questions", "answers", "update", "42", "7", "13", "--position", "3",
              "--answer-media-item-id", "0", "--correct", "--answer-text", "Rome", "--quiet"},
     .script = R"({"account": {"id": 1, "settings": {"default_content_language": "it"}},
                  "seed": {"/api/public/quizzes/42/questions/7/answers": [{"id": 13}]}})",
     .out = Exact("{\n"
                  "  \"answer_media_item_id\": null,\n"
                  "  \"answer_text\": {\n"
                  "    \"it\": \"Rome\"\n"
                  "  },\n"
                  "  \"correct\": true,\n"
                  "  \"id\": 13,\n"
                  "  \"position\": 3\n"
                  "}\n"),
     .requests = {kAccountRead,
                  "PATCH " + kAnswers +
                      R"(/13 {"answer_media_item_id":null,"answer_text":{"it":"Rome"},)"
                      R"("correct":true,"position":3})"}},
    {.name = "UpdateNothingGiven",
     .args = {"quizzes", "questions", "answers", "update", "42", "7", "13"},
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --correct)\n"),
     .requests = {kAccountRead}},
    {.name = "UpdateOnlyRootFlagsJSON",
     .args = {"quizzes", "questions", "answers", "update", "42", "7", "13", "--lang", "en",
              "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields to update; pass at least one flag (e.g. --correct)\"}\n")},
    {.name = "UpdateTwoIDs",
     .args = {"quizzes", "questions", "answers", "update", "42", "7", "--correct"},
     .status = 2,
     .err = Exact("Error: accepts 3 arg(s), received 2\n")},
};

// A separate suite, so that write cases are reported under their own name.
class QuizAnswersWrites : public ::testing::TestWithParam<CommandCase> {};
// Uses the same runner as the reads; the write cases differ only in their table, mostly in request
// bodies and in the account read.
TEST_P(QuizAnswersWrites, Run) { RunCommandCase(GetParam()); }
// Creates one instance per kWrites entry. Names need only be unique within this table, because the
// suite name differs from the reads' suite.
INSTANTIATE_TEST_SUITE_P(Cases, QuizAnswersWrites, ::testing::ValuesIn(kWrites), CaseName());

}  // namespace quizzes_answers_cases
}  // namespace
}  // namespace trovik::testing
