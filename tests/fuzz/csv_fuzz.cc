// The CSV reader: any input either fails with a positioned parse error or gives records that,
// written back with every field quoted, read back the same (but for a "\r\n" inside a field,
// which the reader takes for "\n").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "check.h"
#include "cli/csv.h"

namespace {

using trovik::fuzz::Check;

std::string Quoted(const std::vector<trovik::cli::csv::Record>& records) {
  std::string out;
  for (const auto& record : records) {
    for (size_t i = 0; i < record.size(); ++i) {
      if (i > 0) out += ',';
      out += '"';
      for (char c : record[i]) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

// The records with each "\r\n" inside a field read as "\n", as the reader reads it.
std::vector<trovik::cli::csv::Record> FoldLineEnds(std::vector<trovik::cli::csv::Record> records) {
  for (auto& record : records) {
    for (std::string& field : record) {
      std::string folded;
      for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n') continue;
        folded += field[i];
      }
      field = std::move(folded);
    }
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trovik;
  std::vector<cli::csv::Record> records;
  try {
    records = cli::csv::ReadAll(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Error& e) {
    Check(e.message().starts_with("parse error on line "));
    return 0;
  }
  for (const auto& record : records) Check(!record.empty());
  Check(cli::csv::ReadAll(Quoted(records)) == FoldLineEnds(records));
  return 0;
}
