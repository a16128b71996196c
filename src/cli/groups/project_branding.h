// What `projects create` and `projects update` share besides their own flags: the branding of a
// project (app icon, theme colours and app settings given as repeatable "key=value" entries)
// and fifteen further fields (four translated texts, seven references, the badge groups and
// three raw JSON settings objects), as flag rows. Nothing here sends a request.
//
//   const FlagTable kProjectFlags({kProjectRows, kProjectBrandingRows});  // walked by name
//   ...
//   kProjectFlags.AddGiven(command, verb, language, body);
//   kProjectExtraFlags.AddGiven(command, verb, language, body, WalkOrder::kTable);
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/flag_table.h"
#include "json/json.h"

namespace trovik::cli {

// The theme colour keys (10) and app setting keys (19) a project accepts, in ascending byte
// order (the order help and errors list them in).
extern const std::array<std::string_view, 10> kProjectColorKeys;
extern const std::array<std::string_view, 19> kProjectSettingKeys;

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

// --icon-media-item-id (null at 0 or below), --color and --setting: rows for the projects'
// own table, walked with it in flag-name order.
extern const std::span<const FlagRow> kProjectBrandingRows;

// The fifteen shared fields, walked in their own fixed order: the translated texts under the
// content language, the references (null at 0 or below), badge_group_ids, then the three JSON
// flags decoded (an empty text is invalid here); the first bad JSON flag is reported, in the
// order kiosk, signage, language keybindings: "--<flag>: invalid JSON: <reason>".
extern const FlagTable kProjectExtraFlags;

}  // namespace trovik::cli
