// The handshake of a connection: what a client's `initialize` must carry, the protocol
// version the two sides agree on, and the server's answer.
//
//   InitializeParams hello = ReadInitializeParams(params);  // throws before anything changes
//   protocol_version = NegotiateProtocolVersion(hello.protocol_version);
//   Answer(id, InitializeResult(protocol_version, info, options));
//   ...
//   if (!BatchesAllowed(protocol_version)) ... refuse the batch ...
//
// Failures of ReadInitializeParams (jsonrpc::RpcError, kInvalidParams): "Invalid params:
// protocolVersion must be a string", "Invalid params: protocolVersion must not be empty",
// "Invalid params: capabilities must be an object", "Invalid params: clientInfo must be an
// object", "Invalid params: clientInfo.name must be a string", "Invalid params:
// clientInfo.version must be a string".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "mcp/protocol/server.h"

namespace trovik::mcp {

// The protocol versions this server speaks, newest first.
const std::vector<std::string>& SupportedProtocolVersions();
// `requested` when this server speaks it, else the newest version it speaks.
std::string NegotiateProtocolVersion(std::string_view requested);

// What `initialize` carries that the session keeps: the version asked for and what the client
// can do ("roots", "sampling", ...).
struct InitializeParams {
  std::string protocol_version;
  json::Value capabilities;
};

// Checks the params of `initialize` whole, before the session takes any of them: a non-empty
// protocolVersion, a capabilities object and a clientInfo object with a string name and, when
// it gives one, a string version.
InitializeParams ReadInitializeParams(const json::Value& params);

// The result of `initialize`: the agreed version, the capabilities the options announce and
// who the server is.
json::Value InitializeResult(const std::string& protocol_version, const ServerInfo& info,
                             const ServerOptions& options);

// Whether a session on `protocol_version` may send batches: batches were dropped from the
// protocol after 2025-03-26, and before `initialize` (an empty version) none is agreed yet.
bool BatchesAllowed(std::string_view protocol_version);

}  // namespace trovik::mcp
