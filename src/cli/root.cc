#include "cli/root.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "api/http.h"
#include "api/languages.h"
#include "buildinfo/buildinfo.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "config/account.h"
#include "config/directory_config.h"
#include "jq/jq.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// Top-level commands whose trees never talk to the content API.
constexpr std::array<std::string_view, 10> kAccountFreeTrees = {
    "mcp",    "help",       "setup",      "skill",          "config",
    "doctor", "update",     "completion", "__complete",     "__completeNoDesc",
};

// Commands whose output plucks translated fields to --lang.
bool IsReadCommand(std::string_view name) {
  return name == "get" || name == "list" || name == "appears-in";
}

// Whether the command's own flag (not an inherited one) was given.
bool OwnFlagChanged(const Command& command, std::string_view name) {
  const cmdline::Flag* f = command.Flags().Lookup(name);
  if (f == nullptr) f = command.PersistentFlags().Lookup(name);
  return f != nullptr && f->changed();
}

// "code<TAB>English name" for every supported language, in table order.
std::vector<std::string> LanguageCandidates() {
  std::vector<std::string> out;
  out.reserve(api::SupportedLanguages().size());
  for (const api::Language& l : api::SupportedLanguages()) {
    out.push_back(std::string(l.code) + "\t" + std::string(l.name));
  }
  return out;
}

// A top-level command, made by its constructor only when a command line reaches it (running
// it, its help, completing below it). Until then help and completion show its listing: its
// use, aliases and short text, which must match what the constructor makes. Start-up then
// costs nothing for the groups a run does not walk through.
struct TopCommand {
  cmdline::Listing listing;
  CommandPtr (*make)(RunState&);
};

constexpr std::string_view kUploadedFilesAliases[] = {"files"};

// In the order of help.
constexpr TopCommand kTopCommands[] = {
    {{.use = "collections", .short_help = "Manage collections", .group = "content"},
     NewCollectionsCmd},
    {{.use = "screens", .short_help = "Manage screens", .group = "content"}, NewScreensCmd},
    {{.use = "quizzes", .short_help = "Manage quizzes", .group = "content"}, NewQuizzesCmd},
    {{.use = "badge-groups", .short_help = "Manage badge groups", .group = "content"},
     NewBadgeGroupsCmd},
    {{.use = "media", .short_help = "Manage media assets", .group = "content"}, NewMediaCmd},
    {{.use = "uploaded-files",
      .aliases = kUploadedFilesAliases,
      .short_help = "Inspect uploaded file metadata (filename, size, hash, dimensions)",
      .group = "content"},
     NewUploadedFilesCmd},
    {{.use = "projects", .short_help = "Manage projects", .group = "content"}, NewProjectsCmd},
    {{.use = "codes", .short_help = "Manage redemption codes", .group = "content"}, NewCodesCmd},
    {{.use = "account", .short_help = "Show the configured TROVIK account", .group = "content"},
     NewAccountCmd},
    {{.use = "maps",
      .short_help = "Manage maps and their layers, POIs, paths, and features",
      .group = "content"},
     NewMapsCmd},
    {{.use = "map-routes",
      .short_help = "Manage GeoJSON map routes attached to collections or story sections",
      .group = "content"},
     NewMapRoutesCmd},
    {{.use = "map-items",
      .short_help = "Manage map items (single-pin attachments to a collection or story section)",
      .group = "content"},
     NewMapItemsCmd},
    {{.use = "config", .short_help = "Manage CLI configuration", .group = "tooling"},
     NewConfigCmd},
    {{.use = "setup", .short_help = "Interactive setup wizard", .group = "tooling"}, NewSetupCmd},
    {{.use = "skill", .short_help = "Inspect and export embedded skill files", .group = "tooling"},
     NewSkillCmd},
    {{.use = "mcp", .short_help = "MCP server commands", .group = "tooling"}, NewMCPCmd},
    {{.use = "doctor",
      .short_help = "Check config, API connectivity, and CLI version",
      .group = "tooling"},
     NewDoctorCmd},
    {{.use = "update [version]",
      .short_help = "Update the trovik binary to the latest release",
      .group = "tooling"},
     NewUpdateCmd},
    {{.use = "completion", .short_help = "Generate shell completion scripts", .group = "tooling"},
     NewCompletionCmd},
};

