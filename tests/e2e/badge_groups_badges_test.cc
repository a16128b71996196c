// `trovik badge-groups badges` end to end: list, get, add, update, remove (whole or one
// locale), reorder from position 0 and appears-in against the fake platform.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace badge_groups_badges_cases {

// The account files text under fr by default, and group 42 holds badges 7 (position 0, visible,
// with en and fr titles) and 8 (position 1, hidden, no title map). The ListHuman table prints both
// rows from this seed. A case that passes no --lang reads the account first (kAccountRead) and
// files copied text under fr, so AddNameOnlyUnderAccountLanguage sends title {"fr":"First Steps"}.
// A case without a script starts from an empty platform, so ListQuery prints only the header row,
// with columns as wide as their headings.
constexpr const char* kSeeded = R"({
  "account": {"id": 1, "name": "Acme", "settings": {"default_content_language": "fr"}},
  "seed": {"/api/public/badge_groups/42/badges": [
    {"id": 7, "name": "First Steps", "position": 0, "visible_on_badge_list": true,
     "title": {"en": "First Steps", "fr": "Premiers pas"}},
    {"id": 8, "name": "Old Town", "position": 1, "visible_on_badge_list": false}
  ]}})";

// --name with --lang and no translated flag: the run goes on after this warning.

const std::string kAdd = "POST /api/public/badge_groups/42/badges ";
// An expected request line is the method, the path, one space and then the exact JSON body, which
// is why kAdd and kUpdate7 end in a space and are joined to a body string. Bodies list their keys
// in alphabetical order. GET and DELETE lines carry no body and no trailing space. An update body
// holds only the fields whose flags were passed, so UpdateOnlyTitle sends just
// {"title":{"fr":"Départ"}}, and its --jq .title output shows only that fr key.
const std::string kUpdate7 = "PATCH /api/public/badge_groups/42/badges/7 ";
// Reorder numbers the badges from 0 in the order they follow the group id: reorder 42 8 7 9 sends
// 8 at 0, 7 at 1 and 9 at 2, and a single badge goes to position 0. Badge 9 is not in kSeeded, yet
// the request is still sent and "Reordered." is printed. Ids must be integers and each may appear
// once, and both failures exit with status 1. Passing the group id alone is a usage error with
// status 2.
const std::string kReorder = "POST /api/public/badge_groups/42/badges/update_positions ";

