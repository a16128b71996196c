// Argument preprocessing: empty media-item-ID flags and "@" values of the long-text flags.
#include "cli/args.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "base/error.h"
#include "support/run_trovik.h"

namespace trovik::cli {
namespace {

// One case of StripEmptyIntIDArgs: the arguments given, the arguments expected back, and the flag
// names, without dashes, that the warning callback must receive in order.
struct StripCase {
  const char* name;
  Args in;
  Args want;
  std::vector<std::string> warned;
};

// Found by gtest through argument-dependent lookup, so failure output shows only the case name
// instead of dumping every argument of the struct.
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class StripTest : public ::testing::TestWithParam<StripCase> {};

// Runs every case twice, once with a callback that collects the warned names and once with
// nullptr, and expects the same stripped arguments both times.
TEST_P(StripTest, Strips) {
  const StripCase& c = GetParam();
  std::vector<std::string> warned;
  EXPECT_EQ(StripEmptyIntIDArgs(c.in, [&](std::string_view n) { warned.emplace_back(n); }), c.want);
  EXPECT_EQ(warned, c.warned);
  EXPECT_EQ(StripEmptyIntIDArgs(c.in, nullptr), c.want);  // no callback is fine
}

// The cases pin down the rule: a word starting with exactly two dashes whose name is media-item-id
// or ends in "-media-item-id" is dropped when its value is empty, both as two words and as
// "--name="; a non-empty value, even one that is not a number, stays for the flag parser. In
// EmptyWordAfterEqualsFormKept, "--media-item-id=" goes but the following "" stays, because the
// inline form takes no second word.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripTest,
    ::testing::Values(
        StripCase{"TwoWords",
                  {"screens", "update", "7", "--cover-image-media-item-id", "", "--title", "x"},
                  {"screens", "update", "7", "--title", "x"},
                  {"cover-image-media-item-id"}},
        StripCase{"InlineEmpty", {"--media-item-id=", "a"}, {"a"}, {"media-item-id"}},
        StripCase{"InlineValueKept", {"--media-item-id=5"}, {"--media-item-id=5"}, {}},
        StripCase{"TwoWordValueKept", {"--media-item-id", "5"}, {"--media-item-id", "5"}, {}},
        StripCase{"InvalidValueLeftForTheParser",
                  {"--media-item-id", "abc"},
                  {"--media-item-id", "abc"},
                  {}},
        StripCase{"LastWordKept", {"x", "--media-item-id"}, {"x", "--media-item-id"}, {}},
        StripCase{"SingleDashUntouched", {"-media-item-id", ""}, {"-media-item-id", ""}, {}},
        StripCase{"OtherNamesUntouched",
                  {"--media-item-ids", "", "--title="},
                  {"--media-item-ids", "", "--title="},
                  {}},
        StripCase{"SuffixNeedsTheDash", {"--xmedia-item-id", ""}, {"--xmedia-item-id", ""}, {}},
        StripCase{"SeveralDropped",
                  {"--icon-media-item-id=", "--media-item-id", "", "--audio-media-item-id", "3"},
                  {"--audio-media-item-id", "3"},
                  {"icon-media-item-id", "media-item-id"}},
        StripCase{
            "EmptyWordAfterEqualsFormKept", {"--media-item-id=", ""}, {""}, {"media-item-id"}}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return info.param.name; });

// The name arrives without dashes; the text puts "--" in front of it and ends in a newline.
TEST(Strip, WarningText) {
  EXPECT_EQ(EmptyIntIDWarning("cover-image-media-item-id"),
            "warning: --cover-image-media-item-id received an empty value and was ignored; pass a "
            "positive integer to set it, or omit the flag.\n");
}

// A reader over fixed "files"; "-" is standard input. Records every path read.
struct FakeReader {
  // Contents by path; a path not in the map throws an Error shaped like a real open failure, "open
  // <path>: no such file or directory".
  std::map<std::string, std::string> files;
  // Kept in call order with failed reads included, so a case can show that nothing after the first
  // failure is read.
  std::vector<std::string> reads;
  std::string operator()(const std::string& path) {
    // Recorded before the lookup, which is why a missing file still shows up in reads.
    reads.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) throw Error("open " + path + ": no such file or directory");
    return it->second;
  }
};

