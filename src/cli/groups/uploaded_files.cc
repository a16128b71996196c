// The uploaded-files group (alias files): list, get, create, update and delete the metadata
// records of stored files. No command here moves file content; media create and media upload
// do that.
#include <string>
#include <string_view>

#include "api/families.h"
#include "cli/body.h"
#include "cli/commands.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/list_flags.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// A renamed record keeps a name: update refuses an empty --filename.
json::Value NonEmptyFilename(const cmdline::Flag& flag) {
  // The test sits in the converter, so it applies wherever the row is converted. --filename ""
  // throws, but " " passes, since only emptiness is tested.
  if (flag.GetString().empty()) throw Error("--filename must not be empty");
  // The filename is returned unchanged as a JSON string.
  return flag.GetString();
}

// Any JSON value, whatever shape the account uses; an empty text (or null) clears it.
json::Value FocalPoint(const cmdline::Flag& flag) {
  // The flag name goes to ParseJSONFlag for its messages. No parsed value becomes JSON null:
  // --focal-point-json '' sends "focal_point": null, while '{}' sends an empty object.
  return ParseJSONFlag(flag.name(), flag.GetString()).value_or(json::Value(nullptr));
}

// Create sends the filename on every run and the other texts only when not empty; update walks
// every given flag.
constexpr FlagRow kUploadedFileRows[] = {
    {.flag = "filename",
     .help = "Original filename (required)",
     .update_help = "Original filename",
     .form = BodyForm::kCustom,
     .convert = NonEmptyFilename,
     .create = OnCreate::kAlways},
    {.flag = "content-type",
     .help = "MIME type (e.g. image/jpeg)",
     .update_help = "MIME type",
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "file-size", .kind = RowKind::kInt, .help = "File size in bytes"},
    {.flag = "file-hash",
     .help = "Content hash (MD5/SHA)",
     .update_help = "Content hash",
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "width",
     .kind = RowKind::kInt,
     .help = "Image/video width in pixels",
     .update_help = "Width in pixels"},
    {.flag = "height",
     .kind = RowKind::kInt,
     .help = "Image/video height in pixels",
     .update_help = "Height in pixels"},
    {.flag = "duration",
     .kind = RowKind::kInt,
     .help = "Audio/video duration in seconds",
     .update_help = "Duration in seconds"},
    {.flag = "status",
     .help = "Processing status (e.g. ready)",
     .update_help = "Processing status",
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "focal-point-json",
     .help = "Focal point object as JSON (e.g. {\"x\":0.5,\"y\":0.33}). Spec types it as an "
             "opaque object — pass the shape your account expects.",
     .update_help = "Replacement focal point object as JSON (e.g. {\"x\":0.5,\"y\":0.33}). Pass "
                    "an empty object {} to neutralise.",
     .form = BodyForm::kCustom,
     .key = "focal_point",
     .convert = FocalPoint,
     .create = OnCreate::kWhenNotEmpty},
};
// Built once from the rows and used by both create and update, so the two commands declare the
// same flags. Rows with no .create setting (file-size, width, height, duration) take FlagTable's
// handling on create.
const FlagTable kUploadedFileFlags({kUploadedFileRows});

// The family's generic create with this group's texts and table. Listing filename in not_empty
// backs the row's "(required)" help.
CommandPtr NewUploadedFilesCreateCmd(RunState& run, const CommandFamily& family) {
  // The long help points to media upload because this command registers a record without moving
  // any content.
  return NewFamilyCreateCmd(
      run, family,
      {.short_help = "Create an uploaded file metadata record",
       .long_help = "Create an uploaded_file row without uploading any file content.\n\n"
                    "To upload a file and register it in one step (the common case), use\n"
                    "`trovik media upload` (or `trovik media create --file`).",
       .example = "  # Register an existing file\n"
                  "  trovik uploaded-files create --filename gate.jpg --content-type image/jpeg "
                  "\\\n"
                  "    --file-size 204800 --file-hash 9e107d9d372bb6826bd81d3542a419d6\n\n"
                  "  # With a focal point\n"
                  "  trovik uploaded-files create --filename gate.jpg "
                  "--focal-point-json '{\"x\":0.5,\"y\":0.33}'"},
      kUploadedFileFlags, {.not_empty = {"filename"}});
}

