// Shell completion in the real shells: bash with bash-completion and zsh with its completion
// system, each interactive on a pseudo-terminal (so that the shell itself splits the typed
// line into words and puts the completion in), and fish, each with the script
// `trovik completion <shell>` writes. The shells call the program back for every TAB; the
// program answers from the ID cache and the command tree, and the platform must never hear
// of it.
//
// The shells find the built program through a link named "trovik" on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "api/languages.h"
#include "cli/groups/completion_cmd.h"
#include "completion/cache.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::cli {
namespace {

constexpr const char* kProgram = TROVIK_BINARY;
constexpr const char* kDrivers = TROVIK_SOURCE_DIR "/tests/shell";
constexpr const char* kZshDump = TROVIK_BUILD_DIR "/tests/shell_zcompdump";
constexpr std::string_view kStaleHint = "# cache stale \u2014 run: trovik completion refresh";

// What a shell offers: the candidate and the description it shows (empty when none).
using Offer = std::pair<std::string, std::string>;
using Offers = std::vector<Offer>;

Offers Sorted(Offers offers) {
  std::sort(offers.begin(), offers.end());
  return offers;
}

struct Shell {
  const char* name;  // as `trovik completion <name>` knows it
  const char* binary;
  bool descriptions;  // whether the shell shows the candidates' descriptions
};

void PrintTo(const Shell& shell, std::ostream* os) { *os << shell.name; }

class ShellCompletionTest : public ::testing::TestWithParam<Shell> {
 protected:
  // zsh's index of its completion functions takes seconds to build, so it is built once per
  // build tree (atomically, as tests run in parallel) and reused by every zsh started here.
  static void SetUpTestSuite() {
    if (::access(kZshDump, R_OK) == 0 || ::access("/usr/bin/zsh", X_OK) != 0) return;
    const std::string tmp = std::string(kZshDump) + ".tmp-" + std::to_string(::getpid());
    testing::RunOptions options;
    options.binary = "/usr/bin/zsh";
    options.args = {"-f", "-c", "autoload -U compinit && compinit -u -d \"$1\"", "zsh", tmp};
    options.env = {{"PATH", "/usr/bin:/bin"}};
    if (testing::RunTrovik(options).status == 0) {
      std::filesystem::rename(tmp, kZshDump);
    } else {
      std::filesystem::remove(tmp);
    }
  }

  void SetUp() override {
    const Shell& shell = GetParam();
    if (::access(shell.binary, X_OK) != 0) GTEST_SKIP() << shell.binary << " is not installed";

    std::filesystem::create_directories(dir_.path() + "/bin");
    std::filesystem::create_symlink(kProgram, dir_.path() + "/bin/trovik");
    // The account comes from the working directory's configuration, as it usually does.
    dir_.WriteFile("work/trovik.yaml",
                   "api_key: secret-key\napi_url: " + fake_.api_url() + "\n");
    // A file that must never be offered: completion of IDs does not fall back to file names.
    dir_.WriteFile("work/12-notes.txt", "");

    env_ = {{"PATH", dir_.path() + "/bin:/usr/bin:/bin"},
            {"HOME", dir_.path() + "/home"},
            {"XDG_CACHE_HOME", dir_.path() + "/cache"},
            {"XDG_CONFIG_HOME", dir_.path() + "/config"},
            {"XDG_DATA_HOME", dir_.path() + "/data"},
            {"LANG", "C.UTF-8"}};
    testing::RunResult script = Run(dir_.path() + "/bin/trovik", {"completion", shell.name});
    ASSERT_EQ(script.status, 0) << script.err;
    script_ = dir_.WriteFile(std::string("trovik.") + shell.name, script.out);
  }

  void TearDown() override {
    for (const auto& r : fake_.Requests()) ADD_FAILURE() << "request sent: " << r.target;
  }

  testing::RunResult Run(const std::string& binary, std::vector<std::string> args) {
    testing::RunOptions options;
    options.binary = binary;
    options.args = std::move(args);
    options.env = env_;
    options.cwd = dir_.path() + "/work";
    options.timeout_seconds = 30;
    return testing::RunTrovik(options);
  }

