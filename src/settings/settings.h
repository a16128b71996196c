// Fixed settings of the hosted platform that trovik talks to, kept in one place. It includes
// nothing of trovik, so any folder may include it (the configuration, self-update and the
// command line all do).
//
// Tests never contact these hosts: they point the program at a local fake server through
// TROVIK_API_URL or a trovik.yaml.
#pragma once

#include <string_view>

namespace trovik::settings {

// Domain of the platform's regional API hosts, with its leading dot. The API of region "eu"
// is served at https://api-eu.trovik.app.
inline constexpr std::string_view kAPIDomain = ".trovik.app";

// The base URL shown as an example when an api_url is refused (the default region's URL).
inline constexpr std::string_view kExampleAPIURL = "https://api-us.trovik.app";

// Domain under which the platform serves published web apps, with its leading dot.
inline constexpr std::string_view kPublishedAppDomain = ".trovik.site";

// No-login preview links: https://<project id>.<prefix><region>.<domain>?demo=true
inline constexpr std::string_view kPreviewDomain = "trovik-preview.app";
inline constexpr std::string_view kPreviewLabelPrefix = "demo-";

// The release server of self-updates: "<base>/releases/latest.txt", "<base>/releases/v<version>/
// checksums.txt" and the per-platform archives beside it.
inline constexpr std::string_view kReleaseBaseURL = "https://releases.trovik.app";

}  // namespace trovik::settings
