#include "jq/jq.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/output.h"

namespace trovik::jq {
namespace {

std::string Results(std::string_view program, std::string_view input) {
  std::string out;
  for (const auto& v : Program::Compile(program).Run(json::Parse(input))) {
    out += json::Write(v, json::WriteOptions{.escape_html = false});
    out += '\n';
  }
  return out;
}

std::string RunError(std::string_view program, std::string_view input) {
  try {
    Program::Compile(program).Run(json::Parse(input));
  } catch (const Error& e) {
    return e.message();
  }
  return "no error";
}

TEST(Jq, RunsAndConvertsResults) {
  const struct {
    const char* program;
    const char* input;
    const char* want;
  } cases[] = {
      {".[]", R"([1, "a", {"b": null}, [true, false]])", "1\n\"a\"\n{\"b\":null}\n[true,false]\n"},
      {".", R"({"z": 1, "a": {"y": 2, "b": 3}})", "{\"a\":{\"b\":3,\"y\":2},\"z\":1}\n"},
      {"{b: 1, a: 2}", "null", "{\"a\":2,\"b\":1}\n"},
      {".name", R"({"name": "é日😀 <&> \u2028 \u0000"})", "\"é日😀 <&> \\u2028 \\u0000\"\n"},
      {"keys[0], length", R"({"clé": [1, 2]})", "\"clé\"\n1\n"},
      {".", "9007199254740993", "9007199254740992\n"},  // jq numbers are doubles
      {". * 2", "0.1", "0.2\n"},
      {"nan, infinite, -infinite", "null", "null\n1.7976931348623157e+308\n-1.7976931348623157e+308\n"},
      {"empty", "1", ""},
      {"1, 2 | halt", "null", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Results(c.program, c.input), c.want) << c.program;
}

TEST(Jq, RuntimeErrorsCarryJqMessage) {
  EXPECT_EQ(RunError("error(\"boom\")", "null"), "boom");
  EXPECT_EQ(RunError(".a", "5"), "Cannot index number with string \"a\"");
  EXPECT_EQ(RunError("error({\"x\": 1})", "null"), "{\"x\":1}");
  EXPECT_EQ(RunError("\"bye\\n\" | halt_error", "null"), "bye");
}

TEST(Jq, ResultsBeforeAnErrorArePassedOn) {
  const Program p = Program::Compile(".[] | if . == 3 then error(\"three\") else . end");
  std::vector<json::Value> seen;
  try {
    p.Run(json::Parse("[1, 2, 3, 4]"), [&](json::Value v) { seen.push_back(std::move(v)); });
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "three");
  }
  EXPECT_EQ(json::Compact(json::Value(seen)), "[1,2]");
  // The same program runs again from a clean state.
  EXPECT_EQ(json::Compact(json::Value(p.Run(json::Parse("[5]")))), "[5]");
}

TEST(Jq, CompileErrorsAreCapturedNotPrinted) {
  const std::pair<const char*, const char*> cases[] = {
      {".a | ???", "syntax error, unexpected '?'"},
      {"{", "syntax error, unexpected $end"},
      {"foo(1)", "foo/1 is not defined"},
      {"$x", "$x is not defined"},
  };
  for (const auto& [program, want] : cases) {
    testing::internal::CaptureStderr();
    std::string message;
    try {
      Program::Compile(program);
    } catch (const Error& e) {
      message = e.message();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << program;
    EXPECT_NE(message.find(want), std::string::npos) << message;
    EXPECT_EQ(message.find("jq: error"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// A program reaches the host as jq's command line does with a single input: there is nothing
// more to read and no input file, modules are looked for in the working directory only, and
// `debug` writes one compact line, and halt_error with exit code 0 its message, on the
// program's stderr output. libjq 1.6 leaves the input and debug callbacks and the module search
// path unset unless they are set.
TEST(Jq, BuiltinsThatReachTheHost) {
  EXPECT_EQ(RunError("input", "null"), "No more inputs");
  EXPECT_EQ(RunError(".a, input", R"({"a": 1})"), "No more inputs");
  EXPECT_EQ(RunError(R"(error("break"))", "null"), "break");  // the program's own error
  EXPECT_EQ(Results("[inputs], first(inputs), input_filename, (try input catch 0)", "1"),
            "[]\nnull\n0\n");
  EXPECT_NE(RunError(R"(import "m" as m; .)", "null").find("module not found: m"),
            std::string::npos);

  std::ostringstream stderr_text;
  StreamOutput stderr_output(stderr_text);
  Program program = Program::Compile(R"((.[] | debug | .a), ("bye\n" | halt_error(0)), 3)");
  program.SetStderrOutput(stderr_output);
  testing::internal::CaptureStderr();
  const std::vector<json::Value> results = program.Run(json::Parse(R"([{"a": "x<"}, {"a": 2.5}])"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(json::Compact(json::Value(results)), R"(["x\u003c",2.5])");
  EXPECT_EQ(stderr_text.str(),
            "[\"DEBUG:\",{\"a\":\"x<\"}]\n[\"DEBUG:\",{\"a\":2.5}]\nbye\n");
}

TEST(Jq, ProgramsMove) {
  Program a = Program::Compile(".x");
  Program b = std::move(a);
  a = Program::Compile(".y");
  EXPECT_EQ(json::Compact(json::Value(b.Run(json::Parse(R"({"x":1,"y":2})")))), "[1]");
  EXPECT_EQ(json::Compact(json::Value(a.Run(json::Parse(R"({"x":1,"y":2})")))), "[2]");
}

// The task given to Compile runs once, on another thread, and is over by the time Compile
// returns or throws (a thread left running would end the test program); the program, or the
// compile error, is the same as without a task.
TEST(Jq, CompileRunsATaskMeanwhile) {
  static std::atomic<int> runs;
  static std::thread::id ran_on;
  const Program::Task task = []() noexcept {
    ran_on = std::this_thread::get_id();
    ++runs;
  };
  const auto outcome = [](const Program& program) {
    return json::Compact(json::Value(program.Run(json::Parse(R"([{"id": 1}, {"id": 2}])"))));
  };
  for (const char* program : {".[].id", ".[", "foo(1)"}) {
    runs = 0;
    ran_on = {};
    std::string with, without;
    try {
      with = outcome(Program::Compile(program, task));
    } catch (const Error& e) {
      with = e.message();
    }
    EXPECT_EQ(runs, 1) << program;
    EXPECT_NE(ran_on, std::this_thread::get_id()) << program;
    try {
      without = outcome(Program::Compile(program));
    } catch (const Error& e) {
      without = e.message();
    }
    EXPECT_EQ(with, without) << program;
  }
}

// The three ways into jq give a program the same list: a decoded value, elements made one at a
// time, and element texts read straight into jq. Programs that see jq's own member order
// (keys_unsorted, to_entries, .[] on an object), change shared strings, or compare values
// show any difference.
TEST(Jq, ListsReadAnyWayAreTheSame) {
  const std::vector<std::string> elements = {
      R"({"b":"tour","a":1,"c":{"z":null,"y":[1,2.5,-0,1e-7]},"b":"list"})",
      R"({"name":"Caf\u00e9 \ud83d\ude00 <&>","tags":["tour","tour"],"n":18446744073709551615})",
      R"({"é":"\ufffd","":"tour","big":12345678901234567890123,"t":true,"f":false})",
      R"({"k\u0065y":"caf\u00e9","z\"q":"\"","key":"plain","k\u0065y2":[{"\u00e9":1}]})",
      "{}",
  };
  std::string list = "[";
  for (const std::string& e : elements) list += (list.size() > 1 ? "," : "") + e;
  list += "]";
  const char* programs[] = {
      ".",
      "map(keys_unsorted)",
      "map(to_entries)",
      ".[] | .[]",
      R"(map(.b + "x"), map(.b), map(.tags // [] | map(ascii_upcase)), map(.tags))",
      R"(map(.name // "" | explode | implode))",
      R"(.[0].b == .[2][""])",
      "map(tostring)",
  };
  for (const char* source : programs) {
    const Program program = Program::Compile(source);
    std::string whole, one_by_one, texts;
    const auto collect = [](std::string& out) {
      return [&out](json::Value v) { out += json::Write(v, {.escape_html = false}) + "\n"; };
    };
    program.Run(json::Parse(list), collect(whole));
    program.RunList(
        elements.size(),
        [&](size_t i, json::Value& scratch) -> const json::Value& {
          scratch = json::Parse(elements[i]);
          return scratch;
        },
        collect(one_by_one));
    program.RunListText(elements.size(), [&](size_t i) { return std::string_view(elements[i]); },
                        collect(texts));
    EXPECT_EQ(one_by_one, whole) << source;
    EXPECT_EQ(texts, whole) << source;
  }
}

}  // namespace
}  // namespace trovik::jq