// Status 2 marks argument-count and unknown-flag errors, and status 1 marks failed flag checks and
// API errors. On add, a 0 media item or link id and an empty link type are sent as null, an empty
// translated text stays {"en":""}, -1 passes through as a position, and visible_on_badge_list
// defaults to true. Without --title, the name is copied into title under the chosen language. Add
// reports a blank name before a bad link type, and update does the reverse. A whitespace-only name
// is blank, but a non-blank name is sent untrimmed, and link types must match exactly, so screen
// fails.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"badge-groups", "badges", "list", "42"},
     .script = kSeeded,
     .out = Exact("ID  POSITION  NAME         VISIBLE_ON_BADGE_LIST\n"
                  "7   0         First Steps  true\n"
                  "8   1         Old Town     false\n"),
     .requests = {"GET /api/public/badge_groups/42/badges"}},
    {.name = "ListQuery",
     .args = {"badge-groups", "badges", "list", "42", "--q", "town", "--per-page", "10",
              "--page", "2"},
     .out = Exact("ID  POSITION  NAME  VISIBLE_ON_BADGE_LIST\n"),
     .requests = {"GET /api/public/badge_groups/42/badges?page=2&per_page=10&q=town"}},
    {.name = "ListHasNoSort",
     .args = {"badge-groups", "badges", "list", "42", "--sort-field", "name"},
     .status = 2,
     .err = Exact("Error: unknown flag: --sort-field\n")},
    {.name = "ListNeedsTheGroup",
     .args = {"badge-groups", "badges", "list"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "GetJQ",
     .args = {"badge-groups", "badges", "get", "42", "7", "--jq", ".title.en"},
     .script = kSeeded,
     .out = Exact("\"First Steps\"\n"),
     .requests = {"GET /api/public/badge_groups/42/badges/7"}},

    // ---- add ----
    {.name = "AddNameOnlyUnderAccountLanguage",
     .args = {"badge-groups", "badges", "add", "42", "--name", "First Steps", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"id\": 1,\n"
                  "  \"name\": \"First Steps\",\n"
                  "  \"position\": 3,\n"
                  "  \"title\": {\n"
                  "    \"fr\": \"First Steps\"\n"
                  "  },\n"
                  "  \"visible_on_badge_list\": true\n"
                  "}\n"),
     .requests = {kAccountRead, kAdd + R"({"name":"First Steps","title":{"fr":"First Steps"},)"
                                       R"("visible_on_badge_list":true})"}},
    {.name = "AddEveryFlag",
     .args = {"badge-groups", "badges", "add", "42", "--name", "B", "--lang", "en", "--title",
              "T", "--short-title", "S", "--subtitle", "U", "--position", "-1",
              "--visible-on-badge-list=false", "--badge-media-item-id", "0",
              "--unearned-link-type", "", "--unearned-link-id", "5", "--unearned-link-label",
              "L1", "--unearned-title", "UT", "--unearned-body", "UB", "--earned-link-type",
              "Screen", "--earned-link-id", "0", "--earned-link-label", "", "--earned-title",
              "ET", "--earned-body", "EB", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kAdd + R"({"badge_media_item_id":null,"earned_body":{"en":"EB"},)"
                         R"("earned_link_id":null,"earned_link_label":{"en":""},)"
                         R"("earned_link_type":"Screen","earned_title":{"en":"ET"},)"
                         R"("name":"B","position":-1,"short_title":{"en":"S"},)"
                         R"("subtitle":{"en":"U"},"title":{"en":"T"},"unearned_body":{"en":"UB"},)"
                         R"("unearned_link_id":5,"unearned_link_label":{"en":"L1"},)"
                         R"("unearned_link_type":null,"unearned_title":{"en":"UT"},)"
                         R"("visible_on_badge_list":false})"}},
    {.name = "AddAtPositionZeroWithEarnedLink",
     .args = {"badge-groups", "badges", "add", "42", "--name", "Secret", "--lang", "en",
              "--position", "0", "--earned-link-type", "CollectionItem", "--earned-link-id", "9",
              "--jq", ".position"},
     .out = Exact("0\n"),
     .err = Exact(kNameWarning),
     .requests = {kAdd + R"({"earned_link_id":9,"earned_link_type":"CollectionItem",)"
                         R"("name":"Secret","position":0,"title":{"en":"Secret"},)"
                         R"("visible_on_badge_list":true})"}},
    {.name = "AddWithoutName",
     .args = {"badge-groups", "badges", "add", "42", "--title", "T"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"name\" not set\n")},
    {.name = "AddBlankNameReportedBeforeTheLinkType",
     .args = {"badge-groups", "badges", "add", "42", "--name", "  ", "--unearned-link-type",
              "screen"},
     .status = 1,
     .err = Exact("Error: --name must not be empty\n")},
    {.name = "AddLinkTypeIsExact",
     .args = {"badge-groups", "badges", "add", "42", "--name", "B", "--unearned-link-type",
              "screen"},
     .status = 1,
     .err = Exact("Error: invalid link type \"screen\" (valid: Collection, Screen, "
                  "CollectionItem)\n")},
    {.name = "AddEarnedLinkTypeChecked",
     .args = {"badge-groups", "badges", "add", "42", "--name", "B", "--earned-link-type",
              "Quiz", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"invalid link type \\\"Quiz\\\" (valid: Collection, Screen, "
                  "CollectionItem)\"}\n")},
    {.name = "AddNeedsTheGroup",
     .args = {"badge-groups", "badges", "add", "--name", "B"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- update ----
    {.name = "UpdateOnlyTitle",
     .args = {"badge-groups", "badges", "update", "42", "7", "--lang", "fr", "--title", "Départ",
              "--jq", ".title"},
     .script = kSeeded,
     .out = Exact("{\"fr\":\"Départ\"}\n"),
     .requests = {kUpdate7 + R"({"title":{"fr":"Départ"}})"}},
    {.name = "UpdateClearsLinksAndImage",
     .args = {"badge-groups", "badges", "update", "42", "7", "--lang", "en",
              "--earned-link-type", "", "--earned-link-id", "0", "--badge-media-item-id", "0",
              "--earned-body", "", "--visible-on-badge-list=false", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("7\n"),
     .requests = {kUpdate7 + R"({"badge_media_item_id":null,"earned_body":{"en":""},)"
                             R"("earned_link_id":null,"earned_link_type":null,)"
                             R"("visible_on_badge_list":false})"}},
    {.name = "UpdateNameAsksTheLanguageFirst",
     .args = {"badge-groups", "badges", "update", "42", "7", "--name", " Start ", "--jq",
              ".name"},
     .script = kSeeded,
     .out = Exact("\" Start \"\n"),
     .requests = {kAccountRead, kUpdate7 + R"({"name":" Start "})"}},
    {.name = "UpdateLinkTypeReportedBeforeTheBlankName",
     .args = {"badge-groups", "badges", "update", "42", "7", "--name", "  ", "--earned-link-type",
              "screen"},
     .status = 1,
     .err = Exact("Error: invalid link type \"screen\" (valid: Collection, Screen, "
                  "CollectionItem)\n")},
    {.name = "UpdateBlankName",
     .args = {"badge-groups", "badges", "update", "42", "7", "--name", "", "--lang", "en"},
     .status = 1,
     .err = Exact(kNameWarning + "Error: --name must not be empty\n")},
    {.name = "UpdateOnlyRootFlags",
     .args = {"badge-groups", "badges", "update", "42", "7", "--lang", "fr"},
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --name)\n")},

    // ---- remove ----
    {.name = "RemoveHuman",
     .args = {"badge-groups", "badges", "remove", "42", "7"},
     .script = kSeeded,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE /api/public/badge_groups/42/badges/7"}},
    {.name = "RemoveOneLocaleHuman",
     .args = {"badge-groups", "badges", "remove", "42", "7", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Removed fr translations from badge 7.\n"),
     .requests = {"DELETE /api/public/badge_groups/42/badges/7?language=fr"}},
    {.name = "RemoveOneLocaleQuiet",
     .args = {"badge-groups", "badges", "remove", "42", "7", "--lang", "fr", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"7\",\n  \"language\": \"fr\"\n}\n"),
     .requests = {"DELETE /api/public/badge_groups/42/badges/7?language=fr"}},
    {.name = "RemoveNeedsBothIDs",
     .args = {"badge-groups", "badges", "remove", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},

    // ---- reorder: positions from 0 ----
    {.name = "ReorderHuman",
     .args = {"badge-groups", "badges", "reorder", "42", "8", "7", "9"},
     .script = kSeeded,
     .out = Exact("Reordered.\n"),
     .requests = {kReorder + R"({"positions":[{"id":8,"position":0},{"id":7,"position":1},)"
                             R"({"id":9,"position":2}]})"}},
    {.name = "ReorderOneBadgeJSON",
     .args = {"badge-groups", "badges", "reorder", "42", "7", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"ids\": [\n      \"7\"\n    ],\n"
                  "    \"reordered\": true\n  },\n  \"meta\": null\n}\n"),
     .requests = {kReorder + R"({"positions":[{"id":7,"position":0}]})"}},
    {.name = "ReorderRepeatedID",
     .args = {"badge-groups", "badges", "reorder", "42", "7", "8", "7"},
     .status = 1,
     .err = Exact("Error: duplicate badge id \"7\" in reorder list: each id may appear only "
                  "once\n")},
    {.name = "ReorderIDNotAnInteger",
     .args = {"badge-groups", "badges", "reorder", "42", "7", "x"},
     .status = 1,
     .err = Exact("Error: invalid badge id \"x\": must be an integer\n")},
    {.name = "ReorderOnlyTheGroup",
     .args = {"badge-groups", "badges", "reorder", "42"},
     .status = 2,
     .err = Exact("Error: requires at least 2 arg(s), only received 1\n")},

    // ---- appears-in: the badge's own reply, nothing merged ----
    {.name = "AppearsInHuman",
     .args = {"badge-groups", "badges", "appears-in", "42", "7"},
     .script = R"({"routes": [{"method": "GET",
                  "path": "/api/public/badge_groups/42/badges/7/appears_in",
                  "reply": {"json": {"screens": [{"id": 3, "name": "Trail"}]}}}]})",
     .out = Exact("screens:\n  - id: 3\n    name: Trail\n"),
     .requests = {"GET /api/public/badge_groups/42/badges/7/appears_in"}},
    {.name = "AppearsInNeedsBothIDs",
     .args = {"badge-groups", "badges", "appears-in", "42"},
     .status = 2,
     .err = Exact("Error: accepts 2 arg(s), received 1\n")},
};

// The fixture carries no state of its own; every row of kCases is one parameter, so adding a case
// means adding one CommandCase entry, with no new test code.
class BadgeGroupsBadges : public ::testing::TestWithParam<CommandCase> {};
// The whole CommandCase goes to RunCommandCase in one call: its arguments, optional platform
// script, expected exit status, stdout, stderr and request list.
TEST_P(BadgeGroupsBadges, Run) { RunCommandCase(GetParam()); }
// CaseName() is the name generator, and gtest requires the generated names to be unique and
// alphanumeric within one instantiation, so each .name here is a single CamelCase word.
INSTANTIATE_TEST_SUITE_P(Cases, BadgeGroupsBadges, ::testing::ValuesIn(kCases), CaseName());

}  // namespace badge_groups_badges_cases
}  // namespace
}  // namespace trovik::testing
