// A fake release server for the self-update and doctor tests, and the archives it serves.
//
// The server is a FakePlatform without its generic store, so only the files put on it answer
// (anything else is a 404), and every request is recorded:
//
//   ReleaseServer releases;
//   releases.SetLatest("v0.10.51\n");
//   const std::string archive = BuildTarGz({{.path = "dist/trovik", .content = "new"}});
//   releases.AddRelease("0.10.51", "trovik-cli_linux_amd64.tar.gz", archive);
//   ... run trovik update --base-url releases.base_url() ...
//   releases.Targets() == {"GET /releases/latest.txt", "GET /releases/v0.10.51/checksums.txt", ...}
//
// Archives are built in memory with libarchive's writer, including the awkward entries a
// release must never be taken from (directories, symbolic and hard links named trovik).
#pragma once

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace trovik::testing {

struct ArchiveEntry {
  enum Kind { kFile, kDir, kSymlink, kHardlink };
  std::string path;
  std::string content;  // kFile: the bytes; links: the target
  Kind kind = kFile;
  int mode = 0755;
};

std::string BuildTarGz(const std::vector<ArchiveEntry>& entries);
// The same tar, not compressed.
std::string BuildTar(const std::vector<ArchiveEntry>& entries);
std::string BuildZip(const std::vector<ArchiveEntry>& entries);

// "<sha256 hex>  <name>\n", as a checksums.txt line.
std::string ChecksumLine(const std::string& data, const std::string& name);

// The names in folder of the temporary files an update writes (".trovik-update-*").
std::vector<std::string> UpdateTempFiles(const std::string& folder);

class ReleaseServer {
 public:
  ReleaseServer();

  std::string base_url() const { return fake_.api_url(); }
  FakePlatform& fake() { return fake_; }

  // Serves body at path with status 200.
  void Serve(const std::string& path, std::string body);
  // "/releases/latest.txt".
  void SetLatest(std::string text);
  // The release folder of version (without "v"): checksums.txt (a line for the archive unless
  // checksums is given) and the archive under its name.
  void AddRelease(const std::string& version, const std::string& archive_name,
                  const std::string& archive, const std::string* checksums = nullptr);

  // "GET /releases/latest.txt", ... in arrival order.
  std::vector<std::string> Targets() const;

 private:
  FakePlatform fake_;
};

}  // namespace trovik::testing
