// `trovik projects tabs` end to end: list, get, add (with the move to --position), update,
// remove and reorder against the fake platform.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace projects_tabs_cases {

// Project 5 starts with two tabs: 12, a Collection at position 0, and 13, a Screen at position 1.
// The list, get, update and remove cases use them. ListPaging shows how paging maps onto them:
// --page 2 with --per-page 1 skips tab 12 and leaves only 13. Those flags reach the request as
// page=2&per_page=1. The add cases that use this seed still expect the new tab to come back with
// ID 1.
constexpr const char* kSeeded = R"({"seed": {"/api/public/projects/5/tabs": [
    {"id": 12, "item_type": "Collection", "item_id": 7, "icon": "map", "position": 0},
    {"id": 13, "item_type": "Screen", "item_id": 9, "icon": "info-circle", "position": 1}
  ]}})";

// A create reply the tab's ID cannot be read from, and one whose ID is a float.
constexpr const char* kCreateWithoutID = R"({"routes": [{"method": "POST",
    "path": "/api/public/projects/5/tabs", "reply": {"status": 201,
    "json": {"tab": {"item_type": "Screen", "item_id": 9}}}}]})";
// The create reply is a raw "body" string rather than a "json" object, so the text the command
// reads spells the ID 42.0. AddFloatIDIsMovedByItsInteger expects the follow-up PATCH to target
// tabs/42, not 42.0, so the ID is turned into an integer before it goes into the path. The PATCH
// route for 42 is scripted so the move gets a reply, and its id 42 is what --jq .id prints.
constexpr const char* kCreateFloatID = R"({"routes": [{"method": "POST",
    "path": "/api/public/projects/5/tabs", "reply": {"status": 201,
    "body": "{\"tab\": {\"id\": 42.0, \"item_type\": \"Screen\"}}"}},
    {"method": "PATCH", "path": "/api/public/projects/5/tabs/42",
     "reply": {"json": {"tab": {"id": 42, "position": 0}}}}]})";
// Every PATCH to any tab of project 5 answers HTTP 500 with the message "boom". The create has no
// route here and is still answered with tab 1, as the expected error shows. AddMoveFails traces
// it: the create succeeds and the move to --position -2 fails. The error then names the created ID
// and the requested position before quoting "API error 500: boom", and the exit status is 1. A
// negative position is not refused locally; it is sent as -2.
constexpr const char* kMoveFails = R"({"routes": [{"method": "PATCH",
    "path": "/api/public/projects/5/tabs/*", "reply": {"status": 500,
    "json": {"errors": [{"code": 500, "message": "boom"}]}}}]})";

// Shared start of each expected create request: the method, the path and the single space that
// separates the target from the JSON body appended to it. Every other recorded request in the
// table follows the same form.
const std::string kCreate = "POST /api/public/projects/5/tabs ";

