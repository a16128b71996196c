#include "config/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "base/errno_text.h"
#include "text/format.h"

namespace trovik::config {
namespace {

Error TooLarge(std::string_view path, size_t max_bytes) {
  return Error("read " + std::string(path) + ": larger than the limit of " +
               text::FormatByteLimit(max_bytes));
}

// Reads fd to its end straight into the string, which grows as the data comes: from one byte
// more than `expected` (the size the file had when it was opened, so that its end shows in
// the first read; 0 when not known), else from 4 KiB.
std::string ReadAll(int fd, std::string_view path, size_t max_bytes, size_t expected = 0) {
  // Reading one byte past the limit tells a file that is too long.
  const size_t most = max_bytes == std::numeric_limits<size_t>::max() ? max_bytes : max_bytes + 1;
  std::string data;
  data.resize(std::min(expected > 0 ? expected + 1 : 4096, most));
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(std::min(std::max<size_t>(data.size(), 2048) * 2, most));
    ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("read", path, errno);
    }
    if (n == 0) {
      data.resize(used);
      return data;
    }
    used += static_cast<size_t>(n);
    if (used > max_bytes) throw TooLarge(path, max_bytes);
  }
}

}  // namespace

FileError::FileError(std::string_view op, std::string_view path, int code)
    : Error(std::string(op) + " " + std::string(path) + ": " + ErrnoText(code)), code_(code) {}

bool FileError::NotFound() const noexcept { return code_ == ENOENT; }

