// `trovik uploaded-files` (alias files) end to end: list, get, create, update and delete
// against the fake platform; the bodies sent, the output in human and machine form, and the
// checks that refuse bad input before anything is sent.
#include <gtest/gtest.h>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace uploaded_files_cases {

// Script for the fake platform that seeds two uploaded files; cases that leave out the script
// start with none, which is why every create below answers with id 1 and position 1. Record 56 has
// no file_size or status, so the human table prints "-" in those columns and the JSON output
// leaves the keys out. No record 99 is seeded, so DeleteMissing gets a 404.
constexpr const char* kSeeded = R"({"seed": {"/api/public/uploaded_files": [
    {"id": 55, "filename": "gate.jpg", "content_type": "image/jpeg", "file_size": 2048,
     "status": "ready", "position": 1},
    {"id": 56, "filename": "intro.mp3", "content_type": "audio/mpeg", "position": 2}
  ]}})";

// Cases that only read or delete. Each case's .requests holds the method and path (with query
// string and any body) of each expected call to the fake platform; cases without it expect an
// argument error and no call. In AliasListQuiet, --page 0 is left out of the query, "asc" is sent
// as ASC, and the parameters come out in alphabetical order. The fake returns both seeded records
// there despite q=gate, so the filters are checked only through the request line. --quiet prints
// the bare record or array, while --json wraps it in data and a null meta. A wrong argument count
// exits 2, but a platform error exits 1 with the status code in stderr.
const CommandCase kReads[] = {
    {.name = "ListHuman",
     .args = {"uploaded-files", "list"},
     .script = kSeeded,
     .out = Exact("ID  FILENAME   CONTENT_TYPE  FILE_SIZE  STATUS\n"
                  "55  gate.jpg   image/jpeg    2048       ready\n"
                  "56  intro.mp3  audio/mpeg    -          -\n"),
     .requests = {"GET /api/public/uploaded_files"}},
    {.name = "AliasListQuiet",
     .args = {"files", "list", "--quiet", "--per-page", "1000", "--sort-direction", "asc", "--q",
              "gate", "--sort-field", "upload_file_name", "--page", "0"},
     .script = kSeeded,
     .out = Exact("[\n"
                  "  {\n"
                  "    \"content_type\": \"image/jpeg\",\n"
                  "    \"file_size\": 2048,\n"
                  "    \"filename\": \"gate.jpg\",\n"
                  "    \"id\": 55,\n"
                  "    \"position\": 1,\n"
                  "    \"status\": \"ready\"\n"
                  "  },\n"
                  "  {\n"
                  "    \"content_type\": \"audio/mpeg\",\n"
                  "    \"filename\": \"intro.mp3\",\n"
                  "    \"id\": 56,\n"
                  "    \"position\": 2\n"
                  "  }\n"
                  "]\n"),
     .requests = {"GET /api/public/uploaded_files?per_page=1000&q=gate&sort_direction=ASC&"
                  "sort_field=upload_file_name"}},
    {.name = "GetJSON",
     .args = {"files", "get", "56", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"content_type\": \"audio/mpeg\",\n"
                  "    \"filename\": \"intro.mp3\",\n"
                  "    \"id\": 56,\n"
                  "    \"position\": 2\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/uploaded_files/56"}},
    {.name = "GetHumanJq",
     .args = {"uploaded-files", "get", "55", "--jq", ".filename"},
     .script = kSeeded,
     .out = Exact("\"gate.jpg\"\n"),
     .requests = {"GET /api/public/uploaded_files/55"}},
    {.name = "GetNeedsOneArgument",
     .args = {"uploaded-files", "get"},
     .status = 2,
     .err = Prefix("Error: accepts 1 arg(s), received 0\n")},
    {.name = "DeleteIgnoresLang",
     .args = {"uploaded-files", "delete", "55", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE /api/public/uploaded_files/55"}},
    {.name = "DeleteJSON",
     .args = {"files", "delete", "55", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"deleted\": true,\n"
                  "    \"id\": \"55\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"DELETE /api/public/uploaded_files/55"}},
    {.name = "DeleteMissing",
     .args = {"files", "delete", "99"},
     .status = 1,
     .err = Contains("404"),
     .requests = {"DELETE /api/public/uploaded_files/99"}},
};

// Runs each entry of kReads as its own test through RunCommandCase, and CaseName() names each
// test; adding a case means adding only an array element.
class UploadedFilesReads : public ::testing::TestWithParam<CommandCase> {};
// One body for every read case, so how a case is checked lives entirely in RunCommandCase and the
// CommandCase fields.
TEST_P(UploadedFilesReads, Run) { RunCommandCase(GetParam()); }
// ValuesIn takes the array's elements as they stand, so each .name must be unique within kReads.
INSTANTIATE_TEST_SUITE_P(Cases, UploadedFilesReads, ::testing::ValuesIn(kReads), CaseName());

// Cases that create or update, and the checks that stop bad input before any request. On create,
// an empty text flag or empty --focal-point-json is dropped from the body. On update the same
// empty texts are sent as "", and an empty --focal-point-json sends focal_point null to clear it.
// Zero and negative numbers pass through unchanged in both, as in file_size 0, width -1 and
// file_size -5. A missing or empty --filename is refused on create. Update refuses an empty
// filename even when a bad --focal-point-json comes earlier on the line, so that check runs before
// the JSON parse. Root flags such as --lang and --json do not count as fields to update. Body keys
// are sent in alphabetical order.
const CommandCase kWrites[] = {
    // ---- create ----
    {.name = "CreateEveryFlag",
     .args = {"uploaded-files", "create", "--filename", "gate.jpg", "--content-type",
              "image/jpeg", "--file-size", "0", "--file-hash", "abc", "--width", "-1",
              "--duration", "12", "--status", "ready", "--focal-point-json",
              R"({"x":0.5,"y":0.33})", "--quiet"},
     .out = Exact("{\n"
                  "  \"content_type\": \"image/jpeg\",\n"
                  "  \"duration\": 12,\n"
                  "  \"file_hash\": \"abc\",\n"
                  "  \"file_size\": 0,\n"
                  "  \"filename\": \"gate.jpg\",\n"
                  "  \"focal_point\": {\n"
                  "    \"x\": 0.5,\n"
                  "    \"y\": 0.33\n"
                  "  },\n"
                  "  \"id\": 1,\n"
                  "  \"position\": 1,\n"
                  "  \"status\": \"ready\",\n"
                  "  \"width\": -1\n"
                  "}\n"),
     .requests = {R"(POST /api/public/uploaded_files {"content_type":"image/jpeg","duration":12,)"
                  R"("file_hash":"abc","file_size":0,"filename":"gate.jpg",)"
                  R"("focal_point":{"x":0.5,"y":0.33},"status":"ready","width":-1})"}},
    {.name = "CreateSendsEmptyTextsNowhere",
     .args = {"files", "create", "--filename", "a.png", "--content-type", "", "--file-hash", "",
              "--status", "", "--focal-point-json", "", "--quiet"},
     .out = Prefix("{\n"),
     .requests = {R"(POST /api/public/uploaded_files {"filename":"a.png"})"}},
    {.name = "CreateHuman",
     .args = {"files", "create", "--filename", "a.png", "--height", "480"},
     .out = Exact("filename:  a.png\n"
                  "height:    480\n"
                  "id:        1\n"
                  "position:  1\n"),
     .requests = {R"(POST /api/public/uploaded_files {"filename":"a.png","height":480})"}},
    {.name = "CreateWithoutFilename",
     .args = {"files", "create", "--content-type", "image/png"},
     .status = 1,
     .err = Exact("Error: --filename is required\n")},
    {.name = "CreateWithEmptyFilename",
     .args = {"files", "create", "--filename", ""},
     .status = 1,
     .err = Exact("Error: --filename is required\n")},
    {.name = "CreateBadFocalPoint",
     .args = {"files", "create", "--filename", "a.png", "--focal-point-json", "{x:1}"},
     .status = 1,
     .err = Prefix("Error: --focal-point-json: invalid JSON: ")},

    // ---- update ----
    {.name = "UpdateEmptyTextsAndFocalPointObject",
     .args = {"files", "update", "55", "--content-type", "", "--focal-point-json", "{}",
              "--file-size", "-5", "--quiet"},
     .script = kSeeded,
     .out = Prefix("{\n"),
     .requests = {R"(PATCH /api/public/uploaded_files/55 {"content_type":"","file_size":-5,)"
                  R"("focal_point":{}})"}},
    {.name = "UpdateEmptyFocalPointClearsIt",
     .args = {"files", "update", "55", "--focal-point-json", "", "--status", "", "--quiet"},
     .script = kSeeded,
     .out = Prefix("{\n"),
     .requests = {R"(PATCH /api/public/uploaded_files/55 {"focal_point":null,"status":""})"}},
    {.name = "UpdateFilenameOnly",
     .args = {"files", "update", "55", "--filename", "north.jpg", "--jq", ".filename"},
     .script = kSeeded,
     .out = Exact("\"north.jpg\"\n"),
     .requests = {R"(PATCH /api/public/uploaded_files/55 {"filename":"north.jpg"})"}},
    {.name = "UpdateEmptyFilename",
     .args = {"files", "update", "55", "--filename", "", "--width", "3"},
     .status = 1,
     .err = Exact("Error: --filename must not be empty\n")},
    {.name = "UpdateEmptyFilenameBeforeBadFocalPoint",
     .args = {"files", "update", "55", "--focal-point-json", "nope", "--filename", ""},
     .status = 1,
     .err = Exact("Error: --filename must not be empty\n")},
    {.name = "UpdateBadFocalPoint",
     .args = {"files", "update", "55", "--focal-point-json", "[1,"},
     .status = 1,
     .err = Prefix("Error: --focal-point-json: invalid JSON: ")},
    {.name = "UpdateNothing",
     .args = {"files", "update", "55"},
     .status = 1,
     .err = Exact("Error: no fields specified to update\n")},
    {.name = "UpdateOnlyRootFlags",
     .args = {"files", "update", "55", "--lang", "fr", "--json"},
     .status = 1,
     .err = Contains("no fields specified to update")},
    {.name = "UpdateNeedsOneArgument",
     .args = {"files", "update", "--filename", "x"},
     .status = 2,
     .err = Prefix("Error: accepts 1 arg(s), received 0\n")},
};

// Same wiring as UploadedFilesReads, but over kWrites. Keeping a separate suite groups the write
// cases under their own name in test output.
class UploadedFilesWrites : public ::testing::TestWithParam<CommandCase> {};
// Each write case starts from its own script (or none), so a create here never sees ids left by an
// earlier case.
TEST_P(UploadedFilesWrites, Run) { RunCommandCase(GetParam()); }
// Test names come from CaseName() as for the reads, so a .name may repeat one in kReads but not
// another in kWrites.
INSTANTIATE_TEST_SUITE_P(Cases, UploadedFilesWrites, ::testing::ValuesIn(kWrites), CaseName());

}  // namespace uploaded_files_cases
}  // namespace
}  // namespace trovik::testing
