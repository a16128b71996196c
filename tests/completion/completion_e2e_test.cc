// `completion refresh` and `completion status` end to end: the program runs as a process with
// its own environment, working directory and cache directory, against the fake platform.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "api/client.h"
#include "api/collections.h"
#include "cli/groups/completion_cmd.h"
#include "completion/cache.h"
#include "json/json.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using completion::CacheEntry;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr const char* kResources[] = {"collections", "screens", "media",
                                      "projects",    "quizzes", "badge_groups"};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CompletionE2ETest : public ::testing::Test {
 protected:
  CompletionE2ETest() {
    dir_.WriteFile("work/trovik.yaml", "api_key: secret-key\napi_url: " + fake_.api_url() + "\n");
    key_ = AccountCacheKey(fake_.api_url(), "secret-key");
  }

  testing::RunResult Run(std::vector<std::string> args) {
    testing::RunOptions options;
        options.args = std::move(args);
    options.env = env_;
    options.cwd = cwd_;
    return testing::RunTrovik(options);
  }

  std::string CacheFile(std::string_view resource) const {
    return completion::CachePath(key_, resource, config::FixedEnv({{"XDG_CACHE_HOME", cache_}}));
  }

  void WriteCache(std::string_view resource, const std::vector<CacheEntry>& entries,
                  std::chrono::nanoseconds age) const {
    std::string path = CacheFile(resource);
    dir_.WriteFile(path.substr(dir_.path().size() + 1),
                   completion::EncodeCacheFile(entries, completion::Clock::now() - age));
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& r : fake_.Requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  testing::FakePlatform fake_;
  testing::TempDir dir_;
  std::string cache_ = dir_.path() + "/cache";
  std::string cwd_ = dir_.path() + "/work";
  std::map<std::string, std::string> env_ = {{"HOME", dir_.path() + "/home"},
                                             {"XDG_CACHE_HOME", cache_}};
  std::string key_;
};

TEST_F(CompletionE2ETest, RefreshCachesAllSixResourcesFollowingPages) {
  for (int i = 1; i <= 230; ++i) {
    fake_.Seed("/api/public/collections", {{"id", i}, {"name", "Tour " + std::to_string(i)}});
  }
  fake_.Seed("/api/public/screens", {{"id", 5}, {"name", "Lobby <main>"}});
  fake_.Seed("/api/public/media_items", {{"id", 8}, {"title", "no name"}});
  fake_.Seed("/api/public/badge_groups", {{"id", 9}, {"name", "Explorers"}});

  // --debug dumps the exchanges of the run's own client; refresh makes a client of its own.
  testing::RunResult r = Run({"--debug", "completion", "refresh"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Refreshed completions for " + key_ +
                       ":\n"
                       "  collections     230 items\n"
                       "  screens         1 items\n"
                       "  media           1 items\n"
                       "  projects        0 items\n"
                       "  quizzes         0 items\n"
                       "  badge_groups    1 items\n");
  EXPECT_EQ(Targets(), (std::vector<std::string>{
                           "GET /api/public/collections?page=1&per_page=100",
                           "GET /api/public/collections?page=2&per_page=100",
                           "GET /api/public/collections?page=3&per_page=100",
                           "GET /api/public/screens?page=1&per_page=100",
                           "GET /api/public/media_items?page=1&per_page=100",
                           "GET /api/public/projects?page=1&per_page=100",
                           "GET /api/public/quizzes?page=1&per_page=100",
                           "GET /api/public/badge_groups?page=1&per_page=100",
                       }));
  for (const auto& request : fake_.Requests()) {
    EXPECT_EQ(request.Header("X-Api-Token"), "secret-key");
  }

  // One line each, in fetch order, HTML-escaped, "items" null when nothing was listed.
  std::string screens = ReadText(CacheFile("screens"));
  EXPECT_EQ(screens.rfind(
                "{\"items\":[{\"id\":\"5\",\"name\":\"Lobby \\u003cmain\\u003e\"}],"
                "\"fetched_at\":\"",
                0),
            0u)
      << screens;
  EXPECT_EQ(ReadText(CacheFile("projects")).rfind("{\"items\":null,\"fetched_at\":\"", 0), 0u);
  for (const char* resource : kResources) {
    std::string text = ReadText(CacheFile(resource));
    EXPECT_EQ(text.find('\n'), std::string::npos) << resource;
    json::Value file = json::Parse(text);
    auto fetched = completion::ParseRFC3339(file["fetched_at"].get<std::string>());
    ASSERT_TRUE(fetched.has_value()) << resource;
    EXPECT_LT(completion::Clock::now() - *fetched, minutes(1)) << resource;
  }
  completion::Loaded collections =
      completion::Load(key_, "collections", config::FixedEnv({{"XDG_CACHE_HOME", cache_}}));
  ASSERT_EQ(collections.entries.size(), 230u);
  EXPECT_EQ(collections.entries[0], (CacheEntry{"1", "Tour 1"}));
  EXPECT_EQ(collections.entries[229], (CacheEntry{"230", "Tour 230"}));
  EXPECT_EQ(ReadText(CacheFile("media")).rfind("{\"items\":[{\"id\":\"8\",\"name\":\"\"}]", 0), 0u);

  // What was fetched is what the next TAB offers, without asking the platform again.
  fake_.ClearRequests();
  testing::RunResult complete = Run({"__complete", "collections", "get", ""});
  EXPECT_EQ(complete.out.substr(0, 22), "1\tTour 1\n2\tTour 2\n3\tTo");
  EXPECT_EQ(complete.out.substr(complete.out.size() - 16), "230\tTour 230\n:4\n");
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(CompletionE2ETest, RefreshReportsAFailingResourceAndGoesOn) {
  fake_.On("GET", "/api/public/screens", {testing::Reply::Drop()});
  fake_.Seed("/api/public/quizzes", {{"id", 3}, {"name", "Q"}});

  testing::RunResult r = Run({"completion", "refresh"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::istringstream lines(r.out);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 7u) << r.out;
  EXPECT_EQ(got[0], "Refreshed completions for " + key_ + ":");
  EXPECT_EQ(got[1], "  collections     0 items");
  EXPECT_EQ(got[2].rfind("  screens         error: request failed: ", 0), 0u) << got[2];
  EXPECT_EQ(got[3], "  media           0 items");
  EXPECT_EQ(got[5], "  quizzes         1 items");
  EXPECT_FALSE(std::filesystem::exists(CacheFile("screens")));
  EXPECT_TRUE(std::filesystem::exists(CacheFile("badge_groups")));
}

TEST_F(CompletionE2ETest, RefreshShowsAServerErrorWithItsControlCharactersEscaped) {
  fake_.On("GET", "/api/public/screens",
           {testing::Reply::JSON(422, {{"errors", {{{"message", "bad\x1b[2J\rname"}}}}})});

  testing::RunResult r = Run({"completion", "refresh"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bad\\x1b[2J\\rname"), std::string::npos) << r.out;
}

TEST_F(CompletionE2ETest, RefreshFailsWhenNothingCouldBeCached) {
  fake_.On("GET", "/api/public/**", {testing::Reply::JSON(500, {{"errors", {"down"}}})});

  testing::RunResult r = Run({"completion", "refresh"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: completion refresh failed: none of the 6 resources could be cached (see "
            "errors above)\n");
  // Each line holds the listing's error as the API client words it.
  std::string reason;
  try {
    api::ListCollections(api::NewClient(fake_.api_url(), "secret-key"), {});
  } catch (const Error& e) {
    reason = e.message();
  }
  ASSERT_FALSE(reason.empty());
  std::string want = "Refreshed completions for " + key_ + ":\n";
  for (const char* resource : kResources) {
    want += text::Sprintf("  %-15s error: %s\n", resource, reason);
  }
  EXPECT_EQ(r.out, want);
  EXPECT_FALSE(std::filesystem::exists(cache_));
}

TEST_F(CompletionE2ETest, RefreshReportsFilesItCannotWrite) {
  dir_.WriteFile("cache", "not a directory");
  testing::RunResult r = Run({"completion", "refresh"});
  EXPECT_EQ(r.status, 1);
  for (const char* resource : kResources) {
    EXPECT_NE(r.out.find(text::Sprintf("  %-15s save error: mkdir %s: not a directory\n",
                                       resource, cache_)),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(r.err,
            "Error: completion refresh failed: none of the 6 resources could be cached (see "
            "errors above)\n");
}

TEST_F(CompletionE2ETest, RefreshNeedsAnAccount) {
  cwd_ = dir_.path();  // no trovik.yaml here or above (the temp folder's parents have none)
  testing::RunResult r = Run({"completion", "refresh"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Error: no TROVIK account configured", 0), 0u) << r.err;

  dir_.WriteFile("broken/trovik.yaml", "api_key: [\n");
  cwd_ = dir_.path() + "/broken";
  r = Run({"completion", "refresh"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: finding directory config: parsing " + cwd_ + "/trovik.yaml: ", 0),
            0u)
      << r.err;
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(CompletionE2ETest, StatusShowsEachResource) {
  WriteCache("collections", {{"1", "a"}, {"2", "b"}, {"3", "c"}}, minutes(42) + seconds(10));
  WriteCache("screens", {{"4", "d"}}, hours(5) + minutes(1));
  WriteCache("media", {}, minutes(3));
  WriteCache("quizzes", {{"5", "e"}}, seconds(30));
  dir_.WriteFile(CacheFile("badge_groups").substr(dir_.path().size() + 1), "{\"items\":7}");

  testing::RunResult r = Run({"completion", "status"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The quizzes were cached 30 s before the program read the clock, or longer on a busy
  // machine: their age cell ("30s ago", "31s ago", "1m ago", padded to 12) is checked by
  // bounds, the rest of the text as it stands.
  std::string out = r.out;
  const std::string quizzes = "\nquizzes         1        ";
  const size_t quizzes_at = out.find(quizzes);
  ASSERT_NE(quizzes_at, std::string::npos) << out;
  const size_t cell = quizzes_at + quizzes.size();
  std::istringstream age(out.substr(cell, 12));
  int64_t figure = -1;
  std::string unit, ago;
  age >> figure >> unit >> ago;
  EXPECT_EQ(ago, "ago") << out;
  const int64_t age_seconds = unit == "s" ? figure : unit == "m" ? figure * 60 : -1;
  EXPECT_GE(age_seconds, 30) << out;
  EXPECT_LE(age_seconds, 30 + 600) << out;
  out.replace(cell, 12, "<age>       ");
  EXPECT_EQ(out, "Resource        Items    Age          Status\n"
                 "--------        -----    ---          ------\n"
                 "collections     3        42m ago      fresh\n"
                 "screens         1        5h ago       stale\n"
                 "media           -        -            not cached\n"
                 "projects        -        -            not cached\n"
                 "quizzes         1        <age>        fresh\n"
                 "badge_groups    -        -            error: parsing " +
                     CacheFile("badge_groups") + ": \"items\" is not a list\n");
  EXPECT_TRUE(fake_.Requests().empty());
}

// A refresh replaces each cache file whole (a TAB meanwhile reads the old file or the new
// one): a link planted at a cache file's name is not written through, whether it points at a
// file (which keeps its bytes) or nowhere (which stays so), and a FIFO there is not opened.
TEST_F(CompletionE2ETest, RefreshReplacesALinkOrAFIFOAtACacheFile) {
  fake_.Seed("/api/public/screens", {{"id", 5}, {"name", "Lobby"}});
  const std::string file = CacheFile("screens");
  const std::string folder = std::filesystem::path(file).parent_path().string();
  enum Kind { kLink, kDanglingLink, kFIFO };
  for (const Kind kind : {kLink, kDanglingLink, kFIFO}) {
    SCOPED_TRACE(kind);
    std::filesystem::create_directories(folder);
    std::filesystem::remove(file);
    testing::TempDir outside;
    const std::string target = outside.path() + "/precious";
    if (kind == kLink) outside.WriteFile("precious", "keep me");
    if (kind == kFIFO) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink(target, file);
    }
    const testing::RunResult r = testing::RunTrovik(
        {.args = {"completion", "refresh"}, .env = env_, .cwd = cwd_, .timeout_seconds = 20});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(completion::Load(key_, "screens", config::FixedEnv({{"XDG_CACHE_HOME", cache_}}))
                  .entries,
              (std::vector<CacheEntry>{{"5", "Lobby"}}));
    if (kind == kLink) {
      EXPECT_EQ(ReadText(target), "keep me");
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
    // One file per resource and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              std::ssize(kResources));
  }
}

// TAB reads only local files; one that is a FIFO or a device must not hang the shell, and text
// in a file cannot break the one-line-per-candidate protocol, nor become shell text: an ID a
// shell would not take as it stands is left out (completion::IsOfferableID), and so is an
// entry without an ID, whose name would otherwise stand alone as the candidate.
TEST_F(CompletionE2ETest, HostileCacheFilesNeverHangOrBreakLines) {
  WriteCache("collections", {}, seconds(0));  // makes the account's cache folder
  const std::string file = CacheFile("collections");
  for (const char* kind : {"fifo", "device"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove(file);
    if (kind == std::string("fifo")) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", file);
    }
    const testing::RunResult r = testing::RunTrovik(
        {.args = {"__complete", "collections", "get", ""}, .env = env_, .cwd = cwd_,
         .timeout_seconds = 10});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ":4\n");
  }

  std::filesystem::remove(file);
  WriteCache("collections",
             {{"1", "tab\there"}, {"2\t3", "bad ID"}, {"4\n5", "bad ID"}, {"6", "two\nlines\r"},
              {"7", "esc\x1b[2J"}, {"8;touch x", "bad ID"}, {"", "a name alone"}},
             seconds(0));
  const testing::RunResult r = Run({"__complete", "collections", "get", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\ttab\\there\n6\ttwo\\nlines\\r\n7\tesc\\x1b[2J\n:4\n");
}

// A name is shown as a table cell of human output shows it: what could drive the terminal
// (C0 and C1 controls, U+009B being a control sequence introducer), reorder the line
// (bidirectional embeddings, overrides and isolates) or break it (tab, line feed, the line and
// paragraph separators) is escaped; other text, right-to-left letters and the direction marks
// included, stays. The first name escapes to far more than its text, which the lines are
// written over while the file is read.
TEST_F(CompletionE2ETest, DescriptionsAreEscapedAsInATable) {
  std::string csi_run, csi_shown;
  for (int i = 0; i < 30; ++i) {
    csi_run += "\u009b";
    csi_shown += "\\u009b";
  }
  const struct {
    std::string name;
    std::string description;
  } cases[] = {
      {csi_run + "2J", csi_shown + "2J"},
      {"C1 \u0080 \u0085 \u0090 \u009f", "C1 \\u0080 \\u0085 \\u0090 \\u009f"},
      {"\u009b31mred\u009b0m", "\\u009b31mred\\u009b0m"},
      {"ab\u202ecd \u202a\u202b\u202c\u202d", "ab\\u202ecd \\u202a\\u202b\\u202c\\u202d"},
      {"\u2066isolated\u2069 \u2067\u2068", "\\u2066isolated\\u2069 \\u2067\\u2068"},
      {"line\u2028paragraph\u2029end", "line\\u2028paragraph\\u2029end"},
      {"esc\x1b[2J bell\x07 cr\r", "esc\\x1b[2J bell\\x07 cr\\r"},
      {"tab\there", "tab\\there"},
      // é, an em dash, Hebrew and Arabic letters, U+200E and U+200F.
      {"Caf\u00e9 \u2014 \u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u200e\u200f!",
       "Caf\u00e9 \u2014 \u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u200e\u200f!"},
  };
  std::vector<CacheEntry> entries;
  std::string want;
  for (const auto& c : cases) {
    entries.push_back({std::to_string(entries.size() + 1), c.name});
    want += entries.back().id + "\t" + c.description + "\n";
  }
  WriteCache("collections", entries, seconds(0));
  const testing::RunResult r = Run({"__complete", "collections", "get", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Completion ended with directive: ShellCompDirectiveNoFileComp\n");
  EXPECT_EQ(r.out, want + ":4\n");
}

// Every TAB reads a cache file whole: one larger than the cap offers nothing, and status says
// why, rather than each TAB reading it. The padding is JSON white space, so below the cap the
// same file is a good cache.
TEST_F(CompletionE2ETest, ACacheFileLargerThanTheCapIsUnreadable) {
  WriteCache("screens", {}, seconds(0));  // makes the account's cache folder
  const std::string file = CacheFile("collections");
  const std::string head = R"({"items":[{"id":"1","name":"a"}],"fetched_at":")" +
                           completion::FormatRFC3339(completion::Clock::now() - minutes(10)) + "\"";
  for (const size_t size : {completion::kMaxCacheFileBytes, completion::kMaxCacheFileBytes + 1}) {
    SCOPED_TRACE(size);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << head << std::string(size - head.size() - 1, ' ') << '}';
    }
    ASSERT_EQ(std::filesystem::file_size(file), size);
    const bool fits = size == completion::kMaxCacheFileBytes;

    const testing::RunResult complete = Run({"__complete", "collections", "get", ""});
    EXPECT_EQ(complete.status, 0);
    EXPECT_EQ(complete.out, fits ? "1\ta\n:4\n" : ":4\n");

    const testing::RunResult status = Run({"completion", "status"});
    EXPECT_EQ(status.status, 0) << status.err;
    const std::string line = status.out.substr(status.out.find("\ncollections ") + 1);
    EXPECT_EQ(line.substr(0, line.find('\n')),
              fits ? "collections     1        10m ago      fresh"
                   : "collections     -        -            error: read " + file +
                         ": larger than the limit of 16 MiB");
  }
}

// Entries written by hand may lack a name (or hold null): the ID alone is offered.
TEST_F(CompletionE2ETest, EntriesWithoutANameOfferTheirID) {
  WriteCache("screens", {}, seconds(0));  // makes the account's cache folder
  std::ofstream(CacheFile("collections"), std::ios::binary)
      << R"({"items":[{"id":"7"},{"name":null,"id":"8"},{"id":"9","name":"nine"}]})";
  const testing::RunResult r = Run({"__complete", "collections", "get", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "7\n8\n9\tnine\n:4\n");
}

TEST_F(CompletionE2ETest, StatusNeedsAnAccount) {
  cwd_ = dir_.path();
  testing::RunResult r = Run({"completion", "status"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: no account configured; run `trovik config init` in a directory with "
            "trovik.yaml\n");

  // A half-set environment is no account either, even beside a complete file.
  cwd_ = dir_.path() + "/work";
  env_["TROVIK_API_KEY"] = "secret-key";
  r = Run({"completion", "status"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: no account configured", 0), 0u);
}

}  // namespace
}  // namespace trovik::cli
