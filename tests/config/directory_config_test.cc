// Reading and writing the directory configuration file.
#include "config/directory_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/run_trovik.h"

namespace trovik::config {
namespace {

// When error is non-empty the parse must throw with exactly that message, and want is unused.
struct ParseCase {
  const char* name;
  std::string yaml;
  DirectoryConfig want;
  std::string error;  // expected message; empty when parsing succeeds
};

// Lets gtest print a case by its name.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// The text in UTF-16 with its byte-order mark.
std::string Utf16(std::u16string_view text, bool big_endian) {
  // The byte-order mark is FE FF for big-endian and FF FE for little-endian, matching the byte
  // order used for the units.
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Each UTF-16 code unit is split into its high and low byte, written in the chosen order. For
  // example, u'a' (0x0061) becomes the bytes 00 61 in big-endian. A character outside the basic
  // plane arrives from the literal as two units.
  for (char16_t unit : text) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// A successful parse must have no expected error and must equal want. A throw's message is
// compared instead.
TEST_P(ParseTest, Reads) {
  const ParseCase& c = GetParam();
  try {
    DirectoryConfig got = ParseDirectoryConfig(c.yaml);
    EXPECT_TRUE(c.error.empty()) << "parsed, expected " << c.error;
    EXPECT_EQ(got, c.want);
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), c.error);
  }
}

// Positions are 1-based and counted in characters. "api_key: " is 9 characters, so a value after
// it sits at column 10. The whole document is parsed before any value is checked. Nesting is
// capped at 1000 levels with the root mapping as level 1: "x: " plus 999 brackets reaches exactly
// 1000. With 1000 brackets, the 1000th '[' is at column 3+1000 = 1003, where the error points. In
// InvalidUtf8, the two-byte character counts as one column, so the bad byte is at column 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(
        ParseCase{"Empty", "", {}}, ParseCase{"OnlyComments", "# nothing here\n\n", {}},
        ParseCase{"ExplicitNullDocument", "---\n~\n", {}},
        ParseCase{"BothKeys", "api_key: abc\napi_url: https://x.test\n", {"abc", "https://x.test"}},
        ParseCase{"OtherKeysIgnored", "name: demo\napi_key: k\nextra: {a: [1, 2]}\n", {"k", ""}},
        ParseCase{
            "BrokenStructure",
            "api_key: k\n- item\n",
            {},
            "line 2, column 1: did not find expected key (while parsing a block mapping at line 1, "
            "column 1)"},
        ParseCase{"NestedOtherKeysIgnored", "extra:\n  deep: [1, {x: y}]\napi_url: u\n", {"", "u"}},
        ParseCase{"NumbersKeptAsWritten", "api_key: 0123\napi_url: 1e3\n", {"0123", "1e3"}},
        ParseCase{"NullValuesAreEmpty", "api_key: ~\napi_url:\n", {}},
        ParseCase{"QuotedNullIsText", "api_key: \"null\"\n", {"null", ""}},
        ParseCase{
            "EscapesInQuotes", "api_key: \"a\\tb\\\"c\"\napi_url: 'it''s'\n", {"a\tb\"c", "it's"}},
        ParseCase{"FlowMapping", "{api_key: k, api_url: u}", {"k", "u"}},
        ParseCase{"Sequence",
                  "- a\n- b\n",
                  {},
                  "line 1, column 1: expected a mapping of api_key and api_url, got a sequence"},
        ParseCase{"Scalar",
                  "just some text\n",
                  {},
                  "line 1, column 1: expected a mapping of api_key and api_url, got a scalar"},
        ParseCase{"ValueNotText",
                  "api_url: u\napi_key: [1, 2]\n",
                  {},
                  "line 2, column 10: api_key must be a text, got a sequence"},
        ParseCase{"DuplicateKey",
                  "api_key: a\napi_url: u\napi_key: b\n",
                  {},
                  "line 3, column 1: mapping key \"api_key\" given twice"},
        ParseCase{
            "UnterminatedSingleQuote",
            "api_key: 'abc\napi_url: u\n",
            {},
            "line 3, column 1: found unexpected end of stream (while scanning a quoted scalar at "
            "line 1, column 10)"},
        ParseCase{
            "UnterminatedDoubleQuote",
            "api_url: u\napi_key: \"abc\\\"\n",
            {},
            "line 3, column 1: found unexpected end of stream (while scanning a quoted scalar at "
            "line 2, column 10)"},
        ParseCase{
            "UnterminatedQuoteAtEnd",
            "api_key: \"abc",
            {},
            "line 1, column 14: found unexpected end of stream (while scanning a quoted scalar "
            "at line 1, column 10)"},
        ParseCase{
            "QuotesInsideQuotes", "api_key: 'it''s'\napi_url: \"a\\\"b\"\n", {"it's", "a\"b"}},
        ParseCase{"MultiLineQuoted", "api_key: \"ab\n  cd\"\n", {"ab cd", ""}},
        ParseCase{"TabIndentation",
                  "api_key:\n\t- a\n",
                  {},
                  "line 2, column 1: found character that cannot start any token"},
        ParseCase{"CrLfLineEnds", "api_key: k\r\napi_url: u\r\n", {"k", "u"}},
        ParseCase{"TabAfterColon", "api_key:\tk\t\napi_url: u\n", {"k", "u"}},
        ParseCase{"NullWordsAreEmpty", "api_key: null\napi_url: NULL\n", {}},
        // A tag overrides how a plain scalar reads.
        ParseCase{"TagsDecideNull", "api_key: !!str null\napi_url: !!null u\n", {"null", ""}},
        // Aliases resolve to the anchored node, wherever it was defined, and name it in errors.
        ParseCase{"AliasToScalar",
                  "extra: {deep: [&k abc]}\napi_key: *k\napi_url: &u u\nother: *u\n",
                  {"abc", "u"}},
        ParseCase{"AliasToNull", "x: &n ~\napi_key: *n\n", {}},
        ParseCase{"AliasAsKey", "x: &k api_key\n*k : a\napi_url: u\n", {"a", "u"}},
        ParseCase{"AliasAsDuplicateKey",
                  "&k api_key: a\n*k : b\n",
                  {},
                  "line 2, column 1: mapping key \"api_key\" given twice"},
        ParseCase{"AliasToSequence",
                  "list: &l [1, 2]\napi_url: *l\n",
                  {},
                  "line 2, column 10: api_url must be a text, got a sequence"},
        ParseCase{"AliasToMapping",
                  "&root {api_key: k, api_url: *root}",
                  {},
                  "line 1, column 29: api_url must be a text, got a mapping"},
        ParseCase{"UndefinedAlias",
                  "extra: [*nowhere]\napi_key: k\n",
                  {},
                  "line 1, column 9: found undefined alias \"nowhere\""},
        // A wrong value is reported only when the rest of the document parses.
        ParseCase{
            "SyntaxErrorBeforeShapeError",
            "api_key: [1]\napi_url: 'u\n",
            {},
            "line 3, column 1: found unexpected end of stream (while scanning a quoted scalar at "
            "line 2, column 10)"},
        // Only the first document is read, even when a later one is broken.
        ParseCase{"FirstDocumentOnly", "api_key: a\n---\napi_key: b\n--- [\n", {"a", ""}},
        ParseCase{"ClosedFirstDocument", "api_key: a\n...\n[ broken\n", {"a", ""}},
        ParseCase{"EmptyFirstDocument", "---\n---\napi_key: b\n", {}},
        ParseCase{"TrailingContentInFirstDocument",
                  "{api_key: a} b\n",
                  {},
                  "line 1, column 14: did not find expected <document start>"},
        // The root mapping counts as the first level.
        ParseCase{"NestingAtTheLimit",
                  "x: " + std::string(999, '[') + std::string(999, ']') + "\napi_key: k\n",
                  {"k", ""}},
        ParseCase{"NestingOverTheLimit",
                  "api_key: k\nx: " + std::string(1000, '['),
                  {},
                  "line 2, column 1003: collections nested deeper than 1000 levels"},
        ParseCase{"ByteOrderMark",
                  "\xEF\xBB\xBF"
                  "api_key: k\n",
                  {"k", ""}},
        ParseCase{"Utf16ByteOrderMark", Utf16(u"a: b\napi_key: k", false), {"k", ""}},
        // Faults in the encoding, located in characters, not bytes.
        ParseCase{"InvalidUtf8",
                  "api_url: u\napi_key: \xC3\xA9\xFF\n",
                  {},
                  "line 2, column 11: invalid leading UTF-8 octet (#xff)"},
        ParseCase{"ControlCharacter",
                  "\xEF\xBB\xBF"
                  "api_key: k\r\n# \xE2\x80\xA8\x01\n",
                  {},
                  "line 3, column 1: control characters are not allowed (#x1)"},
        ParseCase{"Utf16ControlCharacter",
                  Utf16(u"a: b\n\U0001F600\x01", true),
                  {},
                  "line 2, column 2: control characters are not allowed (#x1)"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Hostile input ends in an error, not in a crash.
TEST(Parse, DeepNestingIsAnError) {
  // Input nested 100000 deep must throw rather than exhaust the stack, both as a bare sequence and
  // as a mapping value.
  EXPECT_THROW(ParseDirectoryConfig(std::string(100000, '[')), Error);
  EXPECT_THROW(ParseDirectoryConfig("api_key: " + std::string(100000, '{')), Error);
}

// want is the exact text the marshaler must produce.
struct MarshalCase {
  const char* name;
  DirectoryConfig config;
  std::string want;
};

void PrintTo(const MarshalCase& c, std::ostream* os) { *os << c.name; }

class MarshalTest : public ::testing::TestWithParam<MarshalCase> {};

// The written text, and that it reads back as the same configuration.
TEST_P(MarshalTest, WritesAndReadsBack) {
  const MarshalCase& c = GetParam();
  std::string text = MarshalDirectoryConfig(c.config);
  EXPECT_EQ(text, c.want);
  // The written text must parse back to the same configuration.
  EXPECT_EQ(ParseDirectoryConfig(text), c.config);
}

// An empty configuration writes "{}", and empty fields are left out. A value is double-quoted when
// it would read back as something else: a number, boolean or null word, a leading indicator, ": "
// or " #" inside, or edge spaces. Control and line-separator characters are escaped, while other
// non-ASCII text is kept raw.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarshalTest,
    ::testing::Values(
        MarshalCase{"BothEmpty", {}, "{}\n"},
        MarshalCase{"Both",
                    {"3fa181cf43d325746b33263f925e5f635c0b0c5be5da6eb6093954175477c132",
                     "https://api-eu.trovik.app"},
                    "api_key: 3fa181cf43d325746b33263f925e5f635c0b0c5be5da6eb6093954175477c132\n"
                    "api_url: https://api-eu.trovik.app\n"},
        MarshalCase{"OnlyURL", {"", "http://127.0.0.1:8080"}, "api_url: http://127.0.0.1:8080\n"},
        MarshalCase{"DigitsQuoted", {"0123", ""}, "api_key: \"0123\"\n"},
        MarshalCase{"ExponentQuoted", {"12e34", ""}, "api_key: \"12e34\"\n"},
        MarshalCase{"BoolWordsQuoted", {"yes", "off"}, "api_key: \"yes\"\napi_url: \"off\"\n"},
        MarshalCase{"NullWordQuoted", {"null", "~"}, "api_key: \"null\"\napi_url: \"~\"\n"},
        MarshalCase{
            "IndicatorsQuoted", {"#hash", "- dash"}, "api_key: \"#hash\"\napi_url: \"- dash\"\n"},
        MarshalCase{"ColonSpaceQuoted", {"a: b", "c #d"}, "api_key: \"a: b\"\napi_url: \"c #d\"\n"},
        MarshalCase{
            "SpacesQuoted", {" lead", "trail "}, "api_key: \" lead\"\napi_url: \"trail \"\n"},
        MarshalCase{"ControlsEscaped",
                    {"a\"b\\c\nd\te\x01", ""},
                    "api_key: \"a\\\"b\\\\c\\nd\\te\\x01\"\n"},
        MarshalCase{"UnicodeKept",
                    {"clé", "x\xE2\x80\xA8y\xC2\x85"},
                    "api_key: \"clé\"\napi_url: \"x\\u2028y\\x85\"\n"},
        // A reader refuses these two anywhere in a file, raw: written escaped, they read back.
        MarshalCase{"NoncharactersEscaped",
                    {"k\uFFFEy", "\uFFFF"},
                    "api_key: \"k\\ufffey\"\napi_url: \"\\uffff\"\n"}),
    [](const ::testing::TestParamInfo<MarshalCase>& info) { return info.param.name; });

// Invalid UTF-8 is refused, and the message names the field.
TEST(Marshal, RefusesInvalidUTF8) {
  try {
    MarshalDirectoryConfig({"ab\xff", ""});
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "marshaling dir config: api_key is not valid UTF-8");
  }
}

