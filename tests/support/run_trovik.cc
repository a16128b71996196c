/*
 * Starts the trovik binary with fork and execve, feeds it standard input and collects standard
 * output and error through non-blocking pipes in one poll loop. The loop runs until both output
 * pipes close or the deadline passes. The child's environment is built only from RunOptions::env
 * plus the test process's sanitizer variables. TempDir makes scratch folders under a canonical
 * temporary root, which TempRoot checks once per process for a trovik configuration reachable from
 * it. ReadFileBytes, Substitute and HowItEnded are small helpers for preparing and reporting such
 * runs.
 */
#include "support/run_trovik.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/directory_config.h"

namespace trovik::testing {
namespace {

// Only the parent's pipe ends get this flag, so an empty or full pipe makes read or write return
// EAGAIN instead of stalling the loop, while the child keeps blocking descriptors.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The configuration file trovik would find from the folder, through trovik's own lookup; ""
// when none.
std::string ConfigurationFoundFrom(const std::string& folder) {
  try {
    // The lookup gets FixedEnv({}) rather than the test process's variables, and it starts from
    // the given folder.
    return config::FindDirectoryConfigWithPath(folder, config::FixedEnv({})).path;
  } catch (const config::DirectoryConfigError& e) {
    return e.Path();  // found, but unreadable: it breaks the runs all the same
  }
}

// The temporary folder with symbolic links resolved, checked once per process (see TempDir).
const std::filesystem::path& TempRoot() {
  // The lambda runs once, on the first call, under the thread-safe initialisation of
  // function-local statics; every later TempDir reuses its result.
  static const std::filesystem::path root = [] {
    std::filesystem::path root =
        std::filesystem::canonical(std::filesystem::temp_directory_path());
    const std::string found = ConfigurationFoundFrom(root.string());
    if (!found.empty()) {
      // _Exit skips stdio flushing, so stdout is flushed by hand to keep its buffered test output
      // ahead of the message.
      std::fflush(stdout);
      std::fprintf(stderr,
                   "the tests cannot run: trovik finds %s from every folder they make in %s; "
                   "remove it, or point TMPDIR at a folder with no trovik.yaml or trovik.yml "
                   "in it or above it\n",
                   found.c_str(), root.c_str());
      // At once: other threads of the test (fake servers) may be running.
      std::_Exit(1);
    }
    return root;
  }();
  return root;
}

}  // namespace

std::map<std::string, std::string> SanitizerEnv() {
  std::map<std::string, std::string> env;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // Only variables that are set in the test process are copied; a set but empty value is kept.
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

RunResult RunTrovik(const RunOptions& options) {
  const std::string binary = options.binary.empty() ? std::string(TROVIK_BINARY) : options.binary;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps these descriptors out of the executed child. dup2 onto 0, 1 and 2 makes copies
  // without the flag, so only the standard streams survive execve.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The strings are built before fork, so the child only calls dup2, chdir, execve and _exit. envp
  // and argv point into env_strings and argv_strings, which must not be resized afterwards.
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : options.env) env_strings.push_back(k + "=" + v);
  for (const auto& [k, v] : SanitizerEnv()) {
    // A variable in options.env wins over the sanitizer variable of the same name.
    if (!options.env.contains(k)) env_strings.push_back(k + "=" + v);
  }
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{binary};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Exit status 126 marks a working directory that could not be entered, and 127 marks a failed
    // execve, for example a missing binary.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  SetNonBlocking(in_pipe[1]);
  SetNonBlocking(out_pipe[0]);
  SetNonBlocking(err_pipe[0]);

  RunResult result;
  bool killed = false;
  size_t written = 0;
  int in_fd = in_pipe[1];
  // With no input, the child sees end of file at once instead of waiting on an open pipe.
  if (options.stdin_data.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  const auto deadline = start + std::chrono::seconds(options.timeout_seconds);
  char buf[65536];
  // while_running is called on each wake until it first returns true, and never after that.
  bool watching = static_cast<bool>(options.while_running);
  // The loop ends when both output pipes reach end of file. That happens once every process
  // holding the write ends has closed them, which is not necessarily when the child exits.
  while (out_open || err_open) {
    if (watching && options.while_running(pid)) watching = false;
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    // The deadline is checked before each poll, so a child that keeps writing is still killed
    // within about one 100 ms wait of its limit.
    if (std::chrono::steady_clock::now() > deadline) {
      killed = kill(pid, SIGKILL) == 0;
      break;
    }
    // The 100 ms timeout wakes the loop for the deadline and while_running even when the child is
    // silent. Every revents starts at 0, so after EINTR no descriptor is handled.
    if (poll(fds, n, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, options.stdin_data.data() + written,
                          options.stdin_data.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Any write error other than EAGAIN, such as the child having closed its input, gives up
        // on the rest of the input by counting it all as written.
        if (w < 0 && errno != EAGAIN) written = options.stdin_data.size();
        if (written >= options.stdin_data.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      // Any ready descriptor other than in_fd is one of the two outputs. A hang-up with no data
      // makes read return 0, which closes that side.
      std::string& sink = fds[i].fd == out_pipe[0] ? result.out : result.err;
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      if (r > 0) {
        sink.append(buf, static_cast<size_t>(r));
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
      }
    }
  }
  // If the loop broke early, at the deadline or on a poll error, the input end may still be open.
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.elapsed = std::chrono::steady_clock::now() - start;
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  // Example: a child killed by SIGKILL (9) gets status 137, and one killed by SIGTERM (15) gets
  // 143.
  if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  // A child that ended on its own just before the kill was not timed out.
  result.timed_out = killed && WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL;
  return result;
}

std::string HowItEnded(const RunResult& result) {
  if (!result.timed_out) return "ended with status " + std::to_string(result.status);
  char seconds[32];
  // Elapsed steady-clock seconds with one decimal; for example, 60.04 s becomes "60.0".
  std::snprintf(seconds, sizeof seconds, "%.1f",
                std::chrono::duration<double>(result.elapsed).count());
  return std::string("was killed after ") + seconds + " s, at its time limit";
}

TempDir::TempDir() {
  // mkdtemp replaces the trailing six Xs in place, so tmpl holds the created path afterwards.
  std::string tmpl = (TempRoot() / "trovik-test-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Resolve symbolic links so paths compare equal to what the child sees as its cwd.
  path_ = std::filesystem::canonical(tmpl).string();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& content) const {
  std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full.parent_path());
  // An existing file at that path is replaced by content.
  std::ofstream(full, std::ios::binary) << content;
  return full.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Substitute(std::string text, const std::map<std::string, std::string>& vars) {
  for (const auto& [from, to] : vars) {
    // An empty key would match at every position, so it is skipped.
    if (from.empty()) continue;
    // Each search resumes after the inserted value, so a value containing its own key is not
    // expanded again: {"{A}": "x{A}"} turns "{A}" into "x{A}" once. Keys apply in map order, so a
    // later key can match text that an earlier value inserted.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

}  // namespace trovik::testing
