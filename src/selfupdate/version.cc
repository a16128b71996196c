/*
 * Checks and compares version texts by consuming them from the front: small helpers shorten a
 * string_view and report success, and TakeTriple chains them for the "1.2.3" core. StripV is the
 * only function that removes "v". ParseVersion, and CompareVersions through it, accept only bare
 * triples, so any "v" or suffix makes a version not comparable.
 */
#include "selfupdate/version.h"

#include <charconv>

namespace trovik::selfupdate {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes a run of at least one digit from the front of s.
bool TakeDigits(std::string_view& s, std::string_view* digits) {
  size_t n = 0;
  while (n < s.size() && IsDigit(s[n])) ++n;
  // On failure s is left unchanged.
  if (n == 0) return false;
  if (digits != nullptr) *digits = s.substr(0, n);
  s.remove_prefix(n);
  return true;
}

bool TakeChar(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// "1.2.3" at the front of s; the three digit runs go to parts when given.
bool TakeTriple(std::string_view& s, std::string_view parts[3]) {
  // The && chain stops at the first failure, leaving s partly consumed: "1.2" loses "1.2", then
  // fails at the missing "."; every caller discards s on false.
  return TakeDigits(s, parts ? &parts[0] : nullptr) && TakeChar(s, '.') &&
         TakeDigits(s, parts ? &parts[1] : nullptr) && TakeChar(s, '.') &&
         TakeDigits(s, parts ? &parts[2] : nullptr);
}

bool IsSuffixChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         c == '+' || c == '-';
}

}  // namespace

std::string_view StripV(std::string_view version) {
  // Only one "v" goes: "vv1.2.3" becomes "v1.2.3".
  if (!version.empty() && version.front() == 'v') version.remove_prefix(1);
  return version;
}

bool LooksLikeVersion(std::string_view text) {
  if (!TakeTriple(text, nullptr)) return false;
  if (text.empty()) return true;
  // A suffix needs its "-" or "+": "1.2.3rc1" is refused, and so is "1.2.3-" with nothing after
  // it.
  if (text.front() != '-' && text.front() != '+') return false;
  text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsSuffixChar(c)) return false;
  }
  return true;
}

bool IsReleaseVersion(std::string_view text) {
  text = StripV(text);
  // Nothing may follow the triple, so "1.2.3-rc1" is not a release version.
  return TakeTriple(text, nullptr) && text.empty();
}

bool ParseVersion(std::string_view text, ParsedVersion* out) {
  std::string_view parts[3];
  // Leading zeros are accepted: "01.2.3" parses to 1, 2, 3.
  if (!TakeTriple(text, parts) || !text.empty()) return false;
  int64_t numbers[3];
  for (int i = 0; i < 3; ++i) {
    const char* end = parts[i].data() + parts[i].size();
    auto [ptr, ec] = std::from_chars(parts[i].data(), end, numbers[i]);
    // A run of more than 19 digits can exceed int64_t, and from_chars then reports
    // result_out_of_range.
    if (ec != std::errc() || ptr != end) return false;  // too large for 64 bits
  }
  if (out != nullptr) *out = {numbers[0], numbers[1], numbers[2]};
  return true;
}

Comparison CompareVersions(std::string_view a, std::string_view b) {
  ParsedVersion va, vb;
  // If either text fails, the result is {0, false}.
  if (!ParseVersion(a, &va) || !ParseVersion(b, &vb)) return {};
  auto cmp = [](int64_t x, int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  // Parts compare in order, major first: "0.10.50" against "0.9.9" ties on 0, then 10 > 9 gives 1.
  int order = cmp(va.major, vb.major);
  if (order == 0) order = cmp(va.minor, vb.minor);
  if (order == 0) order = cmp(va.patch, vb.patch);
  return {order, true};
}

}  // namespace trovik::selfupdate
