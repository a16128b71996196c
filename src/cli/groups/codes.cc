// trovik codes: redemption codes, coupon texts that unlock one Collection or Project of a
// project, maybe only between two dates, for a number of redemptions or for some days after
// the first one.
#include <array>
#include <string>
#include <string_view>

#include "api/families.h"
#include "api/validators.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// What a code may unlock.
constexpr std::array<std::string_view, 2> kCodeLinkedTypes = {"Collection", "Project"};

// An empty date passes (not given, or cleared); otherwise it must be a calendar date written
// exactly YYYY-MM-DD.
void ValidateCodeDate(std::string_view label, std::string_view value) {
  // An empty value returns at once, which is how a create without the flag and an update clearing
  // the date (--valid-to "") both pass. Any other text must satisfy api::IsCalendarDate, so
  // 2026-1-31 fails for its one-digit month.
  if (value.empty() || api::IsCalendarDate(value)) return;
  throw Error(text::Sprintf("%s must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got %q",
                            label, value));
}

// Both dates, then their order when both are set: a code valid from after its end would never
// be valid. Equal dates make a one-day window.
void ValidateCodeValidityWindow(std::string_view from, std::string_view to) {
  // Each date is checked on its own first, so the text comparison below only ever sees empty or
  // well-formed dates.
  ValidateCodeDate("--valid-from", from);
  ValidateCodeDate("--valid-to", to);
  // Fixed-width dates compare as their texts do.
  if (!from.empty() && !to.empty() && from > to) {
    // For example, --valid-from 2026-08-31 --valid-to 2026-06-01 compares "2026-08-31" >
    // "2026-06-01" at the month digits ('8' against '6') and is refused. 2026-06-01 to 2026-06-01
    // passes as a one-day window.
    throw Error(text::Sprintf(
        "--valid-from must be on or before --valid-to: a code with valid_from after valid_to is "
        "never valid (got %s to %s)",
        from, to));
  }
}

// A count where 0 means "none" (sent as null, which clears it) and a negative one is refused.
json::Value CountOrNull(const cmdline::Flag& flag, std::string_view meaning_of_zero) {
  // The flag is read as a 64-bit integer. --max-redemptions 500 gives 500, 0 gives null, and -1
  // fails here with a message that spells out what 0 means for this flag.
  const int64_t value = flag.GetInt();
  if (value < 0) {
    throw Error(text::Sprintf("--%s must be >= 0 (0 = %s); got %d", flag.name(), meaning_of_zero,
                              value));
  }
  // After the check above, zero is the only value left that is not positive, so this sends null
  // for 0 and the count itself otherwise.
  return NilIfNotPositive(value);
}

// This is the convert of --linked-id and --project-id. ValidateCodeUpdate checks neither ID, so on
// update this convert is where a given ID is checked.
json::Value PositiveID(const cmdline::Flag& flag) {
  // The value goes through RequirePositiveIntFlag with the flag's name for its message before it
  // is returned as a JSON number.
  RequirePositiveIntFlag(flag.name(), flag.GetInt());
  return flag.GetInt();
}

