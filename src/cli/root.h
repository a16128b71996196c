// The entry point of a command-line run: the root command with its global flags and command
// tree, the pre-run hook that makes the run's printer and API client, and the exit statuses.
//
// Exit statuses: 0 on success (help and --version included); 1 when the failure happens after
// the root's pre-run hook began (API and run-time failures, a missing account, an unsupported
// --lang or --jq, missing required flags), or when a command reports its own failure
// (ReportedFailure); 2 before that (an unknown command or flag, a bad flag value, a wrong
// argument count, a failed "@" file read).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/state.h"
#include "cmdline/command.h"

namespace trovik::cli {

// Runs the command line of the process and ends it with RunCLI's status.
[[noreturn]] void Execute(int argc, char** argv);

// Builds the tree with NewRootCmd, runs the command line (the words after the program name)
// and prints the one error report. Returns the exit status.
int RunCLI(RunState& run, const std::vector<std::string>& args);

// RunCLI on a tree already built for run (tests add commands of their own to the root).
int RunCommandLine(RunState& run, cmdline::Command& root, std::vector<std::string> args);

// The root command "trovik" with every command group attached; its global flags are bound to
// run.flags and its pre-run hook fills in run. Clears run.command_started. Each top-level
// command is made by its constructor only when a command line reaches it; until then help and
// completion list it by the name and short text given where the root adds it.
std::unique_ptr<cmdline::Command> NewRootCmd(RunState& run);

// Gives every command with sub-commands and no run or argument check of its own a check that
// refuses all arguments and a run that prints its help, so a bare group prints help (status 0)
// and a word naming none of its sub-commands is an unknown command (status 2). Applies to the
// whole tree of command's root: now to the commands already made, later to those that lazily
// made groups add (and to commands added to the root afterwards).
void EnforceSubcommandArgs(cmdline::Command& command);

// The root's pre-run hook: marks the run started, makes the printer (InitPrinter) and, unless
// SkipAccountResolution, finds the directory configuration from the working directory,
// resolves the account and makes the API client (with the HTTP dump under --debug).
void RootPreRun(RunState& run, const cmdline::Command& command);

// True for groups and for the commands of the trees that never need an account: mcp, help,
// setup, skill, config, doctor, update, completion and the hidden completion requests.
bool SkipAccountResolution(const cmdline::Command& command);

// Checks --lang, warns when --name is given with --lang and no translatable flag, makes the
// run's printer (plucking translated fields to --lang on get, list and appears-in) and compiles
// --jq into it. Throws the language check's error (before the printer exists) or "invalid jq
// expression: <cause>". Also called by the doctor command's own hook.
void InitPrinter(RunState& run, const cmdline::Command& command);

// The flags that take per-language text (--title, --description, --body, ...): those a
// translated row of any flag table declares (flag_table.h).
bool IsTranslatableFlag(std::string_view name);

// True when any translatable flag was given on this command's command line.
bool ChangedTranslatableFlag(const cmdline::Command& command);

// The warning of --name given with --lang (without "warning: " and the line break).
inline constexpr std::string_view kNameLangWarning =
    "--name is a flat, non-translatable field — --lang does not apply to it (it overwrites the "
    "single shared label, not a per-locale value). Use --title for translatable per-locale text.";

}  // namespace trovik::cli
