/*
 * Checks URL text by hand and splits it into scheme, host with port, hostname and port. ParseURL
 * rejects control characters, cuts off and checks the fragment, reads a scheme, and drops the
 * query. When the text continues with "//", it passes the authority to ParseHost after setting
 * aside any userinfo. The helpers above it only answer whether a piece of text is acceptable.
 */
#include "config/url.h"

#include <cctype>

#include "text/ascii.h"
#include "text/hex.h"

namespace trovik::config {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Empty, or ":" followed by digits only.
bool ValidOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  // A lone ":" passes with no digits, so "host:" gives an empty port.
  if (port[0] != ':') return false;
  for (char c : port.substr(1)) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Every "%" starts a two-digit hex escape.
bool ValidEscapes(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    // Two characters must follow the "%": "%4" at the end fails, "%41" passes.
    if (i + 2 >= s.size() || text::HexValue(s.substr(i + 1, 2)) < 0) return false;
    i += 2;
  }
  return true;
}

// Characters a registered name or IP literal may hold (non-ASCII bytes are allowed and left
// to name resolution). Percent escapes are accepted only for non-ASCII bytes and "%25".
bool ValidHostText(std::string_view host) {
  for (size_t i = 0; i < host.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(host[i]);
    if (c >= 0x80 || std::isalnum(c)) continue;
    if (c == '%') {
      const int byte = i + 2 < host.size() ? text::HexValue(host.substr(i + 1, 2)) : -1;
      if (byte < 0) return false;
      // The only ASCII escape let through is the escaped percent sign itself.
      if (byte < 0x80 && host.substr(i, 3) != "%25") return false;
      i += 2;
      continue;
    }
    static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:[]<>\"";
    if (kAllowed.find(static_cast<char>(c)) == std::string_view::npos) return false;
  }
  return true;
}

bool ValidUserinfo(std::string_view s) {
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) continue;
    // '@' is allowed because the authority is split at its last '@', so any earlier ones belong to
    // the userinfo.
    static constexpr std::string_view kAllowed = "-._:~!$&'()*+,;=%@";
    if (kAllowed.find(static_cast<char>(c)) == std::string_view::npos) return false;
  }
  return true;
}

// Fills host, hostname and port from an authority's host part.
bool ParseHost(std::string_view host, URLParts& parts) {
  std::string_view port;
  std::string_view name = host;
  if (!host.empty() && host[0] == '[') {
    // A bracketed literal: a port can only follow the closing bracket, and colons inside the
    // brackets never separate a port.
    size_t close = host.rfind(']');
    if (close == std::string_view::npos) return false;
    std::string_view after = host.substr(close + 1);
    if (!ValidOptionalPort(after)) return false;
    name = host.substr(1, close - 1);
    port = after.empty() ? after : after.substr(1);
  } else {
    size_t colon = host.rfind(':');
    if (colon != std::string_view::npos) {
      if (!ValidOptionalPort(host.substr(colon))) return false;
      name = host.substr(0, colon);
      port = host.substr(colon + 1);
    }
  }
  // The whole host is checked, brackets and port included, which is why ':', '[' and ']' are
  // allowed characters.
  if (!ValidHostText(host)) return false;
  parts.host = std::string(host);
  parts.hostname = std::string(name);
  parts.port = std::string(port);
  return true;
}

}  // namespace

std::optional<URLParts> ParseURL(std::string_view text) {
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  }

  std::string_view rest = text;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    if (!ValidEscapes(rest.substr(hash + 1))) return std::nullopt;
    rest = rest.substr(0, hash);
  }

  URLParts parts;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (IsAlpha(c)) continue;
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
      // A scheme must begin with a letter; a leading digit, '+', '-' or '.' means there is none.
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return std::nullopt;  // missing scheme
      parts.scheme = text::AsciiLower(rest.substr(0, i));
      rest = rest.substr(i + 1);
    }
    // Any other character, '/' included, ends the scan without a scheme: in "a/b:c" the colon
    // comes too late.
    break;
  }

  if (size_t query = rest.find('?'); query != std::string_view::npos) rest = rest.substr(0, query);

  if (rest.empty() || rest[0] != '/') {
    if (!parts.scheme.empty()) return parts;  // opaque, such as "mailto:x" or "localhost:8080"
    // A relative reference whose first segment holds a colon would read as a scheme.
    size_t slash = rest.find('/');
    // With no '/', slash is npos and the whole rest is the first segment, so "1a:b" is rejected:
    // its leading digit already ruled out a scheme.
    if (rest.substr(0, slash).find(':') != std::string_view::npos) return std::nullopt;
  }

  if (rest.substr(0, 2) == "//" && (!parts.scheme.empty() || rest.substr(0, 3) != "///")) {
    std::string_view authority = rest.substr(2);
    size_t end = authority.find('/');
    rest = end == std::string_view::npos ? std::string_view() : authority.substr(end);
    authority = authority.substr(0, end);
    std::string_view host = authority;
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      if (!ValidUserinfo(authority.substr(0, at))) return std::nullopt;
      host = authority.substr(at + 1);
    }
    if (!ParseHost(host, parts)) return std::nullopt;
  }
  if (!ValidEscapes(rest)) return std::nullopt;
  return parts;
}

}  // namespace trovik::config
