// The trovik.yaml reader: any input is read or refused with an error (never a crash or a hang,
// whatever its nesting, aliases or encoding), and what it reads, written back by the writer,
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "check.h"
#include "config/directory_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using trovik::config::DirectoryConfig;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DirectoryConfig config;
  try {
    config = trovik::config::ParseDirectoryConfig(text);
  } catch (const trovik::Error&) {
    return 0;
  }
  std::string written;
  try {
    written = trovik::config::MarshalDirectoryConfig(config);
  } catch (const trovik::Error&) {
    return 0;  // a value the writer refuses (not UTF-8)
  }
  const DirectoryConfig again = trovik::config::ParseDirectoryConfig(written);
  trovik::fuzz::Check(again.api_key == config.api_key && again.api_url == config.api_url);
  return 0;
}
