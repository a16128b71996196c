// trovik projects tabs: the bottom-navigation tabs of an app project.
#include <optional>
#include <string>

#include "api/families.h"
#include "api/values.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/projects.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"
#include "cli/list_flags.h"
#include "text/format.h"

namespace trovik::cli {

// Reads a created tab's id back as text for the follow-up request. Returns nothing for a
// non-object, a missing id, an empty string, or any other type such as bool or null.
std::optional<std::string> TabIDString(const json::Value& tab) {
  if (!tab.is_object()) return std::nullopt;
  const auto id = tab.find("id");
  if (id == tab.end()) return std::nullopt;
  if (id->is_number_integer() || id->is_number_float()) {
    // Decoded numbers may arrive as floats (42.0): cut toward zero.
    const std::optional<int64_t> n = json::TruncateToInt64(*id);
    if (!n) return std::nullopt;
    return std::to_string(*n);
  }
  // A non-empty string id is passed through as is, without any numeric check.
  if (id->is_string() && !id->get_ref<const std::string&>().empty()) {
    return id->get<std::string>();
  }
  return std::nullopt;
}

namespace {

using cmdline::Command;

// Shared by the add and update rows through kTabFlags.
constexpr std::string_view kCustomIconHelp =
    "Treat --icon as a caller-uploaded asset rather than a built-in glyph";

// Item-type and item-id are required on add and absent from update. Icon, custom-icon and position
// serve both commands, with position kept out of the create body.
constexpr FlagRow kTabRows[] = {
    {.flag = "item-type",
     .help = "Item type (required; one of: %s)",
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = kProjectTabItemTypes,
     .complete = true,
     .must_be_set = true},
    // A text flag, so that an empty value gets a message of its own.
    {.flag = "item-id",
     .help = "ID of the existing Collection or Screen to link (required)",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .must_be_set = true},
    {.flag = "icon",
     .help = "Tab icon name (server default: \"info-circle\")",
     .update_help = "New tab icon name"},
    {.flag = "custom-icon", .kind = RowKind::kBool, .help = kCustomIconHelp},
    // add places the tab with a second request, after the create.
    {.flag = "position",
     .kind = RowKind::kInt,
     .help = "0-based slot to place the new tab at (omit to append). Implemented as an add "
             "followed by a 'tabs update --position'; the same flag exists on 'projects tabs "
             "update'.",
     .update_help = "New 0-based position within the project",
     .use = RowUse::kByHandOnCreate},
};
// A single table backs both tabs add and tabs update.
const FlagTable kTabFlags({kTabRows});

void ValidateProjectTabItemType(std::string_view type) {
  // The item type must match an entry of kProjectTabItemTypes, and the error lists all of them.
  if (api::Contains(kProjectTabItemTypes, type)) return;
  throw Error(text::Sprintf("invalid item-type %q (valid: %s)", type,
                            api::JoinValues(kProjectTabItemTypes)));
}

// Moves a tab just made to --position with the family's update: the platform appends new tabs.
// Failures leave the tab at the end and say so.
json::Value MoveNewTab(const RunState& run, const api::WriteOp& update, api::IDs project,
                       const json::Value& tab, int64_t position) {
  // The single parent ID is the project, which becomes the first path ID of the update.
  const auto [project_id] = NamedIDs<1>(project);
  const std::optional<std::string> tab_id = TabIDString(tab);
  // By this point the tab already exists, so the error tells the user which command would finish
  // the move.
  if (!tab_id) {
    throw Error(text::Sprintf(
        "tab created but its id could not be read back, so --position could not be applied; "
        "set it with 'trovik projects tabs update %s <tab-id> --position %d'",
        project_id, position));
  }
  // The body carries only "position", so the update leaves the icon and other fields alone.
  json::Value move = json::Value::object();
  move["position"] = position;
  // The IDs go in parent-then-item order: project first, then the new tab.
  const std::string ids[] = {std::string(project_id), *tab_id};
  try {
    // On success, the moved tab replaces the created one as the command's result.
    return update(run.Client(), ids, move);
  } catch (const Error& e) {
    // The underlying error is passed along as the cause, and the tab stays at the end where the
    // platform put it.
    throw Error(text::Sprintf("tab created (id %s) but moving it to --position %d failed", *tab_id,
                              position),
                e);
  }
}

CommandPtr NewTabsAddCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCreateCmd(
      run, family,
      {.use = "add",
       .short_help = "Link an item as a new bottom-nav tab",
       .long_help =
           "Link an existing Collection or Screen as a new bottom-nav tab of the project.\n\n"
           "The referenced item must already exist in the same account; the API answers 404 "
           "when the target is missing or belongs to another tenant. Without --icon the tab "
           "uses the icon \"info-circle\". --custom-icon marks the icon name as a "
           "caller-uploaded asset rather than a built-in glyph.\n\n"
           "Tabs append in call order. --position places the new tab at a 0-based slot: the "
           "command adds the tab and then moves it as 'projects tabs update --position' would, "
           "the other tabs shifting to keep positions contiguous.",
       .example = "  # Add a tour as a tab\n"
                  "  trovik projects tabs add 42 --item-type Collection --item-id 7 --icon map\n\n"
                  "  # Add a screen as the leftmost tab\n"
                  "  trovik projects tabs add 42 --item-type Screen --item-id 99 --position 0"},
      kTabFlags,
      {.before =
           [](const Command& command) {
             // These checks run in the before hook, ahead of any request, so a bad item-type or an
             // empty item-id fails without creating a tab.
             const FlagValues f(command);
             ValidateProjectTabItemType(f.Text("item-type"));
             RequireNotEmpty("item-id", f.Text("item-id"));
           },
       .then = [&run, update = family.ops.update](const Command& command, api::IDs project,
                                                  const json::Value&, json::Value tab) {
         const FlagValues f(command);
         // Without --position, add makes a single request and returns the created tab unchanged.
         if (!f.Given("position")) return tab;
         // For example, --position 0 moves the new tab to the leftmost slot.
         return MoveNewTab(run, update, project, tab, f.Int("position"));
       }});
}

CommandPtr NewTabsUpdateCmd(RunState& run, const CommandFamily& family) {
  // When no tab flag is given, the update fails with the .nothing message instead of sending an
  // empty body.
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update a tab's icon or position",
       .long_help = "Update a tab's icon or position.\n\n"
                    "Positions are 0-based: the leftmost tab is at position 0. To set the order "
                    "of several tabs in one call, use 'projects tabs reorder'.",
       .example = "  # Move a tab to the leftmost slot\n"
                  "  trovik projects tabs update 42 5 --position 0\n\n"
                  "  # Change its icon\n"
                  "  trovik projects tabs update 42 5 --icon star"},
      kTabFlags,
      {.nothing = "no fields to update; pass at least one of --icon, --custom-icon, --position"});
}

}  // namespace

