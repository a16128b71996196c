// Tools for the triggers (earn-conditions) of a badge. A trigger is addressed by three IDs,
// and a missing one is answered with one text naming them all. A new beacon trigger must say
// at which distance it fires; everything else in `fields` is the server's to judge, apart from
// the coordinate and altitude checks of the API functions.
#include <string>

#include "api/families.h"
#include "api/badges.h"
#include "api/values.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"
#include "mcp/tool_helpers.h"

namespace trovik::mcp {
namespace {

std::string CreateDescription() {
  return "Create a trigger (earn-condition) on a TROVIK badge. Required: trigger_type, one of " +
         api::JoinValues(api::kTriggerTypes, " / ") +
         ". For quiz_question / screen, also pass triggerable_type (" +
         api::JoinValues(api::kTriggerableTypes, " / ") +
         ") + triggerable_id. For gps / beacon, pass a nested gps_settings / beacon_settings "
         "object — e.g. {\"trigger_type\": \"gps\", " +
         std::string(kGPSSettingsExample) +
         "}. The geofence mode is derived from trigger_type, so it is not sent.";
}

std::string CreateFieldsDescription() {
  return "Trigger fields: trigger_type (required), triggerable_type / triggerable_id, " +
         GeofenceSettingsFields();
}

// A beacon trigger without a distance would never fire, so create refuses it before the
// account is even resolved. The distance itself is not compared with the known values: the
// server may know more than this client. Update sends partial bodies merged into the stored
// trigger, so it is not checked there.
void RequireBeaconDistance(ToolCall& call) {
  const json::Value& fields = *call.fields;
  const auto type = fields.find("trigger_type");
  if (type == fields.end() || !type->is_string() || type->get<std::string>() != "beacon") return;

  const auto settings = fields.find("beacon_settings");
  if (settings != fields.end() && settings->is_object()) {
    const auto distance = settings->find("distance");
    if (distance != settings->end() && !distance->is_null() &&
        !(distance->is_string() && distance->get<std::string>().empty())) {
      return;
    }
  }
  throw Error("beacon triggers require beacon_settings.distance (one of: " +
              api::JoinValues(api::kBeaconDistances) + ")");
}

}  // namespace

void RegisterTriggerTools(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::TriggerOps(),
      .names = {"trigger", "triggers"},
      .parents = {{"badge_group_id", "The parent badge group ID"},
                  {"badge_id", "The parent badge ID"}},
      .item = {"id", "The trigger ID"},
      .id_check = IDCheck::kTogether,
      .list = {.description = "List the triggers (earn-conditions) on a TROVIK badge."},
      .get = {.description = "Get a single TROVIK badge trigger by ID."},
      .create = {.description = CreateDescription(),
                 .fields = CreateFieldsDescription(),
                 .before = RequireBeaconDistance},
      .update = {.description = GeofenceUpdateDescription(
                     "badge trigger", "trigger_type, triggerable_type / triggerable_id"),
                 .fields = "Trigger fields to update"},
      .remove = {.description = "Delete a TROVIK badge trigger by ID."},
  });
}

}  // namespace trovik::mcp
