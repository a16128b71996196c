// Tools for the account's coupon codes. The tools look at nothing inside `fields`; the API
// functions check the validity window (dates written YYYY-MM-DD, from not after to) before
// sending, and the server the rest.
#include "api/families.h"
#include "api/codes.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {
namespace {

// The guide to the create tool's `fields`, shown to the assistant. The limits it states, such as
// the allowed linked_type values and max_redemptions being at least 1, are enforced by the server,
// so editing this text changes no check.
constexpr const char* kCreateFields =
    "Code fields. Required: coupon_code, linked_type (one of: Collection, Project), linked_id, "
    "project_id. Optional: valid_from and valid_to (YYYY-MM-DD; each can be set independently), "
    "max_redemptions (integer >= 1; omit or send null for unlimited — a literal 0 is rejected "
    "by the server), expire_after (days until the code expires after its first redemption; "
    "omit or send null for no auto-expiry), timezone, tags (array of strings). Example: "
    "{\"coupon_code\": \"SPRING-TOUR\", \"linked_type\": \"Collection\", \"linked_id\": 42, "
    "\"project_id\": 7}";

// Unlike the create guide, this one says how to clear each key. Null clears the dates,
// max_redemptions, expire_after and timezone, an empty array clears tags, and 0 is never a way to
// lift the redemption cap.
constexpr const char* kUpdateFields =
    "Code fields to update. Any subset of: coupon_code, linked_type (one of: Collection, "
    "Project), linked_id, project_id, valid_from and valid_to (YYYY-MM-DD; send null to "
    "clear), max_redemptions (integer >= 1; send null to clear it, which means unlimited; do "
    "not send 0, the server rejects it), expire_after (days >= 1; send null to clear), timezone "
    "(send null to clear), tags (array of strings; send [] to clear).";

}  // namespace

// Every tool registered here reaches the API through the one session passed in, shared by all of
// them.
void RegisterCodeTools(Server& server, const SessionPtr& session) {
  // No parents are given, so codes are addressed by their own id alone. Only list, get, create,
  // update and remove are filled in, with no reorder or appears_in entry.
  AddToolFamily(server, session, {
      .ops = api::CodeOps(),
      .names = {"code", "codes"},
      .item = {"id", "The code ID"},
      .list = {.description = "List all codes for the configured TROVIK account."},
      .get = {.description = "Get a single TROVIK code by ID."},
      .create = {.description = "Create a new TROVIK code. Required: coupon_code, linked_type, "
                                "linked_id, project_id.",
                 .fields = kCreateFields},
      .update = {.description = "Update an existing TROVIK code by ID.", .fields = kUpdateFields},
      .remove = {.description = "Delete a TROVIK code by ID."},
  });
}

}  // namespace trovik::mcp
