// The answers of tools/list, resources/list and resources/templates/list: written as compact
// JSON from the declarations, and kept once written.
//
// The tool list is written straight from the declarations, without a Value tree: it holds
// every tool (over 100 KB of text), and building the tree cost more than all the rest of a
// connection. Members come in byte order of their keys, as in every object the server writes.
// Nothing is registered while serving, so a listing never changes once written, and a
// connection that lists nothing pays nothing for them:
//
//   Listings listings;  // beside what it lists
//   AnswerText(id, listings.Tools(tools));  // written at the first call, kept for the next
//   listings.ToolsChanged();                // after a registration: written again when asked
//
// Nothing here fails: texts are written as the JSON writer writes them (invalid UTF-8 as
// U+FFFD), and the declarations hold nothing else.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mcp/protocol/server.h"

namespace trovik::mcp {

// The result of tools/list: {"tools":[...]} in the order of `tools` (by name), each tool with
// its annotations, description (when it has one), input schema and name.
std::string ToolsListText(const std::map<std::string, Tool>& tools);

// The results of resources/list and resources/templates/list, in the order of registration;
// a description and a MIME type are left out when empty.
std::string ResourcesListText(const std::vector<Resource>& resources);
std::string TemplatesListText(const std::vector<ResourceTemplate>& templates);

// The three listings, each written when a client first asks for it and kept until a
// registration changes what it lists. Safe from any thread.
class Listings {
 public:
  const std::string& Tools(const std::map<std::string, Tool>& tools) const;
  const std::string& Resources(const std::vector<Resource>& resources) const;
  const std::string& Templates(const std::vector<ResourceTemplate>& templates) const;

  // Drop the listing kept, so that the next request writes it again.
  void ToolsChanged() { Drop(tools_); }
  void ResourcesChanged() { Drop(resources_); }
  void TemplatesChanged() { Drop(templates_); }

 private:
  // The listing kept in `slot`, written by `write` when there is none yet.
  template <class Write>
  const std::string& Kept(std::optional<std::string>& slot, Write write) const {
    std::lock_guard lock(mu_);
    if (!slot) slot = write();
    return *slot;
  }

  void Drop(std::optional<std::string>& slot) {
    std::lock_guard lock(mu_);
    slot.reset();
  }

  mutable std::mutex mu_;
  mutable std::optional<std::string> tools_;      // guarded by mu_
  mutable std::optional<std::string> resources_;  // guarded by mu_
  mutable std::optional<std::string> templates_;  // guarded by mu_
};

}  // namespace trovik::mcp
