// `trovik badge-groups` end to end: list, get, create, update, delete and the aggregated
// appears-in (with a warning line per skipped lookup) against the fake platform.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace badge_groups_cases {

// Two groups, and an account filing text under French by default.
constexpr const char* kSeeded = R"({
  "account": {"id": 1, "name": "Acme", "settings": {"default_content_language": "fr"}},
  "seed": {"/api/public/badge_groups": [
    {"id": 42, "name": "Explorer", "track_progress": true,
     "title": {"en": "Explorer", "fr": "Explorateur"}},
    {"id": 43, "name": "Foodie", "track_progress": false, "title": {"en": "Foodie"}}
  ]}})";

// In every create case the body has name, primary_language, short_title and title. A title alone
// fills name and short_title from it, and a name alone fills title while an explicit --short-title
// is kept. primary_language comes from --primary-language, else from --lang, else from the
// account's fr read through kAccountRead. With --lang fr and --primary-language de, the texts go
// under fr while primary_language is de. A blank name is sent exactly as typed, together with a
// warning on stderr.
const std::string kCreate = "POST /api/public/badge_groups ";
// An update body carries only the flags passed. --badge-group-media-item-id 0 or -3 is sent as
// null, but 7 is sent as 7. An empty --primary-language is sent as "", and an empty --short-title
// becomes {"fr":""}. A --name without --lang still reads the account before the PATCH. A blank
// name fails only after that read, and an unsupported --primary-language is reported before the
// blank name with no request at all.
const std::string kUpdate42 = "PATCH /api/public/badge_groups/42 ";

