// trovik with its two default-to-the-internet seams pointed at local servers: the candidates of
// region detection (config init, the MCP connect and configure_project) and the release base
// URL (doctor's version check, update without --base-url); and, when asked, every file write
// held before its rename. Everything else is the trovik program as built.
//
//   TROVIK_TEST_REGIONS           "us=http://127.0.0.1:P1,ca=http://127.0.0.1:P2,..." in probe
//                                 order; unset or empty: no candidate at all
//   TROVIK_TEST_RELEASE_BASE_URL  the release base URL; unset: a closed local port
//   TROVIK_TEST_HOLD_COMMIT       set: a file written through config::ReplacementFile (the new
//                                 executable of update, trovik.yaml, a completion cache, ...)
//                                 waits for a signal once its temporary file is written, before
//                                 the rename
//
// Unset variables never fall back to the real hosts, so a test run cannot reach them.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/groups/config_cmd.h"
#include "cli/root.h"
#include "config/file_io.h"
#include "doctor/region.h"
#include "mcp/account_tools.h"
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<trovik::doctor::RegionCandidate> candidates = CandidatesFromEnv();
  const trovik::doctor::RegionDetector detector =
      [candidates](std::string_view key, const trovik::api::HTTPClient& client) {
        return trovik::doctor::DetectAPIURLFrom(key, candidates, client);
      };
  trovik::cli::RegionDetectorHook() = detector;
  trovik::mcp::RegionDetectorHook() = detector;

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
