// Runs the built `trovik` binary as a child process for end-to-end tests: a given argv,
// environment (nothing inherited unless asked, sanitizer settings aside), working directory
// and standard input; returns what it wrote and its exit status. Scratch directories for such
// runs come from TempDir.
//
//   const RunResult r = RunTrovik({.args = {"doctor"}, .cwd = dir.path(), .timeout_seconds = 300});
//   EXPECT_EQ(r.status, 0) << "trovik " << HowItEnded(r) << ":\n" << r.err;
//
// Failure texts: HowItEnded gives "ended with status 1", or "was killed after 300.2 s, at its
// time limit" when the runner killed the child.
#pragma once

#include <sys/types.h>

#include <chrono>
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
  // Set when the runner killed the child (SIGKILL: status 137) for outliving
  // RunOptions::timeout_seconds, so that a failure text can tell that from a failed run.
  bool timed_out = false;
  std::chrono::steady_clock::duration elapsed{};  // from the start until the child ended
};

// The child gets `env` and, unless `env` sets them, the sanitizer settings of the test process
// (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS), so a sanitizer build checks the child alike.
RunResult RunTrovik(const RunOptions& options);

// How a run ended, for failure texts: "ended with status N", or "was killed after 300.2 s, at
// its time limit" when the runner killed it.
std::string HowItEnded(const RunResult& result);

// Those sanitizer settings of the test process that are set.
std::map<std::string, std::string> SanitizerEnv();

// A scratch directory removed when the object is destroyed, made in the system's temporary
// folder (TMPDIR, else /tmp). trovik looks for its configuration from the working directory up
// to `/`, so a trovik.yaml or trovik.yml in that folder or above it (left by a `config init`
// tried there) would reach every run in a scratch directory and quietly change what the tests
// see. The first TempDir of a process checks for one and, when it finds one, stops the process
// at once (exit status 1) with the message
//   "the tests cannot run: trovik finds <file> from every folder they make in <root>; remove it,
//   or point TMPDIR at a folder with no trovik.yaml or trovik.yml in it or above it"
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
