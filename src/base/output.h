// Where a run's text goes: the process's standard output or standard error, or a std::ostream
// that a caller keeps (tests, text collected in a string).
//
// Write and Flush need nothing of the C++ stream library, so a command that only prints text
// (--version, shell completion) never sets it up: the first std::ostream of a process builds the
// library's classic locale, a few dozen facets whose code and data lie all over the executable,
// which costs a short command a sixth of its time. Stream() gives a std::ostream on the same
// channel for formatted output, made on first use; text written either way comes out in the
// order it was written.
//
//   Output& out = StdOut();
//   out.Write("trovik 1.2.3\n");
//   out.Stream() << rows << " rows\n";
//   if (!out.Flush()) ...;  // a write failed: errno says why
//
// The process's channels write through C stdio's stdout and stderr, as std::cout and std::cerr
// do: standard error is unbuffered, and each write on it first flushes standard output, so text
// sent to both arrives in the order it was written.
#pragma once

#include <iosfwd>
#include <string_view>

namespace trovik {

class Output {
 public:
  virtual ~Output() = default;

  virtual void Write(std::string_view text) = 0;
  // Sends what is buffered. False once any write on the channel has failed (errno says why).
  virtual bool Flush() = 0;
  // The channel as a std::ostream, for formatted output.
  virtual std::ostream& Stream() = 0;

  Output& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }
  Output& operator<<(char c) {
    Write(std::string_view(&c, 1));
    return *this;
  }
};

// A channel over a stream that outlives it.
class StreamOutput final : public Output {
 public:
  explicit StreamOutput(std::ostream& stream) : stream_(stream) {}

  void Write(std::string_view text) override;
  bool Flush() override;
  std::ostream& Stream() override { return stream_; }

 private:
  std::ostream& stream_;
};

// The process's standard output and standard error.
Output& StdOut();
Output& StdErr();

// A channel that drops everything.
Output& Discard();

}  // namespace trovik
