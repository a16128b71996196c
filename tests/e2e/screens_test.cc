// `trovik screens` end to end: list, get, create, update, delete and appears-in against the fake
// platform; the requests sent (byte for byte), the output in human and machine form, the
// fallbacks of create, the type-specific flags and page types, the fixed order of the checks,
// and the checks that refuse bad input before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"
#include "support/command_texts.h"
#include "support/help_check.h"

namespace trovik::testing {
namespace {
namespace screens_cases {

// The seed that most list, get and delete cases read: two stored screens whose ids, 42 and 43,
// match the paths the get and delete cases hit. Only 42 has a French title, so plucking fr turns
// 43's title into null in ListPlucksLanguage. The fake numbers positions in seed order, which is
// why 43 prints "position: 2" in GetHuman.
constexpr const char* kSeeded = R"({"seed": {"/api/public/screens": [
    {"id": 42, "name": "Welcome", "type": "story", "title": {"en": "Welcome", "fr": "Bienvenue"}},
    {"id": 43, "name": "Site", "type": "web", "title": {"en": "Site"}}
  ]}})";

// A request line with a body is the method, the path, one space, then the compact JSON body,
// compared byte for byte; this prefix holds everything up to the body, so each case appends only
// its JSON. Every expected body lists its keys in alphabetical order, e.g.
// background_image_media_item_id, then header_layout, then name, then type in
// HeaderLayoutAndImages. Lines without a body, like "GET /api/public/screens", have no trailing
// space.
const std::string kPost = "POST /api/public/screens ";
// The path is pinned to 42 because Update always targets screen 42 and kOneScreen seeds a screen
// with that id, so any update case that expects a PATCH uses this prefix unchanged.
const std::string kPatch = "PATCH /api/public/screens/42 ";

// Builds the stderr warning printed when a media-item-id flag gets an empty value; the flag is
// then treated as not given at all rather than as 0. EmptyBundleIDIsNotWebContent still succeeds
// on a story screen because of this, and ZipEmptyBundleIsNotGiven prints this warning first and
// then kZipNeedsBundle, so the warning comes out before the checks that follow.
std::string EmptyIDWarning(const std::string& flag) {
  // flag is the bare flag name; the leading "--" and the fixed tail are added here, and the single
  // trailing newline lets the result be concatenated in front of an error text.
  return "warning: --" + flag +
         " received an empty value and was ignored; pass a positive integer to set it, or omit "
         "the flag.\n";
}

// Create only, for story and panorama screens; web, kiosk and ar accept these flags. A given
// bundle id counts even when it is 0 (WebContentBundleOnPanorama), but empty texts do not:
// EmptyTextsSendNothing passes --url "", --html "", --css "" and --page-type "" on a story screen
// and still succeeds. Update has no such check.
const std::string kWebContentOnly =
    "Error: --page-type / --url / --html / --css / --webpackage-media-item-id apply only to "
    "--type web, kiosk, or ar screens\n";
// Raised on create and update when the upper-cased page type is ZIP and no bundle id was given; a
// bundle id of 0 counts as given (it is sent as null), while an empty value is dropped with
// EmptyIDWarning first. Giving --url instead, as update's ZipNeedsBundle does, does not satisfy
// it.
const std::string kZipNeedsBundle =
    "Error: --page-type ZIP requires --webpackage-media-item-id (the uploaded web bundle; create "
    "it with 'trovik media create --type webpackage --file bundle.zip')\n";
// On create an empty --html fails this check (HTMLNeedsHTML passes --html "" with --css), while on
// update giving --html at all is enough, even empty (PageTypeHTMLWithEmptyHTML). --css alone never
// satisfies it on either command.
const std::string kHTMLNeedsHTML =
    "Error: --page-type HTML requires --html (the inline markup; --css is optional styling)\n";
// Create only. Unlike the web content texts, an empty --image-type still counts as given here, and
// this restriction is checked before the web one: PanoramaRestrictionEmptyValueCounts passes
// --image-type "" and --use-default-os-web-view on a story screen and gets this text. A
// --panorama-media-item-id of 0 on a web screen also trips it.
const std::string kPanoramaOnly =
    "Error: --image-type / --panorama-media-item-id apply only to --type panorama screens\n";
// Create only. --use-default-os-web-view=false counts as given, so a kiosk screen refuses it
// (WebRestriction), while on a web screen the same flag sends "use_default_os_web_view":false in
// the body.
const std::string kWebOnly =
    "Error: --use-default-os-web-view applies only to --type web screens\n";
// Create only. --settings-json "" counts as given here (KioskRestrictionOnSettings, on an ar
// screen), although on a kiosk screen that same empty value is sent as null. --map-id on a story
// screen trips this before an unsupported --primary-language is looked at
// (VariantBeforePrimaryLanguage).
const std::string kKioskOnly =
    "Error: --layout / --scrolling / --kiosk-id / --map-id / --settings-json apply only to "
    "--type kiosk screens\n";
// Update only. It is raised after the content language is known, so a bare update with no --lang
// still reads the account first (NothingToUpdateAfterLanguage). Root flags such as --lang, --json
// and --debug never count as fields, and under --json the same text comes out as an {"error":...}
// object.
const std::string kNoFields =
    "Error: no fields to update; pass at least one flag (e.g. --name)\n";

// Lets each create case list only its own flags. The vector is taken by value and the flags are
// appended after "screens create" in their given order; positional words stay in place, so
// Create({"extra", ...}) yields a stray word that IgnoresStrayWords expects to be ignored.
std::vector<std::string> Create(std::vector<std::string> flags) {
  std::vector<std::string> args = {"screens", "create"};
  args.insert(args.end(), flags.begin(), flags.end());
  return args;
}

// Works like Create but always aims at screen 42, the id that kPatch and kOneScreen use. Cases
// that need no id, a second id or ".." spell out their whole argv instead.
std::vector<std::string> Update(std::vector<std::string> flags) {
  std::vector<std::string> args = {"screens", "update", "42"};
  args.insert(args.end(), flags.begin(), flags.end());
  return args;
}

