// The items of one collection: list, get, add, update, remove, reorder, appears-in.
//
// add and update put the geofence flags into two nested blocks, "gps_settings" and
// "beacon_settings". The platform replaces a block as a whole, so update first reads the stored
// item and merges the new keys over its block: keys the user did not give are sent back as
// they were.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/collections.h"
#include "api/endpoint.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/groups/collections.h"
#include "cli/completers.h"
#include "cli/group_helpers.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

constexpr std::string_view kGPSBlock = "gps_settings";
constexpr std::string_view kBeaconBlock = "beacon_settings";

// The flag values of add or update; each command has its own.
struct ItemFlags {
  std::string item_type, item_id, item_number;
  int64_t position = 0;
  double lat = 0, lng = 0;
  std::string map_pin_icon, map_pin_style, map_pin_colour, geofence;
  int64_t radius = 0;
  double geofence_lat = 0, geofence_lng = 0;
  bool geofence_content = false;
  int64_t map_layer_id = 0;
  std::string beacon_uuid;
  int64_t beacon_major = 0, beacon_minor = 0;
  std::string beacon_distance;
  int64_t beacon_meters = 0;
};

// How the given flags of add and update enter the body. --item-type and --item-id (add) come
// before the walk, --geofence-content after it (RouteGeofenceContent).
constexpr BodyField kItemFields[] = {
    {"lat"},
    {"lng"},
    {"position"},
    {"geofence"},
    {"map-pin-icon"},
    {"map-pin-style"},
    {"map-pin-colour"},
    {"map-layer-id", BodyForm::kReference},
    {"item-number", BodyForm::kIntegerText},
    {"radius", BodyForm::kPlain, "gps_settings.radius"},
    {"geofence-lat", BodyForm::kPlain, "gps_settings.geofence_lat"},
    {"geofence-lng", BodyForm::kPlain, "gps_settings.geofence_lng"},
    {"beacon-uuid", BodyForm::kPlain, "beacon_settings.uuid"},
    {"beacon-major", BodyForm::kPlain, "beacon_settings.major"},
    {"beacon-minor", BodyForm::kPlain, "beacon_settings.minor"},
    {"beacon-meters", BodyForm::kPlain, "beacon_settings.meters"},
    {"beacon-distance", BodyForm::kTextOrNull, "beacon_settings.distance"},
};

// Puts --geofence-content into the block the geofence mode names; without a mode, into the
// beacon block when only beacon flags were given, else into the GPS block. Looks only at this
// run's flags, never at the stored item.
void RouteGeofenceContent(const Command& command, std::string_view mode, bool value,
                          json::Value& body) {
  if (!command.Changed("geofence-content")) return;
  std::string_view block = kGPSBlock;
  if (mode == "beacon") {
    block = kBeaconBlock;
  } else if (mode != "gps" && body.contains(kBeaconBlock) && !body.contains(kGPSBlock)) {
    block = kBeaconBlock;
  }
  SetBodyKey(body, std::string(block) + ".geofence_content", value);
}

void ValidateRadius(const Command& command, int64_t radius) {
  if (command.Changed("radius") && radius <= 0) {
    throw Error(text::Sprintf("--radius must be >= 1 (metres); got %d", radius));
  }
}

// The checks add and update share, up to the geofence coordinates (add puts its own check of
// --lat and --lng together in between).
void ValidateMapFlags(const Command& command, const ItemFlags& f) {
  ValidateGeofenceMode(f.geofence);
  ValidateMapPinColour(f.map_pin_colour);
  ValidateRadius(command, f.radius);
  ValidateLatLng(command, f.lat, f.lng);
}

void ValidateBeaconFlags(const Command& command, const ItemFlags& f) {
  if (command.Changed("beacon-distance")) ValidateBeaconDistance(f.beacon_distance);
}

// The positive integer of --item-id.
int64_t ParseItemID(const std::string& text) {
  const std::optional<int64_t> id = text::ParseInt64(text);
  if (!id) throw Error(text::Sprintf("invalid --item-id %q: must be an integer", text));
  if (*id <= 0) throw Error("--item-id must be a positive integer");
  return *id;
}

