// trovik map-items: single pins attached to one collection or one story section.
#include <array>
#include <string>

#include "api/families.h"
#include "cli/body.h"
#include "cli/commands.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/maps.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The link behaviours of a map item. Its own list: the link sub-items of sections have no
// info_window.
constexpr std::array<std::string_view, 24> kMapItemLinkTypes = {
    "twitter",  "whatsapp",   "wechat",      "facebook",   "instagram",   "pinterest",
    "youtube",  "vimeo",      "linkedin",    "tiktok",     "weibo",       "bluesky",
    "internal", "url",        "email",       "phone",      "info_window", "live_tours",
    "settings", "badges",     "favourites",  "download",   "app_rating",  "search"};

// What a map item may link to.
constexpr std::array<std::string_view, 4> kMapItemItemTypes = {"Collection", "CollectionItem",
                                                               "Screen", "MediaItem"};

// The parents, chosen on create and fixed afterwards: the one given, as a positive ID.
constexpr FlagRow kParentRows[] = {
    {.flag = "collection-id",
     .help = "Attach to this collection (mutually exclusive with --story-section-id)",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "story-section-id",
     .help = "Attach to this story section (mutually exclusive with --collection-id)",
     .form = BodyForm::kCustom,
     .convert = PositiveIntegerFlag,
     .create = OnCreate::kWhenNotEmpty},
};

// The field flags of create and update, in help order; walked in name order, where only
// item-id, item-type and link-type can be refused, in that order.
constexpr FlagRow kFieldRows[] = {
    {.flag = "lat", .kind = RowKind::kFloat, .help = "Latitude"},
    {.flag = "lng", .kind = RowKind::kFloat, .help = "Longitude"},
    {.flag = "link-type",
     .help = "Link behaviour (one of: %s)",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) -> json::Value {
       ValidateOneOf("link-type", flag.GetString(), kMapItemLinkTypes);
       return flag.GetString();
     },
     .values = kMapItemLinkTypes},
    {.flag = "link-text", .help = "Display label"},
    {.flag = "url", .help = "Destination URL"},
    {.flag = "info-window", .help = "Info window content"},
    {.flag = "stock-icon",
     .help = "Composite stock_icon string (mutually exclusive with --stock-icon-icon / "
             "--stock-icon-style / --stock-icon-colour; the server 422s if both shapes are "
             "sent)"},
    {.flag = "stock-icon-icon", .help = "Stock icon name (decomposed shape)"},
    {.flag = "stock-icon-style", .help = "Stock icon style (decomposed shape)"},
    {.flag = "stock-icon-colour", .help = "Stock icon colour (decomposed shape)"},
    {.flag = "icon-media-item-id",
     .kind = RowKind::kInt,
     .help = "Icon media item ID (must be an image; pass 0 to clear on update)",
     .form = BodyForm::kReference},
    {.flag = "item-type",
     .help = "Linked-resource type (one of: %s). Pair with --item-id; pass both empty to clear.",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) {
       return OneOfOrNull("item-type", flag.GetString(), kMapItemItemTypes);
     },
     .values = kMapItemItemTypes},
    {.flag = "item-id",
     .help = "Linked-resource ID",
     .form = BodyForm::kCustom,
     .convert = IntegerTextOrNullFlag},
};
const FlagTable kCreateFlags({kParentRows, kFieldRows});
const FlagTable kUpdateFlags({kFieldRows});

// The checks of the field flags before their walk: the stock icon comes in one of two shapes,
// not both (the platform refuses mixed input), and the coordinates must be in range.
void ValidateMapItemFields(const Command& command) {
  constexpr std::string_view kDecomposed[] = {"stock-icon-icon", "stock-icon-style",
                                              "stock-icon-colour"};
  const FlagValues f(command);
  if (f.Given("stock-icon") && AnyFlagChanged(command, kDecomposed)) {
    throw Error(
        "--stock-icon is mutually exclusive with --stock-icon-icon / --stock-icon-style / "
        "--stock-icon-colour: pass either the composite stock-icon string or the decomposed "
        "triplet, not both (the server rejects mixed input)");
  }
  ValidateLatLng(command, f.Float("lat"), f.Float("lng"));
}

// What create needs before the field checks: coordinates, a link type, and a parent (the one
// given: the create has made sure of that) that is a positive ID, checked here ahead of the
// fields though its row sends it.
void ValidateMapItemCreate(const Command& command) {
  const FlagValues f(command);
  if (!f.Given("lat") || !f.Given("lng")) {
    throw Error("--lat and --lng are required on create (a map item needs coordinates)");
  }
  if (f.Text("link-type").empty()) throw Error("--link-type is required on create");
  for (const FlagRow& parent : kParentRows) {
    if (!f.Text(parent.flag).empty()) PositiveIntegerText(parent.flag, f.Text(parent.flag));
  }
  ValidateMapItemFields(command);
}

}  // namespace

CommandPtr NewMapItemsCmd(RunState& run) {
  const CommandFamily items = {
      .noun = "map item",
      .parent_form = ParentForm::kExclusiveFlags,
      .parents = {{.name = "collection-id", .help = "Filter to items attached to this collection"},
                  {.name = "story-section-id",
                   .help = "Filter to items attached to this story section"}},
      .ops = api::MapItemOps(),
      .group = {.use = "map-items",
                .short_help =
                    "Manage map items (single-pin attachments to a collection or story section)",
                .example = "  # List the map items of collection 42\n"
                           "  trovik map-items list --collection-id 42\n\n"
                           "  # Pin a screen on collection 42's map\n"
                           "  trovik map-items create --collection-id 42 --lat 40.712 "
                           "--lng -74.006 \\\n"
                           "    --link-type internal --item-type Screen --item-id 9"},
      .list = {.spec = {.short_help = "List map items (optionally scoped by parent)",
                        .long_help = "List map items. Without a parent filter the listing is "
                                     "the union of every\nitem attached to a collection or story "
                                     "section in the calling account.\nPass exactly one of "
                                     "--collection-id or --story-section-id to scope."},
               .query = ListQuery().Paging(),
               .columns = {"id", "lat", "lng", "item_type", "item_id"}},
      .get = {.short_help = "Get a map item"},
      .remove = {.spec = {.short_help = "Delete a map item"}},
  };
  return NewFamilyGroup(
      run, items,
      {.writes = Commands(NewFamilyCreateCmd(run, items, {.short_help = "Create a map item"},
                                             kCreateFlags, {.before = ValidateMapItemCreate}),
                          NewFamilyUpdateCmd(run, items, {.short_help = "Update a map item"},
                                             kUpdateFlags,
                                             {.before = ValidateMapItemFields}))});
}

}  // namespace trovik::cli
