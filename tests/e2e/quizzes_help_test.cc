// The help of every quizzes command: its use line, its first line and exactly its own flags with
// their help texts.
#include <gtest/gtest.h>

#include <string>

#include "support/help_check.h"

namespace trovik::testing {
namespace {
namespace quizzes_help_cases {

// Checks the help of every quizzes command through a table of HelpCase entries handed to
// RunHelpCase. An entry gives the command path, the expected use line, the short help text, the
// flags as pairs of flag-with-type and help text, and snippets in contains that the help must
// include. Adding, renaming or rewording a flag on any of these commands means editing its entry
// here. kPage and kPerPage are the paging flags shared by the three list commands.
const std::pair<std::string, std::string> kPage = {"--page int", "Page number"};
// Each pair holds the flag with its value type, then its exact help text. A default is appended to
// that text, as --max-attempts shows with (default 1).
const std::pair<std::string, std::string> kPerPage = {"--per-page int", "Results per page"};

// The twelve flags that add and update of a question share.
const std::vector<std::pair<std::string, std::string>> kQuestionFlags = {
    {"--name string", "Question name (internal label, not shown to end users)"},
    {"--question-type string",
     "Question type (one of: single_text_choice, single_image_choice, multi_text_choice, "
     "multi_image_choice, free_text)"},
    {"--title string", "Question title (TranslatedString; defaults to --name on add)"},
    {"--question string",
     "Question prompt text (TranslatedString; required by the server on the primary language)"},
    {"--correct-text string",
     "Feedback shown when answered correctly (TranslatedString; required by the server on the "
     "primary language)"},
    {"--incorrect-text string",
     "Feedback shown when answered incorrectly (TranslatedString; required by the server on the "
     "primary language)"},
    {"--max-attempts int",
     "Number of attempts allowed, >= 1 (server default: 1; there is no unlimited sentinel — 0 "
     "would be a question nobody can attempt) (default 1)"},
    {"--position int",
     "Position within the quiz (0-based; omit to append to the end). Use 'questions reorder' to "
     "bulk-reorder."},
    {"--correct-image-media-item-id int",
     "Image media item shown as correct-answer feedback (must be an image media item; on update, "
     "pass 0 to clear)"},
    {"--incorrect-image-media-item-id int",
     "Image media item shown as incorrect-answer feedback (must be an image media item; on "
     "update, pass 0 to clear)"},
    {"--correct-audio-media-item-id int",
     "Audio media item played as correct-answer feedback (must be an audio media item; on "
     "update, pass 0 to clear)"},
    {"--incorrect-audio-media-item-id int",
     "Audio media item played as incorrect-answer feedback (must be an audio media item; on "
     "update, pass 0 to clear)"},
};

// short_help may span paragraphs joined by blank lines, as for questions add, and must match in
// full, including the tree drawn for quizzes. The contains entries cover example lines and
// subcommand rows, and a row's padding, as in "list        List quizzes", is part of the match. A
// boolean flag such as --correct is written without a type. On answers update, the media flag's
// "pass 0 to clear" matches the null that the answers tests expect for 0.
const HelpCase kHelp[] = {
    // ---- quizzes ----
    {.args = {"quizzes"},
     .use = "trovik quizzes [flags]",
     .short_help =
         "Manage quizzes, their questions, and each question's answers.\n\n"
         "  quiz                trovik quizzes ...\n"
         "  └── question        trovik quizzes questions ...\n"
         "      └── answer      trovik quizzes questions answers ...\n\n"
         "A quiz is surfaced in an app by a quiz_question / quiz_score story section on a "
         "screen;\nrun 'trovik quizzes appears-in <id>' to find the screens that embed it.",
     .contains = {"list        List quizzes\n", "questions   Manage a quiz's questions\n",
                  "trovik quizzes questions answers add 42 7 --answer-text \"1205\" --correct"}},
    {.args = {"quizzes", "list"},
     .use = "trovik quizzes list [flags]",
     .short_help = "List quizzes",
     .flags = {kPage,
               kPerPage,
               {"--q string", "Search query (matches name)"},
               {"--sort-field string", "Field to sort by (one of: id, name, created_at, updated_at)"},
               {"--sort-direction string", "Sort direction (asc / desc)"}}},
    {.args = {"quizzes", "get"}, .use = "trovik quizzes get <id> [flags]",
     .short_help = "Get a quiz by ID"},
    {.args = {"quizzes", "create"},
     .use = "trovik quizzes create [flags]",
     .short_help = "Create a quiz",
     .flags = {{"--name string",
                "Quiz name (defaults to --title if omitted; plain label, not a slug)"},
               {"--title string", "Quiz title (defaults to --name if omitted)"},
               {"--short-title string", "Quiz short title (defaults to --title if omitted)"},
               {"--primary-language string",
                "Primary language for the new quiz (defaults to --lang, which itself defaults to "
                "the account's 'settings.default_content_language'). Drives which locale required "
                "translated fields are validated against on the server."}}},
    {.args = {"quizzes", "update"},
     .use = "trovik quizzes update <id> [flags]",
     .short_help = "Update a quiz",
     .flags = {{"--name string", "New quiz name"},
               {"--title string", "New quiz title"},
               {"--short-title string", "New quiz short title"},
               {"--primary-language string",
                "Change the primary language (e.g. en, fr; see 'trovik config languages'). "
                "Existing translation records are preserved."}},
     .contains = {"unless\n  # the French title and short_title are already filled in"}},
    {.args = {"quizzes", "delete"},
     .use = "trovik quizzes delete <id> [flags]",
     .short_help = "Delete a quiz (or just one of its translation locales)"},
    {.args = {"quizzes", "appears-in"},
     .use = "trovik quizzes appears-in <id> [flags]",
     .short_help = "Show every place this quiz is referenced",
     .contains = {"trovik quizzes appears-in 42 --jq '.collections'",
                  "trovik quizzes appears-in 42 --jq '.screens | length'"}},

    // ---- questions ----
    {.args = {"quizzes", "questions"},
     .use = "trovik quizzes questions [flags]",
     .short_help = "Manage a quiz's questions",
     .contains = {"answers     Manage a quiz question's answers\n"}},
    {.args = {"quizzes", "questions", "list"},
     .use = "trovik quizzes questions list <quiz-id> [flags]",
     .short_help = "List questions for a quiz",
     .flags = {kPage, kPerPage, {"--q string", "Search query (matches name)"}}},
    {.args = {"quizzes", "questions", "get"},
     .use = "trovik quizzes questions get <quiz-id> <question-id> [flags]",
     .short_help = "Get a single quiz question"},
    {.args = {"quizzes", "questions", "add"},
     .use = "trovik quizzes questions add <quiz-id> [flags]",
     .short_help =
         "Add a question to a quiz.\n\n"
         "The server requires the title, question, correct_text and incorrect_text translated "
         "fields on the quiz's primary language. --title defaults to --name when omitted; "
         "--question, --correct-text and --incorrect-text must be passed explicitly, since a "
         "create missing any of them is rejected with a 422 listing the blank fields.\n\n"
         "For an image question (single_image_choice or multi_image_choice) the image of each "
         "answer lives on the answer ('quizzes questions answers add --answer-media-item-id'). "
         "The four media flags here are the optional feedback shown after the question is "
         "answered: a correct and an incorrect image, a correct and an incorrect audio. Each "
         "must reference a media item of the matching kind (image or audio), or the server "
         "answers 422.",
     .flags = kQuestionFlags,
     .contains = {"--correct-image-media-item-id 310 --incorrect-image-media-item-id 311",
                  "--question-type free_text", "--max-attempts 3 --position 0"}},
    {.args = {"quizzes", "questions", "update"},
     .use = "trovik quizzes questions update <quiz-id> <question-id> [flags]",
     .short_help = "Update a quiz question",
     .flags = kQuestionFlags},
    {.args = {"quizzes", "questions", "remove"},
     .use = "trovik quizzes questions remove <quiz-id> <question-id> [flags]",
     .short_help = "Remove a quiz question (or just one of its translation locales)"},
    {.args = {"quizzes", "questions", "reorder"},
     .use = "trovik quizzes questions reorder <quiz-id> <question-id>... [flags]",
     .short_help = "Reorder questions within a quiz.\n\n"
                   "List the question IDs in the wanted order; positions are assigned from 0."},
    {.args = {"quizzes", "questions", "appears-in"},
     .use = "trovik quizzes questions appears-in <quiz-id> <question-id> [flags]",
     .short_help = "Show every place a quiz question is referenced",
     .contains = {"--jq '.screens'"}},

    // ---- answers ----
    {.args = {"quizzes", "questions", "answers"},
     .use = "trovik quizzes questions answers [flags]",
     .short_help = "Manage a quiz question's answers"},
    {.args = {"quizzes", "questions", "answers", "list"},
     .use = "trovik quizzes questions answers list <quiz-id> <question-id> [flags]",
     .short_help = "List answers for a question",
     .flags = {kPage, kPerPage, {"--q string", "Search query (matches answer_text)"}}},
    {.args = {"quizzes", "questions", "answers", "get"},
     .use = "trovik quizzes questions answers get <quiz-id> <question-id> <answer-id> [flags]",
     .short_help = "Get a single answer"},
    {.args = {"quizzes", "questions", "answers", "add"},
     .use = "trovik quizzes questions answers add <quiz-id> <question-id> [flags]",
     .short_help =
         "Add an answer to a question.\n\n"
         "Text questions (single_text_choice, multi_text_choice, free_text) require "
         "--answer-text. Image questions (single_image_choice, multi_image_choice) require "
         "--answer-media-item-id pointing at an image media item. Mark the right answer (or "
         "answers) with --correct; an answer is incorrect by default.",
     .flags = {{"--answer-text string",
                "Answer text (TranslatedString; required for text questions)"},
               {"--correct", "Mark this answer as correct (default: false)"},
               {"--answer-media-item-id int",
                "Image media item for image-choice answers (must be an image media item)"},
               {"--position int",
                "Position within the question (0-based; omit to append to the end)"}},
     .contains = {"# A distractor (incorrect by default)", "--answer-media-item-id 312"}},
    {.args = {"quizzes", "questions", "answers", "update"},
     .use = "trovik quizzes questions answers update <quiz-id> <question-id> <answer-id> [flags]",
     .short_help = "Update an answer",
     .flags = {{"--answer-text string", "New answer text (TranslatedString)"},
               {"--correct",
                "Whether this answer is correct (pass --correct=false to mark incorrect)"},
               {"--answer-media-item-id int",
                "Image media item for image-choice answers (must be an image media item; pass 0 "
                "to clear)"},
               {"--position int", "Position within the question (0-based)"}},
     .contains = {"--correct=false", "--lang fr --answer-text"}},
    {.args = {"quizzes", "questions", "answers", "remove"},
     .use = "trovik quizzes questions answers remove <quiz-id> <question-id> <answer-id> [flags]",
     .short_help = "Remove an answer (or just one of its translation locales)"},
    {.args = {"quizzes", "questions", "answers", "reorder"},
     .use = "trovik quizzes questions answers reorder <quiz-id> <question-id> <answer-id>... "
            "[flags]",
     .short_help = "Reorder answers within a question.\n\n"
                   "List the answer IDs in the wanted order; positions are assigned from 0."},
    {.args = {"quizzes", "questions", "answers", "appears-in"},
     .use = "trovik quizzes questions answers appears-in <quiz-id> <question-id> <answer-id> "
            "[flags]",
     .short_help = "Show every place an answer is referenced"},
};

// Value-parameterized over HelpCase, the help table's own case type, not the CommandCase used by
// the command tests.
class QuizzesHelp : public ::testing::TestWithParam<HelpCase> {};
// Each instance takes one kHelp entry and checks it through RunHelpCase.
TEST_P(QuizzesHelp, Run) { RunHelpCase(GetParam()); }
// Creates one instance per kHelp entry. The names come from HelpCaseName, because these entries
// set no .name field.
INSTANTIATE_TEST_SUITE_P(Cases, QuizzesHelp, ::testing::ValuesIn(kHelp), HelpCaseName());

}  // namespace quizzes_help_cases
}  // namespace
}  // namespace trovik::testing
