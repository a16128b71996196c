// Endpoints of badge groups, their badges and the triggers that award a badge, and the one
// composite call of the catalogue: the where-used answer of a badge group merged with those of
// all its badges.
//
// Each plain function is one request on the generic verbs of endpoint.h (escaped path
// segments, body checks before anything is sent, failures thrown unchanged). Badge groups have
// no reorder of their own; badges do, with positions counted from 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// ---- badge groups ("badge_group", "badge_groups") -------------------------------------------

ListResult ListBadgeGroups(const Client& client, const Query& query);
json::Value GetBadgeGroup(const Client& client, std::string_view groupID);
json::Value CreateBadgeGroup(const Client& client, const json::Value& body);
json::Value UpdateBadgeGroup(const Client& client, std::string_view groupID,
                             const json::Value& body);
void DeleteBadgeGroup(const Client& client, std::string_view groupID, const Query& query);
json::Value BadgeGroupAppearsIn(const Client& client, std::string_view groupID);

// Told of each lookup the aggregated where-used skipped, with one sentence naming what was
// skipped and why (the failure's text last), such as
//   skipped badge 7, whose references could not be read: API error 404: gone
using AppearsInSkipReport = std::function<void(const std::string& what)>;

// The group's where-used reply with its "screens" extended by the screens of every badge of
// the group (deduplicated by AppearsInScreenKey; the group's own entries first, then the
// badges' new ones in badge order). Only the group's own call can fail it: when the badge
// listing fails the group's reply is returned unmerged, and a badge whose call fails (or whose
// "id" is missing, null or empty) is skipped. When neither the group nor any badge gave a
// screen list, "screens" is null.
//
// A failed listing and each failed badge lookup are told to `skipped` when one is given, so a
// caller that can show warnings does not present a partial answer as the whole one:
//   listing the badges of badge group 42 failed, so only the group's own references are
//   shown: API error 500: down
//   skipped badge 7, whose references could not be read: API error 404: gone
json::Value BadgeGroupAppearsInAggregated(const Client& client, std::string_view groupID,
                                          const AppearsInSkipReport& skipped = nullptr);

// ---- badges ("badge", "badges") -------------------------------------------------------------

ListResult ListBadges(const Client& client, std::string_view groupID, const Query& query);
json::Value GetBadge(const Client& client, std::string_view groupID, std::string_view badgeID);
json::Value CreateBadge(const Client& client, std::string_view groupID, const json::Value& body);
json::Value UpdateBadge(const Client& client, std::string_view groupID, std::string_view badgeID,
                        const json::Value& body);
void DeleteBadge(const Client& client, std::string_view groupID, std::string_view badgeID,
                 const Query& query);
// Positions counted from 0; noun "badge".
void ReorderBadges(const Client& client, std::string_view groupID,
                   const std::vector<std::string>& ids);
json::Value BadgeAppearsIn(const Client& client, std::string_view groupID,
                           std::string_view badgeID);

// ---- badge triggers ("trigger", "triggers") -------------------------------------------------

ListResult ListTriggers(const Client& client, std::string_view groupID, std::string_view badgeID,
                        const Query& query);
json::Value GetTrigger(const Client& client, std::string_view groupID, std::string_view badgeID,
                       std::string_view triggerID);
// Checks: ValidateCoordinateFields, then ValidateAltitudeBandFields.
json::Value CreateTrigger(const Client& client, std::string_view groupID,
                          std::string_view badgeID, const json::Value& body);
json::Value UpdateTrigger(const Client& client, std::string_view groupID,
                          std::string_view badgeID, std::string_view triggerID,
                          const json::Value& body);
void DeleteTrigger(const Client& client, std::string_view groupID, std::string_view badgeID,
                   std::string_view triggerID);

// ---- helpers of the aggregated where-used ---------------------------------------------------

// The most pages ListAllBadges reads; a server that keeps announcing more is refused.
inline constexpr int64_t kMaxBadgePages = 1000;

// Every badge of the group: ListBadges with "page" 1, 2, ... (no "per_page") while the reply's
// meta announces more pages. A reply without meta, with "pages" 0 or with no badges ends the
// walk. Throws the failure of any page, and "listing badges: more than 1000 pages" when the
// meta still announces more after kMaxBadgePages pages.
json::Array ListAllBadges(const Client& client, std::string_view groupID);

// An ID value as decimal text: null gives "", a text is kept, an integer is written in
// decimal, a float is truncated toward zero (5.9 gives "5"; one beyond the 64-bit range keeps
// its float form, such as "1e+20"), a boolean is "true" or "false", and an object or list its
// compact JSON.
std::string NumericIDString(const json::Value& id);

// The identity of one where-used screen entry: NumericIDString of its "id" when it has that key
// (null included); otherwise a canonical text of the whole object (sorted compact JSON behind a
// NUL byte), equal exactly for equal objects.
std::string AppearsInScreenKey(const json::Value& screen);

}  // namespace trovik::api
