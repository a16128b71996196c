// The six sub-item groups of story sections, made by one maker from the rows of kSubItemKinds.
//
// A sub-item's body holds only the flags given on the command line, walked by flag name; the
// value checks of the links and social kinds run inside that walk, so when several values are
// bad the flag whose name sorts first is reported.
#include "cli/groups/section_items.h"

#include <memory>
#include <string>
#include <utility>

#include "api/families.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/family.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// ---- the kinds' flags ----

// The labels of the checked values, named in their failures.
constexpr std::string_view kLinkTypeNoun = "link type";
// These named labels, rather than literals, are handed to EnumTextFlag as template arguments
// together with the list of allowed values; each label is the noun a failed check names.
constexpr std::string_view kIconTypeNoun = "icon type";
constexpr std::string_view kSocialNetworkNoun = "social network";

// The target type of an internal link; an empty one clears it.
json::Value LinkItemType(const cmdline::Flag& flag) {
  // Unlike the other checked rows, this one has its own converter built on OneOfOrNull. It checks
  // against api::kLinkItemTypes, the same list its row passes as .values, and its label is written
  // inline instead of as a named noun.
  return OneOfOrNull("item type", flag.GetString(), api::kLinkItemTypes);
}

// Shared by the badges, links, prices, social and hours tables. The media table declares its own
// position row with a longer help, so a change here does not reach media.
constexpr FlagRow kPositionRow = {.flag = "position",
                                  .kind = RowKind::kInt,
                                  .help = "Position within the section (0-based; omit to append)"};

// Both IDs are optional, so an add with neither flag still goes out, as an empty body. Both are
// kReference rows, the form this file gives every ID flag (badge, media item and linked-resource
// IDs alike).
constexpr FlagRow kBadgeRows[] = {
    {.flag = "badge-id",
     .kind = RowKind::kInt,
     .help = "Badge ID (link a single badge; pass 0 to clear). Typically paired with "
             "--badge-group-id; both are independently optional on the badge item.",
     .form = BodyForm::kReference},
    {.flag = "badge-group-id",
     .kind = RowKind::kInt,
     .help = "Badge group ID (link a whole badge group; pass 0 to clear). Typically paired with "
             "--badge-id; both are independently optional on the badge item.",
     .form = BodyForm::kReference},
    kPositionRow,
};

// Three rows check their values in converters: link-type, icon-type and item-type. Because the
// body is built by walking the given flags by name, a run with both a bad --link-type and a bad
// --icon-type reports icon-type, which sorts first. Every help here that holds a %s also sets
// .values to that row's list.
constexpr FlagRow kLinkRows[] = {
    {.flag = "link-type",
     .help = "Link type (one of: %s)",
     .form = BodyForm::kCustom,
     .convert = EnumTextFlag<kLinkTypeNoun, api::kLinkTypes>,
     .values = api::kLinkTypes},
    {.flag = "url",
     .help = "Destination URL (TranslatedString; for link-type=url / phone / email / social)",
     .form = BodyForm::kTranslated},
    {.flag = "link-text",
     .help = "Display label for the link (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "username",
     .help = "Username / handle (TranslatedString; used by social link types)",
     .form = BodyForm::kTranslated},
    {.flag = "icon-type",
     .help = "Icon source (one of: %s). stock_icon (the default) picks the icon automatically "
             "from --link-type (a globe for url, the network's logo for social types, ...); add "
             "--stock-icon <name> to choose a specific stock glyph. clear hides the icon. "
             "media_item uses an uploaded media item, which only the TROVIK web content editor "
             "can set: there is no public endpoint through which the CLI could set its media "
             "item ID.",
     .form = BodyForm::kCustom,
     .convert = EnumTextFlag<kIconTypeNoun, api::kIconTypes>,
     .values = api::kIconTypes},
    {.flag = "stock-icon",
     .help = "Stock-icon name to use when --icon-type=stock_icon (server-validated against the "
             "supported glyph set; common values include globe, info-circle, map-pin, etc.)."},
    {.flag = "item-type",
     .help = "Linked-resource type for link-type=internal (one of: %s; on update, pass empty to "
             "clear)",
     .form = BodyForm::kCustom,
     .convert = LinkItemType,
     .values = api::kLinkItemTypes},
    {.flag = "item-id",
     .kind = RowKind::kInt,
     .help = "Linked-resource ID for link-type=internal",
     .form = BodyForm::kReference},
    kPositionRow,
};

