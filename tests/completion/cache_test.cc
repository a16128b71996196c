// The completion cache: file format, location, staleness and failures.
#include "completion/cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/error.h"
#include "support/run_trovik.h"
#include "text/display_text.h"
#include "text/format.h"

namespace trovik::completion {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets TZ for one test and puts the old value back.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTZ() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

Time At(int64_t unix_seconds, int64_t nanos = 0) {
  return Time(seconds(unix_seconds) + nanoseconds(nanos));
}

// ---- timestamps ----

struct FormatCase {
  const char* name;
  const char* tz;
  Time t;
  const char* want;
};

// A failure names the case rather than printing its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatRFC3339Test : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatRFC3339Test, Writes) {
  const FormatCase& c = GetParam();
  ScopedTZ tz(c.tz);
  EXPECT_EQ(FormatRFC3339(c.t), c.want);
}

// 1714572187 is 2024-05-01T14:03:07Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatRFC3339Test,
    ::testing::Values(
        FormatCase{"UTCWholeSecond", "UTC", At(1714572187), "2024-05-01T14:03:07Z"},
        FormatCase{"TrailingZerosDropped", "UTC", At(1714572187, 250000000),
                   "2024-05-01T14:03:07.25Z"},
        FormatCase{"AllNineDigits", "UTC", At(1714572187, 123456789),
                   "2024-05-01T14:03:07.123456789Z"},
        FormatCase{"OneNanosecond", "UTC", At(1714572187, 1), "2024-05-01T14:03:07.000000001Z"},
        FormatCase{"EastOfUTC", "XST-02:30", At(1714572187), "2024-05-01T16:33:07+02:30"},
        FormatCase{"WestOfUTC", "XST05", At(1714572187, 500000000),
                   "2024-05-01T09:03:07.5-05:00"},
        FormatCase{"BeforeEpoch", "UTC", At(-1, 500000000), "1969-12-31T23:59:59.5Z"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
  const char* name;
  const char* text;
  std::optional<Time> want;  // nothing: the zero time
  bool error = false;
};

// A failure names the case rather than printing its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseRFC3339Test : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRFC3339Test, Reads) {
  const ParseCase& c = GetParam();
  if (c.error) {
    EXPECT_THROW(ParseRFC3339(c.text), Error) << c.text;
    return;
  }
  EXPECT_EQ(ParseRFC3339(c.text), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRFC3339Test,
    ::testing::Values(
        ParseCase{"Z", "2024-05-01T14:03:07Z", At(1714572187)},
        ParseCase{"Fraction", "2024-05-01T14:03:07.25Z", At(1714572187, 250000000)},
        ParseCase{"FractionBeyondNanosecondsCut", "2024-05-01T14:03:07.1234567899Z",
                  At(1714572187, 123456789)},
        ParseCase{"Offset", "2024-05-01T16:33:07+02:30", At(1714572187)},
        ParseCase{"NegativeOffset", "2024-05-01T09:03:07.5-05:00", At(1714572187, 500000000)},
        ParseCase{"ZeroTime", "0001-01-01T00:00:00Z", std::nullopt},
        ParseCase{"ZeroTimeInAnotherZone", "0001-01-01T01:00:00+01:00", std::nullopt},
        ParseCase{"FarPastClamped", "1000-01-01T00:00:00Z", Time::min()},
        ParseCase{"FarFutureClamped", "9999-12-31T23:59:59Z", Time::max()},
        ParseCase{"NoZone", "2024-05-01T14:03:07", {}, true},
        ParseCase{"SpaceSeparator", "2024-05-01 14:03:07Z", {}, true},
        ParseCase{"EmptyFraction", "2024-05-01T14:03:07.Z", {}, true},
        ParseCase{"BadDay", "2024-02-30T14:03:07Z", {}, true},
        ParseCase{"BadHour", "2024-05-01T24:00:00Z", {}, true},
        ParseCase{"TrailingText", "2024-05-01T14:03:07Zx", {}, true},
        ParseCase{"Empty", "", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatRFC3339Test, ReadsBackInAnyZone) {
  for (const char* zone : {"UTC", "XST-09:45", "XST07"}) {
    ScopedTZ tz(zone);
    Time t = At(1714572187, 987654321);
    EXPECT_EQ(ParseRFC3339(FormatRFC3339(t)), t) << zone;
  }
}

// ---- staleness and location ----

TEST(IsStaleTest, ExactlyOneHourIsFresh) {
  Time fetched = At(1714572187);
  EXPECT_FALSE(IsStale(fetched, fetched + seconds(3600)));
  EXPECT_TRUE(IsStale(fetched, fetched + seconds(3600) + nanoseconds(1)));
  EXPECT_FALSE(IsStale(fetched, fetched - hours(5)));  // fetched "in the future"
}

TEST(UserCacheDirTest, PrefersAbsoluteXDGThenHome) {
  EXPECT_EQ(UserCacheDir(config::FixedEnv({{"XDG_CACHE_HOME", "/x/cache"}, {"HOME", "/h"}})),
            "/x/cache");
  EXPECT_EQ(UserCacheDir(config::FixedEnv({{"HOME", "/h"}})), "/h/.cache");
  EXPECT_EQ(UserCacheDir(config::FixedEnv({{"XDG_CACHE_HOME", "rel/cache"}, {"HOME", "/h"}})),
            "/h/.cache");
  try {
    UserCacheDir(config::FixedEnv({}));
    ADD_FAILURE() << "no error without HOME";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "neither $XDG_CACHE_HOME nor $HOME are defined");
  }
}

TEST(CachePathTest, AccountThenResource) {
  auto env = config::FixedEnv({{"XDG_CACHE_HOME", "/c"}});
  EXPECT_EQ(CachePath("api-eu.trovik.app-1a2b3c4d", "badge_groups", env),
            "/c/trovik/completions/api-eu.trovik.app-1a2b3c4d/badge_groups.json");
  for (const char* key : {"", ".", "..", "a/b"}) {
    EXPECT_THROW(CachePath(key, "media", env), Error) << key;
  }
  EXPECT_THROW(CachePath("host", "", env), Error);
}

// ---- which IDs are offered ----

struct IDCharacter {
  const char* name;
  std::string character;  // one character, or bytes that are not one
  bool offered;
  // Whether an ID that begins with it is offered: "-", ":" and "%" are plain inside an ID only.
  std::optional<bool> offered_first = std::nullopt;
};

void PrintTo(const IDCharacter& c, std::ostream* os) { *os << c.name; }

class OfferableIDTest : public ::testing::TestWithParam<IDCharacter> {};

// The character put into plain IDs of up to 19 bytes, at every place: the scan, eight bytes
// at a time, must judge it in an ID shorter than a word, in the first word, a middle one,
// across a word boundary and in the last word, which overlaps the one before it.
TEST_P(OfferableIDTest, AnywhereInTheID) {
  const IDCharacter& c = GetParam();
  const std::string plain = "Ab-1_2.3:4/5+6,7@8z";
  for (size_t length = 0; length <= plain.size(); ++length) {
    for (size_t at = 0; at <= length; ++at) {
      const std::string id = plain.substr(0, at) + c.character + plain.substr(at, length - at);
      const bool offered = at == 0 ? c.offered_first.value_or(c.offered) : c.offered;
      EXPECT_EQ(IsOfferableID(id), offered) << "at " << at << " of " << length;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, OfferableIDTest,
    ::testing::Values(
        // What a shell interprets, in a word as the user's Enter hands it over.
        IDCharacter{"SingleQuote", "'", false}, IDCharacter{"DoubleQuote", "\"", false},
        IDCharacter{"Dollar", "$", false}, IDCharacter{"Backquote", "`", false},
        IDCharacter{"Backslash", "\\", false}, IDCharacter{"Semicolon", ";", false},
        IDCharacter{"Ampersand", "&", false}, IDCharacter{"Bar", "|", false},
        IDCharacter{"Less", "<", false}, IDCharacter{"Greater", ">", false},
        IDCharacter{"OpenParen", "(", false}, IDCharacter{"CloseParen", ")", false},
        IDCharacter{"OpenBrace", "{", false}, IDCharacter{"CloseBrace", "}", false},
        IDCharacter{"OpenBracket", "[", false}, IDCharacter{"CloseBracket", "]", false},
        IDCharacter{"Star", "*", false}, IDCharacter{"Question", "?", false},
        IDCharacter{"Bang", "!", false}, IDCharacter{"Hash", "#", false},
        IDCharacter{"Tilde", "~", false}, IDCharacter{"Space", " ", false},
        IDCharacter{"NoBreakSpace", "\u00a0", false},
        IDCharacter{"IdeographicSpace", "\u3000", false},
        // Controls, and what reorders or breaks a line.
        IDCharacter{"NUL", std::string(1, '\0'), false}, IDCharacter{"Tab", "\t", false},
        IDCharacter{"LineFeed", "\n", false}, IDCharacter{"Escape", "\x1b", false},
        IDCharacter{"DEL", "\x7f", false}, IDCharacter{"FirstC1", "\u0080", false},
        IDCharacter{"CSI", "\u009b", false}, IDCharacter{"LastC1", "\u009f", false},
        IDCharacter{"LineSeparator", "\u2028", false},
        IDCharacter{"ParagraphSeparator", "\u2029", false},
        IDCharacter{"LeftToRightEmbedding", "\u202a", false},
        IDCharacter{"RightToLeftOverride", "\u202e", false},
        IDCharacter{"FirstIsolate", "\u2066", false}, IDCharacter{"PopIsolate", "\u2069", false},
        // Bytes that are not UTF-8: a lone 8-bit CSI, a byte never used, a truncated
        // sequence, an overlong form, a surrogate, a code point beyond U+10FFFF.
        IDCharacter{"Lone9B", "\x9b", false}, IDCharacter{"FF", "\xff", false},
        IDCharacter{"Truncated", "\xe2\x80", false}, IDCharacter{"Overlong", "\xc0\xaf", false},
        IDCharacter{"Surrogate", "\xed\xa0\x80", false},
        IDCharacter{"BeyondUnicode", "\xf4\x90\x80\x80", false},
        // Plain: taken as they are by every shell, shown as they are.
        IDCharacter{"Digit", "0", true}, IDCharacter{"Letter", "Q", true},
        IDCharacter{"Percent", "%", true, false}, IDCharacter{"Plus", "+", true},
        IDCharacter{"Comma", ",", true}, IDCharacter{"Minus", "-", true, false},
        IDCharacter{"Dot", ".", true}, IDCharacter{"Slash", "/", true},
        IDCharacter{"Colon", ":", true, false}, IDCharacter{"Equals", "=", true},
        IDCharacter{"At", "@", true}, IDCharacter{"Caret", "^", true},
        IDCharacter{"Underscore", "_", true}, IDCharacter{"EAcute", "\u00e9", true},
        IDCharacter{"AfterC1", "\u00a1", true}, IDCharacter{"HebrewShin", "\u05e9", true},
        IDCharacter{"BeforeSeparators", "\u2027", true},
        IDCharacter{"AfterIsolates", "\u206a", true}, IDCharacter{"CJK", "\u4e2d", true},
        IDCharacter{"Emoji", "\U0001F600", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfferableIDTest, EmptyIsNotAnID) { EXPECT_FALSE(IsOfferableID("")); }

std::string Repeated(std::string_view s, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += s;
  return out;
}

// The longest ID offered, whether the scan takes it eight bytes at a time (ASCII) or byte by
// byte (it holds a letter of two bytes).
TEST(OfferableIDTest, AtMost256Bytes) {
  const struct {
    std::string id;
    bool offered;
  } cases[] = {
      {std::string(256, 'a'), true},
      {std::string(257, 'a'), false},
      {Repeated("\u00e9", 128), true},
      {Repeated("\u00e9", 128) + "a", false},
      {std::string(10000, '7'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsOfferableID(c.id), c.offered) << c.id.size() << " bytes: " << c.id.substr(0, 4);
  }
}

// ---- files ----

class CacheFileTest : public ::testing::Test {
 protected:
  std::string Path(std::string_view resource) const { return CachePath(kKey, resource, env_); }

  // Writes a cache file by hand, with an optional modification time in the past.
  void WriteRaw(std::string_view resource, const std::string& text,
                std::optional<seconds> mtime_age = std::nullopt) const {
    std::string path = Path(resource);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (mtime_age) {
      auto when = Clock::now() - *mtime_age;
      auto secs = std::chrono::duration_cast<seconds>(when.time_since_epoch()).count();
      struct timeval times[2] = {{secs, 0}, {secs, 0}};
      ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
  }

  std::string FetchedAgo(std::chrono::nanoseconds age) const {
    return "{\"items\":[{\"id\":\"1\",\"name\":\"a\"}],\"fetched_at\":\"" +
           FormatRFC3339(Clock::now() - age) + "\"}";
  }

  static constexpr std::string_view kKey = "127.0.0.1:9-0123abcd";
  testing::TempDir dir_;
  config::Env env_ = config::FixedEnv({{"XDG_CACHE_HOME", dir_.path() + "/cache"}});
};

TEST_F(CacheFileTest, SaveWritesOneEscapedLineAndLoadReadsItBack) {
  mode_t old_mask = ::umask(022);
  std::vector<CacheEntry> entries = {{"42", "Caf\u00e9 <b>&</b>"}, {"7", ""}};
  Save(kKey, kScreens, entries, env_);
  ::umask(old_mask);

  std::string text = ReadText(Path(kScreens));
  const std::string prefix =
      "{\"items\":[{\"id\":\"42\",\"name\":\"Caf\u00e9 \\u003cb\\u003e\\u0026\\u003c/b\\u003e\"},"
      "{\"id\":\"7\",\"name\":\"\"}],\"fetched_at\":\"";
  ASSERT_EQ(text.substr(0, prefix.size()), prefix);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(text.find('\n'), std::string::npos);
  std::string fetched = text.substr(prefix.size(), text.size() - prefix.size() - 2);
  auto when = ParseRFC3339(fetched);
  ASSERT_TRUE(when.has_value()) << fetched;
  EXPECT_LT(Clock::now() - *when, minutes(1));

  struct stat st {};
  ASSERT_EQ(::stat(Path(kScreens).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((dir_.path() + "/cache/trovik/completions").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  LoadedWithTime loaded = LoadWithFetchTime(kKey, kScreens, env_);
  EXPECT_EQ(loaded.entries, entries);
  EXPECT_FALSE(loaded.stale);
  EXPECT_EQ(loaded.fetch_time, when);
}

TEST_F(CacheFileTest, NoEntriesAreWrittenAsNullAndAnOverwriteTruncates) {
  Save(kKey, kMedia, {{"1", std::string(200, 'x')}}, env_);
  Save(kKey, kMedia, {}, env_);
  std::string text = ReadText(Path(kMedia));
  EXPECT_EQ(text.rfind("{\"items\":null,\"fetched_at\":\"", 0), 0u) << text;
  EXPECT_EQ(text.back(), '}');
  Loaded loaded = Load(kKey, kMedia, env_);
  EXPECT_TRUE(loaded.entries.empty());
  EXPECT_FALSE(loaded.stale);
}

TEST_F(CacheFileTest, StaleAfterMoreThanAnHour) {
  WriteRaw(kCollections, FetchedAgo(minutes(59)));
  WriteRaw(kProjects, FetchedAgo(minutes(61)));
  EXPECT_FALSE(Load(kKey, kCollections, env_).stale);
  EXPECT_TRUE(Load(kKey, kProjects, env_).stale);
  EXPECT_EQ(Load(kKey, kProjects, env_).entries, (std::vector<CacheEntry>{{"1", "a"}}));
}

TEST_F(CacheFileTest, FetchTimeFallsBackToModificationTime) {
  const std::string items = "\"items\":[{\"id\":\"1\",\"name\":\"a\"}]";
  WriteRaw(kCollections, "{" + items + "}", minutes(61));
  WriteRaw(kScreens, "{" + items + "}", minutes(59));
  WriteRaw(kMedia, "{" + items + ",\"fetched_at\":\"0001-01-01T00:00:00Z\"}", minutes(61));
  WriteRaw(kQuizzes, "{" + items + ",\"fetched_at\":null}", minutes(59));

  LoadedWithTime old = LoadWithFetchTime(kKey, kCollections, env_);
  EXPECT_TRUE(old.stale);
  ASSERT_TRUE(old.fetch_time.has_value());
  EXPECT_GT(Clock::now() - *old.fetch_time, minutes(60));
  EXPECT_FALSE(Load(kKey, kScreens, env_).stale);
  EXPECT_TRUE(Load(kKey, kMedia, env_).stale);
  EXPECT_FALSE(Load(kKey, kQuizzes, env_).stale);
}

TEST_F(CacheFileTest, MissingFileOrCacheDirIsNotAnError) {
  LoadedWithTime missing = LoadWithFetchTime(kKey, kBadgeGroups, env_);
  EXPECT_TRUE(missing.entries.empty());
  EXPECT_TRUE(missing.stale);
  EXPECT_FALSE(missing.fetch_time.has_value());

  LoadedWithTime no_dir = LoadWithFetchTime(kKey, kBadgeGroups, config::FixedEnv({}));
  EXPECT_TRUE(no_dir.entries.empty());
  EXPECT_TRUE(no_dir.stale);
  EXPECT_THROW(Save(kKey, kBadgeGroups, {{"1", "a"}}, config::FixedEnv({})), Error);
}

TEST_F(CacheFileTest, LenientWhereTheFormatAllowsIt) {
  struct Case {
    const char* text;
    std::vector<CacheEntry> want;
  };
  const Case cases[] = {
      {R"({"items":[null,{"id":"3"}],"extra":1})", {{"", ""}, {"3", ""}}},
      {"null", {}},
      {" {\n \"items\" : [ {\"name\":null,\"id\":\"1\"} ] } \n", {{"1", ""}}},
      // Members nobody reads are skipped whatever they hold, also look-alikes of ours.
      {R"({"x":{"items":5,"y":[1,{"id":3}]},"items":[{"id":"1","more":{"id":5},"name":"a",)"
       R"("list":[[{"name":7}]]}],"z":[{"items":{}}]})",
       {{"1", "a"}}},
      // A member given twice: the last one counts.
      {R"({"items":[{"id":"1"}],"items":[{"id":"2","id":"3"}]})", {{"3", ""}}},
      {R"({"items":[{"id":"1"}],"items":null})", {}},
      {R"({"items":[{"id":"\u00e9\ud83d\ude00\"x\\"}]})", {{"\u00e9\U0001F600\"x\\", ""}}},
  };
  for (const Case& c : cases) {
    WriteRaw(kCollections, c.text, minutes(1));
    EXPECT_EQ(Load(kKey, kCollections, env_).entries, c.want) << c.text;
  }
}

// The completion lines of entries, as LoadLines documents them.
std::string LinesOf(const std::vector<CacheEntry>& entries) {
  std::string lines;
  for (const CacheEntry& e : entries) {
    if (!IsOfferableID(e.id)) continue;
    std::string line = e.id + "\t";
    text::AppendDisplayText(line, e.name, text::TextPlace::kTableCell);
    lines += text::TrimSpace(line);
    lines += '\n';
  }
  return lines;
}

// LoadLines writes the lines over the file's text while reading it: whatever the order and
// length of the members, they must be those of the entries Load reads.
TEST_F(CacheFileTest, LinesAgreeWithTheEntries) {
  const std::string long_id(60, '7');
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  const std::string texts[] = {
      // Names before long IDs: each line is longer than the text before its ID.
      R"({"items":[{"name":"N","id":")" + long_id + R"("},{"name":"","id":")" + long_id +
          R"(1"},{"name":"x","id":"2"}]})",
      R"({"items":[null,{},{"id":"3"},{"name":"only a name"}],"extra":1})",
      R"({"items":[{"id":"\u0031\u0032","name":"\u00e9\ud83d\ude00 \"q\" \\ \u0007bell"}]})",
      R"({"items":[{"id":"a\tb","name":"control in the ID"},)"
      R"({"id":" 5 ","name":"  padded \u0001"},{"id":"6","name":"a DEL,)" "\x7f" R"(, past a word"},)"
      R"({"id":"7)" "\x7f" R"(","name":"a DEL in the ID"},{"id":"8","name":"long enough\u001f"}]})",
      R"({"items":[{"id":"1"}],"items":[{"id":"2","name":"the last items count"}]})",
      // Nesting too deep for the direct reader, after the lines are written: the file is read
      // again by the event reader.
      R"({"items":[{"id":"1","name":"a"},{"id":"22","name":"bb"}],"x":)" + deep + "}",
  };
  for (const std::string& text : texts) {
    WriteRaw(kCollections, text, minutes(1));
    const std::vector<CacheEntry> entries = Load(kKey, kCollections, env_).entries;
    ASSERT_FALSE(entries.empty()) << text.substr(0, 200);
    EXPECT_EQ(LoadLines(kKey, kCollections, env_).lines, LinesOf(entries)) << text.substr(0, 200);
  }
  // And as trovik writes them.
  Save(kKey, kScreens,
       {{"42", "Caf\u00e9 <b>&</b>"}, {"7", ""}, {"8", "tab\tand\nnewline"}, {long_id, "x"}},
       env_);
  const LoadedLines saved = LoadLines(kKey, kScreens, env_);
  EXPECT_EQ(saved.lines,
            "42\tCaf\u00e9 <b>&</b>\n7\n8\ttab\\tand\\nnewline\n" + long_id + "\tx\n");
  EXPECT_FALSE(saved.stale);
}