// The finishing touch of EnforceSubcommandArgs on one command.
void GiveGroupHelp(Command& command) {
  if (command.HasSubCommands() && !command.HasRun() && !command.HasArgsCheck()) {
    command.SetArgs(cmdline::NoArgs());
    command.SetRun([](Command& c, const std::vector<std::string>&) { c.PrintHelp(); });
  }
}

void PrintPlainError(const RunState& run, std::string_view message) {
  run.errors().Write("Error: " + std::string(message) + "\n");
  run.errors().Flush();
}

}  // namespace

bool IsTranslatableFlag(std::string_view name) {
  for (const FlagTable* table : FlagTable::AllTables()) {
    const FlagRow* row = table->Find(name);
    if (row != nullptr && row->form == BodyForm::kTranslated) return true;
  }
  return false;
}

bool ChangedTranslatableFlag(const Command& command) {
  bool changed = false;
  command.VisitChanged([&changed](const cmdline::Flag& flag) {
    changed = changed || IsTranslatableFlag(flag.name());
  });
  return changed;
}

bool SkipAccountResolution(const Command& command) {
  if (command.HasSubCommands()) return true;
  const Command* top = &command;
  while (top->Parent() != nullptr && top->Parent()->Parent() != nullptr) top = top->Parent();
  for (std::string_view name : kAccountFreeTrees) {
    if (top->Name() == name) return true;
  }
  return false;
}

void InitPrinter(RunState& run, const Command& command) {
  const RootFlags& flags = run.flags;
  api::ValidateLanguage(flags.lang);

  if (!flags.lang.empty() && OwnFlagChanged(command, "name") && !ChangedTranslatableFlag(command)) {
    run.Warn(kNameLangWarning);
  }

  output::Printer& printer = run.printer.emplace();
  printer.json = flags.json;
  printer.quiet = flags.quiet;
  printer.raw = flags.raw;
  printer.out = &run.output();
  printer.err = &run.errors();

  if (!flags.lang.empty() && IsReadCommand(command.Name())) {
    printer.pluck_lang = flags.lang;
    printer.lang_codes = api::LanguageCodeSet();
  }

  if (!flags.jq.empty()) {
    // A command that calls the API loads libcurl while jq compiles, as `curl | jq` starts its
    // two programs side by side, instead of after it. The load sends and writes nothing and is
    // over before the compile's outcome goes anywhere: an invalid expression is reported as
    // before, ahead of the account and the request.
    try {
      jq::Program program = SkipAccountResolution(command)
                                ? jq::Program::Compile(flags.jq)
                                : jq::Program::Compile(flags.jq, api::PreloadTransport);
      program.SetStderrOutput(run.errors());
      printer.jq_code = std::make_shared<const jq::Program>(std::move(program));
    } catch (const Error& e) {
      throw Error("invalid jq expression", e);
    }
  }
}

void RootPreRun(RunState& run, const Command& command) {
  run.command_started = true;
  InitPrinter(run, command);
  if (SkipAccountResolution(command)) return;

  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) throw Error("getting working directory", Error(ec.message()));

  config::FoundDirectoryConfig found;
  try {
    found = config::FindDirectoryConfigWithPath(cwd.string(), run.env());
  } catch (const Error& e) {
    throw Error("finding directory config", e);
  }
  const config::ResolvedAccount resolved =
      config::ResolveAccountWithSource(&found.config, run.env());
  run.client = api::NewClient(resolved.account.api_url, resolved.account.api_key);
  if (run.flags.debug) run.client->EnableDebug(run.err());
}

void EnforceSubcommandArgs(Command& command) { command.Root().ForEachCommand(GiveGroupHelp); }