// The note after a stop without a pin was added to a collection that shows a map. The add has
// succeeded either way, so a failed read of the collection says nothing.
void WarnPinlessStopOnMapCollection(const RunState& run, const std::string& collection_id) {
  json::Value collection;
  try {
    collection = api::GetCollection(run.Client(), collection_id);
  } catch (const std::exception&) {
    return;
  }
  if (!CollectionShowsMap(collection)) return;
  run.err() << text::Sprintf(
      "note: added an item with no map pin to a map-enabled collection — it won't appear on the "
      "map. Set its location with --lat/--lng here, or 'trovik collections items update %s "
      "<item-id> --lat <lat> --lng <lng>'.\n",
      collection_id);
  run.err().flush();
}

// The five beacon flags, declared alike on add and update.
void RegisterCollectionItemBeaconFlags(Command& command, ItemFlags& f) {
  cmdline::FlagSet& flags = command.Flags();
  flags.String("beacon-uuid", &f.beacon_uuid, "",
               "Beacon UUID (beacon_settings.uuid; --geofence beacon)");
  flags.Int("beacon-major", &f.beacon_major, 0, "Beacon major value (beacon_settings.major)");
  flags.Int("beacon-minor", &f.beacon_minor, 0, "Beacon minor value (beacon_settings.minor)");
  flags.String("beacon-distance", &f.beacon_distance, "",
               text::Sprintf("Beacon distance mode, one of: %s (beacon_settings.distance)",
                             api::JoinValues(api::BeaconDistances)));
  flags.Int("beacon-meters", &f.beacon_meters, 0,
            "Beacon trigger distance in metres (beacon_settings.meters)");
}

// The flags of add and update besides --item-type and --item-id; a few help texts differ.
void RegisterItemFlags(Command& command, ItemFlags& f, bool adding) {
  cmdline::FlagSet& flags = command.Flags();
  flags.Int("position", &f.position, 0,
            adding ? "Position in the collection (0-based; omit to append to the end). The "
                     "backend stores top_of_list: 0; values past the end are clamped to the end. "
                     "Sparse inserts (e.g. position 4 then 2 then 1) preserve relative order but "
                     "can leave gaps in the integer positions — renumber yourself if you need a "
                     "contiguous 0..N sequence."
                   : "Position in the collection (0-based — the backend stores top_of_list: 0). "
                     "Pass --position 0 to move to the top; values past the end are clamped "
                     "server-side, but sparse writes can leave gaps (renumber yourself if you "
                     "need a contiguous 0..N sequence).");
  flags.String("item-number", &f.item_number, "",
               "Display number shown in list / map views (non-negative integer; server "
               "validates item_number >= 0)");
  flags.Float("lat", &f.lat, 0, "Latitude for the map pin");
  flags.Float("lng", &f.lng, 0, "Longitude for the map pin");
  flags.String("map-pin-icon", &f.map_pin_icon, "",
               "Map pin icon name. \"default\" resets to the tour default.");
  flags.String("map-pin-style", &f.map_pin_style, "",
               "Map pin style name. \"default\" resets to the tour default.");
  flags.String("map-pin-colour", &f.map_pin_colour, "",
               "Map pin colour as a CSS hex code (with or without leading #, e.g. \"#FF6600\" or "
               "\"FF6600\"), or \"default\" to reset. Validated client-side.");
  flags.String("geofence", &f.geofence, "",
               text::Sprintf(adding ? "Geofence mode (one of: %s). Without also setting --radius "
                                      "and --geofence-lat / --geofence-lng, switching mode alone "
                                      "does nothing."
                                    : "Geofence mode (one of: %s). Without also setting --radius "
                                      "and ensuring lat/lng exist, switching mode alone does "
                                      "nothing.",
                             api::JoinValues(kGeofenceModes)));
  flags.Int("radius", &f.radius, 0,
            "Geofence radius in metres, >= 1 (writes gps_settings.radius; the server rejects < "
            "1)");
  flags.Float("geofence-lat", &f.geofence_lat, 0,
              adding ? "Geofence centre latitude (gps_settings.geofence_lat). Independent of "
                       "--lat — pass both when you want them equal."
                     : "Geofence centre latitude (gps_settings.geofence_lat); falls back to --lat "
                       "if null");
  flags.Float("geofence-lng", &f.geofence_lng, 0,
              adding ? "Geofence centre longitude (gps_settings.geofence_lng). Independent of "
                       "--lng — pass both when you want them equal."
                     : "Geofence centre longitude (gps_settings.geofence_lng); falls back to "
                       "--lng if null");
  flags.Bool("geofence-content", &f.geofence_content, false,
             "Whether entering the geofence triggers content. Writes to "
             "gps_settings.geofence_content for a gps geofence or beacon_settings.geofence_content "
             "for a beacon one (it follows --geofence).");
  flags.Int("map-layer-id", &f.map_layer_id, 0,
            "Map layer ID the stop's pin belongs to (for multi-layer maps).");
  RegisterCollectionItemBeaconFlags(command, f);
}

