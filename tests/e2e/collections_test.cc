// `trovik collections` end to end: list, get, create, update, delete, duplicate and appears-in
// against the fake platform; the requests sent (byte for byte), the output in human and machine
// form, and the checks that refuse bad input before anything is sent.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace collections_cases {

// Two collections in the store, and an account filing text under French by default.
constexpr const char* kSeeded = R"({
  "account": {"id": 1, "name": "Acme", "settings": {"default_content_language": "fr"}},
  "seed": {"/api/public/collections": [
    {"id": 42, "name": "City Tour", "type": "tour", "title": {"en": "City", "fr": "Ville"},
     "tags": ["live", "museum"], "position": 1},
    {"id": 43, "name": "Menu", "type": "menu", "title": {"en": "Menu"}, "position": 2}
  ]}})";

// Server text with a right-to-left override, directional isolates and Hebrew.
constexpr const char* kBidi = R"({"seed": {"/api/public/collections": [
    {"id": 42, "name": "Tour \u202eruoT", "title": {"en": "\u2067x\u2069"}},
    {"id": 43, "name": "\u05e9\u05dc\u05d5\u05dd\u200f", "title": {"he": "\u05e9"}}]}})";

// Each entry runs one command line against the fake platform. Status 2 marks argument parsing
// errors (wrong arg count, bad flag value, unknown subcommand), and status 1 marks failures found
// by the command or the API. ListQueryFromEveryFlag shows how the query is built: keys come out
// sorted, desc becomes DESC, the space in "old town" becomes + and the comma in tags becomes %2C,
// while --page 0 is dropped. ListNegativePageSendsNothing shows that negative numbers and empty
// strings are dropped too. An id fills one path segment, so "a/b c" is sent as a%2Fb%20c, and "."
// or ".." is refused before any request.
const CommandCase kListGetDelete[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"collections", "list"},
     .script = kSeeded,
     .out = Exact("ID  NAME       TITLE\n"
                  "42  City Tour  [en] City [fr] Ville\n"
                  "43  Menu       [en] Menu\n"),
     .requests = {"GET /api/public/collections"}},
    {.name = "ListJSON",
     .args = {"collections", "list", "--json"},
     .script = R"({"seed": {"/api/public/collections": [{"id": 42, "name": "A<b>"}]}})",
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 42,\n"
                  "      \"name\": \"A\\u003cb\\u003e\",\n"
                  "      \"position\": 1\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": {\n"
                  "    \"page\": 1,\n"
                  "    \"pages\": 1,\n"
                  "    \"per_page\": 25,\n"
                  "    \"count\": 1\n"
                  "  }\n"
                  "}\n"),
     .requests = {"GET /api/public/collections"}},
    {.name = "ListQueryFromEveryFlag",
     .args = {"collections", "list", "--sort-direction", "desc", "--page", "0", "--tags",
              "live,museum", "--q", "old town", "--sort-field", "name", "--per-page", "5"},
     .out = Exact("ID  NAME  TITLE\n"),
     .requests = {"GET /api/public/collections?per_page=5&q=old+town&sort_direction=DESC&"
                  "sort_field=name&tags=live%2Cmuseum"}},
    {.name = "ListNegativePageSendsNothing",
     .args = {"collections", "list", "--page", "-2", "--per-page", "-1", "--q", "",
              "--sort-direction", ""},
     .out = Exact("ID  NAME  TITLE\n"),
     .requests = {"GET /api/public/collections"}},
    {.name = "ListPagingFooterAndStrayWord",
     .args = {"collections", "list", "stray", "--page", "1", "--per-page", "1"},
     .script = kSeeded,
     .out = Exact("ID  NAME       TITLE\n"
                  "42  City Tour  [en] City [fr] Ville\n"
                  "\n"
                  "Showing 1 of 2 (page 1 of 2) — pass --page / --per-page to see more\n"),
     .requests = {"GET /api/public/collections?page=1&per_page=1"}},
    {.name = "ListLastPageHasNoFooter",
     .args = {"collections", "list", "--page", "2", "--per-page", "1"},
     .script = kSeeded,
     .out = Exact("ID  NAME  TITLE\n43  Menu  [en] Menu\n"),
     .requests = {"GET /api/public/collections?page=2&per_page=1"}},
    {.name = "ListQuietWarnsOfMorePages",
     .args = {"collections", "list", "--per-page", "1", "--quiet", "--jq", ".[].id"},
     .script = kSeeded,
     .out = Exact("42\n"),
     .err = Exact("warning: showing 1 of 2 results (page 1 of 2) — pass --page N / --per-page "
                  "(max 1000) to fetch the rest\n"),
     .requests = {"GET /api/public/collections?per_page=1"}},
    {.name = "ListPlucksLanguage",
     .args = {"collections", "list", "--lang", "fr", "--jq", ".[].title"},
     .script = kSeeded,
     .out = Exact("\"Ville\"\nnull\n"),
     .requests = {"GET /api/public/collections"}},
    {.name = "ListBadPageValue",
     .args = {"collections", "list", "--page", "two"},
     .status = 2,
     .err = Exact("Error: invalid argument \"two\" for \"--page\" flag: parsing \"two\": invalid "
                  "syntax\n")},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"collections", "get", "43"},
     .script = kSeeded,
     .out = Exact("id:        43\n"
                  "name:      Menu\n"
                  "position:  2\n"
                  "type:      menu\n"
                  "title:\n"
                  "  en: Menu\n"),
     .requests = {"GET /api/public/collections/43"}},
    // A right-to-left override or isolate in server text would visually reorder the rest of
    // the row: it is shown escaped and the columns are aligned on the escaped text, while
    // Hebrew letters and the right-to-left mark (U+200F) stay as they are.
    {.name = "ListHumanEscapesBidiControls",
     .args = {"collections", "list"},
     .script = kBidi,
     .out = Exact("ID  NAME             TITLE\n"
                  "42  Tour \\u202eruoT  [en] \\u2067x\\u2069\n"
                  "43  \u05e9\u05dc\u05d5\u05dd\u200f            [he] \u05e9\n"),
     .requests = {"GET /api/public/collections"}},
    {.name = "GetHumanEscapesBidiControls",
     .args = {"collections", "get", "42"},
     .script = kBidi,
     .out = Exact("id:        42\n"
                  "name:      Tour \\u202eruoT\n"
                  "position:  1\n"
                  "title:\n"
                  "  en: \\u2067x\\u2069\n"),
     .requests = {"GET /api/public/collections/42"}},
    {.name = "GetQuiet",
     .args = {"collections", "get", "43", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"id\": 43,\n"
                  "  \"name\": \"Menu\",\n"
                  "  \"position\": 2,\n"
                  "  \"title\": {\n"
                  "    \"en\": \"Menu\"\n"
                  "  },\n"
                  "  \"type\": \"menu\"\n"
                  "}\n"),
     .requests = {"GET /api/public/collections/43"}},
    {.name = "GetJSONPlucked",
     .args = {"collections", "get", "42", "--json", "--lang", "fr"},
     .script = R"({"seed": {"/api/public/collections": [
                    {"id": 42, "title": {"en": "City", "fr": "Ville"}}]}})",
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 42,\n"
                  "    \"position\": 1,\n"
                  "    \"title\": \"Ville\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/collections/42"}},
    {.name = "GetJQRaw",
     .args = {"collections", "get", "42", "--jq", ".title.fr", "-r"},
     .script = kSeeded,
     .out = Exact("Ville\n"),
     .requests = {"GET /api/public/collections/42"}},
    {.name = "GetIDFillsOneSegment",
     .args = {"collections", "get", "a/b c"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/collections/a%2Fb%20c"}},
    {.name = "GetDotDotRefused",
     .args = {"collections", "get", ".."},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetNotFoundJSON",
     .args = {"collections", "get", "7", "--json"},
     .status = 1,
     .err = Prefix("{\"error\":\"API error 404"),
     .requests = {"GET /api/public/collections/7"}},
    {.name = "GetNoID",
     .args = {"collections", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "GetTwoIDs",
     .args = {"collections", "get", "1", "2", "--json"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"collections", "delete", "42"},
     .script = kSeeded,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE /api/public/collections/42"}},
    {.name = "DeleteJSON",
     .args = {"collections", "delete", "42", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"42\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE /api/public/collections/42"}},
    {.name = "DeleteOneLocaleHuman",
     .args = {"collections", "delete", "42", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Deleted fr translations.\n"),
     .requests = {"DELETE /api/public/collections/42?language=fr"}},
    {.name = "DeleteOneLocaleQuiet",
     .args = {"--lang", "fr", "collections", "delete", "42", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"42\",\n  \"language\": \"fr\"\n}\n"),
     .requests = {"DELETE /api/public/collections/42?language=fr"}},
    {.name = "DeleteOneLocaleJQ",
     .args = {"collections", "delete", "42", "--lang", "pt-BR", "--jq", ".language"},
     .script = kSeeded,
     .out = Exact("\"pt-BR\"\n"),
     .requests = {"DELETE /api/public/collections/42?language=pt-BR"}},
    {.name = "DeleteEmptyLangDeletesWhole",
     .args = {"collections", "delete", "42", "--lang", ""},
     .script = kSeeded,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE /api/public/collections/42"}},
    {.name = "DeleteUnsupportedLang",
     .args = {"collections", "delete", "42", "--lang", "xx"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"xx\".")},
    {.name = "DeleteAPIError",
     .args = {"collections", "delete", "9"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"DELETE /api/public/collections/9"}},
    {.name = "DeleteNoID",
     .args = {"collections", "delete"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- duplicate ----
    {.name = "DuplicateHuman",
     .args = {"collections", "duplicate", "43"},
     .script = kSeeded,
     .out = Exact("id:        1\n"
                  "name:      Menu\n"
                  "position:  3\n"
                  "type:      menu\n"
                  "title:\n"
                  "  en: Menu\n"),
     .requests = {"POST /api/public/collections/43/duplicate"}},
    {.name = "DuplicateJQID",
     .args = {"collections", "duplicate", "42", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("1\n"),
     .requests = {"POST /api/public/collections/42/duplicate"}},
    {.name = "DuplicateNoID",
     .args = {"collections", "duplicate"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- appears-in ----
    {.name = "AppearsInJSON",
     .args = {"collections", "appears-in", "42", "--json"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/collections/42/appears_in",
                  "reply": {"json": {"collections": [{"id": 5, "name": "Parent"}],
                                     "screens": []}}}]})",
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"collections\": [\n"
                  "      {\n"
                  "        \"id\": 5,\n"
                  "        \"name\": \"Parent\"\n"
                  "      }\n"
                  "    ],\n"
                  "    \"screens\": []\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/collections/42/appears_in"}},
    {.name = "AppearsInHuman",
     .args = {"collections", "appears-in", "42"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/collections/42/appears_in",
                  "reply": {"json": {"collections": [{"id": 5, "title": {"en": "P"}}],
                                     "screens": []}}}]})",
     .out = Exact("screens:  -\n"
                  "collections:\n"
                  "  - id: 5\n"
                  "    title:\n"
                  "      en: P\n"),
     .requests = {"GET /api/public/collections/42/appears_in"}},
    {.name = "AppearsInPlucks",
     .args = {"collections", "appears-in", "42", "--lang", "en", "--jq", ".collections[0].title"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/collections/42/appears_in",
                  "reply": {"json": {"collections": [{"id": 5, "title": {"en": "P"}}]}}}]})",
     .out = Exact("\"P\"\n"),
     .requests = {"GET /api/public/collections/42/appears_in"}},
    {.name = "AppearsInNoID",
     .args = {"collections", "appears-in"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"collections"},
     .out = Prefix("Manage collections\n\nUsage:\n  trovik collections [flags]\n"
                   "  trovik collections [command]\n")},
    {.name = "UnknownSubcommand",
     .args = {"collections", "rename"},
     .status = 2,
     .err = Exact("Error: unknown command \"rename\" for \"trovik collections\"\n")},
};