std::unique_ptr<Command> NewRootCmd(RunState& run) {
  run.command_started = false;
  auto root = std::make_unique<Command>(Command::Spec{
      .use = "trovik",
      .short_help = "TROVIK CLI — manage your TROVIK content",
      .long_help = "trovik is a command-line tool for managing TROVIK content: collections, "
                   "screens, media, and more.",
      .example = "  # Show version\n  trovik --version\n\n  # List all collections\n"
                 "  trovik collections list",
  });
  root->SetVersion(std::string(buildinfo::Version()));
  root->SetVersionTemplate("trovik {{.Version}}\n");
  root->SetPersistentPreRun(
      [&run](Command& command, const std::vector<std::string>&) { RootPreRun(run, command); });

  RootFlags& f = run.flags;
  cmdline::FlagSet& global = root->PersistentFlags();
  global.String(
      "lang", &f.lang, "",
      "Language `code` for content (e.g. en, fr; see 'trovik config languages'). On writes, "
      "chooses which locale to set. On reads (get/list/appears-in), reduces translated fields to "
      "that locale's value (so `--jq '.title'` yields the string, not the {en,fr} map); omit it "
      "to get the full per-locale map. When omitted on writes, falls back to the account's "
      "'settings.default_content_language' (from GET /api/public/account), or 'en' if that "
      "endpoint isn't available.");
  global.Bool("json", &f.json, false, "Output as JSON");
  global.Bool("quiet", &f.quiet, false, "Output minimal JSON (no envelope)");
  global.String("jq", &f.jq, "",
                "Filter output with a jq `expression`. Always runs against the bare data (--jq "
                "'.id' works identically with or without --json — the envelope is unwrapped "
                "first). Overrides --quiet.");
  global
      .Bool("raw", &f.raw, false,
            "Emit --jq string outputs as raw text (no JSON quoting). Mirrors 'jq -r'. Useful "
            "when piping body HTML into grep/sed — --jq '.body.en' -r yields <p>hi</p> instead "
            "of \"<p>hi</p>\".")
      .Short('r');
  global.Bool("progress", &f.progress, false,
              "Show upload progress on stderr (off by default; modelled on dd(1) "
              "status=progress)");
  global.Bool("debug", &f.debug, false,
              "Dump every HTTP request and response (headers + body, API token redacted) to "
              "stderr. Stdout stays clean for piping.");
  // The candidates are made only when --lang is being completed.
  root->RegisterFlagCompletion(
      "lang", [](Command&, const std::vector<std::string>&, std::string_view) {
        return cmdline::Completions{LanguageCandidates(), cmdline::kDirectiveNoFileComp};
      });

  root->AddGroup({.id = "content", .title = "Content Commands:"});
  root->AddGroup({.id = "tooling", .title = "Tooling Commands:"});

  // The groups, listed until a command line reaches them (the help command joins the tooling
  // ones).
  for (const TopCommand& top : kTopCommands) {
    root->AddListed(top.listing,
                    [&run, make = top.make](Command& self) { self.TakeOver(make(run)); });
  }
  root->SetHelpCommandGroup("tooling");

  // Help lists commands in the order above, not by name.
  root->SetSortCommands(false);
  // The hidden completion requests go through the pre-run hook like every other command (it
  // makes the printer and resolves no account for them).
  root->SetHooksRunOnCompletion(true);

  EnforceSubcommandArgs(*root);
  return root;
}

int RunCommandLine(RunState& run, Command& root, std::vector<std::string> args) {
  args = StripEmptyIntIDArgs(args, [&run](std::string_view name) {
    run.errors().Write(EmptyIntIDWarning(name));
    run.errors().Flush();
  });
  try {
    args = ExpandAtPathArgs(args, IsAtPathFlag, run.read_at_path);
  } catch (const std::exception& e) {
    PrintPlainError(run, e.what());
    return 2;
  }

  try {
    root.Execute(args, run.output(), run.errors());
    run.output().Flush();
    return 0;
  } catch (const std::exception& e) {
    run.output().Flush();
    const Error* error = dynamic_cast<const Error*>(&e);
    if (error != nullptr && error->As<ReportedFailure>() != nullptr) return 1;
    if (run.printer) {
      run.printer->PrintError(e);
    } else {
      PrintPlainError(run, e.what());
    }
    return run.command_started ? 1 : 2;
  }
}

int RunCLI(RunState& run, const std::vector<std::string>& args) {
  std::unique_ptr<Command> root = NewRootCmd(run);
  return RunCommandLine(run, *root, args);
}

void Execute(int argc, char** argv) {
  // The run and the command tree live until the process ends: taking them apart would only
  // cost time at exit. Static pointers keep them reachable, so a leak checker does not take
  // them (the client, the compiled jq program) for leaks.
  static RunState* const run = new RunState;
  static Command* const root = NewRootCmd(*run).release();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = RunCommandLine(*run, *root, std::move(args));
  // The compiled --jq program is the exception: libjq holds its evaluation stack by a pointer
  // past its end, which no leak checker follows, so the program is torn down (a cheap step).
  if (run->printer) run->printer->jq_code.reset();
  StdOut().Flush();
  StdErr().Flush();
  std::exit(status);
}

}  // namespace trovik::cli
