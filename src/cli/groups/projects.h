// The `projects` group (projects.cc) and its children: `urls` (project_urls.cc), `tabs`
// (project_tabs.cc) and `linked-items` (linked_items.cc). NewProjectsCmd itself is declared
// with the other groups in commands.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/state.h"
#include "json/json.h"

namespace trovik::cli {

CommandPtr NewProjectsURLsCmd(RunState& run);         // projects urls <id>
CommandPtr NewProjectsTabsCmd(RunState& run);         // projects tabs ...
CommandPtr NewProjectsLinkedItemsCmd(RunState& run);  // projects linked-items ...

// ---- Projects ----

// The canonical project subtypes, in the order help and errors list them.
inline constexpr std::array<std::string_view, 3> kProjectableTypes = {
    "Project::App", "Project::Kiosk", "Project::Signage"};

// The canonical type for the shorthands app, kiosk and signage in any letter case; any other
// text unchanged.
std::string CanonicalProjectableType(std::string_view value);

// Throws "invalid projectable type "<value>" (valid: ...; shorthand App/Kiosk/Signage also
// accepted)" unless value is exactly one of kProjectableTypes.
void ValidateProjectableType(std::string_view value);

// Fills "primary_language" from "primary_language_code" and "additional_languages" from
// "additional_language_codes" where the first is absent or null and the second is not null,
// so the language keys look the same whatever form the platform answered in. Anything but an
// object is left alone.
void NormalizeProjectLanguages(json::Value& project);

// ---- Project URLs ----

// Fewer than two non-blank lines: nothing, or a header alone.
bool ProjectURLsEmpty(std::string_view csv);

// " For a no-login preview link to share: <preview URL>" when the API base URL is one of the
// platform's regional URLs; else the empty text.
std::string PreviewLinkLine(std::string_view project_id, std::string_view api_base_url);

// The body of `projects urls <id>`: the CSV unchanged on standard output, notes and probe
// verdicts on standard error. Only the fetch and the write to standard output fail.
void RunProjectURLs(const RunState& run, std::string_view project_id, bool no_check);

// ---- Project tabs ----

// The values of a tab's --item-type.
inline constexpr std::array<std::string_view, 2> kProjectTabItemTypes = {"Collection", "Screen"};

// A tab's "id" as text: an integer in decimal, a float cut toward zero, a non-empty text as is;
// nothing for anything else (absent, null, empty text, ...).
std::optional<std::string> TabIDString(const json::Value& tab);

}  // namespace trovik::cli