// The only table without kPositionRow and without any translated or checked text. Every row is an
// int, a bool or the media item reference.
constexpr FlagRow kMediaRows[] = {
    {.flag = "media-item-id",
     .kind = RowKind::kInt,
     .help = "Media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "position",
     .kind = RowKind::kInt,
     .help = "Position within the section (0-based; omit to append). Saves a follow-up media "
             "reorder call."},
    {.flag = "auto-play",
     .kind = RowKind::kBool,
     .help = "Auto-play this media item on screen entry (audio/video media items in a "
             "media_group section)"},
    {.flag = "start-time",
     .kind = RowKind::kInt,
     .help = "Start playback at this offset in seconds (audio/video media items)"},
};

// SubItemTextForm runs at compile time against kSubItemTranslatedFields. For group "prices" only
// "description" is listed, so price_currency comes out kPlain and description comes out
// kTranslated. The second argument is matched against those keys, which is why it is written with
// an underscore rather than as the flag name.
constexpr FlagRow kPriceRows[] = {
    {.flag = "price-cents", .kind = RowKind::kInt, .help = "Price in cents"},
    {.flag = "price-currency",
     .help = "Price currency code",
     .form = SubItemTextForm("prices", "price_currency")},
    {.flag = "description",
     .help = "Price description",
     .form = SubItemTextForm("prices", "description")},
    kPositionRow,
};

// Same converter pattern as --link-type. --username and --link-text are translated here as they
// are in the links table, but the two tables are separate, so a change to one does not reach the
// other.
constexpr FlagRow kSocialRows[] = {
    {.flag = "social-network",
     .help = "Social network (one of: %s)",
     .form = BodyForm::kCustom,
     .convert = EnumTextFlag<kSocialNetworkNoun, api::kSocialNetworks>,
     .values = api::kSocialNetworks},
    {.flag = "username",
     .help = "Username / handle (TranslatedString)",
     .form = BodyForm::kTranslated},
    {.flag = "link-text",
     .help = "Display label (TranslatedString)",
     .form = BodyForm::kTranslated},
    kPositionRow,
};

// Both "description" and "time" are listed in kHourTranslatedKeys, so SubItemTextForm makes both
// rows kTranslated.
constexpr FlagRow kHourRows[] = {
    {.flag = "description",
     .help = "Hours description",
     .form = SubItemTextForm("hours", "description")},
    {.flag = "time", .help = "Time string", .form = SubItemTextForm("hours", "time")},
    kPositionRow,
};

// kSubItemKinds stores the addresses of these tables, so they live at namespace scope for the
// whole run. Each table is built from the single row array of its kind.
const FlagTable kBadgeFlags({kBadgeRows});
const FlagTable kLinkFlags({kLinkRows});
const FlagTable kMediaFlags({kMediaRows});
const FlagTable kPriceFlags({kPriceRows});
const FlagTable kSocialFlags({kSocialRows});
const FlagTable kHourFlags({kHourRows});

// ---- the commands ----

// The run of list, which differs from the generated one: the screen comes from --screen-id or,
// failing that, from the one argument; the sub-items of a section come in one reply, without
// paging, in columns taken from the items.
cmdline::RunFunc SubItemListRun(RunState& run, std::string group, api::ListOp list) {
  // run is captured by reference and must outlive the command. group and list are moved in, so the
  // closure owns its copies after SubItemFamily returns.
  return [&run, group = std::move(group), list = std::move(list)](Command& command,
                                                                   const Args& args) {
    // Reads the flags of the running command, the same two that SubItemFamily declares as parents.
    const FlagValues f(command);
    // The flag wins: when both --screen-id and an argument are given, the argument is ignored.
    std::string screen = f.Text("screen-id");
    // The list spec sets MaximumNArgs(1), so args holds zero or one value here.
    if (screen.empty() && args.size() == 1) screen = args[0];
    // The message names the kind's group; for links it reads `... links list <screen-id>
    // --section-id <id>`.
    if (screen.empty()) {
      throw Error(text::Sprintf(
          "screen id is required: pass it positionally (`... %s list <screen-id> --section-id "
          "<id>`) or via --screen-id",
          group));
    }
    // Checked after the screen, so a run missing both reports the screen first.
    const std::string& section = f.Text("section-id");
    if (section.empty()) throw Error("--section-id is required");
    // Screen then section, the same order as the family's parents.
    const std::string parents[] = {screen, section};
    // The empty third argument passes no query, so no paging is applied and the whole section's
    // list comes back in one reply.
    const api::ListResult result = list(run.Client(), parents, {});
    run.Printer().PrintList(std::nullopt, *result.items, std::nullopt);
  };
}

