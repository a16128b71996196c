// The platform's API regions, their base URLs, and checks on a base URL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trovik::config {

// The region codes, in the order region detection tries them: us, ca, eu, sg, au.
const std::vector<std::string>& Regions();

// The first of Regions(): "us".
const std::string& DefaultRegion();

// "https://api-" + code + the platform's API domain, such as "https://api-eu.trovik.app".
// The code is not checked against Regions().
std::string RegionAPIURL(std::string_view code);

// RegionAPIURL(DefaultRegion()).
const std::string& DefaultAPIURL();

// The region code of a regional API URL ("sg" for "https://api-sg.trovik.app:443/x"); the
// empty text for any other URL, an unparsable one included. Case-sensitive; the code found is
// not checked against Regions().
std::string RegionFromAPIURL(std::string_view url);

// Throws trovik::Error unless url parses with the scheme http or https (any letter case) and a
// non-empty host: "api_url must be a valid http or https URL (e.g. <example>), got \"<url>\"";
// and unless it is a base URL without a query or fragment: "api_url must be a base URL without a
// query or fragment (e.g. <example>), got \"<url>\"".
void ValidateAPIURL(std::string_view url);

// The no-login preview link of a project: "https://<id>.demo-<region>.<preview domain>?demo=true".
// The ID is used as given.
std::string ProjectPreviewURL(std::string_view project_id, std::string_view region);

}  // namespace trovik::config
