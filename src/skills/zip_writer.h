// A small zip archive writer whose output depends only on what is put in: every entry is
// deflated (zlib, raw deflate), carries no date or time (both fields zero) and no extra fields,
// and is listed as a Unix file of mode 0644. The same entries give the same bytes on every run
// and machine with the same zlib, which general archive libraries cannot promise (they add
// timestamps and extra fields of their own).
//
//   ZipWriter zip;
//   zip.AddEntry("trovik/SKILL.md", text);   // "creating zip entry trovik/SKILL.md: ..."
//   std::string bytes = zip.Finish();       // "closing zip: ..."
//
// Failures throw trovik::Error: an entry name that is empty, longer than 65535 bytes or added
// twice, and sizes beyond the classic format's limits (4 GiB per entry and archive, 65535
// entries), for which this writer has no need of the 64-bit extensions; or a deflate failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trovik::skills {

class ZipWriter {
 public:
  // Appends one deflated entry holding data.
  void AddEntry(std::string_view name, std::string_view data);
  // Writes the central directory and returns the whole archive. The writer is empty again
  // afterwards.
  std::string Finish();

 private:
  struct Entry {
    std::string name;
    uint32_t crc = 0;
    uint32_t compressed_size = 0;
    uint32_t size = 0;
    uint32_t offset = 0;  // of the entry's local header
  };
  static void PutSharedFields(std::string& out, const Entry& e);
  std::string out_;
  std::vector<Entry> entries_;
};

}  // namespace trovik::skills