CommandPtr NewCollectionsItemsAddCmd(RunState& run) {
  auto f = std::make_shared<ItemFlags>();
  auto add = std::make_unique<Command>(Command::Spec{
      .use = "add <collection-id>",
      .short_help = "Add an item to a collection",
      .example =
          "  # Add screen 99 at the end\n"
          "  trovik collections items add 42 --item-type Screen --item-id 99\n\n"
          "  # Add it at the top\n"
          "  trovik collections items add 42 --item-type Screen --item-id 99 --position 0\n\n"
          "  # A tour stop with coordinates\n"
          "  trovik collections items add 42 --item-type Screen --item-id 99 \\\n"
          "    --lat 48.8584 --lng 2.2945\n\n"
          "  # A stop with a 50-metre GPS geofence centred on its pin\n"
          "  trovik collections items add 42 --item-type Screen --item-id 99 \\\n"
          "    --lat 48.8584 --lng 2.2945 --geofence gps --radius 50 \\\n"
          "    --geofence-lat 48.8584 --geofence-lng 2.2945\n\n"
          "  # With an orange pin\n"
          "  trovik collections items add 42 --item-type Screen --item-id 99 "
          "--map-pin-colour \"#FF6600\"",
      .args = cmdline::ExactArgs(1),
      .complete = CompleteCollectionIDs,
  });
  add->Flags()
      .String("item-type", &f->item_type, "",
              text::Sprintf("Item type (required; one of: %s)",
                            api::JoinValues(kCollectionItemTypes)))
      .MarkRequired();
  add->Flags().String("item-id", &f->item_id, "", "Item ID (required)").MarkRequired();
  RegisterItemFlags(*add, *f, /*adding=*/true);

  add->SetRun([&run, f](Command& command, const Args& args) {
    const std::string& collection_id = args[0];
    ValidateMapFlags(command, *f);
    ValidateLatLngTogether(command);
    ValidateGeofenceLatLng(command, f->geofence_lat, f->geofence_lng);
    ValidateBeaconFlags(command, *f);
    if (text::TrimSpace(f->item_type).empty()) throw Error("--item-type must not be empty");
    ValidateEnum("item-type", f->item_type, kCollectionItemTypes);
    const int64_t item_id = ParseItemID(f->item_id);

    json::Value body = json::Value::object();
    body["item_type"] = f->item_type;
    body["item_id"] = item_id;
    AddGivenFields(command, kItemFields, "", body);
    RouteGeofenceContent(command, f->geofence, f->geofence_content, body);

    const json::Value item = api::CreateCollectionItem(run.Client(), collection_id, body);
    if (!body.contains("lat") && !body.contains("lng")) {
      WarnPinlessStopOnMapCollection(run, collection_id);
    }
    run.Printer().PrintOne(item);
  });
  return add;
}

CommandPtr NewCollectionsItemsUpdateCmd(RunState& run) {
  auto f = std::make_shared<ItemFlags>();
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <collection-id> <item-id>",
      .short_help = "Update a collection item",
      .example = "  # Move an item to the top\n"
                 "  trovik collections items update 42 7 --position 0\n\n"
                 "  # Set its coordinates\n"
                 "  trovik collections items update 42 7 --lat 48.8584 --lng 2.2945\n\n"
                 "  # Reset the pin colour to the tour default\n"
                 "  trovik collections items update 42 7 --map-pin-colour default",
      .args = cmdline::ExactArgs(2),
      .complete = CompleteCollectionIDs,
  });
  RegisterItemFlags(*update, *f, /*adding=*/false);

  update->SetRun([&run, f](Command& command, const Args& args) {
    const std::string& collection_id = args[0];
    const std::string& item_id = args[1];
    ValidateMapFlags(command, *f);
    ValidateGeofenceLatLng(command, f->geofence_lat, f->geofence_lng);
    ValidateBeaconFlags(command, *f);

    json::Value body = json::Value::object();
    AddGivenFields(command, kItemFields, "", body);
    RouteGeofenceContent(command, f->geofence, f->geofence_content, body);

    // A block is replaced as a whole by the platform: send it back with the stored keys the
    // user did not give.
    MergeStoredSettingsBlocks(body, [&] {
      return api::GetCollectionItem(run.Client(), collection_id, item_id);
    });
    RequireFields(body, NoFieldsToUpdate("--position"));

    run.Printer().PrintOne(api::UpdateCollectionItem(run.Client(), collection_id, item_id, body));
  });
  return update;
}

}  // namespace

