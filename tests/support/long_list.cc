/*
 * Builds one JSON list page row by row into a single string. Each row cycles through five names
 * and five types by its index and fills a fixed format with fields derived from that index. The
 * closing meta reports the paging for the requested total.
 */
#include "support/long_list.h"

#include <cstdio>

namespace trovik::testing {

std::string LongListPage(int rows, int count) {
  static const char* const kTypes[] = {"tour", "list", "organization", "menu", "search"};
  static const char* const kNames[] = {"Old town walk", "Caf\u00e9 & bar crawl",
                                       "Museum <highlights>", "Harbour \"classic\" tour",
                                       "Parks\tand gardens"};
  std::string out = "{\"collections\":[";
  // The reserve is a per-row upper estimate, so appending rows rarely reallocates.
  out.reserve(static_cast<size_t>(rows) * 340 + 128);
  char buf[512];
  for (int i = 0; i < rows; ++i) {
    if (i > 0) out += ',';
    const int id = 100000 + i;
    std::string name = kNames[i % 5];
    // Names are JSON text already: escape the quote and the tab.
    std::string escaped;
    for (char c : name) {
      if (c == '"') escaped += "\\\"";
      else if (c == '\t') escaped += "\\t";
      else escaped += c;
    }
    // Each name gets its row index appended, and published is false for rows 0, 3, 6 and so on.
    std::snprintf(buf, sizeof buf,
                  "{\"id\":%d,\"name\":\"%s %d\",\"title\":{\"en\":\"City stop %d\",\"fr\":"
                  "\"\\u00c9tape %d\"},\"description\":{\"en\":\"Walk past stop %d.\",\"de\":null},"
                  "\"type\":\"%s\",\"position\":%d,\"published\":%s,\"tags\":[\"museum\",\"live\"],"
                  "\"lat\":%.6f,\"lng\":%.6f,\"created_at\":\"2024-01-%02dT10:00:00Z\","
                  "\"updated_at\":\"2024-06-%02dT08:30:00Z\"}",
                  id, escaped.c_str(), i, i, i, i, kTypes[i % 5], i + 1, i % 3 == 0 ? "false" : "true",
                  52.0 + (i % 1000) * 0.000731, 4.0 + (i % 977) * 0.001093, 1 + i % 28, 1 + i % 28);
    out += buf;
  }
  if (count < rows) count = rows;
  // For rows 10 and count 25, pages is (25 + 9) / 10 = 3. A count of 0 becomes rows, which gives
  // one page, and zero rows also give one page.
  const int pages = rows == 0 ? 1 : (count + rows - 1) / rows;
  std::snprintf(buf, sizeof buf, "],\"meta\":{\"page\":1,\"pages\":%d,\"per_page\":%d,\"count\":%d}}",
                pages, rows, count);
  out += buf;
  return out;
}

}  // namespace trovik::testing
