// Tools for uploaded-file records: the platform's metadata of the stored binaries that media
// items point to. They never send or receive file content; a new file goes through create_media.
#include "api/families.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {

void RegisterUploadedFileTools(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::UploadedFileOps(),
      .names = {"uploaded_file", "uploaded_files"},
      .words = {"uploaded_file", "uploaded_files"},
      .item = {"id", "The uploaded_file ID"},
      .list = {.description = "List uploaded_file metadata records (the binaries that media "
                              "items reference)."},
      .get = {.description = "Get a single uploaded_file metadata record by ID."},
      .create = {.description = "Create an uploaded_file metadata record (no binary content). To "
                                "upload a file and create a media item in one step, use "
                                "create_media instead.",
                 .fields = "Uploaded file fields: filename (required), content_type, file_size, "
                           "file_hash, width, height, duration, status, focal_point"},
      .update = {.description = "Update an existing uploaded_file metadata record by ID.",
                 .fields = "Uploaded file fields to update"},
      .remove = {.description = "Delete an uploaded_file by ID. Media items referencing this "
                                "file will break."},
  });
}

}  // namespace trovik::mcp
