// What `projects create` and `projects update` share: the branding of a project (app icon,
// theme colours and app settings given as repeatable "key=value" entries) and fifteen further
// fields (four translated texts, seven references, the badge groups and three raw JSON
// settings objects). Nothing here sends a request: the functions fill a body or throw.
//
//   ProjectExtraFlags extra;                  // one per command, bound at construction
//   RegisterProjectExtraFlags(*create, extra);
//   ...
//   MergeInto(body, BrandingFields(cmd, icon_id, colors, settings));
//   ApplyProjectExtraFields(cmd, language, body);
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmdline/command.h"
#include "json/json.h"

namespace trovik::cli {

// The theme colour keys (10) and app setting keys (19) a project accepts.
const std::set<std::string>& ProjectColorKeys();
const std::set<std::string>& ProjectSettingKeys();

// The keys in ascending byte order, joined by ", ".
std::string SortedKeySet(const std::set<std::string>& keys);

// Help texts of the branding flags, which create and update declare themselves.
std::string ColorFlagHelp();
std::string SettingFlagHelp();

// "key=value" cut at the first "=" (the value may be empty or hold more "="). Throws
// "expected key=value, got "<entry>"" when there is no "=" or it comes first.
std::pair<std::string, std::string> SplitKeyValue(std::string_view entry);

// "true"/"false" -> bool; an optional sign and digits within 64 bits -> integer; else the text.
json::Value CoerceScalar(std::string_view text);

// The --color entries as an object of texts (a later key wins). Throws
//   --color: expected key=value, got "<entry>"
//   --color: unknown color "<key>"; valid colors are: <sorted keys>
//   --color <key>: value is empty (expected a color like #4B71A0)
json::Value BuildProjectColors(const std::vector<std::string>& entries);

// The --setting entries as an object of coerced values (a later key wins). Throws
//   --setting: expected key=value, got "<entry>"
//   --setting: unknown setting "<key>"; valid settings are: <sorted keys>
json::Value BuildProjectSettings(const std::vector<std::string>& entries);

// The branding keys whose flags were given on the command line: icon_media_item_id (null at 0
// or below), colors, settings. The caller copies them into its body.
json::Value BrandingFields(const cmdline::Command& command, int64_t icon_media_item_id,
                           const std::vector<std::string>& colors,
                           const std::vector<std::string>& settings);

// The values of the fifteen shared flags of one command.
struct ProjectExtraFlags {
  std::string title;
  std::string start_text;
  std::string code_title;
  std::string code_text;
  int64_t background_image_id = 0;
  int64_t code_background_id = 0;
  int64_t loading_id = 0;
  int64_t qr_code_logo_id = 0;
  int64_t screensaver_id = 0;
  int64_t theme_id = 0;
  int64_t initial_screen_id = 0;
  std::vector<int64_t> badge_group_ids;
  std::string kiosk_settings_json;
  std::string signage_settings_json;
  std::string language_keybindings_json;
};

// Declares the fifteen shared flags on the command, bound to flags.
void RegisterProjectExtraFlags(cmdline::Command& command, ProjectExtraFlags& flags);

// Adds the shared fields whose flags were given on the command (declared there by
// RegisterProjectExtraFlags): the translated texts under the content language, the references
// (null at 0 or below), badge_group_ids, and the three JSON flags decoded (an empty text is
// invalid here). Throws "--<flag>: invalid JSON: <reason>" for the first bad JSON flag, in the
// order kiosk, signage, language keybindings.
void ApplyProjectExtraFields(const cmdline::Command& command, std::string_view language,
                             json::Value& body);

}  // namespace trovik::cli
