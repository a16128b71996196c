// `trovik quizzes questions` end to end: list, get, add, update, remove, reorder and appears-in
// against the fake platform; the bodies built from the twelve question flags, the question
// types, the order of the checks, and what each command prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace quizzes_questions_cases {

// Seeds quiz 42 with two questions. Question 7 has a two-language title and max_attempts; question
// 8 has no title. The list cases therefore show both a multi-language title cell, "[en] Founded
// [fr] Fondation", and the "-" placeholder. The get, remove and reorder cases reuse this seed so
// the fake has rows to act on. ListJSON expects meta per_page 25 when no --per-page is passed.
constexpr const char* kSeeded = R"({
  "seed": {"/api/public/quizzes/42/questions": [
    {"id": 7, "position": 0, "name": "Founded", "question_type": "single_text_choice",
     "title": {"en": "Founded", "fr": "Fondation"}, "max_attempts": 1},
    {"id": 8, "position": 1, "name": "River", "question_type": "free_text"}
  ]}})";

// A single question, id 7 named "Old" at position 0, for the update cases. The Human update case
// shows the PATCH reply merging the sent question_type into this row while name and position keep
// their seeded values.
constexpr const char* kOneQuestion = R"({"seed": {"/api/public/quizzes/42/questions": [
    {"id": 7, "position": 0, "name": "Old"}]}})";

// The five accepted question types, in the order the error message lists them. They are spliced
// into every "invalid question type" expectation, so a change to the accepted set or its order is
// made here once.
const std::string kTypes =
    "single_text_choice, single_image_choice, multi_text_choice, multi_image_choice, free_text";
const std::string kMaxAttempts =
    "Error: --max-attempts must be >= 1 (number of attempts allowed; there is no unlimited "
    "sentinel); got ";