// Each case gives an argv, an optional fake-platform script (a "seed" of stored records or
// "routes" with canned replies), the expected status, stdout, stderr and request lines. The list
// cases pin how flags become the query string. Keys are in alphabetical order, and spaces become
// '+'. --sort-direction is upper-cased whatever its value, and sort values are never checked
// locally. --page 0 is left out, while --page 1 is sent. When --per-page is below the result
// count, --json adds meta plus a warning on stderr, and the human table ends with a footer on
// stdout instead.
const CommandCase kReads[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"screens", "list"},
     .script = kSeeded,
     .out = Exact("ID  NAME     TITLE                        TYPE\n"
                  "42  Welcome  [en] Welcome [fr] Bienvenue  story\n"
                  "43  Site     [en] Site                    web\n"),
     .requests = {"GET /api/public/screens"}},
    {.name = "ListJSON",
     .args = {"screens", "list", "--json", "--per-page", "1"},
     .script = R"({"seed": {"/api/public/screens": [{"id": 42, "name": "A&B", "type": "web"},
                                                    {"id": 43}]}})",
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 42,\n"
                  "      \"name\": \"A\\u0026B\",\n"
                  "      \"position\": 1,\n"
                  "      \"type\": \"web\"\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": {\n"
                  "    \"page\": 1,\n"
                  "    \"pages\": 2,\n"
                  "    \"per_page\": 1,\n"
                  "    \"count\": 2\n"
                  "  }\n"
                  "}\n"),
     .err = Exact("warning: showing 1 of 2 results (page 1 of 2) — pass --page N / --per-page "
                  "(max 1000) to fetch the rest\n"),
     .requests = {"GET /api/public/screens?per_page=1"}},
    {.name = "ListQueryFromEveryFlag",
     .args = {"screens", "list", "--sort-direction", "desc", "--page", "0", "--q", "old town",
              "--sort-field", "updated_at", "--per-page", "25"},
     .out = Exact("ID  NAME  TITLE  TYPE\n"),
     .requests = {"GET /api/public/screens?per_page=25&q=old+town&sort_direction=DESC&"
                  "sort_field=updated_at"}},
    // The sort flags are not checked: the server judges them.
    {.name = "ListSortValuesUnchecked",
     .args = {"screens", "list", "--sort-field", "Bogus", "--sort-direction", "sideways",
              "--page", "2", "--jq", "length"},
     .out = Exact("0\n"),
     .requests = {"GET /api/public/screens?page=2&sort_direction=SIDEWAYS&sort_field=Bogus"}},
    {.name = "ListPagingFooter",
     .args = {"screens", "list", "--per-page", "1", "--page", "1"},
     .script = kSeeded,
     .out = Exact("ID  NAME     TITLE                        TYPE\n"
                  "42  Welcome  [en] Welcome [fr] Bienvenue  story\n"
                  "\n"
                  "Showing 1 of 2 (page 1 of 2) — pass --page / --per-page to see more\n"),
     .requests = {"GET /api/public/screens?page=1&per_page=1"}},
    {.name = "ListPlucksLanguage",
     .args = {"screens", "list", "--lang", "fr", "--jq", ".[].title"},
     .script = kSeeded,
     .out = Exact("\"Bienvenue\"\nnull\n"),
     .requests = {"GET /api/public/screens"}},
    {.name = "ListIgnoresStrayWords",
     .args = {"screens", "list", "stray", "--jq", "length"},
     .script = kSeeded,
     .out = Exact("2\n"),
     .requests = {"GET /api/public/screens"}},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"screens", "get", "43"},
     .script = kSeeded,
     .out = Exact("id:        43\n"
                  "name:      Site\n"
                  "position:  2\n"
                  "type:      web\n"
                  "title:\n"
                  "  en: Site\n"),
     .requests = {"GET /api/public/screens/43"}},
    {.name = "GetJSONPlucked",
     .args = {"screens", "get", "42", "--json", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 42,\n"
                  "    \"name\": \"Welcome\",\n"
                  "    \"position\": 1,\n"
                  "    \"title\": \"Bienvenue\",\n"
                  "    \"type\": \"story\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/screens/42"}},
    {.name = "GetJQName",
     .args = {"screens", "get", "42", "--jq", ".name", "-r"},
     .script = kSeeded,
     .out = Exact("Welcome\n"),
     .requests = {"GET /api/public/screens/42"}},
    {.name = "GetIDFillsOneSegment",
     .args = {"screens", "get", "a/b?c"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/screens/a%2Fb%3Fc"}},
    {.name = "GetDotRefused",
     .args = {"screens", "get", "."},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetEmptyRefusedJSON",
     .args = {"screens", "get", "", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"invalid id \\\"\\\": an id cannot be empty, \\\".\\\" or "
                  "\\\"..\\\"\"}\n")},
    {.name = "GetNoID",
     .args = {"screens", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- delete ----
    // The ID is printed as typed: a JSON text, not a number.
    {.name = "DeleteIDIsText",
     .args = {"screens", "delete", "42", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("\"42\"\n"),
     .requests = {"DELETE /api/public/screens/42"}},
    {.name = "DeleteDotDotRefused",
     .args = {"screens", "delete", "..", "--lang", "fr"},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "DeleteTwoIDs",
     .args = {"screens", "delete", "42", "43"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},

    // ---- appears-in ----
    {.name = "AppearsInJSON",
     .args = {"screens", "appears-in", "42", "--json"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/screens/42/appears_in",
                  "reply": {"json": {"collections": [{"id": 5, "name": "Tour"}],
                                     "screens": []}}}]})",
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"collections\": [\n"
                  "      {\n"
                  "        \"id\": 5,\n"
                  "        \"name\": \"Tour\"\n"
                  "      }\n"
                  "    ],\n"
                  "    \"screens\": []\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/screens/42/appears_in"}},
    {.name = "AppearsInHumanPlucked",
     .args = {"screens", "appears-in", "42", "--lang", "fr"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/screens/42/appears_in",
                  "reply": {"json": {"collections": [{"id": 5,
                                     "title": {"en": "Tour", "fr": "Visite"}}]}}}]})",
     .out = Exact("collections:\n"
                  "  - id: 5\n"
                  "    title: Visite\n"),
     .requests = {"GET /api/public/screens/42/appears_in"}},
    {.name = "AppearsInDotDotRefused",
     .args = {"screens", "appears-in", ".."},
     .status = 1,
     .err = Exact("Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "AppearsInNoID",
     .args = {"screens", "appears-in"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"screens"},
     .out = Prefix("Manage screens\n\nUsage:\n  trovik screens [flags]\n"
                   "  trovik screens [command]\n")},
    {.name = "GroupRefusesArguments",
     .args = {"screens", "nosuch"},
     .status = 2,
     .err = Exact("Error: unknown command \"nosuch\" for \"trovik screens\"\n")},
};

// Runs kReads. In those cases an id fills exactly one path segment: "a/b?c" is sent as a%2Fb%3Fc,
// and the fake's 404 becomes exit 1. An empty id, "." or ".." is refused with exit 1 and no
// request, as a JSON error under --json. A missing or second id is a usage error with exit 2.
// Delete echoes the id as typed, so --jq .id gives the text "42". --lang fr turns the title map
// into its French string in get and appears-in output.
class ScreensReads : public ::testing::TestWithParam<CommandCase> {};
// The fixture holds no state of its own; each case is handed whole to RunCommandCase, so nothing
// carries over from one case to the next through it.
TEST_P(ScreensReads, Run) { RunCommandCase(GetParam()); }
// The names CaseName produces become the test names. gtest requires them to be unique within one
// instantiation, so every .name in kReads must differ from the others.
INSTANTIATE_TEST_SUITE_P(Cases, ScreensReads, ::testing::ValuesIn(kReads), CaseName());
// A second instantiation on the same fixture; the Deletes prefix keeps its test names apart from
// Cases. LanguageDeleteCases builds more delete cases from the command words, the id, the path the
// DELETE must hit and the seed. These are kept to the same id 42 and kSeeded as the hand-written
// delete cases.
INSTANTIATE_TEST_SUITE_P(Deletes, ScreensReads,
                         ::testing::ValuesIn(LanguageDeleteCases(
                             {"screens", "delete"}, "42",
                             "/api/public/screens/42", kSeeded)),
                         CaseName());

