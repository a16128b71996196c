// trovik badge-groups badges triggers: the conditions that earn one badge. A trigger has a type,
// maybe a target (a quiz question or a screen), and for location triggers a GPS or a beacon
// settings block; an update that touches a block sends it whole, merged over the stored one.
#include <string>

#include "api/families.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/geofence.h"
#include "cli/groups/badge_groups.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The flags besides the geofence ones.
constexpr FlagRow kTriggerRows[] = {
    {.flag = "trigger-type",
     .help = "How the badge is earned (one of: %s)",
     .values = api::kTriggerTypes,
     .must_be_set = true},
    {.flag = "triggerable-type",
     .help = "What a quiz_question / screen trigger points at (one of: %s; on update, pass empty "
             "to clear)",
     .form = BodyForm::kTextOrNull,
     .values = api::kTriggerableTypes},
    {.flag = "triggerable-id",
     .kind = RowKind::kInt,
     .help = "ID of the QuizQuestion / Screen the trigger points at (on update, pass 0 to clear)",
     .form = BodyForm::kReference},
};
// One table for add and update: the three trigger rows followed by the geofence rows, so both
// commands accept the same flags.
const FlagTable kTriggerFlags({kTriggerRows, kTriggerGeofence.rows});

// The value checks add and update share, in this order.
void ValidateTriggerFlags(const Command& command) {
  // The checks run in this fixed order, so when several flags are wrong the user sees the trigger
  // type problem first, then the triggerable type, then beacon distance, then radius.
  const FlagValues f(command);
  ValidateEnum("trigger type", f.Text("trigger-type"), api::kTriggerTypes);
  ValidateEnum("triggerable type", f.Text("triggerable-type"), api::kTriggerableTypes);
  // The distance value is checked on both add and update, but only add requires it to be given.
  ValidateBeaconDistance(f.Text("beacon-distance"));
  ValidateRadiusFlag(command);
}

// After the walk of the given flags (the GPS and beacon keys into their blocks):
// --geofence-content into the block --trigger-type names, or else the one that holds keys.
void RouteContent(const Command& command, json::Value& body) {
  // Delegates to the shared geofence routing with this family's geofence table. It runs as
  // `finish`, after the flag walk has placed the GPS and beacon keys.
  RouteGeofenceContent(command, kTriggerGeofence, body);
}

CommandPtr NewTriggersAddCmd(RunState& run, const CommandFamily& triggers) {
  // Add rejects a blank --trigger-type, runs `before` before the body is built, and runs
  // RouteContent last.
  return NewFamilyCreateCmd(
      run, triggers,
      {.use = "add",
       .short_help = "Add a trigger to a badge",
       .long_help =
           "Add a trigger to a badge.\n\n"
           "--trigger-type is required. quiz_question and screen triggers also take "
           "--triggerable-type (QuizQuestion or Screen) and --triggerable-id. gps and beacon "
           "triggers take their geofence flags: --radius, --geofence-lat and --geofence-lng for "
           "gps; --beacon-uuid, --beacon-major, --beacon-minor and the required "
           "--beacon-distance for beacon (the server rejects a beacon trigger created without "
           "a distance).",
       .example = "  # Earned when screen 99 is opened\n"
                  "  trovik badge-groups badges triggers add 42 7 --trigger-type screen "
                  "--triggerable-type Screen --triggerable-id 99\n\n"
                  "  # Earned when quiz question 5 is answered\n"
                  "  trovik badge-groups badges triggers add 42 7 --trigger-type quiz_question "
                  "--triggerable-type QuizQuestion --triggerable-id 5\n\n"
                  "  # Earned on entering a 25 m GPS geofence\n"
                  "  trovik badge-groups badges triggers add 42 7 --trigger-type gps --radius 25 "
                  "--geofence-lat 48.853 --geofence-lng 2.3499"},
      kTriggerFlags,
      {.not_blank = {"trigger-type"},
       .before =
           [](const Command& command) {
             // The shared checks come first, so an invalid --trigger-type is reported before the
             // missing-distance rule is tested.
             ValidateTriggerFlags(command);
             const FlagValues f(command);
             // Required only on add. An update can leave it out and keep the stored distance. For
             // example, `--trigger-type beacon` without --beacon-distance fails here, and the
             // message lists every allowed distance.
             if (f.Text("trigger-type") == "beacon" && !f.Given("beacon-distance")) {
               throw Error(text::Sprintf("beacon triggers require --beacon-distance (one of: %s)",
                                         api::JoinValues(api::kBeaconDistances)));
             }
             // Runs last on add, after the beacon distance rule.
             ValidateGeofenceCentreAndBand(command);
           },
       .finish = RouteContent});
}

