// Table-driven end-to-end cases of command groups: each case runs the built trovik once against
// an in-process fake platform, with the account in the environment, a scratch HOME and working
// directory, and compares standard output, standard error, the exit status and every request
// the platform received (method, raw target and body, byte for byte).
//
//   const CommandCase kCases[] = {
//       {.name = "GetHuman", .args = {"collections", "get", "42"},
//        .script = R"({"seed": {"/api/public/collections": [{"id": 42, "name": "Tour"}]}})",
//        .out = Exact("name:  Tour\nid:    42\n"),
//        .requests = {"GET /api/public/collections/42"}},
//       {.name = "UpdateNothing", .args = {"collections", "update", "42", "--lang", "en"},
//        .status = 1, .err = Exact("Error: no fields to update; ...\n")},
//   };
//   class Collections : public ::testing::TestWithParam<CommandCase> {};
//   TEST_P(Collections, Run) { RunCommandCase(GetParam()); }
//   INSTANTIATE_TEST_SUITE_P(Cases, Collections, ::testing::ValuesIn(kCases), CaseName);
//
// A request is written "METHOD target", followed by one space and the body when it has one.
// An empty `requests` list asserts that nothing was sent. A request to the storage listener (the
// form post of an upload) is written "storage METHOD target body" with its multipart boundary
// written as BOUNDARY; it must carry neither the API token nor an Accept header, and its length
// must be announced (no chunked body). Every other request must carry the API token.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace trovik::testing {

// Expected text: the whole of it, its beginning, or a part of it.
struct ExpectedText {
  enum Kind { kExact, kPrefix, kContains } kind = kExact;
  std::string text;
};
inline ExpectedText Exact(std::string s) { return {ExpectedText::kExact, std::move(s)}; }
inline ExpectedText Prefix(std::string s) { return {ExpectedText::kPrefix, std::move(s)}; }
inline ExpectedText Contains(std::string s) { return {ExpectedText::kContains, std::move(s)}; }

struct CommandCase {
  const char* name;
  std::vector<std::string> args;  // without the program name
  // Loaded into the fake platform first (FakePlatform::LoadScript): seed items, routes, account.
  const char* script = nullptr;
  int status = 0;
  ExpectedText out;
  ExpectedText err;
  std::vector<std::string> requests;  // "METHOD target[ body]", in order
  std::string stdin_data;
  // Files written below the working directory before the run: relative path, content.
  std::vector<std::pair<std::string, std::string>> files;
};

inline void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The test name of a case (for INSTANTIATE_TEST_SUITE_P).
struct CaseName {
  std::string operator()(const ::testing::TestParamInfo<CommandCase>& info) const {
    return info.param.name;
  }
};

// The deletes of a family whose delete takes a language, all alike through the command
// generator: whole (human, --json), one language (human, --json with the root flag first) and
// an empty --lang that deletes the whole item. command is {"quizzes", "delete"}; path the
// item's ("/api/public/quizzes/42"); script seeds the item.
//   INSTANTIATE_TEST_SUITE_P(Deletes, Quizzes, ::testing::ValuesIn(LanguageDeleteCases(
//       {"quizzes", "delete"}, "42", "/api/public/quizzes/42", kSeeded)), CaseName());
std::vector<CommandCase> LanguageDeleteCases(const std::vector<std::string>& command,
                                             const std::string& id, const std::string& path,
                                             const char* script);

// Checks got against want (a gtest EXPECT failure naming `what` otherwise).
void ExpectText(const char* what, const ExpectedText& want, const std::string& got);

// Runs the case and checks everything it expects (gtest EXPECT_* failures).
void RunCommandCase(const CommandCase& c);

}  // namespace trovik::testing
