// Reading the executable out of a release archive: any bytes, as a gzip-compressed tar or a
// zip, either give the first regular entry named "trovik" (never more than the cap) or fail
// with one of the reader's own errors. The first byte picks the format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "check.h"
#include "selfupdate/archive.h"

namespace {

using trovik::fuzz::Check;

constexpr size_t kMaxBytes = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trovik;
  if (size == 0) return 0;
  const auto format = (data[0] & 1) != 0 ? selfupdate::ArchiveFormat::kZip
                                         : selfupdate::ArchiveFormat::kTarGz;
  const std::string_view archive(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const std::string bytes = selfupdate::ExtractRegularFile(archive, format, "trovik", kMaxBytes);
    Check(bytes.size() <= kMaxBytes);
  } catch (const Error& e) {
    const std::string& message = e.message();
    Check(message.starts_with("invalid archive: ") ||
          message == "binary \"trovik\" not found in the release archive" ||
          message == "the \"trovik\" entry of the release archive is larger than the 64 KiB limit");
  }
  return 0;
}
