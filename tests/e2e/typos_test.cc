// Mistyped commands and help topics end to end: the unknown-command error of the root and of
// every group names the sub-commands close to the word typed, exits 2 before the pre-run hook
// (no account is resolved: the working directory's configuration file, which does not parse,
// is never read) and sends nothing; `help` with a word that names no command says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace typos_cases {

// A configuration file that fails any command that reads it.
const std::pair<std::string, std::string> kBrokenConfig = {"trovik.yaml", "api_key: [\n"};

// "Error: <first line>" and, when there are any, the suggestions.
ExpectedText Refused(const std::string& first, const std::vector<std::string>& suggestions = {}) {
  std::string text = "Error: " + first;
  if (!suggestions.empty()) {
    text += "\n\nDid you mean this?\n";
    for (const std::string& s : suggestions) text += "\t" + s + "\n";
  }
  return Exact(text + "\n");
}

CommandCase Typo(const char* name, std::vector<std::string> args, ExpectedText err) {
  return {.name = name,
          .args = std::move(args),
          .status = 2,
          .out = Exact(""),
          .err = std::move(err),
          .files = {kBrokenConfig}};
}

const CommandCase kCases[] = {
    // The configuration file really fails a command that reads it.
    {.name = "BrokenConfigFailsARealCommand",
     .args = {"collections", "list"},
     .status = 1,
     .err = Prefix("Error: finding directory config: "),
     .files = {kBrokenConfig}},

    Typo("TopLevel", {"colections", "list"},
         Refused("unknown command \"colections\" for \"trovik\"", {"collections"})),
    Typo("TopLevelCaseAndFlagsBefore", {"--json", "--lang", "fr", "Screens", "list"},
         Refused("unknown command \"Screens\" for \"trovik\"", {"screens"})),
    Typo("Group", {"collections", "lst"},
         Refused("unknown command \"lst\" for \"trovik collections\"", {"list"})),
    Typo("GroupSwappedLetters", {"badge-groups", "udpate", "7", "--name", "x"},
         Refused("unknown command \"udpate\" for \"trovik badge-groups\"", {"update"})),
    Typo("TwoEdits", {"colectons", "list"},
         Refused("unknown command \"colectons\" for \"trovik\"", {"collections"})),
    Typo("NestedGroup", {"collections", "items", "ad", "42"},
         Refused("unknown command \"ad\" for \"trovik collections items\"", {"add"})),
    Typo("DeeplyNestedGroup", {"screens", "sections", "lniks", "list", "5", "6"},
         Refused("unknown command \"lniks\" for \"trovik screens sections\"", {"links"})),
    Typo("Alias", {"fils", "get", "3"},
         Refused("unknown command \"fils\" for \"trovik\"", {"uploaded-files"})),
    Typo("Prefix", {"map"},
         Refused("unknown command \"map\" for \"trovik\"",
                 {"maps", "map-routes", "map-items", "mcp"})),
    Typo("HelpCommand", {"hlep"}, Refused("unknown command \"hlep\" for \"trovik\"", {"help"})),
    Typo("ToolingGroup", {"completion", "zhs"},
         Refused("unknown command \"zhs\" for \"trovik completion\"", {"zsh"})),
    Typo("FarFromEverything", {"zebra"}, Refused("unknown command \"zebra\" for \"trovik\"")),
    Typo("FarFromEverythingInAGroup", {"maps", "qqqq"},
         Refused("unknown command \"qqqq\" for \"trovik maps\"")),
    // The hidden completion request command is never suggested.
    Typo("HiddenRequestCommand", {"__complet", "x"},
         Refused("unknown command \"__complet\" for \"trovik\"")),

    // help with words that name no command: said before the usage, on standard error.
    {.name = "HelpUnknownTopic",
     .args = {"help", "nosuch"},
     .out = Exact(""),
     .err = Prefix("Unknown help topic [`nosuch`]\nUsage:\n  trovik [flags]\n  trovik [command]\n"),
     .files = {kBrokenConfig}},
    {.name = "HelpUnknownTopicInAGroup",
     .args = {"help", "collections", "lst"},
     .out = Exact(""),
     .err = Prefix("Unknown help topic [`collections` `lst`]\nUsage:\n  trovik collections [flags]\n"
                   "  trovik collections [command]\n"),
     .files = {kBrokenConfig}},
    {.name = "HelpKnownTopic",
     .args = {"help", "collections", "items"},
     .out = Prefix("Manage collection items\n\nUsage:\n  trovik collections items [flags]\n"),
     .err = Exact(""),
     .files = {kBrokenConfig}},
};

class Typos : public ::testing::TestWithParam<CommandCase> {};
TEST_P(Typos, Run) { RunCommandCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, Typos, ::testing::ValuesIn(kCases), CaseName());

}  // namespace typos_cases
}  // namespace
}  // namespace trovik::testing