// Value-parameterized fixture with no state of its own: gtest builds one instance per element of
// kListGetDelete and hands that element to the test through GetParam(). The cases it runs pin the
// output modes. Human tables pad columns on the displayed, escaped text; --json wraps the result
// as data plus meta; --quiet prints the bare object; and --jq filters it, with -r dropping the
// quotes. Under --lang fr a translatable title is reduced to its fr string, or to null where it
// has none, as for collection 43 in ListPlucksLanguage.
class CollectionsListGetDelete : public ::testing::TestWithParam<CommandCase> {};
// One body serves every case: the whole CommandCase, with its args, optional fake-platform script
// and expected status, stdout, stderr and requests, is passed to RunCommandCase, so a new scenario
// is added as an array entry rather than as a new test. For paging, take --per-page 1 against the
// two seeded collections: page 1 of 2 prints a footer in human mode, or a warning on stderr under
// --quiet, while page 2 is the last and prints neither.
TEST_P(CollectionsListGetDelete, Run) { RunCommandCase(GetParam()); }
// Registers the cases under the prefix Cases, so each test is reported as
// Cases/CollectionsListGetDelete.Run/ followed by the name CaseName() produces for it. gtest
// requires those generated names to be unique within the instantiation and made only of letters,
// digits and underscores. This is why each .name here is a single CamelCase word, and a repeated
// name fails at startup. ValuesIn keeps the array order, so the sections above (list, get, delete,
// duplicate, appears-in, then the bare group) are registered in that order.
INSTANTIATE_TEST_SUITE_P(Cases, CollectionsListGetDelete, ::testing::ValuesIn(kListGetDelete),
                         CaseName());

