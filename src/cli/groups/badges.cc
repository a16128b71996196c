// trovik badge-groups badges: the badges of one badge group, each with an unearned and an
// earned state (their own texts and optional link), with the badge's triggers below it.
#include <string>

#include "api/families.h"
#include "api/values.h"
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

// The flags of add and update. Add sends the name, the title (falling back on the name) and the
// list visibility on every run, and every other flag when given; update sends the given flags.
constexpr FlagRow kBadgeRows[] = {
    {.flag = "name",
     .help = "Badge name (internal label; required on add)",
     .create = OnCreate::kAlways,
     .must_be_set = true},
    {.flag = "title",
     .help = "Badge title (TranslatedString; defaults to --name on add)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "short-title",
     .help = "Badge short title (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "subtitle",
     .help = "Badge subtitle (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "position",
     .kind = RowKind::kInt,
     .help = "Position within the group (0-based; omit to append to the end). Use 'badges "
             "reorder' to bulk-reorder."},
    {.flag = "visible-on-badge-list",
     .kind = RowKind::kBool,
     .def = "true",
     .help = "Whether the badge is shown in the badge list before it is earned (server default: "
             "true)",
     .create = OnCreate::kAlways},
    {.flag = "badge-media-item-id",
     .kind = RowKind::kInt,
     .help = "Badge image media item (must be an image media item; on update, pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "unearned-link-type",
     .help = "Link target type for the unearned state (one of: %s; on update, pass empty to "
             "clear)",
     .form = BodyForm::kTextOrNull,
     .values = api::kBadgeLinkTypes},
    {.flag = "unearned-link-id",
     .kind = RowKind::kInt,
     .help = "Link target id for the unearned state (Collection / Screen / CollectionItem id "
             "matching --unearned-link-type; on update, pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "unearned-link-label",
     .help = "Link label for the unearned state (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "unearned-title",
     .help = "Title shown for the unearned state (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "unearned-body",
     .help = "Body text shown for the unearned state (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "earned-link-type",
     .help = "Link target type for the earned state (one of: %s; on update, pass empty to clear)",
     .form = BodyForm::kTextOrNull,
     .values = api::kBadgeLinkTypes},
    {.flag = "earned-link-id",
     .kind = RowKind::kInt,
     .help = "Link target id for the earned state (Collection / Screen / CollectionItem id "
             "matching --earned-link-type; on update, pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "earned-link-label",
     .help = "Link label for the earned state (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "earned-title",
     .help = "Title shown for the earned state (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "earned-body",
     .help = "Body text shown for the earned state (TranslatedString)",
     .form = BodyForm::kTranslated},
};
const FlagTable kBadgeFlags({kBadgeRows});

// The link type of each state, unearned first; the type and the id of a link are independent
// keys, so nothing ties one to the other.
void ValidateBadgeLinkTypes(const Command& command) {
  // FlagValues reads the flags of the command being run. A flag that is not given reads as empty
  // text, and ValidateEnum lets empty text through.
  const FlagValues f(command);
  // Each link type is checked against api::kBadgeLinkTypes, the same list the two rows print in
  // their help through %s. An unset type passes, as does an empty one passed on update to clear
  // the link. A type outside the list stops the command before anything is sent.
  ValidateEnum("link type", f.Text("unearned-link-type"), api::kBadgeLinkTypes);
  // The earned type is checked only after the unearned one passes. When both are wrong, the error
  // is about the unearned value, and both messages carry the same label.
  ValidateEnum("link type", f.Text("earned-link-type"), api::kBadgeLinkTypes);
}

// Add takes the badge group ID as its one positional argument (badges add 42). not_blank refuses a
// blank --name up front, and the link types go through ValidateBadgeLinkTypes before the request.
// resolve_language settles the content language that keys the locale maps of the translated
// fields.
CommandPtr NewBadgesAddCmd(RunState& run, const CommandFamily& badges) {
  return NewFamilyCreateCmd(
      run, badges,
      {.use = "add",
       .short_help = "Add a badge to a badge group",
       .long_help =
           "Add a badge to a badge group.\n\n"
           "--name is required (checked on the client side). The translated fields (--title, "
           "--short-title, --subtitle and the unearned and earned --*-link-label, --*-title and "
           "--*-body) are sent as locale maps under the resolved content language (--lang, "
           "else the account's default content language).\n\n"
           "A badge has two states, unearned and earned, each with its own optional link to a "
           "Collection, Screen or CollectionItem, given as a type and id pair: for instance "
           "--earned-link-type Screen --earned-link-id 99.",
       .example = "  # Add a badge\n"
                  "  trovik badge-groups badges add 42 --name \"First Steps\"\n\n"
                  "  # With an image and an earned link to a screen\n"
                  "  trovik badge-groups badges add 42 --name \"Old Town\" "
                  "--badge-media-item-id 123 \\\n"
                  "    --earned-link-type Screen --earned-link-id 99\n\n"
                  "  # First in the group, hidden until earned\n"
                  "  trovik badge-groups badges add 42 --name \"Secret\" --position 0 "
                  "--visible-on-badge-list=false"},
      kBadgeFlags,
      {.not_blank = {"name"}, .before = ValidateBadgeLinkTypes, .resolve_language = true});
}

