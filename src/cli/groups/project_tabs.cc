// trovik projects tabs: the bottom-navigation tabs of an app project.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "api/endpoint.h"
#include "api/projects.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/group_helpers.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "cli/groups/projects.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {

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
  if (id->is_string() && !id->get_ref<const std::string&>().empty()) {
    return id->get<std::string>();
  }
  return std::nullopt;
}

namespace {

using cmdline::Command;

struct TabAddFlags {
  std::string item_type, item_id, icon;
  bool custom_icon = false;
  int64_t position = 0;
};

struct TabUpdateFlags {
  std::string icon;
  bool custom_icon = false;
  int64_t position = 0;
};

constexpr std::string_view kCustomIconHelp =
    "Treat --icon as a caller-uploaded asset rather than a built-in glyph";

constexpr BodyField kTabUpdateFields[] = {{"icon"}, {"custom-icon"}, {"position"}};

void ValidateProjectTabItemType(std::string_view type) {
  if (api::Contains(kProjectTabItemTypes, type)) return;
  throw Error(text::Sprintf("invalid item-type %q (valid: %s)", type,
                            api::JoinValues(kProjectTabItemTypes)));
}

// --item-id of add is a text flag, so an empty or malformed value gets these messages.
int64_t ParseTabItemID(std::string_view text) {
  if (text.empty()) throw Error("--item-id is required");
  const std::optional<int64_t> id = text::ParseInt64(text);
  if (!id) throw Error(text::Sprintf("invalid --item-id %q: must be an integer", text));
  if (*id <= 0) throw Error("--item-id must be a positive integer");
  return *id;
}

CommandPtr NewTabsAddCmd(RunState& run) {
  auto f = std::make_shared<TabAddFlags>();
  auto add = std::make_unique<Command>(Command::Spec{
      .use = "add <project-id>",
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
                 "  trovik projects tabs add 42 --item-type Screen --item-id 99 --position 0",
      .args = cmdline::ExactArgs(1),
      .complete = CompleteProjectIDs,
  });
  cmdline::FlagSet& flags = add->Flags();
  flags
      .String("item-type", &f->item_type, "",
              text::Sprintf("Item type (required; one of: %s)",
                            api::JoinValues(kProjectTabItemTypes)))
      .MarkRequired();
  flags
      .String("item-id", &f->item_id, "",
              "ID of the existing Collection or Screen to link (required)")
      .MarkRequired();
  flags.String("icon", &f->icon, "", "Tab icon name (server default: \"info-circle\")");
  flags.Bool("custom-icon", &f->custom_icon, false, std::string(kCustomIconHelp));
  flags.Int("position", &f->position, 0,
            "0-based slot to place the new tab at (omit to append). Implemented as an add "
            "followed by a 'tabs update --position'; the same flag exists on 'projects tabs "
            "update'.");
  RegisterEnumFlag(*add, "item-type", kProjectTabItemTypes);

  add->SetRun([&run, f](Command& command, const Args& args) {
    const std::string& project_id = args.at(0);
    ValidateProjectTabItemType(f->item_type);
    json::Value body = json::Value::object();
    body["item_type"] = f->item_type;
    body["item_id"] = ParseTabItemID(f->item_id);
    if (command.Changed("icon")) body["icon"] = f->icon;
    if (command.Changed("custom-icon")) body["custom_icon"] = f->custom_icon;

    json::Value tab = api::CreateProjectTab(run.Client(), project_id, body);
    if (command.Changed("position")) {
      // The platform appends new tabs; a second request moves this one. Failures leave the
      // tab at the end and say so.
      const std::optional<std::string> tab_id = TabIDString(tab);
      if (!tab_id) {
        throw Error(text::Sprintf(
            "tab created but its id could not be read back, so --position could not be "
            "applied; set it with 'trovik projects tabs update %s <tab-id> --position %d'",
            project_id, f->position));
      }
      json::Value move = json::Value::object();
      move["position"] = f->position;
      try {
        tab = api::UpdateProjectTab(run.Client(), project_id, *tab_id, move);
      } catch (const Error& e) {
        throw Error(text::Sprintf("tab created (id %s) but moving it to --position %d failed",
                                  *tab_id, f->position),
                    e);
      }
    }
    run.Printer().PrintOne(tab);
  });
  return add;
}

CommandPtr NewTabsUpdateCmd(RunState& run) {
  auto f = std::make_shared<TabUpdateFlags>();
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <project-id> <tab-id>",
      .short_help = "Update a tab's icon or position",
      .long_help = "Update a tab's icon or position.\n\n"
                   "Positions are 0-based: the leftmost tab is at position 0. To set the order "
                   "of several tabs in one call, use 'projects tabs reorder'.",
      .example = "  # Move a tab to the leftmost slot\n"
                 "  trovik projects tabs update 42 5 --position 0\n\n"
                 "  # Change its icon\n"
                 "  trovik projects tabs update 42 5 --icon star",
      .args = cmdline::ExactArgs(2),
      .complete = CompleteProjectIDs,
  });
  cmdline::FlagSet& flags = update->Flags();
  flags.String("icon", &f->icon, "", "New tab icon name");
  flags.Bool("custom-icon", &f->custom_icon, false, std::string(kCustomIconHelp));
  flags.Int("position", &f->position, 0, "New 0-based position within the project");

  update->SetRun([&run, f](Command& command, const Args& args) {
    json::Value body = json::Value::object();
    AddGivenFields(command, kTabUpdateFields, "", body);
    RequireFields(body,
                  "no fields to update; pass at least one of --icon, --custom-icon, --position");
    run.Printer().PrintOne(api::UpdateProjectTab(run.Client(), args.at(0), args.at(1), body));
  });
  return update;
}

}  // namespace

