// Pieces of the command layer shared between its files; not for command groups.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.h"

namespace trovik::cmdline::internal {

// The run and the argument completer of the root's "help [command]" command.
void RunHelpCommand(Command& help, const std::vector<std::string>& args);
Completions CompleteHelpCommand(Command& help, const std::vector<std::string>& args,
                                std::string_view to_complete);

// The hidden "__complete" command (alias "__completeNoDesc") that answers the shells.
std::unique_ptr<Command> MakeCompleteCommand();

// The aligned flag lines of help ("  -r, --raw   Emit ..."), hidden flags left out.
std::string FlagUsages(const std::vector<Flag*>& flags);

}  // namespace trovik::cmdline::internal
