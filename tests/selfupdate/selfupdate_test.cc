// The self-update package: version texts, the release layout, checksum lines, the archive
// reader (which entries count as the executable) and the replacement of a file in place.
#include "selfupdate/selfupdate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "selfupdate/archive.h"
#include "selfupdate/version.h"
#include "support/release_server.h"
#include "support/run_trovik.h"

namespace trovik::selfupdate {
namespace {

using testing::ArchiveEntry;

// LooksLikeVersion allows a suffix after "-" or "+" but no leading v. IsReleaseVersion allows one
// leading v but no suffix. Both refuse two or four parts, an empty suffix, trailing space, a
// non-ASCII digit, "_" in the suffix and an empty string.
TEST(Version, Patterns) {
  struct Case {
    const char* text;
    bool looks_like_version;  // what latest.txt may hold
    bool release;             // IsReleaseVersion
  };
  const Case cases[] = {
      {"1.2.3", true, true},         {"v1.2.3", false, true},     {"0.10.50", true, true},
      {"1.2.3-rc1", true, false},    {"1.2.3+build.7", true, false}, {"1.2.3-", false, false},
      {"1.2", false, false},         {"1.2.3.4", false, false},   {"vv1.2.3", false, false},
      {"1.2.3 ", false, false},      {"１.2.3", false, false},    {"", false, false},
      {"1.2.3-rc_1", false, false},  {"a.b.c", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeVersion(c.text), c.looks_like_version) << c.text;
    EXPECT_EQ(IsReleaseVersion(c.text), c.release) << c.text;
  }
}

// Parts compare as numbers, so 2 < 10 even though "2" > "1" as text. order is -1, 0 or 1. A
// suffix, a leading v or a part beyond 64 bits makes the pair not comparable, with order 0.
TEST(Version, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int order;
    bool comparable;
  };
  const Case cases[] = {
      {"0.10.50", "0.9.99", 1, true},   {"0.10.50", "0.10.50", 0, true},
      {"1.0.0", "1.0.1", -1, true},     {"2.0.0", "10.0.0", -1, true},
      {"1.2.3", "1.2.4-rc1", 0, false}, {"v1.2.3", "1.2.3", 0, false},
      {"99999999999999999999.0.0", "1.0.0", 0, false},  // too large for 64 bits
  };
  for (const Case& c : cases) {
    const Comparison got = CompareVersions(c.a, c.b);
    EXPECT_EQ(got.order, c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(got.comparable, c.comparable) << c.a << " vs " << c.b;
  }
}

TEST(Layout, NamesAndManagers) {
  // The archive format follows the OS: tar.gz for linux, zip for windows.
  EXPECT_EQ(ArchiveName("linux", "amd64"), "trovik-cli_linux_amd64.tar.gz");
  EXPECT_EQ(ArchiveName("windows", "arm64"), "trovik-cli_windows_arm64.zip");
  // The URL is the base with "/releases/latest.txt" added.
  EXPECT_EQ(LatestVersionURL("http://127.0.0.1:9"), "http://127.0.0.1:9/releases/latest.txt");

  struct Case {
    const char* path;
    const char* manager;  // "" = none
    const char* command;
  };
  const Case cases[] = {
      {"/opt/homebrew/Cellar/trovik-cli/0.10.50/bin/trovik", "Homebrew", "brew upgrade trovik-cli"},
      {"/home/u/.local/pipx/venvs/trovik/bin/trovik", "pipx", "pipx upgrade trovik"},
      {"/home/u/.local/share/uv/tools/trovik/bin/trovik", "uv", "uv tool upgrade trovik"},
      {"/usr/lib/python3/site-packages/trovik/bin/trovik", "pip", "pip install --upgrade trovik"},
      {"/usr/local/bin/trovik", "", ""},
      {"/opt/MyCellar/bin/trovik", "", ""},  // a directory merely ending in Cellar
      {"/opt/pipx/other/venvs/trovik", "", ""},
  };
  // Each path is matched against the layouts of known package managers. "MyCellar" and a venvs
  // folder outside the expected parent do not match, so whole directory names and their places
  // count.
  for (const Case& c : cases) {
    const auto got = ManagedBy(c.path);
    // An empty manager text marks a path that no manager owns.
    if (*c.manager == '\0') {
      EXPECT_FALSE(got.has_value()) << c.path;
    } else {
      ASSERT_TRUE(got.has_value()) << c.path;
      EXPECT_EQ(got->name, c.manager);
      EXPECT_EQ(got->upgrade_command, c.command);
    }
  }
}

// The link itself lies outside any managed tree, so the match has to come from the path it
// resolves to.
TEST(Layout, ManagedBySeesThroughSymlinks) {
  testing::TempDir dir;
  const std::string real = dir.WriteFile("Cellar/trovik-cli/bin/trovik", "x");
  const std::string link = dir.path() + "/trovik";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(ManagedBy(link).has_value());
  EXPECT_EQ(ManagedBy(link)->name, "Homebrew");
}

TEST(Checksum, Lines) {
  const std::string archive = "archive bytes";
  // The first 64 characters of the line are the hex digest of the archive bytes.
  const std::string good = testing::ChecksumLine(archive, "a.tar.gz").substr(0, 64);
  const std::string bad(64, '0');
  std::string upper = good;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    const char* name;
    std::string checksums;
    std::string error;  // "" = passes
  };
  // A line may separate hash and name with two spaces or with a tab and a "*" marker. A line with
  // a third field is skipped. The first line naming the file decides, even when a later one
  // matches. The hex is compared case-sensitively, and the name must match exactly, so
  // "a.tar.gz.sig" does not count.
  const std::vector<Case> cases = {
      {"TwoSpaces", good + "  a.tar.gz\n", ""},
      {"StarAndTab", "x  other\n" + good + "\t*a.tar.gz", ""},
      {"ThreeFieldsIgnored", bad + "  a.tar.gz extra\n" + good + "  a.tar.gz\n", ""},
      {"FirstMatchWins", bad + "  a.tar.gz\n" + good + "  a.tar.gz\n",
       "checksum mismatch for a.tar.gz: expected " + bad + ", got " + good},
      {"UpperCaseDoesNotMatch", upper + "  a.tar.gz\n",
       "checksum mismatch for a.tar.gz: expected " + upper + ", got " + good},
      {"Missing", good + "  b.tar.gz\n" + good + "  a.tar.gz.sig\n",
       "no checksum for a.tar.gz in checksums.txt"},
      {"Empty", "", "no checksum for a.tar.gz in checksums.txt"},
  };
  for (const Case& c : cases) {
    try {
      // Returning normally means the checksum passed, which is right only when no error was
      // expected.
      VerifyChecksum(archive, c.checksums, "a.tar.gz");
      EXPECT_EQ(c.error, "") << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.error) << c.name;
    }
  }
}

