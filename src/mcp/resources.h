// The read-only resources of the MCP server (registered by RegisterResources, tool_families.h):
// the first page of five account-wide lists, and one collection with its items or one screen
// with its story sections by ID. A failed read is a protocol error carrying the message: -32002
// when the API answered 404 (the object does not exist), -32602 for an empty ID, else -32603.
#pragma once

#include <string>
#include <vector>

#include "json/json.h"
#include "mcp/protocol/server.h"

namespace trovik::mcp {

// The one text content of a read: the requested URI, "application/json" and the compact JSON
// of value (written as tool results are). Throws "serializing resource: <cause>".
std::vector<ResourceContents> JSONResourceContents(const std::string& uri,
                                                   const json::Value& value);

}  // namespace trovik::mcp