  // Runs the shell's driver on a typed line: with mode "matches", the driver prints the
  // candidates of a TAB; with mode "after", the command line after it and $PATH (fish, which
  // is not run on a terminal, prints $PATH only).
  testing::RunResult Drive(const std::string& line, const std::string& mode) {
    const Shell& shell = GetParam();
    std::vector<std::string> args;
    if (std::string_view(shell.name) == "bash") {
      args = {"--norc", "--noprofile", std::string(kDrivers) + "/complete.bash", script_, line, mode};
    } else if (std::string_view(shell.name) == "zsh") {
      args = {"-f", std::string(kDrivers) + "/complete.zsh", script_, line, kZshDump, mode};
    } else if (mode == "after") {
      args = {"--no-config", "-c", "source $argv[1]; complete -C $argv[2] >/dev/null; string join : $PATH",
              script_, line};
    } else {
      args = {"--no-config", "-c", "source $argv[1]; complete -C $argv[2]", script_, line};
    }
    testing::RunResult r = Run(shell.binary, args);
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    return r;
  }

  // The candidates the shell offers after typing `line` and pressing TAB.
  Offers Complete(const std::string& line) {
    Offers offers;
    std::istringstream lines(Drive(line, "matches").out);
    for (std::string l; std::getline(lines, l);) {
      if (l.empty()) continue;
      size_t tab = l.find('\t');
      offers.emplace_back(l.substr(0, tab), tab == std::string::npos ? "" : l.substr(tab + 1));
    }
    return Sorted(offers);
  }

  // What one TAB after typing `line` leaves: the command line with the completion put in
  // (empty for fish) and $PATH.
  struct AfterTab {
    std::string line;
    std::string path;
  };
  AfterTab After(const std::string& line) {
    std::string out = Drive(line, "after").out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    const size_t end = out.rfind('\n');
    if (end == std::string::npos) return {"", out};
    return {out.substr(0, end), out.substr(end + 1)};
  }

