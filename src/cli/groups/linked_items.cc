// trovik projects linked-items: a project's keypad or numbered shortcuts, each pointing a number
// at a Screen, Collection or MediaItem, optionally with a gps or beacon geofence.
#include <string>

#include "api/families.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/geofence.h"
#include "cli/groups/projects.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The flags of add and update besides the geofence ones. Add sends what the item links on every
// run; update only when repointing it (both given).
constexpr FlagRow kLinkedItemRows[] = {
    {.flag = "item-type",
     .help = "Type of the linked item (one of: %s)",
     .create = OnCreate::kAlways,
     .values = api::kLinkedItemTypes,
     .must_be_set = true},
    {.flag = "item-id",
     .kind = RowKind::kInt,
     .help = "ID of the existing Screen / Collection / MediaItem to link",
     .create = OnCreate::kAlways,
     .must_be_set = true},
    {.flag = "item-number",
     .kind = RowKind::kInt,
     .help = "Keypad number / display order (linked items are ordered by it)"},
};
// The linked-item rows come first, followed by the geofence rows of kLinkedItemGeofence. Add and
// update share this one table, so both accept the same flags.
const FlagTable kLinkedItemFlags({kLinkedItemRows, kLinkedItemGeofence.rows});

// The checks add and update share, in this order.
void ValidateLinkedItemFlags(const Command& command) {
  // The first failing check throws, so with a bad --item-type and a bad --geofence only the
  // item-type error is reported.
  const FlagValues f(command);
  ValidateEnum("item-type", f.Text("item-type"), api::kLinkedItemTypes);
  ValidateGeofenceMode(f.Text("geofence"));
  ValidateBeaconDistance(f.Text("beacon-distance"));
  ValidateRadiusFlag(command);
}

// After the walk of the given flags: --geofence-content into its block. Unlike collection items,
// a linked item with no geofence context is refused rather than guessed, and the beacon block
// wins when both hold keys.
void RouteContent(const Command& command, json::Value& body) {
  // Add and update both pass this as finish, so they route --geofence-content the same way.
  RouteGeofenceContent(command, kLinkedItemGeofence, body);
}

// The item-type and item-id rows are marked must_be_set with OnCreate::kAlways, so every add sends
// both fields. not_blank additionally refuses an empty --item-type. --item-number is optional.
CommandPtr NewLinkedItemsAddCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCreateCmd(
      run, family,
      {.use = "add",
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
                  "--geofence-content"},
      kLinkedItemFlags,
      {.not_blank = {"item-type"},
       .before =
           [](const Command& command) {
             ValidateLinkedItemFlags(command);
             // Runs after the shared checks and before the request, so --item-id 0 or -3 is
             // refused locally rather than sent.
             RequirePositiveIntFlag("item-id", FlagValues(command).Int("item-id"));
             // Runs last, after the item-id check, for the gps centre and band flags.
             ValidateGeofenceCentreAndBand(command);
           },
       .finish = RouteContent});
}

// With no flag changed, the NoFieldsToUpdate error names --item-number as the field to change.
// keep_stored_settings makes changed gps or beacon flags merge into the stored settings block
// instead of replacing it.
CommandPtr NewLinkedItemsUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update a linked item",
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
                  "  trovik projects linked-items update 42 5 --geofence gps --radius 50"},
      kLinkedItemFlags,
      {.nothing = NoFieldsToUpdate("--item-number"),
       .before =
           [](const Command& command) {
             const FlagValues f(command);
             ValidateLinkedItemFlags(command);
             // Given states are compared, not values. Both or neither passes, but "--item-id 11"
             // alone, or "--item-type Screen" alone, is refused.
             if (f.Given("item-type") != f.Given("item-id")) {
               throw Error(
                   "--item-type and --item-id must be set together to repoint a linked item");
             }
             // Checked only when given, because an untouched flag's default value is never sent on
             // update.
             if (f.Given("item-id")) RequirePositiveIntFlag("item-id", f.Int("item-id"));
             // The geofence centre and band check comes last here too, keeping the same order as
             // add.
             ValidateGeofenceCentreAndBand(command);
           },
       .finish = RouteContent,
       .keep_stored_settings = true});
}

}  // namespace

// A linked item is addressed by the project-id parent and then linked-item-id, and project IDs are
// completed from the cache. The list shows the six columns given below, and its page size comes
// from the Paging flag.
CommandPtr NewProjectsLinkedItemsCmd(RunState& run) {
  const CommandFamily linked_items = {
      .noun = "linked item",
      .parents = {{.name = "project-id"}},
      .item = "linked-item-id",
      .ops = api::LinkedItemOps(),
      .complete = CompleteProjectIDs,
      .group = {.use = "linked-items",
                .short_help = "Manage a project's keypad/numbered shortcuts (linked items)",
                .long_help =
                    "Manage a project's keypad/numbered shortcuts (linked items).\n\n"
                    "Each linked item points a number at an existing Screen, Collection or "
                    "MediaItem in the same account and can carry a gps or beacon geofence. Linked "
                    "items are ordered by --item-number; there is no positional reorder "
                    "endpoint. The geofence mode (off, gps, beacon) is set with --geofence, and "
                    "the matching settings block with the gps flags (--radius, --angle, "
                    "--altitude-min/max, --geofence-lat/lng) or the beacon flags (--beacon-uuid, "
                    "--beacon-major, --beacon-minor, --beacon-distance, --beacon-meters).",
                .example = "  # List a project's linked items\n"
                           "  trovik projects linked-items list 42\n\n"
                           "  # Keypad number 3 opens screen 9\n"
                           "  trovik projects linked-items add 42 --item-type Screen --item-id 9 "
                           "--item-number 3"},
      .list = {.spec = {.short_help = "List a project's linked items",
                        .example = "  # List a project's linked items\n"
                                   "  trovik projects linked-items list 42"},
               .query = ListQuery().Paging("Results per page (max 1000)"),
               .columns = {"id", "item_type", "item_id", "item_name", "item_number", "geofence"}},
      .get = {.short_help = "Get a single linked item",
              .example = "  # Show one linked item\n  trovik projects linked-items get 42 5"},
      .remove = {.spec = {.use = "remove",
                          .short_help = "Remove a linked item from a project",
                          .example = "  # Remove a linked item\n"
                                     "  trovik projects linked-items remove 42 5"}},
  };
  // The family provides list, get and remove from the specs above, and the two write commands
  // built here are added beside them.
  return NewFamilyGroup(run, linked_items,
                        {.writes = Commands(NewLinkedItemsAddCmd(run, linked_items),
                                            NewLinkedItemsUpdateCmd(run, linked_items))});
}

}  // namespace trovik::cli
