// `trovik projects urls` end to end: the CSV on standard output exactly as the API sent it, and
// the liveness probe of the published-app URLs against fake web apps on 127.0.0.1 (live, not
// provisioned, redirecting, failing, looping, refusing connections), reported on standard error.
//
// The CSV names hosts under the real published-app domain; TROVIK_PROBE_CONNECT_TO sends the
// probe's connections for those hosts to the fakes, so no name is ever looked up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.h"
#include "support/closed_port.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace projects_urls_cases {

// Quoted fields, a line end inside quotes, CRLF line ends, a foreign URL, a padded cell, a short
// row and a URL listed twice.
const std::string kCSV =
    "Kind,Note, url ,Extra\r\n"
    "subdomain,\"main, \"\"public\"\" site\",http://museum.trovik.site/live,x\r\n"
    "custom,,https://www.example.org/,\r\n"
    "subdomain,\"two\nlines\",  http://draft.trovik.site/missing  ,\r\n"
    "old,,http://old.trovik.site/moved\r\n"
    "short\r\n"
    "broken,,http://museum.trovik.site/error\r\n"
    "loop,,http://loop.trovik.site/loop\r\n"
    "ftp,,ftp://files.trovik.site/\r\n"
    "again,,http://museum.trovik.site/live\r\n"
    "down,,http://down.trovik.site/\r\n";

const std::string kProbeReport =
    "  ✓ http://museum.trovik.site/live — live (HTTP 200)\n"
    "  ✗ http://draft.trovik.site/missing — not live yet (HTTP 404: subdomain assigned but not "
    "provisioned/pushed live)\n"
    "  ✓ http://old.trovik.site/moved — live (HTTP 200)\n"
    "  ? http://museum.trovik.site/error — unexpected (HTTP 503)\n"
    "  ? http://loop.trovik.site/loop — unreachable (stopped after 10 redirects)\n"
    "  ? ftp://files.trovik.site/ — unreachable (unsupported protocol scheme \"ftp\")\n"
    "  ✓ http://museum.trovik.site/live — live (HTTP 200)\n"
    "  ? http://down.trovik.site/ — unreachable (";

const std::string kNotProbedNote =
    "note: .trovik.site links are production URLs; their liveness was not probed (--no-check). "
    "Drop --no-check to verify they're live.\n";

const std::string kEmptyNote =
    "note: no production URLs yet (a project gets these once it's set up for web).\n";

struct URLCase {
  const char* name;
  std::vector<std::string> args;  // after "projects urls 42"
  std::string csv;                // the API's reply body
  int api_status = 200;
  int status = 0;
  std::string err;                   // exact, or the beginning when err_is_prefix
  bool err_is_prefix = false;
  std::vector<std::string> probes;  // "Host target" seen by the fake web apps, in order
};

