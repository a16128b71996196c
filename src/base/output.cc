#include "base/output.h"

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <optional>
#include <ostream>

namespace trovik {
namespace {

// A C stdio stream, with the std::ostream over it made on first use (the same kind of stream
// buffer as std::cout's, so both kinds of writes share stdio's buffer).
class StdioOutput final : public Output {
 public:
  // `flush_first`: a channel flushed before each write on this one.
  StdioOutput(FILE* file, StdioOutput* flush_first) : file_(file), flush_first_(flush_first) {}

  void Write(std::string_view text) override {
    if (flush_first_ != nullptr) flush_first_->Flush();
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file_);
  }

  bool Flush() override { return std::fflush(file_) == 0 && std::ferror(file_) == 0; }

  std::ostream& Stream() override {
    if (!stream_) {
      buffer_.emplace(file_);
      stream_.emplace(&*buffer_);
      if (flush_first_ != nullptr) {
        stream_->tie(&flush_first_->Stream());
        stream_->setf(std::ios::unitbuf);
      }
    }
    return *stream_;
  }

 private:
  FILE* file_;
  StdioOutput* flush_first_;
  std::optional<__gnu_cxx::stdio_sync_filebuf<char>> buffer_;
  std::optional<std::ostream> stream_;
};

class DiscardOutput final : public Output {
 public:
  void Write(std::string_view) override {}
  bool Flush() override { return true; }
  std::ostream& Stream() override {
    if (!stream_) stream_.emplace(nullptr);
    return *stream_;
  }

 private:
  std::optional<std::ostream> stream_;
};

StdioOutput& ProcessOut() {
  // Never destroyed: something may still write while static objects are torn down at exit
  // (stdio flushes its buffers by itself then).
  static StdioOutput* const out = new StdioOutput(stdout, nullptr);
  return *out;
}

}  // namespace

void StreamOutput::Write(std::string_view text) {
  stream_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool StreamOutput::Flush() { return static_cast<bool>(stream_.flush()); }

Output& StdOut() { return ProcessOut(); }

Output& StdErr() {
  static StdioOutput* const err = new StdioOutput(stderr, &ProcessOut());
  return *err;
}

Output& Discard() {
  static DiscardOutput* const discard = new DiscardOutput;
  return *discard;
}

}  // namespace trovik
