/*
 * Builds the "completion" command. Four subcommands print shell completion scripts generated from
 * the root command tree, and refresh and status manage a per-account cache of resource IDs and
 * names that dynamic completion reads. Refresh resolves the account from the directory config and
 * environment, walks each resource of kCachedResources page by page through FetchAllEntries, and
 * saves each list under the key AccountCacheKey derives from the API URL and key. Status and
 * CompletionResults load the same lists under the key ResolveAccountKeyIn derives through
 * AccountCacheKey, so all three agree on one key per account. Status reports count, age and
 * freshness, while CompletionResults returns nothing rather than throwing when the cache fails.
 */
#include "cli/groups/completion_cmd.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <ostream>

#include "api/badges.h"
#include "api/client.h"
#include "api/collections.h"
#include "api/media.h"
#include "api/projects.h"
#include "api/quizzes.h"
#include "api/screens.h"
#include "base/error.h"
#include "base/sha256.h"
#include "cli/commands.h"
#include "config/account.h"
#include "config/directory_config.h"
#include "config/url.h"
#include "json/json.h"
#include "text/display_text.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;
using completion::CacheEntry;

using ListFunc = api::ListResult (*)(const api::Client&, const api::Query&);

// The cached resources, in the order refresh fetches them and status lists them.
struct CachedResource {
  // The name under which the entries are saved and loaded, paired with the list call that fetches
  // them page by page.
  std::string_view name;
  ListFunc list;
};
// Six resources. Refresh fails as a whole only when none of them can be saved.
const CachedResource kCachedResources[] = {
    {completion::kCollections, api::ListCollections},
    {completion::kScreens, api::ListScreens},
    {completion::kMedia, api::ListMediaItems},
    {completion::kProjects, api::ListProjects},
    {completion::kQuizzes, api::ListQuizzes},
    {completion::kBadgeGroups, api::ListBadgeGroups},
};

// Refresh lists in pages of 100 to keep the number of requests down.
constexpr std::string_view kRefreshPageSize = "100";

