// trovik config: set up and inspect the credentials of a working directory (init, show,
// validate) and list the language codes (languages).
#include "cli/groups/config_cmd.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "api/client.h"
#include "api/languages.h"
#include "api/plain_get.h"
#include "base/error.h"
#include "cli/commands.h"
#include "cli/groups/doctor_cmd.h"
#include "cli/confirm.h"
#include "cli/flag_table.h"
#include "config/account.h"
#include "config/directory_config.h"
#include "config/file_io.h"
#include "config/regions.h"
#include "doctor/checks.h"
#include "json/json.h"
#include "text/display_text.h"
#include "text/format.h"
#include "text/utf8.h"

namespace trovik::cli {

// The function-local static is initialised to doctor::DetectAPIURL on the first call and lives for
// the whole process, so a detector assigned through the returned reference stays in force for
// every later `config init` in that process.
doctor::RegionDetector& RegionDetectorHook() {
  static doctor::RegionDetector detector = doctor::DetectAPIURL;
  return detector;
}

namespace {

// The note `config init` leaves for coding assistants: where the live documentation is. It
// names only this program's commands and never holds a key.
constexpr std::string_view kClaudeMdTemplate = R"md(# CLAUDE.md

This project manages TROVIK content (collections, screens, media, projects and more) through the `trovik` command-line tool.

Before any such work, fetch the live documentation from the installed program:

    trovik skill cat reference    # commands, flags and the data model
    trovik skill cat workflows    # step-by-step recipes for multi-step content tasks

Always pull these from the program on demand: cached knowledge of the commands may be out of date.
)md";

// Written once at the start of every block EnsureGitignored appends. Only the file names are
// looked for on later runs, never this header, so each run that adds a name writes another header.
constexpr std::string_view kGitignoreHeader = "# TROVIK CLI — contains your API key, do not commit\n";

// Unlike FindConfig, which treats an unreadable working directory as "no config", init cannot go
// on without one, so the failure is thrown with context.
std::string WorkingDirectory() {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) throw Error("getting working directory", Error(ec.message()));
  return cwd.string();
}

// The region codes joined by ", ".
std::string RegionCodesList() {
  // Feeds both the --region help text and the unknown-region error, so both list the same codes in
  // config::Regions() order; for codes us and eu it gives "us, eu".
  std::string out;
  for (const std::string& code : config::Regions()) {
    if (!out.empty()) out += ", ";
    out += code;
  }
  return out;
}

// A given API URL as typed, else the region's URL, else the default region's.
std::string ResolveAPIURL(const std::string& region, const std::string& api_url) {
  // An explicit URL wins even when --region is also given, and the region is then not checked at
  // all. The region match is exact, so a differently cased code is refused. With both empty, the
  // default region's URL is only a placeholder that RunConfigInit replaces with the detection's
  // result.
  if (!api_url.empty()) return api_url;
  if (region.empty()) return config::RegionAPIURL(config::DefaultRegion());
  for (const std::string& code : config::Regions()) {
    if (code == region) return config::RegionAPIURL(code);
  }
  throw Error(text::Sprintf("unknown region %q. Valid regions: %s", region, RegionCodesList()));
}