// Reads the whole file as raw bytes, so line ends and encodings are compared unchanged.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Names are sorted so comparisons do not depend on directory order. The tests use this to check
// that no temporary file is left behind.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the permission bits, including setuid, setgid and sticky, and drops the file-type bits. A
// failed stat is recorded as a test failure.
mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

const DirectoryConfig kConfig{"secret-key", "https://api-eu.trovik.app"};
constexpr char kConfigText[] = "api_key: secret-key\napi_url: https://api-eu.trovik.app\n";

TEST(Save, WritesOwnerOnlyFileWithoutLeftovers) {
  testing::TempDir dir;
  mode_t old_umask = umask(0);  // a permissive umask must not widen the file's mode
  SaveDirectoryConfig(dir.path(), kConfig);
  umask(old_umask);
  std::string path = dir.path() + "/trovik.yaml";
  EXPECT_EQ(Slurp(path), kConfigText);
  // 0600 means read and write for the owner only, even though the umask was 0.
  EXPECT_EQ(Mode(path), 0600u);
  // Only the target remains, so the temporary file was renamed into place.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"trovik.yaml"});
  // The saved file must be found again from that directory with no environment set.
  EXPECT_EQ(FindDirectoryConfig(dir.path(), FixedEnv({})), kConfig);
}