bool CollectionShowsMap(const json::Value& collection) {
  if (!collection.is_object()) return false;
  const auto map_view = collection.find("map_view_enabled");
  if (map_view != collection.end() && map_view->is_boolean() && map_view->get<bool>()) {
    return true;
  }
  const auto layout = collection.find("initial_layout");
  return layout != collection.end() && layout->is_string() &&
         layout->get_ref<const std::string&>() == "map";
}

void ValidateMapPinColour(std::string_view colour) {
  if (colour.empty() || colour == "default") return;
  std::string_view digits = colour;
  if (digits.starts_with('#')) digits.remove_prefix(1);
  const bool hex = std::all_of(digits.begin(), digits.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  if (hex && (digits.size() == 3 || digits.size() == 6)) return;
  throw Error(text::Sprintf(
      "invalid map pin colour %q (must be a CSS hex code like \"#FF0000\" or \"FF0000\", or "
      "\"default\" to reset)",
      colour));
}

CommandPtr NewCollectionsItemsCmd(RunState& run) {
  auto items = std::make_unique<Command>(Command::Spec{
      .use = "items",
      .short_help = "Manage collection items",
      .example = "  # List the items of collection 42\n"
                 "  trovik collections items list 42\n\n"
                 "  # Add screen 99 to it\n"
                 "  trovik collections items add 42 --item-type Screen --item-id 99",
  });
  items->AddCommand(NewListCmd(
      run,
      {.use = "list <collection-id>",
       .short_help = "List items in a collection",
       .example = "  # List the items of collection 42\n"
                  "  trovik collections items list 42\n\n"
                  "  # The second page of 25\n"
                  "  trovik collections items list 42 --page 2 --per-page 25\n\n"
                  "  # Just the IDs of the screens\n"
                  "  trovik collections items list 42 --jq '.[] | select(.item_type == "
                  "\"Screen\") | .item_id'",
       .args = cmdline::ExactArgs(1),
       .complete = CompleteCollectionIDs},
      ListQuery().Paging(), {"id", "item_type", "item_id", "position"},
      [](const api::Client& client, const Args& args, const api::Query& query) {
        return api::ListCollectionItems(client, args[0], query);
      }));
  items->AddCommand(NewObjectCmd(run,
                                 {.use = "get <collection-id> <item-id>",
                                  .short_help = "Get a single collection item",
                                  .example = "  trovik collections items get 42 7",
                                  .args = cmdline::ExactArgs(2),
                                  .complete = CompleteCollectionIDs},
                                 ArgsOp(api::GetCollectionItem)));
  items->AddCommand(NewCollectionsItemsAddCmd(run));
  items->AddCommand(NewCollectionsItemsUpdateCmd(run));
  items->AddCommand(NewRemoveCmd(run,
                                 {.use = "remove <collection-id> <item-id>",
                                  .short_help = "Remove an item from a collection",
                                  .example = "  trovik collections items remove 42 7",
                                  .args = cmdline::ExactArgs(2),
                                  .complete = CompleteCollectionIDs},
                                 ArgsVoidOp(api::DeleteCollectionItem)));
  items->AddCommand(NewReorderCmd(run,
                                  {.use = "reorder <collection-id> <item-id>...",
                                   .short_help = "Reorder items in a collection",
                                   .example = "  # Put item 9 first, then 7, then 8\n"
                                              "  trovik collections items reorder 42 9 7 8",
                                   .complete = CompleteCollectionIDs},
                                  api::ReorderCollectionItems));
  items->AddCommand(
      NewObjectCmd(run,
                   {.use = "appears-in <collection-id> <item-id>",
                    .short_help = "Show every place this collection item is referenced",
                    .example = "  trovik collections items appears-in 42 7",
                    .args = cmdline::ExactArgs(2),
                    .complete = CompleteCollectionIDs},
                   ArgsOp(api::CollectionItemAppearsIn)));
  return items;
}

}  // namespace trovik::cli