// A directory, a symlink, a hard link and "trovik.sig" never count as the executable. Of two
// regular "trovik" files in subfolders, the earlier one, dist/trovik, is taken. The OS picks the
// format, so a tar.gz given for windows and a plain tar given for linux are both refused as
// invalid.
TEST(Extract, WhichEntryIsTheExecutable) {
  const std::vector<ArchiveEntry> decoys = {
      {.path = "trovik", .kind = ArchiveEntry::kDir},
      {.path = "bin/trovik", .content = "/etc/passwd", .kind = ArchiveEntry::kSymlink},
      {.path = "hard/trovik", .content = "README", .kind = ArchiveEntry::kHardlink},
      {.path = "trovik.sig", .content = "nope"},
  };
  std::vector<ArchiveEntry> with_binary = decoys;
  with_binary.push_back({.path = "dist/trovik", .content = "the new binary"});
  with_binary.push_back({.path = "other/trovik", .content = "a second copy"});

  struct Case {
    const char* name;
    std::string archive;
    std::string os;
    std::string want;   // the bytes, or the error text
    bool error;
  };
  const std::vector<Case> cases = {
      {"TarGzSubFolder", testing::BuildTarGz(with_binary), "linux", "the new binary", false},
      {"TarGzOnlyDecoys", testing::BuildTarGz(decoys), "linux",
       "binary \"trovik\" not found in the release archive", true},
      {"PlainTarRefused", testing::BuildTar(with_binary), "linux",
       "invalid archive: gzip: invalid header", true},
      {"NotAnArchive", "<html>not found</html>", "darwin", "invalid archive: ", true},
      {"ZipForWindows",
       testing::BuildZip({{.path = "trovik.exe", .kind = ArchiveEntry::kDir},
                          {.path = "x/trovik.exe", .content = "C:\\", .kind = ArchiveEntry::kSymlink},
                          {.path = "dist/trovik.exe", .content = "MZ windows"}}),
       "windows", "MZ windows", false},
      {"ZipWithoutExe", testing::BuildZip({{.path = "trovik", .content = "linux one"}}), "windows",
       "binary \"trovik.exe\" not found in the release archive", true},
      {"TarGzForWindowsIsNotZip", testing::BuildTarGz(with_binary), "windows", "invalid archive: ",
       true},
  };
  for (const Case& c : cases) {
    try {
      const std::string got =
          ExtractBinary(c.archive, c.os, c.os == "windows" ? "trovik.exe" : "trovik");
      EXPECT_FALSE(c.error) << c.name;
      EXPECT_EQ(got, c.want) << c.name;
    } catch (const Error& e) {
      EXPECT_TRUE(c.error) << c.name << ": " << e.message();
      // Expected errors are matched as prefixes, so "invalid archive: " accepts any detail after
      // it.
      EXPECT_TRUE(e.message().starts_with(c.want)) << c.name << ": " << e.message();
    }
  }
}