// Both commands walk the given flags in the order of these rows (not by name), each refused value
// failing there; create sends the code, its link and project on every run (checked before),
// the other texts only when not empty, and the two counts when given.
constexpr FlagRow kCodeRows[] = {
    {.flag = "coupon-code",
     .help = "Coupon code value (required)",
     .update_help = "Coupon code value",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) -> json::Value {
       // Update has no not_empty list, so this throw is what refuses --coupon-code "" there. On
       // create, not_empty covers the same case as well.
       if (flag.GetString().empty()) throw Error("--coupon-code must not be empty");
       return flag.GetString();
     },
     .create = OnCreate::kAlways},
    {.flag = "linked-type",
     .help = "Linked resource type (required; one of: %s — code unlocks that resource on "
             "redemption)",
     .update_help = "Re-point the code at a different resource type (one of: %s — code unlocks "
                    "that resource on redemption)",
     .create = OnCreate::kAlways,
     .values = kCodeLinkedTypes},
    {.flag = "linked-id",
     .kind = RowKind::kInt,
     .help = "Linked resource ID (required; the Collection or Project ID matching --linked-type)",
     .update_help = "Re-point the code at a different resource ID (the Collection or Project ID "
                    "matching --linked-type)",
     .form = BodyForm::kCustom,
     .convert = PositiveID,
     .create = OnCreate::kAlways},
    {.flag = "project-id",
     .kind = RowKind::kInt,
     .help = "Project ID (required)",
     .update_help = "Move the code to a different project",
     .form = BodyForm::kCustom,
     .convert = PositiveID,
     .create = OnCreate::kAlways},
    {.flag = "valid-from",
     .help = "Valid from date in YYYY-MM-DD format (e.g. 2026-01-31). Validated client-side.",
     .update_help = "Valid from date in YYYY-MM-DD format (e.g. 2026-01-31; pass empty to "
                    "clear). Validated client-side.",
     .form = BodyForm::kTextOrNull,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "valid-to",
     .help = "Valid to date in YYYY-MM-DD format (e.g. 2026-12-31). Validated client-side.",
     .update_help = "Valid to date in YYYY-MM-DD format (e.g. 2026-12-31; pass empty to clear). "
                    "Validated client-side.",
     .form = BodyForm::kTextOrNull,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "max-redemptions",
     .kind = RowKind::kInt,
     .help = "Maximum number of redemptions; 0 means unlimited (sent to the API as null — the "
             "server requires >= 1 otherwise)",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) { return CountOrNull(flag, "unlimited"); }},
    {.flag = "expire-after",
     .kind = RowKind::kInt,
     .help = "Auto-expire N days after the first redemption (server-validated; pass 0 to clear)",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) { return CountOrNull(flag, "clear/no expiry"); }},
    {.flag = "timezone",
     .help = "Timezone for --valid-from / --valid-to evaluation (e.g. America/New_York)",
     .update_help = "Timezone for --valid-from / --valid-to evaluation (e.g. America/New_York; "
                    "pass empty to clear)",
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "tags",
     .help = "Comma-separated tag list (e.g. 'press,launch-2026')",
     .update_help = "Comma-separated tag list (replaces the existing tags; pass empty to clear)",
     .form = BodyForm::kCSV,
     .create = OnCreate::kWhenNotEmpty},
};
// These rows are the whole table. create and update share it, and update_help gives the update
// command its own text for a flag.
const FlagTable kCodeFlags({kCodeRows});

// What create checks before anything is sent: the link and project, then the dates.
void ValidateCodeCreate(const Command& command) {
  // The order of the checks is the order of the errors: a missing type, then a bad type, then the
  // linked ID, the project ID and finally the dates.
  const FlagValues f(command);
  // ValidateEnum lets an empty value pass, so a missing --linked-type has to be refused here
  // first. The message lists the allowed values from kCodeLinkedTypes.
  if (f.Text("linked-type").empty()) {
    throw Error(text::Sprintf("--linked-type is required (one of: %s)",
                              api::JoinValues(kCodeLinkedTypes)));
  }
  ValidateEnum("--linked-type", f.Text("linked-type"), kCodeLinkedTypes);
  // Zero and negative IDs both land here under a message that calls the flag required. The ID is
  // not compared with --linked-type at this point.
  if (f.Int("linked-id") <= 0) {
    throw Error("--linked-id is required and must be a positive integer");
  }
  if (f.Int("project-id") <= 0) {
    throw Error("--project-id is required and must be a positive integer");
  }
  // Dates come last, so a run with --linked-id 0 and a bad date reports only the linked ID.
  ValidateCodeValidityWindow(f.Text("valid-from"), f.Text("valid-to"));
}

// What update checks: the values given. A flag not given reads as empty, which both checks let
// pass: the order of the dates is checked only when one update sets both.
void ValidateCodeUpdate(const Command& command) {
  const FlagValues f(command);
  // Nothing is required here. An absent --linked-type passes, and a given one must still be
  // Collection or Project. The two IDs are left to the row converts during the walk.
  ValidateEnum("--linked-type", f.Text("linked-type"), kCodeLinkedTypes);
  ValidateCodeValidityWindow(f.Text("valid-from"), f.Text("valid-to"));
}

// Create checks everything in ValidateCodeCreate before the walk, then walks the given flags in
// row order. not_empty refuses an empty coupon code as well.
CommandPtr NewCodesCreateCmd(RunState& run, const CommandFamily& codes) {
  return NewFamilyCreateCmd(
      run, codes,
      {.short_help = "Create a new code",
       .example = "  # A code that unlocks collection 42 of project 1\n"
                  "  trovik codes create --coupon-code WELCOME --linked-type Collection "
                  "--linked-id 42 --project-id 1\n\n"
                  "  # Valid over the summer, for at most 500 redemptions\n"
                  "  trovik codes create --coupon-code SUMMER26 --linked-type Collection "
                  "--linked-id 42 --project-id 1 \\\n"
                  "    --valid-from 2026-06-01 --valid-to 2026-08-31 --max-redemptions 500\n\n"
                  "  # Expires 30 days after its first redemption, with tags\n"
                  "  trovik codes create --coupon-code PRESS30 --linked-type Project "
                  "--linked-id 1 --project-id 1 \\\n"
                  "    --expire-after 30 --tags press,launch-2026"},
      kCodeFlags,
      {.not_empty = {"coupon-code"}, .before = ValidateCodeCreate, .order = WalkOrder::kTable});
}