  // Puts a stand-in in the program's place: it answers every request with `answer`, or with
  // `plain_answer` when asked for candidates without descriptions.
  void AnswerWith(const std::string& answer, const std::string& plain_answer) {
    const std::string answers = dir_.WriteFile("answers", answer);
    const std::string plain_answers = dir_.WriteFile("plain-answers", plain_answer);
    const std::string program = dir_.path() + "/bin/trovik";
    std::filesystem::remove(program);
    dir_.WriteFile("bin/trovik", "#!/bin/sh\nif [ \"$1\" = __complete ]; then exec cat '" +
                                     answers + "'; else exec cat '" + plain_answers + "'; fi\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }

  // What the shell should show: the descriptions only where the shell shows them.
  Offers Want(Offers offers) const {
    if (!GetParam().descriptions) {
      for (Offer& o : offers) o.second.clear();
    }
    return Sorted(offers);
  }

  void WriteCache(std::chrono::minutes age,
                  const std::vector<completion::CacheEntry>& entries = {
                      {"12", "Lobby tour"}, {"7", "Caf\u00e9 <b>"}}) const {
    std::string key = AccountCacheKey(fake_.api_url(), "secret-key");
    std::string path = completion::CachePath(
        key, completion::kCollections, config::FixedEnv({{"XDG_CACHE_HOME", dir_.path() + "/cache"}}));
    dir_.WriteFile(path.substr(dir_.path().size() + 1),
                   completion::EncodeCacheFile(entries, completion::Clock::now() - age));
  }

  testing::FakePlatform fake_;
  testing::TempDir dir_;
  std::map<std::string, std::string> env_;
  std::string script_;
};

TEST_P(ShellCompletionTest, CommandNames) {
  EXPECT_EQ(Complete("trovik coll"), Want({{"collections", "Manage collections"}}));
  EXPECT_EQ(Complete("trovik completion "),
            Want({{"bash", "Generate bash completion script"},
                  {"fish", "Generate fish completion script"},
                  {"powershell", "Generate PowerShell completion script"},
                  {"refresh", "Refresh the local completion cache"},
                  {"status", "Show completion cache status"},
                  {"zsh", "Generate zsh completion script"}}));
}

TEST_P(ShellCompletionTest, IDsFromAFreshCache) {
  WriteCache(std::chrono::minutes(59));
  EXPECT_EQ(Complete("trovik collections get "),
            Want({{"12", "Lobby tour"}, {"7", "Caf\u00e9 <b>"}}));
  EXPECT_EQ(Complete("trovik collections get 1"), Want({{"12", "Lobby tour"}}));
}

// A long cache goes through each script's reading of the answer whole: every ID once, its
// name intact (colons included, which zsh's listing takes for separators).
TEST_P(ShellCompletionTest, FiveHundredCachedIDs) {
  std::vector<completion::CacheEntry> entries;
  Offers want;
  for (int i = 1; i <= 500; ++i) {
    const std::string id = std::to_string(1000 + i);
    const std::string name = "Stop " + std::to_string(i) + ": Hall \u00e9 <b>";
    entries.push_back({id, name});
    want.emplace_back(id, name);
  }
  WriteCache(std::chrono::minutes(5), entries);
  EXPECT_EQ(Complete("trovik collections get "), Want(want));
}

TEST_P(ShellCompletionTest, IDsFromAStaleCacheEndWithTheHint) {
  WriteCache(std::chrono::minutes(61));
  EXPECT_EQ(Complete("trovik collections get "),
            Want({{"12", "Lobby tour"}, {"7", "Caf\u00e9 <b>"}, {std::string(kStaleHint), ""}}));
}

TEST_P(ShellCompletionTest, NoCacheOffersNothingAndNoFileNames) {
  EXPECT_EQ(Complete("trovik collections get "), Offers{});
  EXPECT_EQ(Complete("trovik collections get 1"), Offers{});
}

// Where a command takes a file, the program has no candidates and lets the shell offer file
// names: the one TAB puts the file that matches in, after `--file=` when it is typed in the
// flag's own word. fish, not run on a terminal, is checked by what it offers.
TEST_P(ShellCompletionTest, FileArgumentsCompleteFileNames) {
  dir_.WriteFile("work/stop1.mp3", "");
  const struct {
    std::string typed;
    std::string word;  // the completed last word
  } cases[] = {
      {"trovik media upload st", "stop1.mp3"},
      {"trovik media create --file st", "stop1.mp3"},
      {"trovik media create --file=st", "--file=stop1.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (std::string_view(GetParam().name) == "fish") {
      EXPECT_EQ(Complete(c.typed), (Offers{{c.word, ""}}));
    } else {
      const std::string before = c.typed.substr(0, c.typed.rfind(' ') + 1);
      EXPECT_EQ(After(c.typed).line, before + c.word + " ");
    }
  }
}

// IDs as any platform a trovik.yaml names may send them. Those that are not plain would run a
// command, expand or take the line apart once the shell read them as its own text (a command
// that ran leaves a file "marker-..."), or show a control character raw; the plain ones must
// still be offered. `shown` is the description as the program writes it.
struct CachedID {
  std::string id;
  std::string name;
  std::string shown;
  bool plain;
};
const CachedID kCachedIDs[] = {
    {"$(touch marker-substitution)", "substitution", "substitution", false},
    {"`touch marker-backquotes`", "backquotes", "backquotes", false},
    {"${HOME}", "parameter", "parameter", false},
    {"{a,b}", "braces", "braces", false},
    {"$((1/0))", "arithmetic", "arithmetic", false},
    {"x\u009b2J", "CSI", "CSI", false},
    // zsh's script took this prefix for the program's inline help, shown instead of offered.
    {"_activeHelp_ 42", "inline help", "inline help", false},
    {"42", "esc\x1b[2J", "esc\\x1b[2J", true},
    {"abc-DEF_1.2", "plain", "plain", true},
    {"a:b", "colon", "colon", true},
    // A pattern that matches the file 12-notes.txt of the working directory.
    {"12-*", "pattern", "pattern", false},
    {"caf\u00e9-\u05e9\u05dc", "letters", "letters", true},
};

// The marker files that the commands of kCachedIDs left anywhere in the test's folder.
std::vector<std::string> Markers(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("marker")) found.push_back(entry.path().string());
  }
  return found;
}

// Markers, removed once found: each case of a table reports its own.
std::vector<std::string> TakeMarkers(const std::string& dir) {
  std::vector<std::string> found = Markers(dir);
  for (const std::string& path : found) std::filesystem::remove(path);
  return found;
}

TEST_P(ShellCompletionTest, CachedIDsThatAreNotPlainAreLeftOut) {
  std::vector<completion::CacheEntry> entries;
  Offers plain, plain_a;
  for (const CachedID& c : kCachedIDs) {
    entries.push_back({c.id, c.name});
    if (!c.plain) continue;
    plain.emplace_back(c.id, c.shown);
    if (c.id[0] == 'a') plain_a.emplace_back(c.id, c.shown);
  }
  WriteCache(std::chrono::minutes(5), entries);
  EXPECT_EQ(Complete("trovik collections get "), Want(plain));
  EXPECT_EQ(Complete("trovik collections get a"), Want(plain_a));
  EXPECT_EQ(Markers(dir_.path()), std::vector<std::string>{});
}

// The script is the last guard: whatever lines a program prints, the shell offers each one as
// it stands (and shows each description with its escapes), never expands, runs or hides one.
// Here `trovik` is a stand-in that prints the IDs unfiltered.
TEST_P(ShellCompletionTest, EveryLineTheProgramPrintsIsOfferedAsItStands) {
  std::string with_descriptions, ids;
  Offers all, all_a;
  for (const CachedID& c : kCachedIDs) {
    with_descriptions += c.id + "\t" + c.shown + "\n";
    ids += c.id + "\n";
    all.emplace_back(c.id, c.shown);
    if (c.id[0] == 'a') all_a.emplace_back(c.id, c.shown);
  }
  AnswerWith(with_descriptions + ":4\n", ids + ":4\n");

  EXPECT_EQ(Complete("trovik collections get "), Want(all));
  EXPECT_EQ(Complete("trovik collections get a"), Want(all_a));
  EXPECT_EQ(Markers(dir_.path()), std::vector<std::string>{});

  // An answer cut short before its directive line: the text after its last colon is no
  // directive, and must not be evaluated as one.
  AnswerWith("42\nab:c[$(touch marker-directive)]\n", "42\nab:c[$(touch marker-directive)]\n");
  Complete("trovik collections get ");
  EXPECT_EQ(Markers(dir_.path()), std::vector<std::string>{});
}

// The text after the last line's colon is a directive only when it is one or two digits:
// other text would set PATH once arithmetic evaluated it (text that begins with a digit too),
// and a longer number would wrap (bash), be rounded to 0 (fish's math) or be cut with a
// warning on the screen (zsh; the driver would read the warning as a candidate). An answer
// without a directive offers nothing, as a failed one (1) does: no candidate, and no file
// name, though the working directory's 12-notes.txt matches the typed word.
TEST_P(ShellCompletionTest, FailedAnswersAndThoseWithoutADirectiveOfferNothing) {
  const std::string typed = "trovik collections get 1";
  for (const std::string directive :
       {":PATH=0", ":0+(PATH=0)", ":99999999999999999999", ":100", ":1"}) {
    SCOPED_TRACE(directive);
    AnswerWith("12\n" + directive + "\n", "12\n" + directive + "\n");
    EXPECT_EQ(Complete(typed), Offers{});
    const AfterTab after = After(typed);
    EXPECT_EQ(after.path, env_.at("PATH"));
    // fish, not run on a terminal, has no line to show: what it offers is checked above.
    if (std::string_view(GetParam().name) != "fish") {
      EXPECT_EQ(after.line, typed);
    }
  }
}

// trovik never asks for the file-name filters (8: the lines are extensions, 16: a folder):
// an answer with them offers none of its lines, nor hands them to anything that runs them.
TEST_P(ShellCompletionTest, FileNameFiltersOfferNothingOfTheAnswer) {
  for (const std::string directive : {":8", ":16"}) {
    SCOPED_TRACE(directive);
    const std::string answer = "$(touch marker-filter)\n" + directive + "\n";
    AnswerWith(answer, answer);
    for (const Offer& o : Complete("trovik collections get ")) {
      EXPECT_EQ(o.first.find("touch"), std::string::npos) << o.first;
    }
    EXPECT_EQ(TakeMarkers(dir_.path()), std::vector<std::string>{});
  }
}

// Words typed before the one under completion are the user's, quoted as the user pleased:
// the script hands them to the program as they are meant, never reads them as shell text again.
// Each line is completed after a quoted --name, the next argument being an ID.
TEST_P(ShellCompletionTest, QuotedWordsTypedBeforeAreNotRun) {
  WriteCache(std::chrono::minutes(5));
  const std::string typed[] = {
      R"x("Tour (touch marker-dq-parens)")x",  R"x('Tour (touch marker-sq-parens)')x",
      R"x(Tour\ \(touch\ marker-bs-parens\))x", R"x("$(touch marker-dq-dollar)")x",
      R"x('$(touch marker-sq-dollar)')x",      R"x(\$\(touch\ marker-bs-dollar\))x",
      // Without parentheses: a script that read the words as shell text only where they hold
      // none would run these.
      R"x('a;touch marker-sq-semicolon')x",    R"x("a|touch marker-dq-bar")x",
  };
  for (const std::string& name : typed) {
    const std::string line = "trovik collections update 42 --name " + name + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Complete(line), Want({{"12", "Lobby tour"}, {"7", "Caf\u00e9 <b>"}}));
    EXPECT_EQ(TakeMarkers(dir_.path()), std::vector<std::string>{});
  }
}

