// `trovik media` list (with the where-used filters), get, delete (with its read-back) and
// appears-in end to end against the fake platform.
#include <gtest/gtest.h>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace media_read_cases {

// Item 42 has a "source"; 43 has none and files in two languages, one of them null (its source
// is filled in for en only); 44 has neither.
constexpr const char* kSeeded = R"({"seed": {"/api/public/media_items": [
    {"id": 42, "name": "Gate", "type": "image", "primary_language": "en",
     "source": {"en": "url"}, "position": 1},
    {"id": 43, "name": "Intro", "type": "audio", "primary_language": "fr",
     "source": null, "file_uploaded_file_id": {"en": 7, "fr": null}, "position": 2},
    {"id": 44, "name": "Map", "type": "map", "position": 3}
  ]}})";

// Each case gives the arguments together with the exit status, outputs and request log expected of
// them. ListHuman pads each column to its widest cell plus two spaces, so NAME takes seven
// characters for "Intro", and 44's missing primary_language prints as "-". In
// ListFillsInSourceJSON, 43's null source comes back as {"en":"upload"} because only en holds a
// file ID (fr is null). 3 items at 2 per page give "page 1 of 2", and the query keys go out in
// name order with the direction upper-cased.
const CommandCase kListGet[] = {
    {.name = "ListHuman",
     .args = {"media", "list"},
     .script = kSeeded,
     .out = Exact("ID  NAME   TYPE   PRIMARY_LANGUAGE\n"
                  "42  Gate   image  en\n"
                  "43  Intro  audio  fr\n"
                  "44  Map    map    -\n"),
     .requests = {"GET /api/public/media_items"}},
    {.name = "ListFillsInSourceJSON",
     .args = {"media", "list", "--jq", "[.[] | {id, source}]", "--per-page", "2", "--q", "a",
              "--sort-field", "name", "--sort-direction", "desc", "--page", "1"},
     .script = kSeeded,
     .out = Exact(R"([{"id":42,"source":{"en":"url"}},{"id":43,"source":{"en":"upload"}}])" "\n"),
     .err = Exact("warning: showing 2 of 3 results (page 1 of 2) — pass --page N / --per-page "
                  "(max 1000) to fetch the rest\n"),
     .requests = {"GET /api/public/media_items?page=1&per_page=2&q=a&sort_direction=DESC&"
                  "sort_field=name"}},
    {.name = "GetFillsInSource",
     .args = {"media", "get", "43", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"file_uploaded_file_id\": {\n"
                  "    \"en\": 7,\n"
                  "    \"fr\": null\n"
                  "  },\n"
                  "  \"id\": 43,\n"
                  "  \"name\": \"Intro\",\n"
                  "  \"position\": 2,\n"
                  "  \"primary_language\": \"fr\",\n"
                  "  \"source\": {\n"
                  "    \"en\": \"upload\"\n"
                  "  },\n"
                  "  \"type\": \"audio\"\n"
                  "}\n"),
     .requests = {"GET /api/public/media_items/43"}},
    {.name = "GetWithoutFilesKeepsNoSource",
     .args = {"media", "get", "44"},
     .script = kSeeded,
     .out = Exact("id:        44\n"
                  "name:      Map\n"
                  "position:  3\n"
                  "type:      map\n"),
     .requests = {"GET /api/public/media_items/44"}},
    {.name = "GetNeedsOneArgument",
     .args = {"media", "get", "1", "2"},
     .status = 2,
     .err = Prefix("Error: accepts 1 arg(s), received 2\n")},
    {.name = "AppearsIn",
     .args = {"media", "appears-in", "42", "--quiet"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/media_items/42/appears_in",
                   "reply": {"json": {"collections": [], "screens": [{"id": 9}]}}}]})",
     .out = Exact("{\n"
                  "  \"collections\": [],\n"
                  "  \"screens\": [\n"
                  "    {\n"
                  "      \"id\": 9\n"
                  "    }\n"
                  "  ]\n"
                  "}\n"),
     .requests = {"GET /api/public/media_items/42/appears_in"}},
};

// Get 43 with --quiet prints the filled-in item as indented JSON in key order, while 44, having no
// files, keeps no source key and prints as aligned "key: value" lines. A second ID is refused with
// status 2, where the API failures in this file exit with 1, and appears-in passes the where-used
// reply through unchanged.
class MediaListGet : public ::testing::TestWithParam<CommandCase> {};
// Each instantiation hands its one case to RunCommandCase.
TEST_P(MediaListGet, Run) { RunCommandCase(GetParam()); }
// ValuesIn yields one test per element of kListGet; CaseName() is given to gtest as the generator
// of their names.
INSTANTIATE_TEST_SUITE_P(Cases, MediaListGet, ::testing::ValuesIn(kListGet), CaseName());

