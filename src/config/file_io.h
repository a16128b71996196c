// Whole-file reads with error texts in the usual "op path: reason" form.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "base/error.h"

namespace trovik::config {

// A failed file-system call: "open /a/trovik.yaml: permission denied". Code() is the errno
// value, so callers can tell a missing file from an unreadable one.
class FileError : public Error {
 public:
  FileError(std::string_view op, std::string_view path, int code);
  int Code() const noexcept { return code_; }
  bool NotFound() const noexcept;
  TROVIK_ERROR_CLONE(FileError)

 private:
  int code_;
};

// The bytes of the file at path, unchanged. A file longer than max_bytes fails rather than
// filling memory (a configuration path pointing at /dev/zero must not hang the program).
std::string ReadFile(const std::string& path,
                     size_t max_bytes = std::numeric_limits<size_t>::max());

// ReadFile of a regular file only, so that a FIFO, a device or a directory at the path fails
// at once ("read <path>: not a regular file") instead of blocking or never ending. The file is
// opened without waiting for a writer. For files the program finds on its own (configuration,
// caches), where nobody meant to hand it a pipe.
std::string ReadRegularFile(const std::string& path,
                            size_t max_bytes = std::numeric_limits<size_t>::max());

// Standard input read to its end; more than max_bytes fails as ReadFile does.
std::string ReadStdin(size_t max_bytes = std::numeric_limits<size_t>::max());

// Writes data to path: the file is created with mode (less the umask) or truncated, keeping
// the mode it has. Fails with "open <path>: ...", "write <path>: ..." or "close <path>: ...";
// a failed write may leave the file partly written.
void WriteFile(const std::string& path, std::string_view data, mode_t mode);

// Creates the directory dir and every missing parent with mode (less the umask); an existing
// directory is fine. Fails with "mkdir <path>: ..." naming the part that could not be made
// ("not a directory" when a file stands in the way).
void MakeDirectories(const std::string& dir, mode_t mode);

}  // namespace trovik::config
