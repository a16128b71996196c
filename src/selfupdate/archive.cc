/*
 * Reads one named executable out of an in-memory tar.gz or zip archive, with libarchive loaded at
 * run time through a table of its functions. GetLib loads the library on first use and hands the
 * same table to every later call. ExtractRegularFile configures a reader for the format, checks on
 * the first header that a tar.gz really is gzip-compressed, skips entries that are not regular
 * files or are hard links, and collects the first match's bytes under a size cap.
 */
#include "selfupdate/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>

#include "base/dynamic_library.h"
#include "base/error.h"
#include "text/format.h"

namespace trovik::selfupdate {
namespace {

// Every libarchive function the reader calls, listed once so the table below gets one member per
// name.
#define TROVIK_ARCHIVE_FUNCTIONS(X)                                                          \
  X(archive_read_new) X(archive_read_support_filter_gzip) X(archive_read_support_format_tar) \
  X(archive_read_support_format_zip) X(archive_read_open_memory) X(archive_read_next_header) \
  X(archive_read_data) X(archive_read_free) X(archive_error_string) X(archive_filter_code)   \
  X(archive_entry_pathname) X(archive_entry_filetype) X(archive_entry_hardlink)

TROVIK_FUNCTION_TABLE(Lib, TROVIK_ARCHIVE_FUNCTIONS);

const Lib& GetLib() {
  // The static keeps the outcome of the single load attempt, so a failed load throws again on
  // every later call.
  static const Lib lib = Lib::Load("libarchive.so.13", RTLD_NOW);
  if (!lib.error.empty()) throw Error("loading libarchive: " + lib.error);
  return lib;
}

// The reader's last error as "invalid archive: <text>".
Error Invalid(const Lib& lib, struct archive* a) {
  const char* why = lib.archive_error_string(a);
  return Error("invalid archive", Error(why != nullptr ? why : "read error"));
}

std::string_view LastElement(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ExtractRegularFile(std::string_view archive, ArchiveFormat format,
                               std::string_view name, size_t max_bytes) {
  const Lib& lib = GetLib();
  // The deleter frees the reader on every exit, including each throw below.
  std::unique_ptr<struct archive, decltype(lib.archive_read_free)> reader(lib.archive_read_new(),
                                                                          lib.archive_read_free);
  struct archive* a = reader.get();
  if (a == nullptr) throw Error("invalid archive: out of memory");
  if (format == ArchiveFormat::kZip) {
    lib.archive_read_support_format_zip(a);
  } else {
    lib.archive_read_support_filter_gzip(a);
    lib.archive_read_support_format_tar(a);
  }
  if (lib.archive_read_open_memory(a, archive.data(), archive.size()) != ARCHIVE_OK) {
    throw Invalid(lib, a);
  }

  // The compression filter is only known once a header has been read, so the gzip check runs on
  // the first pass only.
  for (bool first = true;; first = false) {
    struct archive_entry* entry = nullptr;
    const int rc = lib.archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) break;
    // Warnings are tolerated; only codes below ARCHIVE_WARN stop the read.
    if (rc < ARCHIVE_WARN) throw Invalid(lib, a);
    // A plain tar would be read as well; a release archive is always gzip-compressed.
    if (first && format == ArchiveFormat::kTarGz &&
        lib.archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP) {
      throw Error("invalid archive: gzip: invalid header");
    }
    const char* path = lib.archive_entry_pathname(entry);
    // Only the last path element is compared: "dist/trovik" matches "trovik", and a path without a
    // slash is compared whole.
    if (path == nullptr || LastElement(path) != name) continue;
    if (lib.archive_entry_filetype(entry) != AE_IFREG || lib.archive_entry_hardlink(entry) != nullptr) {
      continue;  // a directory or link of that name is not the executable
    }

    std::string bytes;
    char buffer[64 * 1024];
    while (true) {
      const la_ssize_t n = lib.archive_read_data(a, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) throw Invalid(lib, a);
      // Written as a subtraction because bytes.size() never exceeds max_bytes: with a limit of 10,
      // 8 bytes held and a chunk of 3, 3 exceeds the 2 left and the read stops.
      if (size_t(n) > max_bytes - bytes.size()) {
        throw Error(text::Sprintf("the %q entry of the release archive is larger than the %s limit",
                                  name, text::FormatByteLimit(max_bytes)));
      }
      bytes.append(buffer, size_t(n));
    }
    return bytes;
  }
  // Reached at the end of the archive when no regular file entry had the name.
  throw Error(text::Sprintf("binary %q not found in the release archive", name));
}

}  // namespace trovik::selfupdate