// Two pages of 100 (scripted), items whose IDs cannot be looked up, and where-used replies:
// 1 is used by a screen, 2 by nothing (empty lists and a null), "x9" holds the number 0 (which
// counts as a reference), 5 (from the float 5.7) by nothing.
constexpr const char* kLibrary = R"({"routes": [
    {"method": "GET",
     "path": "/api/public/media_items?page=1&per_page=100&q=gate&sort_direction=ASC&sort_field=name",
     "reply": {"json": {"media_items": [
        {"id": 1, "name": "One", "type": "image"},
        {"name": "No id"},
        {"id": null, "name": "Null id"},
        {"id": 2, "name": "Two", "type": "audio", "file_uploaded_file_id": {"de": 3}}],
       "meta": {"page": 1, "pages": 2, "per_page": 100, "count": 6}}}},
    {"method": "GET",
     "path": "/api/public/media_items?page=2&per_page=100&q=gate&sort_direction=ASC&sort_field=name",
     "reply": {"json": {"media_items": [
        {"id": "", "name": "Empty id"},
        {"id": "x9", "name": "Text id"},
        {"id": 5.7, "name": "Float id"}],
       "meta": {"page": 2, "pages": 2, "per_page": 100, "count": 6}}}},
    {"method": "GET", "path": "/api/public/media_items/1/appears_in",
     "reply": {"json": {"screens": [{"id": 4}]}}},
    {"method": "GET", "path": "/api/public/media_items/2/appears_in",
     "reply": {"json": {"screens": [], "collections": {}, "tabs": null, "note": ""}}},
    {"method": "GET", "path": "/api/public/media_items/x9/appears_in",
     "reply": {"json": {"screens": [], "count": 0}}},
    {"method": "GET", "path": "/api/public/media_items/5/appears_in",
     "reply": {"json": {}}}
  ]})";

// The request log every kLibrary run must leave, whatever paging flags were given: both pages at
// per_page=100, then one where-used lookup per item in list order. Items with a missing, null or
// empty ID get no lookup, and the float 5.7 is looked up as 5.
const std::vector<std::string> kLibraryWalk = {
    "GET /api/public/media_items?page=1&per_page=100&q=gate&sort_direction=ASC&sort_field=name",
    "GET /api/public/media_items?page=2&per_page=100&q=gate&sort_direction=ASC&sort_field=name",
    "GET /api/public/media_items/1/appears_in",
    "GET /api/public/media_items/2/appears_in",
    "GET /api/public/media_items/x9/appears_in",
    "GET /api/public/media_items/5/appears_in",
};

// The where-used filters walk the whole library, so --page 3 --per-page 5 gives way to page=1 and
// page=2 at 100. Item 2 counts as unreferenced because its empty list, empty object, null and
// empty string are all empty, and 5.7 because its reply is {}; the table still shows that ID as
// 5.7. Item 1 (one screen) and x9 (count 0) are referenced. Items without a usable ID show in
// neither list.
const CommandCase kFilters[] = {
    {.name = "BothFiltersSendNothing",
     .args = {"media", "list", "--referenced", "--unreferenced"},
     .status = 1,
     .err = Exact("Error: --unreferenced and --referenced are mutually exclusive\n")},
    {.name = "UnreferencedWalksEveryPageIgnoringPaging",
     .args = {"media", "list", "--unreferenced", "--page", "3", "--per-page", "5", "--q", "gate",
              "--sort-field", "name", "--sort-direction", "asc"},
     .script = kLibrary,
     .out = Exact("ID   NAME      TYPE   PRIMARY_LANGUAGE\n"
                  "2    Two       audio  -\n"
                  "5.7  Float id  -      -\n"),
     .requests = kLibraryWalk},
    {.name = "ReferencedJSONHasNoMeta",
     .args = {"media", "list", "--referenced", "--json", "--q", "gate", "--sort-field", "name",
              "--sort-direction", "asc"},
     .script = kLibrary,
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 1,\n"
                  "      \"name\": \"One\",\n"
                  "      \"type\": \"image\"\n"
                  "    },\n"
                  "    {\n"
                  "      \"id\": \"x9\",\n"
                  "      \"name\": \"Text id\"\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = kLibraryWalk},
    {.name = "UnreferencedFillsInSource",
     .args = {"media", "list", "--unreferenced", "--jq", ".[0].source", "--q", "gate",
              "--sort-field", "name", "--sort-direction", "asc"},
     .script = kLibrary,
     .out = Exact(R"({"de":"upload"})" "\n"),
     .requests = kLibraryWalk},
    {.name = "FirstFailedLookupEndsTheList",
     .args = {"media", "list", "--referenced"},
     .script = R"({"seed": {"/api/public/media_items": [{"id": 8}, {"id": 9}]},
                   "routes": [{"method": "GET", "path": "/api/public/media_items/8/appears_in",
                               "reply": {"status": 500, "json": {"error": "boom"}}}]})",
     .status = 1,
     .out = Exact(""),
     .err = Contains("500"),
     .requests = {"GET /api/public/media_items?page=1&per_page=100",
                  "GET /api/public/media_items/8/appears_in"}},
    {.name = "EmptyLibrary",
     .args = {"media", "list", "--unreferenced"},
     .out = Exact("ID  NAME  TYPE  PRIMARY_LANGUAGE\n"),
     .requests = {"GET /api/public/media_items?page=1&per_page=100"}},
};

