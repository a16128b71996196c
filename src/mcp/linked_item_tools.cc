// Tools for a project's linked items: keypad / numbered shortcuts pointing at an existing
// Screen, Collection or MediaItem, ordered by their number (so there is no reorder tool).
#include <string>

#include "api/families.h"
#include "api/projects.h"
#include "api/values.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"
#include "mcp/tool_helpers.h"

namespace trovik::mcp {
namespace {

// Built at run time so the allowed item types come from api::kLinkedItemTypes, joined with " / ".
// The example ends with kGPSSettingsExample, so it shows geofence "gps" paired with its settings
// object.
std::string CreateDescription() {
  return "Link an existing Screen, Collection or MediaItem as a new keypad/numbered shortcut on "
         "a TROVIK project. The target must already exist in the same account — create it first "
         "with create_screen / create_collection / create_media. Required: item_type (one of " +
         api::JoinValues(api::kLinkedItemTypes, " / ") +
         ") and item_id. Optional: item_number (keypad number / order), geofence (off / gps / "
         "beacon) and a nested gps_settings / beacon_settings object — e.g. {\"item_type\": "
         "\"Screen\", \"item_id\": 9, \"geofence\": \"gps\", " +
         std::string(kGPSSettingsExample) + "}.";
}

// Lists the linked-item keys, then appends the shared geofence settings text from
// GeofenceSettingsFields, so the create guide and the shared settings text stay alike.
std::string CreateFieldsDescription() {
  return "Linked item fields: item_type (required), item_id (required), item_number, geofence "
         "(off / gps / beacon), " +
         GeofenceSettingsFields();
}

}  // namespace

void RegisterLinkedItemTools(Server& server, const SessionPtr& session) {
  // The update entry adds a before step over the call's fields that rejects a request sending
  // exactly one of item_type and item_id. For example, {"item_type": "Screen"} alone throws and
  // {"item_number": 3} passes. {"item_type": null, "item_id": null} also passes, because both keys
  // are present.
  AddToolFamily(server, session, {
      .ops = api::LinkedItemOps(),
      .names = {"linked_item", "linked_items"},
      .parents = {{"project_id", "The project ID"}},
      .item = {"id", "The linked item ID"},
      .id_check = IDCheck::kTogether,
      .list = {.description = "List the linked items (keypad/numbered shortcuts) on a TROVIK "
                              "project."},
      .get = {.description = "Get a single TROVIK linked item by ID."},
      .create = {.description = CreateDescription(), .fields = CreateFieldsDescription()},
      .update = {.description = GeofenceUpdateDescription(
                     "linked item",
                     "item_type + item_id (both together to repoint it), item_number, geofence"),
                 .fields = "Linked item fields to update",
                 .before = [](ToolCall& call) {
                   // Presence alone counts: a null value still names the key.
                   if (call.fields->contains("item_type") != call.fields->contains("item_id")) {
                     // Throwing here ends the update call with this message instead of a result.
                     throw Error(
                         "item_type and item_id must be set together to repoint a linked item");
                   }
                 }},
      .remove = {.description = "Remove a linked item from a TROVIK project. The "
                                "Screen/Collection/MediaItem it pointed at is untouched."},
  });
}

}  // namespace trovik::mcp