// Update takes the group and badge IDs (update 42 7). It shares the link-type check and the
// language step with add, but it has no not_blank list. The name check runs instead as the finish
// step on the built body, so --name "" is refused there while an update that leaves --name out
// passes it.
CommandPtr NewBadgesUpdateCmd(RunState& run, const CommandFamily& badges) {
  return NewFamilyUpdateCmd(
      run, badges,
      {.short_help = "Update a badge",
       .example = "  # Rename a badge and give it a new title\n"
                  "  trovik badge-groups badges update 42 7 --name \"Old Town\" --title "
                  "\"Old Town Explorer\"\n\n"
                  "  # Point the earned link at another screen\n"
                  "  trovik badge-groups badges update 42 7 --earned-link-type Screen "
                  "--earned-link-id 100\n\n"
                  "  # Set the French earned body\n"
                  "  trovik badge-groups badges update 42 7 --lang fr --earned-body \"Bravo !\""},
      kBadgeFlags,
      {.nothing = NoFieldsToUpdate("--name"),
       .before = ValidateBadgeLinkTypes,
       .resolve_language = true,
       // A given name is checked once the content language is settled.
       .finish = BodyCheck(RequireSentNameNotBlank)});
}

}  // namespace

// One parent, badge-group-id, ties every badge command to its group, with the IDs completed
// through CompleteBadgeGroupIDs and each badge addressed by badge-id. api::BadgeOps supplies the
// requests. The list pages, searches by name and shows id, position, name and
// visible_on_badge_list. Remove, reorder and appears-in take only their help text from here.
CommandPtr NewBadgesCmd(RunState& run) {
  const CommandFamily badges = {
      .noun = "badge",
      .parents = {{.name = "badge-group-id"}},
      .item = "badge-id",
      .ops = api::BadgeOps(),
      .complete = CompleteBadgeGroupIDs,
      .group = {.use = "badges",
                .short_help = "Manage the badges inside a badge group",
                .example = "  # List the badges of a group\n"
                           "  trovik badge-groups badges list 42\n\n"
                           "  # Add a badge whose earned state links to a screen\n"
                           "  trovik badge-groups badges add 42 --name \"Old Town\" "
                           "--earned-link-type Screen --earned-link-id 99"},
      .list = {.spec = {.short_help = "List badges in a badge group",
                        .example = "  # Search by name\n"
                                   "  trovik badge-groups badges list 42 --q \"town\""},
               .query = ListQuery().Paging().Search("Search query (matches name)"),
               .columns = {"id", "position", "name", "visible_on_badge_list"}},
      .get = {.short_help = "Get a single badge",
              .example = "  # Just its English title\n"
                         "  trovik badge-groups badges get 42 7 --jq '.title.en'"},
      .remove = {.spec = {.use = "remove",
                          .short_help = "Remove a badge (or just one of its translation locales)",
                          .example = "  # Remove a badge\n"
                                     "  trovik badge-groups badges remove 42 7\n\n"
                                     "  # Remove only its French translations\n"
                                     "  trovik badge-groups badges remove 42 7 --lang fr"}},
      .reorder = {.spec = {.short_help = "Reorder badges within a badge group",
                           .example = "  # The first ID becomes position 0\n"
                                      "  trovik badge-groups badges reorder 42 9 7 8"}},
      .appears_in = {.short_help = "Show every place a badge is referenced",
                     .example = "  # Every place that references the badge\n"
                                "  trovik badge-groups badges appears-in 42 7\n\n"
                                "  # Just the screens\n"
                                "  trovik badge-groups badges appears-in 42 7 --jq '.screens'"},
  };
  // Add and update are built from the same family value as the other commands, so they act on the
  // same parent and ops. triggers becomes a sub-group through LazyCommand, which gets its use word
  // and short help here and NewTriggersCmd as the function that builds it.
  return NewFamilyGroup(
      run, badges,
      {.writes = Commands(NewBadgesAddCmd(run, badges), NewBadgesUpdateCmd(run, badges)),
       .groups = Commands(LazyCommand(
           {.use = "triggers", .short_help = "Manage a badge's earn-conditions (triggers)"}, run,
           NewTriggersCmd))});
}

}  // namespace trovik::cli
