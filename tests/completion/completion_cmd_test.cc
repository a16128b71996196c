// The pieces of the `completion` group: account keys, paging through listings, candidates
// from the cache, ages, and the ID completers.
#include "cli/groups/completion_cmd.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/error.h"
#include "cli/completers.h"
#include "completion/cache.h"
#include "support/run_trovik.h"

namespace trovik::cli {
namespace {

using completion::CacheEntry;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// ---- AccountCacheKey ----

struct KeyCase {
  const char* name;
  const char* url;
  const char* api_key;
  const char* want;
};

// A failure names the case rather than printing its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class AccountCacheKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AccountCacheKeyTest, Builds) {
  const KeyCase& c = GetParam();
  std::string key = AccountCacheKey(c.url, c.api_key);
  EXPECT_EQ(key, c.want);
  // An empty key is skipped because find("") returns 0, not npos; for any other key, the raw key
  // text must not appear in the result.
  if (*c.api_key != '\0') {
    EXPECT_EQ(key.find(c.api_key), std::string::npos);
  }
}

// sha256("secret-key") = 85dbe15d..., sha256("other-key") = 580843d0...
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountCacheKeyTest,
    ::testing::Values(
        KeyCase{"RegionHostWithKey", "https://api-eu.trovik.app", "secret-key",
                "api-eu.trovik.app-85dbe15d"},
        KeyCase{"SecondKeyOnSameHost", "https://api-eu.trovik.app", "other-key",
                "api-eu.trovik.app-580843d0"},
        KeyCase{"NoKey", "https://api-eu.trovik.app", "", "api-eu.trovik.app"},
        KeyCase{"PortAsWrittenPathDropped", "http://127.0.0.1:8080/api/", "secret-key",
                "127.0.0.1:8080-85dbe15d"},
        KeyCase{"NoHostSlashesReplaced", "api/v1/", "", "api_v1_"},
        KeyCase{"SchemeWithoutHost", "localhost:8080/x", "", "localhost:8080_x"},
        KeyCase{"NotAURL", "http://a b/c", "secret-key", "http:__a b_c-85dbe15d"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- FormatAge ----

TEST(FormatAgeTest, CutsFractionsOff) {
  struct Case {
    std::chrono::nanoseconds age;
    const char* want;
  };
  // Fractions are cut off, not rounded: 59999 ms gives "59s ago", 119 s gives "1m ago" and 3599999
  // ms gives "59m ago". Hours keep counting past a day, so 49 h stays "49h ago".
  for (const Case& c : {Case{seconds(0), "0s ago"}, Case{milliseconds(59999), "59s ago"},
                        Case{seconds(60), "1m ago"}, Case{seconds(119), "1m ago"},
                        Case{milliseconds(3599999), "59m ago"}, Case{seconds(3600), "1h ago"},
                        Case{seconds(7199), "1h ago"}, Case{hours(49), "49h ago"}}) {
    // On failure, the age is printed as a count of nanoseconds.
    EXPECT_EQ(FormatAge(c.age), c.want) << c.age.count();
  }
}

// ---- FetchAllEntries ----

// A listing served from scripted pages; records the pages asked for.
struct Pages {
  // Pages are numbered from 1, so page n maps to replies[n-1].
  std::vector<api::ListResult> replies;  // page n is replies[n-1]
  int fail_on = 0;                       // page that throws, 0 for none
  // Every page asked for is recorded in order, including the one that throws.
  std::vector<int64_t> asked;

  // The lambda captures this, so the Pages object must outlive the fetcher it returns.
  PageFetcher Fetcher() {
    return [this](int64_t page) {
      asked.push_back(page);
      // This check comes before the lookup, so a failing page throws even when a reply exists for
      // it.
      if (page == fail_on) throw Error("request failed: boom");
      // A page past the scripted ones returns no items and no meta, which ends the walk in
      // AnEmptyPageEndsAnEndlessListing.
      if (page > static_cast<int64_t>(replies.size())) return api::ListResult{json::Array{}, {}};
      return replies[page - 1];
    };
  }
};

// Parses the items text as a JSON array; the meta is passed through as given.
api::ListResult Page(std::string items_json, std::optional<api::PaginationMeta> meta) {
  return {json::Parse(items_json).get<json::Array>(), meta};
}

// Builds meta with 100 per page and a total of pages*100, so Meta(2, 3) gives {2, 3, 100, 300}.
api::PaginationMeta Meta(int64_t page, int64_t pages) { return {page, pages, 100, pages * 100}; }

TEST(FetchAllEntriesTest, FollowsPagesUntilTheLast) {
  Pages p{{Page(R"([{"id":"1","name":"a"}])", Meta(1, 3)),
           Page(R"([{"id":"2","name":"b"}])", Meta(2, 3)),
           Page(R"([{"id":"3","name":"c"}])", Meta(3, 3))}};
  EXPECT_EQ(FetchAllEntries(p.Fetcher()),
            (std::vector<CacheEntry>{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  // The walk stops once the page number reaches the announced page count, so page 4 is never asked
  // for.
  EXPECT_EQ(p.asked, (std::vector<int64_t>{1, 2, 3}));
}

// Without paging data the walk stops after page 1, even though page 2 holds an entry.
TEST(FetchAllEntriesTest, NoPagingDataStopsAfterPageOne) {
  Pages p{{Page(R"([{"id":"1","name":"a"}])", std::nullopt),
           Page(R"([{"id":"2","name":"b"}])", std::nullopt)}};
  EXPECT_EQ(FetchAllEntries(p.Fetcher()), (std::vector<CacheEntry>{{"1", "a"}}));
  EXPECT_EQ(p.asked, (std::vector<int64_t>{1}));
}

TEST(FetchAllEntriesTest, ReadsIDsAndNamesOfAnyKind) {
  Pages p{{Page(R"([{"id":42,"name":"number"},
                    {"id":"abc","name":{"en":"map"}},
                    {"name":"no id"},
                    {"id":null,"name":"null id"},
                    {"id":"","name":"empty id"},
                    {"id":true,"name":"bool id"},
                    {"id":7.9,"name":null},
                    {"id":-3,"name":"negative"},
                    {"id":18446744073709551615,"name":"big"},
                    {"id":1e300,"name":"huge"},
                    {}])",
                std::nullopt)}};
  // A numeric ID becomes its decimal text: 7.9 gives "7" and the unsigned maximum is kept exactly.
  // A missing, null, empty, boolean or 1e300 ID drops the entry, and a name that is not a string
  // becomes "".
  EXPECT_EQ(FetchAllEntries(p.Fetcher()),
            (std::vector<CacheEntry>{{"42", "number"},
                                     {"abc", ""},
                                     {"7", ""},
                                     {"-3", "negative"},
                                     {"18446744073709551615", "big"}}));
}

TEST(FetchAllEntriesTest, AFailedPageDropsEverything) {
  // fail_on is 2 while the meta announces 3 pages, so page 2 is requested and throws. The entry
  // from page 1 is not returned.
  Pages p{{Page(R"([{"id":"1","name":"a"}])", Meta(1, 3))}, 2};
  try {
    FetchAllEntries(p.Fetcher());
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "request failed: boom");
  }
  // Page 3 is never asked for once page 2 has failed.
  EXPECT_EQ(p.asked, (std::vector<int64_t>{1, 2}));
}

TEST(FetchAllEntriesTest, AnEmptyPageEndsAnEndlessListing) {
  // A server announcing far more pages than it serves: the walk ends at the first empty page.
  Pages p{{Page(R"([{"id":"1","name":"a"}])", Meta(1, 1000000000000))}};
  EXPECT_EQ(FetchAllEntries(p.Fetcher()), (std::vector<CacheEntry>{{"1", "a"}}));
  EXPECT_EQ(p.asked, (std::vector<int64_t>{1, 2}));
}

TEST(FetchAllEntriesTest, NothingListed) {
  // A page whose items are nullopt yields an empty list rather than an error.
  Pages p{{api::ListResult{std::nullopt, Meta(1, 1)}}};
  EXPECT_TRUE(FetchAllEntries(p.Fetcher()).empty());
}

// ---- the cache seen from the command line ----

class CacheFixture : public ::testing::Test {
 protected:
  // Writes the cache file by hand with fetched_at set to now minus age, so a test can choose the
  // file's age.
  void WriteCache(std::string_view resource, const std::string& items_json,
                  std::chrono::nanoseconds age) const {
    std::string path = completion::CachePath(kKey, resource, env_);
    // Creates the account's folder, which the ofstream below would not do.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // items_json is pasted in raw, so a test can store null or malformed JSON as the items.
    std::ofstream(path) << "{\"items\":" << items_json << ",\"fetched_at\":\""
                        << completion::FormatRFC3339(completion::Clock::now() - age) << "\"}";
  }

  static constexpr std::string_view kKey = "api.test-85dbe15d";
  testing::TempDir dir_;
  // cache_home_ and env_ depend on dir_, which is declared above them and so is constructed first.
  std::string cache_home_ = dir_.path() + "/cache";
  config::Env env_ = config::FixedEnv({{"XDG_CACHE_HOME", cache_home_}});
};

using CompletionResultsTest = CacheFixture;

// Everything offered, one line each, in order.
std::string Offered(const cmdline::Completions& got) {
  // Lines come first, then each candidate on its own line.
  std::string text = got.lines;
  for (const std::string& c : got.candidates) text += c + "\n";
  return text;
}

TEST_F(CompletionResultsTest, OffersCachedEntriesWithTheirNames) {
  WriteCache(completion::kScreens, R"([{"id":"9","name":"Lobby"},{"id":"3","name":""}])",
             minutes(59));
  cmdline::Completions got = CompletionResults(kKey, completion::kScreens, env_);
  // An entry with an empty name is offered as its ID alone, with no tab.
  EXPECT_EQ(Offered(got), "9\tLobby\n3\n");
  EXPECT_EQ(got.directive, cmdline::kDirectiveNoFileComp);
}

TEST_F(CompletionResultsTest, StaleCacheEndsWithTheHint) {
  // At 61 minutes the cache is stale, while 59 minutes in the test above is fresh.
  WriteCache(completion::kScreens, R"([{"id":"9","name":"Lobby"}])", minutes(61));
  cmdline::Completions got = CompletionResults(kKey, completion::kScreens, env_);
  EXPECT_EQ(Offered(got), "9\tLobby\n# cache stale \u2014 run: trovik completion refresh\n");
  EXPECT_EQ(got.directive, cmdline::kDirectiveNoFileComp);
}

TEST_F(CompletionResultsTest, NothingToOfferStillTurnsFileCompletionOff) {
  WriteCache(completion::kScreens, R"([{"id":"9","name":"Lobby"}])", minutes(1));
  // Stores null as the items, and the next line stores JSON that does not parse.
  WriteCache(completion::kMedia, "null", hours(2));
  WriteCache(completion::kQuizzes, R"({"broken")", minutes(1));
  struct Case {
    const char* name;
    std::string_view key;
    std::string_view resource;
  };
  // Each case offers nothing: no account, another account's key, a resource never written, null
  // items and an unreadable file.
  for (const Case& c : {Case{"EmptyKey", "", completion::kScreens},
                        Case{"OtherAccount", "other.test", completion::kScreens},
                        Case{"NeverFetched", kKey, completion::kProjects},
                        Case{"FetchedNothing", kKey, completion::kMedia},
                        Case{"Unreadable", kKey, completion::kQuizzes}}) {
    // Even with no candidates, the directive still turns file completion off.
    cmdline::Completions got = CompletionResults(c.key, c.resource, env_);
    EXPECT_EQ(Offered(got), "") << c.name;
    EXPECT_EQ(got.directive, cmdline::kDirectiveNoFileComp) << c.name;
  }
}

// ---- resolving the account of a directory ----

TEST(ResolveAccountKeyTest, FromEnvironmentOrConfigurationElseNothing) {
  testing::TempDir dir;
  std::string with_file = dir.path() + "/project";
  // This file gives a complete account, while broken/ holds YAML that fails to parse and empty/
  // holds no config at all.
  dir.WriteFile("project/trovik.yaml", "api_key: secret-key\napi_url: https://api.test\n");
  dir.WriteFile("broken/trovik.yaml", "api_key: [\n");
  dir.WriteFile("empty/.keep", "");
  auto env_account =
      config::FixedEnv({{"TROVIK_API_KEY", "other-key"}, {"TROVIK_API_URL", "http://h:1"}});

  EXPECT_EQ(ResolveAccountKeyIn(with_file, config::FixedEnv({})), "api.test-85dbe15d");
  // A complete environment account wins over the directory's file.
  EXPECT_EQ(ResolveAccountKeyIn(with_file, env_account), "h:1-580843d0");
  // A broken file is ignored when the environment alone names an account, and gives "" when it
  // does not.
  EXPECT_EQ(ResolveAccountKeyIn(dir.path() + "/broken", env_account), "h:1-580843d0");
  EXPECT_EQ(ResolveAccountKeyIn(dir.path() + "/broken", config::FixedEnv({})), "");
  EXPECT_EQ(ResolveAccountKeyIn(dir.path() + "/empty", config::FixedEnv({})), "");
  // An environment with only the key set yields "" even beside a complete file.
  EXPECT_EQ(ResolveAccountKeyIn(with_file, config::FixedEnv({{"TROVIK_API_KEY", "k"}})), "");
  EXPECT_EQ(ResolveAccountKeyIn("", env_account), "");
}

// ---- the ID completers ----

TEST(CompletersTest, EachReadsItsOwnResource) {
  // The completers resolve the account from the process's own working directory and
  // environment, like a completion request does.
  testing::TempDir home;
  ::setenv("XDG_CACHE_HOME", (home.path() + "/cache").c_str(), 1);
  ::setenv("TROVIK_API_KEY", "secret-key", 1);
  ::setenv("TROVIK_API_URL", "https://api.test", 1);
  struct Case {
    cmdline::Completer completer;
    std::string_view resource;
  };
  const Case cases[] = {{CompleteCollectionIDs, completion::kCollections},
                        {CompleteScreenIDs, completion::kScreens},
                        {CompleteMediaIDs, completion::kMedia},
                        {CompleteProjectIDs, completion::kProjects},
                        {CompleteQuizIDs, completion::kQuizzes},
                        {CompleteBadgeGroupIDs, completion::kBadgeGroups}};
  for (const Case& c : cases) {
    // Each resource's single entry is named after that resource, so a completer that reads the
    // wrong resource shows the wrong name.
    completion::Save("api.test-85dbe15d", c.resource, {{"1", std::string(c.resource)}});
  }
  cmdline::Command cmd(cmdline::Command::Spec{.use = "get"});
  for (const Case& c : cases) {
    // The arguments and the "zzz" prefix do not filter the candidates: every cached entry is
    // offered.
    cmdline::Completions got = c.completer(cmd, {"x", "y"}, "zzz");
    EXPECT_EQ(Offered(got), "1\t" + std::string(c.resource) + "\n");
    EXPECT_EQ(got.directive, cmdline::kDirectiveNoFileComp);
  }
  ::unsetenv("TROVIK_API_URL");  // a half-set account offers nothing
  // With TROVIK_API_URL unset, no account key resolves, so nothing is offered.
  EXPECT_EQ(Offered(CompleteCollectionIDs(cmd, {}, "")), "");
  ::unsetenv("TROVIK_API_KEY");
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace trovik::cli
