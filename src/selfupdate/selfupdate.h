// Self-update from the release server: the release layout, the latest-version lookup, and the
// download, verify, extract and replace steps of `trovik update`.
//
// Release layout below a base URL (default settings::kReleaseBaseURL):
//   /releases/latest.txt                       the latest version ("v1.2.3\n" allowed)
//   /releases/v<version>/checksums.txt         "<sha256 hex>  [*]<file name>" per line
//   /releases/v<version>/trovik-cli_<os>_<arch>.<tar.gz | zip>
//
// What makes a replacement safe:
//   - the base URL must be https (http only to a loopback host, for local test servers), and
//     the HTTP layer never follows a redirect from https down to http;
//   - every download has a cap (latest.txt 256 bytes, checksums.txt 1 MiB, the archive 64 MiB,
//     the extracted executable 128 MiB);
//   - the archive's SHA-256 is checked against checksums.txt before anything is extracted or
//     written;
//   - only one regular entry named trovik (trovik.exe on Windows) is read, into memory;
//   - the new executable goes to an exclusively created temporary file beside the old one
//     (".trovik-update-*", made only once the executable is extracted, so an interrupted
//     download leaves nothing in the install folder and a wrong release is reported as such
//     even when that folder cannot be written), gets mode 0755 on the open file, is flushed to
//     disk and renamed over the old one, and the folder is flushed. On any failure the old
//     executable is left byte for byte as it was and the temporary file is removed; so it is
//     when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the process before the rename (only SIGKILL
//     while the file is written can leave it).
//
//   auto [from, to] = Update({.base_url = flag, .current = "0.10.50", .target = "0.10.51"});
//
// Failures are trovik::Error with the texts given at each function.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/http.h"

namespace trovik::selfupdate {

inline constexpr size_t kMaxLatestBytes = 256;
inline constexpr size_t kMaxChecksumsBytes = size_t(1) << 20;
inline constexpr size_t kMaxArchiveBytes = size_t(64) << 20;
inline constexpr size_t kMaxBinaryBytes = size_t(128) << 20;

// The release base URL used when none is given: settings::kReleaseBaseURL, unless a test
// program replaced it with SetDefaultBaseURL before anything ran.
std::string DefaultBaseURL();
// Test seam: replaces the default base URL for the rest of the process.
void SetDefaultBaseURL(std::string base_url);

// "<base>/releases/latest.txt" (the default base when base is empty).
std::string LatestVersionURL(std::string_view base);

// Throws "release base URL must use https (got "<url>")" unless the URL is https or http to a
// loopback host.
void CheckReleaseURL(std::string_view url);

// The latest version named at url, without its leading "v". Reads at most 256 bytes (a longer
// reply is cut there). Without a client, one with a 10-second limit is made.
// Throws the transport's error, "HTTP <status> from <url>", or
// "response from <url> does not look like a version: "<text>"".
std::string LatestVersion(std::string_view url, const api::HTTPClient* client = nullptr);

// "trovik-cli_<os>_<arch>.tar.gz", or ".zip" for windows.
std::string ArchiveName(std::string_view os, std::string_view arch);

// The running platform in release names: "linux", "darwin", "windows"; "amd64", "arm64".
std::string RunningOS();
std::string RunningArch();

struct Manager {
  std::string name;             // "Homebrew", "pipx", "uv", "pip"
  std::string upgrade_command;  // "brew upgrade trovik-cli", ...
};
// The package manager that installed the executable at path (symbolic links resolved when
// possible), or nothing.
std::optional<Manager> ManagedBy(std::string_view executable_path);

// The running executable's path, symbolic links resolved. Throws
// "could not locate the running binary: <cause>".
std::string RunningExecutable();

// The digest for name in a checksums.txt must equal the archive's SHA-256 (lower-case hex).
// Throws "no checksum for <name> in checksums.txt" or
// "checksum mismatch for <name>: expected <hex>, got <hex>".
void VerifyChecksum(std::string_view archive, std::string_view checksums, std::string_view name);

// The executable out of a release archive: zip for windows, gzip-compressed tar otherwise.
// Throws the texts of archive.h.
std::string ExtractBinary(std::string_view archive, std::string_view os, std::string_view name);

// Replaces the file at path with bytes, as described at the top (config::ReplacementFile).
// Throws
// "cannot write to <dir> (re-run with sufficient permissions, e.g. sudo): <cause>",
// "could not replace <path> (re-run with sufficient permissions, e.g. sudo): <cause>", or the
// cause of a failed write, mode change or flush.
void ReplaceBinary(const std::string& path, std::string_view bytes);

struct UpdateRequest {
  std::string base_url;                      // empty: DefaultBaseURL()
  const api::HTTPClient* client = nullptr;   // null: one with a 300-second limit
  std::string current;                       // "v" allowed
  std::string target;                        // "v" allowed
  std::string executable;                    // empty: the running one
  std::string os;                            // empty: the running one
  std::string arch;                          // empty: the running one
};

// Downloads, verifies, extracts and installs the target release; returns (from, to) without
// "v". Throws, in the order of those steps, "no target version given", "no release archives
// are published for OS "<os>"", "... for architecture "<arch>"", the release URL check,
// "could not download checksums.txt (is v<target> a real release?): <cause>",
// "download failed: <cause>", the errors of VerifyChecksum and ExtractBinary, "could not
// locate the running binary: <cause>", then those of ReplaceBinary.
std::pair<std::string, std::string> Update(const UpdateRequest& request);

}  // namespace trovik::selfupdate
