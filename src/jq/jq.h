// The jq engine (libjq, loaded on first use so commands without --jq never pay for it).
//
//   jq::Program program = jq::Program::Compile(".[].id | debug");
//   program.SetStderrOutput(run.errors());  // debug's lines and halt_error(0)'s message
//   for (const json::Value& id : program.Run(list)) ...
//
// A program sees the host as jq's command line does with a single input: `input` has nothing
// more to read and fails, `[inputs]` is [], `input_filename` is null, `debug` writes
// ["DEBUG:",<value>] as one compact line on the program's stderr output (standard error unless
// set). `halt` ends the run with the results so far; so does `halt_error` with exit code 0,
// writing its message on that same output as jq does (a text as it is, another value as compact
// JSON and a line break, null nothing). `halt_error` with any other code (5 unless given) fails
// the run.
//
// Failures: "jq: libjq is not available: <loader's text>" (from Compile), jq's own compile and
// runtime messages ("No more inputs" from `input`), and halt_error's message: a text without
// its trailing line breaks, another value as compact JSON, and for null
// "halt_error with exit code <code>".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "json/json.h"

namespace trovik::jq {

// A compiled jq program. It holds one libjq state: use it from one thread at a time.
class Program {
 public:
  // Parses and compiles a jq program with no variables. Throws trovik::Error carrying the
  // compiler's message (libjq prints nothing itself); the caller adds its own context
  // ("invalid jq expression: %w").
  static Program Compile(std::string_view expression);
  // Compile, with `meanwhile` run on a thread of its own while jq compiles (some 30 ms of its
  // builtins): work the caller would otherwise do after the compile, such as loading another
  // library. The thread starts once libjq is loaded (the dynamic loader serves one thread at a
  // time, so the compile never queues behind it) and is joined before this returns or throws;
  // when the system gives no thread, `meanwhile` runs here first. It must not touch jq; null
  // runs nothing.
  using Task = void (*)() noexcept;
  static Program Compile(std::string_view expression, Task meanwhile);

  // Where the program's stderr output goes: what jq's command line writes on its standard
  // error while a program runs, that is the lines of `debug` and the message of `halt_error`
  // with exit code 0 (standard error until set). The output must outlive the program's runs; a
  // failed write is ignored.
  void SetStderrOutput(Output& out);

  // Runs the program over one input; returns its results in order. A runtime error throws
  // trovik::Error with jq's message.
  std::vector<json::Value> Run(const json::Value& input) const;
  // Same, passing each result to emit as soon as jq yields it, so the results before a
  // runtime error can be written before the error is thrown.
  void Run(const json::Value& input, const std::function<void(json::Value)>& emit) const;
  // Runs the program over a list of `count` values, each made by element(i, scratch) (which
  // returns it, possibly as `scratch`) and converted for jq before the next is made, so the
  // list is never held in two forms at once.
  using Element = std::function<const json::Value&(size_t i, json::Value& scratch)>;
  void RunList(size_t count, const Element& element,
               const std::function<void(json::Value)>& emit) const;
  // RunList over values given as JSON texts (already known to be readable, such as the rows of
  // a json::LazyArray), read straight into jq's values.
  using ElementText = std::function<std::string_view(size_t i)>;
  void RunListText(size_t count, const ElementText& element,
                   const std::function<void(json::Value)>& emit) const;

  Program(Program&&) noexcept;
  Program& operator=(Program&&) noexcept;
  ~Program();

 private:
  struct State;
  explicit Program(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace trovik::jq