TEST(Extract, EntryLargerThanTheCap) {
  const std::string archive =
      testing::BuildTarGz({{.path = "trovik", .content = std::string(4096, 'x')}});
  try {
    // The cap is in bytes: 1024 appears as "1 KiB" in the message, and the 4096-byte entry exceeds
    // it.
    ExtractRegularFile(archive, ArchiveFormat::kTarGz, "trovik", 1024);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "the \"trovik\" entry of the release archive is larger than the 1 KiB limit");
  }
}

// The content is built with an explicit length of 9 so the embedded NUL is part of it. The file
// ends up with mode 0755 even though it was 0700, and no temporary update files remain in its
// folder.
TEST(Replace, WritesBytesAndMode) {
  testing::TempDir dir;
  const std::string path = dir.WriteFile("bin/trovik", "old");
  ASSERT_EQ(chmod(path.c_str(), 0700), 0);
  ReplaceBinary(path, std::string("new\0bytes", 9));
  EXPECT_EQ(testing::ReadFileBytes(path), std::string("new\0bytes", 9));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_TRUE(testing::UpdateTempFiles(dir.path() + "/bin").empty());
}

// The rename onto a non-empty directory fails, and afterwards the directory's contents are intact
// and no temporary file is left.
TEST(Replace, RefusedRenameLeavesNothingBehind) {
  testing::TempDir dir;
  // A non-empty directory cannot be replaced by a file.
  dir.WriteFile("bin/trovik/keep", "k");
  const std::string path = dir.path() + "/bin/trovik";
  try {
    ReplaceBinary(path, "new");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().starts_with("could not replace " + path +
                                        " (re-run with sufficient permissions, e.g. sudo): "))
        << e.message();
  }
  EXPECT_EQ(testing::ReadFileBytes(path + "/keep"), "k");
  EXPECT_TRUE(testing::UpdateTempFiles(dir.path() + "/bin").empty());
}

// When the parent folder is missing, the message names that folder rather than the file.
TEST(Replace, MissingFolder) {
  testing::TempDir dir;
  try {
    ReplaceBinary(dir.path() + "/gone/trovik", "new");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().starts_with("cannot write to " + dir.path() +
                                        "/gone (re-run with sufficient permissions, e.g. sudo): "))
        << e.message();
  }
}

