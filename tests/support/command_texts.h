// Requests, scripts and texts that the end-to-end tables of several command groups expect
// alike. Each test folder compiles as combined files, so a constant that more than one test
// file needs is defined here once rather than again in each file.
#pragma once

#include <string>

namespace trovik::testing {

// The account read of a command that falls back to the account's content language.
inline const std::string kAccountRead = "GET /api/public/account";

// An account whose content language is French (a fake platform script).
inline constexpr const char* kFrenchAccount =
    R"({"account": {"id": 1, "name": "Acme", "settings": {"default_content_language": "fr"}}})";

// The warning of --name given together with --lang.
inline const std::string kNameWarning =
    "warning: --name is a flat, non-translatable field — --lang does not apply to it (it "
    "overwrites the single shared label, not a per-locale value). Use --title for translatable "
    "per-locale text.\n";

// The error of an id argument that is empty, "." or "..".
inline const std::string kBadID =
    "Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n";

// The error of a map item or route given both of its exclusive parents.
inline const std::string kOneParent =
    "Error: only one of --collection-id or --story-section-id may be set\n";

}  // namespace trovik::testing
