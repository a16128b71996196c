// Which region an API key belongs to: the key is tried against each regional API in turn
// (us, ca, eu, sg, au) and the first that accepts it wins.
//
// The key travels only over https (http only to a loopback host, which only tests use), to the
// candidates' own hosts: a redirect to another origin drops it (HTTP layer).
//
//   doctor::RegionDetection d = doctor::DetectAPIURL(key, api::NewPlainClient(kDetectTimeout));
//   if (d.found) ... d.code, d.base_url ...
//   else if (d.none_answered) ... offline ...
//
// Callers reach detection through a RegionDetector value, so tests can point it at local
// servers (DetectAPIURLFrom with their own candidates).
//
// Failures: a region that fails to answer is no failure, it just does not answer; the one error
// is CancelledError ("request cancelled") once the work of the thread is cancelled
// (base/cancel.h), since a cancelled detection found nothing at all, not even "no region
// answered".
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http.h"

namespace trovik::doctor {

// The time limit of each probe.
inline constexpr std::chrono::seconds kDetectTimeout{8};

struct RegionCandidate {
  std::string code;      // region code
  std::string base_url;  // that region's API base URL
};

struct RegionDetection {
  std::string base_url;        // the winner's URL, or config::DefaultAPIURL()
  bool found = false;
  std::string code;            // the winner's code; empty when none won
  bool none_answered = false;  // no candidate gave any HTTP answer at all
};

using RegionDetector =
    std::function<RegionDetection(std::string_view api_key, const api::HTTPClient& client)>;

// One candidate per region of config::Regions(), in order, with config::RegionAPIURL.
std::vector<RegionCandidate> RegionCandidates();

// DetectAPIURLFrom over RegionCandidates().
RegionDetection DetectAPIURL(std::string_view api_key, const api::HTTPClient& client);

// Probes the candidates one after another (ProbeAPIKey); the first answering 2xx wins. Any HTTP
// status counts as an answer, a transport error does not. A candidate whose URL is neither
// https nor loopback http is not probed (and does not answer).
// Throws CancelledError once cancelled.
RegionDetection DetectAPIURLFrom(std::string_view api_key,
                                 const std::vector<RegionCandidate>& candidates,
                                 const api::HTTPClient& client);

}  // namespace trovik::doctor
