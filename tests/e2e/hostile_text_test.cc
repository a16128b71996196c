// Text that would drive a terminal reaches it only escaped, through every writer of a human
// line that quotes text from the server, a file or the environment: the processing note of an
// upload, a warning, the error line, the liveness lines of `projects urls`, the lines of
// `completion status` and `completion refresh` (its save errors included), the doctor's checks
// and `config show`. Each case feeds the same hostile text into one writer and runs the built
// trovik against the fake platform: nothing of it may show raw, and its escaped form must.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/groups/completion_cmd.h"
#include "completion/cache.h"
#include "config/env.h"
#include "json/json.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace hostile_text_cases {

// U+009B and the lone byte 0x9B (to some terminals the start of a control sequence), U+202E
// (which reverses the rest of the line), an escape sequence that clears the screen and one that
// sets the window title. A reader stops at the first byte it refuses, so a cache file's parse
// error quotes the text up to the lone byte.
const std::string kHostile = "\xC2\x9B\xE2\x80\xAE\x9B\x1b[2J\x1b]0;owned\x07";
// The same in a JSON string, the controls as JSON escapes.
const std::string kHostileInJSON = "\xC2\x9B\xE2\x80\xAE\x9B\\u001b[2J\\u001b]0;owned\\u0007";
// The part a URL parser takes (no control characters).
const std::string kHostileWithoutControls = "\xC2\x9B\xE2\x80\xAE\x9B";

// How the escaper shows them; a JSON reply's reader has read the lone byte as U+FFFD.
const std::string kShown = "\\u009b\\u202e\\x9b\\x1b[2J\\x1b]0;owned\\x07";
const std::string kShownFromJSON = "\\u009b\\u202e\xEF\xBF\xBD\\x1b[2J\\x1b]0;owned\\x07";
const std::string kShownWithoutControls = "\\u009b\\u202e\\x9b";

// What no output may hold: ESC, BEL, the byte 0x9B (alone or in U+009B; no text of the
// program's own holds it) and U+202E.
const std::string kRaw[] = {"\x1b", "\x07", "\x9B", "\xE2\x80\xAE"};

const std::string kURLNotParsed = "http://museum.trovik.site/a" + kHostile;
const std::string kURLProbed = "http://museum.trovik.site/b" + kHostileWithoutControls;

// Where a case runs: the fake API, the fake web apps that the URL probe reaches, a scratch
// folder (home, working directory "work", cache "cache") and the environment.
struct Scene {
  FakePlatform api;
  FakePlatform apps{FakePlatform::Options{.store = false}};
  TempDir dir;
  std::map<std::string, std::string> env = {
      {"HOME", dir.path() + "/home"},
      {"PATH", "/usr/bin:/bin"},
      {"XDG_CACHE_HOME", dir.path() + "/cache"},
      {"TROVIK_API_KEY", "secret-key"},
      {"TROVIK_API_URL", api.api_url()},
      {"TROVIK_PROBE_CONNECT_TO",
       "museum.trovik.site=127.0.0.1:" + std::to_string(apps.api_port())}};
};

