/*
 * Turns repeatable "key=value" flag entries for theme colours and app settings into JSON objects,
 * and defines the flag rows that project create and update share. Both builders run through
 * BuildKeyValueObject. It cuts each entry with SplitKeyValue, checks the key against a sorted
 * allowed list and hands the value to a per-kind callback: colours stay non-empty text, while
 * settings go through CoerceScalar. ColorsOf and SettingsOf connect the builders to the --color
 * and --setting rows. The branding rows are exposed as a bare span to be merged into another
 * table, while the extra rows get a FlagTable of their own.
 */
#include "cli/groups/project_branding.h"

#include <algorithm>

#include "api/values.h"
#include "base/error.h"
#include "cli/body.h"
#include "cmdline/flags.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {

// The same list is used to validate keys, to complete values and to print the valid keys in help
// and errors.
constexpr std::array<std::string_view, 10> kProjectColorKeys = {
    "action_button_background_color",
    "background_color",
    "body_text_color",
    "border_base_color",
    "button_background_color",
    "header_color",
    "icon_background_color",
    "tab_bar_color",
    "tab_bar_content_color",
    "warning_background_color",
};
// A key inserted out of order fails the build, which keeps the key lists printed in help and error
// messages sorted.
static_assert(std::is_sorted(kProjectColorKeys.begin(), kProjectColorKeys.end()));

constexpr std::array<std::string_view, 19> kProjectSettingKeys = {
    "app_review_enabled",
    "app_review_threshold",
    "audio_enabled",
    "badges_on_profile_enabled",
    "bluetooth_enabled",
    "code_lock",
    "distance_unit",
    "favorites_enabled",
    "keypad_digits",
    "keypad_enabled",
    "linked_items_enabled",
    "location_enabled",
    "location_manager_enabled",
    "persist_language_switcher",
    "pin_code",
    "qr_enabled",
    "search_enabled",
    "social_sharing_enabled",
    "speaker_enabled",
};
static_assert(std::is_sorted(kProjectSettingKeys.begin(), kProjectSettingKeys.end()));

// The entry is cut at the first "=" only: "header_color=#4B71A0" gives {"header_color",
// "#4B71A0"}, "a=b=c" gives {"a", "b=c"} and "key=" gives {"key", ""}.
std::pair<std::string, std::string> SplitKeyValue(std::string_view entry) {
  const size_t eq = entry.find('=');
  // Position 0 means the key would be empty, so "=x" is refused just like "x".
  if (eq == std::string_view::npos || eq == 0) {
    throw Error(text::Sprintf("expected key=value, got %q", entry));
  }
  return {std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1))};
}

// Booleans are tested first and only in exact lowercase, so "True" stays a string. "5" becomes the
// integer 5, while "mi" or "1.5" fall through to text.
json::Value CoerceScalar(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  if (const std::optional<int64_t> number = text::ParseInt64(text)) return *number;
  return std::string(text);
}

namespace {

// The entries cut into keys and values, each key checked against the allowed set.
template <class StoreFunc>
json::Value BuildKeyValueObject(std::string_view flag, std::string_view noun,
                                api::ValueList allowed, const std::vector<std::string>& entries,
                                StoreFunc store) {
  // Starting from an empty object means an empty list of entries yields {} rather than null.
  json::Value object = json::Value::object();
  for (const std::string& entry : entries) {
    std::pair<std::string, std::string> kv;
    try {
      kv = SplitKeyValue(entry);
    } catch (const Error& e) {
      // Prefixes the split error with the flag, giving for example "--color: expected key=value,
      // got "x"".
      throw Error(text::Sprintf("--%s: %w", flag, e));
    }
    // The key is checked before store runs, so the callbacks only ever see allowed keys.
    if (!api::Contains(allowed, kv.first)) {
      throw Error(text::Sprintf("--%s: unknown %s %q; valid %ss are: %s", flag, noun, kv.first,
                                noun, api::JoinValues(allowed)));
    }
    // Plain assignment means a repeated key keeps its last value: "--setting qr_enabled=true
    // --setting qr_enabled=false" stores false.
    object[kv.first] = store(kv.first, kv.second);
  }
  return object;
}

}  // namespace

json::Value BuildProjectColors(const std::vector<std::string>& entries) {
  return BuildKeyValueObject(
      "color", "color", kProjectColorKeys, entries,
      [](const std::string& key, const std::string& value) -> json::Value {
        // An empty value can get here because SplitKeyValue accepts "key=". Beyond being
        // non-empty, the colour text is not checked.
        if (value.empty()) {
          throw Error(
              text::Sprintf("--color %s: value is empty (expected a color like #4B71A0)", key));
        }
        return value;
      });
}

