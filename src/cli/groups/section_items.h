// The entries inside list-like story sections: badges, links, media, prices, social handles and
// opening hours. Each kind is a group below `screens sections` with the same six commands (list,
// get, add, update, remove, reorder), all made by one maker from the kind's row: what sets the
// kinds apart is only their path segment, their flags and their help examples.
//
//   for (const SubItemKind& kind : kSubItemKinds) {
//     sections->AddCommand(NewSectionSubItemCmd(run, kind));
//   }
//
// Every command names its section with --screen-id and --section-id (list also takes the screen
// as its argument). Failure texts of the parent checks:
//   --screen-id is required (pass it as a flag here: `trovik screens sections <group> <verb> ...`
//   --section-id is required (pass it as a flag: `... <group> <verb> ...`)
//   screen id is required: pass it positionally (`... <group> list <screen-id> ...`) or via ...
#pragma once

#include <array>
#include <string_view>

#include "api/values.h"
#include "cli/commands.h"
#include "cli/flag_table.h"

namespace trovik::cli {

// The help examples of one kind's group and of its list and add commands.
struct SubItemExamples {
  std::string_view group;
  std::string_view list;
  std::string_view add;
};

// What sets one kind of section sub-item apart.
struct SubItemKind {
  std::string_view group;    // the command name: "links"
  std::string_view segment;  // the API path segment under a section: "link_items"
  const FlagTable* flags;    // the flags of add and update, in the order they are declared
  SubItemExamples examples;
};

// The six kinds, in the order the sections group adds them.
extern const std::array<SubItemKind, 6> kSubItemKinds;

// The keys of the badges, media, prices and hours kinds sent as translated texts (the links and
// social kinds name their translated flags in their rows).
struct SubItemTranslated {
  std::string_view group;
  api::ValueList keys;
};
inline constexpr std::string_view kPriceTranslatedKeys[] = {"description"};
inline constexpr std::string_view kHourTranslatedKeys[] = {"description", "time"};
inline constexpr SubItemTranslated kSubItemTranslatedFields[] = {
    {"prices", kPriceTranslatedKeys},
    {"hours", kHourTranslatedKeys},
};

// The body form of a text flag of the kinds that follow kSubItemTranslatedFields.
constexpr BodyForm SubItemTextForm(std::string_view group, std::string_view key) {
  for (const SubItemTranslated& entry : kSubItemTranslatedFields) {
    if (entry.group != group) continue;
    for (std::string_view k : entry.keys) {
      if (k == key) return BodyForm::kTranslated;
    }
  }
  return BodyForm::kPlain;
}

// The group of one kind with its six commands.
CommandPtr NewSectionSubItemCmd(RunState& run, const SubItemKind& kind);

}  // namespace trovik::cli