// Appends the names missing from the directory's .gitignore (each as an exact trimmed line)
// under a header; returns the names added. Nothing is written when none is missing, and
// nothing through a .gitignore that is a symbolic link (an error says so).
std::vector<std::string> EnsureGitignored(const std::string& dir,
                                          const std::vector<std::string>& names) {
  const std::string path = dir + "/.gitignore";
  std::string content;
  try {
    // Only a regular file of sensible size: a FIFO there must not hang the command.
    content = config::ReadRegularFile(path, size_t{1} << 20);
  } catch (const config::FileError& e) {
    // A missing .gitignore is read as empty content, so the block below creates it; any other read
    // failure, a FIFO or an oversized file included, is passed to the caller.
    if (!e.NotFound()) throw;
  }

  std::vector<std::string_view> present;
  // Every line is kept trimmed, including the empty piece after a final newline:
  // "dist\ntrovik.yaml \n" gives "dist", "trovik.yaml", "". The match is exact, so a pattern such
  // as "/trovik.yaml" or "*.yaml" does not count as present.
  for (std::string_view rest = content;;) {
    const size_t nl = rest.find('\n');
    present.push_back(text::TrimSpace(rest.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    bool found = false;
    for (std::string_view line : present) found = found || line == name;
    if (!found) missing.push_back(name);
  }
  // The empty vector tells the caller nothing was written, so its note stays off.
  if (missing.empty()) return missing;

  std::string block;
  // The block only needs separating when the file holds something besides line breaks. "dist" gets
  // "\n\n" in front (end the line, then a blank line), "dist\n" gets "\n", and an empty or
  // newline-only file gets nothing.
  const size_t kept = content.find_last_not_of("\r\n");
  if (kept != std::string::npos) {
    if (!content.ends_with('\n')) block += '\n';
    block += '\n';
  }
  block += kGitignoreHeader;
  for (const std::string& name : missing) block += name + '\n';

  // Never through a symbolic link: it may point at a file outside the working folder (or at
  // none yet, which the append would create there).
  try {
    // 0644 applies only if the append creates the file. An existing .gitignore keeps its own mode.
    config::AppendToFile(path, block, 0644);
  } catch (const config::FileError& e) {
    // An ELOOP failure is reported as a refused symbolic link with the path. Every other failure
    // reaches the caller unchanged.
    if (e.Code() == ELOOP) throw Error(path + " is a symbolic link; left it alone");
    throw;
  }
  return missing;
}

// Creates CLAUDE.md in dir unless something of that name exists; returns the confirmation's
// note.
std::string WriteClaudeMd(const std::string& dir) {
  try {
    // Creation fails with EEXIST whenever anything of that name is already there, so a re-run,
    // even with --force, never overwrites an edited CLAUDE.md.
    config::CreateNewFile(dir + "/CLAUDE.md", kClaudeMdTemplate, 0644);
  } catch (const config::FileError& e) {
    // Both return values carry their own punctuation because they finish the confirmation's first
    // sentence: "...with inline credentials" plus ". CLAUDE.md already exists, left untouched." or
    // " and wrote CLAUDE.md.".
    if (e.Code() == EEXIST) return ". CLAUDE.md already exists, left untouched.";
    throw;
  }
  return " and wrote CLAUDE.md.";
}

// Filled in by the flag bindings in NewConfigInitCmd. A shared_ptr holds it, so the run lambda and
// the flag set point at the same living object.
struct InitOptions {
  std::string api_key;
  std::string region;
  std::string api_url;
  bool force = false;
};

// The order matters. Key, URL, detection and the existing-file check all come before anything is
// written, so a refusal leaves the directory untouched. After the save, the .gitignore and
// CLAUDE.md steps can only warn, since the credentials are already on disk.
void RunConfigInit(const RunState& run, const InitOptions& opts) {
  const std::string dir = WorkingDirectory();
  // Surrounding whitespace is dropped before the check and the save, so a key of only spaces
  // counts as missing.
  const std::string key(text::TrimSpace(opts.api_key));
  if (key.empty()) throw Error("--api-key is required");
  api::CheckAPIKey(key);  // a key no request could carry is never saved

  std::string url = ResolveAPIURL(opts.region, opts.api_url);
  // The URL is validated even when detection is about to replace it; in that case it is the
  // default region's URL.
  config::ValidateAPIURL(url);

  std::string region_note;
  // Detection runs only when neither flag was given. Its base_url replaces the URL in all three
  // outcomes; found and none_answered only choose which note is shown.
  if (opts.region.empty() && opts.api_url.empty()) {
    const doctor::RegionDetection d =
        RegionDetectorHook()(key, api::NewPlainClient(doctor::kDetectTimeout));
    url = d.base_url;
    if (d.found) {
      region_note = text::Sprintf(" Detected the %s region from your API key.", d.code);
    } else if (d.none_answered) {
      region_note =
          " Could not reach any TROVIK region to detect yours, so assumed us — run `trovik "
          "doctor` once you're online to verify.";
    } else {
      region_note =
          " Your API key wasn't accepted by any region, so assumed us — double-check the key, "
          "then re-run with --region if it belongs elsewhere.";
    }
  }

  // Checked after the detection, so a refused run has already probed the regions.
  if (!opts.force) {
    // lstat is used so a symbolic link under any config file name counts as existing, even a
    // dangling one. --force skips this check entirely.
    for (std::string_view name : config::kConfigFileNames) {
      struct stat st;
      if (::lstat((dir + "/" + std::string(name)).c_str(), &st) == 0) {
        throw Error(text::Sprintf("%s already exists in %s; pass --force to overwrite", name, dir));
      }
    }
  }

  try {
    // The save error is wrapped so the message says which step failed.
    config::SaveDirectoryConfig(dir, {.api_key = key, .api_url = url});
  } catch (const Error& e) {
    throw Error("saving directory config", e);
  }

  std::string gitignore_note;
  try {
    // Both spellings are checked, but the note names only trovik.yaml. It appears when either name
    // was added.
    if (!EnsureGitignored(dir, {"trovik.yaml", "trovik.yml"}).empty()) {
      gitignore_note =
          " Git-ignored trovik.yaml so your API key isn't committed; for CI, prefer the "
          "TROVIK_API_KEY env var.";
    }
  } catch (const std::exception& e) {
    // This also catches the symbolic-link refusal thrown by EnsureGitignored, turning it into a
    // warning, because the saved credentials should not be reported as a failed init.
    run.Warn(text::Sprintf("could not update .gitignore (%v); add trovik.yaml to it by hand so "
                           "your API key isn't committed.",
                           e.what()));
  }

  // Without the CLAUDE.md note the first sentence still needs its full stop.
  std::string claude_note = ".";
  try {
    claude_note = WriteClaudeMd(dir);
  } catch (const std::exception& e) {
    run.Warn(text::Sprintf("could not write CLAUDE.md (%v); your credentials were saved — write "
                           "CLAUDE.md by hand or re-run with --force if you want the agent docs.",
                           e.what()));
  }

  // The notes are joined in a fixed order: CLAUDE.md result, region, gitignore. For example:
  // "Initialised trovik.yaml with inline credentials and wrote CLAUDE.md. Detected the eu region
  // from your API key."
  PrintHumanConfirmation(run, "Initialised trovik.yaml with inline credentials%s%s%s",
                         claude_note, region_note, gitignore_note);
}

// The run lambda captures run by reference, so the RunState must outlive the command tree. opts is
// shared between the lambda and the flag bindings below.
CommandPtr NewConfigInitCmd(RunState& run) {
  auto opts = std::make_shared<InitOptions>();
  auto cmd = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "init",
      .short_help = "Create trovik.yaml in the current directory",
      .example = "  # Initialise with inline credentials and a region\n"
                 "  trovik config init --api-key <key> --region eu\n\n"
                 "  # Overwrite an existing trovik.yaml\n"
                 "  trovik config init --api-key <key> --region eu --force",
      .run = [&run, opts](cmdline::Command&, const std::vector<std::string>&) {
        RunConfigInit(run, *opts);
      },
  });
  cmdline::FlagSet& flags = cmd->Flags();
  flags.String("api-key", &opts->api_key, "", "TROVIK API key (required)");
  flags.String("region", &opts->region, "",
               "Region (" + RegionCodesList() +
                   "); optional — if neither --region nor --api-url is given, the region is "
                   "auto-detected from the API key (falling back to " +
                   config::DefaultRegion() + ")");
  flags.String("api-url", &opts->api_url, "",
               "API base URL (overrides --region, e.g. for staging)");
  flags.Bool("force", &opts->force, false,
             "Overwrite an existing trovik.yaml/trovik.yml in the current directory");
  RegisterEnumFlag(*cmd, "region", config::Regions());
  return cmd;
}