// The working directory, or nothing when it cannot be read.
std::optional<std::string> WorkingDirectory() {
  // Starts at 256 bytes and doubles while getcwd reports ERANGE.
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      // getcwd leaves a NUL after the path, and cutting there drops the unused tail of the buffer.
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    // Any other error gives up at once. The size check runs before doubling, so sizes go 256, 512,
    // up to 1 MiB, then 2 MiB, after which another ERANGE returns nothing.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

// The ID text of a listed item: a text as is, a number's integer part, else "".
std::string ItemID(const json::Value& item) {
  // For example, "abc" stays "abc", 42 gives "42", 7.9 gives "7", and a non-object or an item
  // without an id gives "".
  if (!item.is_object()) return "";
  auto it = item.find("id");
  if (it == item.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  // Tested before the signed case, so an id above the int64 range keeps its exact digits.
  if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_number_float()) {
    // NaN, infinities and numbers beyond 64 bits have no integer part to show.
    if (auto whole = json::TruncateToInt64(*it)) return std::to_string(*whole);
  }
  // Other id types such as bool, null or arrays give "", which makes FetchAllEntries skip the
  // item.
  return "";
}

// A missing or non-text name yields "", yet FetchAllEntries still keeps the entry as long as its
// ID is not empty.
std::string ItemName(const json::Value& item) {
  if (!item.is_object()) return "";
  auto it = item.find("name");
  return it != item.end() && it->is_string() ? it->get<std::string>() : "";
}

void WriteStatusLine(std::ostream& out, std::string_view resource, std::string_view items,
                     std::string_view age, std::string_view status) {
  // Pads resource, items and age to 15, 8 and 12 columns; the data rows of status use the same
  // widths.
  out << text::Sprintf("%-15s %-8s %-12s %s\n", resource, items, age, status);
}

// Each script command ignores its arguments and writes the script for the whole tree, from
// c.Root(), to the command's output stream. write is a plain function pointer, so only lambdas
// without captures fit.
std::unique_ptr<Command> NewScriptCmd(std::string use, std::string short_help,
                                      std::string long_help,
                                      void (*write)(Command& root, std::ostream& out)) {
  return std::make_unique<Command>(Command::Spec{
      .use = std::move(use),
      .short_help = std::move(short_help),
      .long_help = std::move(long_help),
      .run = [write](Command& c, const std::vector<std::string>&) { write(c.Root(), c.Out().Stream()); },
  });
}

std::unique_ptr<Command> NewCompletionBashCmd() {
  return NewScriptCmd(
      "bash", "Generate bash completion script",
      "Generate bash completion script.\n\n"
      "To load completions in your current shell session:\n"
      "  source <(trovik completion bash)\n\n"
      "To load completions for every new session (Linux):\n"
      "  trovik completion bash > /etc/bash_completion.d/trovik\n\n"
      "To load completions for every new session (macOS with bash-completion@2):\n"
      "  trovik completion bash > $(brew --prefix)/etc/bash_completion.d/trovik",
      [](Command& root, std::ostream& out) { cmdline::WriteBashCompletion(root, out); });
}

std::unique_ptr<Command> NewCompletionZshCmd() {
  return NewScriptCmd(
      "zsh", "Generate zsh completion script",
      "Generate zsh completion script.\n\n"
      "To load completions in your current shell session:\n"
      "  source <(trovik completion zsh)\n\n"
      "To load completions for every new session, add to ~/.zshrc:\n"
      "  echo 'source <(trovik completion zsh)' >> ~/.zshrc",
      [](Command& root, std::ostream& out) { cmdline::WriteZshCompletion(root, out); });
}

std::unique_ptr<Command> NewCompletionFishCmd() {
  return NewScriptCmd(
      "fish", "Generate fish completion script",
      "Generate fish completion script.\n\n"
      "To load completions for every new session:\n"
      "  trovik completion fish > ~/.config/fish/completions/trovik.fish",
      [](Command& root, std::ostream& out) { cmdline::WriteFishCompletion(root, out, true); });
}

std::unique_ptr<Command> NewCompletionPowerShellCmd() {
  return NewScriptCmd(
      "powershell", "Generate PowerShell completion script",
      "Generate PowerShell completion script.\n\n"
      "To load completions in your current session:\n"
      "  trovik completion powershell | Out-String | Invoke-Expression\n\n"
      "To load completions for every new session, add the above line to your PowerShell "
      "profile.",
      [](Command& root, std::ostream& out) {
        cmdline::WritePowerShellCompletion(root, out, true);
      });
}

// env is the run's environment; it outlives the command.
std::unique_ptr<Command> NewCompletionRefreshCmd(const config::Env& env) {
  // Captured by reference, so this lambda relies on that lifetime each time refresh runs.
  return std::make_unique<Command>(Command::Spec{
      .use = "refresh",
      .short_help = "Refresh the local completion cache",
      .long_help = "Fetch all resource names from the API and update the local completion cache.",
      .run =
          [&env](Command& c, const std::vector<std::string>&) {
            // An unreadable working directory is not reported: the search starts from "".
            RunCompletionRefresh(c.Out().Stream(), WorkingDirectory().value_or(""), env);
          },
  });
}

std::unique_ptr<Command> NewCompletionStatusCmd(const config::Env& env) {
  return std::make_unique<Command>(Command::Spec{
      .use = "status",
      .short_help = "Show completion cache status",
      .run =
          [&env](Command& c, const std::vector<std::string>&) {
            RunCompletionStatus(c.Out().Stream(), WorkingDirectory().value_or(""), env);
          },
  });
}

std::unique_ptr<Command> MakeCompletionCmd(const config::Env& env) {
  auto cmd = std::make_unique<Command>(Command::Spec{
      .use = "completion",
      .short_help = "Generate shell completion scripts",
      .long_help = "Generate shell completion scripts for bash, zsh, fish, or PowerShell.",
  });
  // The subcommands are added in this order: the four shells, then refresh and status.
  cmd->AddCommands(NewCompletionBashCmd(), NewCompletionZshCmd(), NewCompletionFishCmd(),
                   NewCompletionPowerShellCmd(), NewCompletionRefreshCmd(env),
                   NewCompletionStatusCmd(env));
  return cmd;
}

}  // namespace

// Overload without a RunState: refresh and status read the process environment.
std::unique_ptr<Command> NewCompletionCmd() { return MakeCompletionCmd(config::ProcessEnv()); }

