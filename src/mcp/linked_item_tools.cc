// Tools for a project's linked items: keypad / numbered shortcuts pointing at an existing
// Screen, Collection or MediaItem, ordered by their number (so there is no reorder tool).
#include <string>
#include <utility>

#include "api/projects.h"
#include "api/values.h"
#include "mcp/tool_families.h"
#include "mcp/tool_helpers.h"

namespace trovik::mcp {
namespace {

std::string JoinSlash(api::ValueList values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += " / ";
    out += values[i];
  }
  return out;
}

std::string CreateDescription() {
  return "Link an existing Screen, Collection or MediaItem as a new keypad/numbered shortcut on "
         "a TROVIK project. The target must already exist in the same account — create it first "
         "with create_screen / create_collection / create_media. Required: item_type (one of " +
         JoinSlash(api::LinkedItemTypes) +
         ") and item_id. Optional: item_number (keypad number / order), geofence (off / gps / "
         "beacon) and a nested gps_settings / beacon_settings object — e.g. {\"item_type\": "
         "\"Screen\", \"item_id\": 9, \"geofence\": \"gps\", \"gps_settings\": {\"radius\": 25, "
         "\"geofence_lat\": 40.71, \"geofence_lng\": -74.0}}.";
}

std::string CreateFieldsDescription() {
  return "Linked item fields: item_type (required), item_id (required), item_number, geofence "
         "(off / gps / beacon), gps_settings (radius, angle, altitude_max, altitude_min, "
         "geofence_lat, geofence_lng, geofence_content), beacon_settings (uuid, major, minor, "
         "distance [" +
         JoinSlash(api::BeaconDistances) + "], meters, geofence_content)";
}

Param ProjectID() { return StringParam("project_id", "The project ID").Required(); }
Param ItemID() { return StringParam("id", "The linked item ID").Required(); }

// Get, update and delete check the two IDs as one pair with one text.
std::pair<std::string, std::string> RequireProjectAndID(const Arguments& args) {
  auto project_id = args.NonEmptyString("project_id");
  auto id = args.NonEmptyString("id");
  if (!project_id || !id) throw Error("project_id and id are required");
  return {std::move(*project_id), std::move(*id)};
}

}  // namespace

void RegisterLinkedItemTools(Server& server, const SessionPtr& session) {
  server.AddTool({
      .name = "list_linked_items",
      .description = "List the linked items (keypad/numbered shortcuts) on a TROVIK project.",
      .params = {ProjectID(), PageParam(), PerPageParam()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        return JSONResult(ListValue(
            "linked_items", WithClient(*session, "listing linked items", [&](const api::Client& c) {
              return api::ListLinkedItems(c, project_id, PageQuery(args));
            })));
      },
  });

  server.AddTool({
      .name = "get_linked_item",
      .description = "Get a single TROVIK linked item by ID.",
      .params = {ProjectID(), ItemID()},
      .handler = [session](const Arguments& args) {
        const auto [project_id, id] = RequireProjectAndID(args);
        return JSONResult(WithClient(*session, "getting linked item", [&](const api::Client& c) {
          return api::GetLinkedItem(c, project_id, id);
        }));
      },
  });

  server.AddTool({
      .name = "create_linked_item",
      .description = CreateDescription(),
      .params = {ProjectID(), ObjectParam("fields", CreateFieldsDescription()).Required()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        const json::Value& fields = RequireFields(args);
        return JSONResult(WithClient(*session, "creating linked item", [&](const api::Client& c) {
          return api::CreateLinkedItem(c, project_id, fields);
        }));
      },
  });

  server.AddTool({
      .name = "update_linked_item",
      .description =
          "Update a TROVIK linked item. Pass any subset of item_type + item_id (both together "
          "to repoint it), item_number, geofence, and nested gps_settings / beacon_settings. "
          "Top-level keys and nested gps_settings / beacon_settings sub-fields are both merged "
          "into the stored record — you can send just the sub-fields you want to change (e.g. "
          "radius alone) and the rest are preserved.",
      .params = {ProjectID(), ItemID(),
                 ObjectParam("fields", "Linked item fields to update").Required()},
      .handler = [session](const Arguments& args) {
        const auto [project_id, id] = RequireProjectAndID(args);
        const json::Value& fields = RequireFields(args);
        // Presence alone counts: a null value still names the key.
        if (fields.contains("item_type") != fields.contains("item_id")) {
          throw Error("item_type and item_id must be set together to repoint a linked item");
        }
        return JSONResult(WithClient(*session, "updating linked item", [&](const api::Client& c) {
          return api::UpdateLinkedItem(c, project_id, id, fields);
        }));
      },
  });

  server.AddTool({
      .name = "delete_linked_item",
      .description =
          "Remove a linked item from a TROVIK project. The Screen/Collection/MediaItem it "
          "pointed at is untouched.",
      .params = {ProjectID(), ItemID()},
      .handler = [session](const Arguments& args) {
        const auto [project_id, id] = RequireProjectAndID(args);
        WithClient(*session, "deleting linked item", [&](const api::Client& c) {
          api::DeleteLinkedItem(c, project_id, id);
        });
        return OKResult();
      },
  });
}

}  // namespace trovik::mcp