// ---- create ----

const CommandCase kCreate[] = {
    // ---- the fallbacks between name, title and short title ----
    {.name = "TitleOnlyUnderAccountLanguage",
     .args = Create({"--type", "web", "--title", "Visite", "--quiet"}),
     .script = kFrenchAccount,
     .out = Exact("{\n"
                  "  \"id\": 1,\n"
                  "  \"name\": \"Visite\",\n"
                  "  \"position\": 1,\n"
                  "  \"primary_language\": \"fr\",\n"
                  "  \"short_title\": {\n"
                  "    \"fr\": \"Visite\"\n"
                  "  },\n"
                  "  \"title\": {\n"
                  "    \"fr\": \"Visite\"\n"
                  "  },\n"
                  "  \"type\": \"web\"\n"
                  "}\n"),
     .requests = {kAccountRead,
                  kPost + R"({"name":"Visite","primary_language":"fr",)"
                          R"("short_title":{"fr":"Visite"},"title":{"fr":"Visite"},)"
                          R"("type":"web"})"}},
    {.name = "NameAndShortTitle",
     .args = Create({"--type", "story", "--name", "A", "--short-title", "S", "--lang", "en",
                     "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"A","primary_language":"en","short_title":{"en":"S"},)"
                          R"("title":{"en":"A"},"type":"story"})"}},
    {.name = "ShortTitleFallsBackToTitle",
     .args = Create({"--type", "story", "--name", "home", "--title", "Home", "--lang", "de",
                     "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"home","primary_language":"de",)"
                          R"("short_title":{"de":"Home"},"title":{"de":"Home"},"type":"story"})"}},
    {.name = "NameOnlyWarnsAboutLang",
     .args = Create({"--type", "story", "--name", "Only", "--lang", "it", "--jq", ".id"}),
     .out = Exact("1\n"),
     .err = Exact(kNameWarning),
     .requests = {kPost + R"({"name":"Only","primary_language":"it",)"
                          R"("short_title":{"it":"Only"},"title":{"it":"Only"},"type":"story"})"}},
    {.name = "EmptyNameFallsBackToTitle",
     .args = Create({"--type", "story", "--name", "", "--title", "T", "--short-title", "",
                     "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"T","primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},
    {.name = "PrimaryLanguageOwnValue",
     .args = Create({"--type", "story", "--title", "T", "--primary-language", "pt-BR", "--jq",
                     ".primary_language"}),
     .script = kFrenchAccount,
     .out = Exact("\"pt-BR\"\n"),
     .requests = {kAccountRead,
                  kPost + R"({"name":"T","primary_language":"pt-BR","short_title":{"fr":"T"},)"
                          R"("title":{"fr":"T"},"type":"story"})"}},
    // A server error reading the account fails the write rather than guess a language.
    {.name = "AccountServerErrorFails",
     .args = Create({"--type", "story", "--title", "T"}),
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/account",
                  "reply": {"status": 500, "json": {"errors": [{"code": 500,
                  "message": "down"}]}}}]})",
     .status = 1,
     .err = Exact("Error: reading the account's default content language: API error 500: "
                  "down\n"),
     .requests = {kAccountRead}},
    {.name = "AccountNotFoundFallsBackToEnglish",
     .args = Create({"--type", "story", "--title", "T", "--jq", ".title"}),
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/account",
                  "reply": {"status": 404, "json": {"errors": [{"code": 404,
                  "message": "no"}]}}}]})",
     .out = Exact("{\"en\":\"T\"}\n"),
     .requests = {kAccountRead,
                  kPost + R"({"name":"T","primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},

    // ---- the other keys ----
    {.name = "HeaderLayoutAndImages",
     .args = Create({"--type", "story", "--title", "T", "--lang", "en", "--header-layout",
                     "image_and_title", "--cover-image-media-item-id", "5",
                     "--cover-image-grid-media-item-id", "0", "--cover-image-wide-media-item-id",
                     "-1", "--background-image-media-item-id", "7", "--logo-media-item-id", "8",
                     "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"background_image_media_item_id":7,)"
                          R"("cover_image_grid_media_item_id":null,"cover_image_media_item_id":5,)"
                          R"("cover_image_wide_media_item_id":null,)"
                          R"("header_layout":"image_and_title","logo_media_item_id":8,"name":"T",)"
                          R"("primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},
    // Empty texts are no value on create.
    {.name = "EmptyTextsSendNothing",
     .args = Create({"--type", "story", "--title", "T", "--lang", "en", "--header-layout", "",
                     "--url", "", "--html", "", "--css", "", "--page-type", "", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"T","primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},
    {.name = "WebZipLowerCaseAndClearedBundle",
     .args = Create({"--type", "web", "--title", "W", "--lang", "en", "--page-type", "zip",
                     "--webpackage-media-item-id", "0", "--jq", ".page_type"}),
     .out = Exact("\"ZIP\"\n"),
     .requests = {kPost + R"({"name":"W","page_type":"ZIP","primary_language":"en",)"
                          R"("short_title":{"en":"W"},"title":{"en":"W"},"type":"web",)"
                          R"("webpackage_media_item_id":null})"}},
    {.name = "WebURL",
     .args = Create({"--type", "web", "--title", "W", "--lang", "fr", "--page-type", "URL",
                     "--url", "https://example.org/?a=1&b=2", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"W","page_type":"URL","primary_language":"fr",)"
                          R"("short_title":{"fr":"W"},"title":{"fr":"W"},"type":"web",)"
                          R"("url":{"fr":"https://example.org/?a=1\u0026b=2"}})"}},
    {.name = "KioskHTMLWithCSSFromStdin",
     .args = Create({"--type", "kiosk", "--title", "K", "--lang", "en", "--page-type", "Html",
                     "--html", "<p>hi</p>", "--css", "@-", "--jq", ".css"}),
     .out = Exact("{\"en\":\"p { color: red }\\n\"}\n"),
     .requests = {kPost + R"({"css":{"en":"p { color: red }\n"},)"
                          R"("html":{"en":"\u003cp\u003ehi\u003c/p\u003e"},"name":"K",)"
                          R"("page_type":"HTML","primary_language":"en","short_title":{"en":"K"},)"
                          R"("title":{"en":"K"},"type":"kiosk"})"},
     .stdin_data = "p { color: red }\n"},
    {.name = "ARUnity",
     .args = Create({"--type", "ar", "--title", "A", "--lang", "en", "--page-type", "unity",
                     "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"A","page_type":"UNITY","primary_language":"en",)"
                          R"("short_title":{"en":"A"},"title":{"en":"A"},"type":"ar"})"}},
    {.name = "KioskNAWithVariantFlags",
     .args = Create({"--type", "kiosk", "--title", "K", "--lang", "en", "--page-type", "NA",
                     "--layout", "web", "--scrolling", "vertical", "--kiosk-id", "0", "--map-id",
                     "9", "--settings-json", R"({"lat": 10, "zoom": 3})", "--jq", ".settings"}),
     .out = Exact("{\"lat\":10,\"zoom\":3}\n"),
     .requests = {kPost + R"({"kiosk_id":null,"layout":"web","map_id":9,"name":"K",)"
                          R"("page_type":"NA","primary_language":"en",)"
                          R"("scrolling":"vertical","settings":{"lat":10,"zoom":3},)"
                          R"("short_title":{"en":"K"},"title":{"en":"K"},"type":"kiosk"})"}},
    {.name = "KioskSettingsAnyJSONValue",
     .args = Create({"--type", "kiosk", "--title", "K", "--lang", "en", "--settings-json",
                     "[1, 2]", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"K","primary_language":"en","settings":[1,2],)"
                          R"("short_title":{"en":"K"},"title":{"en":"K"},"type":"kiosk"})"}},
    {.name = "KioskEmptySettingsSendsNull",
     .args = Create({"--type", "kiosk", "--title", "K", "--lang", "en", "--settings-json", "",
                     "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"K","primary_language":"en","settings":null,)"
                          R"("short_title":{"en":"K"},"title":{"en":"K"},"type":"kiosk"})"}},
    {.name = "Panorama",
     .args = Create({"--type", "panorama", "--title", "P", "--lang", "en", "--image-type", "flat",
                     "--panorama-media-item-id", "4", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"image_type":"flat","name":"P","panorama_media_item_id":4,)"
                          R"("primary_language":"en","short_title":{"en":"P"},)"
                          R"("title":{"en":"P"},"type":"panorama"})"}},
    {.name = "WebDefaultOSWebViewFalse",
     .args = Create({"--type", "web", "--title", "W", "--lang", "en",
                     "--use-default-os-web-view=false", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"W","primary_language":"en","short_title":{"en":"W"},)"
                          R"("title":{"en":"W"},"type":"web","use_default_os_web_view":false})"}},
    {.name = "DirectoryDescriptionsOnAnyType",
     .args = Create({"--type", "story", "--title", "T", "--lang", "fr",
                     "--trovik-directory-short-description", "S",
                     "--trovik-directory-full-description", "", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"T","primary_language":"fr","short_title":{"fr":"T"},)"
                          R"("title":{"fr":"T"},"trovik_directory_full_description":{"fr":""},)"
                          R"("trovik_directory_short_description":{"fr":"S"},"type":"story"})"}},
    // An empty media-item-id value is dropped before parsing: the flag was not given.
    {.name = "EmptyBundleIDIsNotWebContent",
     .args = Create({"--type", "story", "--title", "T", "--lang", "en",
                     "--webpackage-media-item-id=", "--jq", ".id"}),
     .out = Exact("1\n"),
     .err = Exact(EmptyIDWarning("webpackage-media-item-id")),
     .requests = {kPost + R"({"name":"T","primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},
    {.name = "Human",
     .args = Create({"--type", "story", "--title", "T", "--lang", "en"}),
     .out = Exact("id:                1\n"
                  "name:              T\n"
                  "position:          1\n"
                  "primary_language:  en\n"
                  "type:              story\n"
                  "short_title:\n"
                  "  en: T\n"
                  "title:\n"
                  "  en: T\n"),
     .requests = {kPost + R"({"name":"T","primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},
    {.name = "IgnoresStrayWords",
     .args = Create({"extra", "--type", "story", "--title", "T", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"name":"T","primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},
    {.name = "APIErrorJSON",
     .args = Create({"--type", "story", "--title", "T", "--lang", "en", "--json"}),
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/screens",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "name taken"}]}}}]})",
     .status = 1,
     .err = Exact("{\"error\":\"API error 422: name taken\",\"errors\":[{\"code\":422,"
                  "\"message\":\"name taken\"}],\"status_code\":422}\n"),
     .requests = {kPost + R"({"name":"T","primary_language":"en","short_title":{"en":"T"},)"
                          R"("title":{"en":"T"},"type":"story"})"}},

    // ---- the checks, in their order; nothing is sent ----
    {.name = "WithoutType",
     .args = Create({"--title", "T"}),
     .status = 1,
     .err = Exact("Error: required flag(s) \"type\" not set\n")},
    {.name = "EmptyTypeBeforeHeaderLayout",
     .args = Create({"--type", "", "--title", "T", "--header-layout", "big"}),
     .status = 1,
     .err = Exact("Error: invalid screen type \"\" (valid: story, web, panorama, ar, kiosk)\n")},
    {.name = "TypeLetterCase",
     .args = Create({"--type", "Story", "--title", "T"}),
     .status = 1,
     .err = Exact("Error: invalid screen type \"Story\" (valid: story, web, panorama, ar, "
                  "kiosk)\n")},
    {.name = "HeaderLayoutBeforeVariantFlags",
     .args = Create({"--type", "story", "--title", "T", "--header-layout", "big", "--image-type",
                     "round"}),
     .status = 1,
     .err = Exact("Error: invalid header layout \"big\" (valid: none, image, image_and_title, "
                  "short, tall)\n")},
    {.name = "ImageTypeValueBeforeRestriction",
     .args = Create({"--type", "story", "--title", "T", "--image-type", "Flat"}),
     .status = 1,
     .err = Exact("Error: invalid image type \"Flat\" (valid: panorama, flat)\n")},
    {.name = "LayoutValue",
     .args = Create({"--type", "kiosk", "--title", "T", "--layout", "grid", "--scrolling", "x"}),
     .status = 1,
     .err = Exact("Error: invalid layout \"grid\" (valid: hotspots, web, canvas, map)\n")},
    {.name = "ScrollingValue",
     .args = Create({"--type", "kiosk", "--title", "T", "--scrolling", "diagonal"}),
     .status = 1,
     .err = Exact("Error: invalid scrolling \"diagonal\" (valid: none, vertical, horizontal, "
                  "zoomable)\n")},
    {.name = "PanoramaRestrictionEmptyValueCounts",
     .args = Create({"--type", "story", "--title", "T", "--image-type", "",
                     "--use-default-os-web-view"}),
     .status = 1,
     .err = Exact(kPanoramaOnly)},
    {.name = "PanoramaRestrictionOnMediaItem",
     .args = Create({"--type", "web", "--title", "T", "--panorama-media-item-id", "0"}),
     .status = 1,
     .err = Exact(kPanoramaOnly)},
    {.name = "WebRestriction",
     .args = Create({"--type", "kiosk", "--title", "T", "--use-default-os-web-view=false"}),
     .status = 1,
     .err = Exact(kWebOnly)},
    {.name = "KioskRestriction",
     .args = Create({"--type", "web", "--title", "T", "--layout", "web"}),
     .status = 1,
     .err = Exact(kKioskOnly)},
    {.name = "KioskRestrictionOnSettings",
     .args = Create({"--type", "ar", "--title", "T", "--settings-json", ""}),
     .status = 1,
     .err = Exact(kKioskOnly)},
    {.name = "VariantBeforePrimaryLanguage",
     .args = Create({"--type", "story", "--title", "T", "--map-id", "1", "--primary-language",
                     "xx"}),
     .status = 1,
     .err = Exact(kKioskOnly)},
    {.name = "PrimaryLanguageBeforeName",
     .args = Create({"--type", "kiosk", "--primary-language", "english"}),
     .status = 1,
     .err = Prefix("Error: unsupported language \"english\"")},
    {.name = "NeedsNameOrTitle",
     .args = Create({"--type", "kiosk", "--name", "", "--short-title", "S", "--page-type", "x"}),
     .status = 1,
     .err = Exact("Error: either --name or --title is required\n")},
    {.name = "WebContentOnStory",
     .args = Create({"--type", "story", "--title", "T", "--page-type", "URL", "--url", "u"}),
     .status = 1,
     .err = Exact(kWebContentOnly)},
    {.name = "WebContentBundleOnPanorama",
     .args = Create({"--type", "panorama", "--title", "T", "--webpackage-media-item-id", "0"}),
     .status = 1,
     .err = Exact(kWebContentOnly)},
    {.name = "WebContentCSSOnStory",
     .args = Create({"--type", "story", "--title", "T", "--css", "p{}"}),
     .status = 1,
     .err = Exact(kWebContentOnly)},
    {.name = "PageTypeOfAR",
     .args = Create({"--type", "ar", "--title", "T", "--page-type", "na"}),
     .status = 1,
     .err = Exact("Error: invalid page type \"NA\" (valid: URL, HTML, ZIP, UNITY)\n")},
    {.name = "PageTypeOfWeb",
     .args = Create({"--type", "web", "--title", "T", "--page-type", "Unity"}),
     .status = 1,
     .err = Exact("Error: invalid page type \"UNITY\" (valid: URL, HTML, ZIP, NA)\n")},
    {.name = "ZipNeedsBundle",
     .args = Create({"--type", "web", "--title", "T", "--page-type", "ZIP"}),
     .status = 1,
     .err = Exact(kZipNeedsBundle)},
    {.name = "ZipEmptyBundleIsNotGiven",
     .args = Create({"--type", "web", "--title", "T", "--page-type", "zip",
                     "--webpackage-media-item-id", ""}),
     .status = 1,
     .err = Exact(EmptyIDWarning("webpackage-media-item-id") + kZipNeedsBundle)},
    {.name = "URLNeedsURL",
     .args = Create({"--type", "web", "--title", "T", "--page-type", "url", "--url", ""}),
     .status = 1,
     .err = Exact("Error: --page-type URL requires --url\n")},
    {.name = "HTMLNeedsHTML",
     .args = Create({"--type", "kiosk", "--title", "T", "--page-type", "HTML", "--html", "",
                     "--css", "p{}"}),
     .status = 1,
     .err = Exact(kHTMLNeedsHTML)},
    // The settings are read after the content language (here the account's) is known.
    {.name = "SettingsInvalidJSONAfterLanguage",
     .args = Create({"--type", "kiosk", "--title", "T", "--settings-json", "{bad"}),
     .status = 1,
     .err = Prefix("Error: --settings-json: invalid JSON: "),
     .requests = {kAccountRead}},
    {.name = "SettingsLatitudeOutOfRange",
     .args = Create({"--type", "kiosk", "--title", "T", "--lang", "en", "--settings-json",
                     R"({"lat": 95})"}),
     .status = 1,
     .err = Exact("Error: lat must be between -90 and 90; got 95\n")},
    {.name = "SettingsGeofenceLongitudeOutOfRange",
     .args = Create({"--type", "kiosk", "--title", "T", "--lang", "en", "--settings-json",
                     R"({"geofence_lng": -180.5})"}),
     .status = 1,
     .err = Exact("Error: geofence_lng must be between -180 and 180; got -180.5\n")},
};

// Runs kCreate. A missing or empty --name takes --title, a missing title takes the name, and a
// missing or empty short title takes the title. So --title Visite alone sends all three as
// "Visite". Without --lang, an account read goes before the POST and its language keys the texts.
// A 404 there falls back to "en"; a 500 fails with only that read sent. --primary-language sets
// only primary_language. --quiet prints the bare record, without the data and meta wrapper of
// --json.
class ScreensCreate : public ::testing::TestWithParam<CommandCase> {};
TEST_P(ScreensCreate, Run) { RunCommandCase(GetParam()); }
// The refusal cases are listed in the order their checks run, and several give two bad inputs so
// only the earlier check may report. The order is: type (required, then an exact lower-case
// value), header layout, the image type, layout and scrolling values, the panorama, web and kiosk
// restrictions, primary language, name or title, the web content restriction, and the page type
// allowed for the screen type. Then come the ZIP, URL and HTML requirements, then the settings
// JSON and its lat/lng ranges, after the account read.
INSTANTIATE_TEST_SUITE_P(Cases, ScreensCreate, ::testing::ValuesIn(kCreate), CaseName());

// ---- update ----

constexpr const char* kOneScreen =
    R"({"seed": {"/api/public/screens": [{"id": 42, "name": "Old", "type": "story"}]}})";

// Unlike create, update sends empty texts as given: header_layout "", page_type "", scrolling ""
// and short_title {"fr":""}. An empty --name under no --lang still reads the account first. Ids of
// 0 or below clear to null, and --settings-json "" sends null. As the screen's type is unknown,
// variant flags pass on any screen, and --page-type is checked against all five page types. A
// given --url or --html satisfies its page type even when empty.
const CommandCase kUpdate[] = {
    {.name = "NameWarnsAboutLang",
     .args = Update({"--name", "New", "--lang", "fr"}),
     .script = kOneScreen,
     .out = Exact("id:        42\n"
                  "name:      New\n"
                  "position:  1\n"
                  "type:      story\n"),
     .err = Exact(kNameWarning),
     .requests = {kPatch + R"({"name":"New"})"}},
    {.name = "EmptyNameUnderAccountLanguage",
     .args = Update({"--name", "", "--jq", ".name"}),
     .script = kOneScreen,
     .out = Exact("\"\"\n"),
     .requests = {kAccountRead, kPatch + R"({"name":""})"}},
    {.name = "TranslatedTextsAlsoEmpty",
     .args = Update({"--title", "Promenade", "--short-title", "", "--lang", "fr", "--quiet"}),
     .script = kOneScreen,
     .out = Exact("{\n"
                  "  \"id\": 42,\n"
                  "  \"name\": \"Old\",\n"
                  "  \"position\": 1,\n"
                  "  \"short_title\": {\n"
                  "    \"fr\": \"\"\n"
                  "  },\n"
                  "  \"title\": {\n"
                  "    \"fr\": \"Promenade\"\n"
                  "  },\n"
                  "  \"type\": \"story\"\n"
                  "}\n"),
     .requests = {kPatch + R"({"short_title":{"fr":""},"title":{"fr":"Promenade"}})"}},
    {.name = "HeaderLayoutAndPrimaryLanguage",
     .args = Update({"--header-layout", "", "--primary-language", "fr", "--lang", "en", "--jq",
                     ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"header_layout":"","primary_language":"fr"})"}},
    {.name = "ReferencesClear",
     .args = Update({"--cover-image-media-item-id", "0", "--logo-media-item-id", "-5",
                     "--cover-image-grid-media-item-id", "3", "--cover-image-wide-media-item-id",
                     "4", "--background-image-media-item-id", "0", "--webpackage-media-item-id",
                     "6", "--lang", "en", "--jq", ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"background_image_media_item_id":null,)"
                           R"("cover_image_grid_media_item_id":3,"cover_image_media_item_id":null,)"
                           R"("cover_image_wide_media_item_id":4,"logo_media_item_id":null,)"
                           R"("webpackage_media_item_id":6})"}},
    // Given is enough on update: an empty --html satisfies --page-type HTML.
    {.name = "PageTypeHTMLWithEmptyHTML",
     .args = Update({"--page-type", "html", "--html", "", "--lang", "en", "--jq", ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"html":{"en":""},"page_type":"HTML"})"}},
    {.name = "PageTypeURLWithEmptyURL",
     .args = Update({"--page-type", "URL", "--url", "", "--css", "a{}", "--lang", "en", "--jq",
                     ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"css":{"en":"a{}"},"page_type":"URL","url":{"en":""}})"}},
    // Update does not know the screen's type: every page type of every screen type passes.
    {.name = "PageTypeNAOnAnyScreen",
     .args = Update({"--page-type", "na", "--lang", "en", "--jq", ".page_type"}),
     .script = kOneScreen,
     .out = Exact("\"NA\"\n"),
     .requests = {kPatch + R"({"page_type":"NA"})"}},
    {.name = "EmptyPageTypeSent",
     .args = Update({"--page-type", "", "--lang", "en", "--jq", ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"page_type":""})"}},
    {.name = "ZipWithBundle",
     .args = Update({"--page-type", "Zip", "--webpackage-media-item-id", "0", "--lang", "en",
                     "--jq", ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"page_type":"ZIP","webpackage_media_item_id":null})"}},
    {.name = "VariantFlagsOnAnyScreen",
     .args = Update({"--layout", "web", "--image-type", "panorama", "--kiosk-id", "2",
                     "--use-default-os-web-view", "--lang", "en", "--jq", ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"image_type":"panorama","kiosk_id":2,"layout":"web",)"
                           R"("use_default_os_web_view":true})"}},
    {.name = "VariantReferencesClear",
     .args = Update({"--panorama-media-item-id", "0", "--kiosk-id", "-1", "--map-id", "0",
                     "--settings-json", "", "--scrolling", "", "--lang", "en", "--jq", ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"kiosk_id":null,"map_id":null,"panorama_media_item_id":null,)"
                           R"("scrolling":"","settings":null})"}},
    {.name = "DirectoryDescriptionsAndHTMLFromStdin",
     .args = Update({"--trovik-directory-full-description", "F", "--html", "@-", "--lang", "es",
                     "--jq", ".id"}),
     .script = kOneScreen,
     .out = Exact("42\n"),
     .requests = {kPatch + R"({"html":{"es":"\u003cb\u003ex\u003c/b\u003e"},)"
                           R"("trovik_directory_full_description":{"es":"F"}})"},
     .stdin_data = "<b>x</b>"},

    // ---- the checks, in their fixed order; nothing is sent ----
    {.name = "NothingToUpdateAfterLanguage",
     .args = Update({}),
     .script = kOneScreen,
     .status = 1,
     .err = Exact(kNoFields),
     .requests = {kAccountRead}},
    {.name = "RootFlagsDoNotCount",
     .args = Update({"--lang", "en", "--json", "--debug=false"}),
     .status = 1,
     .err = Exact("{\"error\":\"no fields to update; pass at least one flag (e.g. --name)\"}\n")},
    {.name = "HeaderLayoutFirst",
     .args = Update({"--scrolling", "x", "--header-layout", "big"}),
     .status = 1,
     .err = Exact("Error: invalid header layout \"big\" (valid: none, image, image_and_title, "
                  "short, tall)\n")},
    {.name = "ImageTypeValue",
     .args = Update({"--image-type", "round"}),
     .status = 1,
     .err = Exact("Error: invalid image type \"round\" (valid: panorama, flat)\n")},
    {.name = "LayoutBeforeScrolling",
     .args = Update({"--scrolling", "x", "--layout", "y"}),
     .status = 1,
     .err = Exact("Error: invalid layout \"y\" (valid: hotspots, web, canvas, map)\n")},
    // Not the name order: --page-type would sort before --primary-language.
    {.name = "PrimaryLanguageBeforePageType",
     .args = Update({"--page-type", "bogus", "--primary-language", "xx"}),
     .status = 1,
     .err = Prefix("Error: unsupported language \"xx\"")},
    {.name = "VariantBeforePrimaryLanguage",
     .args = Update({"--primary-language", "xx", "--scrolling", "diagonal"}),
     .status = 1,
     .err = Exact("Error: invalid scrolling \"diagonal\" (valid: none, vertical, horizontal, "
                  "zoomable)\n")},
    {.name = "PageTypeAgainstAllTypes",
     .args = Update({"--page-type", "bogus"}),
     .status = 1,
     .err = Exact("Error: invalid page type \"BOGUS\" (valid: URL, HTML, ZIP, NA, UNITY)\n")},
    {.name = "ZipNeedsBundle",
     .args = Update({"--page-type", "zip", "--url", "u"}),
     .status = 1,
     .err = Exact(kZipNeedsBundle)},
    {.name = "URLNeedsURL",
     .args = Update({"--page-type", "URL", "--html", "h"}),
     .status = 1,
     .err = Exact("Error: --page-type URL requires --url\n")},
    {.name = "HTMLNeedsHTML",
     .args = Update({"--page-type", "HTML", "--css", "c"}),
     .status = 1,
     .err = Exact(kHTMLNeedsHTML)},
    {.name = "SettingsInvalidJSON",
     .args = Update({"--settings-json", "nope", "--lang", "en"}),
     .status = 1,
     .err = Prefix("Error: --settings-json: invalid JSON: ")},
    {.name = "SettingsLongitudeOutOfRange",
     .args = Update({"--settings-json", R"({"lng": 200})", "--lang", "en"}),
     .status = 1,
     .err = Exact("Error: lng must be between -180 and 180; got 200\n")},
    {.name = "DotDotIDRefused",
     .args = {"screens", "update", "..", "--name", "N", "--lang", "en"},
     .status = 1,
     .err = Exact(kNameWarning + "Error: invalid id \"..\": an id cannot be empty, \".\" or "
                                 "\"..\"\n")},
    {.name = "NoID",
     .args = {"screens", "update", "--name", "N"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "NoTypeFlag",
     .args = Update({"--type", "web"}),
     .status = 2,
     .err = Exact("Error: unknown flag: --type\n")},
};

// Runs kUpdate. Its refusal cases follow the order their checks run: header layout, image type,
// layout, then scrolling. Primary language comes next, before page type and so not in flag-name
// order. Then come page type, the ZIP, URL and HTML requirements, and the settings JSON and its
// range. kNameWarning is printed before a ".." id is refused, and a missing id or a --type flag is
// a usage error with exit 2.
class ScreensUpdate : public ::testing::TestWithParam<CommandCase> {};
// Same runner as the other tables; update cases that carry kOneScreen expect the fake to return
// the seeded screen merged with the sent fields, e.g. name "Old" kept beside the new titles.
TEST_P(ScreensUpdate, Run) { RunCommandCase(GetParam()); }
// As with the other tables, the names must be unique within kUpdate; some repeat names used in
// kCreate (ZipNeedsBundle, URLNeedsURL), which is allowed because they belong to a different
// fixture.
INSTANTIATE_TEST_SUITE_P(Cases, ScreensUpdate, ::testing::ValuesIn(kUpdate), CaseName());

// ---- completion ----

const std::string kNoFiles = ":4\n";
// The stderr note every completion case expects; kNoFiles just above is the directive line that
// ends stdout after the candidates.
const std::string kNoFilesNote = "Completion ended with directive: ShellCompDirectiveNoFileComp\n";

// The hidden __complete command with an empty last word lists a flag's allowed values one per
// line. The lists are in the same order as the matching "invalid ..." errors, e.g. story, web,
// panorama, ar, kiosk. Create and update offer the same lists. The page type list has all five
// values, though each screen type accepts only four on create.
const CommandCase kCompletion[] = {
    {.name = "CreateType",
     .args = {"__complete", "screens", "create", "--type", ""},
     .out = Exact("story\nweb\npanorama\nar\nkiosk\n" + kNoFiles),
     .err = Exact(kNoFilesNote)},
    {.name = "UpdateHeaderLayout",
     .args = {"__complete", "screens", "update", "42", "--header-layout", ""},
     .out = Exact("none\nimage\nimage_and_title\nshort\ntall\n" + kNoFiles),
     .err = Exact(kNoFilesNote)},
    {.name = "CreatePageType",
     .args = {"__complete", "screens", "create", "--page-type", ""},
     .out = Exact("URL\nHTML\nZIP\nNA\nUNITY\n" + kNoFiles),
     .err = Exact(kNoFilesNote)},
    {.name = "UpdateImageType",
     .args = {"__complete", "screens", "update", "42", "--image-type", ""},
     .out = Exact("panorama\nflat\n" + kNoFiles),
     .err = Exact(kNoFilesNote)},
    {.name = "CreateLayout",
     .args = {"__complete", "screens", "create", "--layout", ""},
     .out = Exact("hotspots\nweb\ncanvas\nmap\n" + kNoFiles),
     .err = Exact(kNoFilesNote)},
    {.name = "CreateScrolling",
     .args = {"__complete", "screens", "create", "--scrolling", ""},
     .out = Exact("none\nvertical\nhorizontal\nzoomable\n" + kNoFiles),
     .err = Exact(kNoFilesNote)},
};

// A separate fixture for completion so these names cannot clash with create or update cases of the
// same subject.
class ScreensCompletion : public ::testing::TestWithParam<CommandCase> {};
// Completion cases give no script and expect no requests, so they run through the same
// RunCommandCase path with only output compared.
TEST_P(ScreensCompletion, Run) { RunCommandCase(GetParam()); }
// Names come from the case names, so each completion case needs its own name, as in the other
// tables.
INSTANTIATE_TEST_SUITE_P(Cases, ScreensCompletion, ::testing::ValuesIn(kCompletion), CaseName());

// ---- help ----

const std::vector<std::pair<std::string, std::string>> kListFlags = {
    {"--page int", "Page number"},
    {"--per-page int", "Results per page"},
    {"--q string", "Search query"},
    {"--sort-field string", "Field to sort by (one of: id, name, created_at, updated_at)"},
    {"--sort-direction string", "Sort direction (asc / desc)"},
};

// Shared by the create and update help cases, so both commands must print this exact text; the
// values it lists match the header layout error and its completion list.
constexpr const char* kHeaderLayoutHelp =
    "Header layout (one of: none, image, image_and_title, short, tall). Drives what's rendered "
    "above the first section; use instead of a redundant single_media section at the top.";
// Shared by create and update; "Translatable (--lang)" matches the bodies, which key url under the
// content language, as {"fr": ...} in WebURL.
constexpr const char* kURLHelp = "External website URL (--page-type URL). Translatable (--lang).";
// Shared by create and update. The @- form is exercised by KioskHTMLWithCSSFromStdin and
// DirectoryDescriptionsAndHTMLFromStdin, which feed the value through stdin_data.
constexpr const char* kHTMLHelp =
    "Inline HTML body (--page-type HTML). Accepts @file to inline a file (e.g. --html "
    "@page.html), or @- for stdin. Translatable (--lang).";
// Shared by create and update, and paired with --html under --page-type HTML; --css alone never
// satisfies that page type.
constexpr const char* kCSSHelp =
    "Inline CSS paired with --html (--page-type HTML). Accepts @file (e.g. --css @styles.css) or "
    "@- for stdin. Translatable (--lang).";

// The variant flags, the same on create and update.
const std::vector<std::pair<std::string, std::string>> kVariantFlags = {
    {"--trovik-directory-full-description string",
     "TROVIK directory listing full description (translatable; respects --lang)."},
    {"--trovik-directory-short-description string",
     "TROVIK directory listing short description (translatable; respects --lang)."},
    {"--image-type string", "Panorama image type (--type panorama; one of: panorama, flat)."},
    {"--panorama-media-item-id int",
     "Panorama image media item ID (--type panorama; on update, pass 0 to clear)."},
    {"--use-default-os-web-view",
     "Use the default OS web view instead of the in-app browser (--type web)."},
    {"--layout string", "Kiosk screen layout (--type kiosk; one of: hotspots, web, canvas, map)."},
    {"--scrolling string",
     "Kiosk screen scrolling mode (--type kiosk; one of: none, vertical, horizontal, zoomable)."},
    {"--kiosk-id int",
     "Kiosk ID the screen belongs to (--type kiosk; on update, pass 0 to clear)."},
    {"--map-id int",
     "Map ID backing a kiosk map screen (--type kiosk; on update, pass 0 to clear)."},
    {"--settings-json string",
     "Kiosk screen settings as a JSON object (--type kiosk; KioskSettings)."},
};

// Takes a command's own flag entries by value and appends the ten kVariantFlags entries after
// them. So the create and update help cases both expect the variant flags, with the same text,
// after their own flags.
std::vector<std::pair<std::string, std::string>> WithVariants(
    std::vector<std::pair<std::string, std::string>> flags) {
  flags.insert(flags.end(), kVariantFlags.begin(), kVariantFlags.end());
  return flags;
}

// One entry for the group and for each subcommand. use and short_help give the usage line and
// one-line summary, flags gives the expected flag lines with their help text, and contains gives
// strings that must appear, mostly examples. The short helps match the group's Available Commands
// block, which also lists sections, a subcommand with no entry here.
const HelpCase kHelp[] = {
    {.args = {"screens"},
     .use = "trovik screens [flags]",
     .short_help = "Manage screens",
     .contains = {"Available Commands:\n"
                  "  list        List screens\n"
                  "  get         Get a screen by ID\n"
                  "  create      Create a new screen\n"
                  "  update      Update a screen\n"
                  "  delete      Delete a screen (or just one of its translation locales)\n"
                  "  appears-in  Show every place this screen is referenced\n"
                  "  sections    Manage story sections\n",
                  "trovik screens list\n", "trovik screens create --type story"}},
    {.args = {"screens", "list"},
     .use = "trovik screens list [flags]",
     .short_help = "List screens",
     .flags = kListFlags,
     .contains = {"--sort-field updated_at --sort-direction desc", "--page 2 --per-page 25",
                  "--quiet | jq"}},
    {.args = {"screens", "get"},
     .use = "trovik screens get <id> [flags]",
     .short_help = "Get a screen by ID",
     .contains = {"trovik screens get 42 --json"}},
    {.args = {"screens", "create"},
     .use = "trovik screens create [flags]",
     .short_help = "Create a new screen",
     .flags = WithVariants({
         {"--name string",
          "Screen name (defaults to --title if omitted; plain label, not a slug)"},
         {"--type string", "Screen type (required; one of: story, web, panorama, ar, kiosk)"},
         {"--title string", "Screen title (defaults to --name if omitted)"},
         {"--short-title string", "Screen short title (defaults to --title if omitted)"},
         {"--header-layout string", kHeaderLayoutHelp},
         {"--primary-language string",
          "Primary language for the new screen (defaults to --lang, which itself defaults to "
          "the account's 'settings.default_content_language'). Drives which locale required "
          "translated fields are validated against on the server."},
         {"--cover-image-media-item-id int",
          "Cover image media item ID (the default list, feed and tile image). Same flag is "
          "available on 'screens update'; setting it at create time saves a follow-up update."},
         {"--cover-image-grid-media-item-id int",
          "Grid cover image media item ID (square layout). Same flag is available on 'screens "
          "update'."},
         {"--cover-image-wide-media-item-id int",
          "Wide cover image media item ID (landscape layout). Same flag is available on "
          "'screens update'."},
         {"--background-image-media-item-id int",
          "Background image media item ID. Same flag is available on 'screens update'."},
         {"--logo-media-item-id int",
          "Logo media item ID. Same flag is available on 'screens update'."},
         {"--page-type string",
          "Page type for --type web / kiosk / ar screens. web & kiosk: URL, HTML, ZIP, NA; ar: "
          "URL, HTML, ZIP, UNITY (NA = no page behaviour; UNITY = a Unity bundle, ar only). URL "
          "= external site (needs --url); HTML = inline markup (--html/--css); ZIP = uploaded "
          "web bundle (needs --webpackage-media-item-id)."},
         {"--webpackage-media-item-id int",
          "Webpackage media item ID to serve (--page-type ZIP). Upload it with 'trovik media "
          "create --type webpackage --file bundle.zip' — the zip must have index.html at its "
          "root."},
         {"--url string", kURLHelp},
         {"--html string", kHTMLHelp},
         {"--css string", kCSSHelp},
     }),
     .contains = {"--lang fr", "--page-type ZIP --webpackage-media-item-id 123",
                  "media create --type webpackage", "--page-type URL --url"}},
    {.args = {"screens", "update"},
     .use = "trovik screens update <id> [flags]",
     .short_help = "Update a screen",
     .flags = WithVariants({
         {"--name string", "New screen name"},
         {"--title string", "New screen title"},
         {"--short-title string", "New screen short title"},
         {"--header-layout string", kHeaderLayoutHelp},
         {"--primary-language string",
          "Change the primary language (e.g. en, fr; see 'trovik config languages'). Existing "
          "translation records are preserved."},
         {"--cover-image-media-item-id int", "Cover image media item ID (pass 0 to clear)"},
         {"--cover-image-grid-media-item-id int",
          "Grid cover image media item ID (pass 0 to clear)"},
         {"--cover-image-wide-media-item-id int",
          "Wide cover image media item ID (pass 0 to clear)"},
         {"--background-image-media-item-id int",
          "Background image media item ID (pass 0 to clear)"},
         {"--logo-media-item-id int", "Logo media item ID (pass 0 to clear)"},
         {"--page-type string",
          "Page type (web/kiosk/ar screens). web & kiosk: URL, HTML, ZIP, NA; ar: URL, HTML, ZIP, "
          "UNITY (UNITY = Unity bundle, ar only). URL = external site (--url); HTML = inline "
          "markup (--html/--css); ZIP = uploaded web bundle (--webpackage-media-item-id)."},
         {"--webpackage-media-item-id int",
          "Webpackage media item ID to serve (--page-type ZIP). Upload it with 'trovik media "
          "create --type webpackage --file bundle.zip' — index.html must be at the zip root. "
          "Pass 0 to clear."},
         {"--url string", kURLHelp},
         {"--html string", kHTMLHelp},
         {"--css string", kCSSHelp},
     }),
     .contains = {"--header-layout image_and_title", "--primary-language"}},
    {.args = {"screens", "delete"},
     .use = "trovik screens delete <id> [flags]",
     .short_help = "Delete a screen (or just one of its translation locales)",
     .contains = {"trovik screens delete 42 --lang fr"}},
    {.args = {"screens", "appears-in"},
     .use = "trovik screens appears-in <id> [flags]",
     .short_help = "Show every place this screen is referenced",
     .contains = {"trovik screens appears-in 42 --jq '.collections'"}},
};

// A separate fixture for help, since its cases are HelpCase values rather than CommandCase values.
class ScreensHelp : public ::testing::TestWithParam<HelpCase> {};
// Each help case is handed whole to RunHelpCase; the fixture holds no state.
TEST_P(ScreensHelp, Run) { RunHelpCase(GetParam()); }
// HelpCaseName names the tests, since HelpCase entries carry no .name field, unlike CommandCase.
INSTANTIATE_TEST_SUITE_P(Cases, ScreensHelp, ::testing::ValuesIn(kHelp), HelpCaseName());

}  // namespace screens_cases
}  // namespace
}  // namespace trovik::testing
