// The pieces of the projects group that the end-to-end tables cannot reach or that read best as
// tables: value coercion, language normalisation, tab IDs, and `projects urls` on a regional
// API URL (which adds the preview link), run in-process on a stub API transport.
#include "cli/groups/projects.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/client.h"
#include "api/http.h"
#include "cli/groups/project_branding.h"
#include "cli/url_probe.h"
#include "config/env.h"
#include "json/json.h"
#include "support/fake_platform.h"

namespace trovik::cli {
namespace {

// CoerceScalar turns flag text into a JSON value by its shape. Exactly "true" or "false" becomes a
// boolean. Optionally signed decimal digits that fit in int64 become an integer, leading zeros
// allowed. Anything else stays a string, including decimals, hex, padded digits and other casings.
TEST(CoerceScalar, ByShape) {
  struct Case {
    const char* text;
    json::Value want;
  };
  const Case cases[] = {
      {"true", true},
      {"false", false},
      {"True", "True"},
      {"4", int64_t{4}},
      {"0042", int64_t{42}},
      {"+7", int64_t{7}},
      {"-12", int64_t{-12}},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", "9223372036854775808"},  // past 64 bits: stays text
      {"1.5", "1.5"},
      {"0x10", "0x10"},
      {" 4", " 4"},
      {"mi", "mi"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const json::Value got = CoerceScalar(c.text);
    EXPECT_EQ(got, c.want) << c.text;
    // Checking the type separately makes each case pin the JSON type, not just the compared value.
    EXPECT_EQ(got.type(), c.want.type()) << c.text;
  }
}

// NormalizeProjectLanguages copies a *_code field into its plain counterpart only when that target
// is null or missing. Here primary_language was null and gets "en", while additional_languages
// already held ["de"] and keeps it.
TEST(NormalizeProjectLanguages, FillsOnlyMissingTargets) {
  json::Value project = json::Parse(R"({
      "primary_language_code": "en", "primary_language": null,
      "additional_language_codes": ["fr"], "additional_languages": ["de"]})");
  NormalizeProjectLanguages(project);
  EXPECT_EQ(project["primary_language"], "en");
  EXPECT_EQ(project["additional_languages"], json::Parse(R"(["de"])"));

  // A null code is not copied, so the object keeps just its two original keys.
  json::Value absent = json::Parse(R"({"primary_language_code": null, "id": 1})");
  NormalizeProjectLanguages(absent);
  EXPECT_EQ(json::Compact(absent), R"({"id":1,"primary_language_code":null})");

  // A value that is not an object is left as it is.
  json::Value not_object = json::Parse("[1]");
  NormalizeProjectLanguages(not_object);
  EXPECT_EQ(json::Compact(not_object), "[1]");
}

// TabIDString gives a tab's "id" as text. Integers come out as digits, floats are truncated toward
// zero (42.9 gives "42", -3.7 gives "-3"), and non-empty strings come out as they are. Empty
// strings, null, booleans, out-of-range floats such as 1e300, a missing id and a non-object all
// give nullopt.
TEST(TabIDString, ReadsIntegersFloatsAndTexts) {
  struct Case {
    const char* tab;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {R"({"id": 42})", "42"},
      {R"({"id": 42.0})", "42"},
      {R"({"id": 42.9})", "42"},
      {R"({"id": -3.7})", "-3"},
      {R"({"id": "t-9"})", "t-9"},
      {R"({"id": ""})", std::nullopt},
      {R"({"id": null})", std::nullopt},
      {R"({"id": true})", std::nullopt},
      {R"({"id": 1e300})", std::nullopt},
      {R"({"name": "x"})", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TabIDString(json::Parse(c.tab)), c.want) << c.tab;
}

// Shorthands match in any case ("APP", "Kiosk", "signage") and map to Project:: types. Other text
// passes through unchanged, and validation accepts only the exact-case type names, so
// "project::app" and "" fail.
TEST(ProjectableType, ShorthandsAndExactTypes) {
  EXPECT_EQ(CanonicalProjectableType("APP"), "Project::App");
  EXPECT_EQ(CanonicalProjectableType("Kiosk"), "Project::Kiosk");
  EXPECT_EQ(CanonicalProjectableType("signage"), "Project::Signage");
  EXPECT_EQ(CanonicalProjectableType("project::app"), "project::app");
  EXPECT_NO_THROW(ValidateProjectableType("Project::Signage"));
  EXPECT_THROW(ValidateProjectableType("project::app"), Error);
  EXPECT_THROW(ValidateProjectableType(""), Error);
}

// True when at most one line is non-blank, that is, when the CSV has only its header row. Lines
// holding only whitespace do not count, and neither do CR line ends.
TEST(ProjectURLsEmpty, CountsNonBlankLines) {
  EXPECT_TRUE(ProjectURLsEmpty(""));
  EXPECT_TRUE(ProjectURLsEmpty("url\n"));
  EXPECT_TRUE(ProjectURLsEmpty("\n  url \r\n\t\n"));
  EXPECT_FALSE(ProjectURLsEmpty("url\nx"));
  // Lines, not records: a quoted line end counts too.
  EXPECT_FALSE(ProjectURLsEmpty("\"u\nrl\"\n"));
}

// A line is made only for a regional API host. From api-eu the region "eu" goes into the preview
// host along with the project ID "42". A local address or another host gives "".
TEST(PreviewLinkLine, OnlyForRegionalAPIURLs) {
  EXPECT_EQ(PreviewLinkLine("42", "https://api-eu.trovik.app"),
            " For a no-login preview link to share: "
            "https://42.demo-eu.trovik-preview.app?demo=true");
  EXPECT_EQ(PreviewLinkLine("42", "http://127.0.0.1:8080"), "");
  EXPECT_EQ(PreviewLinkLine("42", "https://api.example.org"), "");
}

// An API that answers every request with one reply and remembers the URLs asked for.
class StubAPI : public api::Transport {
 public:
  explicit StubAPI(std::string body) : body_(std::move(body)) {}
  // Every request, whatever its method or path, gets status 200 and the same body; only its URL is
  // recorded.
  api::Response Send(const api::Request& request) override {
    urls.push_back(request.url);
    api::Response response;
    response.status = 200;
    response.body = body_;
    return response;
  }
  // Kept public so tests can check afterwards exactly which API URLs were requested.
  std::vector<std::string> urls;

 private:
  std::string body_;
};

// `projects urls` of project 42 on the eu region's API, with the probe's connections for
// museum<published-app domain> sent to the fake web app.
struct URLsRun {
  std::string out, err;
  std::vector<std::string> api_urls;
};

URLsRun RunURLs(const std::string& csv, bool no_check, int app_port) {
  std::ostringstream out, err;
  RunState run(out, err,
               config::FixedEnv({{std::string(kEnvProbeConnectTo),
                                  "museum.trovik.site=127.0.0.1:" + std::to_string(app_port)}}));
  auto api = std::make_shared<StubAPI>(csv);
  run.client = api::NewClient("https://api-eu.trovik.app", "key");
  // The transport is swapped after NewClient, so the client keeps the regional base URL (which
  // brings the preview line) while no real HTTP is sent.
  run.client->http.transport = api;
  RunProjectURLs(run, "42", no_check);
  // api is still held here through the shared_ptr, so its recorded URLs can be read after the run.
  return {out.str(), err.str(), api->urls};
}

// The expected preview text for project 42 on the eu region, which the tests below expect at the
// end of each note.
constexpr const char* kPreview =
    " For a no-login preview link to share: https://42.demo-eu.trovik-preview.app?demo=true";

class RegionalURLs : public ::testing::Test {
 protected:
  // A fake web app with storage off that answers GET / with 200 "ok", standing in for the
  // published site that the probe checks.
  RegionalURLs() : app_(testing::FakePlatform::Options{.store = false}) {
    app_.On("GET", "/", {testing::Reply::Text(200, "ok")});
  }
  testing::FakePlatform app_;
};

// With one published-app URL the CSV reaches stdout unchanged, and stderr shows the probe's live
// report followed by a note with the preview link. Exactly one API call is made and one probe
// request reaches the app.
TEST_F(RegionalURLs, ProbeReportEndsWithThePreviewLink) {
  const std::string csv = "url\nhttp://museum.trovik.site/\n";
  const URLsRun r = RunURLs(csv, false, app_.api_port());
  EXPECT_EQ(r.out, csv);
  EXPECT_EQ(r.err, "  ✓ http://museum.trovik.site/ — live (HTTP 200)\nnote:" +
                       std::string(kPreview) + "\n");
  EXPECT_EQ(r.api_urls,
            std::vector<std::string>{"https://api-eu.trovik.app/api/public/projects/42/urls"});
  EXPECT_EQ(app_.Requests().size(), 1u);
}

// A header-only CSV means there are no URLs: the note says so and carries the preview link, and no
// probe is sent.
TEST_F(RegionalURLs, EmptyListNoteCarriesThePreviewLink) {
  const URLsRun r = RunURLs("url\n", false, app_.api_port());
  EXPECT_EQ(r.out, "url\n");
  EXPECT_EQ(r.err, "note: no production URLs yet (a project gets these once it's set up for "
                   "web)." + std::string(kPreview) + "\n");
  EXPECT_TRUE(app_.Requests().empty());
}

// With no_check the probe is skipped; the note explains why and still ends with the preview link.
TEST_F(RegionalURLs, NoCheckNoteCarriesThePreviewLink) {
  const URLsRun r = RunURLs("url\nhttp://museum.trovik.site/\n", true, app_.api_port());
  EXPECT_EQ(r.err, "note: .trovik.site links are production URLs; their liveness was not probed "
                   "(--no-check). Drop --no-check to verify they're live." +
                       std::string(kPreview) + "\n");
  EXPECT_TRUE(app_.Requests().empty());
}

TEST_F(RegionalURLs, NothingToProbeWritesNothing) {
  // No published-app URL: not even the preview link.
  const URLsRun r = RunURLs("url\nhttps://www.example.org/\n", false, app_.api_port());
  // Only published-app URLs lead to a probe or a note, so stderr stays empty.
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(app_.Requests().empty());
}

}  // namespace
}  // namespace trovik::cli