// Giving both filters is refused with status 1, naming --unreferenced first though it was passed
// second. The filtered JSON carries a null meta, and the unreferenced item 2 gets source
// {"de":"upload"} from its de file. A 500 on item 8's lookup ends the run with nothing printed and
// item 9 never asked, and an empty library prints only the header.
class MediaListFilters : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MediaListFilters, Run) { RunCommandCase(GetParam()); }
// One test per element of kFilters, named by CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, MediaListFilters, ::testing::ValuesIn(kFilters), CaseName());

// A delete the server acknowledges without removing the item.
constexpr const char* kDeleteIgnored = R"({
  "seed": {"/api/public/media_items": [{"id": 42, "name": "Gate"}]},
  "routes": [{"method": "DELETE", "path": "/api/public/media_items/42",
              "reply": {"status": 204}}]})";

// A whole-item delete is followed by a read-back GET of the item. With kSeeded the item is gone
// afterwards and the delete is reported; in JSON the ID is the string as typed, and --lang= with
// an empty value counts as a whole-item delete. Under kDeleteIgnored the item is still found, so
// the run fails with status 1 and points at appears-in, while a 500 on the read-back still counts
// as deleted.
const CommandCase kDeletes[] = {
    {.name = "DeleteReadsBack",
     .args = {"media", "delete", "42"},
     .script = kSeeded,
     .out = Exact("Media item 42 deleted.\n"),
     .requests = {"DELETE /api/public/media_items/42", "GET /api/public/media_items/42"}},
    {.name = "DeleteReadsBackJSON",
     .args = {"media", "delete", "42", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"deleted\": true,\n"
                  "    \"id\": \"42\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"DELETE /api/public/media_items/42", "GET /api/public/media_items/42"}},
    {.name = "DeleteEmptyLangIsWhole",
     .args = {"media", "delete", "42", "--lang="},
     .script = kSeeded,
     .out = Exact("Media item 42 deleted.\n"),
     .requests = {"DELETE /api/public/media_items/42", "GET /api/public/media_items/42"}},
    {.name = "DeleteStillThere",
     .args = {"media", "delete", "42"},
     .script = kDeleteIgnored,
     .status = 1,
     .out = Exact(""),
     .err = Exact("Error: media item 42 still exists after delete: the server reported success "
                  "but did not remove it (it is likely still referenced — check `trovik media "
                  "appears-in 42`)\n"),
     .requests = {"DELETE /api/public/media_items/42", "GET /api/public/media_items/42"}},
    {.name = "DeleteReadBackServerErrorCountsAsDone",
     .args = {"media", "delete", "42", "--quiet"},
     .script = R"({"routes": [
         {"method": "DELETE", "path": "/api/public/media_items/42", "reply": {"status": 204}},
         {"method": "GET", "path": "/api/public/media_items/42", "reply": {"status": 500}}]})",
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"42\"\n}\n"),
     .requests = {"DELETE /api/public/media_items/42", "GET /api/public/media_items/42"}},
    {.name = "DeleteOneLanguage",
     .args = {"media", "delete", "42", "--lang", "fr"},
     .script = kDeleteIgnored,
     .out = Exact("Removed fr translations on media item 42.\n"),
     .requests = {"DELETE /api/public/media_items/42?language=fr"}},
    {.name = "DeleteOneLanguageJSON",
     .args = {"media", "delete", "42", "--lang", "fr", "--json"},
     .script = kDeleteIgnored,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"deleted\": true,\n"
                  "    \"id\": \"42\",\n"
                  "    \"language\": \"fr\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"DELETE /api/public/media_items/42?language=fr"}},
    {.name = "DeleteFails",
     .args = {"media", "delete", "42"},
     .script = R"({"routes": [{"method": "DELETE", "path": "/api/public/media_items/42",
                               "reply": {"status": 422, "json": {"error": "in use"}}}]})",
     .status = 1,
     .err = Contains("422"),
     .requests = {"DELETE /api/public/media_items/42"}},
};

// A delete with a language sends it as the language query and reads nothing back, so it succeeds
// even under kDeleteIgnored. A refused DELETE (422) fails the run with the status in the error and
// no read-back follows.
class MediaDelete : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MediaDelete, Run) { RunCommandCase(GetParam()); }
// One test per element of kDeletes.
INSTANTIATE_TEST_SUITE_P(Cases, MediaDelete, ::testing::ValuesIn(kDeletes), CaseName());

}  // namespace media_read_cases
}  // namespace
}  // namespace trovik::testing
