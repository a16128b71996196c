#include "doctor/region.h"

#include <exception>

#include "api/http.h"
#include "api/plain_get.h"
#include "base/cancel.h"
#include "base/error.h"
#include "config/regions.h"
#include "doctor/checks.h"

namespace trovik::doctor {

std::vector<RegionCandidate> RegionCandidates() {
  std::vector<RegionCandidate> out;
  for (const std::string& code : config::Regions()) {
    out.push_back({code, config::RegionAPIURL(code)});
  }
  return out;
}

RegionDetection DetectAPIURL(std::string_view api_key, const api::HTTPClient& client) {
  return DetectAPIURLFrom(api_key, RegionCandidates(), client);
}

RegionDetection DetectAPIURLFrom(std::string_view api_key,
                                 const std::vector<RegionCandidate>& candidates,
                                 const api::HTTPClient& client) {
  bool answered = false;
  for (const RegionCandidate& c : candidates) {
    if (!api::IsHTTPSOrLoopback(c.base_url)) continue;
    int status = 0;
    try {
      status = ProbeAPIKey(c.base_url, api_key, client);
    } catch (const Error& e) {
      // A cancelled detection ends here: it must not pass for a region that did not answer and
      // lead its caller on to store the default.
      if (e.As<CancelledError>() != nullptr) throw;
      continue;  // no answer from this region
    } catch (const std::exception&) {
      continue;
    }
    answered = true;
    if (status >= 200 && status <= 299) {
      return {.base_url = c.base_url, .found = true, .code = c.code};
    }
  }
  return {.base_url = config::DefaultAPIURL(), .none_answered = !answered};
}

}  // namespace trovik::doctor