// With WalkOrder::kTable the first refused value in row order fails the command. For example,
// update 10 --max-redemptions -1 --linked-id 0 stops at --linked-id, whose row comes first even
// though it is given last.
CommandPtr NewCodesUpdateCmd(RunState& run, const CommandFamily& codes) {
  return NewFamilyUpdateCmd(
      run, codes,
      {.short_help = "Update an existing code",
       .example = "  # A new coupon value\n"
                  "  trovik codes update 10 --coupon-code SUMMER27\n\n"
                  "  # Unlock another collection\n"
                  "  trovik codes update 10 --linked-type Collection --linked-id 43\n\n"
                  "  # End it at the year's end, after at most 100 redemptions\n"
                  "  trovik codes update 10 --valid-to 2026-12-31 --max-redemptions 100\n\n"
                  "  # Expire 7 days after first use, with new tags\n"
                  "  trovik codes update 10 --expire-after 7 --tags press,autumn"},
      kCodeFlags,
      {.before = ValidateCodeUpdate,
       .order = WalkOrder::kTable});
}

}  // namespace

// Codes have no parent, so each item command takes the code ID alone (codes get 10). On top of
// paging and search, the list adds a tag filter, a sort field and the include-archived and
// valid-now switches, and it shows five columns.
CommandPtr NewCodesCmd(RunState& run) {
  const CommandFamily codes = {
      .noun = "code",
      .group_word = "codes",
      .ops = api::CodeOps(),
      .group = {.use = "codes",
                .short_help = "Manage redemption codes",
                .example = "  # List all codes\n"
                           "  trovik codes list\n\n"
                           "  # Create a code that unlocks collection 42 of project 1\n"
                           "  trovik codes create --coupon-code WELCOME --linked-type Collection "
                           "--linked-id 42 --project-id 1"},
      .list = {.spec = {.short_help = "List all codes",
                        .example = "  # All codes\n"
                                   "  trovik codes list\n\n"
                                   "  # Codes in their validity window now\n"
                                   "  trovik codes list --valid-now\n\n"
                                   "  # Codes tagged both press and launch\n"
                                   "  trovik codes list --tags press,launch\n\n"
                                   "  # Archived codes too\n"
                                   "  trovik codes list --include-archived\n\n"
                                   "  # Earliest start first\n"
                                   "  trovik codes list --sort-field valid_from "
                                   "--sort-direction asc\n\n"
                                   "  # Just the coupon texts\n"
                                   "  trovik codes list --jq '.[].coupon_code'\n\n"
                                   "  # Quiet output piped to jq\n"
                                   "  trovik codes list --quiet | jq '.[] | {id, coupon_code}'"},
               .query = ListQuery()
                            .Paging()
                            .Search("Search query (matches coupon_code)")
                            .Filter("tags",
                                    "Filter by tags (comma-separated; tags are ANDed — '--tags "
                                    "press,launch' matches codes tagged with BOTH)")
                            .Sort("Field to sort by (one of: id, coupon_code, valid_from, "
                                  "valid_to)")
                            .Switch("include-archived",
                                    "Include archived codes (default omits them)")
                            .Switch("valid-now",
                                    "Only codes currently in their valid_from / valid_to window"),
               .columns = {"id", "coupon_code", "linked_type", "linked_id", "status"}},
      .get = {.short_help = "Get a code by ID",
              .example = "  # Show a code\n"
                         "  trovik codes get 10\n\n"
                         "  # As JSON\n"
                         "  trovik codes get 10 --json\n\n"
                         "  # Just its coupon text\n"
                         "  trovik codes get 10 --jq '.coupon_code'"},
      .remove = {.spec = {.short_help = "Delete a code by ID",
                          .example = "  # Delete a code\n  trovik codes delete 10"}},
  };
  // Only the two write commands are added to what the family builds. Codes have no sub-group.
  return NewFamilyGroup(
      run, codes,
      {.writes = Commands(NewCodesCreateCmd(run, codes), NewCodesUpdateCmd(run, codes))});
}

}  // namespace trovik::cli