CommandPtr NewProjectsTabsCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "tabs",
      .short_help = "Manage a project's bottom-nav tabs",
      .long_help = "Manage a project's bottom-nav tabs.\n\n"
                   "Each tab points at an existing Collection (for example a tour) or Screen in "
                   "the same account; tabs hold no content themselves.",
      .example = "  # List a project's tabs\n"
                 "  trovik projects tabs list 42\n\n"
                 "  # Add a tour as a tab\n"
                 "  trovik projects tabs add 42 --item-type Collection --item-id 7\n\n"
                 "  # Put the tabs in a new left-to-right order\n"
                 "  trovik projects tabs reorder 42 12 14 13",
  });

  group->AddCommand(NewListCmd(
      run,
      {.use = "list <project-id>",
       .short_help = "List a project's bottom-nav tabs",
       .example = "  # List a project's tabs\n  trovik projects tabs list 42",
       .args = cmdline::ExactArgs(1),
       .complete = CompleteProjectIDs},
      ListQuery().Paging("Results per page (max 1000)"),
      {"id", "item_type", "item_id", "icon", "position"},
      [](const api::Client& client, const Args& args, const api::Query& query) {
        return api::ListProjectTabs(client, args.at(0), query);
      }));

  group->AddCommand(NewObjectCmd(
      run,
      {.use = "get <project-id> <tab-id>",
       .short_help = "Get a single project tab",
       .example = "  # Show one tab\n  trovik projects tabs get 42 5",
       .args = cmdline::ExactArgs(2),
       .complete = CompleteProjectIDs},
      ArgsOp(api::GetProjectTab)));

  group->AddCommand(NewTabsAddCmd(run));
  group->AddCommand(NewTabsUpdateCmd(run));

  group->AddCommand(NewRemoveCmd(
      run,
      {.use = "remove <project-id> <tab-id>",
       .short_help = "Remove a tab from a project",
       .example = "  # Remove a tab\n  trovik projects tabs remove 42 5",
       .args = cmdline::ExactArgs(2),
       .complete = CompleteProjectIDs},
      ArgsVoidOp(api::DeleteProjectTab)));

  group->AddCommand(NewReorderCmd(
      run,
      {.use = "reorder <project-id> <tab-id>...",
       .short_help = "Reorder a project's tabs in bulk",
       .long_help = "Reorder a project's tabs in bulk.\n\n"
                    "List the tab IDs in the desired left-to-right order; positions are assigned "
                    "from 0. Tab IDs that belong to another project are skipped by the API "
                    "without an error.",
       .example = "  # Make tab 12 the leftmost, then 14, then 13\n"
                  "  trovik projects tabs reorder 42 12 14 13",
       .args = cmdline::MinimumNArgs(2),
       .complete = CompleteProjectIDs},
      api::ReorderProjectTabs));
  return group;
}

}  // namespace trovik::cli