// Escapes are longer than what they stand for ("\u009b" for two bytes, "\u202e" for three), so
// a line can outgrow the text of its entry. With little text before it (no padding) the line
// would reach text yet to be read, and the file is read again by the event reader; with more it
// fits, and is written in place while the rest of the name is still to be moved. Either way,
// whichever member comes first, the lines are the same.
TEST_F(CacheFileTest, NamesThatEscapeLongerThanTheirText) {
  std::string csi, rlo, want_csi, want_rlo;
  for (int i = 0; i < 20; ++i) {
    csi += "\xC2\x9B";
    want_csi += "\\u009b";
  }
  for (int i = 0; i < 12; ++i) {
    rlo += "\xE2\x80\xAE";
    want_rlo += "\\u202e";
  }
  const std::string want = "1\ta\n2\t" + want_csi + "x\n3\t" + want_rlo +
                           "\\u2028 \\t\n4\tplain \xE2\x80\x94 \xD7\xA9\xE2\x80\x8F\n";
  for (size_t padding = 0; padding <= 80; ++padding) {
    for (const bool name_first : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "padding " << padding << (name_first ? ", name first" : ""));
      const auto entry = [&](std::string_view id, std::string_view name) {
        const std::string i = R"("id":")" + std::string(id) + "\"";
        const std::string n = R"("name":")" + std::string(name) + "\"";
        return "{" + (name_first ? n + "," + i : i + "," + n) + "}";
      };
      const std::string text =
          R"({"items":[{"pad":")" + std::string(padding, 'p') + R"(","id":"1","name":"a"},)" +
          entry("2", csi + "x") + "," + entry("3", rlo + R"(\u2028 \t)") + "," +
          entry("4", "plain \xE2\x80\x94 \xD7\xA9\xE2\x80\x8F") + "]}";
      WriteRaw(kCollections, text, minutes(1));
      EXPECT_EQ(LoadLines(kKey, kCollections, env_).lines, want);
    }
  }
}