// A leading space, one leading v and the line end are trimmed, and a suffix is kept. The web page
// is quoted from its first 256 bytes: its first 22 are "<!doctype html>", the newline and
// "<html>", which leaves 234 of the x characters.
TEST(Latest, Lookup) {
  testing::ReleaseServer releases;
  const std::string url = releases.base_url() + "/releases/latest.txt";
  struct Case {
    const char* name;
    std::string body;
    std::string want;  // the version, or the error
  };
  const std::string page = "<!doctype html>\n<html>" + std::string(400, 'x') + "</html>";
  const std::vector<Case> cases = {
      {"LeadingVAndLineEnd", " v1.2.3\n", "1.2.3"},
      {"Suffix", "1.2.3-rc1", "1.2.3-rc1"},
      // A web page is cut at 256 bytes and quoted from its start.
      {"WebPage", page,
       "response from " + url + " does not look like a version: \"<!doctype html>\\n<html>" +
           std::string(256 - 22, 'x') + "\""},
  };
  for (const Case& c : cases) {
    releases.SetLatest(c.body);
    try {
      EXPECT_EQ(LatestVersion(url), c.want) << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.want) << c.name;
    }
  }

  // A missing file on the server gives "HTTP 404 from" followed by the URL.
  try {
    LatestVersion(releases.base_url() + "/releases/none.txt");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "HTTP 404 from " + releases.base_url() + "/releases/none.txt");
  }
}

// Plain http to a named host or to a private address, and any other scheme, all get the same
// refusal. Only https, or a loopback address like the test server's, is allowed.
TEST(Latest, OnlyHTTPSOrLoopback) {
  // Refused before any request or name lookup.
  for (const char* url : {"http://releases.example.com/releases/latest.txt",
                          "http://10.0.0.1/releases/latest.txt", "ftp://127.0.0.1/latest.txt"}) {
    try {
      LatestVersion(url);
      FAIL() << url;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), std::string("release base URL must use https (got \"") + url + "\")");
    }
  }
}

// The whole update in process, for the Windows layout (a zip holding trovik.exe).
TEST(UpdateInProcess, WindowsZip) {
  testing::ReleaseServer releases;
  const std::string zip = testing::BuildZip({{.path = "trovik.exe", .content = "MZ new"}});
  releases.AddRelease("0.10.51", "trovik-cli_windows_amd64.zip", zip);
  testing::TempDir dir;
  const std::string exe = dir.WriteFile("trovik.exe", "MZ old");

  // Both versions are given with a leading v and come back without it. Because the target is
  // given, latest.txt is never fetched.
  const auto [from, to] = Update({.base_url = releases.base_url(),
                                  .current = "v0.10.50",
                                  .target = "v0.10.51",
                                  .executable = exe,
                                  .os = "windows",
                                  .arch = "amd64"});
  EXPECT_EQ(from, "0.10.50");
  EXPECT_EQ(to, "0.10.51");
  EXPECT_EQ(testing::ReadFileBytes(exe), "MZ new");
  // The checksums are fetched before the archive, and these are the only two requests made.
  EXPECT_EQ(releases.Targets(),
            (std::vector<std::string>{"GET /releases/v0.10.51/checksums.txt",
                                      "GET /releases/v0.10.51/trovik-cli_windows_amd64.zip"}));
}

// Each request fails on one field: a target that is empty once its v is removed, an OS or
// architecture with no published archives, or a non-https base URL.
TEST(UpdateInProcess, RefusalsBeforeAnyRequest) {
  testing::ReleaseServer releases;
  struct Case {
    UpdateRequest request;
    std::string error;
  };
  const std::string base = releases.base_url();
  const std::vector<Case> cases = {
      {{.base_url = base, .current = "0.10.50", .target = "v"}, "no target version given"},
      {{.base_url = base, .current = "0.10.50", .target = "1.0.0", .os = "plan9", .arch = "amd64"},
       "no release archives are published for OS \"plan9\""},
      {{.base_url = base, .current = "0.10.50", .target = "1.0.0", .os = "linux", .arch = "386"},
       "no release archives are published for architecture \"386\""},
      {{.base_url = "http://example.com", .current = "0.10.50", .target = "1.0.0", .os = "linux",
        .arch = "amd64"},
       "release base URL must use https (got \"http://example.com\")"},
  };
  for (const Case& c : cases) {
    try {
      Update(c.request);
      FAIL() << c.error;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.error);
    }
  }
  // No case reached the server, so every refusal happens before a request is made.
  EXPECT_TRUE(releases.Targets().empty());
}

}  // namespace
}  // namespace trovik::selfupdate
