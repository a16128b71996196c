// A child process with pipes on its standard input, output and error, for tests that drive a
// program the way a client would. Every wait is bounded by a generous guard so a hang fails
// the test instead of stalling the suite.
//
//   ChildProcess server({TROVIK_BINARY, "mcp", "serve"}, dir.path(), {{"HOME", home}});
//   ChildProcess job(argv, dir.path(), env, {SIGINT});  // started as a shell's background job
//   server.Write(request);
//   server.StdinQueued() == 0;              // all of it read by now
//   server.CloseStdin();                    // the end of input
//   server.CloseStdout();                   // and the client no longer reads: a vanished one
//   server.CloseStderr();                   // nor its standard error: a crashed one
//   server.Signal(SIGTERM);
//   server.AwaitSignalTaken(SIGTERM);       // handled (or ignored) by now, not pending
//   std::optional<int> status = server.Wait(std::chrono::seconds(10));
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace trovik::mcp::testing {

class ChildProcess {
 public:
  static constexpr std::chrono::seconds kGuard{60};

  // Starts `argv[0]` (searched in PATH) in `cwd` (empty: the current directory), with `env` as
  // its whole environment (unset: this process's), and with every signal at its default action
  // and none blocked, as a host starts a server (this process ignores SIGPIPE, which a child
  // would otherwise inherit), except the signals `ignored`, which it starts with ignored, as a
  // shell starts its background jobs or `trap '' INT; exec ...` does.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::string& cwd = "",
                        const std::optional<std::map<std::string, std::string>>& env = {},
                        const std::vector<int>& ignored = {}) {
    signal(SIGPIPE, SIG_IGN);  // a child that died early must fail the test, not kill it
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // A signal left out of the default set keeps this process's action in the child: ignored
    // here for the moment of the spawn.
    std::vector<struct sigaction> previous(ignored.size());
    for (size_t i = 0; i < ignored.size(); ++i) {
      sigdelset(&all, ignored[i]);
      struct sigaction ignore = {};
      ignore.sa_handler = SIG_IGN;
      sigaction(ignored[i], &ignore, &previous[i]);
    }
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> entries;
    std::vector<char*> envp;
    if (env) {
      for (const auto& [name, value] : *env) entries.push_back(name + "=" + value);
      for (std::string& e : entries) envp.push_back(e.data());
      envp.push_back(nullptr);
    }
    if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(),
                     env ? envp.data() : environ) != 0) {
      pid_ = -1;
    }
    for (size_t i = 0; i < ignored.size(); ++i) sigaction(ignored[i], &previous[i], nullptr);
    // (Through syscall: this C library's header for it is not ready for C++.)
    if (pid_ > 0) pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    stdin_ = in[1];
    out_.fd = out[0];
    err_.fd = err[0];
  }

  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseStdin();
    CloseStdout();
    CloseStderr();
    if (pidfd_ >= 0) close(pidfd_);
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  bool Write(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = write(stdin_, data.data(), data.size());
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  void CloseStdin() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
  }

  // Closes the reading end of the child's standard output: its writes fail from now on, and
  // nothing more of it is read here.
  void CloseStdout() {
    if (out_.fd >= 0) close(out_.fd);
    out_.fd = -1;
  }

  // The same for standard error: its writes fail too (a host that crashed closes all three).
  void CloseStderr() {
    if (err_.fd >= 0) close(err_.fd);
    err_.fd = -1;
  }

  // The next whole line of standard output (without its "\n"), however long and however many
  // reads it takes; std::nullopt at the end of the output or when the guard runs out. Output
  // that ends without a "\n" is no line: it stays in the buffer (see Unread).
  std::optional<std::string> ReadStdoutLine() { return ReadLine(out_); }
  // The same for standard error, where a last line without its "\n" still counts.
  std::optional<std::string> ReadStderrLine() {
    std::optional<std::string> line = ReadLine(err_);
    if (!line && err_.ended && !err_.buffer.empty()) line.emplace().swap(err_.buffer);
    return line;
  }

  // Standard output received but not handed out as a line (a line cut short).
  const std::string& Unread() const { return out_.buffer; }

  // The bytes written to standard input that the child has not read yet (0 once it has taken
  // all), and those of standard output waiting in the pipe, not yet read here; std::nullopt
  // when the pipe is closed here or cannot tell.
  std::optional<size_t> StdinQueued() const { return Queued(stdin_); }
  std::optional<size_t> StdoutQueued() const { return Queued(out_.fd); }
  // How many bytes the pipe of standard output holds (0 when it cannot tell): a line longer
  // than that, left unread, keeps the child's write waiting.
  size_t StdoutCapacity() const {
    const int bytes = out_.fd >= 0 ? fcntl(out_.fd, F_GETPIPE_SZ) : -1;
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
  }

  // Everything left on standard output until it ends.
  std::vector<std::string> ReadStdoutLines() {
    std::vector<std::string> lines;
    while (auto line = ReadStdoutLine()) lines.push_back(*line);
    return lines;
  }

  std::string ReadAllStderr() {
    std::string all;
    while (auto line = ReadStderrLine()) all += *line + "\n";
    return all;
  }

  void Signal(int signo) { kill(pid_, signo); }

  // True once `signo`, sent to the process, is no longer pending: its handler has begun (or the
  // signal was ignored, or ended the process); false when it is still pending after the guard.
  // A second signal sent after this finds whatever the first one's handler put in place.
  bool AwaitSignalTaken(int signo) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    for (;;) {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      std::string line;
      bool pending = false;
      while (std::getline(status, line)) {
        // The signals pending for the whole process, as a mask in hexadecimal.
        if (line.rfind("ShdPnd:", 0) == 0) {
          pending = (std::stoull(line.substr(7), nullptr, 16) >> (signo - 1)) & 1;
        }
      }
      if (!pending) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The wait status, or std::nullopt when the process is still running after `limit`. Woken by
  // the process's end itself where the system gives a process descriptor.
  std::optional<int> Wait(std::chrono::milliseconds limit = kGuard) {
    if (status_) return status_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        status_ = status;
        return status_;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      if (pidfd_ >= 0) {
        pollfd p = {pidfd_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
      } else {
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
      }
    }
  }

 private:
  // One output of the child and what has been read from it.
  struct Stream {
    int fd = -1;
    std::string buffer;  // read but not yet handed out
    size_t scanned = 0;  // bytes of buffer known to hold no "\n"
    bool ended = false;
  };

  // FIONREAD tells the bytes in a pipe from either of its ends.
  static std::optional<size_t> Queued(int fd) {
    int bytes = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &bytes) != 0 || bytes < 0) return std::nullopt;
    return static_cast<size_t>(bytes);
  }

  static std::optional<std::string> ReadLine(Stream& s) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    for (;;) {
      const size_t newline = s.buffer.find('\n', s.scanned);
      if (newline != std::string::npos) {
        std::string line = s.buffer.substr(0, newline);
        s.buffer.erase(0, newline + 1);
        s.scanned = 0;
        return line;
      }
      s.scanned = s.buffer.size();
      if (s.ended || s.fd < 0) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p = {s.fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      const ssize_t n = read(s.fd, chunk, sizeof chunk);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        s.ended = true;
        continue;
      }
      s.buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int pidfd_ = -1;  // -1 where the system gives none: Wait polls
  int stdin_ = -1;
  Stream out_;
  Stream err_;
  std::optional<int> status_;
};

}  // namespace trovik::mcp::testing