// A line that outgrew its entry must not be written over text still to be read: there it could
// turn the rest of the file into other valid JSON. Here the name ends in the text
// `],"x":[ ... 0,`; at one length of the escapes before it, a line written regardless would lay
// that tail exactly over the second entry, closing "items" early and hiding the third in a
// member nobody reads. And lines longer than the whole file are written whole.
TEST_F(CacheFileTest, ANameEscapedLongerCannotRewriteTheRestOfTheFile) {
  for (int count = 0; count <= 24; ++count) {
    SCOPED_TRACE(count);
    std::string name, shown;
    for (int i = 0; i < count; ++i) {
      name += "\xC2\x9B";
      shown += "\\u009b";
    }
    WriteRaw(kCollections, R"({"items":[{"id":"1","name":")" + name +
                               R"(],\"x\":[             0,"},{"id":"2","name":"b"},)"
                               R"({"id":"3","name":"c"}]})");
    EXPECT_EQ(LoadLines(kKey, kCollections, env_).lines,
              "1\t" + shown + "],\"x\":[             0,\n2\tb\n3\tc\n");
  }
  std::string name, shown;
  for (int i = 0; i < 1000; ++i) {
    name += "\xE2\x80\xAE";
    shown += "\\u202e";
  }
  WriteRaw(kCollections, R"({"items":[{"name":")" + name + R"(","id":"1"}]})");
  EXPECT_EQ(LoadLines(kKey, kCollections, env_).lines, "1\t" + shown + "\n");
}

