// trovik badge-groups: the top of the badge hierarchy (list, get, create, update, delete and
// the where-used of a group with that of its badges folded in), with the badges below it.
#include <string>

#include "api/badges.h"
#include "api/families.h"
#include "api/languages.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/badge_groups.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// Create sends the names and the primary language on every run (each falls back on another);
// update sends every given flag.
constexpr FlagRow kBadgeGroupRows[] = {
    {.flag = "name",
     .help = "Badge group name (defaults to --title if omitted; plain label, not a slug)",
     .update_help = "New badge group name",
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "title",
     .help = "Badge group title (defaults to --name if omitted)",
     .update_help = "New badge group title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "short-title",
     .help = "Badge group short title (defaults to --title if omitted)",
     .update_help = "New badge group short title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "title"},
    PrimaryLanguageRow("Primary language for the new badge group (defaults to --lang, which "
                       "itself defaults to the account's 'settings.default_content_language'). "
                       "Drives which locale required translated fields are validated against on "
                       "the server."),
    {.flag = "badge-group-media-item-id",
     .kind = RowKind::kInt,
     .help = "Cover image media item for the group (must be an image media item)",
     .update_help =
         "Cover image media item for the group (must be an image media item; pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "track-progress",
     .kind = RowKind::kBool,
     .help = "Show the visitor's earned-badge progress for this group (default: false)",
     .update_help = "Show the visitor's earned-badge progress for this group"},
};
// Create and update share this one table, so both take the same flags. On create, name falls back
// on title, title falls back on name, and short-title falls back on title, and kAlways sends these
// fields on every run.
const FlagTable kBadgeGroupFlags({kBadgeGroupRows});

// This is the whole before-hook of update and the first step of create's hook, so an unknown
// primary language stops either command in that hook.
void ValidatePrimaryLanguage(const Command& command) {
  api::ValidateLanguage(FlagValues(command).Text("primary-language"));
}

// Create refuses a run that has neither a name nor a title, after checking the language.
// resolve_language has the family settle the content language for the translated fields.
CommandPtr NewBadgeGroupsCreateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCreateCmd(
      run, family,
      {.short_help = "Create a badge group",
       .example = "  # Create a badge group\n"
                  "  trovik badge-groups create --name \"Explorer\"\n\n"
                  "  # With a French title\n"
                  "  trovik badge-groups create --lang fr --title \"Explorateur\"\n\n"
                  "  # Track the visitor's progress and set a cover image\n"
                  "  trovik badge-groups create --name \"Explorer\" --track-progress "
                  "--badge-group-media-item-id 123"},
      kBadgeGroupFlags,
      {.before =
           [](const Command& command) {
             // The language is checked before the name and title, so a bad language is reported
             // first.
             ValidatePrimaryLanguage(command);
             const FlagValues f(command);
             // This reads the name and title flags as given on the command line.
             RequireNameOrTitle(f.Text("name"), f.Text("title"));
           },
       .resolve_language = true});
}

// .nothing supplies the message for a run that sets no field, naming --name. .finish wraps
// RequireSentNameNotBlank in BodyCheck so that it runs against the built body.
CommandPtr NewBadgeGroupsUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update a badge group",
       .example = "  # Rename a badge group\n"
                  "  trovik badge-groups update 42 --name \"City Explorer\"\n\n"
                  "  # Set the French title\n"
                  "  trovik badge-groups update 42 --lang fr --title \"Explorateur\"\n\n"
                  "  # Stop tracking progress\n"
                  "  trovik badge-groups update 42 --track-progress=false"},
      kBadgeGroupFlags,
      {.nothing = NoFieldsToUpdate("--name"),
       .before = ValidatePrimaryLanguage,
       .resolve_language = true,
       // A given name is checked once the content language is settled.
       .finish = BodyCheck(RequireSentNameNotBlank)});
}

// The where-used of a group folds in that of its badges; a lookup it had to skip is named on
// standard error, so a partial answer is never taken for the whole one.
api::FamilyOps BadgeGroupOpsWarningOfSkips(const RunState& run) {
  // Only appears_in is replaced; every other operation stays as BadgeGroupOps returns it.
  api::FamilyOps ops = api::BadgeGroupOps();
  // The lambda holds run by reference, so these ops must not outlive run; the bound aggregate
  // lookup is captured by value as aggregated.
  ops.appears_in = [&run, aggregated = api::BindIDs(api::BadgeGroupAppearsInAggregated)](
                       const api::Client& client, api::IDs ids) {
    // Each skipped lookup's text is passed to run.Warn as it is reported.
    return aggregated(client, ids, [&run](const std::string& what) { run.Warn(what); });
  };
  return ops;
}

}  // namespace

// The family is built once and passed both to the two write commands and to NewFamilyGroup, so
// list, get, delete, create and update share its noun, ops and ID completer; list shows the
// columns id, name and track_progress.
CommandPtr NewBadgeGroupsCmd(RunState& run) {
  const CommandFamily groups = {
      .noun = "badge group",
      .group_word = "badge-groups",
      .ops = BadgeGroupOpsWarningOfSkips(run),
      .complete = CompleteBadgeGroupIDs,
      .group = {.use = "badge-groups",
                .short_help = "Manage badge groups",
                .long_help =
                    "Manage badge groups.\n\n"
                    "Badges form a two-level hierarchy: a badge group holds badges, which are "
                    "reached through 'trovik badge-groups badges ...'; each badge has its own "
                    "earn conditions (triggers). An app shows badges through a badge story "
                    "section on a screen. To find the screens that reference a badge, run "
                    "'trovik badge-groups badges appears-in <group-id> <badge-id>'.",
                .example = "  # List badge groups\n"
                           "  trovik badge-groups list\n\n"
                           "  # Create a group and add two badges to it\n"
                           "  group=$(trovik badge-groups create --name \"Explorer\" --jq '.id')\n"
                           "  trovik badge-groups badges add \"$group\" --name \"First Steps\"\n"
                           "  trovik badge-groups badges add \"$group\" --name \"Old Town\""},
      .list = {.spec = {.short_help = "List badge groups",
                        .example = "  # Search by name\n"
                                   "  trovik badge-groups list --q \"explorer\"\n\n"
                                   "  # Most recently updated first\n"
                                   "  trovik badge-groups list --sort-field updated_at "
                                   "--sort-direction desc\n\n"
                                   "  # Just the names\n"
                                   "  trovik badge-groups list --jq '.[].name'"},
               .query = ListQuery().Paging().Search("Search query (matches name)").Sort(),
               .columns = {"id", "name", "track_progress"}},
      .get = {.short_help = "Get a badge group by ID",
              .example = "  # Just its English title\n"
                         "  trovik badge-groups get 42 --jq '.title.en'"},
      .remove = {.spec = {.short_help =
                              "Delete a badge group (or just one of its translation locales)",
                          .example = "  # Delete a badge group\n"
                                     "  trovik badge-groups delete 42\n\n"
                                     "  # Delete only its French translations\n"
                                     "  trovik badge-groups delete 42 --lang fr"}},
  };
  // Create and update join the family's own commands, and the badges group is added under
  // badge-groups as "badges" through LazyCommand with NewBadgesCmd.
  return NewFamilyGroup(run, groups,
                        {.writes = Commands(NewBadgeGroupsCreateCmd(run, groups),
                                            NewBadgeGroupsUpdateCmd(run, groups)),
                         .groups = Commands(LazyCommand(
                             {.use = "badges",
                              .short_help = "Manage the badges inside a badge group"},
                             run, NewBadgesCmd))});
}

}  // namespace trovik::cli
