#include "cli/completers.h"

#include "cli/groups/completion_cmd.h"
#include "completion/cache.h"

namespace trovik::cli {
namespace {

cmdline::Completions CachedIDs(std::string_view resource) {
  return completionResults(resolveAccountKeyForCompletion(), resource);
}

}  // namespace

cmdline::Completions completeCollectionIDs(cmdline::Command&, const std::vector<std::string>&,
                                           std::string_view) {
  return CachedIDs(completion::kCollections);
}

cmdline::Completions completeScreenIDs(cmdline::Command&, const std::vector<std::string>&,
                                       std::string_view) {
  return CachedIDs(completion::kScreens);
}

cmdline::Completions completeMediaIDs(cmdline::Command&, const std::vector<std::string>&,
                                      std::string_view) {
  return CachedIDs(completion::kMedia);
}

cmdline::Completions completeProjectIDs(cmdline::Command&, const std::vector<std::string>&,
                                        std::string_view) {
  return CachedIDs(completion::kProjects);
}

cmdline::Completions completeQuizIDs(cmdline::Command&, const std::vector<std::string>&,
                                     std::string_view) {
  return CachedIDs(completion::kQuizzes);
}

cmdline::Completions completeBadgeGroupIDs(cmdline::Command&, const std::vector<std::string>&,
                                           std::string_view) {
  return CachedIDs(completion::kBadgeGroups);
}

}  // namespace trovik::cli
