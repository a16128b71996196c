// ASCII letter case: only A-Z and a-z change; every other byte, UTF-8 included, stays as it is.
// For protocol words, codes and names that are ASCII by definition (header names, hosts,
// sort directions, shorthands such as "app"), never for user text in general.
//
//   AsciiLower("Project::App") == "project::app"
//   EqualFoldAscii("TRUE", "true")
#pragma once

#include <string>
#include <string_view>

namespace trovik::text {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}
inline std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// The two texts are equal when ASCII letter case is ignored.
constexpr bool EqualFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace trovik::text