TEST_F(CacheFileTest, BrokenFilesAreErrorsNamingThePath) {
  struct Broken {
    const char* text;
    const char* reason;  // after "parsing <path>: "; empty: the JSON reader's own words
  };
  const Broken cases[] = {
      {R"({"items":[{"id":"1")", ""},
      {R"({"items":[]} x)", ""},
      {"", ""},
      // Cache files are written as valid UTF-8: a damaged byte is an error, not repaired.
      {"{\"items\":[{\"id\":\"\xff\"}]}", ""},
      {R"({"items":[{"name":"\ud800"}]})", ""},
      {"[]", "the cache file is not a JSON object"},
      {R"("text")", "the cache file is not a JSON object"},
      {R"({"items":{}})", "\"items\" is not a list"},
      {R"({"items":"a"})", "\"items\" is not a list"},
      {R"({"items":[1]})", "an entry of \"items\" is not an object"},
      {R"({"items":[[]]})", "an entry of \"items\" is not an object"},
      {R"({"items":[{"id":42}]})", "entry member \"id\" is not a text"},
      {R"({"items":[{"name":{}}]})", "entry member \"name\" is not a text"},
      {R"({"items":null,"fetched_at":"yesterday"})",
       "parsing time \"yesterday\": not an RFC 3339 date-time"},
      {R"({"items":null,"fetched_at":5})", "\"fetched_at\" is not a text"},
      {R"({"items":null,"fetched_at":[]})", "\"fetched_at\" is not a text"},
  };
  for (const Broken& b : cases) {
    WriteRaw(kCollections, b.text);
    std::string message;
    try {
      LoadWithFetchTime(kKey, kCollections, env_);
      ADD_FAILURE() << "no error for " << b.text;
    } catch (const Error& e) {
      message = e.message();
      const std::string prefix = "parsing " + Path(kCollections) + ": ";
      EXPECT_EQ(e.message().rfind(prefix, 0), 0u) << e.message();
      if (*b.reason != '\0') {
        EXPECT_EQ(e.message(), prefix + b.reason) << b.text;
      } else {
        EXPECT_GT(e.message().size(), prefix.size()) << b.text;
      }
    }
    // The lines, written over the text as it is read, fail with the same words.
    try {
      LoadLines(kKey, kCollections, env_);
      ADD_FAILURE() << "no error for the lines of " << b.text;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), message) << b.text;
    }
  }
}

