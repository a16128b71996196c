// The MCP server of `trovik mcp serve`.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "mcp/protocol/server.h"

namespace trovik::mcp {

// The server named "TROVIK" with the program's version, announcing tool list changes and
// resource subscription, with one empty Session and every tool family and resource registered
// when a client first needs a tool or resource (Server::AddLater; order in serve.cc; clients
// see the tools sorted by name).
std::unique_ptr<Server> NewServer();

// Builds the server and serves it on standard input and output until the input ends or SIGINT
// or SIGTERM comes (both a normal return, once the calls in flight are answered; after the
// signal they get two seconds, then the process ends with status 0 at once). Throws the failure
// of the serving otherwise: when the output closes (a client gone), the calls in flight are
// cancelled and OutputFailure thrown once they have ended. Cancelled calls still running two
// seconds later are left behind: `report` is given the failure, to print it as any failure of
// a command, and the process ends at once with status 1.
//
//   mcp::Serve([&run](const std::exception& e) { run.Printer().PrintError(e); });
void Serve(const std::function<void(const std::exception&)>& report);

}  // namespace trovik::mcp
