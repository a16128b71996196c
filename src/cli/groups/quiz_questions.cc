// The questions of a quiz: list, get, add, update, remove, reorder, appears-in and the answers
// below. Every command takes the quiz ID first.
#include <string>
#include <string_view>

#include "api/families.h"
#include "api/values.h"
#include "base/error.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/quizzes.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The twelve flags of add and update, alike on both. Add sends the name, type and title on every
// run (the title falls back on the name), the other texts only when not empty and the numbers
// when given; update walks every flag given.
constexpr FlagRow kQuestionRows[] = {
    {.flag = "name",
     .help = "Question name (internal label, not shown to end users)",
     .create = OnCreate::kAlways,
     .must_be_set = true},
    {.flag = "question-type",
     .help = "Question type (one of: %s)",
     .create = OnCreate::kAlways,
     .values = api::kQuizQuestionTypes,
     .complete = true,
     .must_be_set = true},
    {.flag = "title",
     .help = "Question title (TranslatedString; defaults to --name on add)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "question",
     .help = "Question prompt text (TranslatedString; required by the server on the primary "
             "language)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "correct-text",
     .help = "Feedback shown when answered correctly (TranslatedString; required by the server "
             "on the primary language)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "incorrect-text",
     .help = "Feedback shown when answered incorrectly (TranslatedString; required by the server "
             "on the primary language)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "max-attempts",
     .kind = RowKind::kInt,
     .def = "1",
     .help = "Number of attempts allowed, >= 1 (server default: 1; there is no unlimited "
             "sentinel — 0 would be a question nobody can attempt)"},
    {.flag = "position",
     .kind = RowKind::kInt,
     .help = "Position within the quiz (0-based; omit to append to the end). Use 'questions "
             "reorder' to bulk-reorder."},
    {.flag = "correct-image-media-item-id",
     .kind = RowKind::kInt,
     .help = "Image media item shown as correct-answer feedback (must be an image media item; "
             "on update, pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "incorrect-image-media-item-id",
     .kind = RowKind::kInt,
     .help = "Image media item shown as incorrect-answer feedback (must be an image media item; "
             "on update, pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "correct-audio-media-item-id",
     .kind = RowKind::kInt,
     .help = "Audio media item played as correct-answer feedback (must be an audio media item; "
             "on update, pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "incorrect-audio-media-item-id",
     .kind = RowKind::kInt,
     .help = "Audio media item played as incorrect-answer feedback (must be an audio media item; "
             "on update, pass 0 to clear)",
     .form = BodyForm::kReference},
};
// Both NewQuestionsAddCmd and NewQuestionsUpdateCmd take this one table, so a row added to
// kQuestionRows shows up on add and update together, with the same help, value list and
// completion.
const FlagTable kQuestionFlags({kQuestionRows});

// Checks against api::kQuizQuestionTypes, the same list the --question-type row uses for its help
// text and completion, so what is offered and what is accepted come from one place; ValidateEnum
// adds the "question type" label to its error.
void ValidateQuizQuestionType(std::string_view type) {
  ValidateEnum("question type", type, api::kQuizQuestionTypes);
}

// Only a given --max-attempts is checked: a question nobody may attempt makes no sense, and no
// value means "unlimited".
void ValidateMaxAttempts(const Command& command) {
  // The row gives --max-attempts a default of "1", so reading the number alone could not tell an
  // omitted flag from an explicit 1; Given is asked first so that only a value the user typed is
  // tested.
  const FlagValues f(command);
  // For example --max-attempts 0 is given and 0 < 1, so it throws; --max-attempts 3 passes, and
  // leaving the flag off skips the test entirely.
  if (f.Given("max-attempts") && f.Int("max-attempts") < 1) {
    // The message repeats the rejected number through %d, so a run with --max-attempts -2 ends
    // with "got -2" and the user sees exactly what was read.
    throw Error(text::Sprintf(
        "--max-attempts must be >= 1 (number of attempts allowed; there is no unlimited "
        "sentinel); got %d",
        f.Int("max-attempts")));
  }
}

// Builds add on the family's shared create path: the quiz ID comes first as the family's parent
// argument, kQuestionFlags supplies the body rows, and the options add the not-blank checks on
// name and type, the value checks and content-language resolution.
CommandPtr NewQuestionsAddCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCreateCmd(
      run, family,
      {.use = "add",
       .short_help = "Add a question to a quiz",
       .long_help =
           "Add a question to a quiz.\n\n"
           "The server requires the title, question, correct_text and incorrect_text translated "
           "fields on the quiz's primary language. --title defaults to --name when omitted; "
           "--question, --correct-text and --incorrect-text must be passed explicitly, since a "
           "create missing any of them is rejected with a 422 listing the blank fields.\n\n"
           "For an image question (single_image_choice or multi_image_choice) the image of "
           "each answer lives on the answer ('quizzes questions answers add "
           "--answer-media-item-id'). The four media flags here are the optional feedback shown "
           "after the question is answered: a correct and an incorrect image, a correct and an "
           "incorrect audio. Each must reference a media item of the matching kind (image or "
           "audio), or the server answers 422.",
       .example =
           "  # A text-choice question\n"
           "  trovik quizzes questions add 42 --name \"Founded\" --question-type "
           "single_text_choice \\\n"
           "    --question \"When was the town founded?\" --correct-text \"Right!\" \\\n"
           "    --incorrect-text \"Not quite.\"\n\n"
           "  # An image-choice question with feedback images\n"
           "  trovik quizzes questions add 42 --name \"Which tower?\" --question-type "
           "single_image_choice \\\n"
           "    --question \"Which is the old bell tower?\" --correct-text \"Yes!\" "
           "--incorrect-text \"No.\" \\\n"
           "    --correct-image-media-item-id 310 --incorrect-image-media-item-id 311\n\n"
           "  # A free-text question with three attempts, placed first\n"
           "  trovik quizzes questions add 42 --name \"River\" --question-type free_text \\\n"
           "    --question \"Which river runs through the town?\" --correct-text \"Indeed.\" \\\n"
           "    --incorrect-text \"Try again.\" --max-attempts 3 --position 0"},
      kQuestionFlags,
      {.not_blank = {"name", "question-type"},
       .before =
           [](const Command& command) {
             // The type is checked before the attempt count, so a run with both wrong reports the
             // question type first; each check throws Error and stops the command there.
             ValidateQuizQuestionType(FlagValues(command).Text("question-type"));
             ValidateMaxAttempts(command);
           },
       .resolve_language = true});
}

