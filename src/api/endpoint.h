// The generic verbs every endpoint function is written on.
//
// A family file (projects.cc, screens.cc, maps.cc, ...) declares one plain function per REST
// operation and writes each as one line on these helpers, so the function names, paths, keys
// and checks read like a catalogue:
//
//   ListResult ListCollections(const Client& c, const Query& q) {
//     return ListItems(c, {"/api/public/collections"}, q, "collections");
//   }
//   json::Value GetCollectionItem(const Client& c, std::string_view collectionID,
//                                 std::string_view itemID) {
//     return GetItem(c, {"/api/public/collections/%s/collection_items/%s",
//                        {collectionID, itemID}}, "collection_item");
//   }
//   json::Value CreateCollectionItem(const Client& c, std::string_view collectionID,
//                                    const json::Value& body) {
//     return CreateItem(c, {"/api/public/collections/%s/collection_items", {collectionID}},
//                       body, "collection_item",
//                       {ValidateCoordinateFields, ValidateAltitudeBandFields});
//   }
//   void ReorderCollectionItems(const Client& c, std::string_view collectionID,
//                               const std::vector<std::string>& ids) {
//     Reorder(c, {"/api/public/collections/%s/collection_items", {collectionID}}, ids,
//             "collection item", 1);
//   }
//
// A Route is the path format with one "%s" per value plus the values in order; each value is
// escaped as exactly one path segment, and "", "." and ".." are refused before anything is
// sent. Route paths are always the COLLECTION path for List/Create/Reorder and the ITEM path
// for Get/Update/Delete/AppearsIn; Reorder appends "/update_positions" and AppearsIn
// "/appears_in" themselves.
//
// Order of work in every helper: body checks (or the reorder body), then the path, then the one
// request. Failures are thrown unchanged (APIError, "request failed: ...", "parsing response:
// ...", a check's own error); no helper adds context of its own.
//
// Results: a json::Value that is null means "absent" (the reply body was empty); ListResult
// keeps the items absent when the list key is missing or null.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/errors.h"
#include "json/json.h"
#include "json/lazy_array.h"

namespace trovik::api {

// A path format with one "%s" per value, and the values in order.
struct Route {
  std::string_view format;
  std::vector<std::string_view> values = {};
};

// The escaped path. Throws trovik::Error before any request for a value that is "", "." or
// "..": `invalid id "..": an id cannot be empty, "." or ".."`.
std::string BuildPath(const Route& route);

// BuildPath's check of one value, for callers that take IDs long before they build a path (a
// command refuses them before its first request of any kind).
void CheckPathSegment(std::string_view value);

// Every byte other than ASCII letters, digits, '-', '.', '_' and '~' as %XX (upper-case hex).
std::string EscapeSegment(std::string_view value);

// A body check: throws trovik::Error when the body breaks its rule (see validators.h). The body
// is the caller's object (null when absent). A resource's checks are a constant list, written
// at the call or once for several:
//
//   constexpr BodyChecks kItemChecks = {ValidateCoordinateFields, ValidateAltitudeBandFields};
using BodyCheck = void (*)(const json::Value& body);
using BodyChecks = std::initializer_list<BodyCheck>;

struct ListResult {
  // Absent when the list key is missing or null. The rows stay undecoded until first used.
  json::LazyArray items;
  std::optional<PaginationMeta> meta;  // absent when "meta" is missing or null
  std::string_view key;                // the list key of the reply ("collections"); a literal
};

// GET on the collection path with the caller's query; the objects under list_key (a literal:
// the result keeps it as ListResult::key) (null
// elements become empty objects) and "meta". Any other shape is "parsing response: ...".
ListResult ListItems(const Client& client, const Route& collection, const Query& query,
                     std::string_view list_key);

// GET on the item path, unwrapped.
json::Value GetItem(const Client& client, const Route& item, std::string_view unwrap_key);

// POST of the caller's body (unchanged) on the collection path after the checks, unwrapped.
json::Value CreateItem(const Client& client, const Route& collection, const json::Value& body,
                       std::string_view unwrap_key, const BodyChecks& checks = {});

// PATCH of the caller's body (unchanged) on the item path after the checks, unwrapped.
json::Value UpdateItem(const Client& client, const Route& item, const json::Value& body,
                       std::string_view unwrap_key, const BodyChecks& checks = {});

// POST / PATCH with no body at all (still "Content-Type: application/json"), unwrapped:
// DuplicateCollection, AddMapRouteElevation.
json::Value PostNoBody(const Client& client, const Route& route, std::string_view unwrap_key);
json::Value PatchNoBody(const Client& client, const Route& route, std::string_view unwrap_key);

// DELETE on the item path; the query is sent only when not empty. The reply is not read.
void DeleteItem(const Client& client, const Route& item, const Query& query = {});

// {"language": language} when language is not empty, else no query.
Query LanguageQuery(std::string_view language);

// GET on the item path + "/appears_in"; the whole reply object, not unwrapped.
json::Value AppearsIn(const Client& client, const Route& item);

// POST of {"positions": ReorderPositions(ids, noun, base)} on the collection path +
// "/update_positions"; the reply is not decoded. A refused ID list sends nothing.
void Reorder(const Client& client, const Route& collection, const std::vector<std::string>& ids,
             std::string_view noun, int64_t base);

// GET / POST returning the whole reply as a generic object (null when empty), for the few
// operations outside the verb shapes (find path, split, sub-item lists).
json::Value GetObject(const Client& client, const Route& route, const Query& query = {});
json::Value PostObject(const Client& client, const Route& route, const json::Value& body);

// The object under key when the reply holds one there; otherwise the whole reply.
json::Value Unwrap(json::Value reply, std::string_view key);

// The entries {"id": <integer>, "position": base + i} of a reorder body, in list order.
// Throws "invalid %s id %q: must be an integer" or "duplicate %s id %q in reorder list: each
// id may appear only once" (noun, the ID text as given); 7, 07 and +7 are the same ID.
json::Array ReorderPositions(const std::vector<std::string>& ids, std::string_view noun,
                             int64_t base);

}  // namespace trovik::api
