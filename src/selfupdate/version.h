// Version texts of releases: what latest.txt may hold, what a release version is, and how two
// release versions compare.
//
//   IsReleaseVersion("v0.10.50")         true   (one leading "v" allowed)
//   LooksLikeVersion("1.2.3-rc1")        true   (a suffix after "-" or "+")
//   CompareVersions("0.10.50", "0.9.9")  {1, comparable}
//   CompareVersions("1.2.3", "1.2.4-rc1") {0, not comparable}: versions with a suffix never compare
#pragma once

#include <cstdint>
#include <string_view>

namespace trovik::selfupdate {

// The text less one leading "v".
std::string_view StripV(std::string_view version);

// Three dot-separated runs of ASCII digits, optionally followed by "-" or "+" and a suffix of
// letters, digits, ".", "+" and "-". No leading "v".
bool LooksLikeVersion(std::string_view text);

// Three dot-separated runs of ASCII digits and nothing else, after one leading "v".
bool IsReleaseVersion(std::string_view text);

struct ParsedVersion {
  int64_t major = 0, minor = 0, patch = 0;
};

// A release version without "v" split into its numbers; false when it is not one or a number
// does not fit 64 bits.
bool ParseVersion(std::string_view text, ParsedVersion* out);

struct Comparison {
  int order = 0;            // -1, 0 or 1: a before, equal to, after b
  bool comparable = false;  // both are release versions (without "v")
};
Comparison CompareVersions(std::string_view a, std::string_view b);

}  // namespace trovik::selfupdate
