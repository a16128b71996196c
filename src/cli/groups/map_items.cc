// trovik map-items: single pins attached to one collection or story section.
#include <array>
#include <memory>
#include <string>

#include "api/maps.h"
#include "cli/body.h"
#include "cli/commands.h"
#include "cli/group_helpers.h"
#include "cli/groups/maps.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "cli/value_checks.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The link behaviours of a map item. Its own list: the link sub-items of sections have no
// info_window.
constexpr std::array<std::string_view, 24> kMapItemLinkTypes = {
    "twitter",  "whatsapp",   "wechat",     "facebook",    "instagram", "pinterest",
    "youtube",  "vimeo",      "linkedin",   "tiktok",      "weibo",     "bluesky",
    "internal", "url",        "email",      "phone",       "info_window", "live_tours",
    "settings", "badges",     "favourites", "download",    "app_rating", "search"};

// What a map item may link to.
constexpr std::array<std::string_view, 4> kMapItemItemTypes = {"Collection", "CollectionItem",
                                                               "Screen", "MediaItem"};

constexpr std::string_view kOneParent =
    "only one of --collection-id or --story-section-id may be set";

// The field flags of create and update, in this order.
void RegisterMapItemFieldFlags(Command& command) {
  cmdline::FlagSet& flags = command.Flags();
  flags.Float("lat", nullptr, 0, "Latitude");
  flags.Float("lng", nullptr, 0, "Longitude");
  flags.String("link-type", nullptr, "",
               text::Sprintf("Link behaviour (one of: %s)", api::JoinValues(kMapItemLinkTypes)));
  flags.String("link-text", nullptr, "", "Display label");
  flags.String("url", nullptr, "", "Destination URL");
  flags.String("info-window", nullptr, "", "Info window content");
  flags.String("stock-icon", nullptr, "",
               "Composite stock_icon string (mutually exclusive with --stock-icon-icon / "
               "--stock-icon-style / --stock-icon-colour; the server 422s if both shapes are "
               "sent)");
  flags.String("stock-icon-icon", nullptr, "", "Stock icon name (decomposed shape)");
  flags.String("stock-icon-style", nullptr, "", "Stock icon style (decomposed shape)");
  flags.String("stock-icon-colour", nullptr, "", "Stock icon colour (decomposed shape)");
  flags.Int("icon-media-item-id", nullptr, 0,
            "Icon media item ID (must be an image; pass 0 to clear on update)");
  flags.String("item-type", nullptr, "",
               text::Sprintf("Linked-resource type (one of: %s). Pair with --item-id; pass both "
                             "empty to clear.",
                             api::JoinValues(kMapItemItemTypes)));
  flags.String("item-id", nullptr, "", "Linked-resource ID");
}

// Adds the given field flags to body. The stock icon comes in one of two shapes; the
// coordinates are range checked; then the flags are walked in name order and the first bad
// one is reported.
void MapItemFieldsFromFlags(const Command& c, json::Value& body) {
  constexpr std::string_view kDecomposed[] = {"stock-icon-icon", "stock-icon-style",
                                              "stock-icon-colour"};
  if (c.Changed("stock-icon") && AnyFlagChanged(c, kDecomposed)) {
    throw Error(
        "--stock-icon is mutually exclusive with --stock-icon-icon / --stock-icon-style / "
        "--stock-icon-colour: pass either the composite stock-icon string or the decomposed "
        "triplet, not both (the server rejects mixed input)");
  }
  ValidateLatLng(c, c.LookupFlag("lat")->GetFloat(), c.LookupFlag("lng")->GetFloat());
  constexpr BodyField kPlain[] = {
      {"icon-media-item-id", BodyForm::kReference},
      {"info-window"},
      {"lat"},
      {"link-text"},
      {"lng"},
      {"stock-icon"},
      {"stock-icon-colour"},
      {"stock-icon-icon"},
      {"stock-icon-style"},
      {"url"},
  };
  // Of the walk, only item-id, item-type and link-type can fail, and in this (name) order.
  if (c.Changed("item-id")) body["item_id"] = IntegerTextOrNull("item-id", FlagText(c, "item-id"));
  if (c.Changed("item-type")) {
    body["item_type"] = OneOfOrNull("item-type", FlagText(c, "item-type"), kMapItemItemTypes);
  }
  if (c.Changed("link-type")) {
    const std::string& link_type = FlagText(c, "link-type");
    ValidateOneOf("link-type", link_type, kMapItemLinkTypes);
    body["link_type"] = link_type;
  }
  AddGivenFields(c, kPlain, "", body);
}

