// The command reference must keep up with the program: every command and every flag of the
// real command tree appears in the guide, in the section that documents the command.
//
// Sections are found by their headings: a heading "trovik <words>" documents that command and
// everything below it unless a deeper heading takes over ("## trovik collections", then
// "### trovik collections items" for the items sub-group). A command must be named in full
// ("trovik collections items add") in its section, and each of its own flags must appear
// there as "--flag" (with "-x" for a short name). The root's flags belong in the section
// headed "Global flags".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/root.h"
#include "cli/state.h"
#include "cmdline/command.h"
#include "config/env.h"
#include "skills/skills.h"

namespace trovik {
namespace {

using cmdline::Command;

struct Section {
  std::string heading;  // without the #s and back quotes
  int level = 0;
  std::string text;     // the heading line and everything up to the next heading of its level
};

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t start = s.find_first_not_of(" \t");
  return start == std::string::npos ? "" : s.substr(start);
}

// The sections of a markdown text; headings inside fenced code do not count.
std::vector<Section> Sections(std::string_view doc) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(doc)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::vector<std::pair<size_t, Section>> starts;  // line index, section
  bool fenced = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (fenced || line.empty() || line[0] != '#') continue;
    const size_t level = line.find_first_not_of('#');
    if (level == std::string::npos || line[level] != ' ') continue;
    std::string heading;
    for (char c : line.substr(level)) {
      if (c != '`') heading += c;
    }
    starts.push_back({i, Section{.heading = Trim(heading), .level = static_cast<int>(level)}});
  }
  std::vector<Section> sections;
  for (size_t s = 0; s < starts.size(); ++s) {
    Section section = starts[s].second;
    size_t end = lines.size();
    for (size_t t = s + 1; t < starts.size(); ++t) {
      if (starts[t].second.level <= section.level) {
        end = starts[t].first;
        break;
      }
    }
    for (size_t i = starts[s].first; i < end; ++i) section.text += lines[i] + "\n";
    sections.push_back(std::move(section));
  }
  return sections;
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_';
}

// Whether text holds needle as a whole token: no word character right before or after it.
bool HasToken(std::string_view text, std::string_view needle) {
  for (size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    const bool start_ok = at == 0 || !IsWordChar(text[at - 1]) || needle[0] == '-';
    const size_t end = at + needle.size();
    const bool end_ok = end == text.size() || !IsWordChar(text[end]);
    // "--x" must not be the tail of "---x"; "-r" must not be the tail of "--r".
    const bool dash_ok = needle[0] != '-' || at == 0 || text[at - 1] != '-';
    if (start_ok && end_ok && dash_ok) return true;
  }
  return false;
}

// The words of a command's path below the root ("collections items add").
std::string PathBelowRoot(const Command& command) {
  std::string path = command.CommandPath();
  const size_t space = path.find(' ');
  return space == std::string::npos ? "" : path.substr(space + 1);
}

// The section documenting the path: the heading "trovik <prefix>" with the longest prefix of
// the path's words. Null when none.
const Section* SectionOf(const std::vector<Section>& sections, const std::string& path) {
  const Section* best = nullptr;
  size_t best_length = 0;
  for (const Section& s : sections) {
    if (s.heading.rfind("trovik ", 0) != 0) continue;
    // The heading's command words: up to the first character that cannot be in one.
    std::string words = s.heading.substr(7);
    size_t end = 0;
    while (end < words.size() && (IsWordChar(words[end]) || words[end] == ' ')) ++end;
    words = Trim(words.substr(0, end));
    const bool prefix =
        path == words || (path.size() > words.size() && path.rfind(words + " ", 0) == 0);
    if (prefix && words.size() > best_length) {
      best = &s;
      best_length = words.size();
    }
  }
  return best;
}

void Walk(Command& command, std::vector<Command*>& out) {
  out.push_back(&command);
  for (const auto& child : command.Commands()) {  // builds lazily made groups
    if (!child->Hidden()) Walk(*child, out);
  }
}

std::vector<std::string> Undocumented(std::string_view guide) {
  std::ostringstream out, err;
  cli::RunState run(out, err, config::FixedEnv({}));
  std::unique_ptr<Command> root = cli::NewRootCmd(run);
  // The default flags (--help, --version) appear once a command has run.
  root->Execute({"--version"}, run.output(), run.errors());
  std::vector<Command*> commands;
  Walk(*root, commands);

  const std::vector<Section> sections = Sections(guide);
  const Section* global = nullptr;
  for (const Section& s : sections) {
    if (s.heading == "Global flags") global = &s;
  }

  std::vector<std::string> missing;
  for (Command* command : commands) {
    const std::string path = PathBelowRoot(*command);
    const Section* section = path.empty() ? global : SectionOf(sections, path);
    if (section == nullptr) {
      missing.push_back(path.empty() ? "a \"Global flags\" section"
                                     : "a section headed \"trovik " + path + "\" or above");
      continue;
    }
    if (!path.empty() && !HasToken(section->text, "trovik " + path)) {
      missing.push_back("\"trovik " + path + "\" in section \"" + section->heading + "\"");
    }
    for (const std::string& alias : command->Aliases()) {
      if (!HasToken(section->text, "`" + alias + "`")) {
        missing.push_back("alias `" + alias + "` of \"trovik " + path + "\"");
      }
    }
    for (const cmdline::Flag* flag : command->LocalFlags()) {
      if (flag->hidden() || flag->name() == "help") continue;
      const std::string where = " of \"trovik " + path + "\" in section \"" + section->heading + "\"";
      if (!HasToken(section->text, "--" + flag->name())) {
        missing.push_back("--" + flag->name() + where);
      }
      if (flag->shorthand() != 0 && !HasToken(section->text, std::string("-") + flag->shorthand())) {
        missing.push_back(std::string("-") + flag->shorthand() + where);
      }
    }
  }
  return missing;
}

TEST(ReferenceGuide, DocumentsEveryCommandAndFlag) {
  const std::vector<std::string> missing = Undocumented(skills::ReadDoc("trovik-reference.md"));
  std::string list;
  for (const std::string& m : missing) list += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << "the reference guide lacks" << list;
}

// The check itself: a guide that forgets things is caught.
TEST(ReferenceGuide, TheCheckCatchesGaps) {
  const std::string guide =
      "# Guide\n\n## Global flags\n\n--lang --json\n\n"
      "## trovik collections\n\n`trovik collections list` takes --page.\n\n"
      "```\n## trovik setup\n```\n"
      "## trovik skill\n\n`trovik skill export --dir-x`, `trovik skill cat`.\n";
  const std::vector<std::string> missing = Undocumented(guide);
  auto has = [&](std::string_view text) {
    for (const std::string& m : missing) {
      if (m.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("--quiet of \"trovik \""));      // a global flag
  EXPECT_TRUE(has("-r of \"trovik \""));           // a short name
  EXPECT_FALSE(has("--lang of"));
  EXPECT_TRUE(has("--per-page of \"trovik collections list\""));
  EXPECT_FALSE(has("--page of \"trovik collections list\""));
  EXPECT_TRUE(has("\"trovik collections get\" in section \"trovik collections\""));
  EXPECT_TRUE(has("a section headed \"trovik setup\""));  // a heading in code does not count
  EXPECT_TRUE(has("--dir of \"trovik skill export\""));   // "--dir-x" is another flag
  EXPECT_FALSE(has("\"trovik skill cat\" in"));
}

}  // namespace
}  // namespace trovik
