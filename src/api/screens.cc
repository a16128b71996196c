/*
 * Binds screens, the story sections under a screen and the sub-item families under a section to
 * the generic endpoint verbs, and picks the page types a screen type allows. Paths nest one level
 * per parent ID; for sub-items the kind fills its own segment between the section ID and the item
 * ID. Screen and section bodies are checked for coordinates, sections also for a start location,
 * while sub-items are sent unchecked. Every list goes through ListItems except the sub-item list,
 * which reads one object reply directly.
 */
#include "api/screens.h"

#include "api/object_list.h"
#include "api/validators.h"

namespace trovik::api {

// ---- screens --------------------------------------------------------------------------------

ListResult ListScreens(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/screens"}, q, "screens");
}
json::Value GetScreen(const Client& c, std::string_view screenID) {
  return GetItem(c, {"/api/public/screens/%s", {screenID}}, "screen");
}
json::Value CreateScreen(const Client& c, const json::Value& body) {
  // Create and update share the coordinate check; screens get nothing else, whereas story sections
  // add the start-location check after it.
  return CreateItem(c, {"/api/public/screens"}, body, "screen", {ValidateCoordinateFields});
}
json::Value UpdateScreen(const Client& c, std::string_view screenID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/screens/%s", {screenID}}, body, "screen",
                    {ValidateCoordinateFields});
}
void DeleteScreen(const Client& c, std::string_view screenID, const Query& q) {
  DeleteItem(c, {"/api/public/screens/%s", {screenID}}, q);
}
json::Value ScreenAppearsIn(const Client& c, std::string_view screenID) {
  return AppearsIn(c, {"/api/public/screens/%s", {screenID}});
}

// ---- story sections -------------------------------------------------------------------------

ListResult ListStorySections(const Client& c, std::string_view screenID, const Query& q) {
  return ListItems(c, {"/api/public/screens/%s/story_sections", {screenID}}, q, "story_sections");
}
json::Value GetStorySection(const Client& c, std::string_view screenID,
                            std::string_view sectionID) {
  return GetItem(c, {"/api/public/screens/%s/story_sections/%s", {screenID, sectionID}},
                 "story_section");
}
json::Value CreateStorySection(const Client& c, std::string_view screenID,
                               const json::Value& body) {
  return CreateItem(c, {"/api/public/screens/%s/story_sections", {screenID}}, body,
                    "story_section", {ValidateCoordinateFields, ValidateStartLocationFields});
}
json::Value UpdateStorySection(const Client& c, std::string_view screenID,
                               std::string_view sectionID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/screens/%s/story_sections/%s", {screenID, sectionID}}, body,
                    "story_section", {ValidateCoordinateFields, ValidateStartLocationFields});
}
void DeleteStorySection(const Client& c, std::string_view screenID, std::string_view sectionID,
                        const Query& q) {
  DeleteItem(c, {"/api/public/screens/%s/story_sections/%s", {screenID, sectionID}}, q);
}
void ReorderStorySections(const Client& c, std::string_view screenID,
                          const std::vector<std::string>& ids) {
  // Positions count from 1 here, not 0 as in quizzes, and the noun is "section", not the
  // "story_section" used for single items.
  Reorder(c, {"/api/public/screens/%s/story_sections", {screenID}}, ids, "section", 1);
}

// ---- section sub-items ----------------------------------------------------------------------

json::Array ListSectionSubItems(const Client& c, std::string_view screenID,
                                std::string_view sectionID, std::string_view kind) {
  // GetObject rather than ListItems, because the reply is one unpaged object: no Query is sent and
  // no paging applies.
  const json::Value reply =
      GetObject(c, {"/api/public/screens/%s/story_sections/%s/%s", {screenID, sectionID, kind}});
  // The sub-item lists are not paged and their replies are loosely shaped: anything but a list
  // under "items" reads as no items rather than failing the whole listing.
  return ObjectsUnderKey(reply, "items").value_or(json::Array{});
}
json::Value GetSectionSubItem(const Client& c, std::string_view screenID,
                              std::string_view sectionID, std::string_view kind,
                              std::string_view itemID) {
  // kind is not compared with kSectionSubItemKinds here; whatever text is given becomes the path
  // segment, and the reply unwraps from the shared "item" noun.
  return GetItem(c, {"/api/public/screens/%s/story_sections/%s/%s/%s",
                     {screenID, sectionID, kind, itemID}},
                 "item");
}
json::Value CreateSectionSubItem(const Client& c, std::string_view screenID,
                                 std::string_view sectionID, std::string_view kind,
                                 const json::Value& body) {
  // Sub-item creates and updates pass no check list, so the body goes out as the caller built it.
  return CreateItem(
      c, {"/api/public/screens/%s/story_sections/%s/%s", {screenID, sectionID, kind}}, body,
      "item");
}
json::Value UpdateSectionSubItem(const Client& c, std::string_view screenID,
                                 std::string_view sectionID, std::string_view kind,
                                 std::string_view itemID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/screens/%s/story_sections/%s/%s/%s",
                        {screenID, sectionID, kind, itemID}},
                    body, "item");
}
void DeleteSectionSubItem(const Client& c, std::string_view screenID, std::string_view sectionID,
                          std::string_view kind, std::string_view itemID) {
  DeleteItem(c, {"/api/public/screens/%s/story_sections/%s/%s/%s",
                 {screenID, sectionID, kind, itemID}});
}
void ReorderSectionSubItems(const Client& c, std::string_view screenID,
                            std::string_view sectionID, std::string_view kind,
                            const std::vector<std::string>& ids) {
  // Base 1 as for story sections; the noun "sub-item" is the same whatever the kind.
  Reorder(c, {"/api/public/screens/%s/story_sections/%s/%s", {screenID, sectionID, kind}}, ids,
          "sub-item", 1);
}

// ---- values ---------------------------------------------------------------------------------

ValueList PageTypesForScreenType(std::string_view screenType) {
  // Exact matches only: "AR", "Web" or an empty text all fall through to kAllPageTypes.
  if (screenType == "ar") return kARPageTypes;
  if (screenType == "web" || screenType == "kiosk") return kWebKioskPageTypes;
  return kAllPageTypes;
}

}  // namespace trovik::api
