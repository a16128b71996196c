// trovik projects linked-items: a project's keypad or numbered shortcuts, each pointing a number
// at a Screen, Collection or MediaItem, optionally with a gps or beacon geofence.
#include <memory>
#include <string>
#include <vector>

#include "api/projects.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/group_helpers.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "cli/groups/projects.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The values of the flags of add and update; each command has its own.
struct LinkedItemFlags {
  std::string item_type;
  int64_t item_id = 0, item_number = 0;
  std::string geofence;
  int64_t radius = 0, angle = 0, altitude_max = 0, altitude_min = 0;
  double geofence_lat = 0, geofence_lng = 0;
  std::string beacon_uuid;
  int64_t beacon_major = 0, beacon_minor = 0;
  std::string beacon_distance;
  int64_t beacon_meters = 0;
  bool geofence_content = false;

  void Register(Command& command);
  void ApplyTo(const Command& command, json::Value& body) const;
};

constexpr std::string_view kGPS = "gps_settings";
constexpr std::string_view kBeacon = "beacon_settings";

// Where the flags other than --item-type, --item-id and --geofence-content go.
constexpr BodyField kLinkedItemFields[] = {
    {"item-number"},
    {"geofence"},
    {"radius", BodyForm::kPlain, "gps_settings.radius"},
    {"angle", BodyForm::kPlain, "gps_settings.angle"},
    {"altitude-max", BodyForm::kPlain, "gps_settings.altitude_max"},
    {"altitude-min", BodyForm::kPlain, "gps_settings.altitude_min"},
    {"geofence-lat", BodyForm::kPlain, "gps_settings.geofence_lat"},
    {"geofence-lng", BodyForm::kPlain, "gps_settings.geofence_lng"},
    {"beacon-uuid", BodyForm::kPlain, "beacon_settings.uuid"},
    {"beacon-major", BodyForm::kPlain, "beacon_settings.major"},
    {"beacon-minor", BodyForm::kPlain, "beacon_settings.minor"},
    {"beacon-meters", BodyForm::kPlain, "beacon_settings.meters"},
    {"beacon-distance", BodyForm::kTextOrNull, "beacon_settings.distance"},
};

void LinkedItemFlags::Register(Command& command) {
  cmdline::FlagSet& flags = command.Flags();
  flags.String("item-type", &item_type, "",
               text::Sprintf("Type of the linked item (one of: %s)",
                             api::JoinValues(api::LinkedItemTypes)));
  flags.Int("item-id", &item_id, 0, "ID of the existing Screen / Collection / MediaItem to link");
  flags.Int("item-number", &item_number, 0,
            "Keypad number / display order (linked items are ordered by it)");
  flags.String("geofence", &geofence, "",
               text::Sprintf("Geofence mode (one of: %s). Set the matching gps / beacon flags to "
                             "configure it.",
                             api::JoinValues(kGeofenceModes)));
  flags.Int("radius", &radius, 0,
            "GPS geofence radius in metres, >= 1 (gps_settings.radius; the server rejects < 1)");
  flags.Int("angle", &angle, 0, "GPS geofence angle in degrees (gps_settings.angle)");
  flags.Int("altitude-max", &altitude_max, 0,
            "GPS geofence maximum altitude in metres (gps_settings.altitude_max)");
  flags.Int("altitude-min", &altitude_min, 0,
            "GPS geofence minimum altitude in metres (gps_settings.altitude_min)");
  flags.Float("geofence-lat", &geofence_lat, 0,
              "GPS geofence centre latitude (gps_settings.geofence_lat)");
  flags.Float("geofence-lng", &geofence_lng, 0,
              "GPS geofence centre longitude (gps_settings.geofence_lng)");
  flags.String("beacon-uuid", &beacon_uuid, "", "Beacon UUID (beacon_settings.uuid)");
  flags.Int("beacon-major", &beacon_major, 0, "Beacon major value (beacon_settings.major)");
  flags.Int("beacon-minor", &beacon_minor, 0, "Beacon minor value (beacon_settings.minor)");
  flags.String("beacon-distance", &beacon_distance, "",
               text::Sprintf("Beacon distance mode, one of: %s (beacon_settings.distance)",
                             api::JoinValues(api::BeaconDistances)));
  flags.Int("beacon-meters", &beacon_meters, 0,
            "Beacon trigger distance in metres (beacon_settings.meters)");
  flags.Bool("geofence-content", &geofence_content, false,
             "Whether entering the geofence triggers content (geofence_content). Routed to "
             "gps_settings or beacon_settings by --geofence, or — when --geofence is unset — by "
             "whichever gps/beacon flag you also set; on update, pass --geofence so it lands on "
             "the right block.");
}

