// Printing a list reply: the one place list commands go through, so every list prints alike.
//
//   PrintListResult(run, {"id", "name", "title"}, api::ListCollections(run.Client(), query));
//
// The list commands of families (family.h) call it; so does a list written by hand.
#pragma once

#include <optional>

#include "api/client.h"
#include "api/endpoint.h"
#include "cli/state.h"
#include "output/paging.h"
#include "output/printer.h"

namespace trovik::cli {

// The paging meta of a reply as the printer takes it (absent stays absent).
std::optional<output::Meta> OutputMeta(const std::optional<api::PaginationMeta>& meta);

// Prints a list reply as a table of columns (or in the machine modes) with its paging meta; an
// absent list of items prints as an empty one. Without columns the table takes its columns from
// the items.
void PrintListResult(const RunState& run, const std::optional<output::Columns>& columns,
                     const api::ListResult& result);

}  // namespace trovik::cli
