/*
 * Validates the server's tools, resources and resource templates, and stores them for lookup while
 * serving. Empty names, missing handlers and duplicates are refused with trovik::Error, and each
 * successful add tells the listings which list changed. Registrations queued by AddLater run once
 * in RunLater, under later_mu_. A failure among them is kept and thrown again on every call.
 */
#include "mcp/protocol/registry.h"

#include <utility>

#include "base/error.h"
#include "mcp/protocol/exception_text.h"
#include "mcp/protocol/jsonrpc.h"
#include "mcp/protocol/uri_template.h"

namespace trovik::mcp {

void Registry::AddTool(Tool tool) {
  if (tool.name.empty()) throw Error("mcp: a tool needs a name");
  if (!tool.handler) throw Error("mcp: tool " + tool.name + " has no handler");
  // Each param is compared only with those declared before it, so a repeated name is caught at its
  // second occurrence.
  for (auto p = tool.params.begin(); p != tool.params.end(); ++p) {
    for (auto q = tool.params.begin(); q != p; ++q) {
      if (q->name == p->name) {
        throw Error("mcp: tool " + tool.name + " declares " + p->name + " twice");
      }
    }
  }
  // Copied first because the duplicate message still needs the name after tool has been moved into
  // the map.
  const std::string name = tool.name;
  // emplace leaves the map unchanged for an existing name, so a duplicate throws and the first
  // registration stays.
  if (!tools_.emplace(name, std::move(tool)).second) {
    throw Error("mcp: tool " + name + " is already registered");
  }
  listings_.ToolsChanged();
}

void Registry::AddResource(Resource resource) {
  if (resource.uri.empty()) throw Error("mcp: a resource needs a URI");
  if (!resource.read) throw Error("mcp: resource " + resource.uri + " has no reader");
  for (const Resource& r : resources_) {
    if (r.uri == resource.uri) throw Error("mcp: resource " + r.uri + " is already registered");
  }
  resources_.push_back(std::move(resource));
  listings_.ResourcesChanged();
}

void Registry::AddResourceTemplate(ResourceTemplate resource_template) {
  if (resource_template.uri_template.empty()) throw Error("mcp: a resource template needs a URI");
  if (!resource_template.read) {
    throw Error("mcp: resource template " + resource_template.uri_template + " has no reader");
  }
  for (const ResourceTemplate& t : templates_) {
    if (t.uri_template == resource_template.uri_template) {
      throw Error("mcp: resource template " + t.uri_template + " is already registered");
    }
  }
  templates_.push_back(std::move(resource_template));
  listings_.TemplatesChanged();
}

// The server is captured by reference, so it must still exist when RunLater runs the queued call.
void Registry::AddLater(Server& server, std::function<void(Server&)> registration) {
  if (!registration) throw Error("mcp: a registration left for later needs a function");
  // Once they ran (or while they run: from one of them, on the thread that holds later_mu_),
  // one more would never run.
  if (later_ran_) throw Error("mcp: a registration left for later must be made before serving");
  // Run only while the server serves (on the reader of a connection), so the server is there.
  later_.push_back(
      [&server, registration = std::move(registration)] { registration(server); });
}

void Registry::RunLater() {
  // The lock is taken before the flag is checked, so concurrent first requests wait until every
  // queued registration has run or failed.
  std::lock_guard lock(later_mu_);
  if (!later_ran_) {
    later_ran_ = true;
    // A throw stops the loop, so the registrations after the failing one never run. later_ is
    // still cleared and later_ran_ stays true, so nothing is retried.
    try {
      for (const std::function<void()>& add : later_) add();
    } catch (...) {
      later_failure_ = CurrentExceptionText("registering tools and resources failed");
    }
    later_.clear();
  }
  // This check sits outside the first-run branch, so each later call gets the same internal error.
  if (later_failure_) throw jsonrpc::RpcError(jsonrpc::kInternalError, *later_failure_);
}

const Tool* Registry::FindTool(const std::string& name) const {
  const auto it = tools_.find(name);
  return it == tools_.end() ? nullptr : &it->second;
}

const ResourceReader* Registry::FindReader(const std::string& uri,
                                           std::map<std::string, std::string>& variables) const {
  // Fixed resources are searched before templates. A URI equal to a resource's is served by that
  // resource even when a template also matches it, and variables is left untouched.
  for (const Resource& r : resources_) {
    if (r.uri == uri) return &r.read;
  }
  for (const ResourceTemplate& t : templates_) {
    if (auto matched = MatchUriTemplate(t.uri_template, uri)) {
      // variables is written only on a match; when nothing matches, the caller's map keeps its
      // contents.
      variables = std::move(*matched);
      return &t.read;
    }
  }
  return nullptr;
}

}  // namespace trovik::mcp
