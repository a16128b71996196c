#include "cli/group_helpers.h"

namespace trovik::cli {

std::optional<output::Meta> OutputMeta(const std::optional<api::PaginationMeta>& meta) {
  if (!meta) return std::nullopt;
  return output::Meta{
      .page = meta->Page, .pages = meta->Pages, .per_page = meta->PerPage, .count = meta->Count};
}

void PrintListResult(const RunState& run, const std::optional<output::Columns>& columns,
                     const api::ListResult& result) {
  run.Printer().PrintList(columns, result.items, OutputMeta(result.meta));
}

}  // namespace trovik::cli
