// Endpoints of screens, the story sections of a story screen and the six kinds of items inside
// a section (badges, links, media, prices, social links, opening times).
//
// Every function is one request shaped by the generic verbs of endpoint.h: IDs (and the
// sub-item kind) fill one escaped path segment each, creates and updates run their body checks
// before anything is sent, and failures are thrown unchanged for the caller to put in context.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "api/values.h"
#include "json/json.h"

namespace trovik::api {

// ---- screens ("screen", "screens") ----------------------------------------------------------

ListResult ListScreens(const Client& client, const Query& query);
json::Value GetScreen(const Client& client, std::string_view screenID);
// Checks: ValidateCoordinateFields.
json::Value CreateScreen(const Client& client, const json::Value& body);
json::Value UpdateScreen(const Client& client, std::string_view screenID, const json::Value& body);
void DeleteScreen(const Client& client, std::string_view screenID, const Query& query);
json::Value ScreenAppearsIn(const Client& client, std::string_view screenID);

// ---- story sections ("story_section", "story_sections") -------------------------------------

ListResult ListStorySections(const Client& client, std::string_view screenID, const Query& query);
json::Value GetStorySection(const Client& client, std::string_view screenID,
                            std::string_view sectionID);
// Checks: ValidateCoordinateFields, then ValidateStartLocationFields.
json::Value CreateStorySection(const Client& client, std::string_view screenID,
                               const json::Value& body);
json::Value UpdateStorySection(const Client& client, std::string_view screenID,
                               std::string_view sectionID, const json::Value& body);
void DeleteStorySection(const Client& client, std::string_view screenID,
                        std::string_view sectionID, const Query& query);
// Positions counted from 1; noun "section".
void ReorderStorySections(const Client& client, std::string_view screenID,
                          const std::vector<std::string>& ids);

// ---- section sub-items ----------------------------------------------------------------------
//
// kind is the path segment of the family under a section: one of kSectionSubItemKinds. Whatever
// the kind, items unwrap from "item" and list under "items".

inline constexpr std::array<std::string_view, 6> kSectionSubItemKinds = {
    "badge_items", "link_items", "media_items", "price_items", "social_items",
    "opening_time_items"};

// The one reply, unpaged and without a query: the JSON objects under "items" in order (other
// elements dropped); an empty list when "items" is missing or not a list, or the body is empty.
json::Array ListSectionSubItems(const Client& client, std::string_view screenID,
                                std::string_view sectionID, std::string_view kind);
json::Value GetSectionSubItem(const Client& client, std::string_view screenID,
                              std::string_view sectionID, std::string_view kind,
                              std::string_view itemID);
json::Value CreateSectionSubItem(const Client& client, std::string_view screenID,
                                 std::string_view sectionID, std::string_view kind,
                                 const json::Value& body);
json::Value UpdateSectionSubItem(const Client& client, std::string_view screenID,
                                 std::string_view sectionID, std::string_view kind,
                                 std::string_view itemID, const json::Value& body);
void DeleteSectionSubItem(const Client& client, std::string_view screenID,
                          std::string_view sectionID, std::string_view kind,
                          std::string_view itemID);
// Positions counted from 1; noun "sub-item".
void ReorderSectionSubItems(const Client& client, std::string_view screenID,
                            std::string_view sectionID, std::string_view kind,
                            const std::vector<std::string>& ids);

// ---- values ---------------------------------------------------------------------------------

// The page types a screen of this type accepts: kARPageTypes for "ar", kWebKioskPageTypes for
// "web" and "kiosk", kAllPageTypes for anything else (exact, case-sensitive match).
ValueList PageTypesForScreenType(std::string_view screenType);

}  // namespace trovik::api
