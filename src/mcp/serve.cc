#include "mcp/serve.h"

#include <cstdlib>
#include <string>

#include "buildinfo/buildinfo.h"
#include "mcp/session.h"
#include "mcp/tool_families.h"

namespace trovik::mcp {

std::unique_ptr<Server> NewServer() {
  // The defaults of ServerOptions are this server's settings: five workers, a queue of 100,
  // tool list changes and resource subscription announced, resource list changes not.
  auto server = std::make_unique<Server>(
      ServerInfo{.name = "TROVIK", .version = std::string(buildinfo::Version())});
  auto session = std::make_shared<Session>();

  RegisterConfigTools(*server, session);
  RegisterProjectTools(*server, session);
  RegisterProjectTabTools(*server, session);
  RegisterLinkedItemTools(*server, session);
  RegisterCollectionTools(*server, session);
  RegisterScreenTools(*server, session);
  RegisterQuizTools(*server, session);
  RegisterBadgeTools(*server, session);
  RegisterMediaTools(*server, session);
  RegisterUploadedFileTools(*server, session);
  RegisterCodeTools(*server, session);
  RegisterAccountTools(*server, session);
  RegisterMapTools(*server, session);
  RegisterResources(*server, session);
  RegisterDoctorTools(*server, buildinfo::Version());
  return server;
}

void Serve() {
  const std::unique_ptr<Server> server = NewServer();
  // SIGTERM is how clients finish a shutdown, so a signal is a normal end like the end of input.
  if (server->ServeStdio() == StopReason::kSignalCallsAbandoned) {
    // Calls still running hold clients and the program's globals: end without the static
    // destructors pulling those from under them. Nothing is buffered (the server writes to the
    // descriptor directly).
    std::_Exit(0);
  }
}

}  // namespace trovik::mcp
