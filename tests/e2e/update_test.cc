// `trovik update` end to end: a copy of the built trovik updates itself from a fake release
// server on 127.0.0.1 (named with the hidden --base-url), and every refusal leaves the copy
// byte for byte as it was with no temporary file beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "selfupdate/selfupdate.h"
#include "support/interruption.h"
#include "support/release_server.h"
#include "support/run_trovik.h"
#include "support/versions.h"

namespace trovik::testing {
namespace {
namespace update_cases {

// The archive name for the running OS and architecture, which is the one the updater requests.
const std::string kArchiveName =
    selfupdate::ArchiveName(selfupdate::RunningOS(), selfupdate::RunningArch());
// The version of the trovik under test.
const std::string kBuilt = BuiltVersion();
// The replacement executable is a shell script printing the newer version, so the test can check
// that the installed file actually runs.
const std::string kNewBinary = "#!/bin/sh\necho 'trovik " + kNewerRelease + "'\n";
// The newer release's folder on the release server.
const std::string kNewerFolder = "/releases/v" + kNewerRelease + "/";

class UpdateTest : public ::testing::Test {
 protected:
  // The built executable's bytes are read once per test. Install copies them, and ExpectUntouched
  // compares against them.
  void SetUp() override { original_ = ReadFileBytes(TROVIK_BINARY); }

  // A copy of trovik at relative (under the scratch directory), mode 0755.
  std::string Install(const std::string& relative = "bin/trovik") {
    const std::string path = dir_.WriteFile(relative, original_);
    // Permissions are set explicitly, so the copy's mode does not depend on the test's umask.
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    return path;
  }

  // The binary field runs the installed copy instead of the built one, with a fixed PATH and HOME.
  RunResult Run(const std::string& binary, std::vector<std::string> args) {
    return RunTrovik({.args = std::move(args),
                      .env = {{"HOME", dir_.path()}, {"PATH", "/usr/bin:/bin"}},
                      .cwd = dir_.path(),
                      .binary = binary});
  }

  // The executable is the one installed, and nothing else was left in its folder.
  void ExpectUntouched(const std::string& path) {
    // The comparison is made inside EXPECT_TRUE, so a mismatch does not print both whole
    // executables.
    EXPECT_TRUE(ReadFileBytes(path) == original_) << "the executable changed";
    ExpectNoLeftovers(path);
  }
  // Temporary update files in the executable's folder are listed; any entry at all fails the test.
  static void ExpectNoLeftovers(const std::string& path) {
    EXPECT_EQ(UpdateTempFiles(std::filesystem::path(path).parent_path().string()),
              std::vector<std::string>{});
  }

