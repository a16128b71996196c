/*
 * Picks published-app URLs from a URL-list CSV, probes each with a plain GET on its own HTTP
 * client and formats one verdict line per URL. ReportURLChecks chains PublishedAppURLs, CheckURLs
 * and FormatURLCheck in that order. NewProbeClient supplies the client, wrapping the default
 * transport in ConnectToTransport when the environment asks for rerouted hosts.
 */
#include "cli/url_probe.h"

#include <map>
#include <memory>
#include <ostream>
#include <utility>

#include "base/error.h"
#include "cli/csv.h"
#include "settings/settings.h"
#include "text/ascii.h"
#include "text/display_text.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

// Sends requests for some hosts to other addresses, keeping the URL's host in the Host header.
class ConnectToTransport : public api::Transport {
 public:
  ConnectToTransport(std::shared_ptr<api::Transport> base,
                     std::map<std::string, std::string> routes)
      : base_(std::move(base)), routes_(std::move(routes)) {}

  api::Response Send(const api::Request& request) override {
    const api::URL url = api::ParseURL(request.url);
    const auto route = routes_.find(url.host);
    if (route == routes_.end()) return base_->Send(request);
    api::Request rerouted = request;
    rerouted.url = url.scheme + "://" + route->second + url.target;
    api::SetHeader(rerouted.headers, "Host",
                   url.port.empty() ? url.host : url.host + ":" + url.port);
    return base_->Send(rerouted);
  }

 private:
  std::shared_ptr<api::Transport> base_;
  std::map<std::string, std::string> routes_;
};

// "a=127.0.0.1:1,b=127.0.0.1:2" -> {a: 127.0.0.1:1, b: 127.0.0.1:2}; malformed entries are
// skipped.
std::map<std::string, std::string> ParseConnectTo(std::string_view text) {
  std::map<std::string, std::string> routes;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view entry = text::TrimSpace(text.substr(0, comma));
    const size_t eq = entry.find('=');
    // eq > 0 drops entries with an empty host and eq + 1 < size drops an empty address, so "=x"
    // and "a=" are skipped; a later entry for the same lowercased host replaces an earlier one.
    if (eq != std::string_view::npos && eq > 0 && eq + 1 < entry.size()) {
      routes[text::AsciiLower(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    // A last entry without a comma ends the loop; a trailing comma leaves empty text, which also
    // ends it.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return routes;
}

}  // namespace

api::HTTPClient NewProbeClient(const config::Env& env) {
  api::HTTPClient client;
  client.timeout = kProbeTimeout;
  // A null env function or an unset or empty variable keeps the default transport.
  const std::string connect_to = env ? env(kEnvProbeConnectTo) : std::string();
  if (!connect_to.empty()) {
    client.transport =
        std::make_shared<ConnectToTransport>(api::DefaultTransport(), ParseConnectTo(connect_to));
  }
  return client;
}

std::vector<std::string> PublishedAppURLs(std::string_view csv_text) {
  std::vector<csv::Record> records;
  try {
    records = csv::ReadAll(csv_text);
  } catch (const Error&) {
    return {};
  }
  // A header row alone yields no URLs.
  if (records.size() < 2) return {};

  const csv::Record& header = records.front();
  size_t column = header.size();
  for (size_t i = 0; i < header.size(); ++i) {
    if (api::EqualFold(text::TrimSpace(header[i]), "url")) {
      column = i;
      break;
    }
  }
  // column still equal to header.size() means no header cell matched.
  if (column == header.size()) return {};

  std::vector<std::string> urls;
  for (size_t r = 1; r < records.size(); ++r) {
    // Rows too short to reach the column are skipped instead of indexed out of range.
    if (column >= records[r].size()) continue;
    const std::string_view cell = text::TrimSpace(records[r][column]);
    // A cell counts when the domain appears anywhere in it.
    if (cell.find(settings::kPublishedAppDomain) != std::string_view::npos) {
      urls.emplace_back(cell);
    }
  }
  return urls;
}

std::vector<URLCheck> CheckURLs(const api::HTTPClient& client,
                                const std::vector<std::string>& urls) {
  std::vector<URLCheck> checks;
  checks.reserve(urls.size());
  for (const std::string& url : urls) {
    URLCheck check{.url = url};
    // A failing URL records its message in check.error, leaves status at 0, and the loop moves on
    // to the next URL.
    try {
      api::Request request;
      request.method = "GET";
      request.url = url;  // parsed and scheme-checked by Do
      api::SetHeader(request.headers, "User-Agent", std::string(kProbeUserAgent));
      // The reply body is read whole by the transport and dropped with the reply.
      check.status = client.Do(std::move(request)).status;
    } catch (const std::exception& e) {
      check.error = e.what();
    }
    checks.push_back(std::move(check));
  }
  return checks;
}

std::string FormatURLCheck(const URLCheck& check) {
  // The URL comes from the server's CSV, and an error may quote it (or a redirect's target).
  const std::string url = text::DisplayText(check.url);
  // The error is checked first, since status is 0 then. Any other status, a final 3xx included, is
  // reported as unexpected.
  if (check.error) {
    return text::Sprintf("  ? %s — unreachable (%s)", url, text::DisplayText(*check.error));
  }
  if (check.status >= 200 && check.status <= 299) {
    return text::Sprintf("  ✓ %s — live (HTTP %d)", url, check.status);
  }
  if (check.status == 404) {
    return text::Sprintf(
        "  ✗ %s — not live yet (HTTP 404: subdomain assigned but not provisioned/pushed live)",
        url);
  }
  return text::Sprintf("  ? %s — unexpected (HTTP %d)", url, check.status);
}

void ReportURLChecks(std::ostream& w, std::string_view csv_text, const api::HTTPClient& client,
                     std::string_view preview_sentence) {
  const std::vector<std::string> urls = PublishedAppURLs(csv_text);
  if (urls.empty()) return;
  for (const URLCheck& check : CheckURLs(client, urls)) {
    w << FormatURLCheck(check) << '\n';
    w.flush();  // each verdict shows as soon as its probe ends
  }
  // No space is inserted after "note:".
  if (!preview_sentence.empty()) w << "note:" << preview_sentence << '\n';
  w.flush();
}

}  // namespace trovik::cli