// A file that completion would refuse to read is not written, nor is the old one touched.
TEST_F(CacheFileTest, SaveRefusesAFileLargerThanTheCap) {
  Save(kKey, kMedia, {{"1", "a"}}, env_);
  const std::string before = ReadText(Path(kMedia));
  const std::vector<CacheEntry> entries(2, {"1", std::string(kMaxCacheFileBytes / 2, 'x')});
  try {
    Save(kKey, kMedia, entries, env_);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "2 entries make a cache file larger than the limit of 16 MiB");
  }
  EXPECT_EQ(ReadText(Path(kMedia)), before);
}

TEST_F(CacheFileTest, UnreadableFileIsAnError) {
  std::filesystem::create_directories(Path(kMedia));  // a directory where the file belongs
  try {
    Load(kKey, kMedia, env_);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "read " + Path(kMedia) + ": is a directory");
  }
  // A directory in the way of Save fails too, with the path, when the new file would replace
  // it; the new file does not stay beside it.
  try {
    Save(kKey, kMedia, {{"1", "a"}}, env_);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().starts_with("rename " + Path(kMedia) + ".tmp-")) << e.message();
    EXPECT_TRUE(e.message().ends_with(" " + Path(kMedia) + ": is a directory")) << e.message();
  }
  const std::filesystem::path folder = std::filesystem::path(Path(kMedia)).parent_path();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace trovik::completion
