/*
 * Maps each badge group, badge and trigger operation onto the generic list, get, create, update,
 * delete, reorder and appears-in verbs. Each call passes a path template, its segments and the
 * reply key that holds the item or list. The merged where-used first asks the group, then gathers
 * every badge page by page through ListAllBadges. It then asks each badge and appends only the
 * screens whose AppearsInScreenKey is new. A failure of the listing or of one badge lookup goes to
 * the optional skip callback instead of being thrown; only the group's own call and non-Error
 * exceptions escape.
 */
#include "api/badges.h"

#include <set>
#include <utility>

#include "api/object_list.h"
#include "api/validators.h"
#include "base/error.h"
#include "text/format.h"

namespace trovik::api {

// ---- badge groups ---------------------------------------------------------------------------

ListResult ListBadgeGroups(const Client& c, const Query& q) {
  // The last argument names the reply key that holds the list, here "badge_groups".
  return ListItems(c, {"/api/public/badge_groups"}, q, "badge_groups");
}
json::Value GetBadgeGroup(const Client& c, std::string_view groupID) {
  return GetItem(c, {"/api/public/badge_groups/%s", {groupID}}, "badge_group");
}
json::Value CreateBadgeGroup(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/badge_groups"}, body, "badge_group");
}
json::Value UpdateBadgeGroup(const Client& c, std::string_view groupID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/badge_groups/%s", {groupID}}, body, "badge_group");
}
void DeleteBadgeGroup(const Client& c, std::string_view groupID, const Query& q) {
  DeleteItem(c, {"/api/public/badge_groups/%s", {groupID}}, q);
}
json::Value BadgeGroupAppearsIn(const Client& c, std::string_view groupID) {
  return AppearsIn(c, {"/api/public/badge_groups/%s", {groupID}});
}

// ---- badges ---------------------------------------------------------------------------------

ListResult ListBadges(const Client& c, std::string_view groupID, const Query& q) {
  return ListItems(c, {"/api/public/badge_groups/%s/badges", {groupID}}, q, "badges");
}
json::Value GetBadge(const Client& c, std::string_view groupID, std::string_view badgeID) {
  return GetItem(c, {"/api/public/badge_groups/%s/badges/%s", {groupID, badgeID}}, "badge");
}
json::Value CreateBadge(const Client& c, std::string_view groupID, const json::Value& body) {
  return CreateItem(c, {"/api/public/badge_groups/%s/badges", {groupID}}, body, "badge");
}
json::Value UpdateBadge(const Client& c, std::string_view groupID, std::string_view badgeID,
                        const json::Value& body) {
  return UpdateItem(c, {"/api/public/badge_groups/%s/badges/%s", {groupID, badgeID}}, body,
                    "badge");
}
void DeleteBadge(const Client& c, std::string_view groupID, std::string_view badgeID,
                 const Query& q) {
  DeleteItem(c, {"/api/public/badge_groups/%s/badges/%s", {groupID, badgeID}}, q);
}
void ReorderBadges(const Client& c, std::string_view groupID,
                   const std::vector<std::string>& ids) {
  // The final 0 is the position given to the first ID in the list.
  Reorder(c, {"/api/public/badge_groups/%s/badges", {groupID}}, ids, "badge", 0);
}
json::Value BadgeAppearsIn(const Client& c, std::string_view groupID, std::string_view badgeID) {
  return AppearsIn(c, {"/api/public/badge_groups/%s/badges/%s", {groupID, badgeID}});
}

// ---- badge triggers -------------------------------------------------------------------------

ListResult ListTriggers(const Client& c, std::string_view groupID, std::string_view badgeID,
                        const Query& q) {
  return ListItems(c, {"/api/public/badge_groups/%s/badges/%s/triggers", {groupID, badgeID}}, q,
                   "triggers");
}
json::Value GetTrigger(const Client& c, std::string_view groupID, std::string_view badgeID,
                       std::string_view triggerID) {
  return GetItem(
      c, {"/api/public/badge_groups/%s/badges/%s/triggers/%s", {groupID, badgeID, triggerID}},
      "trigger");
}
json::Value CreateTrigger(const Client& c, std::string_view groupID, std::string_view badgeID,
                          const json::Value& body) {
  // The two validators run on the body before the request is built, so an invalid trigger is
  // refused without a network call.
  return CreateItem(c, {"/api/public/badge_groups/%s/badges/%s/triggers", {groupID, badgeID}},
                    body, "trigger", {ValidateCoordinateFields, ValidateAltitudeBandFields});
}
json::Value UpdateTrigger(const Client& c, std::string_view groupID, std::string_view badgeID,
                          std::string_view triggerID, const json::Value& body) {
  return UpdateItem(
      c, {"/api/public/badge_groups/%s/badges/%s/triggers/%s", {groupID, badgeID, triggerID}},
      body, "trigger", {ValidateCoordinateFields, ValidateAltitudeBandFields});
}
void DeleteTrigger(const Client& c, std::string_view groupID, std::string_view badgeID,
                   std::string_view triggerID) {
  DeleteItem(c,
             {"/api/public/badge_groups/%s/badges/%s/triggers/%s", {groupID, badgeID, triggerID}});
}

// ---- aggregated where-used ------------------------------------------------------------------

json::Array ListAllBadges(const Client& c, std::string_view groupID) {
  json::Array badges;
  // Pages are counted from 1. Each request carries only "page", so the server picks the page size.
  for (int64_t page = 1;; ++page) {
    ListResult reply = ListBadges(c, groupID, {{"page", std::to_string(page)}});
    // An empty page ends the walk whatever the meta claims, so a server that miscounts its
    // pages cannot keep us asking for pages that hold nothing.
    if (!reply.items || reply.items->empty()) break;
    for (json::Value& badge : *reply.items) badges.push_back(std::move(badge));
    // Stops when there is no meta, when "pages" is 0, or when the page just read is the last
    // announced one. With "pages" 3, pages 1, 2 and 3 are read, and the loop breaks after page 3.
    if (!reply.meta || reply.meta->pages == 0 || page >= reply.meta->pages) break;
    // This test comes after the end test, so a group of exactly 1000 pages still succeeds. Only a
    // meta that announces more than 1000 pages makes page 1000 throw.
    if (page == kMaxBadgePages) {
      throw Error(text::Sprintf("listing badges: more than %d pages", kMaxBadgePages));
    }
  }
  return badges;
}

std::string NumericIDString(const json::Value& id) {
  switch (id.type()) {
    case json::Value::value_t::string:
      return id.get<std::string>();
    case json::Value::value_t::number_integer:
      return std::to_string(id.get<int64_t>());
    case json::Value::value_t::number_unsigned:
      return std::to_string(id.get<uint64_t>());
    case json::Value::value_t::number_float:
      // A float that fits in int64 is truncated, so 5.9 gives "5". A float out of that range falls
      // back to FormatFloat.
      if (const std::optional<int64_t> n = json::TruncateToInt64(id)) return std::to_string(*n);
      return text::FormatFloat(id.get<double>());
    case json::Value::value_t::boolean:
      return id.get<bool>() ? "true" : "false";
    case json::Value::value_t::object:
    case json::Value::value_t::array:
      return json::Compact(id);
    // An empty result is what callers treat as "no usable ID", as the badge loop below does.
    default:  // null, and the reader's other kinds
      return "";
  }
}

std::string AppearsInScreenKey(const json::Value& screen) {
  if (screen.is_object()) {
    // Any "id" key counts, even null. So every entry whose "id" is null shares the key "", and
    // only the first such entry survives deduplication.
    if (const auto it = screen.find("id"); it != screen.end()) return NumericIDString(*it);
  }
  // No ID to go by: the object itself is its identity. The NUL byte keeps these keys apart from
  // the ID texts, which never hold one in practice.
  return std::string(1, '\0') + json::Compact(screen);
}

json::Value BadgeGroupAppearsInAggregated(const Client& c, std::string_view groupID,
                                          const AppearsInSkipReport& skipped) {
  // A null reply becomes an empty object so the merge can still add "screens". Any other
  // non-object reply is returned untouched, and no badges are listed.
  json::Value group = BadgeGroupAppearsIn(c, groupID);
  if (group.is_null()) group = json::Value::object();
  if (!group.is_object()) return group;

  json::Array badges;
  try {
    badges = ListAllBadges(c, groupID);
  } catch (const Error& e) {
    // The group's own answer still holds; only the merge is lost.
    if (skipped) {
      skipped(text::Sprintf(
          "listing the badges of badge group %s failed, so only the group's own references are "
          "shown: %s",
          groupID, e.what()));
    }
    // An error thrown by ListAllBadges, whether from a page or from the page limit, lands here.
    // The callback runs only when one was given.
    return group;
  }

  json::Array screens;
  bool groupHadList = false;
  // Only an array counts as the group's list. Any other value under "screens" is overwritten at
  // the end.
  if (const auto it = group.find("screens"); it != group.end() && it->is_array()) {
    screens = it->get<json::Array>();
    groupHadList = true;
  }
  // Only object entries seed the set. Non-object entries stay in the result but are never compared
  // with the badges' screens.
  std::set<std::string> seen;
  for (const json::Value& screen : screens) {
    if (screen.is_object()) seen.insert(AppearsInScreenKey(screen));
  }

  for (const json::Value& badge : badges) {
    const auto idIt = badge.find("id");
    const std::string badgeID = idIt == badge.end() ? "" : NumericIDString(*idIt);
    // A badge with no "id", or one whose ID text is empty, is skipped without being reported.
    if (badgeID.empty()) continue;
    json::Value reply;
    try {
      reply = BadgeAppearsIn(c, groupID, badgeID);
    } catch (const Error& e) {
      // One badge's failure must not hide what the others report.
      if (skipped) {
        skipped(text::Sprintf("skipped badge %s, whose references could not be read: %s",
                              badgeID, e.what()));
      }
      continue;
    }
    std::optional<json::Array> badgeScreens = ObjectsUnderKey(reply, "screens");
    // A reply that ObjectsUnderKey finds no screen list in adds nothing, and it is not reported as
    // skipped.
    if (!badgeScreens) continue;
    for (json::Value& screen : *badgeScreens) {
      // insert's second member is true only for a key not seen before. So the first occurrence
      // wins: the group's entries come first, then each badge's new screens in badge order.
      if (seen.insert(AppearsInScreenKey(screen)).second) screens.push_back(std::move(screen));
    }
  }

  // A group that sent "screens": [] keeps an empty list. Null appears only when the group had no
  // list and no badge added one.
  if (!groupHadList && screens.empty()) {
    group["screens"] = nullptr;
  } else {
    group["screens"] = std::move(screens);
  }
  return group;
}

}  // namespace trovik::api
