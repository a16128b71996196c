// Running a jq program over a list reply: the rows of a 1,000-row page (about 330 KB, the same
// bytes as bench/list.sh's small page) read into jq's values and run through `.[].id`, as
// `collections list --jq '.[].id'` does once the reply is in.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "jq/jq.h"
#include "json/lazy_array.h"
#include "support/long_list.h"

namespace {

void BM_ListThroughJQ1k(benchmark::State& state) {
  const auto page = std::make_shared<const std::string>(trovik::testing::LongListPage(1000));
  std::optional<trovik::json::LazyListMember> reply = trovik::json::ReadListMember(page, "collections");
  const trovik::json::LazyArray& rows = reply->list;
  const trovik::jq::Program program = trovik::jq::Program::Compile(".[].id");
  size_t results = 0;
  for (auto _ : state) {
    results = 0;
    program.RunListText(
        rows.size(), [&](size_t i) { return rows.Text(i); },
        [&](trovik::json::Value) { ++results; });
  }
  state.counters["rows"] = static_cast<double>(results);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page->size()));
}

}  // namespace

BENCHMARK(BM_ListThroughJQ1k)->Unit(benchmark::kMillisecond);
