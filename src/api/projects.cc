/*
 * Maps each project, project-tab and linked-item operation onto one call of the generic list, get,
 * create, update, delete and reorder verbs, filling the endpoint's path template with the given
 * IDs. The trailing text argument is the noun handed to the verb: plural for a list, singular for
 * one item. Only linked items carry body checks, and only the URL list bypasses the JSON verbs.
 */
#include "api/projects.h"

#include "api/validators.h"

namespace trovik::api {

namespace {
// Shared by CreateLinkedItem and UpdateLinkedItem so that both run the same two validators,
// coordinates first and then altitude bands; a body either of them refuses fails the verb.
constexpr BodyChecks kLinkedItemChecks = {ValidateCoordinateFields, ValidateAltitudeBandFields};
}  // namespace

ListResult ListProjects(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/projects"}, q, "projects");
}
json::Value GetProject(const Client& c, std::string_view projectID) {
  return GetItem(c, {"/api/public/projects/%s", {projectID}}, "project");
}
json::Value CreateProject(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/projects"}, body, "project");
}
json::Value UpdateProject(const Client& c, std::string_view projectID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/projects/%s", {projectID}}, body, "project");
}
void DeleteProject(const Client& c, std::string_view projectID, std::string_view language) {
  // Unlike the other deletes in this family, the query is built from the language alone, so a
  // caller cannot add other parameters here.
  DeleteItem(c, {"/api/public/projects/%s", {projectID}}, LanguageQuery(language));
}
std::string GetProjectURLs(const Client& c, std::string_view projectID) {
  // Goes straight to the client's raw GET on the built path, because the reply is CSV text that
  // the JSON verbs could not unwrap.
  return c.GetRaw(BuildPath({"/api/public/projects/%s/urls", {projectID}}));
}

ListResult ListProjectTabs(const Client& c, std::string_view projectID, const Query& q) {
  return ListItems(c, {"/api/public/projects/%s/tabs", {projectID}}, q, "tabs");
}
json::Value GetProjectTab(const Client& c, std::string_view projectID, std::string_view tabID) {
  return GetItem(c, {"/api/public/projects/%s/tabs/%s", {projectID, tabID}}, "tab");
}
json::Value CreateProjectTab(const Client& c, std::string_view projectID, const json::Value& body) {
  return CreateItem(c, {"/api/public/projects/%s/tabs", {projectID}}, body, "tab");
}
json::Value UpdateProjectTab(const Client& c, std::string_view projectID, std::string_view tabID,
                             const json::Value& body) {
  return UpdateItem(c, {"/api/public/projects/%s/tabs/%s", {projectID, tabID}}, body, "tab");
}
void DeleteProjectTab(const Client& c, std::string_view projectID, std::string_view tabID) {
  DeleteItem(c, {"/api/public/projects/%s/tabs/%s", {projectID, tabID}});
}
void ReorderProjectTabs(const Client& c, std::string_view projectID, const std::vector<std::string>& ids) {
  // The 0 makes tab positions count from 0, as for quiz questions; story sections and their
  // sub-items use 1.
  Reorder(c, {"/api/public/projects/%s/tabs", {projectID}}, ids, "tab", 0);
}

ListResult ListLinkedItems(const Client& c, std::string_view projectID, const Query& q) {
  return ListItems(c, {"/api/public/projects/%s/linked_items", {projectID}}, q, "linked_items");
}
json::Value GetLinkedItem(const Client& c, std::string_view projectID, std::string_view itemID) {
  return GetItem(c, {"/api/public/projects/%s/linked_items/%s", {projectID, itemID}}, "linked_item");
}
json::Value CreateLinkedItem(const Client& c, std::string_view projectID, const json::Value& body) {
  return CreateItem(c, {"/api/public/projects/%s/linked_items", {projectID}}, body, "linked_item",
                    kLinkedItemChecks);
}
json::Value UpdateLinkedItem(const Client& c, std::string_view projectID, std::string_view itemID,
                             const json::Value& body) {
  return UpdateItem(c, {"/api/public/projects/%s/linked_items/%s", {projectID, itemID}}, body,
                    "linked_item", kLinkedItemChecks);
}
void DeleteLinkedItem(const Client& c, std::string_view projectID, std::string_view itemID) {
  DeleteItem(c, {"/api/public/projects/%s/linked_items/%s", {projectID, itemID}});
}

}  // namespace trovik::api
