// Printing a long list: 10,000 rows of 8 columns through the human table and the JSON
// envelope, into a string.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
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

// Collects everything written into one string whose capacity is kept between runs, like a
// terminal or pipe that takes the bytes as they come (std::ostringstream would add the cost of
// its own buffer growth to every measurement).
class StringSink : public std::streambuf {
 public:
  std::string text;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) text.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
};

const Meta kMeta{.page = 1, .pages = 3, .per_page = 10000, .count = 25000};

void Run(benchmark::State& state, bool json) {
  const Array rows = MakeRows(10000);
  StringSink out_sink, err_sink;
  std::ostream out_stream(&out_sink), err_stream(&err_sink);
  trovik::StreamOutput out(out_stream), err(err_stream);
  size_t bytes = 0;
  for (auto _ : state) {
    out_sink.text.clear();
    err_sink.text.clear();
    Printer printer;
    printer.json = json;
    printer.out = &out;
    printer.err = &err;
    printer.PrintList(std::nullopt, rows, kMeta);
    bytes = out_sink.text.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_HumanTable10k(benchmark::State& state) { Run(state, false); }
void BM_JSONEnvelope10k(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_HumanTable10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONEnvelope10k)->Unit(benchmark::kMillisecond);

}  // namespace
