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
#include <mutex>

#include "base/errno_text.h"
#include "base/signal_action.h"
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

// The removal of temporary files on signals (see file_io.h). Each uncommitted ReplacementFile
// holds a slot with its path; the handler reads nothing but the slots. A slot goes
//   kFree -> kFilling (claimed by a writer, path being copied) -> kReady
//         -> kRemoving (a remover unlinks the path) -> kRemoved,
// and from kReady or kRemoved back to kFree when its writer is done. A remover claims the slot
// before it reads the path, and the writer waits while it is kRemoving, so a path is never
// read while another writer rewrites it. Only another thread's signal in the instant between
// a file's creation and its slot's claim misses it (the creating thread's own waits).
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// More than the program ever writes at once (the MCP server has five workers).
constexpr size_t kCleanupSlots = 16;

enum SlotState : int { kFree, kFilling, kReady, kRemoving, kRemoved };

struct CleanupSlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

// Zero bytes until a file is written: nothing to set up at start.
constinit CleanupSlot g_cleanup_slots[kCleanupSlots];

// Unlinks the path of every slot that holds one, each once, and waits out a slot another
// thread is filling or unlinking (a copy or an unlink away from done), so that every file with
// a slot is gone when this returns. Async-signal-safe. The cleanup signals must be blocked in the
// calling thread (the handler's mask does it), else a handler run on top of it could wait for
// a slot this very call holds; a writer fills its slot with them blocked too.
void UnlinkClaimedPaths() noexcept {
  for (CleanupSlot& slot : g_cleanup_slots) {
    for (;;) {
      int state = slot.state.load(std::memory_order_acquire);
      if (state == kFilling || state == kRemoving) continue;
      if (state != kReady) break;
      if (slot.state.compare_exchange_strong(state, kRemoving, std::memory_order_acquire)) {
        ::unlink(slot.path);
        slot.state.store(kRemoved, std::memory_order_release);
        break;
      }
    }
  }
}

// The cleanup signals in a set.
sigset_t CleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : kCleanupSignals) sigaddset(&set, signo);
  return set;
}

extern "C" void RemoveTempFilesAndRaise(int signo) {
  const int saved_errno = errno;
  UnlinkClaimedPaths();
  // SA_RESETHAND put the default action back. The signal stays blocked while this handler
  // runs, so raising it again ends the process, as it would have, once the handler returns.
  ::raise(signo);
  errno = saved_errno;
}

