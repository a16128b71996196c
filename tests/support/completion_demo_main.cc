// A small `trovik` for the real-shell completion tests: the root's --lang flag with its
// language completion, `collections get <id>` with the collection ID completer, and the
// `completion` group. The shell tests call it under the name `trovik`.
//
//   completion_demo <words...>      runs the words like the program would
#include <iostream>
#include <string>
#include <vector>

#include "api/languages.h"
#include "base/error.h"
#include "cli/completers.h"
#include "cli/completion_cmd.h"
#include "cmdline/command.h"

int main(int argc, char** argv) {
  using trovik::cmdline::Command;
  std::string lang;
  Command root(Command::Spec{.use = "trovik",
                             .short_help = "TROVIK CLI \u2014 manage your TROVIK content"});
  std::vector<std::string> languages;
  for (const trovik::api::Language& l : trovik::api::SupportedLanguages()) {
    languages.push_back(std::string(l.code) + "\t" + std::string(l.name));
  }
  root.PersistentFlags()
      .String("lang", &lang, "", "Language `code` for content")
      .Complete(trovik::cmdline::FixedValues(std::move(languages)));

  auto collections = std::make_unique<Command>(
      Command::Spec{.use = "collections", .short_help = "Manage collections"});
  collections->AddCommand(std::make_unique<Command>(Command::Spec{
      .use = "get <id>",
      .short_help = "Get a collection",
      .args = trovik::cmdline::ExactArgs(1),
      .run = [](Command& c, const std::vector<std::string>& args) {
        c.Out() << "collection " << args[0] << "\n";
      },
      .complete = trovik::cli::completeCollectionIDs,
  }));
  root.AddCommand(std::move(collections));
  root.AddCommand(trovik::cli::newCompletionCmd());

  try {
    root.Execute(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const trovik::Error& e) {
    std::cerr << "Error: " << e.message() << "\n";
    return trovik::cmdline::FailurePhase(e) == trovik::cmdline::Phase::kBeforePreRun ? 2 : 1;
  }
  return 0;
}
