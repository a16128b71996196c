// trovik skill: the skill archive for Claude Desktop and the embedded guides.
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "config/file_io.h"
#include "skills/skills.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The guides `skill cat` prints, by the name typed; sorted by name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kSkillContentFiles = {{
    {"reference", "trovik-reference.md"},
    {"workflows", "trovik-workflows.md"},
}};

// Joins the names in table order with ", " between them, giving "reference, workflows" for the two
// entries; the error for an unknown `skill cat` name uses it, so a name added to the table shows
// up there with no other change.
std::string SkillContentNames() {
  std::string names;
  for (const auto& [name, file] : kSkillContentFiles) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

// An empty dir_flag means the current working directory. The zip is built in memory before
// anything touches the disk, so a failed build leaves any existing trovik-skill.zip as it was.
// Each failure is rethrown wrapped with the step it came from.
void ExportSkill(const RunState& run, const std::string& dir_flag) {
  std::string dir = dir_flag;
  if (dir.empty()) {
    std::error_code ec;
    // The error_code overload is used so a missing or unreadable working directory becomes this
    // command's Error rather than a filesystem exception.
    dir = std::filesystem::current_path(ec).string();
    if (ec) throw Error("getting working directory", Error(ec.message()));
  }
  std::string zip;
  try {
    zip = skills::BuildZip();
  } catch (const Error& e) {
    throw Error("building skill zip", e);
  }
  // The directory is not created: a mistyped --dir should fail, not scatter folders. The
  // archive replaces whatever has its name (a symbolic link is not written through, a FIFO
  // not opened).
  const std::string file =
      (std::filesystem::path(dir) / "trovik-skill.zip").lexically_normal().string();
  try {
    config::ReplaceFile(file, zip, {.mode = 0644, .open_error_names_path = true});
  } catch (const Error& e) {
    throw Error("writing " + file, e);
  }
  // Reached only when ReplaceFile returned, so the path printed is one that was written.
  run.out() << "Exported skill to " << file << "\n\n"
            << "To install in Claude Desktop:\n"
               "  1. Open Claude Desktop\n"
               "  2. Go to Settings → Customise → Skills\n"
               "  3. Click \"Add Skill\" and select trovik-skill.zip\n"
               "  4. Restart Claude Desktop to activate\n"
               "\n"
               "The zip is timeless — upload it once. New CLI releases pick up updated docs "
               "automatically via `trovik skill cat`.\n";
}

// Finds the file for the typed name by a linear scan of the table. An empty `file` after the scan
// means no entry matched, so no table entry may have an empty file name. For "ref" the error lists
// "reference, workflows".
void CatSkillContent(const RunState& run, const std::string& name) {
  std::string_view file;
  for (const auto& [key, value] : kSkillContentFiles) {
    if (key == name) file = value;
  }
  if (file.empty()) {
    throw Error(text::Sprintf("unknown skill content %q; valid names: %s", name,
                              SkillContentNames()));
  }
  std::string_view content;
  try {
    content = skills::ReadDoc(file);
  } catch (const Error& e) {
    throw Error("reading embedded " + std::string(file), e);
  }
  // write() copies exactly content.size() bytes. The flush and stream check turn a failed write
  // into an Error instead of a silent success.
  run.out().write(content.data(), static_cast<std::streamsize>(content.size()));
  run.out().flush();
  if (!run.out()) throw Error("writing output", Error("write error"));
}

CommandPtr NewSkillExportCmd(RunState& run) {
  // The flag parser keeps only the raw pointer from dir.get(), and the run lambda holds a copy of
  // this shared_ptr, so the string the flag writes into lives as long as the command.
  auto dir = std::make_shared<std::string>();
  auto cmd = std::make_unique<Command>(Command::Spec{
      .use = "export",
      .short_help = "Export a Claude Desktop skill zip to the current directory",
      .long_help =
          "Export a Claude Desktop skill zip to the current directory.\n\n"
          "The zip holds a single timeless SKILL.md that makes Claude fetch the reference, "
          "workflow and setup content from the installed trovik ('trovik skill cat'), so you "
          "need not upload it again for each release.",
      .example = "  # Write trovik-skill.zip here\n  trovik skill export\n\n"
                 "  # Write it to ~/Downloads\n  trovik skill export --dir ~/Downloads",
      .run = [&run, dir](Command&, const std::vector<std::string>&) { ExportSkill(run, *dir); },
  });
  // The empty default is what makes ExportSkill fall back to the working directory.
  cmd->Flags().String("dir", dir.get(), "",
                      "Directory to write trovik-skill.zip (default: current directory)");
  return cmd;
}

CommandPtr NewSkillCatCmd(RunState& run) {
  return std::make_unique<Command>(Command::Spec{
      .use = "cat <name>",
      .short_help = "Print embedded skill content (reference, workflows)",
      .long_help =
          "Print embedded skill content (reference, workflows).\n\n"
          "Prints the markdown documentation built into this trovik. The installed assistant "
          "skill and the CLAUDE.md note fetch their content this way, so it always matches the "
          "installed version.",
      .example = "  # The command reference\n  trovik skill cat reference\n\n"
                 "  # Step-by-step recipes\n  trovik skill cat workflows",
      .args = cmdline::ExactArgs(1),
      .run = [&run](Command&,
                    const std::vector<std::string>& args) { CatSkillContent(run, args[0]); },
      .complete =
          [](Command&, const std::vector<std::string>& args, std::string_view) {
            // File completion is turned off because the one argument is a table name, not a path.
            cmdline::Completions out{.directive = cmdline::kDirectiveNoFileComp};
            // Once a name has been given there is nothing more to offer, matching ExactArgs(1).
            if (!args.empty()) return out;
            for (const auto& [name, file] : kSkillContentFiles) out.candidates.emplace_back(name);
            return out;
          },
  });
}

}  // namespace

// The group has no run of its own; export and cat are added in this order.
CommandPtr NewSkillCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "skill",
      .short_help = "Inspect and export embedded skill files",
  });
  group->AddCommand(NewSkillExportCmd(run));
  group->AddCommand(NewSkillCatCmd(run));
  return group;
}

}  // namespace trovik::cli
