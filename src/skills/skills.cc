/*
 * Serves the embedded markdown files, found by exact name with a linear scan. ReadDoc refuses
 * SKILL.md even though it is embedded, and BuildZip packs that text as the single archive entry.
 */
#include "skills/skills.h"

#include "base/error.h"
#include "skills/embedded.h"
#include "skills/zip_writer.h"

namespace trovik::skills {
namespace {

const internal::EmbeddedFile* Find(std::string_view file_name) {
  for (size_t i = 0; i < internal::kEmbeddedFileCount; ++i) {
    if (internal::kEmbeddedFiles[i].name == file_name) return &internal::kEmbeddedFiles[i];
  }
  return nullptr;
}

}  // namespace

std::string_view SkillText() { return Find("SKILL.md")->bytes; }

std::string_view ReadDoc(std::string_view file_name) {
  // SKILL.md is reached through SkillText; only the guides are documents to print.
  const internal::EmbeddedFile* file = file_name == "SKILL.md" ? nullptr : Find(file_name);
  if (file == nullptr) throw Error("open " + std::string(file_name) + ": file does not exist");
  return file->bytes;
}

std::string BuildZip() {
  ZipWriter zip;
  zip.AddEntry(kSkillZipEntry, SkillText());
  // Finish returns the archive and empties the writer; the writer is local, so each call starts
  // fresh.
  return zip.Finish();
}

}  // namespace trovik::skills
