// trovik maps pois: the points of interest of one map.
#include <array>
#include <memory>
#include <string>

#include "api/family.h"
#include "api/maps.h"
#include "cli/body.h"
#include "cli/groups/maps.h"
#include "cli/helpers.h"
#include "cli/value_checks.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// What a POI may link to.
constexpr std::array<std::string_view, 2> kMapPoiItemTypes = {"Collection", "Screen"};

struct PoiHelp {
  std::string_view name, title, item_type, item_id, header_media, icon_media;
};

constexpr PoiHelp kCreateHelp = {
    .name = "POI name (defaults to --title if omitted; plain label, not a slug)",
    .title = "POI display title (defaults to --name if omitted)",
    .item_type = "Linked-resource type (one of: %s). Pair with --item-id.",
    .item_id = "Linked-resource ID (must belong to the calling account)",
    .header_media = "Header image media item ID (must be an image)",
    .icon_media = "Icon media item ID (must be an image)",
};

constexpr PoiHelp kUpdateHelp = {
    .name = "POI name",
    .title = "POI display title",
    .item_type = "Linked-resource type (one of: %s). Pass empty + empty --item-id to clear.",
    .item_id = "Linked-resource ID",
    .header_media = "Header image media item ID (0 to clear)",
    .icon_media = "Icon media item ID (0 to clear)",
};

void DeclarePoiFlags(Command& command, const PoiHelp& help) {
  cmdline::FlagSet& flags = command.Flags();
  flags.String("name", nullptr, "", std::string(help.name));
  flags.String("title", nullptr, "", std::string(help.title));
  flags.String("description", nullptr, "", "POI description");
  flags.String("item-type", nullptr, "",
               text::Sprintf(help.item_type, api::JoinValues(kMapPoiItemTypes)));
  flags.String("item-id", nullptr, "", std::string(help.item_id));
  flags.Int("header-media-item-id", nullptr, 0, std::string(help.header_media));
  flags.Int("icon-media-item-id", nullptr, 0, std::string(help.icon_media));
}

// The body from the given flags. Only item-id and item-type can be refused; they are tested in
// flag-name order, so a bad item ID is reported before a bad item type.
json::Value PoiFieldsFromFlags(const Command& c) {
  constexpr BodyField kPlain[] = {{"description"},
                                  {"header-media-item-id", BodyForm::kReference},
                                  {"icon-media-item-id", BodyForm::kReference},
                                  {"name"},
                                  {"title"}};
  json::Value body = json::Value::object();
  if (c.Changed("item-id")) {
    body["item_id"] = IntegerTextOrNull("item-id", c.LookupFlag("item-id")->GetString());
  }
  if (c.Changed("item-type")) {
    body["item_type"] =
        OneOfOrNull("POI item-type", c.LookupFlag("item-type")->GetString(), kMapPoiItemTypes);
  }
  AddGivenFields(c, kPlain, "", body);
  return body;
}

CommandPtr NewMapPoisCreateCmd(RunState& run) {
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create",
      .short_help = "Create a POI",
      .example = "  # A POI linked to a tour\n"
                 "  trovik maps pois create --map-id 7 --name \"Visitor Centre\" \\\n"
                 "    --item-type Collection --item-id 42\n\n"
                 "  # A POI with a header image\n"
                 "  trovik maps pois create --map-id 7 --title \"Cafe\" --header-media-item-id "
                 "123",
  });
  DeclarePoiFlags(*create, kCreateHelp);
  create->SetRun([&run](Command& c, const Args&) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    std::string name = c.LookupFlag("name")->GetString();
    std::string title = c.LookupFlag("title")->GetString();
    if (name.empty() && title.empty()) throw Error("either --name or --title is required");
    if (name.empty()) name = title;
    if (title.empty()) title = name;
    // Both are sent, also when only one was typed.
    c.SetFlag("name", name);
    c.SetFlag("title", title);
    run.Printer().PrintOne(api::CreateMapPoi(run.Client(), parents.at(0), PoiFieldsFromFlags(c)));
  });
  return create;
}

CommandPtr NewMapPoisUpdateCmd(RunState& run) {
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>", .short_help = "Update a POI", .args = cmdline::ExactArgs(1)});
  DeclarePoiFlags(*update, kUpdateHelp);
  update->SetRun([&run](Command& c, const Args& args) {
    const std::vector<std::string> parents = MapScopeIDs(c, MapScope::kMap);
    const json::Value body = PoiFieldsFromFlags(c);
    RequireFields(body, "no fields specified to update");
    run.Printer().PrintOne(api::UpdateMapPoi(run.Client(), parents.at(0), args.at(0), body));
  });
  return update;
}

}  // namespace

CommandPtr NewMapPoisCmd(RunState& run) {
  return NewMapSubResourceGroup(
      run,
      {.use = "pois",
       .short_help = "Manage points of interest on a map",
       .example = "  # List the POIs of map 7\n"
                  "  trovik maps pois list --map-id 7\n\n"
                  "  # A POI linked to a tour\n"
                  "  trovik maps pois create --map-id 7 --name \"Visitor Centre\" \\\n"
                  "    --item-type Collection --item-id 42",
       .list_short = "List POIs on a map",
       .get_short = "Get a POI",
       .delete_short = "Delete a POI",
       .query = ListQuery().Paging().Search(),
       .columns = {"id", "name", "title"},
       .ops = {.list = api::BindIDs(api::ListMapPois),
               .get = api::BindIDs(api::GetMapPoi),
               .remove = api::BindDelete(api::DeleteMapPoi)}},
      NewMapPoisCreateCmd(run), NewMapPoisUpdateCmd(run));
}

}  // namespace trovik::cli
