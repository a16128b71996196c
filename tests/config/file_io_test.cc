#include "config/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "support/run_trovik.h"

namespace trovik::config {
namespace {

TEST(ReadFileTest, ReadsEveryByteOfAnySizeUpToTheLimit) {
  testing::TempDir dir;
  struct Case {
    size_t size;
    size_t limit;
    bool fits;
  };
  // Sizes around the first read (the file's size plus one) and the growth steps of a read
  // whose size is not known, each at, below and above its limit.
  const Case cases[] = {{0, 10, true},        {1, 1, true},         {2, 1, false},
                        {4095, 1 << 20, true}, {4096, 4096, true},   {4097, 4096, false},
                        {70000, 1 << 20, true}, {70000, 70000, true}, {70001, 70000, false},
                        {5, 0, false}};
  for (const Case& c : cases) {
    std::string content(c.size, 'x');
    for (size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>('a' + i % 26);
    const std::string path = dir.WriteFile("f" + std::to_string(c.size), content);
    for (const bool regular : {false, true}) {
      SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit) +
                   (regular ? ", regular" : ""));
      try {
        const std::string got = regular ? ReadRegularFile(path, c.limit) : ReadFile(path, c.limit);
        EXPECT_TRUE(c.fits);
        EXPECT_EQ(got, content);
      } catch (const Error& e) {
        EXPECT_FALSE(c.fits);
        EXPECT_NE(e.message().find(": larger than the limit of "), std::string::npos) << e.message();
      }
    }
  }
  // Without a limit.
  const std::string big(300000, 'y');
  EXPECT_EQ(ReadRegularFile(dir.WriteFile("big", big)), big);
  EXPECT_EQ(ReadFile(dir.path() + "/big"), big);
}

// A replaced file gets exactly the mode asked for, or that less the umask as any new file; an
// existing file's mode does not carry over, and nothing but the file is left in the folder.
TEST(ReplaceFileTest, ModeExactOrLessTheUmask) {
  struct Case {
    mode_t mode;
    bool exact;
    mode_t umask;
    mode_t want;
  };
  const Case cases[] = {{0644, false, 022, 0644}, {0644, false, 077, 0600},
                        {0600, true, 0, 0600},    {0755, true, 077, 0755}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.exact ? " exact" : "") + " umask " +
                 std::to_string(c.umask));
    testing::TempDir dir;
    const std::string path = dir.WriteFile("file", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const mode_t saved = ::umask(c.umask);
    ReplaceFile(path, "new", {.mode = c.mode, .exact_mode = c.exact});
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
    EXPECT_EQ(testing::ReadFileBytes(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// The append form adds to a file or makes it; the create-new form makes a file only where
// nothing has the name. Neither writes through a symbolic link (to a file or to nowhere), and
// neither waits on a FIFO.
TEST(AppendAndCreateNewTest, WriteOnlyWhereTheyMay) {
  enum There { kNothing, kFile, kLink, kDanglingLink, kFIFO };
  struct Case {
    const char* name;
    bool create_new;  // CreateNewFile, else AppendToFile
    There there;
    std::string error;  // "" = success; "PATH" stands for the file's path
    int code;           // the FileError's code, 0 for another Error
  };
  const Case cases[] = {
      {"AppendToMissing", false, kNothing, "", 0},
      {"AppendToFile", false, kFile, "", 0},
      {"AppendThroughLink", false, kLink, "open PATH: too many levels of symbolic links", ELOOP},
      {"AppendThroughDanglingLink", false, kDanglingLink,
       "open PATH: too many levels of symbolic links", ELOOP},
      {"AppendToFIFO", false, kFIFO, "open PATH: not a regular file", 0},
      {"CreateNew", true, kNothing, "", 0},
      {"CreateOverFile", true, kFile, "open PATH: file exists", EEXIST},
      {"CreateOverLink", true, kLink, "open PATH: file exists", EEXIST},
      {"CreateOverDanglingLink", true, kDanglingLink, "open PATH: file exists", EEXIST},
      {"CreateOverFIFO", true, kFIFO, "open PATH: file exists", EEXIST},
  };
  // More than one write's worth on some systems, so that every byte must arrive.
  const std::string data = "line\n" + std::string(1 << 20, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string path = dir.path() + "/file";
    const std::string target = dir.path() + "/target";
    const mode_t saved = ::umask(022);
    if (c.there == kFile) dir.WriteFile("file", "old\n");
    if (c.there == kLink) dir.WriteFile("target", "precious");
    if (c.there == kLink || c.there == kDanglingLink) {
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    }
    if (c.there == kFIFO) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    try {
      if (c.create_new) {
        CreateNewFile(path, data, 0640);
      } else {
        AppendToFile(path, data, 0640);
      }
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(testing::ReadFileBytes(path), (c.there == kFile ? "old\n" : "") + data);
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.there == kFile ? 0644u : 0640u);
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), testing::Substitute(c.error, {{"PATH", path}}));
      const auto* file_error = dynamic_cast<const FileError*>(&e);
      EXPECT_EQ(file_error != nullptr ? file_error->Code() : 0, c.code);
      if (c.there == kFile) {
        EXPECT_EQ(testing::ReadFileBytes(path), "old\n");
      }
    }
    ::umask(saved);
    if (c.there == kLink) {
      EXPECT_EQ(testing::ReadFileBytes(target), "precious");
    }
    if (c.there == kDanglingLink) {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
  }
}

}  // namespace
}  // namespace trovik::config