// Copies path into a free slot; returns its index, or -1 when every slot is taken or the path
// cannot fit (no file of such a name can be created anyway).
int ClaimCleanupSlot(const std::string& path) noexcept {
  if (path.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < kCleanupSlots; ++i) {
    CleanupSlot& slot = g_cleanup_slots[i];
    int state = kFree;
    if (!slot.state.compare_exchange_strong(state, kFilling, std::memory_order_acquire)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kReady, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

// Frees a slot once its file is renamed or removed, after any remover has finished with it.
void ReleaseCleanupSlot(int index) noexcept {
  CleanupSlot& slot = g_cleanup_slots[index];
  int state = slot.state.load(std::memory_order_acquire);
  for (;;) {
    if (state == kRemoving) {
      state = slot.state.load(std::memory_order_acquire);
      continue;
    }
    if (slot.state.compare_exchange_weak(state, kFree, std::memory_order_release)) return;
  }
}

// The handlers' installation, counted over the files that use them (a file from its creation
// until its slot is freed): installed for the first, the previous actions restored after the
// last. Only under the mutex.
struct CleanupHandlers {
  std::mutex mutex;
  size_t files = 0;
  struct sigaction previous[std::size(kCleanupSignals)] = {};
  bool installed[std::size(kCleanupSignals)] = {};
};
constinit CleanupHandlers g_cleanup_handlers;

// Installs the handler for the signals whose action is the default one: an ignored signal
// stays ignored, and one the program handles itself keeps its handler (and no cleanup).
void UseCleanupHandlers() {
  CleanupHandlers& h = g_cleanup_handlers;
  std::lock_guard lock(h.mutex);
  if (h.files++ > 0) return;
  struct sigaction action {};
  action.sa_handler = RemoveTempFilesAndRaise;
  action.sa_flags = SA_RESETHAND;
  // Another cleanup signal waits until this one has removed the files and ended the process.
  action.sa_mask = CleanupSignalSet();
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    struct sigaction current {};
    h.installed[i] = ::sigaction(kCleanupSignals[i], nullptr, &current) == 0 &&
                     HasHandler(current, SIG_DFL) &&
                     ::sigaction(kCleanupSignals[i], &action, &h.previous[i]) == 0;
  }
}

// Restores the previous actions after the last file that used the handlers, where the handler
// is still this one (a handler the program installed meanwhile stays).
void StopUsingCleanupHandlers() noexcept {
  CleanupHandlers& h = g_cleanup_handlers;
  std::lock_guard lock(h.mutex);
  if (--h.files > 0) return;
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    if (!h.installed[i]) continue;
    h.installed[i] = false;
    struct sigaction current {};
    if (::sigaction(kCleanupSignals[i], nullptr, &current) == 0 &&
        HasHandler(current, RemoveTempFilesAndRaise)) {
      ::sigaction(kCleanupSignals[i], &h.previous[i], nullptr);
    }
  }
}

// Blocks the cleanup signals in this thread for its lifetime, so that one arriving while a
// file is created and given its slot waits, then finds the file there.
class BlockedCleanupSignals {
 public:
  BlockedCleanupSignals() {
    const sigset_t set = CleanupSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockedCleanupSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedCleanupSignals(const BlockedCleanupSignals&) = delete;
  BlockedCleanupSignals& operator=(const BlockedCleanupSignals&) = delete;

 private:
  sigset_t previous_;
};

std::function<void(const std::string&)>& BeforeCommitHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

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

void RemovePendingTempFiles() noexcept {
  const sigset_t set = CleanupSignalSet();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &set, &previous);
  UnlinkClaimedPaths();
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void SetBeforeCommitHook(std::function<void(const std::string& temp_path)> hook) {
  BeforeCommitHook() = std::move(hook);
}

ReplacementFile::ReplacementFile(std::string path, Options options)
    : path_(std::move(path)), sync_(options.sync) {
  const size_t slash = path_.rfind('/');
  const std::string folder_part = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string prefix =
      folder_part + (options.temp_prefix.empty()
                         ? path_.substr(folder_part.size()) + ".tmp-"
                         : options.temp_prefix);

  // The handlers come first, so that another thread's signal after the file's creation finds
  // them; this thread's waits until the file has its slot.
  const BlockedCleanupSignals blocked;
  UseCleanupHandlers();
  fd_ = CreateExclusive(prefix, options.mode, temp_path_);
  if (fd_ < 0) {
    const int code = errno;
    StopUsingCleanupHandlers();
    throw FileError("open", options.open_error_names_path ? path_ : prefix + "*", code);
  }
  cleanup_slot_ = ClaimCleanupSlot(temp_path_);
  // Every slot taken: the file is still written, only without its removal on signals.
  if (cleanup_slot_ < 0) StopUsingCleanupHandlers();
  if (options.exact_mode && ::fchmod(fd_, options.mode) != 0) {
    const int code = errno;
    ::close(fd_);
    ::unlink(temp_path_.c_str());
    FreeCleanupSlot();
    throw FileError("chmod", temp_path_, code);
  }
}

ReplacementFile::~ReplacementFile() {
  if (!committed_) {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(temp_path_.c_str());
  }
  // Only now: a signal up to here still removes the file.
  FreeCleanupSlot();
}

void ReplacementFile::FreeCleanupSlot() noexcept {
  if (cleanup_slot_ < 0) return;
  ReleaseCleanupSlot(cleanup_slot_);
  cleanup_slot_ = -1;
  StopUsingCleanupHandlers();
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
  if (const auto& hook = BeforeCommitHook()) hook(temp_path_);
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    throw FileError("rename", temp_path_ + " " + path_, errno);
  }
  committed_ = true;
  FreeCleanupSlot();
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
