// `trovik codes` end to end: list, get, create, update and delete against the fake platform,
// with the date checks (calendar dates written YYYY-MM-DD, from not after to) and the fixed
// order of the other checks.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace codes_cases {

// Two seeded codes in list order: 10, linked to a Collection and tagged, and 11, linked to a
// Project with no tags. Cases that only check the request or a rejected input run without a seed,
// so ListQueryFromEveryFlag prints only the table header.
constexpr const char* kSeeded = R"({"seed": {"/api/public/codes": [
    {"id": 10, "coupon_code": "SUMMER26", "linked_type": "Collection", "linked_id": 42,
     "project_id": 1, "status": "active", "tags": ["press"]},
    {"id": 11, "coupon_code": "PRESS", "linked_type": "Project", "linked_id": 1,
     "project_id": 1, "status": "expired"}
  ]}})";

// Write expectation with a trailing space; the case appends its JSON body, whose keys are in
// alphabetical order.
const std::string kCreate = "POST /api/public/codes ";
// Every update case targets code 10; some seed their own one-row list instead of kSeeded to
// control what the response shows.
const std::string kUpdate10 = "PATCH /api/public/codes/10 ";

// Query parameters appear sorted by name. --page 0 and --tags "" add none, so
// ListDefaultsSendNoQuery sends a bare GET, while --include-archived=false is still sent as
// include_archived=false. --sort-direction desc goes out as DESC, the comma in --tags press,launch
// is encoded as %2C, and --valid-now becomes valid_now=true. get and delete take exactly one id
// and exit with 2 otherwise. delete ignores --lang, and the bare group prints its help.
const CommandCase kReads[] = {
    {.name = "ListHuman",
     .args = {"codes", "list"},
     .script = kSeeded,
     .out = Exact("ID  COUPON_CODE  LINKED_TYPE  LINKED_ID  STATUS\n"
                  "10  SUMMER26     Collection   42         active\n"
                  "11  PRESS        Project      1          expired\n"),
     .requests = {"GET /api/public/codes"}},
    {.name = "ListQueryFromEveryFlag",
     .args = {"codes", "list", "--valid-now", "--include-archived=false", "--tags",
              "press,launch", "--sort-direction", "desc", "--sort-field", "valid_from", "--q",
              "sum", "--page", "2", "--per-page", "5"},
     .out = Exact("ID  COUPON_CODE  LINKED_TYPE  LINKED_ID  STATUS\n"),
     .requests = {"GET /api/public/codes?include_archived=false&page=2&per_page=5&q=sum&"
                  "sort_direction=DESC&sort_field=valid_from&tags=press%2Claunch&"
                  "valid_now=true"}},
    {.name = "ListDefaultsSendNoQuery",
     .args = {"codes", "list", "--page", "0", "--tags", "", "--jq", "length"},
     .script = kSeeded,
     .out = Exact("2\n"),
     .requests = {"GET /api/public/codes"}},
    {.name = "GetJQ",
     .args = {"codes", "get", "10", "--jq", ".coupon_code"},
     .script = kSeeded,
     .out = Exact("\"SUMMER26\"\n"),
     .requests = {"GET /api/public/codes/10"}},
    {.name = "GetNoID",
     .args = {"codes", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "DeleteJSON",
     .args = {"codes", "delete", "10", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"10\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE /api/public/codes/10"}},
    {.name = "DeleteIgnoresLang",
     .args = {"codes", "delete", "10", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE /api/public/codes/10"}},
    {.name = "DeleteNoID",
     .args = {"codes", "delete"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "BareGroupPrintsHelp",
     .args = {"codes"},
     .out = Prefix("Manage redemption codes\n\nUsage:\n  trovik codes [flags]\n")},
};

// One instance per kReads element, each handed to RunCommandCase.
class CodesReads : public ::testing::TestWithParam<CommandCase> {};
// The single test body, run once per read case.
TEST_P(CodesReads, Run) { RunCommandCase(GetParam()); }
// Each kReads element becomes one instance named by CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, CodesReads, ::testing::ValuesIn(kReads), CaseName());

// The flags every create needs, then the case's own.
std::vector<std::string> Create(std::vector<std::string> more) {
  // The four required create flags, with values matching kCreateBase: coupon code C, a Collection
  // link to 42 and project 1.
  std::vector<std::string> args = {"codes",       "create",     "--coupon-code", "C",
                                   "--linked-type", "Collection", "--linked-id",   "42",
                                   "--project-id",  "1"};
  // The case's flags come after the base ones, so a case can give a base flag again.
  // LinkedIDNotAnInteger adds --linked-id x after 42 and fails flag parsing with status 2.
  args.insert(args.end(), more.begin(), more.end());
  // The base flags plus the case's own, ready to use as a case's args.
  return args;
}
// The body the base flags produce, left open so a case appends either "}" or further keys such as
// ,"tags":["a"]} that sort after project_id.
const std::string kCreateBase =
    R"({"coupon_code":"C","linked_id":42,"linked_type":"Collection","project_id":1)";

// In a create body, --max-redemptions 0 and --expire-after 0 are sent as null, and an empty
// --valid-from, --valid-to, --timezone or --tags is left out. Tags split on commas, are trimmed
// and drop empty parts: "press, launch-2026," gives ["press","launch-2026"] and " , ," gives an
// empty list. Dates must be real calendar days written YYYY-MM-DD, so 2028-02-29 passes while
// 2026-02-29, 2026-04-31, 2026-1-5 and a date with a time fail. --valid-from is checked before
// --valid-to, and equal dates are accepted.
const CommandCase kCreates[] = {
    // ---- bodies ----
    {.name = "Minimal",
     .args = Create({"--quiet"}),
     .out = Exact("{\n  \"coupon_code\": \"C\",\n  \"id\": 1,\n  \"linked_id\": 42,\n"
                  "  \"linked_type\": \"Collection\",\n  \"position\": 1,\n"
                  "  \"project_id\": 1\n}\n"),
     .requests = {kCreate + kCreateBase + "}"}},
    {.name = "EveryFlag",
     .args = Create({"--valid-from", "2026-01-31", "--valid-to", "2026-12-31",
                     "--max-redemptions", "0", "--expire-after", "30", "--timezone",
                     "America/New_York", "--tags", "press, launch-2026,", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kCreate + R"({"coupon_code":"C","expire_after":30,"linked_id":42,)"
                            R"("linked_type":"Collection","max_redemptions":null,"project_id":1,)"
                            R"("tags":["press","launch-2026"],"timezone":"America/New_York",)"
                            R"("valid_from":"2026-01-31","valid_to":"2026-12-31"})"}},
    {.name = "EmptyOptionalsAreLeftOut",
     .args = Create({"--valid-from", "", "--valid-to", "", "--timezone", "", "--tags", "",
                     "--max-redemptions", "7", "--expire-after", "0", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kCreate + R"({"coupon_code":"C","expire_after":null,"linked_id":42,)"
                            R"("linked_type":"Collection","max_redemptions":7,"project_id":1})"}},
    {.name = "TagsOfCommasOnlySendAnEmptyList",
     .args = Create({"--tags", " , ,", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kCreate + kCreateBase + R"(,"tags":[]})"}},
    {.name = "ProjectAndLeapDay",
     .args = {"codes", "create", "--coupon-code", "P", "--linked-type", "Project", "--linked-id",
              "3", "--project-id", "3", "--valid-from", "2028-02-29", "--valid-to",
              "2028-02-29", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {kCreate + R"({"coupon_code":"P","linked_id":3,"linked_type":"Project",)"
                            R"("project_id":3,"valid_from":"2028-02-29","valid_to":"2028-02-29"})"}},
    {.name = "Human",
     .args = Create({"--tags", "a"}),
     .out = Exact("coupon_code:  C\n"
                  "id:           1\n"
                  "linked_id:    42\n"
                  "linked_type:  Collection\n"
                  "position:     1\n"
                  "project_id:   1\n"
                  "tags:         a\n"),
     .requests = {kCreate + kCreateBase + R"(,"tags":["a"]})"}},

    // ---- dates; nothing is sent ----
    {.name = "NoLeapDayIn2026",
     .args = Create({"--valid-from", "2026-02-29"}),
     .status = 1,
     .err = Exact("Error: --valid-from must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got "
                  "\"2026-02-29\"\n")},
    {.name = "TwoDigitMonthAndDay",
     .args = Create({"--valid-to", "2026-1-5"}),
     .status = 1,
     .err = Exact("Error: --valid-to must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got "
                  "\"2026-1-5\"\n")},
    {.name = "DateWithATime",
     .args = Create({"--valid-to", "2026-01-05T10:00:00Z", "--json"}),
     .status = 1,
     .err = Exact("{\"error\":\"--valid-to must be a date in YYYY-MM-DD format (e.g. "
                  "2026-01-31), got \\\"2026-01-05T10:00:00Z\\\"\"}\n")},
    {.name = "FromCheckedBeforeTo",
     .args = Create({"--valid-to", "2026-13-01", "--valid-from", "2026-04-31"}),
     .status = 1,
     .err = Exact("Error: --valid-from must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got "
                  "\"2026-04-31\"\n")},
    {.name = "EndBeforeStart",
     .args = Create({"--valid-from", "2026-03-01", "--valid-to", "2026-02-01"}),
     .status = 1,
     .err = Exact("Error: --valid-from must be on or before --valid-to: a code with valid_from "
                  "after valid_to is never valid (got 2026-03-01 to 2026-02-01)\n")},

    // ---- the other checks, in order; nothing is sent ----
    {.name = "CouponCodeFirst",
     .args = {"codes", "create", "--linked-type", "collection", "--linked-id", "0"},
     .status = 1,
     .err = Exact("Error: --coupon-code is required\n")},
    {.name = "LinkedTypeRequired",
     .args = {"codes", "create", "--coupon-code", "C", "--linked-id", "0"},
     .status = 1,
     .err = Exact("Error: --linked-type is required (one of: Collection, Project)\n")},
    {.name = "LinkedTypeIsExact",
     .args = {"codes", "create", "--coupon-code", "C", "--linked-type", "collection",
              "--linked-id", "0"},
     .status = 1,
     .err = Exact("Error: invalid --linked-type \"collection\" (valid: Collection, Project)\n")},
    {.name = "LinkedIDBeforeProjectAndDates",
     .args = {"codes", "create", "--coupon-code", "C", "--linked-type", "Collection",
              "--linked-id", "0", "--project-id", "0", "--valid-from", "bad"},
     .status = 1,
     .err = Exact("Error: --linked-id is required and must be a positive integer\n")},
    {.name = "ProjectIDBeforeDates",
     .args = {"codes", "create", "--coupon-code", "C", "--linked-type", "Collection",
              "--linked-id", "4", "--project-id", "-1", "--valid-from", "bad"},
     .status = 1,
     .err = Exact("Error: --project-id is required and must be a positive integer\n")},
    {.name = "DatesBeforeTheCounts",
     .args = Create({"--max-redemptions", "-1", "--valid-to", "tomorrow"}),
     .status = 1,
     .err = Exact("Error: --valid-to must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got "
                  "\"tomorrow\"\n")},
    {.name = "NegativeMaxRedemptions",
     .args = Create({"--max-redemptions", "-1", "--expire-after", "-2"}),
     .status = 1,
     .err = Exact("Error: --max-redemptions must be >= 0 (0 = unlimited); got -1\n")},
    {.name = "NegativeExpireAfter",
     .args = Create({"--expire-after", "-2"}),
     .status = 1,
     .err = Exact("Error: --expire-after must be >= 0 (0 = clear/no expiry); got -2\n")},
    {.name = "LinkedIDNotAnInteger",
     .args = Create({"--linked-id", "x"}),
     .status = 2,
     .err = Exact("Error: invalid argument \"x\" for \"--linked-id\" flag: parsing \"x\": "
                  "invalid syntax\n")},
};

// The failing create cases pin down the order: coupon code, linked type (required, then exact
// case, so "collection" fails), linked id, project id, the two dates, max redemptions, then expire
// after. Most pass a bad value for a later check too, whose error does not appear. These exit with
// status 1, while a value that fails flag parsing exits with 2.
class CodesCreate : public ::testing::TestWithParam<CommandCase> {};
// The single test body, run once per create case.
TEST_P(CodesCreate, Run) { RunCommandCase(GetParam()); }
// Each kCreates element becomes one instance named by CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, CodesCreate, ::testing::ValuesIn(kCreates), CaseName());

// An update sends only the flags given and reads nothing first, so --valid-to 2020-01-01 is sent
// even though the stored valid_from is later. Empty values clear in different ways: --valid-from
// "" becomes null, --tags "" an empty list, and --timezone "" and --linked-type "" go as empty
// strings. Yet --linked-type project is rejected and --coupon-code "" is refused. As on create, 0
// for --expire-after or --max-redemptions is sent as null, and the human output shows that null as
// "-".
const CommandCase kUpdates[] = {
    // ---- bodies: only the given flags ----
    {.name = "EndDateAloneIsSentEvenBeforeTheStoredStart",
     .args = {"codes", "update", "10", "--valid-to", "2020-01-01", "--jq", ".valid_to"},
     .script = R"({"seed": {"/api/public/codes": [{"id": 10, "valid_from": "2026-01-01"}]}})",
     .out = Exact("\"2020-01-01\"\n"),
     .requests = {kUpdate10 + R"({"valid_to":"2020-01-01"})"}},
    {.name = "EmptyValuesClear",
     .args = {"codes", "update", "10", "--valid-from", "", "--tags", "", "--timezone", "",
              "--linked-type", "", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("10\n"),
     .requests = {kUpdate10 + R"({"linked_type":"","tags":[],"timezone":"","valid_from":null})"}},
    {.name = "EveryFlag",
     .args = {"codes", "update", "10", "--tags", "a, b", "--timezone", "UTC", "--expire-after",
              "0", "--max-redemptions", "5", "--valid-to", "2026-06-01", "--valid-from",
              "2026-06-01", "--project-id", "4", "--linked-id", "3", "--linked-type", "Project",
              "--coupon-code", "NEW", "--jq", ".coupon_code"},
     .script = kSeeded,
     .out = Exact("\"NEW\"\n"),
     .requests = {kUpdate10 + R"({"coupon_code":"NEW","expire_after":null,"linked_id":3,)"
                              R"("linked_type":"Project","max_redemptions":5,"project_id":4,)"
                              R"("tags":["a","b"],"timezone":"UTC","valid_from":"2026-06-01",)"
                              R"("valid_to":"2026-06-01"})"}},
    {.name = "Human",
     .args = {"codes", "update", "10", "--max-redemptions", "0"},
     .script = R"({"seed": {"/api/public/codes": [{"id": 10, "coupon_code": "C"}]}})",
     .out = Exact("coupon_code:      C\n"
                  "id:               10\n"
                  "max_redemptions:  -\n"
                  "position:         1\n"),
     .requests = {kUpdate10 + R"({"max_redemptions":null})"}},

    // ---- checks in their fixed order; nothing is sent ----
    {.name = "LinkedTypeFirst",
     .args = {"codes", "update", "10", "--linked-type", "project", "--valid-from", "x",
              "--coupon-code", ""},
     .status = 1,
     .err = Exact("Error: invalid --linked-type \"project\" (valid: Collection, Project)\n")},
    {.name = "DatesBeforeTheBody",
     .args = {"codes", "update", "10", "--valid-from", "2026-02-30", "--coupon-code", ""},
     .status = 1,
     .err = Exact("Error: --valid-from must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got "
                  "\"2026-02-30\"\n")},
    {.name = "EndBeforeStartInOneUpdate",
     .args = {"codes", "update", "10", "--valid-from", "2026-03-01", "--valid-to", "2026-02-28"},
     .status = 1,
     .err = Exact("Error: --valid-from must be on or before --valid-to: a code with valid_from "
                  "after valid_to is never valid (got 2026-03-01 to 2026-02-28)\n")},
    {.name = "EmptyCouponCode",
     .args = {"codes", "update", "10", "--coupon-code", "", "--linked-id", "0"},
     .status = 1,
     .err = Exact("Error: --coupon-code must not be empty\n")},
    {.name = "LinkedIDBeforeTheCountsWhateverTheNames",
     .args = {"codes", "update", "10", "--expire-after", "-1", "--linked-id", "0"},
     .status = 1,
     .err = Exact("Error: --linked-id must be a positive integer\n")},
    {.name = "ProjectIDPositive",
     .args = {"codes", "update", "10", "--project-id", "0"},
     .status = 1,
     .err = Exact("Error: --project-id must be a positive integer\n")},
    {.name = "NegativeExpireAfter",
     .args = {"codes", "update", "10", "--expire-after", "-1", "--max-redemptions", "1"},
     .status = 1,
     .err = Exact("Error: --expire-after must be >= 0 (0 = clear/no expiry); got -1\n")},
    {.name = "NoFields",
     .args = {"codes", "update", "10", "--lang", "fr", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields specified to update\"}\n")},
    {.name = "NoID",
     .args = {"codes", "update", "--coupon-code", "X"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
};

// Checks run in a fixed order before any request: linked type, then the dates including from after
// to, an empty coupon code, and linked id ahead of the counts.
// LinkedIDBeforeTheCountsWhateverTheNames shows --linked-id 0 reported over --expire-after -1,
// even though the latter comes first on the command line. --lang and --json alone leave no fields,
// and a missing id exits with status 2.
class CodesUpdate : public ::testing::TestWithParam<CommandCase> {};
// The single test body, run once per update case.
TEST_P(CodesUpdate, Run) { RunCommandCase(GetParam()); }
// Each kUpdates element becomes one instance named by CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, CodesUpdate, ::testing::ValuesIn(kUpdates), CaseName());

}  // namespace codes_cases
}  // namespace
}  // namespace trovik::testing
