// Endpoint functions of projects, project tabs and linked items (a project's numbered
// shortcuts). Each is one request on the generic verbs of endpoint.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// Projects.
ListResult ListProjects(const Client& client, const Query& query);
json::Value GetProject(const Client& client, std::string_view projectID);
json::Value CreateProject(const Client& client, const json::Value& body);
json::Value UpdateProject(const Client& client, std::string_view projectID, const json::Value& body);
// language: removes only that locale's translations; empty sends no query.
void DeleteProject(const Client& client, std::string_view projectID, std::string_view language);
// The reply bytes of the project's URL list (a CSV text), undecoded.
std::string GetProjectURLs(const Client& client, std::string_view projectID);

// Project tabs.
ListResult ListProjectTabs(const Client& client, std::string_view projectID, const Query& query);
json::Value GetProjectTab(const Client& client, std::string_view projectID, std::string_view tabID);
json::Value CreateProjectTab(const Client& client, std::string_view projectID, const json::Value& body);
json::Value UpdateProjectTab(const Client& client, std::string_view projectID, std::string_view tabID,
                             const json::Value& body);
void DeleteProjectTab(const Client& client, std::string_view projectID, std::string_view tabID);
void ReorderProjectTabs(const Client& client, std::string_view projectID, const std::vector<std::string>& ids);

// Linked items.
ListResult ListLinkedItems(const Client& client, std::string_view projectID, const Query& query);
json::Value GetLinkedItem(const Client& client, std::string_view projectID, std::string_view itemID);
json::Value CreateLinkedItem(const Client& client, std::string_view projectID, const json::Value& body);
json::Value UpdateLinkedItem(const Client& client, std::string_view projectID, std::string_view itemID,
                             const json::Value& body);
void DeleteLinkedItem(const Client& client, std::string_view projectID, std::string_view itemID);

}  // namespace trovik::api
