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

// Builds the server and serves it on standard input and output (ServeProcess) until the input ends
// (a normal return once every call read before it is answered) or SIGINT or SIGTERM comes: then the
// calls in flight are cancelled at once and get half a second to end (one that has committed its
// changes, writing trovik.yaml say, a second and a half), and the function returns (status 0), or,
// when some are still running then or an answer waits for a client that no longer reads, the
// process ends at once with status 0, their temporary files removed. A second SIGINT or SIGTERM
// removes them too, then ends the process by that signal; one inherited ignored stays ignored.
// Throws the failure of the serving otherwise: when the output closes (a client gone), the calls in
// flight are cancelled alike and OutputFailure thrown once they have ended. When some are still
// running at those limits, their temporary files are removed, `report` is given the failure, to
// print it as any failure of a command, and the process ends at once with status 1. SIGPIPE stays
// ignored, so a standard error closed with the output (a host that crashed) loses the message, not
// the status.
//
//   mcp::Serve([&run](const std::exception& e) { run.Printer().PrintError(e); });
void Serve(const std::function<void(const std::exception&)>& report);

}  // namespace trovik::mcp
