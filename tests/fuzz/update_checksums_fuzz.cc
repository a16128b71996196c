// Checking a release archive against a checksums.txt: any text either names the archive with
// its digest, names it with another one, or does not name it, and says which; a first line
// with the right digest always passes, whatever follows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "check.h"
#include "selfupdate/selfupdate.h"

namespace {

using trovik::fuzz::Check;

constexpr std::string_view kName = "trovik-cli_linux_amd64.tar.gz";
constexpr std::string_view kArchive = "archive bytes";
// The SHA-256 of kArchive.
constexpr std::string_view kDigest =
    "cc9c340301ad4ba5e54aa24b442ff938d1ed84f7f32c4c5a73773c58af37bd1b";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trovik;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    selfupdate::VerifyChecksum(kArchive, text, kName);
  } catch (const Error& e) {
    const std::string& message = e.message();
    Check(message == "no checksum for " + std::string(kName) + " in checksums.txt" ||
          message.starts_with("checksum mismatch for " + std::string(kName) + ": expected "));
  }
  std::string good = std::string(kDigest) + "  " + std::string(kName) + "\n";
  good += text;
  selfupdate::VerifyChecksum(kArchive, good, kName);  // a refusal escapes and stops the run
  return 0;
}
