// The doctor package's pieces that the end-to-end runs cannot pin down: duration texts, the
// human listing, the machine form's record order, hosts of URLs, and region detection over
// local candidates (which answer, which do not, which are never asked).
#include "doctor/checks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/cancel.h"
#include "api/plain_get.h"
#include "base/error.h"
#include "doctor/region.h"
#include "json/json.h"
#include "support/closed_port.h"
#include "support/fake_platform.h"
#include "support/release_server.h"

namespace trovik::doctor {
namespace {

using namespace std::chrono_literals;

// Durations round to the nearest millisecond, with half rounding up: 400us gives "0s", 500us gives
// "1ms", and 999.6ms gives "1s". Under a second the text is in milliseconds. Above that it shows
// seconds with up to three decimals and trailing zeros dropped. Minutes and hours lead, and zero
// fields after them are kept, as in "1m0s".
TEST(Doctor, FormatDuration) {
  struct Case {
    std::chrono::nanoseconds d;
    const char* text;
  };
  const Case cases[] = {
      {0ns, "0s"},           {400us, "0s"},           {500us, "1ms"},
      {15ms, "15ms"},        {999'400us, "999ms"},    {999'600us, "1s"},
      {1500ms, "1.5s"},      {12s, "12s"},            {1234ms, "1.234s"},
      {62500ms, "1m2.5s"},   {60s, "1m0s"},           {3600s, "1h0m0s"},
      {3723004ms, "1h2m3.004s"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.d), c.text) << c.d.count();
}

// Each result holds a group, a name, a status, a message, a detail and a duration. Records of one
// group sit next to each other, and each of the five statuses appears once.
const std::vector<CheckResult> kResults = {
    {"Config", "Directory config found", CheckStatus::kInfo, "not present (optional)",
     "Looked up from: /w", 3ms},
    {"Config", "Account resolved", CheckStatus::kFail, "Account could not be resolved",
     "line one\nline two", 1500us},
    {"API", "API reachable", CheckStatus::kSkip, "No account resolved", "", 0ns},
    {"Version", "CLI version", CheckStatus::kWarn, "", "", 2500ms},
    {"Version", "Odd", CheckStatus::kPass, "m", "", 0ns},
};

// A group header is printed whenever the group changes, with a blank line between groups. The
// message is shown in parentheses only when it is non-empty, and details are hidden.
TEST(Doctor, PrintResults) {
  std::ostringstream plain;
  PrintResults(plain, kResults, false);
  EXPECT_EQ(plain.str(),
            "Config\n"
            "  ℹ Directory config found (not present (optional))\n"
            "  ✗ Account resolved (Account could not be resolved)\n"
            "\n"
            "API\n"
            "  - API reachable (No account resolved)\n"
            "\n"
            "Version\n"
            "  ⚠ CLI version\n"
            "  ✓ Odd (m)\n");

  // In verbose form the formatted duration takes the message's place, and each detail line is
  // indented four spaces. 1500us shows as "2ms" because FormatDuration rounds.
  std::ostringstream verbose;
  PrintResults(verbose, kResults, true);
  EXPECT_EQ(verbose.str(),
            "Config\n"
            "  ℹ Directory config found (3ms)\n"
            "    Looked up from: /w\n"
            "  ✗ Account resolved (2ms)\n"
            "    line one\n"
            "    line two\n"
            "\n"
            "API\n"
            "  - API reachable (0s)\n"
            "\n"
            "Version\n"
            "  ⚠ CLI version (2.5s)\n"
            "  ✓ Odd (0s)\n");
}

TEST(Doctor, MachineFormKeepsRecordOrder) {
  // any_failed follows the second argument, not the statuses: the call below passes false and gets
  // false even though a failed record is included.
  const JSONResult result = MarshalResult(kResults, true);
  // The JSON duration truncates 1500us to 1, while the text listing rounds the same value to 2ms.
  EXPECT_EQ(result.checks[1].duration_ms, 1);  // truncated, not rounded
  EXPECT_EQ(result.checks[3].duration_ms, 2500);
  // An empty message or detail leaves its key out of the record. The keys appear in the order
  // group, name, status, message, detail, duration_ms.
  EXPECT_EQ(json::Compact(ToJSON(MarshalResult({kResults[1], kResults[3]}, false))),
            R"j({"any_failed":false,"checks":[)j"
            R"j({"group":"Config","name":"Account resolved","status":"fail","message":"Account could not be resolved","detail":"line one\nline two","duration_ms":1},)j"
            R"j({"group":"Version","name":"CLI version","status":"warn","duration_ms":2500}]})j");
}

// HostFromURL keeps the port with the host. A string with no host part is returned unchanged.
TEST(Doctor, HostFromURL) {
  EXPECT_EQ(HostFromURL("https://api-eu.trovik.app/x"), "api-eu.trovik.app");
  EXPECT_EQ(HostFromURL("http://127.0.0.1:8080"), "127.0.0.1:8080");
  EXPECT_EQ(HostFromURL("localhost:8080"), "localhost:8080");  // no host part: unchanged
  EXPECT_EQ(HostFromURL("not a url"), "not a url");
}

// CheckRegion reports the region code for a regional URL and the host otherwise. CheckAPIReachable
// refuses a string without scheme and host, naming it after "Malformed API URL: ".
TEST(Doctor, RegionRulesOnBaseURLs) {
  EXPECT_EQ(CheckRegion("https://api-sg.trovik.app/").message, "sg");
  EXPECT_EQ(CheckRegion("http://127.0.0.1:9/").message, "127.0.0.1:9");
  EXPECT_EQ(CheckRegion("http://127.0.0.1:9/").detail, "Full URL: http://127.0.0.1:9/");
  EXPECT_EQ(CheckAPIReachable("", api::NewPlainClient(1s)).message, "Malformed API URL: ");
  EXPECT_EQ(CheckAPIReachable("api.example.com", api::NewPlainClient(1s)).message,
            "Malformed API URL: api.example.com");
}

// The fake answers 401 for us, ca and sg, and 204 for eu. Candidates are asked in order, and the
// first answer that is not 401 ends the search, so sg is never asked.
TEST(Doctor, DetectRegion) {
  testing::FakePlatform api;
  for (const char* r : {"us", "ca", "sg"}) {
    api.On("GET", std::string("/") + r + "/api/public/collections", {testing::Reply::Empty(401)});
  }
  api.On("GET", "/eu/api/public/collections", {testing::Reply::Empty(204)});
  const testing::ClosedPort closed_port;
  const std::string closed = closed_port.url();
  const api::HTTPClient client = api::NewPlainClient(kDetectTimeout);
  // Each candidate's base URL is the fake's root plus "/" + code, so the request path shows which
  // region was asked.
  auto at = [&](const char* r) { return RegionCandidate{r, api.api_url() + "/" + r}; };

  // The key is trimmed: " key " is sent as the header value "key".
  RegionDetection d = DetectAPIURLFrom(" key ", {at("us"), at("ca"), at("eu"), at("sg")}, client);
  EXPECT_TRUE(d.found);
  EXPECT_EQ(d.code, "eu");
  EXPECT_EQ(d.base_url, api.api_url() + "/eu");
  EXPECT_FALSE(d.none_answered);
  std::vector<std::string> targets;
  for (const auto& req : api.Requests()) {
    targets.push_back(req.target);
    EXPECT_EQ(req.Header("X-Api-Token"), "key");
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"/us/api/public/collections?per_page=1",
                                               "/ca/api/public/collections?per_page=1",
                                               "/eu/api/public/collections?per_page=1"}));
  api.ClearRequests();

