/*
 * Checks and answers the connection handshake. ReadInitializeParams validates a client's
 * `initialize` params before returning any of them, and throws RpcError with kInvalidParams on the
 * first bad member. NegotiateProtocolVersion picks the session's version from the shared supported
 * list. InitializeResult announces that version with capabilities taken from ServerOptions. Later,
 * BatchesAllowed gates JSON-RPC batches on the agreed version.
 */
#include "mcp/protocol/initialize.h"

#include <utility>

#include "mcp/protocol/jsonrpc.h"
#include "mcp/protocol/params.h"

namespace trovik::mcp {

namespace {

// The newest protocol version that still has JSON-RPC batches.
constexpr std::string_view kLastVersionWithBatches = "2025-03-26";

}  // namespace

const std::vector<std::string>& SupportedProtocolVersions() {
  static const std::vector<std::string> versions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                    "2024-11-05"};
  return versions;
}

// Only an exact string match counts. An unknown or empty request gets the front of the list, so
// the list must stay newest first for this fallback to be the newest version.
std::string NegotiateProtocolVersion(std::string_view requested) {
  for (const std::string& v : SupportedProtocolVersions()) {
    if (v == requested) return v;
  }
  return SupportedProtocolVersions().front();
}

InitializeParams ReadInitializeParams(const json::Value& params) {
  std::string version = RequireStringParam(params, "protocolVersion");
  if (version.empty()) {
    throw jsonrpc::RpcError(jsonrpc::kInvalidParams,
                            "Invalid params: protocolVersion must not be empty");
  }
  json::Value capabilities = RequireObjectParam(params, "capabilities");
  // Who the client is: every client names itself, and some leave out their version, which
  // must be a text when given.
  const json::Value& client = RequireObjectParam(params, "clientInfo");
  RequireStringParam(client, "name", "clientInfo.name");
  if (client.contains("version")) RequireStringParam(client, "version", "clientInfo.version");
  return {std::move(version), std::move(capabilities)};
}

json::Value InitializeResult(const std::string& protocol_version, const ServerInfo& info,
                             const ServerOptions& options) {
  json::Value capabilities = {
      {"tools", {{"listChanged", options.tools_list_changed}}},
      {"resources",
       {{"subscribe", options.resources_subscribe},
        {"listChanged", options.resources_list_changed}}},
  };
  return {{"protocolVersion", protocol_version},
          {"capabilities", std::move(capabilities)},
          {"serverInfo", {{"name", info.name}, {"version", info.version}}}};
}

bool BatchesAllowed(std::string_view protocol_version) {
  // Plain string comparison orders these fixed-width year-month-day texts correctly. An empty
  // version, meaning no `initialize` has happened yet, would compare as lowest, so it is refused
  // explicitly.
  return !protocol_version.empty() && protocol_version <= kLastVersionWithBatches;
}

}  // namespace trovik::mcp
