/*
 * Runs the doctor diagnostics and reports them as text or JSON. Each check times itself with the
 * steady clock and returns a CheckResult describing one finding; the checks that reach
 * configuration or the network catch exceptions and report them as a failure or warning. RunChecks
 * calls them in a fixed order with one HTTP client: directory config, account, the three API
 * checks only when an account resolved, and the CLI version last. PrintResults depends on that
 * order, because it starts a new group heading whenever consecutive results differ in group.
 * MarshalResult and ToJSON turn the same list into JSON.
 */
#include "doctor/checks.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "api/plain_get.h"
#include "base/error.h"
#include "config/regions.h"
#include "config/url.h"
#include "selfupdate/selfupdate.h"
#include "selfupdate/version.h"
#include "text/display_text.h"
#include "text/format.h"

namespace trovik::doctor {
namespace {

using Clock = std::chrono::steady_clock;

// Only the status of these replies matters; a page larger than this is not read further.
constexpr size_t kProbeBodyCap = 64 * 1024;

std::chrono::nanoseconds Since(Clock::time_point start) { return Clock::now() - start; }

// Go's url.ParseRequestURI in spirit: an absolute URL, or a path beginning with "/".
bool IsRequestURI(std::string_view text) {
  // An absolute URL or a path starting with '/' passes: "example.com/api" parses as a relative
  // reference but fails here, since its first character is 'e'.
  if (text.empty()) return false;
  const std::optional<config::URLParts> parts = config::ParseURL(text);
  if (!parts) return false;
  return !parts->scheme.empty() || text.front() == '/';
}

}  // namespace

std::string_view StatusName(CheckStatus status) {
  switch (status) {
    case CheckStatus::kPass: return "pass";
    case CheckStatus::kFail: return "fail";
    case CheckStatus::kWarn: return "warn";
    case CheckStatus::kInfo: return "info";
    case CheckStatus::kSkip: return "skip";
  }
  // Reached only for a value outside the enumerators, such as one made by a cast.
  return "?";
}

std::string_view Symbol(CheckStatus status) {
  switch (status) {
    case CheckStatus::kPass: return "✓";
    case CheckStatus::kFail: return "✗";
    case CheckStatus::kWarn: return "⚠";
    case CheckStatus::kInfo: return "ℹ";
    case CheckStatus::kSkip: return "-";
  }
  return "?";
}

// Only kFail counts; warnings and skips leave the run successful.
bool AnyFailed(const std::vector<CheckResult>& results) {
  for (const CheckResult& r : results) {
    if (r.status == CheckStatus::kFail) return true;
  }
  return false;
}

CheckResult CheckDirectoryConfig(std::string_view start_dir, const config::Env& env) {
  const auto start = Clock::now();
  CheckResult r{.group = "Config", .name = "Directory config found"};
  try {
    const config::FoundDirectoryConfig found = config::FindDirectoryConfigWithPath(start_dir, env);
    // A file that is found but sets neither api_key nor api_url is reported as not present.
    if (!found.path.empty() && (!found.config.api_key.empty() || !found.config.api_url.empty())) {
      r.status = CheckStatus::kPass;
      r.detail = text::Sprintf("Searched from: %s", start_dir);
    } else {
      r.status = CheckStatus::kInfo;
      r.message = "not present (optional)";
      r.detail = text::Sprintf("Looked up from: %s", start_dir);
    }
  } catch (const std::exception& e) {
    r.status = CheckStatus::kFail;
    r.message = "present but unreadable";
    r.detail = e.what();
  }
  r.duration = Since(start);
  return r;
}

std::pair<std::optional<config::Account>, CheckResult> CheckAccountResolved(
    const config::DirectoryConfig* config, const config::Env& env) {
  const auto start = Clock::now();
  CheckResult r{.group = "Config", .name = "Account resolved"};
  std::optional<config::Account> account;
  try {
    // The account is set only on success, so the caller may use it whenever the status is kPass.
    account = config::ResolveAccountWithSource(config, env).account;
    r.status = CheckStatus::kPass;
    r.message = account->api_url;
    r.detail = text::Sprintf("API URL: %s", account->api_url);
  } catch (const std::exception& e) {
    r.status = CheckStatus::kFail;
    r.message = "Account could not be resolved";
    r.detail = e.what();
  }
  r.duration = Since(start);
  return {account, r};
}

CheckResult CheckAPIReachable(std::string_view api_url, const api::HTTPClient& client) {
  const auto start = Clock::now();
  CheckResult r{.group = "API", .name = "API reachable"};
  if (!IsRequestURI(api_url)) {
    r.status = CheckStatus::kFail;
    r.message = text::Sprintf("Malformed API URL: %s", api_url);
  } else {
    try {
      // Any HTTP status counts as reachable, a 404 or a 500 included; only an exception fails the
      // check.
      const int status = api::PlainGet(client, api_url, {}, kProbeBodyCap).status;
      r.duration = Since(start);
      r.status = CheckStatus::kPass;
      r.message = HostFromURL(api_url);
      r.detail = text::Sprintf("URL: %s → HTTP %d", api_url, status);
      return r;
    } catch (const std::exception& e) {
      r.status = CheckStatus::kFail;
      r.message = text::Sprintf("Cannot reach %s: %v", api_url, e.what());
    }
  }
  r.duration = Since(start);
  return r;
}

int ProbeAPIKey(std::string_view api_url, std::string_view api_key,
                const api::HTTPClient& client) {
  std::string_view base = api_url;
  while (base.ends_with('/')) base.remove_suffix(1);
  const std::string url = std::string(base) + "/api/public/collections?per_page=1";
  // The key goes out in the X-Api-Token header after TrimSpace; per_page=1 asks for a listing of a
  // single item.
  const api::Headers headers = {{"X-Api-Token", std::string(text::TrimSpace(api_key))}};
  // Exceptions from the request propagate; CheckAPIKeyValid turns them into a failure.
  return api::PlainGet(client, url, headers, kProbeBodyCap).status;
}

CheckResult CheckAPIKeyValid(std::string_view api_url, std::string_view api_key,
                             const api::HTTPClient& client) {
  const auto start = Clock::now();
  CheckResult r{.group = "API", .name = "API key valid"};
  int status = 0;
  try {
    status = ProbeAPIKey(api_url, api_key, client);
  } catch (const std::exception& e) {
    r.status = CheckStatus::kFail;
    r.message = text::Sprintf("Request failed: %v", e.what());
    r.duration = Since(start);
    return r;
  }
  r.duration = Since(start);
  // 401 and 403 mean the key was refused. Any other status outside 2xx, such as a redirect or a
  // 500, fails as unexpected. The detail records the status whenever a reply came.
  if (status == 401 || status == 403) {
    r.status = CheckStatus::kFail;
    r.message = text::Sprintf("API key rejected (HTTP %d)", status);
  } else if (status >= 200 && status <= 299) {
    r.status = CheckStatus::kPass;
  } else {
    r.status = CheckStatus::kFail;
    r.message = text::Sprintf("Unexpected response (HTTP %d)", status);
  }
  r.detail = text::Sprintf("GET /api/public/collections → HTTP %d", status);
  return r;
}

CheckResult CheckRegion(std::string_view api_url) {
  std::string region = config::RegionFromAPIURL(api_url);
  // For a URL that is not regional, the host with its port is shown instead, or the whole text
  // when it has no host.
  if (region.empty()) region = HostFromURL(api_url);
  return {.group = "API",
          .name = "Region",
          .status = CheckStatus::kInfo,
          .message = region,
          .detail = text::Sprintf("Full URL: %s", api_url)};
}

CheckResult CheckCLIVersion(std::string_view version, std::string_view latest_url,
                            const api::HTTPClient& client) {
  CheckResult r{.group = "Version", .name = "CLI version"};
  const std::string current(selfupdate::StripV(version));
  // A build whose version is not a release makes no network request, and its duration is never
  // measured.
  if (!selfupdate::IsReleaseVersion(current)) {
    r.status = CheckStatus::kInfo;
    r.message = text::Sprintf("Running development build (%s), skipping version check", version);
    return r;
  }

  const auto start = Clock::now();
  std::string latest;
  try {
    const std::string url =
        latest_url.empty() ? selfupdate::LatestVersionURL("") : std::string(latest_url);
    latest = selfupdate::LatestVersion(url, &client);
  } catch (const std::exception& e) {
    r.duration = Since(start);
    r.status = CheckStatus::kWarn;
    r.message = "Could not check the latest version";
    r.detail = e.what();
    return r;
  }
  r.duration = Since(start);

  // An exact string match passes without parsing either version.
  if (latest == current) {
    r.status = CheckStatus::kPass;
    r.message = text::Sprintf("CLI is up to date (%s)", current);
    r.detail = text::Sprintf("Current: %s = Latest: %s", current, latest);
    return r;
  }
  const selfupdate::Comparison cmp = selfupdate::CompareVersions(current, latest);
  // Only a comparable version newer than the latest passes: current "1.4.0" against latest "1.3.2"
  // gives order > 0. Incomparable and older versions fall through to the update warning.
  if (cmp.comparable && cmp.order > 0) {
    r.status = CheckStatus::kPass;
    r.message =
        text::Sprintf("CLI is newer than the latest published release (%s > %s)", current, latest);
    return r;
  }
  r.status = CheckStatus::kWarn;
  r.message = text::Sprintf("Update available: %s → %s", current, latest);
  r.detail = text::Sprintf("Current: %s → Latest: %s\nRun: %s", current, latest, UpdateCommand());
  return r;
}

std::pair<std::vector<CheckResult>, bool> RunChecks(std::string_view version,
                                                    const config::Env& env,
                                                    std::string_view latest_url) {
  // One client, limited by kCheckTimeout, serves every network check in the run.
  const api::HTTPClient client = api::NewPlainClient(kCheckTimeout);
  std::vector<CheckResult> results;

  std::optional<config::DirectoryConfig> cfg;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  // Without a working directory, no config can be searched. The failure is recorded under the name
  // CheckDirectoryConfig would use, and cfg stays empty.
  if (ec) {
    results.push_back({.group = "Config",
                       .name = "Directory config found",
                       .status = CheckStatus::kFail,
                       .detail = text::Sprintf("Could not determine working directory: %v",
                                               ec.message())});
  } else {
    results.push_back(CheckDirectoryConfig(cwd.string(), env));
    try {
      // The config is looked up a second time so it can be passed to account resolution. An error
      // here was already reported by CheckDirectoryConfig, so it is dropped and resolution
      // proceeds without a directory config.
      cfg = config::FindDirectoryConfigWithPath(cwd.string(), env).config;
    } catch (const std::exception&) {
    }
  }

  auto [account, resolved] = CheckAccountResolved(cfg ? &*cfg : nullptr, env);
  // account holds a value exactly when the status is kPass, so account-> below is reached only
  // with a value.
  const bool have_account = resolved.status == CheckStatus::kPass;
  results.push_back(std::move(resolved));

  if (have_account) {
    results.push_back(CheckAPIReachable(account->api_url, client));
    results.push_back(CheckAPIKeyValid(account->api_url, account->api_key, client));
    results.push_back(CheckRegion(account->api_url));
  } else {
    // Skip records keep all three API rows in every report, so the text and JSON output have the
    // same shape either way.
    for (const char* name : {"API reachable", "API key valid", "Region"}) {
      results.push_back({.group = "API",
                         .name = name,
                         .status = CheckStatus::kSkip,
                         .message = "No account resolved"});
    }
  }

  // The version check runs whether or not an account was found.
  results.push_back(CheckCLIVersion(version, latest_url, client));
  // Warnings, such as an available update, do not make the run fail.
  const bool failed = AnyFailed(results);
  return {std::move(results), failed};
}

std::string UpdateCommand() {
  try {
    // A throw from RunningExecutable or ManagedBy is treated like an executable with no manager.
    if (auto manager = selfupdate::ManagedBy(selfupdate::RunningExecutable())) {
      return manager->upgrade_command;
    }
  } catch (const std::exception&) {
  }
  return "trovik update";
}

std::string HostFromURL(std::string_view text) {
  const std::optional<config::URLParts> parts = config::ParseURL(text);
  if (parts && !parts->host.empty()) return parts->host;
  return std::string(text);
}

std::string FormatDuration(std::chrono::nanoseconds duration) {
  // Rounded half away from zero to whole milliseconds.
  int64_t ns = duration.count();
  const bool negative = ns < 0;
  if (negative) ns = -ns;
  // Half a millisecond rounds up: 1'500'000 ns gives 2 ms, while 499'999 ns gives 0 and prints
  // "0s".
  int64_t ms = (ns + 500'000) / 1'000'000;
  if (ms == 0) return "0s";
  std::string out = negative ? "-" : "";
  if (ms < 1000) return out + std::to_string(ms) + "ms";
  const int64_t hours = ms / 3'600'000;
  const int64_t minutes = ms / 60'000 % 60;
  const int64_t seconds = ms / 1000 % 60;
  const int64_t millis = ms % 1000;
  // Hours appear only when nonzero, but minutes always follow hours: 3'600'000 ms prints "1h0m0s"
  // and 61'500 ms prints "1m1.5s".
  if (hours > 0) out += std::to_string(hours) + "h";
  if (hours > 0 || minutes > 0) out += std::to_string(minutes) + "m";
  out += std::to_string(seconds);
  if (millis > 0) {
    std::string frac = text::Sprintf("%03d", millis);
    while (frac.back() == '0') frac.pop_back();
    out += "." + frac;
  }
  return out + "s";
}

void PrintResults(std::ostream& w, const std::vector<CheckResult>& results, bool verbose) {
  // The whole report is built first and written to w in one step.
  std::string out;
  // Points at the previous result's group. A heading is written whenever the group changes, with a
  // blank line before every heading but the first, so results of one group must be adjacent to
  // share a heading.
  const std::string* group = nullptr;
  for (const CheckResult& r : results) {
    if (group == nullptr || *group != r.group) {
      if (group != nullptr) out += '\n';
      out += r.group + '\n';
      group = &r.group;
    }
    out += "  " + std::string(Symbol(r.status)) + " " + r.name;
    if (verbose) {
      out += " (" + FormatDuration(r.duration) + ")\n";
      if (!r.detail.empty()) {
        std::string_view detail = r.detail;
        // Each line of the detail, split at '\n', is written on its own line with a four-space
        // indent.
        while (true) {
          const size_t nl = detail.find('\n');
          out += "    " + std::string(detail.substr(0, nl)) + '\n';
          if (nl == std::string_view::npos) break;
          detail.remove_prefix(nl + 1);
        }
      }
    } else {
      if (!r.message.empty()) out += " (" + r.message + ")";
      out += '\n';
    }
  }
  // Messages and details quote the configuration file, the API URL and transport errors.
  w << text::DisplayText(out);
  w.flush();
}

JSONResult MarshalResult(const std::vector<CheckResult>& results, bool any_failed) {
  JSONResult out{.any_failed = any_failed};
  for (const CheckResult& r : results) {
    out.checks.push_back({.group = r.group,
                          .name = r.name,
                          .status = std::string(StatusName(r.status)),
                          .message = r.message,
                          .detail = r.detail,
                          .duration_ms = r.duration.count() / 1'000'000});
  }
  return out;
}

json::Value ToJSON(const JSONResult& result) {
  json::Value checks = json::Value::array();
  for (const JSONCheck& c : result.checks) {
    json::Value record = json::Value::object();
    auto& obj = record.get_ref<json::ObjectMap&>();
    auto add = [&obj](const char* key, json::Value v) {
      // Each key is appended to record_order as it is set, so that list names the keys in the
      // order they are added here.
      obj.record_order.push_back(key);
      obj[key] = std::move(v);
    };
    add("group", c.group);
    add("name", c.name);
    add("status", c.status);
    // message and detail are left out of the record when empty; the other keys are always present.
    if (!c.message.empty()) add("message", c.message);
    if (!c.detail.empty()) add("detail", c.detail);
    add("duration_ms", c.duration_ms);
    checks.push_back(std::move(record));
  }
  return json::MakeRecord({{"any_failed", result.any_failed}, {"checks", std::move(checks)}});
}

}  // namespace trovik::doctor
