#include "cli/groups/project_branding.h"

#include <array>

#include "base/error.h"
#include "cli/body.h"
#include "cli/helpers.h"
#include "cmdline/flags.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {

const std::set<std::string>& ProjectColorKeys() {
  static const std::set<std::string> keys = {
      "header_color",
      "body_text_color",
      "background_color",
      "tab_bar_color",
      "tab_bar_content_color",
      "border_base_color",
      "warning_background_color",
      "button_background_color",
      "action_button_background_color",
      "icon_background_color",
  };
  return keys;
}

const std::set<std::string>& ProjectSettingKeys() {
  static const std::set<std::string> keys = {
      "social_sharing_enabled",
      "location_manager_enabled",
      "distance_unit",
      "linked_items_enabled",
      "location_enabled",
      "bluetooth_enabled",
      "keypad_enabled",
      "keypad_digits",
      "qr_enabled",
      "search_enabled",
      "audio_enabled",
      "favorites_enabled",
      "badges_on_profile_enabled",
      "app_review_enabled",
      "app_review_threshold",
      "code_lock",
      "speaker_enabled",
      "pin_code",
      "persist_language_switcher",
  };
  return keys;
}

std::string SortedKeySet(const std::set<std::string>& keys) {
  std::string joined;
  for (const std::string& key : keys) {  // a std::set iterates in ascending byte order
    if (!joined.empty()) joined += ", ";
    joined += key;
  }
  return joined;
}

std::string ColorFlagHelp() {
  return "Theme color as key=value (repeatable), e.g. --color header_color=#4B71A0. Valid keys: " +
         SortedKeySet(ProjectColorKeys()) +
         ". Merges server-side; same flag on the other of create/update.";
}

std::string SettingFlagHelp() {
  return "App setting as key=value (repeatable), e.g. --setting distance_unit=mi --setting "
         "location_enabled=true. Values coerce to bool/int/string by shape. Valid keys: " +
         SortedKeySet(ProjectSettingKeys()) +
         ". Merges server-side; same flag on the other of create/update.";
}

std::pair<std::string, std::string> SplitKeyValue(std::string_view entry) {
  const size_t eq = entry.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    throw Error(text::Sprintf("expected key=value, got %q", entry));
  }
  return {std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1))};
}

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
                                const std::set<std::string>& allowed,
                                const std::vector<std::string>& entries, StoreFunc store) {
  json::Value object = json::Value::object();
  for (const std::string& entry : entries) {
    std::pair<std::string, std::string> kv;
    try {
      kv = SplitKeyValue(entry);
    } catch (const Error& e) {
      throw Error(text::Sprintf("--%s: %w", flag, e));
    }
    if (!allowed.contains(kv.first)) {
      throw Error(text::Sprintf("--%s: unknown %s %q; valid %ss are: %s", flag, noun, kv.first,
                                noun, SortedKeySet(allowed)));
    }
    object[kv.first] = store(kv.first, kv.second);
  }
  return object;
}

}  // namespace

json::Value BuildProjectColors(const std::vector<std::string>& entries) {
  return BuildKeyValueObject(
      "color", "color", ProjectColorKeys(), entries,
      [](const std::string& key, const std::string& value) -> json::Value {
        if (value.empty()) {
          throw Error(text::Sprintf("--color %s: value is empty (expected a color like #4B71A0)",
                                    key));
        }
        return value;
      });
}

json::Value BuildProjectSettings(const std::vector<std::string>& entries) {
  return BuildKeyValueObject(
      "setting", "setting", ProjectSettingKeys(), entries,
      [](const std::string&, const std::string& value) { return CoerceScalar(value); });
}

json::Value BrandingFields(const cmdline::Command& command, int64_t icon_media_item_id,
                           const std::vector<std::string>& colors,
                           const std::vector<std::string>& settings) {
  json::Value fields = json::Value::object();
  if (command.Changed("icon-media-item-id")) {
    fields["icon_media_item_id"] = NilIfNotPositive(icon_media_item_id);
  }
  if (command.Changed("color")) fields["colors"] = BuildProjectColors(colors);
  if (command.Changed("setting")) fields["settings"] = BuildProjectSettings(settings);
  return fields;
}

