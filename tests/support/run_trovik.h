// Runs the built `trovik` binary as a child process for end-to-end tests: a given argv,
// environment (nothing inherited unless asked, sanitizer settings aside), working directory
// and standard input; returns what it wrote and its exit status.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace trovik::testing {

// trovik_seams, built beside the tests: trovik with region detection and the release base URL
// pointed at local servers (see support/trovik_seams_main.cc).
inline const std::string kSeams = TROVIK_BUILD_DIR "/tests/trovik_seams";
// trovik_seams built as a development version, which `update` refuses to replace and whose
// version the doctor does not look up; it reports DevVersion() (support/versions.h).
inline const std::string kSeamsDev = TROVIK_BUILD_DIR "/tests/trovik_seams_dev";

struct RunOptions {
  std::vector<std::string> args;            // without the program name
  std::map<std::string, std::string> env;   // the child's whole environment
  std::string cwd;                          // working directory ("" = the test's own)
  std::string stdin_data;                   // fed to standard input, then closed
  std::string binary;                       // "" = the trovik built with the tests
  int timeout_seconds = 60;                 // the child is killed after this long
  // Called with the child's pid whenever the runner wakes (at least every 100 ms) until it
  // returns true: a test sends a signal once the child has reached the state it waits for.
  std::function<bool(pid_t)> while_running;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status; 128+N when killed by signal N
};

// The child gets `env` and, unless `env` sets them, the sanitizer settings of the test process
// (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS), so a sanitizer build checks the child alike.
RunResult RunTrovik(const RunOptions& options);

// Those sanitizer settings of the test process that are set.
std::map<std::string, std::string> SanitizerEnv();

// A scratch directory removed when the object is destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file below the directory (parents created); returns its full path.
  std::string WriteFile(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// text with every occurrence of each key of vars replaced by its value ("{API}" -> a URL).
std::string Substitute(std::string text, const std::map<std::string, std::string>& vars);

}  // namespace trovik::testing
