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

void RunCommandCase(const CommandCase& c) {
  FakePlatform fake;
  if (c.script != nullptr) fake.LoadScript(json::Parse(c.script));

  TempDir dir;
  dir.WriteFile("home/.keep", "");
  dir.WriteFile("work/.keep", "");
  RunOptions run{.args = c.args,
                 .env = {{"HOME", dir.path() + "/home"},
                         {"PATH", "/usr/bin:/bin"},
                         {"TROVIK_API_KEY", "secret-key"},
                         {"TROVIK_API_URL", fake.api_url()}},
                 .cwd = dir.path() + "/work",
                 .stdin_data = c.stdin_data};

  const RunResult r = RunTrovik(run);
  EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
  ExpectText("stdout", c.out, r.out);
  ExpectText("stderr", c.err, r.err);

  std::vector<std::string> requests;
  for (const RecordedRequest& req : fake.Requests()) {
    std::string line = req.method + " " + req.target;
    if (!req.body.empty()) line += " " + req.body;
    requests.push_back(line);
    EXPECT_EQ(req.listener, "api");
    EXPECT_EQ(req.Header("X-Api-Token"), "secret-key");
  }
  EXPECT_EQ(requests, c.requests);
}

}  // namespace trovik::testing
