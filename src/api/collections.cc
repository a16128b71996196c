/*
 * Maps collection and collection-item calls onto the generic verbs of endpoint. Each call builds a
 * Route whose %s slots take the IDs in order; BuildPath checks and escapes them. Each call also
 * passes the key that the reply is listed under or unwrapped from. Items live under their
 * collection's path, so every item call needs both IDs. Create and update bodies go through a
 * fixed list of checks before anything is sent.
 */
#include "api/collections.h"

#include "api/validators.h"

namespace trovik::api {

namespace {
// Shared by collection create and update, so both refuse the same bodies before a request is made.
// The checks run in the listed order, and a check that throws stops the call.
constexpr BodyChecks kCollectionChecks = {ValidateTourLengthFields};
// Item bodies get both coordinate and altitude-band checks, in that order, for create and update
// alike.
constexpr BodyChecks kItemChecks = {ValidateCoordinateFields, ValidateAltitudeBandFields};
}  // namespace

ListResult ListCollections(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/collections"}, q, "collections");
}
json::Value GetCollection(const Client& c, std::string_view collectionID) {
  return GetItem(c, {"/api/public/collections/%s", {collectionID}}, "collection");
}
json::Value CreateCollection(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/collections"}, body, "collection", kCollectionChecks);
}
json::Value UpdateCollection(const Client& c, std::string_view collectionID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/collections/%s", {collectionID}}, body, "collection", kCollectionChecks);
}
// The POST carries no body. The reply is unwrapped from "collection", so the caller gets the new
// copy's object.
json::Value DuplicateCollection(const Client& c, std::string_view collectionID) {
  return PostNoBody(c, {"/api/public/collections/%s/duplicate", {collectionID}}, "collection");
}
// Forwards the caller's query as parameters of the DELETE; item deletion sends none.
void DeleteCollection(const Client& c, std::string_view collectionID, const Query& q) {
  DeleteItem(c, {"/api/public/collections/%s", {collectionID}}, q);
}
json::Value CollectionAppearsIn(const Client& c, std::string_view collectionID) {
  return AppearsIn(c, {"/api/public/collections/%s", {collectionID}});
}

ListResult ListCollectionItems(const Client& c, std::string_view collectionID, const Query& q) {
  return ListItems(c, {"/api/public/collections/%s/collection_items", {collectionID}}, q, "collection_items");
}
json::Value GetCollectionItem(const Client& c, std::string_view collectionID, std::string_view itemID) {
  return GetItem(c, {"/api/public/collections/%s/collection_items/%s", {collectionID, itemID}},
                 "collection_item");
}
json::Value CreateCollectionItem(const Client& c, std::string_view collectionID, const json::Value& body) {
  return CreateItem(c, {"/api/public/collections/%s/collection_items", {collectionID}}, body,
                    "collection_item", kItemChecks);
}
json::Value UpdateCollectionItem(const Client& c, std::string_view collectionID, std::string_view itemID,
                                 const json::Value& body) {
  return UpdateItem(c, {"/api/public/collections/%s/collection_items/%s", {collectionID, itemID}}, body,
                    "collection_item", kItemChecks);
}
void DeleteCollectionItem(const Client& c, std::string_view collectionID, std::string_view itemID) {
  DeleteItem(c, {"/api/public/collections/%s/collection_items/%s", {collectionID, itemID}});
}
void ReorderCollectionItems(const Client& c, std::string_view collectionID, const std::vector<std::string>& ids) {
  // Positions are numbered from 1, so the first ID in ids gets position 1 and the second gets 2.
  // The noun only names the ID kind in error messages.
  Reorder(c, {"/api/public/collections/%s/collection_items", {collectionID}}, ids, "collection item", 1);
}
// AppearsIn appends "/appears_in" to the built item path, e.g.
// "/api/public/collections/7/collection_items/12/appears_in".
json::Value CollectionItemAppearsIn(const Client& c, std::string_view collectionID, std::string_view itemID) {
  return AppearsIn(c, {"/api/public/collections/%s/collection_items/%s", {collectionID, itemID}});
}

}  // namespace trovik::api