// ---- show and validate ----

std::string DirConfigDescription(const config::DirectoryConfig& cfg) {
  // A config with only a key gives "inline credentials (incomplete: missing api_url)"; one with
  // neither field gives "empty".
  if (!cfg.api_key.empty() && !cfg.api_url.empty()) return "inline credentials";
  if (!cfg.api_key.empty()) return "inline credentials (incomplete: missing api_url)";
  if (!cfg.api_url.empty()) return "inline credentials (incomplete: missing api_key)";
  return "empty";
}

// The first 8 characters of a longer key and "..."; "..." alone for a short one.
std::string MaskAPIKey(std::string_view key) {
  // Counts decoded characters, not bytes, so a multi-byte character uses up one of the 8.
  size_t i = 0;
  int runes = 0;
  while (i < key.size() && runes < 8) {
    char32_t r;
    i += text::DecodeRune(key, i, &r);
    ++runes;
  }
  // Only a key longer than 8 characters shows a prefix. "abcdefghij" gives "abcdefgh...", while an
  // 8-character or shorter key gives "..." alone, so nothing of a short key is shown.
  if (i >= key.size()) return "...";
  return std::string(key.substr(0, i)) + "...";
}

// What config show and validate find in the working directory.
struct FoundConfig {
  std::string path;                               // the file, also when it could not be read
  std::optional<config::DirectoryConfig> config;  // absent when none was found or it failed
  std::optional<std::string> error;               // why finding failed
};

