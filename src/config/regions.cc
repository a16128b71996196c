/*
 * Maps region codes to the platform's regional API base URLs and back, checks a configured base
 * URL, and builds a project's preview link. The code list and the default URL are function-local
 * statics, built once on first use. RegionFromAPIURL and ValidateAPIURL read their URLs through
 * ParseURL.
 */
#include "config/regions.h"

#include "base/error.h"
#include "config/url.h"
#include "settings/settings.h"
#include "text/format.h"

namespace trovik::config {

const std::vector<std::string>& Regions() {
  static const std::vector<std::string> regions = {"us", "ca", "eu", "sg", "au"};
  return regions;
}

const std::string& DefaultRegion() { return Regions().front(); }

std::string RegionAPIURL(std::string_view code) {
  return "https://api-" + std::string(code) + std::string(settings::kAPIDomain);
}

const std::string& DefaultAPIURL() {
  static const std::string url = RegionAPIURL(DefaultRegion());
  return url;
}

std::string RegionFromAPIURL(std::string_view url) {
  std::optional<URLParts> parts = ParseURL(url);
  if (!parts) return "";
  std::string_view host = parts->hostname;
  constexpr std::string_view kPrefix = "api-";
  if (!host.starts_with(kPrefix) || !host.ends_with(settings::kAPIDomain)) return "";
  std::string_view label = host.substr(0, host.find('.'));
  return std::string(label.substr(kPrefix.size()));
}

void ValidateAPIURL(std::string_view url) {
  std::optional<URLParts> parts = ParseURL(url);
  if (parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty()) {
    // Request paths are appended to the base URL; behind a query or fragment they would not
    // be paths at all.
    if (url.find_first_of("?#") == std::string_view::npos) return;
    throw Error(text::Sprintf(
        "api_url must be a base URL without a query or fragment (e.g. %s), got %q",
        settings::kExampleAPIURL, url));
  }
  throw Error(text::Sprintf("api_url must be a valid http or https URL (e.g. %s), got %q",
                            settings::kExampleAPIURL, url));
}

std::string ProjectPreviewURL(std::string_view project_id, std::string_view region) {
  return "https://" + std::string(project_id) + "." + std::string(settings::kPreviewLabelPrefix) +
         std::string(region) + "." + std::string(settings::kPreviewDomain) + "?demo=true";
}

}  // namespace trovik::config
