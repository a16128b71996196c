// Endpoint functions of collections and collection items (the entries of a collection). Each
// is one request on the generic verbs of endpoint.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// Collections.
ListResult ListCollections(const Client& client, const Query& query);
json::Value GetCollection(const Client& client, std::string_view collectionID);
json::Value CreateCollection(const Client& client, const json::Value& body);
json::Value UpdateCollection(const Client& client, std::string_view collectionID, const json::Value& body);
// POST with no body; the new copy.
json::Value DuplicateCollection(const Client& client, std::string_view collectionID);
void DeleteCollection(const Client& client, std::string_view collectionID, const Query& query);
json::Value CollectionAppearsIn(const Client& client, std::string_view collectionID);

// Collection items.
ListResult ListCollectionItems(const Client& client, std::string_view collectionID, const Query& query);
json::Value GetCollectionItem(const Client& client, std::string_view collectionID, std::string_view itemID);
json::Value CreateCollectionItem(const Client& client, std::string_view collectionID, const json::Value& body);
json::Value UpdateCollectionItem(const Client& client, std::string_view collectionID, std::string_view itemID,
                                 const json::Value& body);
void DeleteCollectionItem(const Client& client, std::string_view collectionID, std::string_view itemID);
void ReorderCollectionItems(const Client& client, std::string_view collectionID,
                            const std::vector<std::string>& ids);
json::Value CollectionItemAppearsIn(const Client& client, std::string_view collectionID,
                                    std::string_view itemID);

}  // namespace trovik::api
