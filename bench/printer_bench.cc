// Printing a long list: 10,000 rows of 8 columns through the human table and the JSON
// envelope, into a string.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "json/json.h"
#include "output/printer.h"

namespace {

using trovik::json::Array;
using trovik::json::Value;
using trovik::output::Meta;
using trovik::output::Printer;

Array MakeRows(int n) {
  Array rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    Value row(Value::value_t::object);
    row["id"] = static_cast<double>(1000 + i);
    row["position"] = static_cast<double>(i);
    row["name"] = "Stop number " + std::to_string(i);
    row["type"] = i % 2 == 0 ? "tour" : "list";
    row["title"] = Value::object_t{{"en", Value("Title " + std::to_string(i))},
                                   {"fr", Value("Titre " + std::to_string(i))}};
    row["lat"] = 52.37 + i * 1e-5;
    row["published"] = i % 3 == 0;
    row["tags"] = Value::array_t{Value("a"), Value("b")};
    rows.push_back(std::move(row));
  }
  return rows;
}

const Meta kMeta{.page = 1, .pages = 3, .per_page = 10000, .count = 25000};

void Run(benchmark::State& state, bool json) {
  const Array rows = MakeRows(10000);
  size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    Printer printer;
    printer.json = json;
    printer.out = &out;
    printer.err = &err;
    printer.PrintList(std::nullopt, rows, kMeta);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_HumanTable10k(benchmark::State& state) { Run(state, false); }
void BM_JSONEnvelope10k(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_HumanTable10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONEnvelope10k)->Unit(benchmark::kMillisecond);

}  // namespace