CommandPtr NewCompletionCmd(RunState& run) { return MakeCompletionCmd(run.env()); }

// For example, a URL with host h and API key k gives "h-" plus the first 8 hex digits of the
// SHA-256 of k. With an empty key there is no suffix. Accounts on one host with different keys
// thus get separate caches without the key itself appearing in the name.
std::string AccountCacheKey(std::string_view api_url, std::string_view api_key) {
  std::string key;
  std::optional<config::URLParts> parts = config::ParseURL(api_url);
  if (parts && !parts->host.empty()) {
    key = parts->host;
  } else {
    // With no parseable URL or no host, the whole text is used, with each '/' turned into '_' so
    // the key holds no path separator.
    key = api_url;
    for (char& ch : key) {
      if (ch == '/') ch = '_';
    }
  }
  if (!api_key.empty()) key += "-" + Sha256Hex(api_key).substr(0, 8);
  return key;
}

// Returns "" on any failure, which callers treat as no account: a missing dir, no API URL and any
// thrown std::exception all end there.
std::string ResolveAccountKeyIn(const std::string& dir, const config::Env& env) {
  if (dir.empty()) return "";  // the working directory could not be read
  try {
    std::optional<config::DirectoryConfig> found;
    try {
      found = config::FindDirectoryConfigWithPath(dir, env).config;
    } catch (const Error&) {
      // A broken configuration file still leaves the environment to resolve from.
    }
    config::Account account =
        config::ResolveAccountWithSource(found ? &*found : nullptr, env).account;
    if (account.api_url.empty()) return "";
    return AccountCacheKey(account.api_url, account.api_key);
  } catch (const std::exception&) {
    return "";
  }
}

std::string ResolveAccountKeyForCompletion() {
  std::optional<std::string> cwd = WorkingDirectory();
  if (!cwd) return "";
  return ResolveAccountKeyIn(*cwd, config::ProcessEnv());
}

// Walks pages from 1, keeping each item's ID and name; items whose ID comes out empty are dropped.
std::vector<CacheEntry> FetchAllEntries(const PageFetcher& fetch) {
  std::vector<CacheEntry> entries;
  for (int64_t page = 1;; ++page) {
    api::ListResult result = fetch(page);
    if (result.items) {
      for (const json::Value& item : *result.items) {
        std::string id = ItemID(item);
        if (id.empty()) continue;
        entries.push_back({std::move(id), ItemName(item)});
      }
    }
    // A page with nothing on it also ends the walk, so a server that keeps announcing more
    // pages than it has cannot keep refresh asking forever.
    bool empty_page = !result.items || result.items->empty();
    // Stops on a result without meta, once page reaches meta->pages, on an empty page, or at the
    // largest int64 so ++page cannot overflow. For example, meta pages 3 fetches pages 1, 2 and 3,
    // and pages 0 stops after page 1.
    if (!result.meta || page >= result.meta->pages || empty_page ||
        page == std::numeric_limits<int64_t>::max()) {
      break;
    }
  }
  return entries;
}

// Always carries the no-file-completion directive, even with no lines, so an empty result offers
// nothing rather than file names.
cmdline::Completions CompletionResults(std::string_view account_key, std::string_view resource,
                                       const config::Env& env) {
  cmdline::Completions out;
  out.directive = cmdline::kDirectiveNoFileComp;
  if (account_key.empty()) return out;
  try {
    completion::LoadedLines loaded = completion::LoadLines(account_key, resource, env);
    if (loaded.lines.empty()) return out;
    out.lines = std::move(loaded.lines);
    // A stale cache still offers its lines, with kStaleCacheHint added as an extra candidate.
    if (loaded.stale) out.candidates.emplace_back(kStaleCacheHint);
  } catch (const std::exception&) {
    // An unreadable cache offers nothing.
    out.lines.clear();
    out.candidates.clear();
  }
  return out;
}