// An unreadable or empty working directory returns all fields empty, the same as "no file found".
// A DirectoryConfigError keeps the file's path, while any other exception leaves the path empty
// and sets only the error.
FoundConfig FindConfig(const RunState& run) {
  FoundConfig found;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec || cwd.empty()) return found;
  try {
    config::FoundDirectoryConfig f = config::FindDirectoryConfigWithPath(cwd.string(), run.env());
    found.path = std::move(f.path);
    found.config = std::move(f.config);
  } catch (const config::DirectoryConfigError& e) {
    found.path = e.Path();
    found.error = e.message();
  } catch (const std::exception& e) {
    found.error = e.what();
  }
  return found;
}

void RunConfigShow(const RunState& run) {
  const FoundConfig found = FindConfig(run);
  std::optional<config::ResolvedAccount> account;
  try {
    // A resolution failure is swallowed and shown as "not configured". With no directory config,
    // nullptr is passed and only the environment is consulted.
    account = config::ResolveAccountWithSource(found.config ? &*found.config : nullptr, run.env());
  } catch (const std::exception&) {
  }

  if (!run.HumanMode()) {
    // directory stays JSON null when no file was found. A parse failure gives path and error
    // instead of content.
    json::Value directory = nullptr;
    if (found.error) {
      directory = {{"path", found.path}, {"error", *found.error}};
    } else if (!found.path.empty()) {
      directory = {{"path", found.path}, {"content", DirConfigDescription(*found.config)}};
    }
    json::Value active = nullptr;
    if (account) {
      active = {{"source", account->source},
                {"api_url", account->account.api_url},
                {"api_key", MaskAPIKey(account->account.api_key)},
                {"region", config::RegionFromAPIURL(account->account.api_url)}};
    }
    json::Value object = json::Value::object();
    object["config_files"] = {{"directory", directory}};
    object["active_account"] = active;
    run.Printer().PrintOne(object);
    return;
  }

  std::string out = "Config file:\n";
  if (found.error) {
    out += text::Sprintf("  Directory: %s (parse error: %s)\n", found.path, *found.error);
  } else if (found.path.empty()) {
    out += "  Directory: (none)\n";
  } else {
    out += text::Sprintf("  Directory: %s (%s)\n", found.path, DirConfigDescription(*found.config));
  }
  out += '\n';
  if (account) {
    out += "Active account:\n";
    out += text::Sprintf("  Source:  %s\n", account->source);
    out += text::Sprintf("  API URL: %s\n", account->account.api_url);
    out += text::Sprintf("  API key: %s\n", MaskAPIKey(account->account.api_key));
    const std::string region = config::RegionFromAPIURL(account->account.api_url);
    if (!region.empty()) out += text::Sprintf("  Region:  %s\n", region);
  } else {
    out += "Active account: (not configured)\n";
  }
  // The paths, the parse error and the account's values are the files' and environment's text.
  run.out() << text::DisplayText(out);
  // Flushed here so the report is out before anything later in the run writes to the stream.
  run.out().flush();
}

