// The liveness probe of a project's published web apps: which URLs of the project's URL list
// to probe, the probe itself (one GET per URL on an HTTP client of its own) and the report lines.
//
// The probe never sends the API key: it runs on a fresh HTTPClient with its own 10-second
// limit and only the header "User-Agent: trovik-cli", following redirects under the HTTP
// layer's rules (at most 10 hops, http and https only).
//
//   ReportURLChecks(err, csv, NewProbeClient(run.env()), preview_sentence);
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http.h"
#include "config/env.h"

namespace trovik::cli {

inline constexpr std::chrono::seconds kProbeTimeout{10};
inline constexpr std::string_view kProbeUserAgent = "trovik-cli";

// For tests only: probe connections to named hosts go to another address instead, the URL and
// the Host header staying as they are (like curl's --connect-to), so a test can serve
// "http://museum<published-app domain>/" from a fake on 127.0.0.1 without any name lookup.
// The value is a comma-separated list of "host=address:port".
inline constexpr std::string_view kEnvProbeConnectTo = "TROVIK_PROBE_CONNECT_TO";

// The outcome of probing one URL: the final HTTP status (0 when no reply came) or the error.
struct URLCheck {
  std::string url;
  int status = 0;
  std::optional<std::string> error;
};

// The probe's own client: kProbeTimeout over all redirects, the default transport (or, when the
// environment names kEnvProbeConnectTo, one that reroutes those hosts). Loads nothing yet.
api::HTTPClient NewProbeClient(const config::Env& env);

// The URLs of the published-app domain in the "url" column of a URL list (the first column
// whose header, trimmed, is "url" in any letter case), trimmed, in order, duplicates kept.
// Nothing when the CSV cannot be read, has no such column or no record beyond the header.
std::vector<std::string> PublishedAppURLs(std::string_view csv);

// One GET per URL, one after another, with kProbeUserAgent and no other header of ours.
std::vector<URLCheck> CheckURLs(const api::HTTPClient& client,
                                const std::vector<std::string>& urls);

// One report line without its line end, the URL and the error shown as text::DisplayText shows
// them (a URL that does not parse included):
//   "  ? <url> — unreachable (<error>)"
//   "  ✓ <url> — live (HTTP 200)"
//   "  ✗ <url> — not live yet (HTTP 404: subdomain assigned but not provisioned/pushed live)"
//   "  ? <url> — unexpected (HTTP 503)"
std::string FormatURLCheck(const URLCheck& check);

// Probes the published-app URLs of the CSV and writes one line per URL to w, then
// "note:<preview sentence>\n" when the sentence is not empty. Writes nothing at all when the
// CSV names no published-app URL.
void ReportURLChecks(std::ostream& w, std::string_view csv, const api::HTTPClient& client,
                     std::string_view preview_sentence);

}  // namespace trovik::cli
