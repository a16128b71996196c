// The built trovik against an unlucky or hostile world: a connection closed under a write, an
// API key that would add headers, local input that never ends or never opens, redirected
// writes and relative redirects, a base URL with a query. Each case runs the program as a
// process against the fake platform and checks what it printed and what the server received.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "json/json.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace failure_modes_cases {

// A run is killed after this long, so a program that hangs fails the case instead of the
// whole suite; the checks below all answer at once.
constexpr int kHangLimitSeconds = 10;

class FailureModes : public ::testing::Test {
 protected:
  FailureModes() {
    dir_.WriteFile("home/.keep", "");
    dir_.WriteFile("work/.keep", "");
  }

  std::map<std::string, std::string> Env(const std::string& key = "secret-key") const {
    return {{"HOME", dir_.path() + "/home"},
            {"PATH", "/usr/bin:/bin"},
            {"TROVIK_API_KEY", key},
            {"TROVIK_API_URL", fake_.api_url()}};
  }

  RunResult Run(std::vector<std::string> args, std::map<std::string, std::string> env,
                std::string stdin_data = "") const {
    return RunTrovik({.args = std::move(args),
                      .env = std::move(env),
                      .cwd = dir_.path() + "/work",
                      .stdin_data = std::move(stdin_data),
                      .timeout_seconds = kHangLimitSeconds});
  }
  RunResult Run(std::vector<std::string> args) const { return Run(std::move(args), Env()); }

  // "METHOD target" of every request so far.
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : fake_.Requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  FakePlatform fake_;
  TempDir dir_;
};

// The account read leaves a kept-alive connection; the server then closes it on the write
// without answering. libcurl would send the write again on a new connection, and the server
// would act on it twice.
TEST_F(FailureModes, AWriteIsNeverSentTwice) {
  struct Case {
    std::vector<std::string> args;
    std::string method;
    std::string path;
  };
  const Case cases[] = {
      {{"collections", "create", "--type", "list", "--title", "T"}, "POST", "/api/public/collections"},
      {{"collections", "update", "42", "--title", "T"}, "PATCH", "/api/public/collections/42"},
  };
  fake_.Seed("/api/public/collections", {{"id", 42}, {"name", "A"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    fake_.On(c.method, c.path, {Reply::Drop()});
    fake_.ClearRequests();
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: request failed: Empty reply from server\n");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"GET /api/public/account", c.method + " " + c.path}));
  }
}

// A key is a header value: a line break in it would add headers of its own to every request.
TEST_F(FailureModes, AnAPIKeyCannotInjectHeaders) {
  struct Case {
    const char* name;
    std::string key;        // in the environment; empty: in trovik.yaml instead
    std::string yaml_key;   // the api_key as written in trovik.yaml (YAML escapes)
    std::string shown;      // the refused character as the message shows it
  };
  const Case cases[] = {
      {"CRLF", "k\r\nX-Evil: 1", "", R"("\r")"},
      {"LF", "k\nX-Evil: 1", "", R"("\n")"},
      {"CR", "k\rX-Evil: 1", "", R"("\r")"},
      {"DEL", "k\x7f", "", R"("\x7f")"},
      {"NULInFile", "", R"("k\0X-Evil: 1")", R"("\x00")"},
      {"CRLFInFile", "", R"("k\r\nX-Evil: 1")", R"("\r")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> env = Env(c.key);
    if (c.key.empty()) {
      env.erase("TROVIK_API_KEY");
      env.erase("TROVIK_API_URL");
      dir_.WriteFile("work/trovik.yaml",
                     "api_key: " + c.yaml_key + "\napi_url: " + fake_.api_url() + "\n");
    }
    const RunResult r = Run({"account"}, env);
    ::unlink((dir_.path() + "/work/trovik.yaml").c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: creating request: invalid API key: it holds the control character " +
                         c.shown + "\n");
    EXPECT_EQ(Requests(), std::vector<std::string>{});
  }

  // A tab is a legal header character and goes out as it is.
  const RunResult r = Run({"account", "--jq", ".id"}, Env("a\tb"));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<RecordedRequest> seen = fake_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Header("X-Api-Token"), "a\tb");
  EXPECT_FALSE(seen[0].HasHeader("X-Evil"));
}

// "@path" values are read before any command runs, even on commands without such a flag.
TEST_F(FailureModes, AtPathValuesAreBounded) {
  const std::string big = dir_.WriteFile("big.txt", std::string((10 << 20) + 1, '\0'));
  const std::string limit = "larger than the limit of 10 MiB\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"collections", "create", "--body", "@/dev/zero"},
       "Error: --body @/dev/zero: read /dev/zero: " + limit},
      {{"account", "--css=@" + big}, "Error: --css @" + big + ": read " + big + ": " + limit},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
  }
  // Standard input has the same bound.
  const RunResult r = Run({"collections", "create", "--description", "@-"}, Env(),
                          std::string((10 << 20) + 1, 'x'));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Error: --description @-: read /dev/stdin: " + limit);
  EXPECT_EQ(Requests(), std::vector<std::string>{});
}

// A pipe is still a fine source: "@<(command)" names one.
TEST_F(FailureModes, AtPathStillReadsAPipe) {
  fake_.Seed("/api/public/collections", {{"id", 42}, {"name", "A"}});
  const std::string fifo = dir_.path() + "/notes";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t n = ::write(fd, "from a pipe\n", 12);
    ::close(fd);
  });
  const RunResult r = Run({"collections", "update", "42", "--description", "@" + fifo,
                           "--lang", "en", "--jq", ".description.en"});
  writer.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\"from a pipe\\n\"\n");
}

