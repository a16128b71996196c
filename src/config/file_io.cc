#include "config/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/errno_text.h"
#include "text/format.h"

namespace trovik::config {
namespace {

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
    if (used > max_bytes) {
      throw Error("read " + std::string(path) + ": larger than the limit of " +
                  text::FormatByteLimit(max_bytes));
    }
  }
}

}  // namespace

FileError::FileError(std::string_view op, std::string_view path, int code)
    : Error(std::string(op) + " " + std::string(path) + ": " + ErrnoText(code)), code_(code) {}

bool FileError::NotFound() const noexcept { return code_ == ENOENT; }

namespace {

// Refuses anything but a regular file, then makes reads wait again. Returns the file's size.
size_t CheckRegular(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError("stat", path, errno);
  if (S_ISDIR(st.st_mode)) throw FileError("read", path, EISDIR);
  if (!S_ISREG(st.st_mode)) throw Error("read " + path + ": not a regular file");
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
    const size_t size = regular_only ? CheckRegular(fd, path) : 0;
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

void WriteFile(const std::string& path, std::string_view data, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError("open", path, errno);
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      throw FileError("write", path, code);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0 && errno != EINTR) throw FileError("close", path, errno);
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
