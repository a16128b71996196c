// The files embedded from src/skills/docs; the build generates their definition (see
// embed_docs.cmake). Read them through skills.h.
#pragma once

#include <cstddef>
#include <string_view>

namespace trovik::skills::internal {

struct EmbeddedFile {
  std::string_view name;   // the file name in src/skills/docs
  std::string_view bytes;  // its content, unchanged
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

}  // namespace trovik::skills::internal
