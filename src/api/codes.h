// Endpoints of access codes. Each function is one request on the generic verbs of endpoint.h;
// codes have no reorder and no where-used call.
#pragma once

#include <string_view>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// ---- codes ("code", "codes") ----------------------------------------------------------------

ListResult ListCodes(const Client& client, const Query& query);
json::Value GetCode(const Client& client, std::string_view codeID);
// Checks: ValidateCodeValidityFields.
json::Value CreateCode(const Client& client, const json::Value& body);
json::Value UpdateCode(const Client& client, std::string_view codeID, const json::Value& body);
void DeleteCode(const Client& client, std::string_view codeID);

}  // namespace trovik::api
