// trovik with its two default-to-the-internet seams pointed at local servers: the candidates of
// region detection (config init, the MCP connect and configure_project) and the release base
// URL (doctor's version check, update without --base-url); and, when asked, every file write
// held before its rename, or the MCP region detection held before its call commits. Everything
// else is the trovik program as built.
//
//   TROVIK_TEST_REGIONS           "us=http://127.0.0.1:P1,ca=http://127.0.0.1:P2,..." in probe
//                                 order; unset or empty: no candidate at all
//   TROVIK_TEST_RELEASE_BASE_URL  the release base URL; unset: a closed local port
//   TROVIK_TEST_HOLD_COMMIT       set: a file written through config::ReplacementFile (the new
//                                 executable of update, trovik.yaml, a completion cache, ...)
//                                 waits for a signal once its temporary file is written, before
//                                 the rename
//   TROVIK_TEST_HOLD_DETECTION    "<how>:<dir>": the region detection of the MCP connect and
//                                 configure_project (the n-th of the process: n = 1, 2, ...)
//                                 writes <dir>/threw-<n> when it fails (a cancellation) and
//                                 otherwise <dir>/held-<n>, then holds its result, between the
//                                 detection and the commit of the call, until
//                                   how "cancel"   the call is cancelled;
//                                   how "release"  <dir>/release exists, cancelled or not (a
//                                                  call that ignores its cancellation);
//                                   how "commit"   as "release", the call's changes claimed
//                                                  first (CallContext::Commit);
//                                 a hold gives up after a minute
//
// Unset variables never fall back to the real hosts, so a test run cannot reach them.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/cancel.h"
#include "cli/groups/config_cmd.h"
#include "cli/root.h"
#include "config/file_io.h"
#include "doctor/region.h"
#include "mcp/account_tools.h"
#include "mcp/protocol/server.h"
#include "selfupdate/selfupdate.h"

namespace {

std::vector<trovik::doctor::RegionCandidate> CandidatesFromEnv() {
  std::vector<trovik::doctor::RegionCandidate> out;
  const char* env = std::getenv("TROVIK_TEST_REGIONS");
  std::string_view text = env != nullptr ? env : "";
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view entry = text.substr(0, comma);
    const size_t eq = entry.find('=');
    if (eq != std::string_view::npos) {
      out.push_back({std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1))});
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// ---- TROVIK_TEST_HOLD_DETECTION ----

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// `detect` held as TROVIK_TEST_HOLD_DETECTION asks; `detect` itself when it is unset.
trovik::doctor::RegionDetector HeldDetection(trovik::doctor::RegionDetector detect) {
  const char* env = std::getenv("TROVIK_TEST_HOLD_DETECTION");
  if (env == nullptr) return detect;
  const std::string spec = env;
  const size_t colon = spec.find(':');
  const std::string how = spec.substr(0, colon);
  const std::string dir = colon == std::string::npos ? "." : spec.substr(colon + 1);
  auto detections = std::make_shared<std::atomic<int>>(0);
  return [=](std::string_view key, const trovik::api::HTTPClient& client) {
    const std::string n = std::to_string(++*detections);
    trovik::doctor::RegionDetection found;
    try {
      found = detect(key, client);
    } catch (...) {
      std::ofstream(dir + "/threw-" + n).flush();
      throw;
    }
    if (how == "commit") trovik::mcp::CallContext::Current().Commit();
    std::ofstream(dir + "/held-" + n).flush();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < give_up &&
           !(how == "cancel" ? trovik::ThreadCancelled() : FileExists(dir + "/release"))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return found;
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<trovik::doctor::RegionCandidate> candidates = CandidatesFromEnv();
  const trovik::doctor::RegionDetector detector =
      [candidates](std::string_view key, const trovik::api::HTTPClient& client) {
        return trovik::doctor::DetectAPIURLFrom(key, candidates, client);
      };
  trovik::cli::RegionDetectorHook() = detector;
  trovik::mcp::RegionDetectorHook() = HeldDetection(detector);

  const char* base = std::getenv("TROVIK_TEST_RELEASE_BASE_URL");
  trovik::selfupdate::SetDefaultBaseURL(base != nullptr ? base : "http://127.0.0.1:1");

  // Interrupted writes: hold every write before its rename until a signal ends the run.
  if (std::getenv("TROVIK_TEST_HOLD_COMMIT") != nullptr) {
    trovik::config::SetBeforeCommitHook([](const std::string&) {
      for (;;) ::pause();
    });
  }

  trovik::cli::Execute(argc, argv);
}