CommandPtr NewTriggersUpdateCmd(RunState& run, const CommandFamily& triggers) {
  // With no field flag given, update fails with the NoFieldsToUpdate message that names
  // --trigger-type. keep_stored_settings is what lets `--radius 50` alone keep the other stored
  // GPS settings.
  return NewFamilyUpdateCmd(
      run, triggers,
      {.short_help = "Update a trigger",
       .example = "  # Point a screen trigger at another screen\n"
                  "  trovik badge-groups badges triggers update 42 7 3 --triggerable-id 100\n\n"
                  "  # Widen a GPS radius (the other GPS settings are kept)\n"
                  "  trovik badge-groups badges triggers update 42 7 3 --radius 50"},
      kTriggerFlags,
      {.nothing = NoFieldsToUpdate("--trigger-type"),
       .before =
           [](const Command& command) {
             // Same checks as add, minus the beacon distance requirement.
             ValidateTriggerFlags(command);
             ValidateGeofenceCentreAndBand(command);
           },
       .finish = RouteContent,
       .keep_stored_settings = true});
}

}  // namespace

CommandPtr NewTriggersCmd(RunState& run) {
  // The two parents come before the item, so item commands take the IDs in the order badge group,
  // badge, trigger, as in "get 42 7 3". Add and update receive this same family, so every command
  // shares its noun, parents and ops.
  const CommandFamily triggers = {
      .noun = "trigger",
      .parents = {{.name = "badge-group-id"}, {.name = "badge-id"}},
      .item = "trigger-id",
      .ops = api::TriggerOps(),
      .complete = CompleteBadgeGroupIDs,
      .group = {.use = "triggers",
                .short_help = "Manage a badge's earn-conditions (triggers)",
                .long_help =
                    "Manage a badge's earn-conditions (triggers).\n\n"
                    "A badge can have several triggers; any one of them earns it.\n\n"
                    "  --trigger-type  earned when                          flags it needs\n"
                    "  off             never (inert, no automatic earning)  none\n"
                    "  quiz_question   a quiz question is answered          "
                    "--triggerable-type QuizQuestion --triggerable-id <id>\n"
                    "  screen          a screen is opened                   "
                    "--triggerable-type Screen --triggerable-id <id>\n"
                    "  gps             the visitor enters a GPS geofence    "
                    "--radius, --geofence-lat, --geofence-lng\n"
                    "  beacon          the visitor comes near a beacon      "
                    "--beacon-uuid, --beacon-major, --beacon-minor\n"
                    "                                                       "
                    "(and --beacon-distance on add)\n\n"
                    "The geofence mode of a trigger follows from --trigger-type; it is not set "
                    "directly.",
                .example = "  # List the triggers of badge 7 in group 42\n"
                           "  trovik badge-groups badges triggers list 42 7\n\n"
                           "  # Earned when screen 99 is opened\n"
                           "  trovik badge-groups badges triggers add 42 7 --trigger-type screen "
                           "--triggerable-type Screen --triggerable-id 99\n\n"
                           "  # Earned on entering a 25 m GPS geofence\n"
                           "  trovik badge-groups badges triggers add 42 7 --trigger-type gps "
                           "--radius 25 --geofence-lat 48.853 --geofence-lng 2.3499"},
      .list = {.spec = {.short_help = "List the triggers on a badge"},
               .query = ListQuery().Paging(),
               .columns = {"id", "trigger_type", "geofence", "triggerable_type",
                           "triggerable_id"}},
      .get = {.short_help = "Get a single trigger",
              .example = "  # Just the GPS radius\n"
                         "  trovik badge-groups badges triggers get 42 7 3 --jq "
                         "'.gps_settings.radius'"},
      .remove = {.spec = {.use = "remove",
                          .short_help = "Remove a trigger from a badge",
                          .example = "  # Remove a trigger\n"
                                     "  trovik badge-groups badges triggers remove 42 7 3"}},
  };
  // The family group builds list, get and remove from the family fields above. Add and update join
  // through `writes`.
  return NewFamilyGroup(
      run, triggers,
      {.writes = Commands(NewTriggersAddCmd(run, triggers), NewTriggersUpdateCmd(run, triggers))});
}

}  // namespace trovik::cli
