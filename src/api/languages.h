// The language codes the content platform accepts for translated text, and the checks of a
// code a user typed.
//
// The table is fixed at build time and the platform is never asked; lookups work on the
// constant table directly, so a command that never checks a language pays nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace trovik::api {

struct Language {
  std::string_view code;  // exactly as the API expects it ("en-GB", "zh-Hant")
  std::string_view name;  // English display name (UTF-8)
};

// The 164 supported languages, ordered by code with letter case ignored. This order is the
// order of `config languages`, of the --lang completions and the tie order of suggestions.
std::span<const Language> SupportedLanguages();

// True when code equals a table code exactly, letter case included ("en-GB" yes, "en-gb" no).
bool IsSupportedLanguage(std::string_view code);

// Passes for the empty text (a flag left unset) and for a supported code; otherwise throws
// Error with the nearest supported code as a suggestion when one is close enough.
void ValidateLanguage(std::string_view code);

// Every supported code, written as in the table; a new set on each call. The printer uses it
// to recognise translated-string objects.
std::unordered_set<std::string> LanguageCodeSet();

namespace internal {

// The one code to offer for an unsupported input, or "" when none is close enough.
std::string SuggestLanguage(std::string_view input);

// Edit distance counted in Unicode code points (each invalid UTF-8 byte counts as one U+FFFD).
size_t Levenshtein(std::string_view a, std::string_view b);

}  // namespace internal

}  // namespace trovik::api
