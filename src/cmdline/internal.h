// Pieces of the command layer shared between its files; not for command groups.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.h"

namespace trovik::cmdline::internal {

// The parts of Command that only the layer's own files use.
struct Access {
  static Command& Find(Command& root, const std::vector<std::string>& args,
                       std::vector<std::string>* rest) {
    return root.Find(args, rest);
  }
  static std::vector<std::string> ParseFlags(Command& c, const std::vector<std::string>& args,
                                             int* dash_at) {
    return c.ParseFlags(args, dash_at);
  }
  static void EnsureDefaultFlags(Command& c) { c.EnsureDefaultFlags(); }
  static void EnsureHelpCommand(Command& root) { root.EnsureHelpCommand(); }
  static void BuildAll(Command& c) { c.BuildAll(); }
  static bool Built(const Command& c) { return c.Built(); }
  static bool IsLocalNonPersistent(const Command& c, const Flag& f) {
    return c.IsLocalNonPersistent(f);
  }
  // Shown in the parent's lists of sub-commands: available, or the root's help command.
  static bool Listed(const Command& c) {
    return c.IsAvailableCommand() || (c.Parent() != nullptr && c.Parent()->HelpCommand() == &c);
  }
};

// The run and the argument completer of the root's "help [command]" command.
void RunHelpCommand(Command& help, const std::vector<std::string>& args);
Completions CompleteHelpCommand(Command& help, const std::vector<std::string>& args,
                                std::string_view to_complete);

// The hidden "__complete" command (alias "__completeNoDesc") that answers the shells.
std::unique_ptr<Command> MakeCompleteCommand();

// The aligned flag lines of help ("  -r, --raw   Emit ..."), hidden flags left out.
std::string FlagUsages(const std::vector<Flag*>& flags);

}  // namespace trovik::cmdline::internal