std::vector<doctor::CheckResult> RunConfigValidate(const RunState& run,
                                                   const api::HTTPClient& client) {
  using doctor::CheckResult;
  using doctor::CheckStatus;
  std::vector<CheckResult> results;
  const FoundConfig found = FindConfig(run);
  // A parse failure returns a single failed check, so account resolution and the key check are
  // never attempted.
  if (found.error) {
    return {{.group = "Config",
             .name = "Directory config parsed",
             .status = CheckStatus::kFail,
             .message = *found.error}};
  }
  // With no config file found, there is no "Directory config parsed" entry at all; only the
  // account checks follow.
  if (!found.path.empty()) {
    results.push_back({.group = "Config",
                       .name = "Directory config parsed",
                       .status = CheckStatus::kPass,
                       .message = DirConfigDescription(*found.config)});
  }
  config::Account account;
  try {
    account =
        config::ResolveAccountWithSource(found.config ? &*found.config : nullptr, run.env()).account;
  } catch (const std::exception& e) {
    results.push_back({.group = "Config",
                       .name = "Account resolved",
                       .status = CheckStatus::kFail,
                       .message = e.what()});
    // The key check is skipped when no account resolves, because it needs the URL and key.
    return results;
  }
  results.push_back({.group = "Config",
                     .name = "Account resolved",
                     .status = CheckStatus::kPass,
                     .message = account.api_url});
  // Always the last entry once the account resolves. It uses the client passed in, which is built
  // with doctor::kCheckTimeout by the validate command.
  results.push_back(doctor::CheckAPIKeyValid(account.api_url, account.api_key, client));
  return results;
}

CommandPtr NewConfigShowCmd(RunState& run) {
  return std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "show",
      .short_help = "Show the fully resolved configuration with source tracking",
      .example = "  # Show the resolved configuration\n  trovik config show\n\n"
                 "  # The same as JSON\n  trovik config show --json",
      .run = [&run](cmdline::Command&, const std::vector<std::string>&) { RunConfigShow(run); },
  });
}

CommandPtr NewConfigValidateCmd(RunState& run) {
  return std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "validate",
      .short_help = "Check config file syntax and API key validity",
      .example = "  # Validate the resolved account\n  trovik config validate\n\n"
                 "  # Machine-readable output for CI (same shape as 'trovik doctor --json')\n"
                 "  trovik config validate --json | jq '.data.checks[] | select(.status == "
                 "\"fail\")'",
      .run =
          [&run](cmdline::Command&, const std::vector<std::string>&) {
            const std::vector<doctor::CheckResult> results =
                RunConfigValidate(run, api::NewPlainClient(doctor::kCheckTimeout));
            // The results are printed before the failure is thrown, so the full report appears
            // even when the command exits with an error.
            const bool failed = doctor::AnyFailed(results);
            PrintCheckResults(run, results, failed, /*verbose=*/false);
            if (failed) throw ErrConfigValidationFailed();
          },
  });
}

CommandPtr NewConfigLanguagesCmd(RunState& run) {
  return std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "languages",
      .short_help = "List language codes accepted by --lang",
      .example = "  # List every language code\n  trovik config languages\n\n"
                 "  # Find the code of one language\n  trovik config languages | grep -i "
                 "portuguese",
      .run =
          [&run](cmdline::Command&, const std::vector<std::string>&) {
            json::Array rows;
            // The rows are kept in api::SupportedLanguages() order, with only the code and name of
            // each.
            rows.reserve(api::SupportedLanguages().size());
            for (const api::Language& l : api::SupportedLanguages()) {
              rows.push_back({{"code", std::string(l.code)}, {"name", std::string(l.name)}});
            }
            run.Printer().PrintList(output::Columns{"code", "name"}, rows, std::nullopt);
          },
  });
}

}  // namespace

// The group itself has no run body. It only holds the four subcommands, each bound to the same
// RunState.
CommandPtr NewConfigCmd(RunState& run) {
  auto group = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "config",
      .short_help = "Manage CLI configuration",
      .example = "  # Initialise this directory with an API key in the us region\n"
                 "  trovik config init --api-key <key> --region us",
  });
  group->AddCommand(NewConfigInitCmd(run));
  group->AddCommand(NewConfigShowCmd(run));
  group->AddCommand(NewConfigValidateCmd(run));
  group->AddCommand(NewConfigLanguagesCmd(run));
  return group;
}

}  // namespace trovik::cli
