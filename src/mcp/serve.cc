#include "mcp/serve.h"

#include <string>

#include "base/error.h"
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

  registerConfigTools(*server, session);
  registerProjectTools(*server, session);
  registerProjectTabTools(*server, session);
  registerLinkedItemTools(*server, session);
  registerCollectionTools(*server, session);
  registerScreenTools(*server, session);
  registerQuizTools(*server, session);
  registerBadgeTools(*server, session);
  registerMediaTools(*server, session);
  registerUploadedFileTools(*server, session);
  registerCodeTools(*server, session);
  registerAccountTools(*server, session);
  registerMapTools(*server, session);
  registerResources(*server, session);
  registerDoctorTools(*server, buildinfo::Version());
  return server;
}

void Serve() {
  const std::unique_ptr<Server> server = NewServer();
  if (server->ServeStdio() == StopReason::kSignal) throw Error("interrupted");
}

}  // namespace trovik::mcp
