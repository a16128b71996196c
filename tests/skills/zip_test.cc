// The skill archive and the zip writer under it, read back with libarchive: the entries, their
// method and bytes, and the fields that must stay empty for the archive to be the same on
// every run.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "skills/skills.h"
#include "skills/zip_writer.h"

namespace trovik::skills {
namespace {

struct ReadEntry {
  std::string name;
  std::string format;  // libarchive's name of the entry's format, with its method
  int mode = 0;
  std::string data;
};

// Every entry of a zip held in memory, as libarchive reads it (central directory included).
std::vector<ReadEntry> ReadZip(const std::string& bytes) {
  struct archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  EXPECT_EQ(archive_read_open_memory(a, bytes.data(), bytes.size()), ARCHIVE_OK)
      << archive_error_string(a);
  std::vector<ReadEntry> entries;
  struct archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    ReadEntry e{.name = archive_entry_pathname(entry),
                .format = archive_format_name(a),
                .mode = static_cast<int>(archive_entry_perm(entry))};
    char buffer[4096];
    la_ssize_t n;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
      e.data.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(n, 0) << archive_error_string(a);
    entries.push_back(std::move(e));
  }
  EXPECT_EQ(status, ARCHIVE_EOF) << archive_error_string(a);
  archive_read_free(a);
  return entries;
}

uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(const std::string& b, size_t at) {
  return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

TEST(BuildZip, OneDeflatedSkillEntry) {
  const std::string zip = BuildZip();
  const std::vector<ReadEntry> entries = ReadZip(zip);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "trovik/SKILL.md");
  EXPECT_EQ(entries[0].format, "ZIP 2.0 (deflation)");
  EXPECT_EQ(entries[0].mode, 0644);
  EXPECT_EQ(entries[0].data, SkillText());
  // Really compressed, not stored under a deflate label.
  EXPECT_LT(zip.size(), SkillText().size());
}

TEST(BuildZip, SameBytesEveryTime) { EXPECT_EQ(BuildZip(), BuildZip()); }

// The fields that would make two archives differ: date, time and extra fields, in the local
// header and in the central directory.
TEST(BuildZip, NoDateTimeOrExtraFields) {
  const std::string zip = BuildZip();
  ASSERT_GE(zip.size(), 30u);
  ASSERT_EQ(U32(zip, 0), 0x04034b50u);
  EXPECT_EQ(U16(zip, 8), 8) << "method";
  EXPECT_EQ(U16(zip, 10), 0) << "time";
  EXPECT_EQ(U16(zip, 12), 0) << "date";
  EXPECT_EQ(U16(zip, 28), 0) << "extra length";

  ASSERT_GE(zip.size(), 22u);
  const size_t end = zip.size() - 22;
  ASSERT_EQ(U32(zip, end), 0x06054b50u);
  EXPECT_EQ(U16(zip, end + 10), 1) << "entries";
  const size_t central = U32(zip, end + 16);
  ASSERT_LT(central + 46, zip.size());
  ASSERT_EQ(U32(zip, central), 0x02014b50u);
  EXPECT_EQ(U16(zip, central + 12), 0) << "time";
  EXPECT_EQ(U16(zip, central + 14), 0) << "date";
  EXPECT_EQ(U16(zip, central + 30), 0) << "extra length";
  EXPECT_EQ(U16(zip, central + 32), 0) << "comment length";
  EXPECT_EQ(U32(zip, central + 42), 0u) << "local header offset";
}

TEST(ZipWriter, SeveralEntriesIncludingEmptyAndBinary) {
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  ZipWriter zip;
  zip.AddEntry("a/empty.txt", "");
  zip.AddEntry("b.bin", binary);
  zip.AddEntry("c.md", "# title\n");
  const std::vector<ReadEntry> entries = ReadZip(zip.Finish());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a/empty.txt");
  EXPECT_EQ(entries[0].data, "");
  EXPECT_EQ(entries[1].name, "b.bin");
  EXPECT_EQ(entries[1].data, binary);
  EXPECT_EQ(entries[2].name, "c.md");
  EXPECT_EQ(entries[2].data, "# title\n");
}

TEST(ZipWriter, FinishEmptiesTheWriter) {
  ZipWriter zip;
  zip.AddEntry("x", "1");
  const std::string first = zip.Finish();
  zip.AddEntry("x", "1");
  EXPECT_EQ(zip.Finish(), first);
  EXPECT_EQ(ReadZip(ZipWriter().Finish()).size(), 0u);
}

TEST(ZipWriter, RefusesBadNames) {
  ZipWriter zip;
  zip.AddEntry("dup", "1");
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"", "creating zip entry : empty entry name"},
      {"dup", "creating zip entry dup: duplicate entry name"},
      {std::string(70000, 'n'), "creating zip entry " + std::string(70000, 'n') +
                                    ": entry name too long"},
  };
  for (const Case& c : cases) {
    try {
      zip.AddEntry(c.name, "data");
      ADD_FAILURE() << "accepted " << c.name.substr(0, 10);
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // A refused entry leaves the archive as it was.
  const std::vector<ReadEntry> entries = ReadZip(zip.Finish());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "dup");
}

TEST(ReadDoc, TheGuidesByFileName) {
  EXPECT_FALSE(ReadDoc("trovik-reference.md").empty());
  EXPECT_FALSE(ReadDoc("trovik-workflows.md").empty());
  for (const char* name : {"SKILL.md", "trovik-reference", "../trovik-reference.md", ""}) {
    try {
      ReadDoc(name);
      ADD_FAILURE() << "found " << name;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "open " + std::string(name) + ": file does not exist");
    }
  }
}

}  // namespace
}  // namespace trovik::skills