json::Value BuildProjectSettings(const std::vector<std::string>& entries) {
  return BuildKeyValueObject(
      "setting", "setting", kProjectSettingKeys, entries,
      [](const std::string&, const std::string& value) { return CoerceScalar(value); });
}

namespace {

// Convert hooks for the kCustom rows: each reads every repeated value of its flag and builds the
// body field named by the row's .key.
json::Value ColorsOf(const cmdline::Flag& flag) { return BuildProjectColors(flag.GetStrings()); }
json::Value SettingsOf(const cmdline::Flag& flag) {
  return BuildProjectSettings(flag.GetStrings());
}

// Icon is a plain reference row. Colours and settings are custom rows whose converters build the
// "colors" and "settings" objects, and whose .values hold the same key lists the converters check
// against.
constexpr FlagRow kBrandingRows[] = {
    {.flag = "icon-media-item-id",
     .kind = RowKind::kInt,
     .help = "App icon media item ID (the app's launcher/identity icon; pass 0 to clear). Same "
             "flag is available on 'projects update'.",
     .update_help = "App icon media item ID (the app's launcher/identity icon; pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "color",
     .kind = RowKind::kTextArray,
     .help = "Theme color as key=value (repeatable), e.g. --color header_color=#4B71A0. Valid "
             "keys: %s. Merges server-side; same flag on the other of create/update.",
     .form = BodyForm::kCustom,
     .key = "colors",
     .convert = ColorsOf,
     .values = kProjectColorKeys},
    {.flag = "setting",
     .kind = RowKind::kTextArray,
     .help = "App setting as key=value (repeatable), e.g. --setting distance_unit=mi --setting "
             "location_enabled=true. Values coerce to bool/int/string by shape. Valid keys: %s. "
             "Merges server-side; same flag on the other of create/update.",
     .form = BodyForm::kCustom,
     .key = "settings",
     .convert = SettingsOf,
     .values = kProjectSettingKeys},
};

// In the order they are applied.
constexpr FlagRow kExtraRows[] = {
    {.flag = "title",
     .help = "Translatable project title (uses --lang or the account default). Distinct from "
             "--name, which is the flat label.",
     .form = BodyForm::kTranslated},
    {.flag = "start-text",
     .help = "Translatable start / welcome text (uses --lang or the account default)",
     .form = BodyForm::kTranslated},
    {.flag = "code-title",
     .help = "Translatable title shown on the code-entry / redemption screen (uses --lang or the "
             "account default).",
     .form = BodyForm::kTranslated},
    {.flag = "code-text",
     .help = "Translatable body text shown on the code-entry / redemption screen (uses --lang "
             "or the account default).",
     .form = BodyForm::kTranslated},
    {.flag = "background-image-media-item-id",
     .kind = RowKind::kInt,
     .help = "Background image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "code-background-media-item-id",
     .kind = RowKind::kInt,
     .help = "Code-entry screen background media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "loading-media-item-id",
     .kind = RowKind::kInt,
     .help = "Loading / splash media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "qr-code-logo-media-item-id",
     .kind = RowKind::kInt,
     .help = "QR-code logo media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "screensaver-media-item-id",
     .kind = RowKind::kInt,
     .help = "Screensaver media item ID, for kiosk/signage (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "theme-id",
     .kind = RowKind::kInt,
     .help = "Theme ID to apply to the project (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "initial-screen-id",
     .kind = RowKind::kInt,
     .help = "Initial screen ID the app opens to (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "badge-group-ids",
     .kind = RowKind::kInts,
     .help = "Badge group IDs to attach (comma-separated; replaces the existing set)"},
    // Unlike other "-json" flags, an empty text is refused here: the flag was given on purpose.
    {.flag = "kiosk-settings-json",
     .help = "Kiosk settings as a raw JSON object (advanced; Project::Kiosk). Merges "
             "server-side.",
     .form = BodyForm::kStrictJSON,
     .key = "kiosk_settings"},
    {.flag = "signage-settings-json",
     .help = "Signage settings as a raw JSON object (advanced; Project::Signage). Merges "
             "server-side.",
     .form = BodyForm::kStrictJSON,
     .key = "signage_settings"},
    {.flag = "language-keybindings-json",
     .help = "Language keybindings as a raw JSON object (advanced).",
     .form = BodyForm::kStrictJSON,
     .key = "language_keybindings"},
};

}  // namespace

// Left as rows rather than a table so that a caller can merge them with its own rows into one
// table.
constexpr std::span<const FlagRow> kProjectBrandingRows = kBrandingRows;
// The extra rows form a table of their own, separate from the branding rows.
const FlagTable kProjectExtraFlags({kExtraRows});

}  // namespace trovik::cli