// An existing file is replaced by a new one (never rewritten in place): a reader that opened
// the old file keeps seeing it whole, and the new file is 0600 even if the old one was not.
TEST(Save, ReplacesExistingFileAtomically) {
  testing::TempDir dir;
  std::string path = dir.WriteFile("trovik.yaml", "api_key: old\napi_url: http://old.test\n");
  // Mode 0644 shows that the new file does not inherit the old file's permissions.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  std::string old_link = dir.path() + "/old-link";
  // A hard link keeps the old file reachable. Rewriting in place would change what the link shows;
  // replacing the file leaves it with the old text.
  ASSERT_EQ(link(path.c_str(), old_link.c_str()), 0);
  // A sibling .yml file must be left untouched.
  std::string yml = dir.WriteFile("trovik.yml", "api_key: other\n");

  // Writes to the exact path given rather than to a directory.
  SaveDirectoryConfigToPath(path, kConfig);

  EXPECT_EQ(Slurp(path), kConfigText);
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Slurp(old_link), "api_key: old\napi_url: http://old.test\n");
  EXPECT_EQ(Slurp(yml), "api_key: other\n");
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<std::string>{"old-link", "trovik.yaml", "trovik.yml"}));
}

TEST(Save, EmptyConfigIsAnEmptyMapping) {
  testing::TempDir dir;
  SaveDirectoryConfig(dir.path(), {});
  // An empty configuration is written as an empty flow mapping, which reads back as empty.
  EXPECT_EQ(Slurp(dir.path() + "/trovik.yaml"), "{}\n");
}

