/*
 * Runs end-to-end help checks: RunHelpCase starts the program with --help in a fresh temporary
 * home and working folder, checks the status, standard error and opening lines, then compares,
 * both ways, the pairs LocalFlagLines cuts from the Flags section against the case. HelpCaseName
 * names each case after its command path.
 */
#include "support/help_check.h"

#include <cctype>

#include "support/run_trovik.h"

namespace trovik::testing {

// Capitalises the start of each letter-or-digit run in every argument and drops the other
// characters, so {"screens", "sections", "get"} gives ScreensSectionsGet and "screen-id" gives
// ScreenId; no arguments give Root.
std::string HelpCaseName::operator()(const ::testing::TestParamInfo<HelpCase>& info) const {
  std::string name;
  for (const std::string& arg : info.param.args) {
    bool upper = true;
    for (char ch : arg) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) {
        upper = true;
        continue;
      }
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      upper = false;
    }
  }
  return name.empty() ? "Root" : name;
}

std::vector<std::pair<std::string, std::string>> LocalFlagLines(const std::string& help) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string start = "\nFlags:\n";
  size_t at = help.find(start);
  if (at == std::string::npos) return out;
  at += start.size();
  // The section ends at its first empty line or at the end of the text; lines without "--" are
  // skipped.
  while (at < help.size() && help[at] != '\n') {
    size_t end = help.find('\n', at);
    if (end == std::string::npos) end = help.size();
    std::string line = help.substr(at, end - at);
    at = end + 1;
    size_t flag = line.find("--");
    if (flag == std::string::npos) continue;
    // The flag and its type word end where the padding (two spaces or more) starts.
    size_t gap = line.find("  ", flag);
    // For "  -s, --screen-id string   Screen ID (required)" the name is "--screen-id string" and
    // the text is "Screen ID (required)"; with no padding the text stays empty.
    std::string name = line.substr(flag, gap == std::string::npos ? std::string::npos : gap - flag);
    std::string text;
    if (gap != std::string::npos) {
      size_t h = line.find_first_not_of(' ', gap);
      if (h != std::string::npos) text = line.substr(h);
    }
    // Because the name starts at "--", the line "-h, --help" yields "--help" here.
    if (name == "--help") continue;
    out.emplace_back(std::move(name), std::move(text));
  }
  return out;
}

void RunHelpCase(const HelpCase& c) {
  TempDir dir;
  dir.WriteFile("home/.keep", "");
  dir.WriteFile("work/.keep", "");
  // HOME and the working folder point into the fresh temporary folder, so each run starts from the
  // same empty state.
  RunOptions run{.args = c.args,
                 .env = {{"HOME", dir.path() + "/home"}, {"PATH", "/usr/bin:/bin"}},
                 .cwd = dir.path() + "/work"};
  run.args.push_back("--help");
  const RunResult r = RunTrovik(run);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with(c.short_help + "\n\nUsage:\n  " + c.use + "\n"))
      << "the help does not start with the short text and use line:\n"
      << r.out;

  auto got = LocalFlagLines(r.out);
  // Compared as sets, name by name, so a failure names the flag at fault.
  for (const auto& [flag, text] : c.flags) {
    bool found = false;
    for (const auto& [got_flag, got_text] : got) {
      if (got_flag != flag) continue;
      found = true;
      EXPECT_EQ(got_text, text) << "help text of " << flag;
    }
    EXPECT_TRUE(found) << "missing flag " << flag << " in:\n" << r.out;
  }
  // The reverse pass catches flags that the help shows but the case does not list.
  for (const auto& [got_flag, got_text] : got) {
    bool expected = false;
    for (const auto& [flag, text] : c.flags) expected = expected || flag == got_flag;
    EXPECT_TRUE(expected) << "unexpected flag " << got_flag;
  }
  for (const std::string& text : c.contains) {
    EXPECT_NE(r.out.find(text), std::string::npos) << "the help lacks:\n"
                                                   << text << "\n--- got:\n"
                                                   << r.out;
  }
}

}  // namespace trovik::testing
