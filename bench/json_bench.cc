// Speed of the JSON writer on a typical large list reply: 10,000 objects of 8 fields.
#include <benchmark/benchmark.h>

#include <string>

#include "json/json.h"

namespace {

using trovik::json::Value;

// Builds the 10,000-element list outside the timed loop, so building it never counts in a
// measurement. Each element mixes integers, floats, booleans, a nested object, an array, and text
// with non-ASCII and markup characters.
Value MakeList() {
  Value list = Value::array();
  for (int i = 0; i < 10000; ++i) {
    list.push_back(Value::object({
        {"id", 100000 + i},
        {"name", "Point of interest " + std::to_string(i)},
        {"title", Value::object({{"en", "Old town"}, {"fr", "Vieille ville é"}})},
        {"description", "Walk <north> & turn left; café — 5 min"},
        {"latitude", 48.8566 + i * 1e-4},
        {"active", i % 2 == 0},
        {"tags", Value::array({"history", "walk"})},
        {"updated_at", "2024-05-01T12:00:00Z"},
    }));
  }
  return list;
}

void Run(benchmark::State& state, const trovik::json::WriteOptions& options) {
  const Value list = MakeList();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = trovik::json::Write(list, options);
    // Sums the output size over every iteration. SetBytesProcessed then receives the total
    // written, and the library reports it as bytes per second.
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_WriteCompact(benchmark::State& state) { Run(state, {}); }
void BM_WriteIndented(benchmark::State& state) { Run(state, {.indent = true, .trailing_newline = true}); }

void BM_Parse(benchmark::State& state) {
  // The input text is written once before the loop, so only Parse is timed. Its result goes to
  // DoNotOptimize so the parse cannot be dropped as unused.
  const std::string text = trovik::json::Compact(MakeList());
  for (auto _ : state) benchmark::DoNotOptimize(trovik::json::Parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}

BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteIndented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

}  // namespace
