/*
 * Runs table-driven end-to-end cases and checks them. RunCommandCase starts a FakePlatform, loads
 * the case script and builds a scratch home and working directory. It then runs trovik with a
 * fixed environment and compares the exit status, both outputs through ExpectText, and the
 * recorded requests flattened to one line each. LanguageDeleteCases generates the five delete
 * cases shared by families whose delete takes a language.
 */
#include "support/command_case.h"

#include "json/json.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::testing {

void ExpectText(const char* what, const ExpectedText& want, const std::string& got) {
  switch (want.kind) {
    case ExpectedText::kExact:
      EXPECT_EQ(got, want.text) << what;
      break;
    case ExpectedText::kPrefix:
      EXPECT_TRUE(got.starts_with(want.text)) << what << " does not start with:\n"
                                              << want.text << "\n--- got:\n"
                                              << got;
      break;
    case ExpectedText::kContains:
      EXPECT_NE(got.find(want.text), std::string::npos) << what << " lacks:\n"
                                                        << want.text << "\n--- got:\n"
                                                        << got;
      break;
  }
}

namespace {

// The body of a storage request with its multipart boundary written as BOUNDARY, after the
// checks every storage request must pass: no API token, no Accept header, an announced length.
std::string StorageBody(const RecordedRequest& req) {
  EXPECT_FALSE(req.HasHeader("X-Api-Token")) << "the API token went to storage";
  EXPECT_FALSE(req.HasHeader("Accept")) << "storage request with an Accept header";
  EXPECT_FALSE(req.HasHeader("Transfer-Encoding")) << "storage body sent without a length";
  EXPECT_EQ(req.Header("Content-Length"), std::to_string(req.body.size()));
  const std::string type = req.Header("Content-Type").value_or("");
  const std::string prefix = "multipart/form-data; boundary=";
  // A missing Content-Type reads as "" and fails the prefix check. A bare prefix with no boundary
  // is refused too, since an empty boundary would be found at every position of the body.
  if (!type.starts_with(prefix) || type.size() == prefix.size()) {
    ADD_FAILURE() << "storage request of type " << type;
    return req.body;
  }
  const std::string boundary = type.substr(prefix.size());
  std::string body = req.body;
  for (size_t at = 0; (at = body.find(boundary, at)) != std::string::npos;) {
    body.replace(at, boundary.size(), "BOUNDARY");
    // The search resumes after the eight characters of "BOUNDARY", so text already inserted is
    // never searched again.
    at += 8;
  }
  return body;
}

}  // namespace

void RunCommandCase(const CommandCase& c) {
  FakePlatform fake;
  if (c.script != nullptr) fake.LoadScript(json::Parse(c.script));

  TempDir dir;
  // A placeholder file in each gives the case a home and a working directory even when it brings
  // no files of its own.
  dir.WriteFile("home/.keep", "");
  dir.WriteFile("work/.keep", "");
  for (const auto& [path, content] : c.files) dir.WriteFile("work/" + path, content);
  // The environment is replaced, not inherited. HOME points into the scratch directory, and the
  // key "secret-key" is what the check on every non-storage request expects to find as
  // X-Api-Token.
  RunOptions run{.args = c.args,
                 .env = {{"HOME", dir.path() + "/home"},
                         {"PATH", "/usr/bin:/bin"},
                         {"TROVIK_API_KEY", "secret-key"},
                         {"TROVIK_API_URL", fake.api_url()}},
                 .cwd = dir.path() + "/work",
                 .stdin_data = c.stdin_data};

  const RunResult r = RunTrovik(run);
  // stderr is printed on a status mismatch because it usually holds the reason.
  EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
  ExpectText("stdout", c.out, r.out);
  ExpectText("stderr", c.err, r.err);

  std::vector<std::string> requests;
  // Requests come in arrival order. Storage requests skip the token check, because StorageBody
  // asserts that the token is absent.
  for (const RecordedRequest& req : fake.Requests()) {
    if (req.listener == kStorage) {
      requests.push_back("storage " + req.method + " " + req.target + " " + StorageBody(req));
      continue;
    }
    std::string line = req.method + " " + req.target;
    // The body is appended only when present, giving "METHOD target" or "METHOD target body".
    if (!req.body.empty()) line += " " + req.body;
    requests.push_back(line);
    EXPECT_EQ(req.Header("X-Api-Token"), "secret-key");
  }
  // Comparing the whole vector checks count and order as well, so an empty expected list fails on
  // any request at all.
  EXPECT_EQ(requests, c.requests);
}

std::vector<CommandCase> LanguageDeleteCases(const std::vector<std::string>& command,
                                             const std::string& id, const std::string& path,
                                             const char* script) {
  // Places the flags around the command and id. For example, command {"quizzes","delete"} with id
  // "42", before {"--lang","fr"} and after {"--json"} gives
  // {"--lang","fr","quizzes","delete","42","--json"}.
  const auto args = [&](std::vector<std::string> before, std::vector<std::string> after) {
    before.insert(before.end(), command.begin(), command.end());
    before.push_back(id);
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  const std::string whole = "DELETE " + path;
  const std::string french = whole + "?language=fr";
  // The last case expects the bare record from --quiet, without the data/meta envelope, and
  // expects the plain path: an empty --lang must add no language query.
  return {
      {.name = "DeleteHuman",
       .args = args({}, {}),
       .script = script,
       .out = Exact("Deleted.\n"),
       .requests = {whole}},
      {.name = "DeleteJSON",
       .args = args({}, {"--json"}),
       .script = script,
       .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"" + id +
                    "\"\n  },\n  \"meta\": null\n}\n"),
       .requests = {whole}},
      {.name = "DeleteOneLocaleHuman",
       .args = args({}, {"--lang", "fr"}),
       .script = script,
       .out = Exact("Deleted fr translations.\n"),
       .requests = {french}},
      {.name = "DeleteOneLocaleJSON",
       .args = args({"--lang", "fr"}, {"--json"}),
       .script = script,
       .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"" + id +
                    "\",\n    \"language\": \"fr\"\n  },\n  \"meta\": null\n}\n"),
       .requests = {french}},
      {.name = "DeleteEmptyLangDeletesWhole",
       .args = args({}, {"--lang", "", "--quiet"}),
       .script = script,
       .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"" + id + "\"\n}\n"),
       .requests = {whole}},
  };
}

}  // namespace trovik::testing