struct HostileCase {
  const char* name;
  std::vector<std::string> args;
  void (*setup)(Scene&);
  int status = 0;
  std::string err;  // a part of standard error ("" = none looked for)
  std::string out;  // a part of standard output ("" = none looked for)
  // Standard output is the server's data, passed on byte for byte (the CSV of `projects urls`):
  // it must equal this, and is not looked through.
  const char* data = nullptr;
  std::string binary;  // "" = trovik
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const std::string kCSV = "url\n" + kURLNotParsed + "\n" + kURLProbed + "\n";

// The account's URL holds the text: the environment is as much another program's text as a
// file is.
void HostileAccountURL(Scene& s) {
  s.env["TROVIK_API_URL"] = "http://127.0.0.1:1/" + kHostile;
}

const HostileCase kCases[] = {
    {.name = "UploadProcessingNote",
     .args = {"media", "upload", "photo.jpg", "--media-id", "42", "--lang", "en", "--progress"},
     .setup =
         [](Scene& s) {
           s.dir.WriteFile("work/photo.jpg", "bytes");
           s.api.Seed("/api/public/media_items", json::Parse(R"({"id": 42, "name": "Gate"})"));
           s.api.On("GET", "/api/public/uploaded_files/process_status/*",
                    {Reply::Text(200,
                                 R"({"status": "complete", "uploaded_file": {"id": 7}, "message": ")" +
                                     kHostileInJSON + "\"}",
                                 "application/json")});
         },
     .err = "\nProcessing: " + kShownFromJSON + "\n"},
    {.name = "WarningOfASkippedLookup",
     .args = {"badge-groups", "appears-in", "42"},
     .setup =
         [](Scene& s) {
           s.api.On("GET", "/api/public/badge_groups/42/appears_in",
                    {Reply::JSON(200, {{"screens", json::Value::array()}})});
           s.api.On("GET", "/api/public/badge_groups/42/badges", {Reply::Text(500, kHostile)});
         },
     .err = "warning: listing the badges of badge group 42 failed, so only the group's own "
            "references are shown: API error 500 (no JSON errors envelope; raw body: " +
            kShown + ")\n"},
    {.name = "ErrorLineOfARawBody",
     .args = {"collections", "get", "42"},
     .setup =
         [](Scene& s) {
           s.api.On("GET", "/api/public/collections/42", {Reply::Text(502, kHostile)});
         },
     .status = 1,
     .err = "Error: API error 502 (no JSON errors envelope; raw body: " + kShown + ")\n"},
    {.name = "LivenessOfURLs",
     .args = {"projects", "urls", "42"},
     .setup =
         [](Scene& s) {
           s.api.On("GET", "/api/public/projects/42/urls", {Reply::Text(200, kCSV, "text/csv")});
         },
     // The URL that does not parse, then the one probed (the fake web app has no such page).
     .err = "  ? http://museum.trovik.site/a" + kShown +
            " — unreachable (parse \"http://museum.trovik.site/a\\u009b\\u202e\\x9b\\x1b[2J"
            "\\x1b]0;owned\\a\": invalid character in URL)\n"
            "  ✗ http://museum.trovik.site/b" +
            kShownWithoutControls + " — not live yet",
     .data = kCSV.c_str()},
    {.name = "CompletionStatusOfABrokenCacheFile",
     .args = {"completion", "status"},
     .setup =
         [](Scene& s) {
           const std::string path = completion::CachePath(
               cli::AccountCacheKey(s.api.api_url(), "secret-key"), "collections",
               config::FixedEnv({{"XDG_CACHE_HOME", s.env["XDG_CACHE_HOME"]}}));
           s.dir.WriteFile(path.substr(s.dir.path().size() + 1),
                           R"({"items": [{"id": "1", "name": ")" + kHostile + "\"}]}");
         },
     .out = "ill-formed UTF-8 byte; last read: '\"" + kShownWithoutControls + "'\n"},
    {.name = "CompletionRefreshOfAnAccount",
     .args = {"completion", "refresh"},
     .setup = [](Scene& s) { s.env["TROVIK_API_URL"] = "http://" + kHostile + "/"; },
     .status = 1,
     .err = "Error: completion refresh failed",
     .out = "Refreshed completions for http:__" + kShown + "_-"},
    {.name = "CompletionRefreshThatCannotSave",
     .args = {"completion", "refresh"},
     .setup =
         [](Scene& s) {
           // A file stands where the cache folder would be made.
           s.env["XDG_CACHE_HOME"] = s.dir.path() + "/cache" + kHostile;
           s.dir.WriteFile("cache" + kHostile, "");
         },
     .status = 1,
     .err = "Error: completion refresh failed",
     .out = "cache" + kShown + ": not a directory\n"},
    {.name = "DoctorOfAnAccount",
     .args = {"doctor"},
     .setup = HostileAccountURL,
     .status = 1,
     .out = "  ✓ Account resolved (http://127.0.0.1:1/" + kShown + ")\n",
     .binary = kSeamsDev},
    {.name = "ConfigShowOfAnAccount",
     .args = {"config", "show"},
     .setup = HostileAccountURL,
     .out = "  API URL: http://127.0.0.1:1/" + kShown + "\n"},
};

class HostileText : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileText, ShowsOnlyEscaped) {
  const HostileCase& c = GetParam();
  Scene scene;
  scene.dir.WriteFile("home/.keep", "");
  scene.dir.WriteFile("work/.keep", "");
  c.setup(scene);
  const RunResult r = RunTrovik({.args = c.args,
                                 .env = scene.env,
                                 .cwd = scene.dir.path() + "/work",
                                 .binary = c.binary});
  EXPECT_EQ(r.status, c.status) << "stderr:\n" << r.err;
  for (const std::string& raw : kRaw) {
    EXPECT_EQ(r.err.find(raw), std::string::npos) << "stderr:\n" << r.err;
    if (c.data == nullptr) {
      EXPECT_EQ(r.out.find(raw), std::string::npos) << "stdout:\n" << r.out;
    }
  }
  EXPECT_NE(r.err.find(c.err), std::string::npos) << "stderr:\n" << r.err;
  EXPECT_NE(r.out.find(c.out), std::string::npos) << "stdout:\n" << r.out;
  if (c.data != nullptr) {
    EXPECT_EQ(r.out, c.data);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, HostileText, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace hostile_text_cases
}  // namespace
}  // namespace trovik::testing