  ReleaseServer releases_;
  TempDir dir_;
  std::string original_;
};

TEST_F(UpdateTest, LatestReleaseReplacesTheExecutable) {
  // The latest.txt content carries a leading v and a trailing newline, and both must be tolerated.
  releases_.SetLatest("v" + kNewerRelease + "\n");
  // The trovik entry sits under a dist folder with mode 0600. The test expects it found there and
  // the result to keep the old file's 0755, not the archive's mode.
  releases_.AddRelease(kNewerRelease, kArchiveName,
                       BuildTarGz({{.path = "dist", .kind = ArchiveEntry::kDir},
                                   {.path = "dist/trovik", .content = kNewBinary, .mode = 0600}}));
  const std::string exe = Install();
  // Run through a symbolic link: the file it points at is the one replaced.
  const std::string link = dir_.path() + "/trovik-link";
  std::filesystem::create_symlink(exe, link);

  const RunResult r = Run(link, {"update", "--base-url", releases_.base_url()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Downloading trovik " + kNewerRelease + "...\nUpdated trovik " + kBuilt +
                       " → " + kNewerRelease + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(exe), kNewBinary);
  struct stat st;
  // lstat checks that the replaced path is still a regular file, not a link or anything else.
  ASSERT_EQ(lstat(exe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ExpectNoLeftovers(exe);
  // Exactly three requests are expected, in order: latest.txt, then checksums.txt, then the
  // archive.
  EXPECT_EQ(releases_.Targets(),
            (std::vector<std::string>{"GET /releases/latest.txt",
                                      "GET " + kNewerFolder + "checksums.txt",
                                      "GET " + kNewerFolder + kArchiveName}));

  // The new executable runs.
  const RunResult again = Run(exe, {});
  EXPECT_EQ(again.out, "trovik " + kNewerRelease + "\n");
}

TEST_F(UpdateTest, ExplicitOlderVersionIsADowngrade) {
  // The updater must pick its own line from among others and accept the leading * that sha256sum
  // writes for binary mode.
  const std::string checksums = "ffff  other.tar.gz\n" +
                                ChecksumLine(BuildTarGz({{.path = "trovik", .content = "old"}}),
                                             "*" + kArchiveName);
  releases_.AddRelease(kOlderRelease, kArchiveName,
                       BuildTarGz({{.path = "trovik", .content = "old"}}), &checksums);
  const std::string exe = Install();
  // An explicit older version installs without confirmation and is reported as a normal update.
  const RunResult r = Run(exe, {"update", "v" + kOlderRelease, "--base-url", releases_.base_url()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Downloading trovik " + kOlderRelease + "...\nUpdated trovik " + kBuilt +
                       " → " + kOlderRelease + "\n");
  EXPECT_EQ(ReadFileBytes(exe), "old");
}

// Refusals: the error, what was asked of the server, and an untouched executable.
struct Refusal {
  const char* name;
  std::string latest;  // "" = no latest.txt
  std::string archive;
  std::string checksums;  // "" = the archive's own line
  size_t filler = 0;      // > 0: the archive is that many bytes of filler
  std::vector<std::string> args;
  std::string err;
  std::vector<std::string> targets;
  // By default a refusal is expected after the download message. Cases refused before any download
  // set this to "".
  std::string out = "Downloading trovik " + kNewerRelease + "...\n";
  // The install path is relative to the scratch directory. One case puts it under a package
  // manager's folder layout.
  std::string install_at = "bin/trovik";
  bool read_only_folder = false;  // nothing can be added to the install folder
};

// Makes a folder one that nothing can be added to, for the object's lifetime: by its mode, or,
// for root (whom a mode does not stop), by the immutable attribute. Made() is false where
// neither holds.
class ReadOnlyFolder {
 public:
  // chmod to 0555 comes first. If a file can still be created (the mode does not stop root), the
  // folder gets the immutable flag through ioctl. immutable_ is set only when that succeeded, so
  // the destructor clears only what was set here.
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0555);
    if (!Writable()) return;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  // The immutable flag is cleared before chmod, since an immutable inode's mode cannot be changed.
  // The folder must be writable again for the scratch directory to be removed.
  ~ReadOnlyFolder() {
    int flags = 0;
    if (immutable_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
    ::chmod(path_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // The test is whether a file can actually be created, not which of the two methods was used.
  bool Made() const { return !Writable(); }

 private:
  // An O_EXCL create that succeeds proves entries can be added, and the probe is removed at once.
  // Any open failure, including an already existing .probe, counts as not writable.
  bool Writable() const {
    const std::string probe = path_ + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }

  std::string path_;
  int fd_ = -1;
  bool immutable_ = false;
};

// A failure names the case rather than printing its bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class UpdateRefusal : public UpdateTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UpdateRefusal, LeavesTheExecutableAlone) {
  const Refusal& c = GetParam();
  // latest.txt is served only when the case sets it; the cases without it never request it.
  if (!c.latest.empty()) releases_.SetLatest(c.latest);
  // Filler cases serve that many 'z' bytes instead of a real archive.
  const std::string archive = c.filler > 0 ? std::string(c.filler, 'z') : c.archive;
  // With no archive, no release exists, so the server answers 404 for checksums.txt. A null
  // checksums pointer lets the server write the archive's own line.
  if (!archive.empty()) {
    releases_.AddRelease(kNewerRelease, kArchiveName, archive,
                         c.checksums.empty() ? nullptr : &c.checksums);
  }
  const std::string exe = Install(c.install_at);
  std::optional<ReadOnlyFolder> read_only;
  if (c.read_only_folder) {
    read_only.emplace(std::filesystem::path(exe).parent_path().string());
    // The test is skipped where neither the mode nor the immutable flag stops new entries.
    if (!read_only->Made()) GTEST_SKIP() << "no way to make a folder read-only here";
  }
  std::vector<std::string> args = c.args;
  // "BASE" stands for the server's URL, which is known only at run time. In err only its first
  // occurrence is replaced.
  for (std::string& a : args) {
    if (a == "BASE") a = releases_.base_url();
  }
  const RunResult r = Run(exe, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, c.out);
  std::string err = c.err;
  if (const size_t at = err.find("BASE"); at != std::string::npos) {
    err.replace(at, 4, releases_.base_url());
  }
  EXPECT_EQ(r.err, err);
  std::vector<std::string> targets = c.targets;
  for (std::string& t : targets) {
    // "ARCHIVE" expands to the request for the newer release's archive.
    if (t == "ARCHIVE") t = "GET " + kNewerFolder + kArchiveName;
  }
  EXPECT_EQ(releases_.Targets(), targets);
  ExpectUntouched(exe);
}

const std::string kGoodArchive = BuildTarGz({{.path = "trovik", .content = kNewBinary}});
const std::vector<std::string> kExplicit = {"update", kNewerRelease, "--base-url", "BASE"};
const std::vector<std::string> kFetched = {"GET " + kNewerFolder + "checksums.txt", "ARCHIVE"};
// The listed checksum is 64 'a's. The reported "got" value is the archive's real hash, the first
// 64 characters of its checksum line.
const Refusal kChecksumMismatch{
    .name = "ChecksumMismatch",
    .archive = kGoodArchive,
    .checksums = std::string(64, 'a') + "  " + kArchiveName + "\n",
    .args = kExplicit,
    .err = "Error: checksum mismatch for " + kArchiveName + ": expected " + std::string(64, 'a') +
           ", got " + ChecksumLine(kGoodArchive, "").substr(0, 64) + "\n",
    .targets = kFetched};
// No release is added for this case, so checksums.txt gets a 404 and the archive is never
// requested.
const Refusal kNotAReleaseFolder{
    .name = "NotAReleaseFolder",
    .args = kExplicit,
    .err = "Error: could not download checksums.txt (is v" + kNewerRelease +
           " a real release?): HTTP 404 from BASE" + kNewerFolder + "checksums.txt\n",
    .targets = {"GET " + kNewerFolder + "checksums.txt"}};

// The refusal again with nothing addable to the install folder: a wrong release is reported as
// such, ahead of a folder it could not have been written to.
Refusal InReadOnlyFolder(Refusal refusal, const char* name) {
  // Everything else stays the same, so the expected error proves the release check comes before
  // any write into the folder.
  refusal.name = name;
  refusal.read_only_folder = true;
  return refusal;
}

// In OversizeArchive the filler is (64 << 20) + 1 = 67108865 bytes, one past the limit. The size
// error is expected even though the listed checksum would not match either. PackageManaged is
// refused after latest.txt only and prints no download line. PlainHTTPElsewhere and
// NotAReleaseArgument are refused before any request.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateRefusal,
    ::testing::Values(
        kChecksumMismatch,
        Refusal{.name = "NoChecksumLine",
                .archive = kGoodArchive,
                .checksums = ChecksumLine(kGoodArchive, "trovik-cli_other_amd64.tar.gz"),
                .args = kExplicit,
                .err = "Error: no checksum for " + kArchiveName + " in checksums.txt\n",
                .targets = kFetched},
        Refusal{.name = "OversizeArchive",
                .checksums = std::string(64, 'a') + "  " + kArchiveName + "\n",
                .filler = (size_t(64) << 20) + 1,
                .args = kExplicit,
                .err = "Error: download failed: " + kArchiveName +
                       " is larger than the 64 MiB limit\n",
                .targets = kFetched},
        Refusal{.name = "NoRegularTrovikEntry",
                .archive = BuildTarGz({{.path = "trovik", .kind = ArchiveEntry::kDir},
                                       {.path = "bin/trovik", .content = "/bin/sh",
                                        .kind = ArchiveEntry::kSymlink},
                                       {.path = "README", .content = "hello"}}),
                .args = kExplicit,
                .err = "Error: binary \"trovik\" not found in the release archive\n",
                .targets = kFetched},
        kNotAReleaseFolder,
        InReadOnlyFolder(kNotAReleaseFolder, "NotAReleaseFolderAndReadOnlyInstall"),
        InReadOnlyFolder(kChecksumMismatch, "ChecksumMismatchAndReadOnlyInstall"),
        Refusal{.name = "PackageManaged",
                .latest = kNewerRelease,
                .archive = kGoodArchive,
                .args = {"update", "--base-url", "BASE"},
                .err = "Error: this trovik was installed with Homebrew — run: brew upgrade "
                       "trovik-cli\n",
                .targets = {"GET /releases/latest.txt"},
                .out = "",
                .install_at = "Cellar/trovik-cli/" + kBuilt + "/bin/trovik"},
        Refusal{.name = "PlainHTTPElsewhere",
                .args = {"update", "--base-url", "http://releases.example.com"},
                .err = "Error: release base URL must use https (got "
                       "\"http://releases.example.com\")\n",
                .out = ""},
        Refusal{.name = "NotAReleaseArgument",
                .args = {"update", "1.2", "--base-url", "BASE"},
                .err = "Error: \"1.2\" does not look like a release version (expected e.g. "
                       "v0.10.44)\n",
                .out = ""},
        Refusal{.name = "LatestNotAVersion",
                .latest = "<html>",
                .args = {"update", "--base-url", "BASE"},
                .err = "Error: could not determine the latest version: response from "
                       "BASE/releases/latest.txt does not look like a version: \"<html>\"\n",
                .targets = {"GET /releases/latest.txt"},
                .out = ""}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(UpdateTest, DevelopmentBuildSendsNothing) {
  const std::string dev = dir_.path() + "/dev/trovik";
  std::filesystem::create_directories(dir_.path() + "/dev");
  // A development build is used, so the version check happens against a non-release version.
  std::filesystem::copy_file(kSeamsDev, dev);
  const std::string before = ReadFileBytes(dev);
  releases_.SetLatest(kNewerRelease);

  RunResult r = Run(dev, {"update", "--base-url", releases_.base_url()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: this is a development build (" + DevVersion() +
                       "); rebuild from source or install a release first (see README → "
                       "Installation)\n");
  // The refused update sends no request at all and leaves the file unchanged.
  EXPECT_TRUE(releases_.Targets().empty());
  EXPECT_TRUE(ReadFileBytes(dev) == before);

  // --check still answers, naming the latest release or, with a version argument, the requested
  // one.
  r = Run(dev, {"update", "--check", "--base-url", releases_.base_url()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Running a development build (" + DevVersion() + "); latest release is " +
                       kNewerRelease + "\n");
  r = Run(dev, {"update", "--check", "v" + kOlderRelease, "--base-url", releases_.base_url()});
  EXPECT_EQ(r.out, "Running a development build (" + DevVersion() + "); requested release is " +
                       kOlderRelease + "\n");
}

// Reports of --check, and the runs that find nothing to do; the executable never changes.
struct Report {
  const char* name;
  std::string latest;
  std::vector<std::string> args;
  std::string out;
  // This is false when a version is given, since latest.txt is then not needed.
  bool asks_latest = true;
};

// A failure names the case rather than printing its bytes.
void PrintTo(const Report& c, std::ostream* os) { *os << c.name; }

class UpdateReport : public UpdateTest, public ::testing::WithParamInterface<Report> {};

TEST_P(UpdateReport, ChangesNothing) {
  const Report& c = GetParam();
  releases_.SetLatest(c.latest);
  // Both the newer release and its -rc1 are available. A run that wrongly installed would change
  // the file, and ExpectUntouched would catch it.
  releases_.AddRelease(kNewerRelease, kArchiveName, kGoodArchive);
  releases_.AddRelease(kNewerRelease + "-rc1", kArchiveName, kGoodArchive);
  const std::string exe = Install();
  std::vector<std::string> args = c.args;
  args.push_back("--base-url");
  args.push_back(releases_.base_url());
  const RunResult r = Run(exe, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(releases_.Targets(), c.asks_latest ? std::vector<std::string>{"GET /releases/latest.txt"}
                                               : std::vector<std::string>{});
  ExpectUntouched(exe);
}

// A version with a suffix, such as -rc1, is never compared or installed automatically, with or
// without --check.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateReport,
    ::testing::Values(
        Report{"CheckUpToDate", kBuilt, {"update", "--check"},
               "trovik is up to date (" + kBuilt + ")\n"},
        Report{"CheckNewerThanLatest", "v" + kOlderRelease, {"update", "--check"},
               "trovik " + kBuilt + " is newer than " + kOlderRelease + "\n"},
        Report{"CheckNewerThanRequested", "", {"update", "--check", "v" + kOlderRelease},
               "trovik " + kBuilt + " is newer than " + kOlderRelease + "\nRun: trovik update v" +
                   kOlderRelease + " to downgrade\n",
               false},
        Report{"CheckUpdateAvailable", kNewerRelease + "\n", {"update", "--check"},
               "Update available: " + kBuilt + " → " + kNewerRelease + "\nRun: trovik update\n"},
        Report{"CheckRequestedAvailable", "", {"update", "--check", kNewerRelease},
               "Update available: " + kBuilt + " → " + kNewerRelease + "\nRun: trovik update v" +
                   kNewerRelease + "\n",
               false},
        Report{"CheckRequestedSame", "", {"update", "--check", "v" + kBuilt},
               "trovik is up to date (" + kBuilt + ")\n", false},
        Report{"AlreadyUpToDate", "v" + kBuilt, {"update"},
               "trovik is already up to date (" + kBuilt + ")\n"},
        Report{"NewerThanLatest", kOlderRelease, {"update"},
               "trovik " + kBuilt + " is newer than the latest release (" + kOlderRelease +
                   "); nothing to update\n"},
        // A latest version with a suffix cannot be compared: never installed without asking.
        Report{"LatestWithSuffix", kNewerRelease + "-rc1", {"update"},
               "trovik " + kBuilt + " cannot be compared with the latest release (" +
                   kNewerRelease + "-rc1); nothing to update\n"},
        Report{"CheckLatestWithSuffix", kNewerRelease + "-rc1", {"update", "--check"},
               "trovik " + kBuilt + " cannot be compared with the latest release (" +
                   kNewerRelease + "-rc1); nothing to update\n"}),
    [](const ::testing::TestParamInfo<Report>& info) { return info.param.name; });

// Lets a child ended by SIGQUIT leave no core file, for the lifetime of the object.
class NoCoreDumps {
 public:
  // Only the soft limit drops to 0, keeping the hard limit so the destructor can restore it. A
  // child started meanwhile inherits the zero limit.
  NoCoreDumps() {
    ::getrlimit(RLIMIT_CORE, &previous_);
    const struct rlimit none = {0, previous_.rlim_max};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreDumps() { ::setrlimit(RLIMIT_CORE, &previous_); }

 private:
  struct rlimit previous_ {};
};

// A signal that ends an update before the rename leaves the old executable as it was and no
// temporary file beside it. During the download (the server holds the archive mid-way) there
// is no such file yet, so not even SIGKILL can leave one; while the new executable is written
// (trovik_seams holds the update there), the signals that end a run from a terminal or a
// service manager remove the file first.
struct Interruption {
  const char* name;
  int signo;
  bool while_writing;  // else during the download
};

// A failure names the case rather than printing its bytes.
void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

class UpdateInterrupted : public UpdateTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(UpdateInterrupted, LeavesNothingBehind) {
  const Interruption& c = GetParam();
  releases_.AddRelease(kNewerRelease, kArchiveName, kGoodArchive);
  const std::string archive_request = "GET " + kNewerFolder + kArchiveName;
  // For the download cases, the archive reply stalls, so the child sits mid-download when it is
  // signalled.
  if (!c.while_writing) {
    Reply stalled = Reply::Text(200, kGoodArchive, "application/octet-stream");
    stalled.stall = true;
    releases_.fake().On("GET", kNewerFolder + kArchiveName, {stalled});
  }
  const std::string seams = ReadFileBytes(kSeams);
  const std::string exe = dir_.WriteFile("bin/trovik", seams);
  std::filesystem::permissions(exe, std::filesystem::perms(0755));
  const std::string folder = std::filesystem::path(exe).parent_path().string();
  std::map<std::string, std::string> env = {{"HOME", dir_.path()}, {"PATH", "/usr/bin:/bin"}};
  // For the writing cases, this variable makes the test build hold at the commit step, after the
  // temporary file exists.
  if (c.while_writing) env["TROVIK_TEST_HOLD_COMMIT"] = "1";

  const InheritedAction default_action(c.signo);
  const NoCoreDumps no_core_dumps;
  bool signalled = false;
  const RunResult r = RunTrovik(
      {.args = {"update", "v" + kNewerRelease, "--base-url", releases_.base_url()},
       .env = env,
       .cwd = dir_.path(),
       .binary = exe,
       .timeout_seconds = 30,
       .while_running = [&](pid_t pid) {
         const std::vector<std::string> asked = releases_.Targets();
         const bool there = c.while_writing
                                ? !UpdateTempFiles(folder).empty()
                                : std::find(asked.begin(), asked.end(), archive_request) !=
                                      asked.end();
         if (!there) return false;
         signalled = kill(pid, c.signo) == 0;
         return true;
       }});
  EXPECT_TRUE(signalled);
  // A child ended by a signal is expected to report 128 plus its number, for example 130 for
  // SIGINT (2).
  EXPECT_EQ(r.status, 128 + c.signo) << r.err;
  EXPECT_EQ(r.out, "Downloading trovik " + kNewerRelease + "...\n");
  EXPECT_EQ(r.err, "");
  // The executable must still be the test build's bytes. Only the download message may have been
  // printed.
  EXPECT_TRUE(ReadFileBytes(exe) == seams) << "the executable changed";
  ExpectNoLeftovers(exe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInterrupted,
    ::testing::Values(Interruption{"KilledDownloading", SIGKILL, false},
                      Interruption{"InterruptedDownloading", SIGINT, false},
                      Interruption{"InterruptedWriting", SIGINT, true},
                      Interruption{"TerminatedWriting", SIGTERM, true},
                      Interruption{"HungUpWriting", SIGHUP, true},
                      Interruption{"QuitWriting", SIGQUIT, true}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.name; });

TEST_F(UpdateTest, AtMostOneVersion) {
  // Two version arguments exit 2 on the argument count alone, before any request is made.
  const RunResult r = Run(Install(), {"update", "1.0.0", "1.0.1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Error: accepts at most 1 arg(s), received 2\n");
}

}  // namespace update_cases
}  // namespace
}  // namespace trovik::testing
