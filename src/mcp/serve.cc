#include "mcp/serve.h"

#include <string>

#include "buildinfo/buildinfo.h"
#include "config/file_io.h"
#include "mcp/session.h"
#include "mcp/tool_families.h"

namespace trovik::mcp {

std::unique_ptr<Server> NewServer() {
  // The defaults of ServerOptions are this server's settings: five workers, a queue of 100,
  // tool list changes and resource subscription announced, resource list changes not.
  auto server = std::make_unique<Server>(
      ServerInfo{.name = "TROVIK", .version = std::string(buildinfo::Version())});
  // The session, the tools and the resources are made when a client first lists or calls
  // anything: a connection that only initializes does not pay for 182 tool declarations.
  server->AddLater([](Server& s) {
    auto session = std::make_shared<Session>();
    RegisterConfigTools(s, session);
    RegisterProjectTools(s, session);
    RegisterProjectTabTools(s, session);
    RegisterLinkedItemTools(s, session);
    RegisterCollectionTools(s, session);
    RegisterScreenTools(s, session);
    RegisterQuizTools(s, session);
    RegisterBadgeTools(s, session);
    RegisterMediaTools(s, session);
    RegisterUploadedFileTools(s, session);
    RegisterCodeTools(s, session);
    RegisterAccountTools(s, session);
    RegisterMapTools(s, session);
    RegisterResources(s, session);
    RegisterDoctorTools(s, buildinfo::Version());
  });
  return server;
}

void Serve(const std::function<void(const std::exception&)>& report) {
  const std::unique_ptr<Server> server = NewServer();
  // A call the end leaves running may be writing trovik.yaml: its temporary file, which holds
  // the API key, goes before the process ends without it, and on a second signal.
  ServeProcess(*server, report, config::RemovePendingTempFiles);
}

}  // namespace trovik::mcp