CommandPtr NewProjectsTabsCmd(RunState& run) {
  // Tabs are nested under a project-id parent and addressed by tab-id. The spec configures list,
  // get, remove and reorder, with paging and the listed columns for list.
  const CommandFamily tabs = {
      .noun = "tab",
      .parents = {{.name = "project-id"}},
      .item = "tab-id",
      .ops = api::ProjectTabOps(),
      .complete = CompleteProjectIDs,
      .group = {.use = "tabs",
                .short_help = "Manage a project's bottom-nav tabs",
                .long_help = "Manage a project's bottom-nav tabs.\n\n"
                             "Each tab points at an existing Collection (for example a tour) or "
                             "Screen in the same account; tabs hold no content themselves.",
                .example = "  # List a project's tabs\n"
                           "  trovik projects tabs list 42\n\n"
                           "  # Add a tour as a tab\n"
                           "  trovik projects tabs add 42 --item-type Collection --item-id 7\n\n"
                           "  # Put the tabs in a new left-to-right order\n"
                           "  trovik projects tabs reorder 42 12 14 13"},
      .list = {.spec = {.short_help = "List a project's bottom-nav tabs",
                        .example = "  # List a project's tabs\n  trovik projects tabs list 42"},
               .query = ListQuery().Paging("Results per page (max 1000)"),
               .columns = {"id", "item_type", "item_id", "icon", "position"}},
      .get = {.short_help = "Get a single project tab",
              .example = "  # Show one tab\n  trovik projects tabs get 42 5"},
      .remove = {.spec = {.use = "remove",
                          .short_help = "Remove a tab from a project",
                          .example = "  # Remove a tab\n  trovik projects tabs remove 42 5"}},
      .reorder = {.spec = {.short_help = "Reorder a project's tabs in bulk",
                           .long_help =
                               "Reorder a project's tabs in bulk.\n\n"
                               "List the tab IDs in the desired left-to-right order; positions "
                               "are assigned from 0. Tab IDs that belong to another project are "
                               "skipped by the API without an error.",
                           .example = "  # Make tab 12 the leftmost, then 14, then 13\n"
                                      "  trovik projects tabs reorder 42 12 14 13"}},
  };
  // The family's own commands are joined by the custom add and update commands, which are passed
  // as writes.
  return NewFamilyGroup(
      run, tabs, {.writes = Commands(NewTabsAddCmd(run, tabs), NewTabsUpdateCmd(run, tabs))});
}

}  // namespace trovik::cli
