// End-to-end checks of a command's help: its short text and use line, and the exact set of its
// local flags, each with its type word and help text (the layer pads the columns; these checks
// do not depend on the padding).
//
//   const HelpCase kHelp[] = {
//       {.args = {"screens", "get"}, .use = "trovik screens get <id> [flags]",
//        .short_help = "Get a screen by ID", .flags = {}},
//       {.args = {"screens", "sections", "get"}, .use = "...",
//        .short_help = "Get a story section by ID",
//        .flags = {{"--screen-id string", "Screen ID (required)"}}},
//   };
//   TEST_P(Help, Run) { RunHelpCase(GetParam()); }
//
// Each flag is written as the help shows it: "--name string", "--position int", "--hide"
// (a switch has no type word). "-h, --help" is left out of `flags`; every other local flag the
// help lists must be in it, and no flag may be missing.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace trovik::testing {

struct HelpCase {
  std::vector<std::string> args;  // the command path, without "--help"
  std::string use;                // the usage line, "trovik screens get <id> [flags]"
  std::string short_help;         // the first line of the help
  std::vector<std::pair<std::string, std::string>> flags;  // {"--name string", "help text"}
  std::vector<std::string> contains;  // further texts the help holds (commands, examples)
};

inline void PrintTo(const HelpCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

struct HelpCaseName {
  std::string operator()(const ::testing::TestParamInfo<HelpCase>& info) const;
};

// Runs `trovik <args> --help` (no account needed) and checks the case.
void RunHelpCase(const HelpCase& c);

// The local flags of a help text: {"--name string", "help"} in the order shown, "-h, --help"
// left out.
std::vector<std::pair<std::string, std::string>> LocalFlagLines(const std::string& help);

}  // namespace trovik::testing
