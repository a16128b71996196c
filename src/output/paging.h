// Paging numbers of a list reply, and the texts that tell a user more pages exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "json/json.h"

namespace trovik::output {

// The "meta" object of a list reply, copied by the command from the API's paging meta.
struct Meta {
  int64_t page = 0;
  int64_t pages = 0;
  int64_t per_page = 0;
  int64_t count = 0;

  friend bool operator==(const Meta&, const Meta&) = default;
};

// The meta as a fixed record: "page", "pages", "per_page", "count", in that order.
json::Value MetaRecord(const Meta& meta);

struct PagingState {
  bool more = false;       // pages beyond the shown rows exist
  int64_t page_count = 0;  // the page count to quote; 0 when unknown
};

// Whether more results exist beyond the `shown` rows of this reply.
PagingState HasMorePages(const std::optional<Meta>& meta, size_t shown);

// The human footer under a table ("Showing 3 of 250 (page 1 of 3) — ..."), or "".
std::string PaginationFooter(const std::optional<Meta>& meta, size_t shown);

// The warning the machine modes write to standard error ("warning: showing ..."), or "".
std::string TruncationWarning(const std::optional<Meta>& meta, size_t shown);

}  // namespace trovik::output