// Truncates and never rounds: 59s gives "59s ago", 125s gives "2m ago", 3599s gives "59m ago" and
// 7199s gives "1h ago".
std::string FormatAge(std::chrono::nanoseconds age) {
  using std::chrono::duration_cast;
  auto secs = duration_cast<std::chrono::seconds>(age);  // truncates toward zero
  if (secs < std::chrono::seconds(60)) return text::Sprintf("%ds ago", secs.count());
  if (secs >= std::chrono::seconds(3600)) {
    return text::Sprintf("%dh ago", duration_cast<std::chrono::hours>(age).count());
  }
  return text::Sprintf("%dm ago", duration_cast<std::chrono::minutes>(age).count());
}

// Unlike status, a directory config that cannot be found or read is an error here, wrapped with
// "finding directory config"; the account then comes from that config and env.
void RunCompletionRefresh(std::ostream& out, const std::string& cwd, const config::Env& env) {
  config::DirectoryConfig dir_config;
  try {
    dir_config = config::FindDirectoryConfig(cwd, env);
  } catch (const Error& e) {
    throw Error("finding directory config", e);
  }
  config::Account account = config::ResolveAccount(&dir_config, env);
  // The same key ResolveAccountKeyIn derives, so status and completion read what is saved here.
  std::string key = AccountCacheKey(account.api_url, account.api_key);
  api::Client client = api::NewClient(account.api_url, account.api_key);

  // The key names the API host of trovik.yaml or the environment.
  out << text::Sprintf("Refreshed completions for %s:\n", text::DisplayText(key));
  // Counts resources that were both fetched and saved. A fetch or save failure prints a line and
  // moves on to the next resource.
  int cached = 0;
  for (const CachedResource& resource : kCachedResources) {
    std::vector<CacheEntry> entries;
    try {
      // Each page asks for 100 items, and FetchAllEntries supplies the page numbers.
      entries = FetchAllEntries([&](int64_t page) {
        return resource.list(client, {{"page", std::to_string(page)},
                                      {"per_page", std::string(kRefreshPageSize)}});
      });
    } catch (const Error& e) {
      // The cause may quote the server.
      out << text::Sprintf("  %-15s error: %s\n", resource.name, text::DisplayText(e.message()));
      continue;
    }
    try {
      completion::Save(key, resource.name, entries, env);
    } catch (const Error& e) {
      // The cause names the cache file, whose path holds the API host.
      out << text::Sprintf("  %-15s save error: %s\n", resource.name,
                           text::DisplayText(e.message()));
      continue;
    }
    out << text::Sprintf("  %-15s %d items\n", resource.name, entries.size());
    ++cached;
  }
  // Throws only when all six resources failed; a partial success returns normally with its
  // failures already printed.
  if (cached == 0) {
    throw Error(text::Sprintf(
        "completion refresh failed: none of the %d resources could be cached (see errors above)",
        std::size(kCachedResources)));
  }
}

void RunCompletionStatus(std::ostream& out, const std::string& cwd, const config::Env& env) {
  // ResolveAccountKeyIn turns every failure into "", which is reported here as no account
  // configured.
  std::string key = ResolveAccountKeyIn(cwd, env);
  if (key.empty()) {
    throw Error(
        "no account configured; run `trovik config init` in a directory with trovik.yaml");
  }
  WriteStatusLine(out, "Resource", "Items", "Age", "Status");
  WriteStatusLine(out, "--------", "-----", "---", "------");
  for (const CachedResource& resource : kCachedResources) {
    completion::LoadedWithTime loaded;
    try {
      loaded = completion::LoadWithFetchTime(key, resource.name, env);
    } catch (const Error& e) {
      // A parse error quotes what it read of the file, which holds the server's names.
      WriteStatusLine(out, resource.name, "-", "-", "error: " + text::DisplayText(e.message()));
      continue;
    }
    // A resource saved with zero items also reads "not cached", since only the entry count is
    // checked.
    if (loaded.entries.empty()) {
      WriteStatusLine(out, resource.name, "-", "-", "not cached");
      continue;
    }
    std::string age = "-";
    // With no fetch time the age stays "-".
    if (loaded.fetch_time) age = FormatAge(completion::Clock::now() - *loaded.fetch_time);
    out << text::Sprintf("%-15s %-8d %-12s %s\n", resource.name, loaded.entries.size(), age,
                         loaded.stale ? "stale" : "fresh");
  }
}

}  // namespace trovik::cli