// Cases for list, get, remove, reorder and appears-in. Argument-count and unknown-flag errors exit
// 2; validation and API errors exit 1. Query parameters are sent in page, per_page, q order, and
// ListQueryAndJQ still gets both seeded names back, so it only checks that q is forwarded. IDs are
// percent-encoded into single path segments: "4 2" becomes 4%202 and "7/8" becomes 7%2F8. On
// remove, --lang becomes ?language=fr and the message names only that locale's translations.
const CommandCase kReads[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"quizzes", "questions", "list", "42"},
     .script = kSeeded,
     .out = Exact("ID  POSITION  NAME     QUESTION_TYPE       TITLE\n"
                  "7   0         Founded  single_text_choice  [en] Founded [fr] Fondation\n"
                  "8   1         River    free_text           -\n"),
     .requests = {"GET /api/public/quizzes/42/questions"}},
    {.name = "ListQueryAndJQ",
     .args = {"quizzes", "questions", "list", "42", "--page", "1", "--per-page", "10", "--q",
              "river", "--jq", ".[].name"},
     .script = kSeeded,
     .out = Exact("\"Founded\"\n\"River\"\n"),
     .requests = {"GET /api/public/quizzes/42/questions?page=1&per_page=10&q=river"}},
    {.name = "ListJSON",
     .args = {"quizzes", "questions", "list", "42", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 7,\n"
                  "      \"max_attempts\": 1,\n"
                  "      \"name\": \"Founded\",\n"
                  "      \"position\": 0,\n"
                  "      \"question_type\": \"single_text_choice\",\n"
                  "      \"title\": {\n"
                  "        \"en\": \"Founded\",\n"
                  "        \"fr\": \"Fondation\"\n"
                  "      }\n"
                  "    },\n"
                  "    {\n"
                  "      \"id\": 8,\n"
                  "      \"name\": \"River\",\n"
                  "      \"position\": 1,\n"
                  "      \"question_type\": \"free_text\"\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": {\n"
                  "    \"page\": 1,\n"
                  "    \"pages\": 1,\n"
                  "    \"per_page\": 25,\n"
                  "    \"count\": 2\n"
                  "  }\n"
                  "}\n"),
     .requests = {"GET /api/public/quizzes/42/questions"}},
    {.name = "ListHasNoSortFlags",
     .args = {"quizzes", "questions", "list", "42", "--sort-field", "name"},
     .status = 2,
     .err = Exact("Error: unknown flag: --sort-field\n")},
    {.name = "ListNeedsQuizID",
     .args = {"quizzes", "questions", "list"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- get ----
    {.name = "GetJSONPlucked",
     .args = {"quizzes", "questions", "get", "42", "7", "--lang", "fr", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 7,\n"
                  "    \"max_attempts\": 1,\n"
                  "    \"name\": \"Founded\",\n"
                  "    \"position\": 0,\n"
                  "    \"question_type\": \"single_text_choice\",\n"
                  "    \"title\": \"Fondation\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/quizzes/42/questions/7"}},
    {.name = "GetHuman",
     .args = {"quizzes", "questions", "get", "42", "7"},
     .script = kSeeded,
     .out = Exact("id:             7\n"
                  "max_attempts:   1\n"
                  "name:           Founded\n"
                  "position:       0\n"
                  "question_type:  single_text_choice\n"
                  "title:\n"
                  "  en: Founded\n"
                  "  fr: Fondation\n"),
     .requests = {"GET /api/public/quizzes/42/questions/7"}},
    {.name = "GetIDsEscaped",
     .args = {"quizzes", "questions", "get", "4 2", "7/8"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/quizzes/4%202/questions/7%2F8"}},
    {.name = "GetOneID",
     .args = {"quizzes", "questions", "get", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},

    // ---- remove ----
    {.name = "RemoveHuman",
     .args = {"quizzes", "questions", "remove", "42", "7"},
     .script = kSeeded,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE /api/public/quizzes/42/questions/7"}},
    {.name = "RemoveJSON",
     .args = {"quizzes", "questions", "remove", "42", "7", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"7\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE /api/public/quizzes/42/questions/7"}},
    {.name = "RemoveOneLocaleHuman",
     .args = {"quizzes", "questions", "remove", "42", "7", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Removed fr translations from question 7.\n"),
     .requests = {"DELETE /api/public/quizzes/42/questions/7?language=fr"}},
    {.name = "RemoveOneLocaleQuiet",
     .args = {"quizzes", "questions", "remove", "42", "7", "--lang", "fr", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"7\",\n  \"language\": \"fr\"\n}\n"),
     .requests = {"DELETE /api/public/quizzes/42/questions/7?language=fr"}},
    {.name = "RemoveUnsupportedLang",
     .args = {"quizzes", "questions", "remove", "42", "7", "--lang", "fr-FR"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"fr-FR\".")},

    // ---- reorder ----
    {.name = "ReorderFromZero",
     .args = {"quizzes", "questions", "reorder", "42", "8", "7", "9"},
     .script = kSeeded,
     .out = Exact("Reordered.\n"),
     .requests = {"POST /api/public/quizzes/42/questions/update_positions "
                  R"({"positions":[{"id":8,"position":0},{"id":7,"position":1},)"
                  R"({"id":9,"position":2}]})"}},
    {.name = "ReorderOneIDJSON",
     .args = {"quizzes", "questions", "reorder", "42", "+7", "--json"},
     .out = Exact("{\n  \"data\": {\n    \"ids\": [\n      \"+7\"\n    ],\n"
                  "    \"reordered\": true\n  },\n  \"meta\": null\n}\n"),
     .requests = {"POST /api/public/quizzes/42/questions/update_positions "
                  R"({"positions":[{"id":7,"position":0}]})"}},
    {.name = "ReorderDuplicate",
     .args = {"quizzes", "questions", "reorder", "42", "7", "7"},
     .status = 1,
     .err = Exact("Error: duplicate question id \"7\" in reorder list: each id may appear only "
                  "once\n")},
    {.name = "ReorderNotAnInteger",
     .args = {"quizzes", "questions", "reorder", "42", "7", "0x8"},
     .status = 1,
     .err = Exact("Error: invalid question id \"0x8\": must be an integer\n")},
    {.name = "ReorderNeedsAQuestion",
     .args = {"quizzes", "questions", "reorder", "42"},
     .status = 2,
     .err = Exact("Error: requires at least 2 arg(s), only received 1\n")},

    // ---- appears-in ----
    {.name = "AppearsInJSON",
     .args = {"quizzes", "questions", "appears-in", "42", "7", "--json"},
     .script = R"({"routes": [{"method": "GET",
                  "path": "/api/public/quizzes/42/questions/7/appears_in",
                  "reply": {"json": {"quiz": {"id": 42}, "screens": []}}}]})",
     .out = Exact("{\n  \"data\": {\n    \"quiz\": {\n      \"id\": 42\n    },\n"
                  "    \"screens\": []\n  },\n  \"meta\": null\n}\n"),
     .requests = {"GET /api/public/quizzes/42/questions/7/appears_in"}},
    {.name = "AppearsInThreeIDs",
     .args = {"quizzes", "questions", "appears-in", "42", "7", "8"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 3\n")},

    {.name = "BareGroupPrintsHelp",
     .args = {"quizzes", "questions"},
     .out = Prefix("Manage a quiz's questions\n\nUsage:\n  trovik quizzes questions [flags]\n")},
};

// Reorder numbers positions from zero in argument order: "8 7 9" sends 8→0, 7→1, 9→2. "+7" is
// parsed as integer 7 in the body, while the --json reply echoes the raw string "+7". A hex form
// like "0x8" is refused as not an integer, and a repeated id is refused before any request. The
// quiz id counts toward the at-least-2 argument rule.
class QuizQuestionsReads : public ::testing::TestWithParam<CommandCase> {};
// Each kReads entry runs as one instance of this test through the shared RunCommandCase runner.
TEST_P(QuizQuestionsReads, Run) { RunCommandCase(GetParam()); }
// CaseName() is the gtest name generator for the instances, so each case's .name must stay unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, QuizQuestionsReads, ::testing::ValuesIn(kReads), CaseName());

// Bodies for add. Keys appear in alphabetical order. Translated fields are wrapped as {lang:
// text}, and title falls back to --name when it is not given or is empty (EmptyTextsLeftOut:
// --title "" still sends {"en":"Q"}). --name is sent untrimmed (" Q1 "). Media ids of 0 or below
// become null (0→null, -2→null), while 11 and 12 pass through. Position is sent as given, even -4.
// Without --lang the account is read first (kAccountRead) to settle the language; with --lang it
// is not.
const CommandCase kAdd[] = {
    // ---- bodies ----
    {.name = "MinimalTitleFromName",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q1", "--question-type", "free_text",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAccountRead,
                  R"(POST /api/public/quizzes/42/questions {"name":"Q1",)"
                  R"("question_type":"free_text","title":{"en":"Q1"}})"}},
    {.name = "EveryFlag",
     .args = {"quizzes", "questions", "add", "42", "--name", " Q1 ", "--question-type",
              "single_image_choice", "--title", "Which tower?", "--question", "Pick the tower",
              "--correct-text", "Yes", "--incorrect-text", "No", "--max-attempts", "3",
              "--position", "0", "--correct-image-media-item-id", "0",
              "--incorrect-image-media-item-id", "11", "--correct-audio-media-item-id", "-2",
              "--incorrect-audio-media-item-id", "12", "--lang", "fr", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/quizzes/42/questions {"correct_audio_media_item_id":null,)"
                  R"("correct_image_media_item_id":null,"correct_text":{"fr":"Yes"},)"
                  R"("incorrect_audio_media_item_id":12,"incorrect_image_media_item_id":11,)"
                  R"("incorrect_text":{"fr":"No"},"max_attempts":3,"name":" Q1 ","position":0,)"
                  R"("question":{"fr":"Pick the tower"},"question_type":"single_image_choice",)"
                  R"("title":{"fr":"Which tower?"}})"}},
    // Empty texts are left out on add; the server names what it misses.
    {.name = "EmptyTextsLeftOut",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type",
              "multi_text_choice", "--title", "", "--question", "", "--correct-text", "",
              "--incorrect-text", "", "--position", "-4", "--lang", "en", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/quizzes/42/questions {"name":"Q","position":-4,)"
                  R"("question_type":"multi_text_choice","title":{"en":"Q"}})"}},
    // A translated flag beside --name silences the --lang warning.
    {.name = "QuestionTextSilencesNameWarning",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type",
              "single_text_choice", "--question", "Quand ?", "--lang", "fr", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/quizzes/42/questions {"name":"Q",)"
                  R"("question":{"fr":"Quand ?"},"question_type":"single_text_choice",)"
                  R"("title":{"fr":"Q"}})"}},
    {.name = "Human",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type",
              "free_text", "--max-attempts", "1", "--question", "Which river?", "--lang", "en"},
     .out = Exact("id:             1\n"
                  "max_attempts:   1\n"
                  "name:           Q\n"
                  "position:       1\n"
                  "question_type:  free_text\n"
                  "question:\n"
                  "  en: Which river?\n"
                  "title:\n"
                  "  en: Q\n"),
     .requests = {R"(POST /api/public/quizzes/42/questions {"max_attempts":1,"name":"Q",)"
                  R"("question":{"en":"Which river?"},"question_type":"free_text",)"
                  R"("title":{"en":"Q"}})"}},
    {.name = "JSON",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type",
              "single_text_choice", "--title", "Which year?", "--position", "0", "--json"},
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 1,\n"
                  "    \"name\": \"Q\",\n"
                  "    \"position\": 0,\n"
                  "    \"question_type\": \"single_text_choice\",\n"
                  "    \"title\": {\n"
                  "      \"en\": \"Which year?\"\n"
                  "    }\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {kAccountRead, R"(POST /api/public/quizzes/42/questions {"name":"Q",)"
                  R"("position":0,"question_type":"single_text_choice",)"
                  R"("title":{"en":"Which year?"}})"}},
    {.name = "ServerRefusalPassedOn",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type", "free_text",
              "--lang", "en", "--json"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/quizzes/42/questions",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "question can't be blank"}]}}}]})",
     .status = 1,
     .err = Exact(kNameWarning +
                  "{\"error\":\"API error 422: question can't be blank\",\"errors\":[{\"code\":"
                  "422,\"message\":\"question can't be blank\"}],\"status_code\":422}\n"),
     .requests = {R"(POST /api/public/quizzes/42/questions {"name":"Q",)"
                  R"("question_type":"free_text","title":{"en":"Q"}})"}},

    // ---- checks, in order; nothing is sent ----
    {.name = "BothRequiredMissing",
     .args = {"quizzes", "questions", "add", "42", "--title", "T"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"name\", \"question-type\" not set\n")},
    {.name = "TypeMissingJSON",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"required flag(s) \\\"question-type\\\" not set\"}\n")},
    // The required flags are looked at after the root's start-up, which checks --lang first.
    {.name = "RequiredAfterStartUp",
     .args = {"quizzes", "questions", "add", "42", "--lang", "xx"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"xx\".")},
    {.name = "ArgCountBeforeRequired",
     .args = {"quizzes", "questions", "add"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "BlankNameFirst",
     .args = {"quizzes", "questions", "add", "42", "--name", " \t", "--question-type", "",
              "--max-attempts", "0"},
     .status = 1,
     .err = Exact("Error: --name must not be empty\n")},
    {.name = "BlankType",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type", "  ",
              "--max-attempts", "0"},
     .status = 1,
     .err = Exact("Error: --question-type must not be empty\n")},
    {.name = "TypeCaseMatters",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type", "Free_Text",
              "--max-attempts", "0"},
     .status = 1,
     .err = Exact("Error: invalid question type \"Free_Text\" (valid: " + kTypes + ")\n")},
    {.name = "TypeNotTrimmed",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type",
              " free_text"},
     .status = 1,
     .err = Exact("Error: invalid question type \" free_text\" (valid: " + kTypes + ")\n")},
    {.name = "MaxAttemptsZero",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type", "free_text",
              "--max-attempts", "0"},
     .status = 1,
     .err = Exact(kMaxAttempts + "0\n")},
    {.name = "MaxAttemptsNegativeJSON",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type", "free_text",
              "--max-attempts=-5", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"--max-attempts must be \\u003e= 1 (number of attempts allowed; there is "
                  "no unlimited sentinel); got -5\"}\n")},
    {.name = "MaxAttemptsNotANumber",
     .args = {"quizzes", "questions", "add", "42", "--name", "Q", "--question-type", "free_text",
              "--max-attempts", "1.5"},
     .status = 2,
     .err = Exact("Error: invalid argument \"1.5\" for \"--max-attempts\" flag: parsing \"1.5\": "
                  "invalid syntax\n")},
};