bool HasBlock(const json::Value& body, std::string_view key) {
  return body.contains(key) && body[std::string(key)].is_object() &&
         !body[std::string(key)].empty();
}

void LinkedItemFlags::ApplyTo(const Command& command, json::Value& body) const {
  ValidateGeofenceLatLng(command, geofence_lat, geofence_lng);
  ValidateAltitudeBand(command, altitude_min, altitude_max);
  AddGivenFields(command, kLinkedItemFields, "", body);

  if (!command.Changed("geofence-content")) return;
  // Exactly one block gets the flag. Unlike collection items, a linked item with no geofence
  // context is refused rather than guessed, and the beacon block wins when both hold keys.
  std::string_view block;
  if (geofence == "beacon") {
    block = kBeacon;
  } else if (geofence == "gps") {
    block = kGPS;
  } else if (HasBlock(body, kBeacon)) {
    block = kBeacon;
  } else if (HasBlock(body, kGPS)) {
    block = kGPS;
  } else {
    throw Error(
        "--geofence-content needs a geofence context: also pass --geofence gps|beacon (or "
        "another gps/beacon flag) so it lands on the right settings");
  }
  SetBodyKey(body, std::string(block) + ".geofence_content", geofence_content);
}

// The checks add and update share, in this order.
void ValidateLinkedItemFlags(const Command& command, const LinkedItemFlags& f) {
  ValidateEnum("item-type", f.item_type, api::LinkedItemTypes);
  ValidateGeofenceMode(f.geofence);
  ValidateBeaconDistance(f.beacon_distance);
  if (command.Changed("radius") && f.radius <= 0) {
    throw Error(text::Sprintf("--radius must be >= 1 (metres); got %d", f.radius));
  }
}

constexpr std::string_view kItemIDPositive = "--item-id must be a positive integer";

CommandPtr NewLinkedItemsAddCmd(RunState& run) {
  auto f = std::make_shared<LinkedItemFlags>();
  auto add = std::make_unique<Command>(Command::Spec{
      .use = "add <project-id>",
      .short_help = "Link an item as a new keypad/numbered shortcut",
      .long_help =
          "Link an existing Screen, Collection or MediaItem as a new keypad/numbered shortcut "
          "of the project.\n\n"
          "The referenced item must already exist in the same account; the API answers 422 "
          "when the target is missing or belongs to another tenant. --item-number assigns the "
          "keypad number. For a geofence pass --geofence gps or --geofence beacon with the "
          "matching gps (--radius, --geofence-lat, ...) or beacon (--beacon-uuid, ...) flags.",
      .example = "  # Keypad number 3 opens screen 9\n"
                 "  trovik projects linked-items add 42 --item-type Screen --item-id 9 "
                 "--item-number 3\n\n"
                 "  # With a 25 m GPS geofence that triggers the content\n"
                 "  trovik projects linked-items add 42 --item-type Collection --item-id 7 \\\n"
                 "    --geofence gps --radius 25 --geofence-lat 40.7128 --geofence-lng -74.006 "
                 "--geofence-content",
      .args = cmdline::ExactArgs(1),
      .complete = CompleteProjectIDs,
  });
  f->Register(*add);
  add->LookupFlag("item-type")->MarkRequired();
  add->LookupFlag("item-id")->MarkRequired();

  add->SetRun([&run, f](Command& command, const Args& args) {
    if (text::TrimSpace(f->item_type).empty()) throw Error("--item-type must not be empty");
    ValidateLinkedItemFlags(command, *f);
    if (f->item_id <= 0) throw Error(std::string(kItemIDPositive));
    json::Value body = json::Value::object();
    body["item_type"] = f->item_type;
    body["item_id"] = f->item_id;
    f->ApplyTo(command, body);
    run.Printer().PrintOne(api::CreateLinkedItem(run.Client(), args.at(0), body));
  });
  return add;
}

