/*
 * Exposes account data as MCP resources: five fixed list URIs and two URI templates that return
 * one object with its children. RegisterResources walks the two constexpr tables and registers one
 * read callback per row, each capturing the shared session and its own row. Every read runs inside
 * Reading, which maps an API 404 to the protocol's resource-not-found error. Results leave through
 * JSONResourceContents as a single compact JSON entry.
 */
#include "mcp/resources.h"

#include <utility>

#include "api/codes.h"
#include "api/collections.h"
#include "api/errors.h"
#include "api/media.h"
#include "api/projects.h"
#include "api/screens.h"
#include "base/error.h"
#include "mcp/protocol/jsonrpc.h"
#include "mcp/tool_families.h"
#include "mcp/tool_helpers.h"

namespace trovik::mcp {

// The entry's uri is the one the client asked for, so a template read answers with the concrete
// URI rather than the template.
std::vector<ResourceContents> JSONResourceContents(const std::string& uri,
                                                   const json::Value& value) {
  std::string text;
  try {
    text = json::Compact(value);
  } catch (const Error& e) {
    // A serialization failure is rethrown as a new Error built from the original and naming this
    // step.
    throw Error("serializing resource", e);
  }
  return {{.uri = uri, .mime_type = "application/json", .text = std::move(text)}};
}

namespace {

constexpr const char* kJSON = "application/json";

// Runs a read; an object the API does not know (404) is the protocol's "resource not found",
// with the same text.
template <class Read>
std::vector<ResourceContents> Reading(Read&& read) {
  try {
    return std::forward<Read>(read)();
  } catch (const Error& e) {
    const api::APIError* api_error = e.As<api::APIError>();
    // A bare throw rethrows the original error with its type intact. Only an APIError with status
    // 404 becomes the protocol error; any other Error, including one that is not an APIError,
    // passes through unchanged.
    if (api_error == nullptr || api_error->status_code != 404) throw;
    throw jsonrpc::RpcError(jsonrpc::kResourceNotFound, e.message());
  }
}

// A fixed resource: the first page of one account-wide list, in the server's default size.
struct ListResource {
  const char* uri;
  const char* name;
  const char* description;
  const char* list_key;
  const char* what;  // failure prefix
  api::ListResult (*list)(const api::Client&, const api::Query&);
};

constexpr ListResource kListResources[] = {
    {"trovik://projects", "Projects", "All TROVIK projects for the configured account.",
     "projects", "listing projects", api::ListProjects},
    {"trovik://collections", "Collections",
     "All TROVIK collections for the configured account.", "collections",
     "listing collections", api::ListCollections},
    {"trovik://screens", "Screens", "All TROVIK screens for the configured account.", "screens",
     "listing screens", api::ListScreens},
    {"trovik://media", "Media Items", "All TROVIK media items for the configured account.",
     "media_items", "listing media items", api::ListMediaItems},
    {"trovik://codes", "Codes", "All TROVIK codes for the configured account.", "codes",
     "listing codes", api::ListCodes},
};

// A resource template: one object by ID plus the first page of its children (without their
// paging, which would describe the children and not the object).
struct ObjectResource {
  const char* uri_template;
  const char* name;
  const char* description;
  const char* id_required;  // the failure of an empty ID
  const char* object_key;
  const char* getting;
  json::Value (*get)(const api::Client&, std::string_view);
  const char* children_key;
  const char* listing;
  api::ListResult (*list)(const api::Client&, std::string_view, const api::Query&);
};

constexpr ObjectResource kObjectResources[] = {
    {"trovik://collections/{id}", "Collection",
     "A single TROVIK collection and its items, identified by ID.", "collection ID is required",
     "collection", "getting collection", api::GetCollection, "collection_items",
     "listing collection items", api::ListCollectionItems},
    {"trovik://screens/{id}", "Screen",
     "A single TROVIK screen and its story sections, identified by ID.",
     "screen ID is required", "screen", "getting screen", api::GetScreen, "story_sections",
     "listing story sections", api::ListStorySections},
};

}  // namespace

void RegisterResources(Server& server, const SessionPtr& session) {
  // The lambdas capture r by reference, which holds because the rows live in a namespace-scope
  // array for the whole program.
  for (const ListResource& r : kListResources) {
    server.AddResource({
        .uri = r.uri,
        .name = r.name,
        .description = r.description,
        .mime_type = kJSON,
        .read = [session, &r](const ResourceRequest& request) {
          return Reading([&] {
            const api::ListResult list =
                WithClient(*session, r.what, [&](const api::Client& c) { return r.list(c, {}); });
            return JSONResourceContents(request.uri, ListValue(r.list_key, list));
          });
        },
    });
  }

  for (const ObjectResource& r : kObjectResources) {
    server.AddResourceTemplate({
        .uri_template = r.uri_template,
        .name = r.name,
        .description = r.description,
        .mime_type = kJSON,
        .read = [session, &r](const ResourceRequest& request) {
          const auto id = request.variables.find("id");
          if (id == request.variables.end() || id->second.empty()) {
            throw jsonrpc::RpcError(jsonrpc::kInvalidParams, r.id_required);
          }
          return Reading([&] {
            // One client serves both calls. The object is fetched first, so a 404 on it ends the
            // read before the children are listed.
            const api::Client client = ClientFor(*session);
            json::Value value = json::Value::object();
            value[r.object_key] = CallAPI(r.getting, [&] { return r.get(client, id->second); });
            const api::ListResult children =
                CallAPI(r.listing, [&] { return r.list(client, id->second, {}); });
            value[r.children_key] = ItemsOrNull(children);
            return JSONResourceContents(request.uri, value);
          });
        },
    });
  }
}

}  // namespace trovik::mcp
