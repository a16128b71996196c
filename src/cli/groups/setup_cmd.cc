// trovik setup claude: installs the skill file where Claude Code looks for skills.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "config/file_io.h"
#include "skills/skills.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The skill's place under the home directory.
constexpr std::string_view kClaudeSkillDir = ".claude/skills/trovik";

// Writes SKILL.md below home and says where. The file only points at `trovik skill cat`, so
// writing it again gives the same file and nothing needs asking.
void InstallClaudeSkill(const RunState& run) {
  const std::string home = run.env()("HOME");
  if (home.empty()) throw Error("resolving home directory", Error("$HOME is not defined"));

  const std::string dir = (std::filesystem::path(home) / kClaudeSkillDir).lexically_normal();
  try {
    config::MakeDirectories(dir, 0755);
  } catch (const Error& e) {
    throw Error("creating " + dir, e);
  }
  const std::string file = (std::filesystem::path(dir) / "SKILL.md").string();
  try {
    // Replaced, not rewritten: a link planted at the name is not written through, a FIFO not
    // opened.
    config::ReplaceFile(file, skills::SkillText(), {.mode = 0644, .open_error_names_path = true});
  } catch (const Error& e) {
    throw Error("writing " + file, e);
  }
  run.out() << "Installed " << file << "\n\n"
            << "Claude Code will auto-load this skill the next time you mention TROVIK.\n";
}

CommandPtr NewSetupClaudeCmd(RunState& run) {
  return std::make_unique<Command>(Command::Spec{
      .use = "claude",
      .short_help = "Install the TROVIK skill into Claude Code",
      .long_help =
          "Install the TROVIK skill into Claude Code.\n\n"
          "Writes ~/.claude/skills/trovik/SKILL.md (under your home directory), where Claude "
          "Code finds it whenever you mention your TROVIK content. The file is a timeless "
          "pointer to 'trovik skill cat', so it never needs updating when trovik is updated; "
          "running this again overwrites it with the same content.\n\n"
          "For Claude Desktop, run 'trovik skill export' and install the zip in Claude "
          "Desktop's settings under Customise → Skills.",
      .run = [&run](Command&, const std::vector<std::string>&) { InstallClaudeSkill(run); },
  });
}

}  // namespace

CommandPtr NewSetupCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "setup",
      .short_help = "Interactive setup wizard",
      .example = "  # Install the TROVIK skill into Claude Code\n  trovik setup claude",
  });
  group->AddCommand(NewSetupClaudeCmd(run));
  return group;
}

}  // namespace trovik::cli