CommandPtr NewLinkedItemsUpdateCmd(RunState& run) {
  auto f = std::make_shared<LinkedItemFlags>();
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <project-id> <linked-item-id>",
      .short_help = "Update a linked item",
      .long_help =
          "Update a linked item.\n\n"
          "To repoint it at another item, pass --item-type and --item-id together: a half-set "
          "pair is refused, since the API would otherwise ignore it without an error. "
          "--item-number changes the keypad number and with it the order. Changed gps or "
          "beacon flags are merged into the stored settings block.",
      .example = "  # Change the keypad number\n"
                 "  trovik projects linked-items update 42 5 --item-number 7\n\n"
                 "  # Repoint it at another screen\n"
                 "  trovik projects linked-items update 42 5 --item-type Screen --item-id 11\n\n"
                 "  # Widen the GPS geofence (other gps settings are kept)\n"
                 "  trovik projects linked-items update 42 5 --geofence gps --radius 50",
      .args = cmdline::ExactArgs(2),
      .complete = CompleteProjectIDs,
  });
  f->Register(*update);

  update->SetRun([&run, f](Command& command, const Args& args) {
    ValidateLinkedItemFlags(command, *f);
    const bool has_type = command.Changed("item-type");
    const bool has_id = command.Changed("item-id");
    if (has_type != has_id) {
      throw Error("--item-type and --item-id must be set together to repoint a linked item");
    }
    if (has_id && f->item_id <= 0) throw Error(std::string(kItemIDPositive));
    json::Value body = json::Value::object();
    if (has_id) body["item_id"] = f->item_id;
    if (has_type) body["item_type"] = f->item_type;
    f->ApplyTo(command, body);
    RequireFields(body, NoFieldsToUpdate("--item-number"));
    MergeStoredSettingsBlocks(body, [&] {
      return api::GetLinkedItem(run.Client(), args.at(0), args.at(1));
    });
    run.Printer().PrintOne(api::UpdateLinkedItem(run.Client(), args.at(0), args.at(1), body));
  });
  return update;
}

}  // namespace

CommandPtr NewProjectsLinkedItemsCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "linked-items",
      .short_help = "Manage a project's keypad/numbered shortcuts (linked items)",
      .long_help =
          "Manage a project's keypad/numbered shortcuts (linked items).\n\n"
          "Each linked item points a number at an existing Screen, Collection or MediaItem in "
          "the same account and can carry a gps or beacon geofence. Linked items are ordered by "
          "--item-number; there is no positional reorder endpoint. The geofence mode (off, gps, "
          "beacon) is set with --geofence, and the matching settings block with the gps flags "
          "(--radius, --angle, --altitude-min/max, --geofence-lat/lng) or the beacon flags "
          "(--beacon-uuid, --beacon-major, --beacon-minor, --beacon-distance, --beacon-meters).",
      .example = "  # List a project's linked items\n"
                 "  trovik projects linked-items list 42\n\n"
                 "  # Keypad number 3 opens screen 9\n"
                 "  trovik projects linked-items add 42 --item-type Screen --item-id 9 "
                 "--item-number 3",
  });

  group->AddCommand(NewListCmd(
      run,
      {.use = "list <project-id>",
       .short_help = "List a project's linked items",
       .example = "  # List a project's linked items\n  trovik projects linked-items list 42",
       .args = cmdline::ExactArgs(1),
       .complete = CompleteProjectIDs},
      ListQuery().Paging("Results per page (max 1000)"),
      {"id", "item_type", "item_id", "item_name", "item_number", "geofence"},
      [](const api::Client& client, const Args& args, const api::Query& query) {
        return api::ListLinkedItems(client, args.at(0), query);
      }));

  group->AddCommand(NewObjectCmd(
      run,
      {.use = "get <project-id> <linked-item-id>",
       .short_help = "Get a single linked item",
       .example = "  # Show one linked item\n  trovik projects linked-items get 42 5",
       .args = cmdline::ExactArgs(2),
       .complete = CompleteProjectIDs},
      ArgsOp(api::GetLinkedItem)));

  group->AddCommand(NewLinkedItemsAddCmd(run));
  group->AddCommand(NewLinkedItemsUpdateCmd(run));

  group->AddCommand(NewRemoveCmd(
      run,
      {.use = "remove <project-id> <linked-item-id>",
       .short_help = "Remove a linked item from a project",
       .example = "  # Remove a linked item\n  trovik projects linked-items remove 42 5",
       .args = cmdline::ExactArgs(2),
       .complete = CompleteProjectIDs},
      ArgsVoidOp(api::DeleteLinkedItem)));
  return group;
}

}  // namespace trovik::cli
