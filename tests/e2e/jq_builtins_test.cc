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
    // halt_error stops the program as jq's command line does: with any exit code but 0 the
    // run fails with its message (a null one names the code); with 0 it succeeds, its message
    // on standard error. halt stops with the results so far.
    {.name = "HaltErrorFailsWithItsDefaultCode",
     .args = {"collections", "list", "--jq", ".[0].id, (null | halt_error)"},
     .script = kSeeded,
     .status = 1,
     .out = Exact("42\n"),
     .err = Exact("{\"error\":\"jq: halt_error with exit code 5\"}\n"),
     .requests = {kList}},
    {.name = "HaltErrorFailsWithAnyCodeButZero",
     .args = {"collections", "list", "--jq", "null | halt_error(3)"},
     .script = kSeeded,
     .status = 1,
     .err = Exact("{\"error\":\"jq: halt_error with exit code 3\"}\n"),
     .requests = {kList}},
    {.name = "HaltErrorFailsWithItsText",
     .args = {"collections", "get", "42", "--jq", "\"bye\\n\" | halt_error(1)"},
     .script = kSeeded,
     .status = 1,
     .err = Exact("{\"error\":\"jq: bye\"}\n"),
     .requests = {"GET /api/public/collections/42"}},
    {.name = "HaltErrorFailsWithItsValue",
     .args = {"collections", "get", "42", "--jq", "{id} | halt_error"},
     .script = kSeeded,
     .status = 1,
     .err = Exact("{\"error\":\"jq: {\\\"id\\\":42}\"}\n"),
     .requests = {"GET /api/public/collections/42"}},
    {.name = "HaltErrorWithCodeZeroSucceeds",
     .args = {"collections", "list", "--jq", ".[0].id, (\"done\" | halt_error(0)), 1"},
     .script = kSeeded,
     .out = Exact("42\n"),
     .err = Exact("done"),
     .requests = {kList}},
    {.name = "HaltErrorWithCodeZeroWritesAValueAsJSON",
     .args = {"collections", "list", "--jq", "{n: length} | halt_error(0)"},
     .script = kSeeded,
     .err = Exact("{\"n\":2}\n"),
     .requests = {kList}},
    {.name = "HaltErrorWithCodeZeroAndNullWritesNothing",
     .args = {"collections", "list", "--jq", "null | halt_error(0)"},
     .script = kSeeded,
     .requests = {kList}},
    {.name = "HaltStopsWithTheResultsSoFar",
     .args = {"collections", "list", "--jq", ".[0].id, halt, 1"},
     .script = kSeeded,
     .out = Exact("42\n"),
     .requests = {kList}},
};

class JqBuiltins : public ::testing::TestWithParam<CommandCase> {};
TEST_P(JqBuiltins, Run) { RunCommandCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, JqBuiltins, ::testing::ValuesIn(kCases), CaseName());

}  // namespace jq_builtins_cases
}  // namespace
}  // namespace trovik::testing
