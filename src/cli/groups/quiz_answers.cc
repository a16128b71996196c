// The answers of a quiz question: list, get, add, update, remove, reorder, appears-in. Every
// command takes the quiz ID and the question ID first.
//
// Which fields an answer needs depends on its question's type (a text, or an image media item),
// and the server decides: add and update check nothing themselves.
#include <string>

#include "api/families.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/quizzes.h"
#include "cli/list_flags.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// Add sends "correct" on every run and the text only when not empty; update sends each flag
// given.
constexpr FlagRow kAnswerRows[] = {
    {.flag = "answer-text",
     .help = "Answer text (TranslatedString; required for text questions)",
     .update_help = "New answer text (TranslatedString)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "correct",
     .kind = RowKind::kBool,
     .help = "Mark this answer as correct (default: false)",
     .update_help = "Whether this answer is correct (pass --correct=false to mark incorrect)",
     .create = OnCreate::kAlways},
    {.flag = "answer-media-item-id",
     .kind = RowKind::kInt,
     .help = "Image media item for image-choice answers (must be an image media item)",
     .update_help = "Image media item for image-choice answers (must be an image media item; "
                    "pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "position",
     .kind = RowKind::kInt,
     .help = "Position within the question (0-based; omit to append to the end)",
     .update_help = "Position within the question (0-based)"},
};
// One table serves both add and update, so both verbs declare the same four flags. On add,
// --correct is sent on every run, so an answer given without it goes out with the flag's default,
// which the help states as false. --answer-text is sent only when not empty.
const FlagTable kAnswerFlags({kAnswerRows});

// Built by the generic create builder from the family's ops, with the verb renamed to "add".
// resolve_language is set because --answer-text is a TranslatedString row whose value is keyed by
// a content language.
CommandPtr NewAnswersAddCmd(RunState& run, const CommandFamily& family) {
  // The long help states which fields each question type needs, but nothing here enforces it. An
  // add that has neither --answer-text nor --answer-media-item-id still reaches the server.
  return NewFamilyCreateCmd(
      run, family,
      {.use = "add",
       .short_help = "Add an answer to a question",
       .long_help =
           "Add an answer to a question.\n\n"
           "Text questions (single_text_choice, multi_text_choice, free_text) require "
           "--answer-text. Image questions (single_image_choice, multi_image_choice) require "
           "--answer-media-item-id pointing at an image media item. Mark the right answer (or "
           "answers) with --correct; an answer is incorrect by default.",
       .example = "  # The right answer of a text question\n"
                  "  trovik quizzes questions answers add 42 7 --answer-text \"1205\" "
                  "--correct\n\n"
                  "  # A distractor (incorrect by default)\n"
                  "  trovik quizzes questions answers add 42 7 --answer-text \"1410\"\n\n"
                  "  # An answer of an image question\n"
                  "  trovik quizzes questions answers add 42 8 --answer-media-item-id 312 "
                  "--correct"},
      kAnswerFlags, {.resolve_language = true});
}

// Update keeps the builder's default verb name. The error for an update given no field is built
// with --correct as the flag it names, and the language is resolved for the translated text as in
// add.
CommandPtr NewAnswersUpdateCmd(RunState& run, const CommandFamily& family) {
  // The examples pass three IDs in family order: quiz 42, question 7, then answer 13.
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update an answer",
       .example = "  # Mark an answer correct\n"
                  "  trovik quizzes questions answers update 42 7 13 --correct\n\n"
                  "  # Mark it incorrect\n"
                  "  trovik quizzes questions answers update 42 7 13 --correct=false\n\n"
                  "  # Its French text\n"
                  "  trovik quizzes questions answers update 42 7 13 --lang fr --answer-text "
                  "\"En 1205\""},
      kAnswerFlags, {.nothing = NoFieldsToUpdate("--correct"), .resolve_language = true});
}

}  // namespace

// The two parents come before the item, so every command reads its positional IDs as quiz,
// question, then answer. For example, "get 42 7 13" means quiz 42, question 7, answer 13.
// Completion is wired only to quiz IDs.
CommandPtr NewQuizAnswersCmd(RunState& run) {
  // The remove spec sets its verb to "remove" here, while add is named in its own builder above.
  // The reorder help assigns positions from 0 in the order given, so "reorder 42 7 15 13 14" puts
  // answer 15 at 0, 13 at 1 and 14 at 2.
  const CommandFamily answers = {
      .noun = "answer",
      .parents = {{.name = "quiz-id"}, {.name = "question-id"}},
      .item = "answer-id",
      .ops = api::QuizAnswerOps(),
      .complete = CompleteQuizIDs,
      .group = {.use = "answers",
                .short_help = "Manage a quiz question's answers",
                .example = "  # List the answers of question 7 of quiz 42\n"
                           "  trovik quizzes questions answers list 42 7\n\n"
                           "  # Add the right answer and a distractor\n"
                           "  trovik quizzes questions answers add 42 7 --answer-text \"1205\" "
                           "--correct\n"
                           "  trovik quizzes questions answers add 42 7 --answer-text \"1410\""},
      .list = {.spec = {.short_help = "List answers for a question",
                        .example = "  # List the answers of question 7 of quiz 42\n"
                                   "  trovik quizzes questions answers list 42 7\n\n"
                                   "  # Only the right ones\n"
                                   "  trovik quizzes questions answers list 42 7 --jq "
                                   "'.[] | select(.correct)'"},
               .query = ListQuery().Paging().Search("Search query (matches answer_text)"),
               .columns = {"id", "position", "correct", "answer_text"}},
      .get = {.short_help = "Get a single answer",
              .example = "  trovik quizzes questions answers get 42 7 13"},
      .remove = {.spec = {.use = "remove",
                          .short_help = "Remove an answer (or just one of its translation locales)",
                          .example = "  # Remove an answer\n"
                                     "  trovik quizzes questions answers remove 42 7 13\n\n"
                                     "  # Remove only its French translations\n"
                                     "  trovik quizzes questions answers remove 42 7 13 --lang "
                                     "fr"}},
      .reorder = {.spec = {.short_help = "Reorder answers within a question",
                           .long_help = "Reorder answers within a question.\n\n"
                                        "List the answer IDs in the wanted order; positions are "
                                        "assigned from 0.",
                           .example = "  # Put answer 15 first, then 13, then 14\n"
                                      "  trovik quizzes questions answers reorder 42 7 15 13 "
                                      "14"}},
      .appears_in = {.short_help = "Show every place an answer is referenced",
                     .example = "  # Show the parent quiz and the screens that reference answer "
                                "13\n"
                                "  trovik quizzes questions answers appears-in 42 7 13"},
  };
  // Only add and update are built by hand and passed as writes. list, get, remove, reorder and
  // appears-in are described only by the specs in answers.
  return NewFamilyGroup(run, answers,
                        {.writes = Commands(NewAnswersAddCmd(run, answers),
                                            NewAnswersUpdateCmd(run, answers))});
}

}  // namespace trovik::cli
