// Whole-file reads and writes with error texts in the usual "op path: reason" form.
//
// Files the program writes (trovik.yaml, the skill archive and SKILL.md, completion caches, a
// new executable) go through ReplacementFile: the bytes are written to a new file beside the
// target and renamed over it, so a reader never sees half a file, and whatever stood at the
// name (a symbolic link, a FIFO) is replaced, never followed or opened:
//
//   ReplaceFile(dir + "/trovik-skill.zip", zip, {.mode = 0644});
//   ReplaceFile(cache_path, json, {.mode = 0644, .sync = false});  // a cache need not be durable
//
//   ReplacementFile out(path, {.mode = 0755, .exact_mode = true, .temp_prefix = ".new-"});
//   out.Write(bytes);
//   out.Commit();  // until here, destroying `out` removes the temporary file
//
// Nor does a run ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT before the rename leave the
// temporary file (which may hold an API key, or many megabytes of cache): while any
// ReplacementFile is uncommitted, those signals remove every such file of the process, then end
// it as they would have (a parent sees it killed by the same signal). A signal that is ignored
// stays ignored, and one the program handles itself (the MCP server's SIGINT and SIGTERM)
// keeps its handler; such a program removes the files itself wherever it ends without its
// writers (the MCP server does, before its abrupt end and on a second signal):
//
//   RemovePendingTempFiles();  // async-signal-safe
//   std::_Exit(0);
//
// The handlers are installed when the first file of the moment is created and the previous
// actions restored when the last is committed or destroyed (where no other handler has been
// installed meanwhile), so a run that writes nothing makes no signal call. Up to 16 files,
// from any threads, hold a slot for their removal at once; a 17th is still written, only
// without the removal on signals: the removal is a tidy-up that never fails a write. Left
// behind, then, only by SIGKILL, a crash, such a 17th file, or another thread's signal in the
// instant between a file's creation and the claim of its slot (the creating thread's own
// signals wait for it).
//
// Failures are FileError: "open <dir>/<name>.tmp-*: ...", "chmod <tmp>: ...",
// "write <tmp>: ...", "sync <tmp>: ...", "close <tmp>: ...", "rename <tmp> <path>: ...".
//
// The same writer's two other forms, for a file that is added to rather than replaced
// (.gitignore) and one that must not replace anything (CLAUDE.md):
//
//   AppendToFile(dir + "/.gitignore", "trovik.yaml\n", 0644);
//   CreateNewFile(dir + "/CLAUDE.md", text, 0644);  // FileError with Code() EEXIST if taken
//
// Every form writes all the bytes, resuming after an interrupted or short write. Their
// failures are FileError: "open <path>: ...", "write <path>: ...", "close <path>: ...", and
// Error "open <path>: not a regular file" for an append to a FIFO, a device or the like.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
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

// Appends data to the file at path, which is created with mode (less the umask) when missing.
// Never through a symbolic link: a link at path fails with FileError "open <path>: too many
// levels of symbolic links" (Code() ELOOP), whether or not it points anywhere. Anything but a
// regular file fails without waiting ("open <path>: not a regular file"). A failed write may
// leave part of data appended.
void AppendToFile(const std::string& path, std::string_view data, mode_t mode);

// Creates the file at path with mode (less the umask) and writes data to it. Whatever already
// has that name, a symbolic link included (even one pointing nowhere), is left alone and fails
// with FileError "open <path>: file exists" (Code() EEXIST). A failed write removes the new
// file again.
void CreateNewFile(const std::string& path, std::string_view data, mode_t mode);

// A file that takes the place of `path` only when committed (see the top of this file).
class ReplacementFile {
 public:
  struct Options {
    mode_t mode = 0644;
    // true: the file gets exactly `mode` (0600 for credentials, whatever the umask); false:
    // `mode` less the umask, as a file newly created there would get.
    bool exact_mode = false;
    // The temporary file's name before its random part; empty: "<name of path>.tmp-".
    std::string temp_prefix;
    // A failure to create the temporary file names `path` ("open <path>: ...") instead of the
    // temporary file's pattern.
    bool open_error_names_path = false;
    // false: neither the file nor its folder is flushed to disk, for a file that can be made
    // again (a completion cache). A reader still never sees half of it; only a crash of the
    // machine may leave the old file or an empty one.
    bool sync = true;
  };

  // Creates the temporary file exclusively in the folder of path and gives it a slot for its
  // removal on signals (see the top of this file).
  ReplacementFile(std::string path, Options options);
  // Unless committed: closes and removes the temporary file. Either way its slot is freed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const std::string& temp_path() const noexcept { return temp_path_; }

  void Write(std::string_view data);
  // Flushes the temporary file to disk (unless options.sync is false) and closes it; Commit
  // does this when it was not done.
  void Close();
  // Renames the temporary file over path, then flushes the folder unless options.sync is false
  // (a failure of that last flush is not reported: the file is whole either way).
  void Commit();

 private:
  // Frees the file's slot and, after the last file, restores the signals' previous actions.
  void FreeCleanupSlot() noexcept;

  std::string path_;
  std::string temp_path_;
  int fd_ = -1;
  bool sync_ = true;
  bool committed_ = false;
  int cleanup_slot_ = -1;  // the file's place among those removed on signals; -1: none
};

// Replaces the file at path with data through a ReplacementFile.
void ReplaceFile(const std::string& path, std::string_view data,
                 const ReplacementFile::Options& options);

// Removes at once every temporary file of a ReplacementFile not yet committed or destroyed, in
// any thread, for a process about to end with _Exit while a writer may be mid-write (their
// destructors will not run). Async-signal-safe. The writers' later steps then fail or find
// nothing to remove; call it only on the way out.
void RemovePendingTempFiles() noexcept;

// Test seam: called by Commit with the temporary file's path once it is written and closed,
// just before the rename, in the committing thread, so that a test can hold a write there and
// signal the process. Set before anything runs; none by default.
void SetBeforeCommitHook(std::function<void(const std::string& temp_path)> hook);

// Creates the directory dir and every missing parent with mode (less the umask); an existing
// directory is fine. Fails with "mkdir <path>: ..." naming the part that could not be made
// ("not a directory" when a file stands in the way).
void MakeDirectories(const std::string& dir, mode_t mode);

}  // namespace trovik::config