// One case of ExpandAtPathArgs with IsAtPathFlag: want is compared only when error is empty, reads
// in every case.
struct ExpandCase {
  const char* name;
  Args in;
  Args want;                       // when error is empty
  std::string error;               // expected message
  std::vector<std::string> reads;  // paths read, in order
};

void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class ExpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, Expands) {
  const ExpandCase& c = GetParam();
  // "a b" lets InlineSplitsAtFirstEquals show that only the first "=" splits and everything after
  // "@", space included, is the path.
  FakeReader reader{{{"notes.md", "line 1\r\nline 2\n"}, {"-", "from stdin\n"}, {"a b", "spaced"}}};
  try {
    // std::ref hands over a reference, so the paths read are recorded on this reader and not on a
    // copy of it.
    Args got = ExpandAtPathArgs(c.in, IsAtPathFlag, std::ref(reader));
    // Reached only when nothing was thrown, so a case that expected an error fails here.
    EXPECT_TRUE(c.error.empty()) << "expanded, expected " << c.error;
    EXPECT_EQ(got, c.want);
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), c.error);
  }
  // Checked on both paths: a failing case must still have read exactly the listed paths and no
  // more.
  EXPECT_EQ(reader.reads, c.reads);
}

// The cases show: file contents replace the value byte for byte, CRLF included; a leading "@@"
// becomes a literal "@" and reads nothing; only the long-text flags with two dashes expand; the
// word after such a flag is its value even when it looks like a flag, so in ValueIsNotReadAsAFlag
// "--html" is --body's value and "@notes.md" is never read. A second "@-" is refused after the
// first stdin read, and errors carry a "--flag @path: " prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTest,
    ::testing::Values(
        ExpandCase{"TwoWords",
                   {"--body", "@notes.md", "x"},
                   {"--body", "line 1\r\nline 2\n", "x"},
                   "",
                   {"notes.md"}},
        ExpandCase{"Inline", {"--body=@notes.md"}, {"--body=line 1\r\nline 2\n"}, "", {"notes.md"}},
        ExpandCase{"InlineSplitsAtFirstEquals", {"--css=@a b"}, {"--css=spaced"}, "", {"a b"}},
        ExpandCase{"Stdin", {"--description", "@-"}, {"--description", "from stdin\n"}, "", {"-"}},
        ExpandCase{"InlineStdin", {"--html=@-"}, {"--html=from stdin\n"}, "", {"-"}},
        ExpandCase{
            "EscapedAt", {"--body", "@@x", "--html=@@"}, {"--body", "@x", "--html=@"}, "", {}},
        ExpandCase{"PlainValuesUnchanged",
                   {"--body", "text @x", "--css=", "--html", ""},
                   {"--body", "text @x", "--css=", "--html", ""},
                   "",
                   {}},
        ExpandCase{"EveryNamedFlag",
                   {"--transcription", "@notes.md", "--timecoded-transcription=@a b",
                    "--polly-text", "@@p"},
                   {"--transcription", "line 1\r\nline 2\n", "--timecoded-transcription=spaced",
                    "--polly-text", "@p"},
                   "",
                   {"notes.md", "a b"}},
        ExpandCase{"OtherFlagsLeftAlone",
                   {"--title", "@notes.md", "--name=@-", "-body", "@x"},
                   {"--title", "@notes.md", "--name=@-", "-body", "@x"},
                   "",
                   {}},
        ExpandCase{"FlagStandingLast", {"x", "--body"}, {"x", "--body"}, "", {}},
        ExpandCase{"ValueIsNotReadAsAFlag",
                   {"--body", "--html", "@notes.md"},
                   {"--body", "--html", "@notes.md"},
                   "",
                   {}},
        ExpandCase{"SecondStdinRefused",
                   {"--body", "@-", "--description", "@-"},
                   {},
                   "only one flag can read from stdin (@-); got --body and --description",
                   {"-"}},
        ExpandCase{"SecondStdinRefusedInline",
                   {"--html=@-", "--css=@-"},
                   {},
                   "only one flag can read from stdin (@-); got --html and --css",
                   {"-"}},
        ExpandCase{"MissingFile",
                   {"--body", "@missing.md"},
                   {},
                   "--body @missing.md: open missing.md: no such file or directory",
                   {"missing.md"}},
        ExpandCase{"AtAloneReadsEmptyPath",
                   {"--css=@"},
                   {},
                   "--css @: open : no such file or directory",
                   {""}},
        ExpandCase{"StopsAtFirstFailure",
                   {"--body", "@missing", "--html", "@notes.md"},
                   {},
                   "--body @missing: open missing: no such file or directory",
                   {"missing"}}),
    [](const ::testing::TestParamInfo<ExpandCase>& info) { return info.param.name; });

