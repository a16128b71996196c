// The assistant texts carried in the executable, and the skill archive built from them.
//
// Three markdown files are embedded at build time from src/skills/docs: the skill file
// SKILL.md, and the two guides that `trovik skill cat` prints (the command reference and the
// task workflows). SKILL.md only points the assistant at `trovik skill cat`, so an installed
// copy stays right as the program is updated: the guides travel with each release.
//
//   std::string_view guide = skills::ReadDoc("trovik-reference.md");
//   std::string zip = skills::BuildZip();   // one entry, kSkillZipEntry, identical every run
//
// Failure texts: ReadDoc "open <name>: file does not exist"; BuildZip those of ZipWriter
// ("creating zip entry %s: ...", "writing zip entry %s: ...", "closing zip: ...").
#pragma once

#include <string>
#include <string_view>

namespace trovik::skills {

// The name of the one entry of the skill archive.
inline constexpr std::string_view kSkillZipEntry = "trovik/SKILL.md";

// The text of SKILL.md, byte for byte.
std::string_view SkillText();

// One of the embedded guides by file name ("trovik-reference.md", "trovik-workflows.md");
// throws trovik::Error when no such file is embedded.
std::string_view ReadDoc(std::string_view file_name);

// The skill archive: a zip holding SKILL.md as kSkillZipEntry, deflated, without date, time or
// extra fields. The same bytes on every run.
std::string BuildZip();

}  // namespace trovik::skills
