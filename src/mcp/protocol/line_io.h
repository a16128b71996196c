// Newline-delimited message input and output for the MCP server.
//
// LineReader hands out one line at a time (without its "\n", a trailing "\r" removed); an
// over-long line is skipped and reported once, so one bad message cannot exhaust memory.
// LineWriter writes one whole line at a time under a mutex, so concurrent responses never
// interleave. OutputGone tells, from a poll() of the output descriptor, that its reader has
// gone before anything is written:
//
//   pollfd output = {out_fd, 0, 0};  // no events: poll reports errors and hang-ups regardless
//   if (poll(&output, 1, -1) == 1 && OutputGone(output.revents)) ...
#pragma once

#include <cstddef>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace trovik::mcp {

class LineReader {
 public:
  enum class Status {
    kLine,     // `line` holds the next line
    kTooLong,  // a line longer than the limit was skipped
    kEnd,      // end of input
    kWoken,    // Wake() was called
  };
  virtual ~LineReader() = default;
  // Throws trovik::Error when reading fails.
  virtual Status Next(std::string& line) = 0;
  // Makes a Next that is waiting for input return kWoken (once). Safe from any thread.
  virtual void Wake() {}
};

class LineWriter {
 public:
  virtual ~LineWriter() = default;
  // Writes `line` and a "\n" as one unit and flushes. False when the output failed.
  virtual bool Write(std::string_view line) = 0;
};

// Reads lines from a stream. Wake has no effect: a stream read cannot be interrupted.
class StreamLineReader : public LineReader {
 public:
  StreamLineReader(std::istream& in, size_t max_line_bytes) : in_(in), max_(max_line_bytes) {}
  Status Next(std::string& line) override;

 private:
  std::istream& in_;
  size_t max_;
};

// Reads lines from a file descriptor with poll, so Wake can interrupt a wait for input.
class FdLineReader : public LineReader {
 public:
  // Throws trovik::Error when the wake pipe cannot be made.
  FdLineReader(int fd, size_t max_line_bytes);
  ~FdLineReader() override;
  FdLineReader(const FdLineReader&) = delete;
  FdLineReader& operator=(const FdLineReader&) = delete;

  Status Next(std::string& line) override;
  void Wake() override;

 private:
  // Fills buffer_ with more input; false at end of input.
  bool Fill();

  int fd_;
  size_t max_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::string buffer_;
  size_t start_ = 0;  // first unread byte of buffer_
  bool eof_ = false;
  bool woken_ = false;
};

class StreamLineWriter : public LineWriter {
 public:
  explicit StreamLineWriter(std::ostream& out) : out_(out) {}
  bool Write(std::string_view line) override;

 private:
  std::mutex mu_;
  std::ostream& out_;
};

// Whether poll's `revents` for an output descriptor say that nothing written to it can be read
// any more: POLLERR for a pipe whose reading end is closed, POLLHUP for a socket shut in both
// directions (a peer that only stopped writing still reads) or a terminal hung up.
bool OutputGone(short revents);

class FdLineWriter : public LineWriter {
 public:
  explicit FdLineWriter(int fd) : fd_(fd) {}
  bool Write(std::string_view line) override;

 private:
  std::mutex mu_;
  int fd_;
  bool failed_ = false;
};

}  // namespace trovik::mcp