TEST(Save, MissingDirectoryFails) {
  testing::TempDir dir;
  try {
    SaveDirectoryConfig(dir.path() + "/absent", kConfig);
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    // The temporary file is opened beside the target, so the missing directory fails at that step.
    // The "*" stands for its name's random suffix.
    EXPECT_EQ(e.message(),
              "open " + dir.path() + "/absent/trovik.yaml.tmp-*: no such file or directory");
  }
}

// A failed rename removes the temporary file it had written.
TEST(Save, FailedRenameLeavesNothingBehind) {
  testing::TempDir dir;
  // A non-empty directory at the target's name makes the final rename fail.
  dir.WriteFile("trovik.yaml/keep", "x");  // the target is a non-empty directory
  try {
    SaveDirectoryConfig(dir.path(), kConfig);
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    std::string message = e.message();
    // The temporary name has a varying suffix, so only the message's start and end are checked.
    EXPECT_TRUE(message.starts_with("rename " + dir.path() + "/trovik.yaml.tmp-")) << message;
    EXPECT_TRUE(message.ends_with(" " + dir.path() + "/trovik.yaml: is a directory")) << message;
  }
  // Only the directory remains; the temporary file was removed.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"trovik.yaml"});
}

TEST(Save, RefusedValueWritesNothing) {
  testing::TempDir dir;
  // A value that is not valid UTF-8 is refused before any file is opened, so the directory stays
  // empty.
  EXPECT_THROW(SaveDirectoryConfig(dir.path(), {"\xc3", "u"}), Error);
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// Concurrent writers of one file: every read sees one writer's whole file.
TEST(Save, ConcurrentWritersNeverExposeAPartialFile) {
  testing::TempDir dir;
  std::string path = dir.path() + "/trovik.yaml";
  // Different lengths mean that a torn or mixed file would parse as neither configuration.
  const DirectoryConfig a{std::string(3000, 'a'), "http://a.test"};
  const DirectoryConfig b{std::string(5000, 'b'), "http://b.test"};
  // The file exists before the reader starts, so its first read finds it.
  SaveDirectoryConfigToPath(path, a);
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (const DirectoryConfig* config : {&a, &b}) {
    writers.emplace_back([&, config] {
      // Each writer saves its own configuration 50 times over the same path.
      for (int i = 0; i < 50; ++i) SaveDirectoryConfigToPath(path, *config);
    });
  }
  std::thread reader([&] {
    while (!stop) {
      // Each read must parse whole and equal one writer's configuration; a partially written file
      // would fail here.
      DirectoryConfig got = ParseDirectoryConfig(Slurp(path));
      ASSERT_TRUE(got == a || got == b);
    }
  });
  for (auto& w : writers) w.join();
  // The reader is stopped only after both writers have finished, so it overlaps all of their
  // saves.
  stop = true;
  reader.join();
  // Every temporary file was renamed away, and none is left behind.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"trovik.yaml"});
}

}  // namespace
}  // namespace trovik::config