// Only one of the two parents may be named (by a non-empty value).
void RequireAtMostOneParent(const Command& c) {
  if (!FlagText(c, "collection-id").empty() && !FlagText(c, "story-section-id").empty()) {
    throw Error(std::string(kOneParent));
  }
}

CommandPtr NewMapItemsListCmd(RunState& run) {
  auto list = std::make_unique<Command>(Command::Spec{
      .use = "list",
      .short_help = "List map items (optionally scoped by parent)",
      .long_help = "List map items. Without a parent filter the listing is the union of every\n"
                   "item attached to a collection or story section in the calling account.\n"
                   "Pass exactly one of --collection-id or --story-section-id to scope.",
  });
  const ListQuery query =
      ListQuery()
          .Filter("collection-id", "Filter to items attached to this collection")
          .Filter("story-section-id", "Filter to items attached to this story section")
          .Paging();
  query.Declare(*list);
  list->SetRun([&run, query](Command& c, const Args&) {
    RequireAtMostOneParent(c);
    PrintListResult(run, {"id", "lat", "lng", "item_type", "item_id"},
                    api::ListMapItems(run.Client(), query.Build(c)));
  });
  return list;
}

CommandPtr NewMapItemsCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{.use = "create",
                                                        .short_help = "Create a map item"});
  create->Flags().String("collection-id", nullptr, "",
                         "Attach to this collection (mutually exclusive with --story-section-id)");
  create->Flags().String("story-section-id", nullptr, "",
                         "Attach to this story section (mutually exclusive with --collection-id)");
  RegisterMapItemFieldFlags(*create);
  create->SetRun([&run](Command& c, const Args&) {
    const std::string& collection = FlagText(c, "collection-id");
    const std::string& section = FlagText(c, "story-section-id");
    if (collection.empty() && section.empty()) {
      throw Error("--collection-id or --story-section-id is required");
    }
    RequireAtMostOneParent(c);
    if (!c.Changed("lat") || !c.Changed("lng")) {
      throw Error("--lat and --lng are required on create (a map item needs coordinates)");
    }
    if (FlagText(c, "link-type").empty()) throw Error("--link-type is required on create");
    json::Value body = json::Value::object();
    if (!collection.empty()) body["collection_id"] = PositiveIntegerText("collection-id", collection);
    if (!section.empty()) body["story_section_id"] = PositiveIntegerText("story-section-id", section);
    MapItemFieldsFromFlags(c, body);
    run.Printer().PrintOne(api::CreateMapItem(run.Client(), body));
  });
  return create;
}

CommandPtr NewMapItemsUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>", .short_help = "Update a map item", .args = cmdline::ExactArgs(1)});
  RegisterMapItemFieldFlags(*update);
  update->SetRun([&run](Command& c, const Args& args) {
    json::Value body = json::Value::object();
    MapItemFieldsFromFlags(c, body);
    RequireFields(body, "no fields specified to update");
    run.Printer().PrintOne(api::UpdateMapItem(run.Client(), args.at(0), body));
  });
  return update;
}

}  // namespace

CommandPtr NewMapItemsCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "map-items",
      .short_help = "Manage map items (single-pin attachments to a collection or story section)",
      .example = "  # List the map items of collection 42\n"
                 "  trovik map-items list --collection-id 42\n\n"
                 "  # Pin a screen on collection 42's map\n"
                 "  trovik map-items create --collection-id 42 --lat 40.712 --lng -74.006 \\\n"
                 "    --link-type internal --item-type Screen --item-id 9",
  });
  group->AddCommand(NewMapItemsListCmd(run));
  group->AddCommand(NewObjectCmd(
      run, {.use = "get <id>", .short_help = "Get a map item", .args = cmdline::ExactArgs(1)},
      ArgsOp(api::GetMapItem)));
  group->AddCommand(NewMapItemsCreateCmd(run));
  group->AddCommand(NewMapItemsUpdateCmd(run));
  group->AddCommand(NewRemoveCmd(
      run, {.use = "delete <id>", .short_help = "Delete a map item", .args = cmdline::ExactArgs(1)},
      ArgsVoidOp(api::DeleteMapItem), "Deleted."));
  return group;
}

}  // namespace trovik::cli
