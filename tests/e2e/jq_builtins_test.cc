// `--jq` programs that use the builtins reaching outside their input, end to end: a program
// runs over the one reply it is given, as jq's command line over a single input. Standard
// input, which jq's command line would read for more, is never read; `debug` writes on standard
// error and leaves standard output to the results.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"

namespace trovik::testing {
namespace {
namespace jq_builtins_cases {

constexpr const char* kSeeded = R"({"seed": {"/api/public/collections": [
    {"id": 42, "name": "Tour", "tags": ["a<b"]},
    {"id": 43, "name": "Menu"}]}})";

constexpr const char* kList = "GET /api/public/collections";

const CommandCase kCases[] = {
    {.name = "InputHasNothingMoreToRead",
     .args = {"collections", "list", "--jq", ".[0].id, input"},
     .script = kSeeded,
     .status = 1,
     .out = Exact("42\n"),
     .err = Exact("{\"error\":\"jq: No more inputs\"}\n"),
     .requests = {kList},
     .stdin_data = "{\"id\": 7}\n"},
    {.name = "InputsAreNoneAndNoFile",
     .args = {"collections", "list", "--jq", "{inputs: [inputs], file: input_filename}"},
     .script = kSeeded,
     .out = Exact("{\"file\":null,\"inputs\":[]}\n"),
     .requests = {kList},
     .stdin_data = "{\"id\": 7}\n"},
    {.name = "ListDebugWritesOnStandardError",
     .args = {"collections", "list", "--jq", ".[] | debug | .id"},
     .script = kSeeded,
     .out = Exact("42\n43\n"),
     .err = Exact("[\"DEBUG:\",{\"id\":42,\"name\":\"Tour\",\"position\":1,\"tags\":[\"a<b\"]}]\n"
                  "[\"DEBUG:\",{\"id\":43,\"name\":\"Menu\",\"position\":2}]\n"),
     .requests = {kList}},
    {.name = "GetDebugPassesItsValueOn",
     .args = {"collections", "get", "42", "--jq", "debug", "-r"},
     .script = kSeeded,
     .out = Exact("{\"id\":42,\"name\":\"Tour\",\"position\":1,\"tags\":[\"a<b\"]}\n"),
     .err = Exact("[\"DEBUG:\",{\"id\":42,\"name\":\"Tour\",\"position\":1,\"tags\":[\"a<b\"]}]\n"),
     .requests = {"GET /api/public/collections/42"}},
    // Modules are looked for in the working directory only, as jq's command line looks there
    // first; one that is not there is an invalid expression, and nothing is sent.
    {.name = "ImportFromTheWorkingDirectory",
     .args = {"collections", "list", "--jq", "import \"m\" as m; m::f"},
     .script = kSeeded,
     .out = Exact("1\n"),
     .requests = {kList},
     .files = {{"m.jq", "def f: 1;"}}},
    {.name = "ImportOfAMissingModule",
     .args = {"collections", "list", "--jq", "include \"lib/m\"; f"},
     .script = kSeeded,
     .status = 1,
     .err = Exact("Error: invalid jq expression: module not found: lib/m\n")},
};

class JqBuiltins : public ::testing::TestWithParam<CommandCase> {};
TEST_P(JqBuiltins, Run) { RunCommandCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, JqBuiltins, ::testing::ValuesIn(kCases), CaseName());

}  // namespace jq_builtins_cases
}  // namespace
}  // namespace trovik::testing
