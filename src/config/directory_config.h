// The directory configuration file (trovik.yaml or trovik.yml): finding, reading and writing it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "config/env.h"

namespace trovik::config {

// The content of a configuration file. Values are kept exactly as written (not trimmed).
struct DirectoryConfig {
  std::string api_key;  // "api_key"
  std::string api_url;  // "api_url"

  bool operator==(const DirectoryConfig&) const = default;
};

// The file names looked for in each directory, the first winning.
inline constexpr std::array<std::string_view, 2> kConfigFileNames = {"trovik.yaml", "trovik.yml"};

// A configuration file that exists but could not be read or parsed. Path() names it (for
// TROVIK_CONFIG, the variable's value), so a caller can show where the problem is.
class DirectoryConfigError : public Error {
 public:
  DirectoryConfigError(std::string_view context, const Error& cause, std::string path)
      : Error(context, cause), path_(std::move(path)) {}
  const std::string& Path() const noexcept { return path_; }
  TROVIK_ERROR_CLONE(DirectoryConfigError)

 private:
  std::string path_;
};

struct FoundDirectoryConfig {
  DirectoryConfig config;  // empty when no file was found
  std::string path;        // the file read; empty when none was found
};

// When TROVIK_CONFIG is set, reads that file (relative to the working directory) and nothing
// else. Otherwise looks for trovik.yaml, then trovik.yml, in start_dir and then in each parent
// up to the root; the first file found wins even when it lacks keys. Finding no file is not an
// error. Throws DirectoryConfigError:
//   "reading TROVIK_CONFIG=<value>: <cause>", "reading <path>: <cause>", "parsing <path>: <cause>".
FoundDirectoryConfig FindDirectoryConfigWithPath(std::string_view start_dir,
                                                 const Env& env = ProcessEnv());

// FindDirectoryConfigWithPath without the path.
DirectoryConfig FindDirectoryConfig(std::string_view start_dir, const Env& env = ProcessEnv());

// Reads the YAML text of a configuration file (its first document). Keys other than api_key and
// api_url are ignored; an empty or null document gives an empty configuration, as does a null
// value for its field. Throws trovik::Error naming the line and column of a syntax or encoding
// error, an alias of no anchor, collections nested over 1000 levels, a document that is not a
// mapping, a value that is not a scalar, or a key given twice, for example
//   "line 2, column 1: did not find expected key (while parsing a block mapping at line 1,
//   column 1)", "line 3, column 1: mapping key "api_key" given twice".
DirectoryConfig ParseDirectoryConfig(std::string_view yaml);

// The YAML text of a configuration: "api_key" then "api_url", each only when not empty,
// quoted only where a plain scalar would not read back as the same text; "{}\n" when both are
// empty. Throws trovik::Error "marshaling dir config: ..." for a value that is not UTF-8.
std::string MarshalDirectoryConfig(const DirectoryConfig& config);

// Writes the configuration to path so that no reader ever sees a partial file and no other
// user can read it: a temporary file "<name>.tmp-XXXXXX" beside it (a ReplacementFile of
// file_io.h), mode 0600, written, synced and renamed over path. On failure the temporary file
// is removed, and so it is when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the run before the
// rename (it holds the API key, under a name .gitignore does not list). Whatever the values
// hold, the file reads back as the same configuration.
void SaveDirectoryConfigToPath(const std::string& path, const DirectoryConfig& config);

// SaveDirectoryConfigToPath of "<dir>/trovik.yaml".
void SaveDirectoryConfig(std::string_view dir, const DirectoryConfig& config);

}  // namespace trovik::config
