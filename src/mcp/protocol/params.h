// What the params of a request must hold, checked by the method that reads them: a member
// that is missing or of the wrong kind refuses the request with invalid params (-32602), and
// nothing of it is served.
//
//   const std::string name = RequireStringParam(params, "name");
//   const json::Value& client = RequireObjectParam(params, "clientInfo");
//   RequireStringParam(client, "name", "clientInfo.name");
//   RejectCursor(params);  // a list request
//
// Failures (jsonrpc::RpcError, kInvalidParams): "Invalid params: <name> must be a string",
// "Invalid params: <name> must be an object", "Invalid params: unknown cursor".
#pragma once

#include <string>
#include <string_view>

#include "json/json.h"

namespace trovik::mcp {

// The string member `key` of a params object, or an invalid-params error naming it as `name`
// (the key itself by default).
std::string RequireStringParam(const json::Value& params, const char* key,
                               std::string_view name = {});

// The object member `key` of a params object, or an invalid-params error.
const json::Value& RequireObjectParam(const json::Value& params, const char* key);

// Every list is answered whole, so no cursor is ever handed out and none can be valid: a
// list request whose params carry one (not null) is refused.
void RejectCursor(const json::Value& params);

}  // namespace trovik::mcp
