// The command groups whose commands are not written yet: each is an empty group with its
// final name and short text, so help already lists it. A group's own file replaces its entry
// here.
//
// An empty group has no sub-commands, so on its own it would count as a leaf that needs an
// account; its hook makes only the printer, as the root's hook does for every real group.
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/root.h"

namespace trovik::cli {
namespace {

CommandPtr EmptyGroup(RunState& run, std::string name, std::string short_help,
                      std::vector<std::string> aliases = {}) {
  auto group = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = std::move(name),
      .aliases = std::move(aliases),
      .short_help = std::move(short_help),
      .args = cmdline::NoArgs(),
      .run = [](cmdline::Command& c, const std::vector<std::string>&) { c.PrintHelp(); },
  });
  group->SetPersistentPreRun([&run](cmdline::Command& c, const std::vector<std::string>&) {
    run.command_started = true;
    InitPrinter(run, c);
  });
  return group;
}

}  // namespace

CommandPtr NewQuizzesCmd(RunState& run) { return EmptyGroup(run, "quizzes", "Manage quizzes"); }

}  // namespace trovik::cli