// The real reader: file bytes unchanged, the operating system's reason on failure.
TEST(ReadAtPathSource, ReadsFilesExactly) {
  // The explicit length keeps the embedded NUL that the char* constructor would stop at, so the
  // content mixes a NUL, a CRLF and a 0xff byte that all have to come back unchanged.
  testing::TempDir dir;
  std::string content("a\0b\r\n\xff end\n", 12);
  std::string path = dir.WriteFile("body.html", content);
  EXPECT_EQ(ReadAtPathSource(path), content);
  Args got = ExpandAtPathArgs({"--body", "@" + path}, IsAtPathFlag, ReadAtPathSource);
  EXPECT_EQ(got, (Args{"--body", content}));
  try {
    // A directory as the path: the reader's own failure, "read <path>: is a directory", gets the
    // same "--body @<path>: " prefix as the FakeReader errors.
    ExpandAtPathArgs({"--body=@" + dir.path()}, IsAtPathFlag, ReadAtPathSource);
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "--body @" + dir.path() + ": read " + dir.path() + ": is a directory");
  }
}

// "@-" reads the process's standard input to its end.
TEST(ReadAtPathSource, DashReadsStandardInput) {
  // Standard input is swapped for a pipe: the old descriptor is saved with dup, the read end is
  // placed on descriptor 0 and its own number closed, so descriptor 0 alone keeps it open.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  int saved_stdin = dup(STDIN_FILENO);
  ASSERT_EQ(dup2(pipe_fds[0], STDIN_FILENO), STDIN_FILENO);
  close(pipe_fds[0]);
  const std::string content = "<p>from a pipe</p>\n\n";
  // The whole content is written before anything reads it, so it has to fit in the pipe's buffer
  // or this write would block.
  ASSERT_EQ(write(pipe_fds[1], content.data(), content.size()),
            static_cast<ssize_t>(content.size()));
  // Closing the only write end lets the reader reach end of file instead of waiting for more.
  close(pipe_fds[1]);
  Args got;
  // EXPECT rather than ASSERT, so a throw or failure does not return before standard input is
  // restored on the next line.
  EXPECT_NO_THROW(got = ExpandAtPathArgs({"--html=@-"}, IsAtPathFlag, ReadAtPathSource));
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  EXPECT_EQ(got, Args{"--html=" + content});
}

// Names are given without dashes and matched exactly: another case, a longer name and the empty
// name are all refused.
TEST(IsAtPathFlag, Names) {
  for (const char* name : {"body", "description", "transcription", "timecoded-transcription",
                           "polly-text", "html", "css"}) {
    EXPECT_TRUE(IsAtPathFlag(name)) << name;
  }
  for (const char* name : {"title", "Body", "body-html", ""})
    EXPECT_FALSE(IsAtPathFlag(name)) << name;
}

}  // namespace
}  // namespace trovik::cli