// The family's generic update with the same table and no extra options. Filename is therefore
// optional here, and only an empty one that is given is refused, by NonEmptyFilename.
CommandPtr NewUploadedFilesUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update an uploaded file's metadata",
       .example = "  # Rename\n"
                  "  trovik uploaded-files update 55 --filename north-gate.jpg\n\n"
                  "  # New dimensions\n"
                  "  trovik uploaded-files update 55 --width 1920 --height 1080\n\n"
                  "  # New focal point\n"
                  "  trovik uploaded-files update 55 --focal-point-json '{\"x\":0.5,\"y\":0.33}'"},
      kUploadedFileFlags, {});
}

// One description consumed by NewFamilyGroup: the noun and group word, the API operations from
// api::UploadedFileOps, the group help, and the list, get and delete specs. Create and update are
// not part of it and are passed in as writes.
CommandFamily UploadedFilesFamily() {
  // The list query declares --page, --per-page, --q, --sort-field and --sort-direction. The
  // columns entry names the fields the list shows: id, filename, content_type, file_size and
  // status.
  return {
      .noun = "uploaded file",
      .group_word = "uploaded-files",
      .ops = api::UploadedFileOps(),
      .group = {.use = "uploaded-files",
                .aliases = {"files"},
                .short_help = "Inspect uploaded file metadata (filename, size, hash, dimensions)",
                .long_help =
                    "Uploaded files are the stored files that media items reference: each media\n"
                    "item points at one or more uploaded_file records through\n"
                    "file_uploaded_file_id and thumbnail_uploaded_file_id (per language).\n\n"
                    "These commands show and edit that metadata directly, for auditing an\n"
                    "account, finding orphaned files or building a manifest before bulk\n"
                    "operations.",
                .example = "  # Every file (the server's maximum page size)\n"
                           "  trovik uploaded-files list --per-page 1000\n\n"
                           "  # One file\n"
                           "  trovik files get 55\n\n"
                           "  # Total size of the files on one page\n"
                           "  trovik files list --per-page 1000 --jq '[.[].file_size] | add'"},
      .list = {.spec = {.short_help = "List uploaded files",
                        .example = "  # The first 30 files (the server's default page size)\n"
                                   "  trovik uploaded-files list\n\n"
                                   "  # Walk every file: 1000 a page (the server's maximum);\n"
                                   "  # meta.pages says how many pages to fetch\n"
                                   "  trovik uploaded-files list --per-page 1000 --page 2\n\n"
                                   "  # Sum of the sizes\n"
                                   "  trovik uploaded-files list --per-page 1000 --jq "
                                   "'[.[].file_size] | add'\n\n"
                                   "  # Search by filename, sorted by filename\n"
                                   "  trovik uploaded-files list --q gate --sort-field "
                                   "upload_file_name"},
               .query = ListQuery()
                            .Paging()
                            .Search("Search query (filename match)")
                            .Sort("Field to sort by (one of: id, upload_file_name, created_at, "
                                  "updated_at)"),
               .columns = {"id", "filename", "content_type", "file_size", "status"}},
      .get = {.short_help = "Get an uploaded file by ID",
              .example = "  # One file\n"
                         "  trovik uploaded-files get 55\n\n"
                         "  # Just its filename\n"
                         "  trovik uploaded-files get 55 --jq '.filename'"},
      .remove = {.spec = {.short_help = "Delete an uploaded file",
                          .long_help =
                              "Delete an uploaded file record.\n\n"
                              "Media items that reference the file will break. Check first with\n"
                              "`trovik uploaded-files get <id>` and the appears_in output of the\n"
                              "media items that use it (`trovik media appears-in <id>`).",
                          .example = "  # Delete an uploaded file\n"
                                     "  trovik uploaded-files delete 55"}},
  };
}

}  // namespace

// The family is built once, and that same value goes to the group and to both write commands, so
// all of them share one noun and one set of operations.
CommandPtr NewUploadedFilesCmd(RunState& run) {
  const CommandFamily family = UploadedFilesFamily();
  // Create and update are the only write commands passed in; list, get and delete come from the
  // family's own specs.
  return NewFamilyGroup(run, family,
                        {.writes = Commands(NewUploadedFilesCreateCmd(run, family),
                                            NewUploadedFilesUpdateCmd(run, family))});
}

}  // namespace trovik::cli
