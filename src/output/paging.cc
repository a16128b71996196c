/*
 * Turns the paging meta of a list reply into a fixed record and into the texts that tell a user
 * more results exist. HasMorePages makes the decision from the meta and the number of rows shown;
 * PaginationFooter and TruncationWarning both call it and quote a page count only when it is
 * known.
 */
#include "output/paging.h"

#include "text/format.h"

namespace trovik::output {

json::Value MetaRecord(const Meta& meta) {
  return json::MakeRecord({{"page", meta.page},
                           {"pages", meta.pages},
                           {"per_page", meta.per_page},
                           {"count", meta.count}});
}

PagingState HasMorePages(const std::optional<Meta>& meta, size_t shown) {
  // No meta, or a count of zero, means nothing further to fetch.
  if (!meta || meta->count == 0) return {};
  if (meta->page > 0 && meta->per_page > 0) {
    int64_t pages = meta->pages;
    // A pages value of 0 is derived by rounding up: count 250 and per_page 100 give 2 with
    // remainder 50, so 3 pages; page 2 then reports more and page 3 does not.
    if (pages == 0) {
      pages = meta->count / meta->per_page;
      if (meta->count % meta->per_page != 0) ++pages;
    }
    return {meta->page < pages, pages};
  }
  // Without a usable page number only the row count tells; the page count stays unknown.
  return {static_cast<int64_t>(shown) < meta->count, 0};
}

std::string PaginationFooter(const std::optional<Meta>& meta, size_t shown) {
  const PagingState state = HasMorePages(meta, shown);
  if (!state.more) return "";
  if (state.page_count > 0) {
    return text::Sprintf(
        "Showing %d of %d (page %d of %d) \u2014 pass --page / --per-page to see more", shown,
        meta->count, meta->page, state.page_count);
  }
  return text::Sprintf("Showing %d of %d \u2014 pass --page / --per-page to see more", shown,
                       meta->count);
}

std::string TruncationWarning(const std::optional<Meta>& meta, size_t shown) {
  const PagingState state = HasMorePages(meta, shown);
  if (!state.more) return "";
  if (state.page_count > 0) {
    return text::Sprintf(
        "warning: showing %d of %d results (page %d of %d) \u2014 pass --page N / --per-page "
        "(max 1000) to fetch the rest",
        shown, meta->count, meta->page, state.page_count);
  }
  return text::Sprintf(
      "warning: showing %d of %d results \u2014 pass --page N / --per-page (max 1000) to fetch "
      "the rest",
      shown, meta->count);
}

}  // namespace trovik::output
