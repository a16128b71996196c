/*
 * Converts an API paging meta into the printer's Meta field by field, and passes a list reply's
 * items, the columns and that meta to the run's printer.
 */
#include "cli/group_helpers.h"

namespace trovik::cli {

std::optional<output::Meta> OutputMeta(const std::optional<api::PaginationMeta>& meta) {
  if (!meta) return std::nullopt;
  return output::Meta{
      .page = meta->page, .pages = meta->pages, .per_page = meta->per_page, .count = meta->count};
}

void PrintListResult(const RunState& run, const std::optional<output::Columns>& columns,
                     const api::ListResult& result) {
  run.Printer().PrintList(columns, result.items, OutputMeta(result.meta));
}

}  // namespace trovik::cli
