#include "mcp/protocol/line_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"

namespace trovik::mcp {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

void StripCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

Error SystemError(std::string_view what) {
  return Error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

LineReader::Status StreamLineReader::Next(std::string& line) {
  if (!std::getline(in_, line)) {
    if (in_.bad()) throw Error("reading input: stream failed");
    return Status::kEnd;
  }
  if (line.size() > max_) {
    line.clear();
    return Status::kTooLong;
  }
  StripCarriageReturn(line);
  return Status::kLine;
}

FdLineReader::FdLineReader(int fd, size_t max_line_bytes) : fd_(fd), max_(max_line_bytes) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw SystemError("creating wake pipe");
  wake_read_ = fds[0];
  wake_write_ = fds[1];
}

FdLineReader::~FdLineReader() {
  close(wake_read_);
  close(wake_write_);
}

void FdLineReader::Wake() {
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing else can fail here worth reporting.
  [[maybe_unused]] ssize_t n = write(wake_write_, &byte, 1);
}

bool FdLineReader::Fill() {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw SystemError("waiting for input");
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(wake_read_, drain, sizeof drain) > 0) {
      }
      woken_ = true;
      return true;
    }
    if (fds[0].revents == 0) continue;
    // Read into the stack and append what came: growing buffer_ by a whole chunk first would
    // zero 64 KB (and fault its pages in) for every line of a few hundred bytes.
    char chunk[kReadChunk];
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    throw SystemError("reading input");
  }
}

LineReader::Status FdLineReader::Next(std::string& line) {
  bool skipping = false;  // inside a line that is over the limit
  for (;;) {
    const size_t newline = buffer_.find('\n', start_);
    if (newline != std::string::npos) {
      const bool too_long = skipping || newline - start_ > max_;
      if (!too_long) line.assign(buffer_, start_, newline - start_);
      start_ = newline + 1;
      if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
      } else if (start_ >= kReadChunk) {
        buffer_.erase(0, start_);
        start_ = 0;
      }
      if (too_long) return Status::kTooLong;
      StripCarriageReturn(line);
      return Status::kLine;
    }
    if (buffer_.size() - start_ > max_) {
      skipping = true;
      buffer_.clear();
      start_ = 0;
    }
    if (eof_) {
      if (skipping) return Status::kTooLong;
      if (start_ < buffer_.size()) {
        // A last line without its "\n" still counts.
        line.assign(buffer_, start_, std::string::npos);
        buffer_.clear();
        start_ = 0;
        StripCarriageReturn(line);
        return Status::kLine;
      }
      return Status::kEnd;
    }
    Fill();
    if (woken_) {
      woken_ = false;
      return Status::kWoken;
    }
  }
}

bool StreamLineWriter::Write(std::string_view line) {
  std::lock_guard lock(mu_);
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.put('\n');
  out_.flush();
  return static_cast<bool>(out_);
}

bool OutputGone(short revents) { return (revents & (POLLERR | POLLHUP)) != 0; }

bool FdLineWriter::Write(std::string_view line) {
  // The line and its "\n" go out together without copying the line first (a tool list is over
  // 100 KB); a pipe may take them in several pieces.
  static const char kNewline = '\n';
  iovec parts[2] = {{const_cast<char*>(line.data()), line.size()},
                    {const_cast<char*>(&kNewline), 1}};
  iovec* next = parts;
  int left = 2;

  std::lock_guard lock(mu_);
  if (failed_) return false;
  while (left > 0) {
    const ssize_t n = writev(fd_, next, left);
    if (n > 0) {
      auto done = static_cast<size_t>(n);
      while (left > 0 && done >= next->iov_len) {
        done -= next->iov_len;
        ++next;
        --left;
      }
      if (left > 0) {
        next->iov_base = static_cast<char*>(next->iov_base) + done;
        next->iov_len -= done;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The client made our output non-blocking; wait until it drains.
      pollfd fd = {fd_, POLLOUT, 0};
      poll(&fd, 1, -1);
      continue;
    }
    failed_ = true;
    return false;
  }
  return true;
}

}  // namespace trovik::mcp