// ---- create and update ----

constexpr const char* kOneCollection = R"({"seed": {"/api/public/collections": [
    {"id": 42, "name": "Old", "type": "tour"}]}})";

// Valid collection types in the order the error message prints them. The comparisons are Exact, so
// reordering either side breaks CreateEmptyType and CreateTypeCaseMatters. It is wrapped in
// std::string when spliced, because adding a literal to a character pointer does not compile,
// while a literal plus std::string does. Those two cases also show that the check is case
// sensitive ("Tour" is refused) and runs before the tour-only flag check: the empty type wins over
// the bogus --tour-type given with it.
constexpr const char* kTypes = "list, tour, organization, menu, search";

// --name with --lang and no translatable flag: the run goes on after this warning.

const CommandCase kCreateUpdate[] = {
    // ---- create: bodies ----
    {.name = "CreateTourFromTitleUsesAccountLanguage",
     .args = {"collections", "create", "--type", "tour", "--title", "Ville", "--quiet"},
     .script = kFrenchAccount,
     .out = Exact("{\n"
                  "  \"id\": 1,\n"
                  "  \"name\": \"Ville\",\n"
                  "  \"position\": 1,\n"
                  "  \"primary_language\": \"fr\",\n"
                  "  \"short_title\": {\n"
                  "    \"fr\": \"Ville\"\n"
                  "  },\n"
                  "  \"title\": {\n"
                  "    \"fr\": \"Ville\"\n"
                  "  },\n"
                  "  \"type\": \"tour\"\n"
                  "}\n"),
     .requests = {kAccountRead,
                  R"(POST /api/public/collections {"name":"Ville","primary_language":"fr",)"
                  R"("short_title":{"fr":"Ville"},"title":{"fr":"Ville"},"type":"tour"})"}},
    {.name = "CreateListFromNameUnderLang",
     .args = {"collections", "create", "--type", "list", "--name", "Highlights", "--lang", "de",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/collections {"name":"Highlights","primary_language":"de",)"
                  R"("short_title":{"de":"Highlights"},"title":{"de":"Highlights"},)"
                  R"("type":"list"})"}},
    {.name = "CreateShortTitleOwnValue",
     .args = {"collections", "create", "--type", "menu", "--name", "A", "--short-title", "S",
              "--lang", "en", "--description", "", "--tour-mode", "", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/collections {"name":"A","primary_language":"en",)"
                  R"("short_title":{"en":"S"},"title":{"en":"A"},"type":"menu"})"}},
    {.name = "CreateNameAndTitleBothKept",
     .args = {"collections", "create", "--type", "organization", "--name", "org-1", "--title",
              "Org One", "--lang", "en", "--primary-language", "es", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/collections {"name":"org-1","primary_language":"es",)"
                  R"("short_title":{"en":"Org One"},"title":{"en":"Org One"},)"
                  R"("type":"organization"})"}},
    {.name = "CreateTourWithEveryTourFlag",
     .args = {"collections", "create", "--type", "tour", "--name", "T", "--lang", "en",
              "--description", "D", "--tour-type", "4wd", "--initial-layout", "map",
              "--list-layout", "grid", "--sort-by", "distance", "--tour-mode", "auto_play",
              "--audio-mode", "queue", "--cover-image-media-item-id", "0",
              "--cover-image-grid-media-item-id", "11", "--cover-image-wide-media-item-id", "-1",
              "--logo-media-item-id", "12", "--introduction-audio-media-item-id", "13",
              "--map-view-enabled=false", "--header-layout", "tall", "--code-lock",
              "--code-title", "CT", "--code-text", "", "--code-background-media-item-id", "14",
              "--keypad-enabled", "--qr-enabled=false", "--search-enabled",
              "--trovik-directory-about", "A", "--trovik-directory-description", "B",
              "--trovik-directory-tips", "C", "--tour-subtype", "grade_5", "--length-min", "0",
              "--length-max", "0", "--distance-loop", "2.5", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {R"(POST /api/public/collections {"audio_mode":"queue",)"
                  R"("audio_preview_media_item_id":13,"code_background_media_item_id":14,)"
                  R"("code_lock":true,"code_text":{"en":""},"code_title":{"en":"CT"},)"
                  R"("cover_image_grid_media_item_id":11,"cover_image_media_item_id":null,)"
                  R"("cover_image_wide_media_item_id":null,"description":{"en":"D"},)"
                  R"("distance_loop":2.5,"header_layout":"tall","initial_layout":"map",)"
                  R"("keypad_enabled":true,"length_max":0,"length_min":0,"list_layout":"grid",)"
                  R"("logo_media_item_id":12,"map_view_enabled":false,"name":"T",)"
                  R"("primary_language":"en","qr_enabled":false,"search_enabled":true,)"
                  R"("short_title":{"en":"T"},"sort_by":"distance","title":{"en":"T"},)"
                  R"("tour_mode":"auto_play","tour_subtype":"grade_5","tour_type":"4wd",)"
                  R"("trovik_directory_about":{"en":"A"},"trovik_directory_description":)"
                  R"({"en":"B"},"trovik_directory_tips":{"en":"C"},"type":"tour"})"}},
    {.name = "CreateSearchFlags",
     .args = {"collections", "create", "--type", "search", "--name", "Find", "--lang", "en",
              "--search-types", "3", "--default-search-types", "-1", "--parent-collection-id",
              "0", "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/collections {"default_search_types":-1,"name":"Find",)"
                  R"("parent_collection_id":null,"primary_language":"en","search_types":3,)"
                  R"("short_title":{"en":"Find"},"title":{"en":"Find"},"type":"search"})"}},
    {.name = "CreateListWithPreviewAndTourMode",
     .args = {"collections", "create", "--type", "list", "--name", "L", "--lang", "en",
              "--preview-media-item-id", "5", "--tour-mode", "guided", "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/collections {"name":"L","preview_media_item_id":5,)"
                  R"("primary_language":"en","short_title":{"en":"L"},"title":{"en":"L"},)"
                  R"("tour_mode":"guided","type":"list"})"}},
    {.name = "CreateHuman",
     .args = {"collections", "create", "--type", "list", "--name", "L", "--lang", "en"},
     .out = Exact("id:                1\n"
                  "name:              L\n"
                  "position:          1\n"
                  "primary_language:  en\n"
                  "type:              list\n"
                  "short_title:\n"
                  "  en: L\n"
                  "title:\n"
                  "  en: L\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/collections {"name":"L","primary_language":"en",)"
                  R"("short_title":{"en":"L"},"title":{"en":"L"},"type":"list"})"}},
    {.name = "CreateAPIErrorJSON",
     .args = {"collections", "create", "--type", "list", "--name", "L", "--lang", "en", "--json"},
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/collections",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "name taken"}]}}}]})",
     .status = 1,
     .err = Exact(kNameWarning +
                  "{\"error\":\"API error 422: name taken\",\"errors\":[{\"code\":422,"
                  "\"message\":\"name taken\"}],\"status_code\":422}\n"),
     .requests = {R"(POST /api/public/collections {"name":"L","primary_language":"en",)"
                  R"("short_title":{"en":"L"},"title":{"en":"L"},"type":"list"})"}},
    {.name = "CreateIgnoresStrayWords",
     .args = {"collections", "create", "extra", "--type", "list", "--name", "L", "--lang", "en",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/collections {"name":"L","primary_language":"en",)"
                  R"("short_title":{"en":"L"},"title":{"en":"L"},"type":"list"})"}},

    // ---- create: checks, in order; nothing is sent ----
    {.name = "CreateWithoutType",
     .args = {"collections", "create", "--name", "X"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"type\" not set\n")},
    {.name = "CreateEmptyType",
     .args = {"collections", "create", "--type", "", "--name", "X", "--tour-type", "bogus"},
     .status = 1,
     .err = Exact("Error: invalid collection type \"\" (valid: " + std::string(kTypes) + ")\n")},
    {.name = "CreateTypeCaseMatters",
     .args = {"collections", "create", "--type", "Tour", "--name", "X"},
     .status = 1,
     .err = Exact("Error: invalid collection type \"Tour\" (valid: " + std::string(kTypes) +
                  ")\n")},
    {.name = "CreateTourOnlyFlagOnList",
     .args = {"collections", "create", "--type", "list", "--name", "X", "--tour-type", "walking",
              "--search-types", "1"},
     .status = 1,
     .err = Exact("Error: --tour-type / --tour-subtype / --audio-mode / "
                  "--introduction-audio-media-item-id / --length-min / --length-max / "
                  "--distance-loop apply only to --type tour collections\n")},
    {.name = "CreateTourOnlyEmptyValueCounts",
     .args = {"collections", "create", "--type", "menu", "--name", "X", "--audio-mode", ""},
     .status = 1,
     .err = Prefix("Error: --tour-type / --tour-subtype")},
    {.name = "CreateSearchOnlyFlagOnTour",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--parent-collection-id",
              "0", "--preview-media-item-id", "1"},
     .status = 1,
     .err = Exact("Error: --search-types / --default-search-types / --parent-collection-id apply "
                  "only to --type search collections\n")},
    {.name = "CreateListOnlyFlagOnTour",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--preview-media-item-id",
              "5"},
     .status = 1,
     .err = Exact("Error: --preview-media-item-id applies only to --type list collections\n")},
    {.name = "CreateBadTourTypeBeforeEnums",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--tour-type", "Walking",
              "--initial-layout", "bogus"},
     .status = 1,
     .err = Exact("Error: invalid tour type \"Walking\" (valid: walking, 4wd, aboriginal_site, "
                  "airplane, bus, canoeing, cycling, driving, gallery, helicopter, "
                  "historic_house, horse_trail, museum, nature_trail, scavenger_hunt, ship, "
                  "train)\n")},
    {.name = "CreateInitialLayoutBeforeListLayout",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--initial-layout", "Map",
              "--list-layout", "x"},
     .status = 1,
     .err = Exact("Error: invalid initial layout \"Map\" (valid: default, map)\n")},
    {.name = "CreateBadListLayout",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--list-layout", "x"},
     .status = 1,
     .err = Exact("Error: invalid list layout \"x\" (valid: wide, grid, list)\n")},
    {.name = "CreateBadSortBy",
     .args = {"collections", "create", "--type", "list", "--name", "X", "--sort-by", "name",
              "--tour-mode", "x"},
     .status = 1,
     .err = Exact("Error: invalid sort-by \"name\" (valid: list_order, alphabetical, distance)\n")},
    {.name = "CreateBadTourMode",
     .args = {"collections", "create", "--type", "list", "--name", "X", "--tour-mode", "Guided"},
     .status = 1,
     .err = Exact("Error: invalid tour mode \"Guided\" (valid: self_guided, guided, auto_play)\n")},
    {.name = "CreateBadAudioMode",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--audio-mode", "loud",
              "--header-layout", "x"},
     .status = 1,
     .err = Exact("Error: invalid audio mode \"loud\" (valid: replace, skip, queue)\n")},
    {.name = "CreateBadHeaderLayout",
     .args = {"collections", "create", "--type", "list", "--name", "X", "--header-layout", "big"},
     .status = 1,
     .err = Exact("Error: invalid header layout \"big\" (valid: none, image, image_and_title, "
                  "short, tall)\n")},
    {.name = "CreateBadTourSubtypeBeforeLanguage",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--tour-subtype",
              "grade_6", "--primary-language", "xx"},
     .status = 1,
     .err = Exact("Error: invalid tour subtype \"grade_6\" (valid: grade_1, grade_2, grade_3, "
                  "grade_4, grade_5)\n")},
    {.name = "CreateBadPrimaryLanguageBeforeName",
     .args = {"collections", "create", "--type", "list", "--primary-language", "english"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"english\"")},
    {.name = "CreateNeedsNameOrTitle",
     .args = {"collections", "create", "--type", "list", "--short-title", "S", "--name", ""},
     .status = 1,
     .err = Exact("Error: either --name or --title is required\n")},
    // The length range is checked last, after the content language was resolved (here from the
    // account) and the body built; the write is never sent.
    {.name = "CreateLengthRangeLast",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--length-min", "30",
              "--length-max", "10"},
     .script = kFrenchAccount,
     .status = 1,
     .err = Exact("Error: --length-min must be <= --length-max: a tour length range where min "
                  "exceeds max is impossible (got 30 > 10)\n"),
     .requests = {kAccountRead}},
    {.name = "CreateNegativeLengthMin",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--lang", "en",
              "--length-min", "-1", "--length-max", "-2"},
     .status = 1,
     .err = Exact(kNameWarning +
                  "Error: --length-min must be >= 0 (a tour length in minutes cannot be "
                  "negative); got -1\n")},
    {.name = "CreateNegativeLengthMax",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--lang", "en",
              "--length-max", "-2"},
     .status = 1,
     .err = Exact(kNameWarning +
                  "Error: --length-max must be >= 0 (a tour length in minutes cannot be "
                  "negative); got -2\n")},
    {.name = "CreateEqualLengthsPass",
     .args = {"collections", "create", "--type", "tour", "--name", "X", "--lang", "en",
              "--length-min", "10", "--length-max", "10", "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(POST /api/public/collections {"length_max":10,"length_min":10,"name":"X",)"
                  R"("primary_language":"en","short_title":{"en":"X"},"title":{"en":"X"},)"
                  R"("type":"tour"})"}},
    // A failing account read fails the write instead of filing text under a guessed language.
    {.name = "CreateAccountServerErrorFails",
     .args = {"collections", "create", "--type", "list", "--name", "X"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/account",
                  "reply": {"status": 503, "json": {"errors": [{"code": 503,
                  "message": "down"}]}}}]})",
     .status = 1,
     .err = Exact("Error: reading the account's default content language: API error 503: "
                  "down\n"),
     .requests = {kAccountRead}},
    {.name = "CreateAccountNotFoundFallsBackToEnglish",
     .args = {"collections", "create", "--type", "list", "--name", "X", "--jq", ".title"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/account",
                  "reply": {"status": 404, "json": {"errors": [{"code": 404,
                  "message": "no"}]}}}]})",
     .out = Exact("{\"en\":\"X\"}\n"),
     .requests = {kAccountRead,
                  R"(POST /api/public/collections {"name":"X","primary_language":"en",)"
                  R"("short_title":{"en":"X"},"title":{"en":"X"},"type":"list"})"}},

    // ---- update ----
    {.name = "UpdateNameWarnsAboutLang",
     .args = {"collections", "update", "42", "--name", "New", "--lang", "fr"},
     .script = kOneCollection,
     .out = Exact("id:        42\n"
                  "name:      New\n"
                  "position:  1\n"
                  "type:      tour\n"),
     .err = Exact("warning: --name is a flat, non-translatable field — --lang does not apply to "
                  "it (it overwrites the single shared label, not a per-locale value). Use "
                  "--title for translatable per-locale text.\n"),
     .requests = {R"(PATCH /api/public/collections/42 {"name":"New"})"}},
    {.name = "UpdateTitleUnderLang",
     .args = {"collections", "update", "42", "--title", "Promenade", "--lang", "fr", "--jq",
              ".title"},
     .script = kOneCollection,
     .out = Exact("{\"fr\":\"Promenade\"}\n"),
     .requests = {R"(PATCH /api/public/collections/42 {"title":{"fr":"Promenade"}})"}},
    {.name = "UpdateEmptyDescriptionUnderAccountLanguage",
     .args = {"collections", "update", "42", "--description", "", "--jq", ".description"},
     .script = R"({"account": {"id": 1, "settings": {"default_content_language": "de"}},
                  "seed": {"/api/public/collections": [{"id": 42}]}})",
     .out = Exact("{\"de\":\"\"}\n"),
     .requests = {kAccountRead, R"(PATCH /api/public/collections/42 {"description":{"de":""}})"}},
    {.name = "UpdateReferencesClear",
     .args = {"collections", "update", "42", "--parent-collection-id", "0", "--logo-media-item-id",
              "-3", "--cover-image-media-item-id", "8", "--lang", "en", "--jq", ".id"},
     .script = kOneCollection,
     .out = Exact("42\n"),
     .requests = {R"(PATCH /api/public/collections/42 {"cover_image_media_item_id":8,)"
                  R"("logo_media_item_id":null,"parent_collection_id":null})"}},
    {.name = "UpdateFalseBoolIsSent",
     .args = {"collections", "update", "42", "--map-view-enabled=false", "--lang", "en", "--jq",
              ".map_view_enabled"},
     .script = kOneCollection,
     .out = Exact("false\n"),
     .requests = {R"(PATCH /api/public/collections/42 {"map_view_enabled":false})"}},
    // Update sends every given flag as it is: empty texts too, and tour flags on any collection.
    {.name = "UpdateEveryFlag",
     .args = {"collections", "update", "42", "--lang", "it", "--name", "", "--title", "",
              "--short-title", "ST", "--description", "D", "--tour-type", "",
              "--primary-language", "", "--cover-image-media-item-id", "1",
              "--cover-image-grid-media-item-id", "2", "--cover-image-wide-media-item-id", "3",
              "--logo-media-item-id", "4", "--preview-media-item-id", "5",
              "--introduction-audio-media-item-id", "0", "--map-view-enabled",
              "--initial-layout", "", "--list-layout", "wide", "--sort-by", "",
              "--tour-mode", "self_guided", "--audio-mode", "", "--header-layout", "",
              "--code-lock=false", "--code-title", "", "--code-text", "T",
              "--code-background-media-item-id", "-5", "--keypad-enabled=false", "--qr-enabled",
              "--search-enabled=false", "--trovik-directory-about", "",
              "--trovik-directory-description", "", "--trovik-directory-tips", "",
              "--tour-subtype", "", "--length-min", "0", "--length-max", "5",
              "--distance-loop", "-1.25", "--search-types", "0", "--default-search-types", "7",
              "--parent-collection-id", "9", "--jq", ".id"},
     .script = kOneCollection,
     .out = Exact("42\n"),
     .requests = {R"(PATCH /api/public/collections/42 {"audio_mode":"",)"
                  R"("audio_preview_media_item_id":null,"code_background_media_item_id":null,)"
                  R"("code_lock":false,"code_text":{"it":"T"},"code_title":{"it":""},)"
                  R"("cover_image_grid_media_item_id":2,"cover_image_media_item_id":1,)"
                  R"("cover_image_wide_media_item_id":3,"default_search_types":7,)"
                  R"("description":{"it":"D"},"distance_loop":-1.25,"header_layout":"",)"
                  R"("initial_layout":"","keypad_enabled":false,"length_max":5,"length_min":0,)"
                  R"("list_layout":"wide","logo_media_item_id":4,"map_view_enabled":true,)"
                  R"("name":"","parent_collection_id":9,"preview_media_item_id":5,)"
                  R"("primary_language":"","qr_enabled":true,"search_enabled":false,)"
                  R"("search_types":0,"short_title":{"it":"ST"},"sort_by":"",)"
                  R"("title":{"it":""},"tour_mode":"self_guided","tour_subtype":"",)"
                  R"("tour_type":"","trovik_directory_about":{"it":""},)"
                  R"("trovik_directory_description":{"it":""},)"
                  R"("trovik_directory_tips":{"it":""}})"}},
    {.name = "UpdateNothingGivenReadsAccountFirst",
     .args = {"collections", "update", "42"},
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --name)\n"),
     .requests = {kAccountRead}},
    {.name = "UpdateOnlyRootFlags",
     .args = {"collections", "update", "42", "--lang", "en", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields to update; pass at least one flag (e.g. --name)\"}\n")},
    {.name = "UpdateBadTourTypeFirst",
     .args = {"collections", "update", "42", "--tour-type", "boat", "--sort-by", "x"},
     .status = 1,
     .err = Prefix("Error: invalid tour type \"boat\" (valid: walking, ")},
    {.name = "UpdateBadEnum",
     .args = {"collections", "update", "42", "--sort-by", "x", "--primary-language", "xx"},
     .status = 1,
     .err = Exact("Error: invalid sort-by \"x\" (valid: list_order, alphabetical, distance)\n")},
    {.name = "UpdateBadPrimaryLanguage",
     .args = {"collections", "update", "42", "--primary-language", "EN"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"EN\"")},
    {.name = "UpdateLengthRange",
     .args = {"collections", "update", "42", "--lang", "en", "--length-min", "30",
              "--length-max", "10"},
     .status = 1,
     .err = Exact("Error: --length-min must be <= --length-max: a tour length range where min "
                  "exceeds max is impossible (got 30 > 10)\n")},
    {.name = "UpdateHasNoTypeFlag",
     .args = {"collections", "update", "42", "--type", "tour"},
     .status = 2,
     .err = Exact("Error: unknown flag: --type\n")},
    {.name = "UpdateNoID",
     .args = {"collections", "update", "--name", "X"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "UpdateNotFound",
     .args = {"collections", "update", "5", "--name", "X"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {kAccountRead, R"(PATCH /api/public/collections/5 {"name":"X"})"}},
};

// Fixture for kCreateUpdate, kept in its own suite. Create checks run in a fixed order, and most
// cases add a second bad flag to prove the earlier check wins. The order is: required --type
// (status 1, not 2), the type value, then the tour-only, search-only and list-only flag groups,
// where an empty value counts as given. Next come tour type, initial layout, list layout, sort-by,
// tour mode, audio mode, header layout, tour subtype, primary language, and name or title.
// Negative lengths follow, and the min/max range comes last, after the account read. None of these
// sends the write.
class CollectionsCreateUpdate : public ::testing::TestWithParam<CommandCase> {};
// The create bodies show how values are mapped. JSON keys are sent sorted, and --name alone also
// fills title and short_title under the content language. A media-item or parent id of zero or
// below goes out as null (cover 0 and wide -1 in CreateTourWithEveryTourFlag), while counts such
// as length 0 or default search types -1 pass as given. --introduction-audio-media-item-id is sent
// as audio_preview_media_item_id, and --primary-language es leaves texts under --lang en. Without
// --lang the language comes from the account: fr when it says so, en when the read answers 404,
// and a 503 stops the run.
TEST_P(CollectionsCreateUpdate, Run) { RunCommandCase(GetParam()); }
// Update differs from create. It has no --type flag (unknown flag, status 2) and no per-type flag
// groups, and it sends every given flag as typed, empty strings included; ids of zero or below
// still become null (logo -3, code background -5). Without --lang it reads the account first, even
// when no field is given, so UpdateNothingGivenReadsAccountFirst records that read before failing.
// With only --lang and --json, nothing is sent. Its checks run tour type, then sort-by, then
// primary language. --name under --lang prints a warning but still patches the flat name.
INSTANTIATE_TEST_SUITE_P(Cases, CollectionsCreateUpdate, ::testing::ValuesIn(kCreateUpdate),
                         CaseName());

}  // namespace collections_cases
}  // namespace
}  // namespace trovik::testing
