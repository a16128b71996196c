// Tools for badge groups and the badges of a group; the triggers that award a badge have their
// own file (trigger_tools.cc) and are registered from here, after the badges.
#include <string>

#include "api/families.h"
#include "api/badges.h"
#include "api/values.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {
namespace {

// The guide for creating a badge group. It asks for title and short_title on the primary language
// because the server requires them, while the create .fields text below marks only name and
// primary_language as required. A change to either text should be carried to the other.
constexpr const char* kCreateGroupDescription =
    "Create a new TROVIK badge group. Required fields: name and primary_language (e.g. \"en\"). "
    "The server also requires title and short_title on the primary language; pass them as "
    "locale maps (objects from a locale code to a text), e.g. {\"name\": \"Explorers\", "
    "\"primary_language\": \"en\", \"title\": {\"en\": \"Explorers\"}, \"short_title\": "
    "{\"en\": \"Expl\"}}. Optional: badge_group_media_item_id (an image media item) and "
    "track_progress (boolean).";

// The guide for updating a group. Unlike the create guide, it explains flipping primary_language
// and says that a null badge_group_media_item_id clears the cover image.
constexpr const char* kUpdateGroupDescription =
    "Update an existing TROVIK badge group by ID. Translated fields (title, short_title) are "
    "locale maps. Pass primary_language to flip the primary locale (the target locale must "
    "already have title + short_title). track_progress is a boolean. badge_group_media_item_id "
    "(integer or null) sets the group's cover image; null clears it.";

// A comma-separated list spliced unchanged into both badge guides, so a translated field added or
// renamed here shows up in the create and update texts alike.
constexpr const char* kBadgeTranslatedFields =
    "title, short_title, subtitle, earned_link_label, earned_title, earned_body, "
    "unearned_link_label, unearned_title, unearned_body";

// Both badge guides name the link targets as they stand when the server is built.
std::string CreateBadgeDescription() {
  // Starting from std::string makes every + after it append to a string; adding a raw literal to
  // kBadgeTranslatedFields with + would not compile. The link types come from api::kBadgeLinkTypes
  // joined by " / ", so the guide follows that list.
  return std::string("Create a badge in a TROVIK badge group. Required: name. Translated "
                     "fields are locale maps (objects from a locale code to a text): ") +
         kBadgeTranslatedFields +
         ". A badge has an unearned and an earned state, each with an optional link to a " +
         api::JoinValues(api::kBadgeLinkTypes, " / ") +
         ": a link type plus a link id (earned_link_type + earned_link_id, unearned_link_type "
         "+ unearned_link_id). Optional: position, visible_on_badge_list (boolean; true when "
         "left out) and badge_media_item_id (an image media item).";
}

std::string UpdateBadgeDescription() {
  // Built the same way as the create guide, but this text has no required field and says that null
  // on both a link type and its id, or on badge_media_item_id, clears it.
  return std::string("Update a TROVIK badge. Translated fields (") + kBadgeTranslatedFields +
         ") are locale maps. visible_on_badge_list is a boolean. A link target is a link type "
         "(" +
         api::JoinValues(api::kBadgeLinkTypes, " / ") +
         ") plus a link id (integer or null): earned_link_type + earned_link_id, "
         "unearned_link_type + unearned_link_id; null on both the type and the id clears the "
         "link. Optional scalars: position (integer) and badge_media_item_id (integer or null, "
         "an image media item; null clears it).";
}

// Badge groups are top-level: unlike the badge family below, this spec gives no parents and no
// reorder operation.
void RegisterBadgeGroupTools(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::BadgeGroupOps(),
      .names = {"badge_group", "badge_groups"},
      .item = {"id", "The badge group ID"},
      .list = {.description = "List all badge groups for the configured TROVIK account."},
      .get = {.description = "Get a single TROVIK badge group by ID."},
      .create = {.description = kCreateGroupDescription,
                 .fields = "Badge group fields: name (string, required), primary_language (e.g. "
                           "\"en\", required), title / short_title (locale maps), "
                           "badge_group_media_item_id (int), track_progress (bool)"},
      .update = {.description = kUpdateGroupDescription, .fields = "Badge group fields to update"},
      .remove = {.description = DeleteWithLanguageDescription("badge group by ID", "badge group"),
                 .language = LanguageDescription("badge group")},
      .appears_in = {.description =
                         "Show every place a badge group is referenced (the projects and screens "
                         "that reference it). The screens that surface the group via a "
                         "badge_group section — which link the group's badges, not the group "
                         "directly — are folded into the screens list."},
  });
}

// Badges sit under a group: the spec names badge_group_id as the parent id and adds a reorder
// operation that takes badge_ids.
void RegisterBadgeResourceTools(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::BadgeOps(),
      .names = {"badge", "badges"},
      .parents = {{"badge_group_id", "The parent badge group ID"}},
      .item = {"id", "The badge ID"},
      .list = {.description = "List the badges in a TROVIK badge group, in display order."},
      .get = {.description = "Get a single TROVIK badge by ID."},
      .create = {.description = CreateBadgeDescription(),
                 .fields = "Badge fields. Example: {\"name\": \"First Steps\", \"title\": "
                           "{\"en\": \"First Steps\"}, \"earned_link_type\": \"Screen\", "
                           "\"earned_link_id\": 7}",
                 // A new badge shows on the badge list unless the assistant says otherwise;
                 // a key that is there, null included, is the assistant's choice.
                 .before = [](ToolCall& call) {
                   // Tests for the key, not its value, so an explicit false or null from the
                   // assistant is kept and only a missing key becomes true. For example, {"name":
                   // "A"} goes on as {"name": "A", "visible_on_badge_list": true}, while
                   // {"visible_on_badge_list": false} is left as it is.
                   if (!call.fields->contains("visible_on_badge_list")) {
                     (*call.fields)["visible_on_badge_list"] = true;
                   }
                 }},
      .update = {.description = UpdateBadgeDescription(), .fields = "Badge fields to update"},
      .remove = {.description = DeleteWithLanguageDescription("badge", "badge"),
                 .language = LanguageDescription()},
      .reorder = {.description = "Reorder the badges within a TROVIK badge group. Pass badge IDs "
                                 "in the desired order; positions are 0-based (the first id "
                                 "becomes position 0).",
                  .ids = {"badge_ids",
                          "Array of badge IDs (strings or numbers) in the desired order"},
                  .base = 0},
      .appears_in = {.description = "Show every place a badge is referenced (the screens that "
                                    "surface it via a badge story section)."},
  });
}

}  // namespace

// The only entry point of this file: the group and badge registrations sit in an anonymous
// namespace, so callers reach them through this function, which registers groups, then badges,
// then triggers.
void RegisterBadgeTools(Server& server, const SessionPtr& session) {
  RegisterBadgeGroupTools(server, session);
  RegisterBadgeResourceTools(server, session);
  RegisterTriggerTools(server, session);
}

}  // namespace trovik::mcp
