/*
 * Six resource-ID completers that ignore the command, the earlier arguments and the typed word,
 * and differ only in the resource constant they pass to CachedIDs. CachedIDs pairs that constant
 * with the account key resolved for completion and hands both to CompletionResults, so every
 * completer takes one shared path into the completion cache.
 */
#include "cli/completers.h"

#include "cli/groups/completion_cmd.h"
#include "completion/cache.h"

namespace trovik::cli {
namespace {

// The account key is resolved again on every call rather than stored, so each completion request
// looks up the account that applies at that moment.
cmdline::Completions CachedIDs(std::string_view resource) {
  return CompletionResults(ResolveAccountKeyForCompletion(), resource);
}

}  // namespace

cmdline::Completions CompleteCollectionIDs(cmdline::Command&, const std::vector<std::string>&,
                                           std::string_view) {
  return CachedIDs(completion::kCollections);
}

cmdline::Completions CompleteScreenIDs(cmdline::Command&, const std::vector<std::string>&,
                                       std::string_view) {
  return CachedIDs(completion::kScreens);
}

cmdline::Completions CompleteMediaIDs(cmdline::Command&, const std::vector<std::string>&,
                                      std::string_view) {
  return CachedIDs(completion::kMedia);
}

cmdline::Completions CompleteProjectIDs(cmdline::Command&, const std::vector<std::string>&,
                                        std::string_view) {
  return CachedIDs(completion::kProjects);
}

cmdline::Completions CompleteQuizIDs(cmdline::Command&, const std::vector<std::string>&,
                                     std::string_view) {
  return CachedIDs(completion::kQuizzes);
}

cmdline::Completions CompleteBadgeGroupIDs(cmdline::Command&, const std::vector<std::string>&,
                                           std::string_view) {
  return CachedIDs(completion::kBadgeGroups);
}

}  // namespace trovik::cli
