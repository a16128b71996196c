/*
 * Implements the `trovik update` steps and the latest-version lookup on top of a plain HTTP
 * client. Update checks the request and its platform, confirms the base URL with CheckReleaseURL,
 * then fetches checksums.txt before the archive. It then runs VerifyChecksum, then ExtractBinary,
 * and only then resolves the executable path and calls ReplaceBinary. The only shared state is the
 * default base URL override, a function-local string guarded by its own mutex.
 */
#include "selfupdate/selfupdate.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "api/plain_get.h"
#include "base/error.h"
#include "base/sha256.h"
#include "config/file_io.h"
#include "selfupdate/archive.h"
#include "selfupdate/version.h"
#include "settings/settings.h"
#include "text/format.h"

namespace trovik::selfupdate {
namespace {

// Used by LatestVersion for its own client, only when the caller passes none.
constexpr std::chrono::seconds kLookupTimeout{10};
// Update's own client gets this longer limit because it downloads archives of up to 64 MiB.
constexpr std::chrono::seconds kDownloadTimeout{300};

// Update rejects any os or arch outside these lists before it makes a network request, so
// "unknown" from RunningOS or RunningArch fails there.
constexpr std::string_view kPublishedOSes[] = {"darwin", "linux", "windows"};
constexpr std::string_view kPublishedArches[] = {"amd64", "arm64"};

// Function-local statics are built on first use, so DefaultBaseURL and SetDefaultBaseURL share one
// mutex and one string whenever either runs first.
std::mutex& BaseMutex() {
  static std::mutex mu;
  return mu;
}
std::string& BaseOverride() {
  static std::string base;
  return base;
}

// Exact byte comparison, so "Linux" does not match "linux".
template <size_t N>
bool OneOf(std::string_view value, const std::string_view (&list)[N]) {
  for (std::string_view v : list) {
    if (v == value) return true;
  }
  return false;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The fields of one line, split at runs of white space.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsAsciiSpace(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsAsciiSpace(line[i])) ++i;
    // The check skips the empty run produced when trailing white space ends the line: "  abc  *f
    // \n" gives just "abc" and "*f".
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// The entry name that ExtractBinary looks for inside the archive.
std::string BinaryName(std::string_view os) { return os == "windows" ? "trovik.exe" : "trovik"; }

// The path with symbolic links resolved, or as given when that fails.
std::string Resolved(std::string_view path) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::canonical(std::filesystem::path(path), ec);
  // canonical fails for a path that does not exist, so such a path comes back unchanged instead of
  // throwing.
  return ec ? std::string(path) : resolved.string();
}

}  // namespace

std::string DefaultBaseURL() {
  std::lock_guard lock(BaseMutex());
  const std::string& base = BaseOverride();
  // An empty override counts as none, so SetDefaultBaseURL("") brings back
  // settings::kReleaseBaseURL.
  return base.empty() ? std::string(settings::kReleaseBaseURL) : base;
}

void SetDefaultBaseURL(std::string base_url) {
  std::lock_guard lock(BaseMutex());
  BaseOverride() = std::move(base_url);
}

std::string LatestVersionURL(std::string_view base) {
  return (base.empty() ? DefaultBaseURL() : std::string(base)) + "/releases/latest.txt";
}

void CheckReleaseURL(std::string_view url) {
  // Called before any request, so a refused URL never reaches the network.
  if (!api::IsHTTPSOrLoopback(url)) {
    throw Error(text::Sprintf("release base URL must use https (got %q)", url));
  }
}

std::string LatestVersion(std::string_view url, const api::HTTPClient* client) {
  CheckReleaseURL(url);
  // Built on every call but used only when client is null.
  const api::HTTPClient own = api::NewPlainClient(kLookupTimeout);
  // A longer reply (a web page in place of the file) is cut and then fails the version test,
  // quoting its start.
  const api::PlainReply reply =
      api::PlainGet(client != nullptr ? *client : own, url, {}, kMaxLatestBytes);
  // Only 200 is accepted; any other status, including another 2xx code, throws.
  if (reply.status != 200) throw Error(text::Sprintf("HTTP %d from %s", reply.status, url));
  // Space is trimmed first, then one "v" is stripped: " v1.2.3\n" becomes "1.2.3".
  const std::string_view version = StripV(text::TrimSpace(reply.body));
  if (!LooksLikeVersion(version)) {
    throw Error(
        text::Sprintf("response from %s does not look like a version: %q", url, version));
  }
  return std::string(version);
}

std::string ArchiveName(std::string_view os, std::string_view arch) {
  // ArchiveName("linux", "arm64") gives "trovik-cli_linux_arm64.tar.gz".
  return text::Sprintf("trovik-cli_%s_%s.%s", os, arch, os == "windows" ? "zip" : "tar.gz");
}

std::string RunningOS() {
#if defined(__APPLE__)
  return "darwin";
#elif defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

std::string RunningArch() {
#if defined(__x86_64__) || defined(_M_X64)
  return "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "arm64";
#else
  return "unknown";
#endif
}

// Matching is by substring on the resolved path, so a symbolic link from a plain bin folder into a
// Homebrew Cellar is still found.
std::optional<Manager> ManagedBy(std::string_view executable_path) {
  const std::string path = Resolved(executable_path);
  struct Marker {
    std::string_view text;
    Manager manager;
  };
  static const Marker kMarkers[] = {
      {"/Cellar/", {"Homebrew", "brew upgrade trovik-cli"}},
      {"/pipx/venvs/", {"pipx", "pipx upgrade trovik"}},
      {"/uv/tools/", {"uv", "uv tool upgrade trovik"}},
      {"site-packages", {"pip", "pip install --upgrade trovik"}},
  };
  // Markers are tried in table order and the first hit wins, so a path that holds both
  // "/pipx/venvs/" and "site-packages" reports pipx.
  for (const Marker& m : kMarkers) {
    if (path.find(m.text) != std::string::npos) return m.manager;
  }
  return std::nullopt;
}

std::string RunningExecutable() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The filesystem error's message becomes the cause shown after "could not locate the running
  // binary".
  if (ec) throw Error("could not locate the running binary", Error(ec.message()));
  return Resolved(self.string());
}

void VerifyChecksum(std::string_view archive, std::string_view checksums, std::string_view name) {
  std::optional<std::string> expected;
  // Scans line by line; a line that does not split into exactly two fields is skipped. The first
  // line whose name matches wins, so a later duplicate is ignored.
  while (!expected) {
    const size_t nl = checksums.find('\n');
    const std::vector<std::string_view> fields = Fields(checksums.substr(0, nl));
    if (fields.size() == 2) {
      std::string_view file = fields[1];
      // Strips the "*" binary-mode marker: "<hex> *trovik-cli_linux_amd64.tar.gz" matches the
      // plain name.
      if (file.starts_with('*')) file.remove_prefix(1);
      if (file == name) expected = std::string(fields[0]);
    }
    // With no newline left, substr(0, npos) took the whole remainder, so a last line without "\n"
    // is still read before the loop stops.
    if (nl == std::string_view::npos) break;
    checksums.remove_prefix(nl + 1);
  }
  if (!expected) throw Error(text::Sprintf("no checksum for %s in checksums.txt", name));
  const std::string got = Sha256Hex(archive);
  // The digests are compared as exact text, so the hex in checksums.txt must match Sha256Hex's
  // letter case.
  if (*expected != got) {
    throw Error(
        text::Sprintf("checksum mismatch for %s: expected %s, got %s", name, *expected, got));
  }
}

std::string ExtractBinary(std::string_view archive, std::string_view os, std::string_view name) {
  // The format follows os the same way ArchiveName does, so the archive fetched for a platform is
  // opened with the matching reader.
  return ExtractRegularFile(archive, os == "windows" ? ArchiveFormat::kZip : ArchiveFormat::kTarGz,
                            name, kMaxBinaryBytes);
}

void ReplaceBinary(const std::string& path, std::string_view bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent; "." is only used in the error text.
  const std::string dir = parent.empty() ? std::string(".") : parent.string();
  // Held in an optional so that only the creation sits in this try and gets the "cannot write to"
  // context.
  std::optional<config::ReplacementFile> file;
  try {
    // Up to 128 MiB written and flushed: a signal that ends the run meanwhile removes the file
    // (as it does every ReplacementFile's).
    file.emplace(path, config::ReplacementFile::Options{
                           .mode = 0755, .exact_mode = true, .temp_prefix = ".trovik-update-"});
  } catch (const Error& e) {
    throw Error(text::Sprintf("cannot write to %s (re-run with sufficient permissions, e.g. sudo)",
                              dir),
                e);
  }
  // Errors from Write and Close pass up unwrapped.
  file->Write(bytes);
  file->Close();
  try {
    // Only a failed commit gets the "could not replace" context, which names the file and not its
    // folder.
    file->Commit();
  } catch (const Error& e) {
    throw Error(text::Sprintf("could not replace %s (re-run with sufficient permissions, e.g. sudo)",
                              path),
                e);
  }
}

std::pair<std::string, std::string> Update(const UpdateRequest& request) {
  const api::HTTPClient own = api::NewPlainClient(kDownloadTimeout);
  // Uses the caller's client when one is given; the 300-second one otherwise.
  const api::HTTPClient& client = request.client != nullptr ? *request.client : own;

  // current is only stripped, never checked, and is returned as given.
  const std::string current(StripV(request.current));
  const std::string target(StripV(request.target));
  // Checked after stripping, so a target of just "v" is also refused.
  if (target.empty()) throw Error("no target version given");

  const std::string os = request.os.empty() ? RunningOS() : request.os;
  if (!OneOf(os, kPublishedOSes)) {
    throw Error(text::Sprintf("no release archives are published for OS %q", os));
  }
  const std::string arch = request.arch.empty() ? RunningArch() : request.arch;
  if (!OneOf(arch, kPublishedArches)) {
    throw Error(text::Sprintf("no release archives are published for architecture %q", arch));
  }

  const std::string base = request.base_url.empty() ? DefaultBaseURL() : request.base_url;
  // Checked before either download, so no request goes to a refused URL.
  CheckReleaseURL(base);
  // Target "0.10.51" gives "<base>/releases/v0.10.51".
  const std::string folder = base + "/releases/v" + target;
  const std::string archive_name = ArchiveName(os, arch);

  std::string checksums;
  try {
    // Fetched before the archive, so a version with no release fails quickly, with the "is v… a
    // real release?" hint.
    checksums = api::FetchOK(client, folder + "/checksums.txt", kMaxChecksumsBytes, "checksums.txt");
  } catch (const Error& e) {
    throw Error(text::Sprintf("could not download checksums.txt (is v%s a real release?)", target),
                e);
  }
  std::string archive;
  try {
    archive = api::FetchOK(client, folder + "/" + archive_name, kMaxArchiveBytes, archive_name);
  } catch (const Error& e) {
    throw Error("download failed", e);
  }
  // Verified before extraction, so a wrong or damaged archive is never unpacked.
  VerifyChecksum(archive, checksums, archive_name);
  const std::string binary = ExtractBinary(archive, os, BinaryName(os));
  archive = std::string();  // up to 64 MiB no longer needed while the executable is written

  // The install folder is touched only now, with the new executable whole in memory: a failed
  // or interrupted download leaves nothing there (even SIGKILL), and a wrong release is
  // reported as such whether or not the folder can be written.
  const std::string executable =
      request.executable.empty() ? RunningExecutable() : Resolved(request.executable);
  ReplaceBinary(executable, binary);
  // Both versions are returned without a leading "v".
  return {current, target};
}

}  // namespace trovik::selfupdate
