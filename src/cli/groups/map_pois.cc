// trovik maps pois: the points of interest of one map.
#include <array>
#include <string>

#include "api/families.h"
#include "cli/body.h"
#include "cli/flag_table.h"
#include "cli/groups/maps.h"
#include "cli/value_checks.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// What a POI may link to.
constexpr std::array<std::string_view, 2> kMapPoiItemTypes = {"Collection", "Screen"};

// Both commands walk every given row (create always sends --name and --title, each falling back
// on the other); only item-id and item-type can be refused, item-id first by name.
constexpr FlagRow kPoiRows[] = {
    {.flag = "name",
     .help = "POI name (defaults to --title if omitted; plain label, not a slug)",
     .update_help = "POI name",
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "title",
     .help = "POI display title (defaults to --name if omitted)",
     .update_help = "POI display title",
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "description", .help = "POI description"},
    {.flag = "item-type",
     .help = "Linked-resource type (one of: %s). Pair with --item-id.",
     .update_help = "Linked-resource type (one of: %s). Pass empty + empty --item-id to clear.",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) {
       // The text is checked against the two types in kMapPoiItemTypes ("Collection" or "Screen").
       // The update help treats an empty value, paired with an empty --item-id, as clearing the
       // link rather than as a refused type.
       return OneOfOrNull("POI item-type", flag.GetString(), kMapPoiItemTypes);
     },
     .values = kMapPoiItemTypes},
    {.flag = "item-id",
     .help = "Linked-resource ID (must belong to the calling account)",
     .update_help = "Linked-resource ID",
     .form = BodyForm::kCustom,
     .convert = IntegerTextOrNullFlag},
    {.flag = "header-media-item-id",
     .kind = RowKind::kInt,
     .help = "Header image media item ID (must be an image)",
     .update_help = "Header image media item ID (0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "icon-media-item-id",
     .kind = RowKind::kInt,
     .help = "Icon media item ID (must be an image)",
     .update_help = "Icon media item ID (0 to clear)",
     .form = BodyForm::kReference},
};
// Create and update declare their flags from these same rows. Create alone applies the OnCreate
// rules and the name/title fallbacks.
const FlagTable kPoiFlags({kPoiRows});

// Built by the family's create generator. One extra step runs before the generator does its work.
CommandPtr NewMapPoisCreateCmd(RunState& run, const CommandFamily& pois) {
  return NewFamilyCreateCmd(
      run, pois,
      {.short_help = "Create a POI",
       .example = "  # A POI linked to a tour\n"
                  "  trovik maps pois create --map-id 7 --name \"Visitor Centre\" \\\n"
                  "    --item-type Collection --item-id 42\n\n"
                  "  # A POI with a header image\n"
                  "  trovik maps pois create --map-id 7 --title \"Cafe\" "
                  "--header-media-item-id 123"},
      kPoiFlags, {.before = [](const Command& command) {
        // The before hook reads the flags as given, before either fallback has filled in the
        // other.
        const FlagValues f(command);
        // The command is refused only when both texts are empty. Otherwise the fallbacks copy one
        // into the other: `--title "Cafe"` alone sends name "Cafe" and title "Cafe".
        RequireNameOrTitle(f.Text("name"), f.Text("title"));
      }});
}

}  // namespace

// UnderMap(kMap) makes every pois command take the required --map-id. It also makes its delete
// report name the map.
CommandPtr NewMapPoisCmd(RunState& run) {
  // Only list, get and remove come from this row. The write commands are added separately below.
  const CommandFamily pois = UnderMap(MapScope::kMap, {
      .noun = "map POI",
      .ops = api::MapPoiOps(),
      .group = {.use = "pois",
                .short_help = "Manage points of interest on a map",
                .example = "  # List the POIs of map 7\n"
                           "  trovik maps pois list --map-id 7\n\n"
                           "  # A POI linked to a tour\n"
                           "  trovik maps pois create --map-id 7 --name \"Visitor Centre\" \\\n"
                           "    --item-type Collection --item-id 42"},
      .list = {.spec = {.short_help = "List POIs on a map"},
               .query = ListQuery().Paging().Search(),
               .columns = {"id", "name", "title"}},
      .get = {.short_help = "Get a POI"},
      .remove = {.spec = {.short_help = "Delete a POI"}},
  });
  // The writes are this file's create (with its name-or-title check) and the generated update. The
  // update receives the same flag table and no hooks, so it has no name/title requirement.
  return NewFamilyGroup(
      run, pois,
      {.writes = Commands(NewMapPoisCreateCmd(run, pois),
                          NewFamilyUpdateCmd(run, pois, {.short_help = "Update a POI"}, kPoiFlags,
                                             {}))});
}

}  // namespace trovik::cli
