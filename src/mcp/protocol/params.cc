/*
 * Checks the members of a request's params. A string or object member is returned, or an
 * invalid-params RpcError is thrown whose message names the member. Params that are not an object
 * count as having the member missing.
 */
#include "mcp/protocol/params.h"

#include "mcp/protocol/jsonrpc.h"

namespace trovik::mcp {

using jsonrpc::RpcError;

namespace {

// "Invalid params: <name> must be <what>".
RpcError InvalidParam(std::string_view name, std::string_view what) {
  return RpcError(jsonrpc::kInvalidParams,
                  "Invalid params: " + std::string(name) + " must be " + std::string(what));
}

}  // namespace

std::string RequireStringParam(const json::Value& params, const char* key, std::string_view name) {
  if (params.is_object()) {
    const auto it = params.find(key);
    if (it != params.end() && it->is_string()) return it->get<std::string>();
  }
  // An empty name falls back to the key, so RequireStringParam(p, "id") reports "Invalid params:
  // id must be a string".
  throw InvalidParam(name.empty() ? key : name, "a string");
}

const json::Value& RequireObjectParam(const json::Value& params, const char* key) {
  if (params.is_object()) {
    const auto it = params.find(key);
    if (it != params.end() && it->is_object()) return *it;
  }
  throw InvalidParam(key, "an object");
}

void RejectCursor(const json::Value& params) {
  // Params that are not an object carry no cursor, so nothing is refused; a cursor member holding
  // null counts as absent.
  if (!params.is_object()) return;
  const auto it = params.find("cursor");
  if (it != params.end() && !it->is_null()) {
    throw RpcError(jsonrpc::kInvalidParams, "Invalid params: unknown cursor");
  }
}

}  // namespace trovik::mcp