// A word holding "=" or ":" completes to the ID it begins, put in whole: bash breaks words
// there, and readline replaces only the text after the break. A flag's value typed after
// "=" completes after the flag alike. fish, not run on a terminal, is checked by what it
// offers: it puts a candidate in place of the whole word.
TEST_P(ShellCompletionTest, WordsHoldingEqualsOrColonCompleteWhole) {
  WriteCache(std::chrono::minutes(5), {{"k=v", "equals"}, {"a:b", "colon"}, {"kv", "other"}});
  const struct {
    std::string typed;
    std::string word;  // the completed last word
  } cases[] = {
      {"trovik collections get k=", "k=v"},
      {"trovik collections get a:", "a:b"},
      {"trovik --lang=pt-B", "--lang=pt-BR"},
      {"trovik --lang pt-B", "pt-BR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (std::string_view(GetParam().name) == "fish") {
      const Offers offers = Complete(c.typed);
      ASSERT_EQ(offers.size(), 1u);
      EXPECT_EQ(offers[0].first, c.word);
    } else {
      const std::string before = c.typed.substr(0, c.typed.rfind(' ') + 1);
      EXPECT_EQ(After(c.typed).line, before + c.word + " ");
    }
  }
}

// A platform's ID that a shell cannot take: one long enough to crash zsh 5.9 when offered
// (the TAB must come back), and IDs that a shell would take for a flag, the directive or
// (fish) its own process number.
TEST_P(ShellCompletionTest, IDsNoShellCanTakeAreLeftOut) {
  WriteCache(std::chrono::minutes(5), {{"12", "Lobby tour"},
                                       {std::string(10000, '7'), "long"},
                                       {"-rf", "dash"},
                                       {"--x=y", "flag"},
                                       {":4", "directive"},
                                       {"%self", "process"}});
  EXPECT_EQ(Complete("trovik collections get "), Want({{"12", "Lobby tour"}}));
}

TEST_P(ShellCompletionTest, LanguageCodes) {
  Offers want;
  for (const api::Language& l : api::SupportedLanguages()) {
    if (l.code.substr(0, 1) == "f") want.emplace_back(std::string(l.code), std::string(l.name));
  }
  ASSERT_GE(want.size(), 2u);
  EXPECT_EQ(Complete("trovik --lang f"), Want(want));
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellCompletionTest,
                         ::testing::Values(Shell{"bash", "/bin/bash", false},
                                           Shell{"zsh", "/usr/bin/zsh", true},
                                           Shell{"fish", "/usr/bin/fish", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trovik::cli
