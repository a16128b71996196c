// What a server holds: its name and version (ServerInfo) and settings (ServerOptions), fixed
// when it is made, and its tools, resources and resource templates, registered before serving
// and looked up by name or URI while it serves, with the registrations left for the first
// request that needs them (Server::AddLater) and the listings written from them.
//
// A Server keeps one Registry and shares it with its connections, so that calls that outlive
// a stop still find their tools; a connection reads the info and options from it too:
//
//   auto registry = std::make_shared<Registry>(std::move(info), options);  // Server
//   registry->AddTool(std::move(tool));        // Server::AddTool
//   ...
//   registry->RunLater();                      // the reader, before a request that needs tools
//   const Tool* tool = registry->FindTool(name);
//   AnswerText(id, registry->ToolsList());
//
// Failures. The Add functions throw trovik::Error (programming errors): "mcp: a tool needs a
// name", "mcp: tool <name> has no handler", "mcp: tool <name> declares <param> twice", "mcp:
// tool <name> is already registered", "mcp: a resource needs a URI", "mcp: resource <uri> has
// no reader", "mcp: resource <uri> is already registered", "mcp: a resource template needs a
// URI", "mcp: resource template <uri> has no reader", "mcp: resource template <uri> is already
// registered", "mcp: a registration left for later needs a function", "mcp: a registration
// left for later must be made before serving". RunLater throws jsonrpc::RpcError
// (kInternalError) with the message of a registration that failed, then and every time after.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mcp/protocol/listings.h"
#include "mcp/protocol/server.h"

namespace trovik::mcp {

class Registry {
 public:
  Registry(ServerInfo info, ServerOptions options)
      : info_(std::move(info)), options_(std::move(options)) {}

  const ServerInfo& info() const { return info_; }
  const ServerOptions& options() const { return options_; }

  // Registration (see Server). Each drops the listing it changes.
  void AddTool(Tool tool);
  void AddResource(Resource resource);
  void AddResourceTemplate(ResourceTemplate resource_template);

  // Leaves `registration` for RunLater, which calls it with `server`. Made before serving.
  void AddLater(Server& server, std::function<void(Server&)> registration);

  // Runs the registrations left for later, once. Throws an internal error holding the failure
  // of one, then and on every later request: what it left half registered is never served.
  void RunLater();

  // The tool called `name`; null when there is none.
  const Tool* FindTool(const std::string& name) const;

  // The reader of `uri`: a fixed resource's, else that of the first template that matches it
  // (in the order they were added), whose variables are stored in `variables`. Null when none
  // matches.
  const ResourceReader* FindReader(const std::string& uri,
                                   std::map<std::string, std::string>& variables) const;

  // The results of tools/list, resources/list and resources/templates/list (listings.h).
  const std::string& ToolsList() const { return listings_.Tools(tools_); }
  const std::string& ResourcesList() const { return listings_.Resources(resources_); }
  const std::string& TemplatesList() const { return listings_.Templates(templates_); }

 private:
  ServerInfo info_;
  ServerOptions options_;
  std::map<std::string, Tool> tools_;  // the map's order is the listing order
  std::vector<Resource> resources_;
  std::vector<ResourceTemplate> templates_;
  Listings listings_;

  // Registrations left for the first request that needs a tool or a resource (AddLater), each
  // bound to its server; made before serving, run once.
  std::mutex later_mu_;
  std::vector<std::function<void()>> later_;  // guarded by later_mu_ once serving
  bool later_ran_ = false;                    // guarded by later_mu_ once serving
  std::optional<std::string> later_failure_;  // guarded by later_mu_
};

}  // namespace trovik::mcp
