// The `completion` command group: the shell scripts, and the refresh and status of the local
// ID cache that the argument completers read (completers.h, completion/cache.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/endpoint.h"
#include "cmdline/command.h"
#include "completion/cache.h"
#include "config/env.h"

namespace trovik::cli {

// `completion` with bash, zsh, fish, powershell, refresh and status, reading the process's
// environment. The root adds it through NewCompletionCmd (commands.h), which reads the run's.
std::unique_ptr<cmdline::Command> NewCompletionCmd();

// The cache folder name of an account: the API URL's host (with its port as written), or,
// when the URL has no host, the whole URL with every "/" turned into "_"; then, when the API
// key is not empty, "-" and the first 8 hex digits of the key's SHA-256. The key itself never
// appears in the name. Throws trovik::Error only when the digest cannot be computed.
std::string AccountCacheKey(std::string_view api_url, std::string_view api_key);

// The account key of the account the working directory resolves to, or "" when there is
// none (no working directory, no configuration, a broken one, a half-set environment, an
// empty API URL). Never fails and never touches the network.
std::string ResolveAccountKeyForCompletion();
// The same for a given directory ("" when the working directory could not be read, which
// gives "") and environment.
std::string ResolveAccountKeyIn(const std::string& dir, const config::Env& env);

// Fetches one page of a listing (pages count from 1); throws trovik::Error on failure.
using PageFetcher = std::function<api::ListResult(int64_t page)>;

// Every entry of a paged listing, in order: page 1, then the next page while the reply's
// paging data says there are more. The ID is an item's "id" text, or the integer part of an
// "id" number; items without one are left out. The name is "name" when it is a text, else "".
// A failure of any page is thrown and drops what was gathered.
std::vector<completion::CacheEntry> FetchAllEntries(const PageFetcher& fetch);

// The candidates of one cached resource: "ID<TAB>name" per entry in file order, then the
// stale hint when the cache is more than an hour old; nothing for an empty account key or
// when nothing is cached. File completion is always off. Never fails.
cmdline::Completions CompletionResults(std::string_view account_key, std::string_view resource,
                                       const config::Env& env = config::ProcessEnv());

// The candidate that tells a user the cache is old.
inline constexpr std::string_view kStaleCacheHint =
    "# cache stale \u2014 run: trovik completion refresh";

// "42s ago", "5m ago", "3h ago": whole units, never rounded up.
std::string FormatAge(std::chrono::nanoseconds age);

// The bodies of `completion refresh` and `completion status`, with the working directory ("" when
// it could not be read) and the environment passed in. The account key and every error they
// print are shown as text::DisplayText shows them.
void RunCompletionRefresh(std::ostream& out, const std::string& cwd, const config::Env& env);
void RunCompletionStatus(std::ostream& out, const std::string& cwd, const config::Env& env);

}  // namespace trovik::cli