void PrintTo(const URLCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kAllProbes = {
    "museum.trovik.site /live", "draft.trovik.site /missing", "old.trovik.site /moved",
    "museum.trovik.site /live", "museum.trovik.site /error",
    // The loop: the first request and ten redirects.
    "loop.trovik.site /loop", "loop.trovik.site /loop", "loop.trovik.site /loop",
    "loop.trovik.site /loop", "loop.trovik.site /loop", "loop.trovik.site /loop",
    "loop.trovik.site /loop", "loop.trovik.site /loop", "loop.trovik.site /loop",
    "loop.trovik.site /loop", "loop.trovik.site /loop", "museum.trovik.site /live"};

const URLCase kCases[] = {
    {.name = "ProbesEveryPublishedAppURL", .args = {}, .csv = kCSV, .err = kProbeReport,
     .err_is_prefix = true, .probes = kAllProbes},
    // The output flags have no effect: standard output is the reply, byte for byte.
    {.name = "OutputFlagsDoNotApply", .args = {"--json", "--jq", ".x", "--quiet"}, .csv = kCSV,
     .err = kProbeReport, .err_is_prefix = true, .probes = kAllProbes},
    {.name = "NoCheckNotesTheDomain", .args = {"--no-check"}, .csv = kCSV, .err = kNotProbedNote},
    {.name = "NoCheckWithoutPublishedApps", .args = {"--no-check"},
     .csv = "url\nhttps://www.example.org/\n", .err = ""},
    {.name = "EmptyReply", .args = {}, .csv = "", .err = kEmptyNote},
    {.name = "HeaderAlone", .args = {}, .csv = "\n url \n\n   \n", .err = kEmptyNote},
    {.name = "EmptyReplyWithNoCheck", .args = {"--no-check"}, .csv = "url\n", .err = kEmptyNote},
    {.name = "NoURLColumnIsSilent", .args = {},
     .csv = "link,kind\nhttp://museum.trovik.site/live,x\n", .err = ""},
    {.name = "StrayQuoteIsSilent", .args = {},
     .csv = "url\nhttp://museum.trovik.site/li\"ve\nhttp://museum.trovik.site/live\n",
     .err = ""},
    {.name = "OnlyForeignURLs", .args = {}, .csv = "URL\nhttps://www.example.org/\n", .err = ""},
    {.name = "FirstURLColumnWins", .args = {},
     .csv = "Url,url\nhttps://www.example.org/,http://museum.trovik.site/live\n", .err = ""},
    {.name = "FetchFails", .args = {"--json"}, .csv = "{\"errors\":[]}", .api_status = 404,
     .status = 1, .err = "{\"error\":\"API error 404", .err_is_prefix = true},
    {.name = "NeedsOneID", .args = {"43"}, .csv = kCSV, .status = 2,
     .err = "Error: accepts 1 arg(s), received 2\n"},
};

class ProjectURLs : public ::testing::TestWithParam<URLCase> {};

TEST_P(ProjectURLs, Run) {
  const URLCase& c = GetParam();
  FakePlatform api;
  const std::string content_type = c.api_status == 200 ? "text/csv" : "application/json";
  api.On("GET", "/api/public/projects/42/urls", {Reply::Text(c.api_status, c.csv, content_type)});

  FakePlatform apps(FakePlatform::Options{.store = false});
  apps.On("GET", "/live", {Reply::Text(200, "<html>live</html>", "text/html")});
  apps.On("GET", "/missing", {Reply::Text(404, "not found")});
  apps.On("GET", "/moved", {Reply::Redirect(302, "http://museum.trovik.site/live")});
  apps.On("GET", "/error", {Reply::Text(503, "unavailable")});
  apps.On("GET", "/loop", {Reply::Redirect(302, "/loop")});

  const ClosedPort closed;
  const std::string to_apps = "=127.0.0.1:" + std::to_string(apps.api_port());
  const std::string connect_to = "museum.trovik.site" + to_apps + ",draft.trovik.site" +
                                 to_apps + ",old.trovik.site" + to_apps + ",loop.trovik.site" +
                                 to_apps + ",down.trovik.site=127.0.0.1:" +
                                 std::to_string(closed.port());

  TempDir dir;
  dir.WriteFile("home/.keep", "");
  dir.WriteFile("work/.keep", "");
  RunOptions run{.env = {{"HOME", dir.path() + "/home"},
                         {"PATH", "/usr/bin:/bin"},
                         {"TROVIK_API_KEY", "secret-key"},
                         {"TROVIK_API_URL", api.api_url()},
                         {"TROVIK_PROBE_CONNECT_TO", connect_to}},
                 .cwd = dir.path() + "/work"};
  run.args = {"projects", "urls", "42"};
  run.args.insert(run.args.end(), c.args.begin(), c.args.end());

  const RunResult r = RunTrovik(run);
  EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
  if (c.status == 0) {
    EXPECT_EQ(r.out, c.csv);
  } else {
    EXPECT_EQ(r.out, "");
  }
  if (c.err_is_prefix) {
    EXPECT_TRUE(r.err.starts_with(c.err)) << "stderr:\n" << r.err;
    // The refused connection ends the report with the transport's own words.
    if (c.status == 0) {
      EXPECT_TRUE(r.err.ends_with(")\n")) << r.err;
      EXPECT_EQ(r.err.find("note:"), std::string::npos) << r.err;
    }
  } else {
    EXPECT_EQ(r.err, c.err);
  }

  // One API call, only when the arguments were accepted.
  const std::vector<RecordedRequest> calls = api.Requests();
  ASSERT_EQ(calls.size(), c.status == 2 ? 0u : 1u);
  if (!calls.empty()) {
    EXPECT_EQ(calls[0].target, "/api/public/projects/42/urls");
  }

  // The probes: GETs with our user agent, never the API key.
  std::vector<std::string> probes;
  for (const RecordedRequest& req : apps.Requests()) {
    probes.push_back(req.Header("Host").value_or("?") + " " + req.target);
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.Header("User-Agent"), "trovik-cli");
    EXPECT_FALSE(req.HasHeader("X-Api-Token"));
    EXPECT_EQ(req.body, "");
  }
  EXPECT_EQ(probes, c.probes);
  EXPECT_EQ(r.err.find("secret-key"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectURLs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<URLCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace projects_urls_cases
}  // namespace
}  // namespace trovik::testing
