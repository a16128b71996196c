/*
 * Builds tar.gz, tar and zip archives in memory with libarchive's writer, and serves them with
 * their checksum files from a FakePlatform made without its store. Build chooses the format and
 * filter for the container, then streams each entry's header and bytes through Append into one
 * std::string. The three public builders only pick the container. ReleaseServer lays a release out
 * as /releases/latest.txt and /releases/v<version>/{checksums.txt, archive}, each registered as a
 * GET reply. Targets reads back the requests the fake recorded.
 */
#include "support/release_server.h"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <stdexcept>

#include "base/sha256.h"

namespace trovik::testing {
namespace {

// Which container Build writes: tar with a gzip filter, plain tar, or zip.
enum class Container { kTarGz, kTar, kZip };

// archive_write_data returns a byte count or a negative error, so it is mapped to the
// ARCHIVE_OK/ARCHIVE_FATAL status that Build checks for every other call too.
int Write(struct archive* a, const void* data, size_t size) {
  return archive_write_data(a, data, size) < 0 ? ARCHIVE_FATAL : ARCHIVE_OK;
}

// Appends what the archive writer gives to the std::string behind `out`: an archive costs its
// own size, where a fixed buffer would cost its whole size in every test process that builds
// one (several are built when the tests are registered).
la_ssize_t Append(struct archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  // Returning the full size reports every byte as taken, because std::string::append either takes
  // them all or throws.
  return static_cast<la_ssize_t>(size);
}

std::string Build(const std::vector<ArchiveEntry>& entries, Container container) {
  struct archive* a = archive_write_new();
  if (container == Container::kZip) {
    archive_write_set_format_zip(a);
  } else {
    // Restricted pax writes ustar headers and adds pax extended headers only for what ustar cannot
    // hold, such as long paths.
    archive_write_set_format_pax_restricted(a);
    if (container == Container::kTarGz) archive_write_add_filter_gzip(a);
  }
  std::string out;
  archive_write_set_bytes_in_last_block(a, 1);  // no padding after the end, as in memory
  // There are no open or close callbacks, so Append is the only sink and `out` is its client data;
  // out lives on the stack until after archive_write_free.
  if (archive_write_open(a, &out, nullptr, Append, nullptr) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(a));
  }
  for (const ArchiveEntry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case ArchiveEntry::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        // Only kFile entries get a size. Directories and links are written with size 0, so no data
        // follows their headers.
        archive_entry_set_size(entry, la_int64_t(e.content.size()));
        break;
      case ArchiveEntry::kDir:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case ArchiveEntry::kSymlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case ArchiveEntry::kHardlink:
        // A hard link is typed as a regular file with a hardlink target and no size, so a reader
        // sees an entry named path that points at content.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
    }
    if (archive_write_header(a, entry) != ARCHIVE_OK) {
      throw std::runtime_error(archive_error_string(a));
    }
    // Empty files skip the data write, because their header alone declares size 0.
    if (e.kind == ArchiveEntry::kFile && !e.content.empty() &&
        Write(a, e.content.data(), e.content.size()) != ARCHIVE_OK) {
      throw std::runtime_error(archive_error_string(a));
    }
    archive_entry_free(entry);
  }
  // Closing flushes the gzip trailer and the archive's end blocks through Append; out is complete
  // only after this call.
  if (archive_write_close(a) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
  archive_write_free(a);
  return out;
}

}  // namespace

std::string BuildTarGz(const std::vector<ArchiveEntry>& entries) {
  return Build(entries, Container::kTarGz);
}
std::string BuildTar(const std::vector<ArchiveEntry>& entries) {
  return Build(entries, Container::kTar);
}
std::string BuildZip(const std::vector<ArchiveEntry>& entries) {
  return Build(entries, Container::kZip);
}

std::string ChecksumLine(const std::string& data, const std::string& name) {
  // Hash and name are separated by two spaces, as in the sha256sum text format. For example, name
  // "a.tar.gz" gives the 64 hex digits, two spaces, "a.tar.gz" and a newline.
  return Sha256Hex(data) + "  " + name + "\n";
}

std::vector<std::string> UpdateTempFiles(const std::string& folder) {
  std::vector<std::string> out;
  // Only the direct entries of folder are listed, not those in subfolders. A missing folder makes
  // directory_iterator throw filesystem_error.
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".trovik-update-")) out.push_back(name);
  }
  return out;
}

// store = false leaves only the replies registered through On, so nothing that was not served is
// answered from a generic store.
ReleaseServer::ReleaseServer() : fake_(FakePlatform::Options{.store = false}) {}

void ReleaseServer::Serve(const std::string& path, std::string body) {
  // Every body goes out as application/octet-stream, including text files such as latest.txt and
  // checksums.txt.
  fake_.On("GET", path, {Reply::Text(200, std::move(body), "application/octet-stream")});
}

void ReleaseServer::SetLatest(std::string text) {
  Serve("/releases/latest.txt", std::move(text));
}

void ReleaseServer::AddRelease(const std::string& version, const std::string& archive_name,
                               const std::string& archive, const std::string* checksums) {
  // Example: version "0.10.51" gives /releases/v0.10.51/checksums.txt and
  // /releases/v0.10.51/<archive_name>.
  const std::string folder = "/releases/v" + version;
  Serve(folder + "/checksums.txt",
        checksums != nullptr ? *checksums : ChecksumLine(archive, archive_name));
  Serve(folder + "/" + archive_name, archive);
}

std::vector<std::string> ReleaseServer::Targets() const {
  std::vector<std::string> out;
  // Method and target are joined by one space, in the order Requests returns them.
  for (const RecordedRequest& r : fake_.Requests()) out.push_back(r.method + " " + r.target);
  return out;
}

}  // namespace trovik::testing