// The row of a kind's family: the parents as flags, the item's operations on the kind's path.
CommandFamily SubItemFamily(RunState& run, const SubItemKind& kind) {
  // An owned copy, because it is concatenated into help texts and captured by the list build hook,
  // which outlives this call.
  const std::string group(kind.group);
  // kFlags makes both parents flags on every verb. Each .missing text, formatted with the group,
  // is the failure shown when that flag is absent.
  CommandFamily family = {
      .noun = group + " item",
      .parent_form = ParentForm::kFlags,
      .parents = {{.name = "screen-id",
                   .help = "Screen ID (required)",
                   .missing = text::Sprintf(
                       "--screen-id is required (pass it as a flag here: `trovik screens sections "
                       "%s <verb> [item-id...] --screen-id <id> --section-id <id>` — unlike "
                       "`screens sections add <screen-id>`, the sub-item verbs take the item-id "
                       "positionally)",
                       group)},
                  {.name = "section-id",
                   .help = "Section ID (required)",
                   .missing = text::Sprintf("--section-id is required (pass it as a flag: `... %s "
                                            "<verb> [item-id...] --screen-id <id> --section-id "
                                            "<id>`)",
                                            group)}},
      .item = "item-id",
      .ops = api::SectionSubItemOps(kind.segment),
      .group = {.use = group,
                .short_help = text::Sprintf("Manage %s sub-items", group),
                .example = std::string(kind.examples.group)},
      .list = {.spec = {.use = "list [screen-id]",
                        .short_help = "List " + group,
                        .example = std::string(kind.examples.list),
                        .args = cmdline::MaximumNArgs(1)}},
      .get = {.short_help = text::Sprintf("Get a single %s item", group)},
      .remove = {.spec = {.use = "remove", .short_help = text::Sprintf("Remove a %s item", group)}},
      .reorder = {.spec = {.short_help =
                               text::Sprintf("Reorder %s items within a section", group),
                           .example = text::Sprintf(
                               "  # Reorder %s in a section (IDs in desired order)\n"
                               "  trovik screens sections %s reorder --screen-id 42 "
                               "--section-id 99 7 8 9",
                               group, group)}},
  };
  // At build time, replaces the generated run of list with SubItemListRun. It hands over the
  // family's own list operation for the kind's segment, copied into the closure.
  family.list.spec.build = [&run, group, list = family.ops.list](Command& self) {
    self.SetRun(SubItemListRun(run, group, list));
  };
  // Returned by value. The list closure holds its own copies of group and list, so it does not
  // point into this object.
  return family;
}

// An empty body is sent too: the platform makes an item with its defaults.
CommandPtr NewSubItemAddCmd(RunState& run, const CommandFamily& family, const SubItemKind& kind) {
  // There is no before check and no finish hook: the only value checks on add are those inside the
  // flag converters of the kind's rows.
  return NewFamilyCreateCmd(run, family,
                            {.use = "add",
                             .short_help = text::Sprintf("Add a %s item", kind.group),
                             .example = std::string(kind.examples.add)},
                            *kind.flags, {.resolve_language = true});
}

CommandPtr NewSubItemUpdateCmd(RunState& run, const CommandFamily& family,
                               const SubItemKind& kind) {
  // Uses the same flag table as add, so a row added to a kind appears on both verbs.
  return NewFamilyUpdateCmd(run, family,
                            {.short_help = text::Sprintf("Update a %s item", kind.group)},
                            *kind.flags,
                            {.resolve_language = true});
}

}  // namespace