namespace {

// Refuses anything but a regular file, and one already larger than the limit (without reading
// a byte of it), then makes reads wait again. Returns the file's size.
size_t CheckRegular(int fd, const std::string& path, size_t max_bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError("stat", path, errno);
  if (S_ISDIR(st.st_mode)) throw FileError("read", path, EISDIR);
  if (!S_ISREG(st.st_mode)) throw Error("read " + path + ": not a regular file");
  if (static_cast<uintmax_t>(st.st_size) > max_bytes) throw TooLarge(path, max_bytes);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return static_cast<size_t>(st.st_size);
}

std::string ReadPath(const std::string& path, size_t max_bytes, bool regular_only) {
  int fd;
  do {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError("open", path, errno);
  try {
    const size_t size = regular_only ? CheckRegular(fd, path, max_bytes) : 0;
    std::string data = ReadAll(fd, path, max_bytes, size);
    ::close(fd);
    return data;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace

std::string ReadFile(const std::string& path, size_t max_bytes) {
  return ReadPath(path, max_bytes, false);
}

std::string ReadRegularFile(const std::string& path, size_t max_bytes) {
  return ReadPath(path, max_bytes, true);
}

std::string ReadStdin(size_t max_bytes) { return ReadAll(STDIN_FILENO, "/dev/stdin", max_bytes); }

namespace {

// Opens path, again when a signal interrupted the open. Throws "open <path>: ...".
int OpenFile(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError("open", path, errno);
  return fd;
}

// Writes all of data to fd, resuming after an interrupted or short write (a pipe, a full
// disk that took part of it, a signal). Throws "write <path>: ...".
void WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("write", path, errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// Closes fd; an interrupted close has closed it all the same. Throws "close <path>: ...".
void CloseFile(int fd, const std::string& path) {
  if (::close(fd) != 0 && errno != EINTR) throw FileError("close", path, errno);
}

// Writes data to the open fd and closes it; fd is closed whatever happens.
void WriteAndClose(int fd, std::string_view data, const std::string& path) {
  try {
    WriteAll(fd, data, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  CloseFile(fd, path);
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view data, mode_t mode) {
  const Error not_regular("open " + path + ": not a regular file");
  int fd;
  try {
    // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a reader forever (with
    // none, the open fails with ENXIO at once).
    fd = OpenFile(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK, mode);
  } catch (const FileError& e) {
    if (e.Code() == ENXIO) throw not_regular;
    throw;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    throw FileError("stat", path, code);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw not_regular;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  WriteAndClose(fd, data, path);
}

void CreateNewFile(const std::string& path, std::string_view data, mode_t mode) {
  const int fd = OpenFile(path, O_WRONLY | O_CREAT | O_EXCL, mode);
  try {
    WriteAndClose(fd, data, path);
  } catch (...) {
    // The file is this call's own: half of it would only stand in the way of a second try.
    ::unlink(path.c_str());
    throw;
  }
}

namespace {

// Creates a new file named prefix plus six random letters and digits, exclusively: an existing
// entry of that name (a link planted there included) is never opened. Returns the descriptor
// and sets `created`, or -1 with errno set.
int CreateExclusive(const std::string& prefix, mode_t mode, std::string& created) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (unsigned attempt = 0;; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
      // No entropy yet (early boot): the names need only differ, O_EXCL keeps them safe.
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      uint64_t mix = uint64_t(now.tv_nsec) ^ uint64_t(now.tv_sec) << 30 ^ uint64_t(::getpid()) << 12 ^
                     attempt;
      for (unsigned char& c : random) {
        c = static_cast<unsigned char>(mix);
        mix = mix >> 8 | mix << 56;
      }
    }
    std::string name = prefix;
    for (unsigned char c : random) name += kLetters[c % kLetters.size()];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      created = std::move(name);
      return fd;
    }
    if ((errno != EEXIST && errno != EINTR) || attempt >= 100) return -1;
  }
}

// The signals whose arrival removes a temporary file being written (see SignalCleanup).
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler needs, prepared before it is installed: it may read nothing else.
char g_cleanup_path[PATH_MAX];
struct sigaction g_previous_actions[std::size(kCleanupSignals)];
bool g_installed[std::size(kCleanupSignals)];
std::atomic<bool> g_cleanup_in_use{false};

extern "C" void RemoveTempFileAndRaise(int signo) {
  const int saved_errno = errno;
  ::unlink(g_cleanup_path);
  // SA_RESETHAND put the default action back. The signal stays blocked while this handler
  // runs, so raising it again ends the process, as it would have, once the handler returns.
  ::raise(signo);
  errno = saved_errno;
}

// Blocks the cleanup signals in this thread for its lifetime, so that one arriving between the
// file's creation and the handler's installation waits, then finds the handler.
class BlockedCleanupSignals {
 public:
  BlockedCleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signo : kCleanupSignals) sigaddset(&set, signo);
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockedCleanupSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedCleanupSignals(const BlockedCleanupSignals&) = delete;
  BlockedCleanupSignals& operator=(const BlockedCleanupSignals&) = delete;

 private:
  sigset_t previous_;
};

// The folder of a path ("." for a bare name).
std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes a folder's entries (a rename) to disk; a folder that cannot be flushed is left as
// the file system keeps it.
void SyncDir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Installs the handler for the signals whose action is the default one: an ignored signal
// stays ignored, and one the program handles itself keeps its handler (and no cleanup).
class ReplacementFile::SignalCleanup {
 public:
  explicit SignalCleanup(const std::string& temp_path) {
    if (temp_path.size() >= sizeof g_cleanup_path) return;  // no such file could be created
    if (g_cleanup_in_use.exchange(true)) {
      throw Error("only one file at a time can be removed on signals");
    }
    std::memcpy(g_cleanup_path, temp_path.c_str(), temp_path.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemoveTempFileAndRaise;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      struct sigaction current {};
      g_installed[i] = ::sigaction(kCleanupSignals[i], nullptr, &current) == 0 &&
                       !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL &&
                       ::sigaction(kCleanupSignals[i], &action, &g_previous_actions[i]) == 0;
    }
    armed_ = true;
  }

  ~SignalCleanup() {
    if (!armed_) return;
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      if (g_installed[i]) ::sigaction(kCleanupSignals[i], &g_previous_actions[i], nullptr);
      g_installed[i] = false;
    }
    g_cleanup_path[0] = '\0';
    g_cleanup_in_use = false;
  }

  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

 private:
  bool armed_ = false;
};

ReplacementFile::ReplacementFile(std::string path, Options options)
    : path_(std::move(path)), sync_(options.sync) {
  const size_t slash = path_.rfind('/');
  const std::string folder_part = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string prefix =
      folder_part + (options.temp_prefix.empty()
                         ? path_.substr(folder_part.size()) + ".tmp-"
                         : options.temp_prefix);

  std::optional<BlockedCleanupSignals> blocked;
  if (options.remove_on_signals) blocked.emplace();
  fd_ = CreateExclusive(prefix, options.mode, temp_path_);
  if (fd_ < 0) {
    throw FileError("open", options.open_error_names_path ? path_ : prefix + "*", errno);
  }
  try {
    if (options.exact_mode && ::fchmod(fd_, options.mode) != 0) {
      throw FileError("chmod", temp_path_, errno);
    }
    if (options.remove_on_signals) signal_cleanup_ = std::make_unique<SignalCleanup>(temp_path_);
  } catch (...) {
    ::close(fd_);
    ::unlink(temp_path_.c_str());
    throw;
  }
}

ReplacementFile::~ReplacementFile() {
  if (!committed_) {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(temp_path_.c_str());
  }
  // Only now: a signal up to here still removes the file.
  signal_cleanup_.reset();
}

void ReplacementFile::Write(std::string_view data) { WriteAll(fd_, data, temp_path_); }

void ReplacementFile::Close() {
  if (fd_ < 0) return;
  if (sync_ && ::fsync(fd_) != 0) throw FileError("sync", temp_path_, errno);
  const int fd = fd_;
  fd_ = -1;
  CloseFile(fd, temp_path_);
}

void ReplacementFile::Commit() {
  Close();
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    throw FileError("rename", temp_path_ + " " + path_, errno);
  }
  committed_ = true;
  signal_cleanup_.reset();
  if (sync_) SyncDir(DirOf(path_));
}

void ReplaceFile(const std::string& path, std::string_view data,
                 const ReplacementFile::Options& options) {
  ReplacementFile file(path, options);
  file.Write(data);
  file.Commit();
}

void MakeDirectories(const std::string& dir, mode_t mode) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw FileError("mkdir", dir, ENOTDIR);
  }
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeDirectories(dir.substr(0, slash), mode);
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) throw FileError("mkdir", dir, errno);
}

}  // namespace trovik::config