// Update shares kQuestionFlags with add but sends only the flags given; with none given the family
// answers with the NoFieldsToUpdate message built around "--name".
CommandPtr NewQuestionsUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update a quiz question",
       .example = "  # Rename a question and give it a new prompt\n"
                  "  trovik quizzes questions update 42 7 --name \"Founding year\" \\\n"
                  "    --question \"In which year was the town founded?\"\n\n"
                  "  # Switch to several right answers and allow more attempts\n"
                  "  trovik quizzes questions update 42 7 --question-type multi_text_choice "
                  "--max-attempts 3\n\n"
                  "  # French feedback texts\n"
                  "  trovik quizzes questions update 42 7 --lang fr --correct-text \"Bravo !\" "
                  "\\\n"
                  "    --incorrect-text \"Pas tout à fait.\""},
      kQuestionFlags,
      {.nothing = NoFieldsToUpdate("--name"),
       .before =
           [](const Command& command) {
             const FlagValues f(command);
             // The blank check runs only when --question-type is passed, so an update that leaves
             // the type alone gets through, while an explicit empty type is refused instead of
             // being sent.
             if (f.Given("question-type")) RequireNotBlank("question-type", f.Text("question-type"));
             ValidateQuizQuestionType(f.Text("question-type"));
             // --max-attempts follows the same rule as on add: when given it must be at least 1.
             ValidateMaxAttempts(command);
           },
       .resolve_language = true,
       // A given name is checked once the content language is settled.
       .finish = BodyCheck(RequireSentNameNotBlank)});
}

}  // namespace

// Describes the questions family: the quiz-id parent makes every command take the quiz ID first,
// question-id names the second argument of get, update, remove and appears-in, and
// api::QuizQuestionOps supplies the calls. The list shows id, position, name, question_type and
// title with paging and a name search but no sort flags, and reorder takes question IDs in the
// wanted order, positions counted from 0.
CommandPtr NewQuizQuestionsCmd(RunState& run) {
  const CommandFamily questions = {
      .noun = "question",
      .parents = {{.name = "quiz-id"}},
      .item = "question-id",
      .ops = api::QuizQuestionOps(),
      .complete = CompleteQuizIDs,
      .group = {.use = "questions",
                .short_help = "Manage a quiz's questions",
                .example = "  # List the questions of quiz 42\n"
                           "  trovik quizzes questions list 42\n\n"
                           "  # Add a single-choice text question\n"
                           "  trovik quizzes questions add 42 --name \"Founded\" --question-type "
                           "single_text_choice \\\n"
                           "    --question \"When was the town founded?\" --correct-text "
                           "\"Right!\" --incorrect-text \"Not quite.\""},
      .list = {.spec = {.short_help = "List questions for a quiz",
                        .example = "  # List the questions of quiz 42\n"
                                   "  trovik quizzes questions list 42\n\n"
                                   "  # Just their IDs, in quiz order\n"
                                   "  trovik quizzes questions list 42 --jq '.[].id'"},
               .query = ListQuery().Paging().Search("Search query (matches name)"),
               .columns = {"id", "position", "name", "question_type", "title"}},
      .get = {.short_help = "Get a single quiz question",
              .example = "  trovik quizzes questions get 42 7"},
      .remove = {.spec = {.use = "remove",
                          .short_help =
                              "Remove a quiz question (or just one of its translation locales)",
                          .example = "  # Remove a question\n"
                                     "  trovik quizzes questions remove 42 7\n\n"
                                     "  # Remove only its French translations\n"
                                     "  trovik quizzes questions remove 42 7 --lang fr"}},
      .reorder = {.spec = {.short_help = "Reorder questions within a quiz",
                           .long_help = "Reorder questions within a quiz.\n\n"
                                        "List the question IDs in the wanted order; positions "
                                        "are assigned from 0.",
                           .example = "  # Put question 9 first, then 7, then 8\n"
                                      "  trovik quizzes questions reorder 42 9 7 8"}},
      .appears_in = {.short_help = "Show every place a quiz question is referenced",
                     .example = "  # Show the screens, the parent quiz and the badges that "
                                "reference question 7\n"
                                "  trovik quizzes questions appears-in 42 7\n\n"
                                "  # Just the screens\n"
                                "  trovik quizzes questions appears-in 42 7 --jq '.screens'"},
  };
  // Joins the family's read commands to add and update and hangs the answers group below; that
  // group is given by its name, its short help and the NewQuizAnswersCmd function itself, which is
  // passed to LazyCommand without being called here.
  return NewFamilyGroup(run, questions,
                        {.writes = Commands(NewQuestionsAddCmd(run, questions),
                                            NewQuestionsUpdateCmd(run, questions)),
                         .groups = Commands(LazyCommand(
                             {.use = "answers", .short_help = "Manage a quiz question's answers"},
                             run, NewQuizAnswersCmd))});
}

}  // namespace trovik::cli