namespace {

// The reference flags in declaration order; each body key is the flag name with "_" for "-".
struct ReferenceFlag {
  std::string_view flag;
  int64_t ProjectExtraFlags::*field;
  std::string_view help;
};
constexpr std::array<ReferenceFlag, 7> kReferenceFlags = {{
    {"background-image-media-item-id", &ProjectExtraFlags::background_image_id,
     "Background image media item ID (pass 0 to clear)"},
    {"code-background-media-item-id", &ProjectExtraFlags::code_background_id,
     "Code-entry screen background media item ID (pass 0 to clear)"},
    {"loading-media-item-id", &ProjectExtraFlags::loading_id,
     "Loading / splash media item ID (pass 0 to clear)"},
    {"qr-code-logo-media-item-id", &ProjectExtraFlags::qr_code_logo_id,
     "QR-code logo media item ID (pass 0 to clear)"},
    {"screensaver-media-item-id", &ProjectExtraFlags::screensaver_id,
     "Screensaver media item ID, for kiosk/signage (pass 0 to clear)"},
    {"theme-id", &ProjectExtraFlags::theme_id,
     "Theme ID to apply to the project (pass 0 to clear)"},
    {"initial-screen-id", &ProjectExtraFlags::initial_screen_id,
     "Initial screen ID the app opens to (pass 0 to clear)"},
}};

struct TextFlag {
  std::string_view flag;
  std::string ProjectExtraFlags::*field;
  std::string_view help;
};
constexpr std::array<TextFlag, 4> kTranslatedFlags = {{
    {"title", &ProjectExtraFlags::title,
     "Translatable project title (uses --lang or the account default). Distinct from --name, "
     "which is the flat label."},
    {"start-text", &ProjectExtraFlags::start_text,
     "Translatable start / welcome text (uses --lang or the account default)"},
    {"code-title", &ProjectExtraFlags::code_title,
     "Translatable title shown on the code-entry / redemption screen (uses --lang or the account "
     "default)."},
    {"code-text", &ProjectExtraFlags::code_text,
     "Translatable body text shown on the code-entry / redemption screen (uses --lang or the "
     "account default)."},
}};
constexpr std::array<TextFlag, 3> kJSONFlags = {{
    {"kiosk-settings-json", &ProjectExtraFlags::kiosk_settings_json,
     "Kiosk settings as a raw JSON object (advanced; Project::Kiosk). Merges server-side."},
    {"signage-settings-json", &ProjectExtraFlags::signage_settings_json,
     "Signage settings as a raw JSON object (advanced; Project::Signage). Merges server-side."},
    {"language-keybindings-json", &ProjectExtraFlags::language_keybindings_json,
     "Language keybindings as a raw JSON object (advanced)."},
}};

// How the shared flags enter the body, in the order they are applied: the translated texts,
// the references, the badge groups, then the JSON settings (the first bad one is reported).
constexpr BodyField kProjectExtraFields[] = {
    {"title", BodyForm::kTranslated},
    {"start-text", BodyForm::kTranslated},
    {"code-title", BodyForm::kTranslated},
    {"code-text", BodyForm::kTranslated},
    {"background-image-media-item-id", BodyForm::kReference},
    {"code-background-media-item-id", BodyForm::kReference},
    {"loading-media-item-id", BodyForm::kReference},
    {"qr-code-logo-media-item-id", BodyForm::kReference},
    {"screensaver-media-item-id", BodyForm::kReference},
    {"theme-id", BodyForm::kReference},
    {"initial-screen-id", BodyForm::kReference},
    {"badge-group-ids"},
    // Unlike other "-json" flags, an empty text is refused here: the flag was given on purpose.
    {"kiosk-settings-json", BodyForm::kStrictJSON, "kiosk_settings"},
    {"signage-settings-json", BodyForm::kStrictJSON, "signage_settings"},
    {"language-keybindings-json", BodyForm::kStrictJSON, "language_keybindings"},
};

}  // namespace

void RegisterProjectExtraFlags(cmdline::Command& command, ProjectExtraFlags& flags) {
  cmdline::FlagSet& set = command.Flags();
  for (const TextFlag& f : kTranslatedFlags) {
    set.String(std::string(f.flag), &(flags.*f.field), "", std::string(f.help));
  }
  for (const ReferenceFlag& f : kReferenceFlags) {
    set.Int(std::string(f.flag), &(flags.*f.field), 0, std::string(f.help));
  }
  set.IntSlice("badge-group-ids", &flags.badge_group_ids, {},
               "Badge group IDs to attach (comma-separated; replaces the existing set)");
  for (const TextFlag& f : kJSONFlags) {
    set.String(std::string(f.flag), &(flags.*f.field), "", std::string(f.help));
  }
}

void ApplyProjectExtraFields(const cmdline::Command& command, std::string_view language,
                             json::Value& body) {
  AddGivenFields(command, kProjectExtraFields, language, body, WalkOrder::kTable);
}

}  // namespace trovik::cli
