// The quizzes group: list, get, create, update, delete, appears-in and the questions below.
#include "cli/groups/quizzes.h"

#include <string>

#include "api/families.h"
#include "api/languages.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/list_flags.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The flags of create and update. Create sends all four keys on every run (the names fall back
// on each other, the primary language on the content language); update sends each flag given,
// empty texts included.
constexpr FlagRow kQuizRows[] = {
    {.flag = "name",
     .help = "Quiz name (defaults to --title if omitted; plain label, not a slug)",
     .update_help = "New quiz name",
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "title",
     .help = "Quiz title (defaults to --name if omitted)",
     .update_help = "New quiz title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "short-title",
     .help = "Quiz short title (defaults to --title if omitted)",
     .update_help = "New quiz short title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "title"},
    PrimaryLanguageRow("Primary language for the new quiz (defaults to --lang, which itself "
                       "defaults to the account's 'settings.default_content_language'). Drives "
                       "which locale required translated fields are validated against on the "
                       "server."),
};
// Create and update both read this table. On create the names fall back in a chain: given only
// --name "Old Town quiz", title takes the name and short-title takes the title, so all three are
// sent as "Old Town quiz"; given only --title, name and short-title both take the title.
const FlagTable kQuizFlags({kQuizRows});

// Builds create on the family's shared create path; quizzes have no parent, so create takes no
// positional ID, and resolve_language settles the content language that the translated rows are
// written in.
CommandPtr NewQuizzesCreateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCreateCmd(
      run, family,
      {.short_help = "Create a quiz",
       .example = "  # Create a quiz; the title and short title default to the name\n"
                  "  trovik quizzes create --name \"Old Town quiz\"\n\n"
                  "  # A quiz with its own title, written in French\n"
                  "  trovik quizzes create --name \"Old Town quiz\" --lang fr \\\n"
                  "    --title \"Connaissez-vous la vieille ville ?\" --short-title \"Quiz\"\n\n"
                  "  # A quiz whose primary language is German\n"
                  "  trovik quizzes create --title \"Altstadt-Quiz\" --primary-language de"},
      kQuizFlags,
      {.before =
           [](const Command& command) {
             const FlagValues f(command);
             // The primary language is checked before the names, so a bad --primary-language is
             // reported even when the names are also missing.
             api::ValidateLanguage(f.Text("primary-language"));
             // At least one of --name and --title is required because each falls back on the
             // other; with both empty the fallbacks would only trade empty texts, so this check
             // stops the run first.
             RequireNameOrTitle(f.Text("name"), f.Text("title"));
           },
       .resolve_language = true});
}

// Update reads the same table but has no name-or-title check: it sends only the flags given, and
// with none given the family answers with the NoFieldsToUpdate message built around "--name".
CommandPtr NewQuizzesUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update a quiz",
       .example = "  # Rename a quiz\n"
                  "  trovik quizzes update 42 --name \"Old Town quiz (2025)\"\n\n"
                  "  # Set the French title\n"
                  "  trovik quizzes update 42 --lang fr --title \"Quiz de la vieille ville\"\n\n"
                  "  # Make French the primary language. The server refuses the change unless\n"
                  "  # the French title and short_title are already filled in.\n"
                  "  trovik quizzes update 42 --primary-language fr"},
      kQuizFlags,
      {.nothing = NoFieldsToUpdate("--name"),
       .before =
           [](const Command& command) {
             // Only the language value is checked here; whether the primary language may change is
             // left to the server, which, as the example above states, refuses it while the target
             // locale's title and short title are empty.
             api::ValidateLanguage(FlagValues(command).Text("primary-language"));
           },
       .resolve_language = true});
}

}  // namespace

// Describes the top-level quizzes family: it has no parents, so every ID is the quiz's own, and
// its list adds sort flags to paging and a name search, showing the id, name and title columns.
CommandPtr NewQuizzesCmd(RunState& run) {
  const CommandFamily quizzes = {
      .noun = "quiz",
      .group_word = "quizzes",
      .ops = api::QuizOps(),
      .complete = CompleteQuizIDs,
      .group = {.use = "quizzes",
                .short_help = "Manage quizzes",
                .long_help =
                    "Manage quizzes, their questions, and each question's answers.\n\n"
                    "  quiz                trovik quizzes ...\n"
                    "  └── question        trovik quizzes questions ...\n"
                    "      └── answer      trovik quizzes questions answers ...\n\n"
                    "A quiz is surfaced in an app by a quiz_question / quiz_score story section "
                    "on a screen;\nrun 'trovik quizzes appears-in <id>' to find the screens that "
                    "embed it.",
                .example =
                    "  # List quizzes\n"
                    "  trovik quizzes list\n\n"
                    "  # Create a quiz\n"
                    "  trovik quizzes create --name \"Old Town quiz\" --title \"How well do you "
                    "know the old town?\"\n\n"
                    "  # Add a question to quiz 42, then a right answer and a wrong one to "
                    "question 7\n"
                    "  trovik quizzes questions add 42 --name \"Founded\" --question-type "
                    "single_text_choice \\\n"
                    "    --question \"When was the town founded?\" --correct-text \"Right!\" "
                    "--incorrect-text \"Not quite.\"\n"
                    "  trovik quizzes questions answers add 42 7 --answer-text \"1205\" "
                    "--correct\n"
                    "  trovik quizzes questions answers add 42 7 --answer-text \"1410\""},
      .list = {.spec = {.short_help = "List quizzes",
                        .example = "  # List quizzes\n"
                                   "  trovik quizzes list\n\n"
                                   "  # Search by name, most recently changed first\n"
                                   "  trovik quizzes list --q \"old town\" --sort-field "
                                   "updated_at --sort-direction desc"},
               .query = ListQuery().Paging().Search("Search query (matches name)").Sort(),
               .columns = {"id", "name", "title"}},
      .get = {.short_help = "Get a quiz by ID",
              .example = "  # Show a quiz\n"
                         "  trovik quizzes get 42\n\n"
                         "  # Just its French title\n"
                         "  trovik quizzes get 42 --lang fr --jq '.title'"},
      .remove = {.spec = {.short_help = "Delete a quiz (or just one of its translation locales)",
                          .example = "  # Delete a quiz\n"
                                     "  trovik quizzes delete 42\n\n"
                                     "  # Delete only its French translations\n"
                                     "  trovik quizzes delete 42 --lang fr"}},
  };
  // The same assembly as the questions group one level down: create and update join the family's
  // read commands, and the questions group is passed as the uncalled NewQuizQuestionsCmd with its
  // name and short help given here.
  return NewFamilyGroup(run, quizzes,
                        {.writes = Commands(NewQuizzesCreateCmd(run, quizzes),
                                            NewQuizzesUpdateCmd(run, quizzes)),
                         .groups = Commands(LazyCommand(
                             {.use = "questions", .short_help = "Manage a quiz's questions"}, run,
                             NewQuizQuestionsCmd))});
}

}  // namespace trovik::cli
