// Endpoints of media items and of the uploaded files they point to, and the reading of a media
// item's where-used reply.
//
// Each function is one request on the generic verbs of endpoint.h (escaped path segments, body
// checks before anything is sent, failures thrown unchanged). A new file's bytes go through
// the upload protocol, not through CreateUploadedFile.
#pragma once

#include <string_view>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// ---- media items ("media_item", "media_items") ----------------------------------------------

ListResult ListMediaItems(const Client& client, const Query& query);
json::Value GetMediaItem(const Client& client, std::string_view itemID);
// Checks: ValidateSoundtrackUploadedFileIDFields. The media type is checked by the callers
// (ValidateMediaType), not here.
json::Value CreateMediaItem(const Client& client, const json::Value& body);
json::Value UpdateMediaItem(const Client& client, std::string_view itemID,
                            const json::Value& body);
void DeleteMediaItem(const Client& client, std::string_view itemID, const Query& query);
json::Value MediaItemAppearsIn(const Client& client, std::string_view itemID);

// ---- uploaded files ("uploaded_file", "uploaded_files") -------------------------------------

ListResult ListUploadedFiles(const Client& client, const Query& query);
json::Value GetUploadedFile(const Client& client, std::string_view fileID);
json::Value CreateUploadedFile(const Client& client, const json::Value& body);
json::Value UpdateUploadedFile(const Client& client, std::string_view fileID,
                               const json::Value& body);
void DeleteUploadedFile(const Client& client, std::string_view fileID);

// ---- values ---------------------------------------------------------------------------------

// Whether a where-used reply names anything: true when some top-level value is a non-empty
// object, list or text, or any number or boolean. Null and empty values do not count; a null
// or empty reply gives false.
bool MediaItemIsReferenced(const json::Value& appearsIn);

}  // namespace trovik::api