// --page 0 is left out of the query, parameters come in alphabetical order, the space in q becomes
// +, and desc is sent as DESC. With --json the list keeps meta beside data, here page 2 of 2 at
// one item per page, which gives group 43. On get, --lang fr with --jq .title yields just the fr
// text, while human get prints the whole title map. An id containing a slash is escaped to %2F
// inside one path segment, so the platform answers 404. A bare badge-groups prints its help on
// stdout.
const CommandCase kListGetDelete[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"badge-groups", "list"},
     .script = kSeeded,
     .out = Exact("ID  NAME      TRACK_PROGRESS\n"
                  "42  Explorer  true\n"
                  "43  Foodie    false\n"),
     .requests = {"GET /api/public/badge_groups"}},
    {.name = "ListQueryFromEveryFlag",
     .args = {"badge-groups", "list", "--sort-direction", "desc", "--page", "0", "--per-page",
              "5", "--q", "old town", "--sort-field", "updated_at"},
     .out = Exact("ID  NAME  TRACK_PROGRESS\n"),
     .requests = {"GET /api/public/badge_groups?per_page=5&q=old+town&sort_direction=DESC&"
                  "sort_field=updated_at"}},
    {.name = "ListJSONKeepsMeta",
     .args = {"badge-groups", "list", "--json", "--page", "2", "--per-page", "1"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 43,\n"
                  "      \"name\": \"Foodie\",\n"
                  "      \"position\": 2,\n"
                  "      \"title\": {\n"
                  "        \"en\": \"Foodie\"\n"
                  "      },\n"
                  "      \"track_progress\": false\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": {\n"
                  "    \"page\": 2,\n"
                  "    \"pages\": 2,\n"
                  "    \"per_page\": 1,\n"
                  "    \"count\": 2\n"
                  "  }\n"
                  "}\n"),
     .requests = {"GET /api/public/badge_groups?page=2&per_page=1"}},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"badge-groups", "get", "43"},
     .script = kSeeded,
     .out = Exact("id:              43\n"
                  "name:            Foodie\n"
                  "position:        2\n"
                  "track_progress:  false\n"
                  "title:\n"
                  "  en: Foodie\n"),
     .requests = {"GET /api/public/badge_groups/43"}},
    {.name = "GetJQPlucked",
     .args = {"badge-groups", "get", "42", "--lang", "fr", "--jq", ".title"},
     .script = kSeeded,
     .out = Exact("\"Explorateur\"\n"),
     .requests = {"GET /api/public/badge_groups/42"}},
    {.name = "GetIDFillsOneSegment",
     .args = {"badge-groups", "get", "4/2"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"GET /api/public/badge_groups/4%2F2"}},
    {.name = "GetNoID",
     .args = {"badge-groups", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- delete ----
    {.name = "DeleteTwoIDs",
     .args = {"badge-groups", "delete", "42", "43"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"badge-groups"},
     .out = Prefix("Manage badge groups.\n\nBadges form a two-level hierarchy")},
};

// The fixture is shared by two instantiations, Cases and Deletes, which draw on different case
// lists.
class BadgeGroupsListGetDelete : public ::testing::TestWithParam<CommandCase> {};
// Each parameter runs through one RunCommandCase call, so both instantiations are checked in the
// same way.
TEST_P(BadgeGroupsListGetDelete, Run) { RunCommandCase(GetParam()); }
// The Cases prefix covers list, get, the argument-count check of delete (one id only, so two ids
// give status 2) and the bare group's help.
INSTANTIATE_TEST_SUITE_P(Cases, BadgeGroupsListGetDelete, ::testing::ValuesIn(kListGetDelete),
                         CaseName());
// The Deletes instantiation takes its cases from LanguageDeleteCases, given the command words, the
// id 42, the group's path and kSeeded. Its own prefix keeps these test names apart from those
// under Cases, even where a generated name would match.
INSTANTIATE_TEST_SUITE_P(Deletes, BadgeGroupsListGetDelete,
                         ::testing::ValuesIn(LanguageDeleteCases(
                             {"badge-groups", "delete"}, "42",
                             "/api/public/badge_groups/42", kSeeded)),
                         CaseName());

// ---- create and update ----

const CommandCase kCreateUpdate[] = {
    // ---- create: bodies ----
    {.name = "CreateTitleOnlyFillsTheRestUnderAccountLanguage",
     .args = {"badge-groups", "create", "--title", "Explorer", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"id\": 1,\n"
                  "  \"name\": \"Explorer\",\n"
                  "  \"position\": 3,\n"
                  "  \"primary_language\": \"fr\",\n"
                  "  \"short_title\": {\n"
                  "    \"fr\": \"Explorer\"\n"
                  "  },\n"
                  "  \"title\": {\n"
                  "    \"fr\": \"Explorer\"\n"
                  "  }\n"
                  "}\n"),
     .requests = {kAccountRead,
                  kCreate + R"({"name":"Explorer","primary_language":"fr",)"
                            R"("short_title":{"fr":"Explorer"},"title":{"fr":"Explorer"}})"}},
    {.name = "CreateNameWithOwnShortTitle",
     .args = {"badge-groups", "create", "--name", "A", "--short-title", "S", "--lang", "en",
              "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + R"({"name":"A","primary_language":"en","short_title":{"en":"S"},)"
                            R"("title":{"en":"A"}})"}},
    {.name = "CreateEveryFlag",
     .args = {"badge-groups", "create", "--name", "n", "--title", "T", "--lang", "fr",
              "--primary-language", "de", "--badge-group-media-item-id", "12",
              "--track-progress", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + R"({"badge_group_media_item_id":12,"name":"n",)"
                            R"("primary_language":"de","short_title":{"fr":"T"},)"
                            R"("title":{"fr":"T"},"track_progress":true})"}},
    {.name = "CreateClearedCoverAndProgressOff",
     .args = {"badge-groups", "create", "--title", "T", "--lang", "en",
              "--badge-group-media-item-id", "0", "--track-progress=false", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + R"({"badge_group_media_item_id":null,"name":"T",)"
                            R"("primary_language":"en","short_title":{"en":"T"},)"
                            R"("title":{"en":"T"},"track_progress":false})"}},
    {.name = "CreateBlankNameIsSentAsTyped",
     .args = {"badge-groups", "create", "--name", "   ", "--lang", "en", "--jq", ".id"},
     .out = Exact("1\n"),
     .err = Prefix("warning: --name is a flat, non-translatable field"),
     .requests = {kCreate + R"({"name":"   ","primary_language":"en","short_title":{"en":"   "},)"
                            R"("title":{"en":"   "}})"}},
    {.name = "CreateHuman",
     .args = {"badge-groups", "create", "--title", "Explorer", "--lang", "en"},
     .out = Exact("id:                1\n"
                  "name:              Explorer\n"
                  "position:          1\n"
                  "primary_language:  en\n"
                  "short_title:\n"
                  "  en: Explorer\n"
                  "title:\n"
                  "  en: Explorer\n"),
     .requests = {kCreate + R"({"name":"Explorer","primary_language":"en",)"
                            R"("short_title":{"en":"Explorer"},"title":{"en":"Explorer"}})"}},

    // ---- create: checks, in order; nothing is sent ----
    {.name = "CreateBadPrimaryLanguageBeforeTheNameRule",
     .args = {"badge-groups", "create", "--primary-language", "xx"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"xx\".")},
    {.name = "CreateWithoutNameOrTitle",
     .args = {"badge-groups", "create", "--short-title", "S", "--track-progress"},
     .status = 1,
     .err = Exact("Error: either --name or --title is required\n")},
    {.name = "CreateWithoutNameOrTitleJSON",
     .args = {"badge-groups", "create", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"either --name or --title is required\"}\n")},

    // ---- update ----
    {.name = "UpdateNameAsksTheLanguageFirstAndSendsItUntrimmed",
     .args = {"badge-groups", "update", "42", "--name", " City Explorer ", "--jq", ".name"},
     .script = kSeeded,
     .out = Exact("\" City Explorer \"\n"),
     .requests = {kAccountRead, kUpdate42 + R"({"name":" City Explorer "})"}},
    {.name = "UpdateEveryFlag",
     .args = {"badge-groups", "update", "42", "--lang", "fr", "--title", "Explorateur",
              "--short-title", "", "--primary-language", "", "--badge-group-media-item-id",
              "-3", "--track-progress=false", "--name", "E", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("42\n"),
     .requests = {kUpdate42 + R"({"badge_group_media_item_id":null,"name":"E",)"
                              R"("primary_language":"","short_title":{"fr":""},)"
                              R"("title":{"fr":"Explorateur"},"track_progress":false})"}},
    {.name = "UpdateCoverImage",
     .args = {"badge-groups", "update", "42", "--badge-group-media-item-id", "7", "--quiet",
              "--lang", "en"},
     .script = R"({"seed": {"/api/public/badge_groups": [{"id": 42, "name": "E"}]}})",
     .out = Exact("{\n  \"badge_group_media_item_id\": 7,\n  \"id\": 42,\n  \"name\": \"E\",\n"
                  "  \"position\": 1\n}\n"),
     .requests = {kUpdate42 + R"({"badge_group_media_item_id":7})"}},
    {.name = "UpdateBlankNameAfterTheLanguage",
     .args = {"badge-groups", "update", "42", "--name", " \t "},
     .script = kSeeded,
     .status = 1,
     .err = Exact("Error: --name must not be empty\n"),
     .requests = {kAccountRead}},
    {.name = "UpdateBadPrimaryLanguage",
     .args = {"badge-groups", "update", "42", "--primary-language", "klingon", "--name", ""},
     .status = 1,
     .err = Prefix("Error: unsupported language \"klingon\".")},
    {.name = "UpdateOnlyRootFlags",
     .args = {"badge-groups", "update", "42", "--lang", "fr", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields to update; pass at least one flag (e.g. --name)\"}\n")},
    {.name = "UpdateNoID",
     .args = {"badge-groups", "update", "--name", "x"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
};

// Create and update have their own fixture, so their test names group apart from the list, get and
// delete tests.
class BadgeGroupsCreateUpdate : public ::testing::TestWithParam<CommandCase> {};
// Each row of kCreateUpdate holds the exact body or error text it expects and runs through one
// RunCommandCase call.
TEST_P(BadgeGroupsCreateUpdate, Run) { RunCommandCase(GetParam()); }
// Failed checks in these rows exit with status 1, while the missing-id row is a usage error with
// status 2.
INSTANTIATE_TEST_SUITE_P(Cases, BadgeGroupsCreateUpdate, ::testing::ValuesIn(kCreateUpdate),
                         CaseName());

// ---- appears-in: the group's where-used with its badges' folded in ----

// Group 42 names screen 1; its badges 7 and 8 are listed over two pages. Badge 7 names screen 1
// again (dropped: the group's copy stays) and screen 2; badge 8's lookup fails.
constexpr const char* kWhereUsed = R"({"routes": [
  {"method": "GET", "path": "/api/public/badge_groups/42/appears_in",
   "reply": {"json": {"collections": [{"id": 5, "name": "Tour"}],
                      "screens": [{"id": 1, "name": "Home"}]}}},
  {"method": "GET", "path": "/api/public/badge_groups/42/badges?page=1",
   "reply": {"json": {"badges": [{"id": 7}],
                      "meta": {"page": 1, "pages": 2, "per_page": 1, "count": 2}}}},
  {"method": "GET", "path": "/api/public/badge_groups/42/badges?page=2",
   "reply": {"json": {"badges": [{"id": 8}],
                      "meta": {"page": 2, "pages": 2, "per_page": 1, "count": 2}}}},
  {"method": "GET", "path": "/api/public/badge_groups/42/badges/7/appears_in",
   "reply": {"json": {"screens": [{"id": 1, "name": "Home again"}, {"id": 2, "name": "Trail"}]}}},
  {"method": "GET", "path": "/api/public/badge_groups/42/badges/8/appears_in",
   "reply": {"status": 500, "json": {"errors": [{"code": 500, "message": "boom"}]}}}
]})";

// The listing order is fixed: first the group's own appears_in, then the badge listing page by
// page from ?page=1 until meta.pages is reached, then each badge's appears_in in listing order.
// Badge 8 is still requested even though its reply is a 500.
const std::vector<std::string> kWhereUsedRequests = {
    "GET /api/public/badge_groups/42/appears_in",
    "GET /api/public/badge_groups/42/badges?page=1",
    "GET /api/public/badge_groups/42/badges?page=2",
    "GET /api/public/badge_groups/42/badges/7/appears_in",
    "GET /api/public/badge_groups/42/badges/8/appears_in"};

// A failed badge lookup only warns on stderr; the command still exits 0 and prints the merged
// result. Here collection 5 and screen 1 come from the group, badge 7's own copy of screen 1
// ("Home again") is dropped, and screen 2 is added.
const std::string kBadge8Skipped =
    "warning: skipped badge 8, whose references could not be read: API error 500: boom\n";

// If the badge listing itself fails, the group's own reply is printed with one warning, and no
// badge lookups follow. With nothing failing, no warning appears and the quiet output is the
// merged object, here {"screens": null}. A failure of the group's own lookup is fatal: status 1,
// and nothing after the first request.
const CommandCase kAppearsIn[] = {
    {.name = "MergedHumanWarnsOfTheFailedBadge",
     .args = {"badge-groups", "appears-in", "42"},
     .script = kWhereUsed,
     .out = Exact("collections:\n"
                  "  - id: 5\n"
                  "    name: Tour\n"
                  "screens:\n"
                  "  - id: 1\n"
                  "    name: Home\n"
                  "  - id: 2\n"
                  "    name: Trail\n"),
     .err = Exact(kBadge8Skipped),
     .requests = kWhereUsedRequests},
    {.name = "MergedJSONWarnsOfTheFailedBadge",
     .args = {"badge-groups", "appears-in", "42", "--json"},
     .script = kWhereUsed,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"collections\": [\n"
                  "      {\n"
                  "        \"id\": 5,\n"
                  "        \"name\": \"Tour\"\n"
                  "      }\n"
                  "    ],\n"
                  "    \"screens\": [\n"
                  "      {\n"
                  "        \"id\": 1,\n"
                  "        \"name\": \"Home\"\n"
                  "      },\n"
                  "      {\n"
                  "        \"id\": 2,\n"
                  "        \"name\": \"Trail\"\n"
                  "      }\n"
                  "    ]\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .err = Exact(kBadge8Skipped),
     .requests = kWhereUsedRequests},
    {.name = "FailedListingLeavesTheGroupsReplyAndWarns",
     .args = {"badge-groups", "appears-in", "42", "--jq", ".screens | length"},
     .script = R"({"routes": [
       {"method": "GET", "path": "/api/public/badge_groups/42/appears_in",
        "reply": {"json": {"screens": [{"id": 1}]}}},
       {"method": "GET", "path": "/api/public/badge_groups/42/badges",
        "reply": {"status": 503, "json": {"errors": [{"code": 503, "message": "down"}]}}}]})",
     .out = Exact("1\n"),
     .err = Exact("warning: listing the badges of badge group 42 failed, so only the group's "
                  "own references are shown: API error 503: down\n"),
     .requests = {"GET /api/public/badge_groups/42/appears_in",
                  "GET /api/public/badge_groups/42/badges?page=1"}},
    {.name = "NothingSkippedNothingWarned",
     .args = {"badge-groups", "appears-in", "42", "--quiet"},
     .script = R"({"seed": {"/api/public/badge_groups": [{"id": 42}],
                            "/api/public/badge_groups/42/badges": [{"id": 7}]}})",
     .out = Exact("{\n  \"screens\": null\n}\n"),
     .requests = {"GET /api/public/badge_groups/42/appears_in",
                  "GET /api/public/badge_groups/42/badges?page=1",
                  "GET /api/public/badge_groups/42/badges/7/appears_in"}},
    {.name = "TheGroupsOwnFailureFails",
     .args = {"badge-groups", "appears-in", "99"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"GET /api/public/badge_groups/99/appears_in"}},
    {.name = "NoID",
     .args = {"badge-groups", "appears-in"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
};

// The merging cases get their own fixture so that their names stay apart from the other
// instantiations.
class BadgeGroupsAppearsIn : public ::testing::TestWithParam<CommandCase> {};
// Each case is checked for stdout and stderr together, so the merged output and the skip warnings
// must both match.
TEST_P(BadgeGroupsAppearsIn, Run) { RunCommandCase(GetParam()); }
// The kWhereUsed rows reuse kWhereUsedRequests, because the human and JSON forms send the same
// requests.
INSTANTIATE_TEST_SUITE_P(Cases, BadgeGroupsAppearsIn, ::testing::ValuesIn(kAppearsIn),
                         CaseName());

}  // namespace badge_groups_cases
}  // namespace
}  // namespace trovik::testing