  // With no candidate answering, detection falls back to the default regional URL with an empty
  // code and reports none_answered.
  d = DetectAPIURLFrom("key", {{"us", closed}, {"ca", closed}}, client);
  EXPECT_EQ(d.base_url, "https://api-us.trovik.app");
  EXPECT_FALSE(d.found);
  EXPECT_EQ(d.code, "");
  EXPECT_TRUE(d.none_answered);

  // The closed port did not answer, but sg did with 401, so something answered while nothing was
  // found.
  d = DetectAPIURLFrom("key", {{"us", closed}, at("sg")}, client);
  EXPECT_FALSE(d.found);
  EXPECT_FALSE(d.none_answered);

  // The key is never offered over plain http to a host that is not local: such a candidate is
  // not asked at all (and no name is looked up).
  d = DetectAPIURLFrom("key", {{"us", "http://api-us.example.com"}}, client);
  // The skipped candidate counts as not answering. The single recorded request is sg's from the
  // call above, since requests were last cleared before it.
  EXPECT_TRUE(d.none_answered);
  EXPECT_EQ(api.Requests().size(), 1u);  // only sg above

  // The real candidates follow Regions() order, so index 2 is eu with its https regional URL.
  const std::vector<RegionCandidate> real = RegionCandidates();
  ASSERT_EQ(real.size(), 5u);
  EXPECT_EQ(real[2].code, "eu");
  EXPECT_EQ(real[2].base_url, "https://api-eu.trovik.app");
}

// A cancelled detection found nothing, not "no region answered" (on which its caller would go on
// to keep the default region): it ends with the cancellation, and asks no region after it.
TEST(Doctor, DetectRegionEndsWithACancellation) {
  testing::FakePlatform api;
  const api::HTTPClient client = api::NewPlainClient(kDetectTimeout);
  // The scope's predicate always reports cancellation, so detection throws before its first
  // request.
  const CancelScope cancelled([] { return true; });
  std::string got = "(detected)";
  try {
    DetectAPIURLFrom("key", {{"us", api.api_url() + "/us"}, {"ca", api.api_url() + "/ca"}}, client);
  } catch (const Error& e) {
    got = e.message();
    EXPECT_NE(e.As<CancelledError>(), nullptr);
  }
  EXPECT_EQ(got, "request cancelled");
  EXPECT_TRUE(api.Requests().empty());
}

TEST(Doctor, KeyProbeFollowsNoKeyElsewhere) {
  testing::FakePlatform api;
  api.On("GET", "/api/public/collections",
         {testing::Reply::Redirect(302, "{{storage}}/api/public/collections")});
  api.On("GET", "/api/public/collections", {testing::Reply::Empty(200)}, testing::kStorage);
  // Trailing slashes on the base URL are trimmed, so the path is sent with a single slash. The
  // result is the status after following the 302.
  EXPECT_EQ(ProbeAPIKey(api.api_url() + "//", "k", api::NewPlainClient(5s)), 200);
  const auto seen = api.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/api/public/collections?per_page=1");
  EXPECT_EQ(seen[0].Header("X-Api-Token"), "k");
  // The redirect is followed to the storage listener, but the token header is not carried there.
  EXPECT_EQ(seen[1].listener, "storage");
  EXPECT_FALSE(seen[1].HasHeader("X-Api-Token"));
}

}  // namespace
}  // namespace trovik::doctor
