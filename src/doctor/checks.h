// The diagnostic checks behind `trovik doctor`, `config validate` and the MCP tool run_doctor:
// is there a configuration file, does an account resolve, does the API answer, is the key
// accepted, which region is it, is the program current.
//
// A check never throws: every problem becomes a CheckResult, and only the status kFail makes a
// run fail. Checks make their HTTP calls with the client their caller passes (built with
// api::NewPlainClient: http and https only, the HTTP layer's redirect rules, capped bodies).
// On a thread whose work is cancelled (CancelScope, base/cancel.h: run_doctor's call) the request
// in progress stops and every later one fails at once with "request cancelled", unsent, so a
// cancelled run ends at once and sends nothing more.
//
//   auto [results, any_failed] = doctor::RunChecks(buildinfo::Version());
//   doctor::PrintResults(std::cout, results, /*verbose=*/false);
//   json::Value machine = doctor::ToJSON(doctor::MarshalResult(results, any_failed));
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/http.h"
#include "config/account.h"
#include "config/directory_config.h"
#include "config/env.h"
#include "json/json.h"

namespace trovik::doctor {

enum class CheckStatus { kPass, kFail, kWarn, kInfo, kSkip };

// "pass", "fail", "warn", "info", "skip".
std::string_view StatusName(CheckStatus status);
// "✓", "✗", "⚠", "ℹ", "-".
std::string_view Symbol(CheckStatus status);

struct CheckResult {
  std::string group;  // "Config", "API" or "Version"
  std::string name;   // fixed per check
  CheckStatus status = CheckStatus::kInfo;
  std::string message;  // may be empty
  std::string detail;   // may hold several lines separated by "\n"; may be empty
  std::chrono::nanoseconds duration{0};  // zero where not measured
};

// The machine form of one check and of a run.
struct JSONCheck {
  std::string group, name, status, message, detail;  // message and detail left out when empty
  int64_t duration_ms = 0;                            // whole milliseconds, truncated
};
struct JSONResult {
  bool any_failed = false;
  std::vector<JSONCheck> checks;
};

inline constexpr std::chrono::seconds kCheckTimeout{15};

// Whether any result has the status kFail.
bool AnyFailed(const std::vector<CheckResult>& results);

// The six checks in order: directory config, account, API reachable, API key valid, region, CLI
// version (the three API checks are skipped without an account), one 15-second client for the
// run. The working directory and env decide the account, as on the command line. The version
// check reads latest_url, or the release server's default when it is empty.
std::pair<std::vector<CheckResult>, bool> RunChecks(std::string_view version,
                                                    const config::Env& env = config::ProcessEnv(),
                                                    std::string_view latest_url = {});

CheckResult CheckDirectoryConfig(std::string_view start_dir,
                                 const config::Env& env = config::ProcessEnv());
// The account (when it resolves) and the result.
std::pair<std::optional<config::Account>, CheckResult> CheckAccountResolved(
    const config::DirectoryConfig* config, const config::Env& env = config::ProcessEnv());
CheckResult CheckAPIReachable(std::string_view api_url, const api::HTTPClient& client);
CheckResult CheckAPIKeyValid(std::string_view api_url, std::string_view api_key,
                             const api::HTTPClient& client);
CheckResult CheckRegion(std::string_view api_url);
CheckResult CheckCLIVersion(std::string_view version, std::string_view latest_url,
                            const api::HTTPClient& client);

// GET <api_url without trailing "/">/api/public/collections?per_page=1 with only the header
// "X-Api-Token" (the key trimmed); the reply's status. Throws the transport's error.
int ProbeAPIKey(std::string_view api_url, std::string_view api_key, const api::HTTPClient& client);

// The upgrade command to recommend: the package manager's when one installed the running
// executable, else "trovik update".
std::string UpdateCommand();

// The host with its port when text is a URL with a host; else text unchanged.
std::string HostFromURL(std::string_view text);

// A duration rounded to the millisecond as people read it: "0s", "15ms", "1.5s", "1m2.5s".
std::string FormatDuration(std::chrono::nanoseconds duration);

// For people: a group line whenever the group changes (an empty line between groups), then
//   not verbose: "  <glyph> <name>[ (<message>)]"
//   verbose:     "  <glyph> <name> (<duration>)" and each detail line as "    <line>"
// Messages and details are shown as text::DisplayText shows them.
void PrintResults(std::ostream& w, const std::vector<CheckResult>& results, bool verbose);

JSONResult MarshalResult(const std::vector<CheckResult>& results, bool any_failed);

// {"any_failed", "checks": [{"group", "name", "status", "message"?, "detail"?,
// "duration_ms"}]} as records in that order.
json::Value ToJSON(const JSONResult& result);

}  // namespace trovik::doctor