// Configuration files are found by searching upwards: a FIFO (or a device) named like one must
// fail at once, not wait for a writer that never comes.
TEST_F(FailureModes, ConfigurationThatIsNoFileFailsAtOnce) {
  const std::string fifo = dir_.path() + "/trovik.yaml";  // in a parent of the working directory
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::map<std::string, std::string> no_account = {{"HOME", dir_.path() + "/home"}};

  RunResult r = Run({"account"}, no_account);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: finding directory config: reading " + fifo + ": read " + fifo +
                       ": not a regular file\n");

  std::map<std::string, std::string> named = no_account;
  named["TROVIK_CONFIG"] = "/dev/zero";
  r = Run({"account"}, named);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: finding directory config: reading TROVIK_CONFIG=/dev/zero: read "
                   "/dev/zero: not a regular file\n");
  EXPECT_EQ(Requests(), std::vector<std::string>{});
}

TEST_F(FailureModes, RedirectedWritesFailAndRelativeRedirectsResolve) {
  fake_.Seed("/api/public/collections", {{"id", 42}, {"name", "Walk"}});
  fake_.On("DELETE", "/api/public/collections/7", {Reply::Redirect(301, "/done")});
  fake_.On("GET", "/done", {Reply::JSON(200, json::Value::object())});
  // Before it was followed as a GET of a page answering 200, and reported as "Deleted.".
  RunResult r = Run({"collections", "delete", "7"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: request failed: DELETE was redirected with status 301 to \"/done\"; a "
                   "redirected write is not followed\n");
  EXPECT_EQ(Requests(), std::vector<std::string>{"DELETE /api/public/collections/7"});

  // Dot segments of a relative Location are removed, not sent as they are.
  fake_.ClearRequests();
  fake_.On("GET", "/api/public/collections/9", {Reply::Redirect(302, "../../x/../public/./collections/42")});
  r = Run({"collections", "get", "9", "--jq", ".name"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\"Walk\"\n");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GET /api/public/collections/9",
                                                  "GET /api/public/collections/42"}));
}

// A request path appended after a query or fragment would not be a path at all.
TEST_F(FailureModes, ABaseURLWithAQueryIsRefused) {
  for (const std::string suffix : {"/?region=eu", "#top"}) {
    std::map<std::string, std::string> env = Env();
    env["TROVIK_API_URL"] = fake_.api_url() + suffix;
    const RunResult r = Run({"collections", "get", "9"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: parsing URL: the API base URL \"" + fake_.api_url() + suffix +
                         "\" has a query or fragment\n");
  }
  EXPECT_EQ(Requests(), std::vector<std::string>{});
}

// A URL from outside (the configuration file, a presign reply, a redirect) that holds a NUL
// would be cut there on its way into libcurl, and the request sent somewhere else.
TEST_F(FailureModes, URLsHoldingANULAreRefused) {
  dir_.WriteFile("work/photo.jpg", "jpeg");
  fake_.On("POST", "/api/public/uploaded_files/presigned",
           {Reply::JSON(200, {{"url", fake_.storage_url() + std::string("/up\0load", 8)},
                              {"fields", {{"key", "k"}}}})});
  fake_.On("GET", "/api/public/collections/9",
           {Reply::Redirect(302, std::string("/api/public/collections/42\0/x", 29))});
  const std::string api = fake_.api_url();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string config;  // trovik.yaml instead of the environment when set
    std::string err;
    std::vector<std::string> requests;
  };
  const Case cases[] = {
      {"ConfigFile", {"account"}, "api_key: k\napi_url: \"" + api + "\\0/x\"\n",
       "Error: parsing URL: parse \"" + api + "\\x00/x/api/public/account\": invalid character in URL\n",
       {}},
      {"PresignReply", {"media", "create", "--type", "image", "--name", "P", "--file", "photo.jpg"}, "",
       "Error: creating upload request: parse \"" + fake_.storage_url() +
           "/up\\x00load\": invalid character in URL\n",
       {"GET /api/public/account", "POST /api/public/uploaded_files/presigned"}},
      // The reply's header never becomes a URL: libcurl refuses it first, with its own text.
      {"RedirectLocation", {"collections", "get", "9"}, "",
       "Error: request failed: Nul byte in header\n", {"GET /api/public/collections/9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearRequests();
    std::map<std::string, std::string> env = Env();
    if (!c.config.empty()) {
      env.erase("TROVIK_API_KEY");
      env.erase("TROVIK_API_URL");
      dir_.WriteFile("work/trovik.yaml", c.config);
    }
    const RunResult r = Run(c.args, env);
    ::unlink((dir_.path() + "/work/trovik.yaml").c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Requests(), c.requests);
  }
}

// A tab or line feed in server text would start a new cell or row of the table, shifting the
// cells after it; the listing's aligned block has the same trouble with a tab.
TEST_F(FailureModes, SeparatorsInServerTextKeepTheTable) {
  fake_.Seed("/api/public/collections",
             {{"id", 1}, {"name", "Gate\tNorth"}, {"title", {{"en", "Old\ntown"}}}});
  fake_.Seed("/api/public/collections", {{"id", 2}, {"name", "Walk"}, {"title", {{"en", "x"}}}});
  RunResult r = Run({"collections", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "ID  NAME         TITLE\n"
            "1   Gate\\tNorth  [en] Old\\ntown\n"
            "2   Walk         [en] x\n");
  r = Run({"collections", "get", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "id:        1\n"
            "name:      Gate\\tNorth\n"
            "position:  1\n"
            "title:\n"
            "  en: Old\ntown\n");
}

}  // namespace failure_modes_cases
}  // namespace
}  // namespace trovik::testing
