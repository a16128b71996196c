// A small URL reader: enough to check an API base URL and to take its host apart, without
// loading the HTTP library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trovik::config {

struct URLParts {
  std::string scheme;    // in lower case; empty for a relative reference
  std::string host;      // the authority's host with its port, as written ("127.0.0.1:8080")
  std::string hostname;  // the host without port and without IPv6 brackets
  std::string port;      // digits after the host, or empty
};

// Splits an absolute or relative URL. Returns nothing when the text is not a URL: control
// characters, a scheme-less text starting with ":", a port that is not digits, characters a
// host may not hold, a malformed percent escape in the path or fragment. A text such as
// "localhost:8080" parses as the scheme "localhost" with no host.
std::optional<URLParts> ParseURL(std::string_view text);

}  // namespace trovik::config