// The add checks run in this order: argument count (exit 2); the root's --lang check; the required
// flags, listed together; blank --name after trimming " \t"; blank --question-type; an exact,
// case-sensitive and untrimmed type match against kTypes; then --max-attempts >= 1. Each check is
// shown winning over later ones; BlankNameFirst, for example, also carries an empty type and max
// 0. A non-integer "1.5" fails at flag parsing with exit 2. In --json mode errors go to stderr as
// a JSON object.
class QuizQuestionsAdd : public ::testing::TestWithParam<CommandCase> {};
// Runs each kAdd case through the same runner as the read cases.
TEST_P(QuizQuestionsAdd, Run) { RunCommandCase(GetParam()); }
// A separate suite from the reads, so add cases can reuse names such as "Human" and "JSON" without
// clashing.
INSTANTIATE_TEST_SUITE_P(Cases, QuizQuestionsAdd, ::testing::ValuesIn(kAdd), CaseName());

// Update differs from add in several ways. Given empty texts are sent as {"lang":""} instead of
// being left out, and --title "" does not fall back to the name. --max-attempts 1 is sent even
// though it matches the example row, so a flag is sent because it was given, not because it
// changed. Media id 0 or a negative id sends null, which clears that feedback. Without --lang, the
// account's default_content_language ("nl" here) keys every translated field.
const CommandCase kUpdate[] = {
    {.name = "EmptyQuestionUnderLang",
     .args = {"quizzes", "questions", "update", "42", "7", "--question", "", "--lang", "fr",
              "--jq", ".question"},
     .script = kOneQuestion,
     .out = Exact("{\"fr\":\"\"}\n"),
     .requests = {R"(PATCH /api/public/quizzes/42/questions/7 {"question":{"fr":""}})"}},
    {.name = "ClearAudioFeedback",
     .args = {"quizzes", "questions", "update", "42", "7", "--correct-audio-media-item-id", "0",
              "--lang", "en", "--jq", ".id"},
     .script = kOneQuestion,
     .out = Exact("7\n"),
     .requests = {R"(PATCH /api/public/quizzes/42/questions/7 )"
                  R"({"correct_audio_media_item_id":null})"}},
    {.name = "MaxAttemptsDefaultValueIsSent",
     .args = {"quizzes", "questions", "update", "42", "7", "--max-attempts", "1", "--lang", "en",
              "--jq", ".max_attempts"},
     .script = kOneQuestion,
     .out = Exact("1\n"),
     .requests = {R"(PATCH /api/public/quizzes/42/questions/7 {"max_attempts":1})"}},
    {.name = "EveryFlagUnderAccountLanguage",
     .args = {"quizzes", "questions", "update", "42", "7", "--name", " N ", "--question-type",
              "multi_image_choice", "--title", "", "--question", "Q?", "--correct-text", "C",
              "--incorrect-text", "", "--max-attempts", "2", "--position", "-1",
              "--correct-image-media-item-id", "21", "--incorrect-image-media-item-id", "0",
              "--correct-audio-media-item-id", "23", "--incorrect-audio-media-item-id", "-24",
              "--jq", ".id"},
     .script = R"({"account": {"id": 1, "settings": {"default_content_language": "nl"}},
                  "seed": {"/api/public/quizzes/42/questions": [{"id": 7}]}})",
     .out = Exact("7\n"),
     .requests = {kAccountRead,
                  R"(PATCH /api/public/quizzes/42/questions/7 )"
                  R"({"correct_audio_media_item_id":23,"correct_image_media_item_id":21,)"
                  R"("correct_text":{"nl":"C"},"incorrect_audio_media_item_id":null,)"
                  R"("incorrect_image_media_item_id":null,"incorrect_text":{"nl":""},)"
                  R"("max_attempts":2,"name":" N ","position":-1,"question":{"nl":"Q?"},)"
                  R"("question_type":"multi_image_choice","title":{"nl":""}})"}},
    {.name = "Human",
     .args = {"quizzes", "questions", "update", "42", "7", "--question-type", "free_text",
              "--lang", "en"},
     .script = kOneQuestion,
     .out = Exact("id:             7\n"
                  "name:           Old\n"
                  "position:       0\n"
                  "question_type:  free_text\n"),
     .requests = {R"(PATCH /api/public/quizzes/42/questions/7 {"question_type":"free_text"})"}},

    // ---- checks, in order ----
    {.name = "BlankTypeFirst",
     .args = {"quizzes", "questions", "update", "42", "7", "--question-type", " ",
              "--max-attempts", "0", "--name", ""},
     .status = 1,
     .err = Exact("Error: --question-type must not be empty\n")},
    {.name = "BadTypeBeforeMaxAttempts",
     .args = {"quizzes", "questions", "update", "42", "7", "--question-type", "essay",
              "--max-attempts", "0"},
     .status = 1,
     .err = Exact("Error: invalid question type \"essay\" (valid: " + kTypes + ")\n")},
    {.name = "MaxAttemptsBeforeBlankName",
     .args = {"quizzes", "questions", "update", "42", "7", "--max-attempts", "0", "--name", " "},
     .status = 1,
     .err = Exact(kMaxAttempts + "0\n")},
    // The name is checked after the content language is settled.
    {.name = "BlankNameAfterAccountRead",
     .args = {"quizzes", "questions", "update", "42", "7", "--name", "   "},
     .status = 1,
     .err = Exact("Error: --name must not be empty\n"),
     .requests = {kAccountRead}},
    {.name = "EmptyNameUnderLang",
     .args = {"quizzes", "questions", "update", "42", "7", "--name", "", "--lang", "en"},
     .status = 1,
     .err = Exact(kNameWarning + "Error: --name must not be empty\n")},
    {.name = "NothingGiven",
     .args = {"quizzes", "questions", "update", "42", "7"},
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --name)\n"),
     .requests = {kAccountRead}},
    {.name = "NameAndTypeNotRequired",
     .args = {"quizzes", "questions", "update", "42", "7", "--position", "2", "--lang", "en",
              "--jq", ".position"},
     .script = kOneQuestion,
     .out = Exact("2\n"),
     .requests = {R"(PATCH /api/public/quizzes/42/questions/7 {"position":2})"}},
    {.name = "OneID",
     .args = {"quizzes", "questions", "update", "42", "--name", "N"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},
};

// Update checks run in this order: blank type, unknown type, max-attempts, then the account read
// that settles the language, then blank name, then "no fields". That is why
// BlankNameAfterAccountRead and NothingGiven both expect kAccountRead even though they fail. Name
// and type are optional here, unlike on add.
class QuizQuestionsUpdate : public ::testing::TestWithParam<CommandCase> {};
// Runs each kUpdate case through the shared runner.
TEST_P(QuizQuestionsUpdate, Run) { RunCommandCase(GetParam()); }
// Its own suite, so update case names may repeat those used in the add and read suites.
INSTANTIATE_TEST_SUITE_P(Cases, QuizQuestionsUpdate, ::testing::ValuesIn(kUpdate), CaseName());

}  // namespace quizzes_questions_cases
}  // namespace
}  // namespace trovik::testing