// The group strings "prices" and "hours" must match those in kSubItemTranslatedFields for
// SubItemTextForm to mark their texts as translated. Each segment is handed to
// api::SectionSubItemOps by SubItemFamily. Every row sets flags, which the add and update makers
// dereference.
const std::array<SubItemKind, 6> kSubItemKinds = {{
    {.group = "badges",
     .segment = "badge_items",
     .flags = &kBadgeFlags,
     .examples =
         {.group = "  # List the badge items of section 99 of screen 42\n"
                   "  trovik screens sections badges list 42 --section-id 99\n\n"
                   "  # Link badge 5 (the section must be a badge_group section)\n"
                   "  trovik screens sections badges add --screen-id 42 --section-id 99 "
                   "--badge-id 5",
          .list = "  # List the badge items of a badge_group section\n"
                  "  trovik screens sections badges list 42 --section-id 99",
          .add = "  # Link badge 5 of badge group 3 (the section must be a badge_group section)\n"
                 "  trovik screens sections badges add --screen-id 42 --section-id 99 "
                 "--badge-id 5 --badge-group-id 3"}},
    {.group = "links",
     .segment = "link_items",
     .flags = &kLinkFlags,
     .examples =
         {.group = "  # List the links of section 99 of screen 42\n"
                   "  trovik screens sections links list 42 --section-id 99\n\n"
                   "  # Add a website link\n"
                   "  trovik screens sections links add --screen-id 42 --section-id 99 "
                   "--link-type url --url https://example.com",
          .list = "  # List the links of a link_group section\n"
                  "  trovik screens sections links list 42 --section-id 99",
          .add = "  # A website link (the icon follows the link type: a globe for url)\n"
                 "  trovik screens sections links add --screen-id 42 --section-id 99 "
                 "--link-type url \\\n"
                 "    --url https://example.com --link-text \"Our website\"\n\n"
                 "  # A social link: the handle goes in --username (the network's logo is the "
                 "icon)\n"
                 "  trovik screens sections links add --screen-id 42 --section-id 99 "
                 "--link-type instagram \\\n"
                 "    --username trovik\n\n"
                 "  # A link to another screen\n"
                 "  trovik screens sections links add --screen-id 42 --section-id 99 "
                 "--link-type internal \\\n"
                 "    --item-type Screen --item-id 7"}},
    {.group = "media",
     .segment = "media_items",
     .flags = &kMediaFlags,
     .examples =
         {.group = "  # List the media of section 99 of screen 42\n"
                   "  trovik screens sections media list 42 --section-id 99\n\n"
                   "  # Add media item 123 to a media_group section\n"
                   "  trovik screens sections media add --screen-id 42 --section-id 99 "
                   "--media-item-id 123",
          .list = "  # List the media of a media_group section\n"
                  "  trovik screens sections media list 42 --section-id 99",
          .add = "  # Add media item 123 to a media_group section (a single_media section takes\n"
                 "  # its media item through 'trovik screens sections add --media-item-id')\n"
                 "  trovik screens sections media add --screen-id 42 --section-id 99 "
                 "--media-item-id 123\n\n"
                 "  # An audio item that plays on screen entry\n"
                 "  trovik screens sections media add --screen-id 42 --section-id 99 "
                 "--media-item-id 124 --auto-play"}},
    {.group = "prices",
     .segment = "price_items",
     .flags = &kPriceFlags,
     .examples =
         {.group = "  # List the prices of section 99 of screen 42\n"
                   "  trovik screens sections prices list 42 --section-id 99\n\n"
                   "  # Add a price\n"
                   "  trovik screens sections prices add --screen-id 42 --section-id 99 "
                   "--price-cents 1500 --price-currency USD",
          .list = "  # List the prices of a price_group section\n"
                  "  trovik screens sections prices list 42 --section-id 99",
          .add = "  # An adult ticket at 15.00 USD\n"
                 "  trovik screens sections prices add --screen-id 42 --section-id 99 \\\n"
                 "    --price-cents 1500 --price-currency USD --description \"Adult\""}},
    {.group = "social",
     .segment = "social_items",
     .flags = &kSocialFlags,
     .examples =
         {.group = "  # List the social links of section 99 of screen 42\n"
                   "  trovik screens sections social list 42 --section-id 99\n\n"
                   "  # Add an Instagram handle\n"
                   "  trovik screens sections social add --screen-id 42 --section-id 99 "
                   "--social-network instagram --username trovik",
          .list = "  # List the social links of a social_group section\n"
                  "  trovik screens sections social list 42 --section-id 99",
          .add = "  # An Instagram handle with a link text\n"
                 "  trovik screens sections social add --screen-id 42 --section-id 99 \\\n"
                 "    --social-network instagram --username trovik --link-text \"Follow us\""}},
    {.group = "hours",
     .segment = "opening_time_items",
     .flags = &kHourFlags,
     .examples =
         {.group = "  # List the opening hours of section 99 of screen 42\n"
                   "  trovik screens sections hours list 42 --section-id 99\n\n"
                   "  # Add weekday hours\n"
                   "  trovik screens sections hours add --screen-id 42 --section-id 99 "
                   "--description \"Monday-Friday\" --time \"9:00-17:00\"",
          .list = "  # List the hours of an opening_time_group section\n"
                  "  trovik screens sections hours list 42 --section-id 99",
          .add = "  # Weekday hours (only opening_time_group sections take them)\n"
                 "  trovik screens sections hours add --screen-id 42 --section-id 99 \\\n"
                 "    --description \"Monday-Friday\" --time \"9:00-17:00\""}},
}};

// One family value feeds the group and both write commands. Add and update are passed in as writes
// because they need the kind's flag table.
CommandPtr NewSectionSubItemCmd(RunState& run, const SubItemKind& kind) {
  const CommandFamily family = SubItemFamily(run, kind);
  return NewFamilyGroup(run, family,
                        {.writes = Commands(NewSubItemAddCmd(run, family, kind),
                                            NewSubItemUpdateCmd(run, family, kind))});
}

}  // namespace trovik::cli