// Each case runs trovik with its args, against the scripted fake platform when a script is given.
// It states the exit status, standard output and error (Exact or Prefix), and the requests sent,
// in order. Status 2 marks argument-count and unknown-flag errors; status 1 marks the command's
// own checks and API failures. Request bodies list keys alphabetically and include each given
// flag, even an empty --icon or a false --custom-icon, and "+7" is read as 7. Reorder numbers tabs
// from 0 in argument order and needs the project plus at least one tab. It treats "12" and "012"
// as the same ID.
const CommandCase kCases[] = {
    // ---- list and get ----
    {.name = "ListHuman",
     .args = {"projects", "tabs", "list", "5"},
     .script = kSeeded,
     .out = Exact("ID  ITEM_TYPE   ITEM_ID  ICON         POSITION\n"
                  "12  Collection  7        map          0\n"
                  "13  Screen      9        info-circle  1\n"),
     .requests = {"GET /api/public/projects/5/tabs"}},
    {.name = "ListPaging",
     .args = {"projects", "tabs", "list", "5", "--page", "2", "--per-page", "1", "--jq",
              ".[].id"},
     .script = kSeeded,
     .out = Exact("13\n"),
     .requests = {"GET /api/public/projects/5/tabs?page=2&per_page=1"}},
    {.name = "ListNeedsTheProject",
     .args = {"projects", "tabs", "list"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "GetQuiet",
     .args = {"projects", "tabs", "get", "5", "13", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n  \"icon\": \"info-circle\",\n  \"id\": 13,\n  \"item_id\": 9,\n"
                  "  \"item_type\": \"Screen\",\n  \"position\": 1\n}\n"),
     .requests = {"GET /api/public/projects/5/tabs/13"}},

    // ---- add ----
    {.name = "AddAppends",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id", "+7",
              "--icon", "", "--custom-icon=false", "--json"},
     .out = Exact("{\n  \"data\": {\n    \"custom_icon\": false,\n    \"icon\": \"\",\n"
                  "    \"id\": 1,\n    \"item_id\": 7,\n    \"item_type\": \"Screen\",\n"
                  "    \"position\": 1\n  },\n  \"meta\": null\n}\n"),
     .requests = {kCreate + "{\"custom_icon\":false,\"icon\":\"\",\"item_id\":7,"
                            "\"item_type\":\"Screen\"}"}},
    {.name = "AddAtPositionZeroMovesTheNewTab",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Collection", "--item-id", "8",
              "--position", "0", "--jq", "[.id, .position]"},
     .script = kSeeded,
     .out = Exact("[1,0]\n"),
     .requests = {kCreate + "{\"item_id\":8,\"item_type\":\"Collection\"}",
                  "PATCH /api/public/projects/5/tabs/1 {\"position\":0}"}},
    {.name = "AddFloatIDIsMovedByItsInteger",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--position", "0", "--jq", ".id"},
     .script = kCreateFloatID,
     .out = Exact("42\n"),
     .requests = {kCreate + "{\"item_id\":9,\"item_type\":\"Screen\"}",
                  "PATCH /api/public/projects/5/tabs/42 {\"position\":0}"}},
    {.name = "AddIDNotReadBack",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--position", "3"},
     .script = kCreateWithoutID,
     .status = 1,
     .err = Exact("Error: tab created but its id could not be read back, so --position could "
                  "not be applied; set it with 'trovik projects tabs update 5 <tab-id> "
                  "--position 3'\n"),
     .requests = {kCreate + "{\"item_id\":9,\"item_type\":\"Screen\"}"}},
    {.name = "AddMoveFails",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id", "9",
              "--position", "-2"},
     .script = kMoveFails,
     .status = 1,
     .err = Exact("Error: tab created (id 1) but moving it to --position -2 failed: API error "
                  "500: boom\n"),
     .requests = {kCreate + "{\"item_id\":9,\"item_type\":\"Screen\"}",
                  "PATCH /api/public/projects/5/tabs/1 {\"position\":-2}"}},
    {.name = "AddItemTypeCaseMatters",
     .args = {"projects", "tabs", "add", "5", "--item-type", "collection", "--item-id", "7"},
     .status = 1,
     .err = Exact("Error: invalid item-type \"collection\" (valid: Collection, Screen)\n")},
    {.name = "AddEmptyItemType",
     .args = {"projects", "tabs", "add", "5", "--item-type", "", "--item-id", "7"},
     .status = 1,
     .err = Exact("Error: invalid item-type \"\" (valid: Collection, Screen)\n")},
    {.name = "AddZeroItemID",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id", "0"},
     .status = 1,
     .err = Exact("Error: --item-id must be a positive integer\n")},
    {.name = "AddNegativeItemID",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id=-4"},
     .status = 1,
     .err = Exact("Error: --item-id must be a positive integer\n")},
    {.name = "AddMalformedItemID",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id", "12a",
              "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"invalid --item-id \\\"12a\\\": must be an integer\"}\n")},
    {.name = "AddEmptyItemID",
     .args = {"projects", "tabs", "add", "5", "--item-type", "Screen", "--item-id", ""},
     .status = 1,
     .err = Exact("Error: --item-id is required\n")},
    {.name = "AddWithoutRequiredFlags",
     .args = {"projects", "tabs", "add", "5"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"item-id\", \"item-type\" not set\n")},

    // ---- update ----
    {.name = "UpdateCustomIconOnly",
     .args = {"projects", "tabs", "update", "5", "13", "--custom-icon", "--jq", ".custom_icon"},
     .script = kSeeded,
     .out = Exact("true\n"),
     .requests = {"PATCH /api/public/projects/5/tabs/13 {\"custom_icon\":true}"}},
    {.name = "UpdateEveryFlag",
     .args = {"projects", "tabs", "update", "5", "13", "--position", "0", "--icon", "star",
              "--custom-icon=false", "--jq", ".icon"},
     .script = kSeeded,
     .out = Exact("\"star\"\n"),
     .requests = {"PATCH /api/public/projects/5/tabs/13 "
                  "{\"custom_icon\":false,\"icon\":\"star\",\"position\":0}"}},
    {.name = "UpdateOnlyRootFlags",
     .args = {"projects", "tabs", "update", "5", "13", "--lang", "fr"},
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one of --icon, --custom-icon, "
                  "--position\n")},
    {.name = "UpdateHasNoItemFlags",
     .args = {"projects", "tabs", "update", "5", "13", "--item-id", "3"},
     .status = 2,
     .err = Exact("Error: unknown flag: --item-id\n")},

    // ---- remove and reorder ----
    {.name = "RemoveHuman",
     .args = {"projects", "tabs", "remove", "5", "13"},
     .script = kSeeded,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE /api/public/projects/5/tabs/13"}},
    {.name = "RemoveJSONNamesTheTab",
     .args = {"projects", "tabs", "remove", "5", "13", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"13\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE /api/public/projects/5/tabs/13"}},
    {.name = "ReorderFromZero",
     .args = {"projects", "tabs", "reorder", "5", "12", "14", "13"},
     .out = Exact("Reordered.\n"),
     .requests = {"POST /api/public/projects/5/tabs/update_positions {\"positions\":["
                  "{\"id\":12,\"position\":0},{\"id\":14,\"position\":1},"
                  "{\"id\":13,\"position\":2}]}"}},
    {.name = "ReorderQuiet",
     .args = {"projects", "tabs", "reorder", "5", "13", "12", "--quiet"},
     .out = Exact("{\n  \"ids\": [\n    \"13\",\n    \"12\"\n  ],\n  \"reordered\": true\n}\n"),
     .requests = {"POST /api/public/projects/5/tabs/update_positions {\"positions\":["
                  "{\"id\":13,\"position\":0},{\"id\":12,\"position\":1}]}"}},
    {.name = "ReorderNeedsATab",
     .args = {"projects", "tabs", "reorder", "5"},
     .status = 2,
     .err = Exact("Error: requires at least 2 arg(s), only received 1\n")},
    {.name = "ReorderRefusesDuplicates",
     .args = {"projects", "tabs", "reorder", "5", "12", "012"},
     .status = 1,
     .err = Exact("Error: duplicate tab id \"012\" in reorder list: each id may appear only "
                  "once\n")},
};

// Parameterized over CommandCase, so each entry of kCases becomes its own test instance.
class ProjectTabs : public ::testing::TestWithParam<CommandCase> {};
// The body only hands the case to RunCommandCase, so everything a case expects comes from its own
// fields.
TEST_P(ProjectTabs, Run) { RunCommandCase(GetParam()); }
// ValuesIn makes one instance per entry of kCases, and CaseName() supplies each instance's name
// under the Cases prefix.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectTabs, ::testing::ValuesIn(kCases), CaseName());

}  // namespace projects_tabs_cases
}  // namespace
}  // namespace trovik::testing
