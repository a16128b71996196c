// Argument preprocessing over any list of words (the input split at NUL bytes): never fails but
// with its own two messages, keeps every word it does not expand, and never reads a value that
// was not written "@path" or "@-".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "check.h"
#include "cli/args.h"

namespace {

using trovik::fuzz::Check;

trovik::cli::Args Words(std::string_view text) {
  trovik::cli::Args words;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      words.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trovik;
  const cli::Args words = Words(std::string_view(reinterpret_cast<const char*>(data), size));

  size_t dropped = 0;
  const cli::Args kept =
      cli::StripEmptyIntIDArgs(words, [&](std::string_view name) {
        Check(name == "media-item-id" || name.ends_with("-media-item-id"));
        ++dropped;
      });
  Check(kept.size() + dropped <= words.size() && kept.size() + 2 * dropped >= words.size());

  size_t reads = 0;
  try {
    const cli::Args expanded = cli::ExpandAtPathArgs(
        kept, cli::IsAtPathFlag, [&](const std::string& path) -> std::string {
          ++reads;
          if (path.size() % 3 == 0) throw Error("no such file");
          return "<" + path + ">";
        });
    Check(expanded.size() == kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      // Only values that started with "@" change.
      if (expanded[i] != kept[i]) Check(kept[i].find('@') != std::string::npos);
    }
  } catch (const Error& e) {
    const std::string_view message = e.message();
    Check(message.starts_with("only one flag can read from stdin (@-)") ||
          (message.starts_with("--") && reads > 0));
  }
  return 0;
}
