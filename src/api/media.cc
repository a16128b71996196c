/*
 * Maps media items and uploaded files onto the generic verbs, each function sending one request
 * built from a path template and the family's key name. Media item writes pass
 * ValidateSoundtrackUploadedFileIDFields as a body check, while uploaded-file writes pass none.
 * MediaItemIsReferenced sends nothing itself; it reads a reply already fetched, such as the one
 * MediaItemAppearsIn returns.
 */
#include "api/media.h"

#include "api/validators.h"

namespace trovik::api {

// ---- media items ----------------------------------------------------------------------------

ListResult ListMediaItems(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/media_items"}, q, "media_items");
}
json::Value GetMediaItem(const Client& c, std::string_view itemID) {
  return GetItem(c, {"/api/public/media_items/%s", {itemID}}, "media_item");
}
json::Value CreateMediaItem(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/media_items"}, body, "media_item",
                    {ValidateSoundtrackUploadedFileIDFields});
}
json::Value UpdateMediaItem(const Client& c, std::string_view itemID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/media_items/%s", {itemID}}, body, "media_item",
                    {ValidateSoundtrackUploadedFileIDFields});
}
void DeleteMediaItem(const Client& c, std::string_view itemID, const Query& q) {
  // Unlike DeleteUploadedFile, this delete forwards the caller's query with the request.
  DeleteItem(c, {"/api/public/media_items/%s", {itemID}}, q);
}
json::Value MediaItemAppearsIn(const Client& c, std::string_view itemID) {
  return AppearsIn(c, {"/api/public/media_items/%s", {itemID}});
}

// ---- uploaded files -------------------------------------------------------------------------

ListResult ListUploadedFiles(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/uploaded_files"}, q, "uploaded_files");
}
json::Value GetUploadedFile(const Client& c, std::string_view fileID) {
  return GetItem(c, {"/api/public/uploaded_files/%s", {fileID}}, "uploaded_file");
}
json::Value CreateUploadedFile(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/uploaded_files"}, body, "uploaded_file");
}
json::Value UpdateUploadedFile(const Client& c, std::string_view fileID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/uploaded_files/%s", {fileID}}, body, "uploaded_file");
}
void DeleteUploadedFile(const Client& c, std::string_view fileID) {
  DeleteItem(c, {"/api/public/uploaded_files/%s", {fileID}});
}

// ---- values ---------------------------------------------------------------------------------

namespace {

// Decides whether one top-level value of a where-used reply counts as a reference to the media
// item.
bool CountsAsReference(const json::Value& v) {
  switch (v.type()) {
    case json::Value::value_t::object:
    case json::Value::value_t::array:
      // Empty containers do not count: {} and [] give false, while {"a":1} or [1] give true.
      return !v.empty();
    case json::Value::value_t::string:  // empty() is always false for a text
      // "" gives false and "x" gives true.
      return !v.get_ref<const std::string&>().empty();
    case json::Value::value_t::number_integer:
    case json::Value::value_t::number_unsigned:
    case json::Value::value_t::number_float:
    case json::Value::value_t::boolean:
      // Every number and boolean counts, including 0 and false.
      return true;
    default:  // null, and the reader's other kinds
      return false;
  }
}

}  // namespace

bool MediaItemIsReferenced(const json::Value& appearsIn) {
  // Only an object reply is inspected; a list, text or null reply gives false.
  if (!appearsIn.is_object()) return false;
  // Iterating an object visits its values, not its keys. So {"guides": []} gives false, and
  // {"guides": [], "tours": [{"id": 1}]} gives true at the second value.
  for (const json::Value& v : appearsIn) {
    if (CountsAsReference(v)) return true;
  }
  return false;
}

}  // namespace trovik::api
