// Argument completers for resource IDs, offered from the local completion cache.
//
// A command that takes the ID of a collection, screen, media item, project, quiz or badge
// group sets one of these as its argument completer:
//
//   get->SetCompleter(CompleteCollectionIDs);
//
// Each offers "ID<TAB>name" for every cached entry of the account the working directory
// resolves to, whatever the argument's place and the word typed (the shell filters), plus a
// hint line when the cache is stale. They never touch the network, never fail, and always
// turn file-name completion off. `trovik completion refresh` fills the cache.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.h"

namespace trovik::cli {

cmdline::Completions CompleteCollectionIDs(cmdline::Command& command,
                                           const std::vector<std::string>& args,
                                           std::string_view to_complete);
cmdline::Completions CompleteScreenIDs(cmdline::Command& command,
                                       const std::vector<std::string>& args,
                                       std::string_view to_complete);
cmdline::Completions CompleteMediaIDs(cmdline::Command& command,
                                      const std::vector<std::string>& args,
                                      std::string_view to_complete);
cmdline::Completions CompleteProjectIDs(cmdline::Command& command,
                                        const std::vector<std::string>& args,
                                        std::string_view to_complete);
cmdline::Completions CompleteQuizIDs(cmdline::Command& command,
                                     const std::vector<std::string>& args,
                                     std::string_view to_complete);
cmdline::Completions CompleteBadgeGroupIDs(cmdline::Command& command,
                                           const std::vector<std::string>& args,
                                           std::string_view to_complete);

}  // namespace trovik::cli
