// Drives the generated completion scripts in real bash, zsh and fish. The shells call the
// program back; here the program is this test binary itself, reached through a link named
// "trovik": started with TROVIK_CMDLINE_DEMO set, it runs the demo tree on its arguments and
// exits before any test starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cmdline/complete.h"
#include "cmdline/demo_tree.h"
#include "support/run_trovik.h"

namespace trovik::cmdline {
namespace {

// Returns 0 when TROVIK_CMDLINE_DEMO is unset, so a normal test run goes on to the tests.
// Otherwise it runs the demo tree on the process's own arguments and ends the process: 0 on
// success, 2 for an Error whose FailurePhase is kBeforePreRun, and 1 for any other Error.
int RunAsDemoProgram() {
  if (std::getenv("TROVIK_CMDLINE_DEMO") == nullptr) return 0;
  // This runs from a namespace-scope initializer, before main has handed over argv, so the
  // arguments are read from /proc/self/cmdline, where each one ends in a NUL byte.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string word;
  while (std::getline(in, word, '\0')) args.push_back(word);
  // The first word is the path the process was started as, such as the bin/trovik link; the tree
  // gets only the words after it.
  if (!args.empty()) args.erase(args.begin());
  demo::Tree tree;
  int status = 0;
  try {
    tree.root->Execute(args, StdOut(), StdErr());
  } catch (const Error& e) {
    std::cerr << "Error: " << e.message() << "\n";
    status = FailurePhase(e) == Phase::kBeforePreRun ? 2 : 1;
  }
  // std::_Exit runs no atexit handlers and no static destructors, so buffered output would be lost
  // without these flushes.
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(status);
}

// Forces RunAsDemoProgram to run at static initialization; in the test process itself it yields 0,
// which the first test checks.
const int kDemo = RunAsDemoProgram();

class ShellTest : public ::testing::Test {
 protected:
  // The link bin/trovik points at this binary, so a shell that looks up "trovik" on PATH calls
  // back into the demo. The three scripts are written into the temporary directory, which Shell
  // uses as the working directory, so the drive scripts can source them by relative path.
  void SetUp() override {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::create_directories(dir_.path() + "/bin");
    std::filesystem::create_symlink(self, dir_.path() + "/bin/trovik");
    demo::Tree tree;
    std::ostringstream bash, zsh, fish;
    WriteBashCompletion(*tree.root, bash);
    WriteZshCompletion(*tree.root, zsh);
    WriteFishCompletion(*tree.root, fish);
    dir_.WriteFile("trovik.bash", bash.str());
    dir_.WriteFile("trovik.zsh", zsh.str());
    dir_.WriteFile("trovik.fish", fish.str());
  }

  // Runs a shell with a script; the typed line is its first argument.
  std::string Shell(const std::string& shell, const std::vector<std::string>& args) {
    testing::RunOptions options;
    options.binary = shell;
    options.args = args;
    options.cwd = dir_.path();
    // bin comes first on PATH, so the link is found before any installed trovik; HOME is the
    // temporary directory, and the demo variable makes each callback run the demo tree.
    options.env = {{"PATH", dir_.path() + "/bin:/usr/bin:/bin"},
                   {"HOME", dir_.path()},
                   {"TROVIK_CMDLINE_DEMO", "1"}};
    const testing::RunResult r = testing::RunTrovik(options);
    // EXPECT rather than ASSERT: a failing shell is reported with its stderr, and its output is
    // still returned for comparison.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // Either permission is enough, because bash_completion is sourced rather than executed.
  static bool Have(const char* path) { return access(path, X_OK) == 0 || access(path, R_OK) == 0; }

  testing::TempDir dir_;
};

TEST_F(ShellTest, TheTestBinaryAnswersAsTheProgram) {
  EXPECT_EQ(kDemo, 0);
  testing::RunOptions options;
  options.binary = dir_.path() + "/bin/trovik";
  // The empty last word asks for every candidate for the ID argument of "get". Each line holds an
  // ID, a tab and a name, and a final line begins with ':'.
  options.args = {"__complete", "collections", "get", ""};
  options.env = {{"TROVIK_CMDLINE_DEMO", "1"}};
  const testing::RunResult r = testing::RunTrovik(options);
  EXPECT_EQ(r.out, "42\tCity Tour\n7\tMuseum: East Wing\n:4\n");
  EXPECT_EQ(r.status, 0);
  // Without its ID argument, "get" fails before its pre-run phase, which RunAsDemoProgram maps to
  // status 2.
  options.args = {"collections", "get"};
  EXPECT_EQ(testing::RunTrovik(options).status, 2);
}

struct Typed {
  std::string line;
  std::string want;
};

TEST_F(ShellTest, Bash) {
  if (!Have("/bin/bash") || !Have("/usr/share/bash-completion/bash_completion")) {
    GTEST_SKIP() << "bash or bash-completion missing";
  }
  // Sets up what bash gives a completion function: COMP_WORDS is the line split on spaces, with an
  // empty word added when the line ends in a space, because the user is starting a new word. The
  // cursor sits at the end of the line. COMPREPLY is then printed one entry per line, and the
  // function's stderr is discarded.
  dir_.WriteFile("drive.bash", R"(source /usr/share/bash-completion/bash_completion
source ./trovik.bash
line="$1"
read -ra COMP_WORDS <<< "$line"
if [[ "$line" == *" " ]]; then COMP_WORDS+=(""); fi
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE="$line"
COMP_POINT=${#COMP_LINE}
__start_trovik 2>/dev/null
printf '%s\n' "${COMPREPLY[@]}"
)");
  const Typed cases[] = {
      {"trovik ", "account\ncollections\ncompletion\ndoctor\nhelp\nprojects\n"},
      {"trovik col", "collections\n"},
      {"trovik --json collections ", "delete\nget\nitems\nlist\n"},
      {"trovik collections rm ", "42\n7\n"},
      {"trovik collections get 4", "42\n"},
      {"trovik collections list --p", "--page=\n--per-page=\n--page\n--per-page\n"},
      {"trovik --lang ", "en\nfr\npt-BR\n"},
      // No value completer for --lat: the script falls back on the required flags it lists
      // (it does not notice that they were given as two words).
      {"trovik collections items add 42 --item-type x --item-id 4 --lat ",
       "--item-id=\n--item-type=\n"},
  };
  for (const Typed& t : cases) {
    SCOPED_TRACE(t.line);
    // --norc and --noprofile keep the user's startup files from changing the environment.
    EXPECT_EQ(Shell("/bin/bash", {"--norc", "--noprofile", "drive.bash", t.line}), t.want);
  }
}

TEST_F(ShellTest, Zsh) {
  if (!Have("/usr/bin/zsh")) GTEST_SKIP() << "zsh missing";
  // zsh's completion widgets need a terminal; the functions they call are stubbed to print
  // what the script hands them.
  dir_.WriteFile("drive.zsh", R"(compdef() { : }
_describe() {
  local -a rest=()
  local a
  for a in "$@"; do [[ $a == -V ]] || rest+=("$a"); done
  local name=${rest[2]}
  print -rl -- "${(@P)name}"
  [[ ${#rest} -gt 2 ]] && print -r -- "options: ${rest[3,-1]}"
  (( ${#${(@P)name}} > 0 ))
}
_files() { print -r -- "files: $*" }
source ./trovik.zsh
line=$1
words=(${(z)line})
[[ $line == *" " ]] && words+=("")
CURRENT=${#words}
_trovik
return 0
)");
  // Each expected line is what the _describe stub prints. In "7:Museum\\: East Wing", the script
  // has escaped the colon in the name, because zsh splits a "value:description" pair at its first
  // unescaped colon. For "--page ", the array is empty, so the stub prints an empty line and
  // returns failure, and the script falls back to _files.
  const Typed cases[] = {
      {"trovik ",
       "account:Show the configured TROVIK account\ncollections:Manage collections\n"
       "completion:Generate shell completion scripts\n"
       "doctor:Check config, API connectivity, and CLI version\nhelp:Help about any command\n"
       "projects:Manage projects\n"},
      {"trovik collections get ", "42:City Tour\n7:Museum\\: East Wing\n"},
      {"trovik --lang=f", "en:English\nfr:French\npt-BR:Portuguese (Brazil)\noptions: -P --lang=\n"},
      {"trovik collections list --p", "--page:Page number\n--per-page:Results per page\n"},
      {"trovik collections list --page ", "\nfiles: \n"},
  };
  for (const Typed& t : cases) {
    SCOPED_TRACE(t.line);
    // -f starts zsh without reading any startup files.
    EXPECT_EQ(Shell("/usr/bin/zsh", {"-f", "drive.zsh", t.line}), t.want);
  }
}

TEST_F(ShellTest, Fish) {
  if (!Have("/usr/bin/fish")) GTEST_SKIP() << "fish missing";
  const Typed cases[] = {
      {"trovik col", "collections\tManage collections\n"},
      {"trovik collections get ", "7\tMuseum: East Wing\n42\tCity Tour\n"},
      {"trovik --lang=f", "--lang=fr\tFrench\n"},
      {"trovik collections items add 42 -",
       "--item-id\tItem ID (required)\n--item-type\tItem type (required)\n"},
  };
  for (const Typed& t : cases) {
    SCOPED_TRACE(t.line);
    // With -c, the words after the command string become $argv, so the typed line is $argv[1].
    // complete -C prints the completions fish would offer for that line.
    EXPECT_EQ(Shell("/usr/bin/fish", {"--no-config", "-c",
                                      "source trovik.fish; complete -C$argv[1]", t.line}),
              t.want);
  }
}

// Checks each script's header, the callback command it runs, and how it registers itself. It also
// checks that no template placeholder is left in the output.
TEST(CompletionScriptTest, ScriptsAreNamedAfterTheRootAndAskTheRightCommand) {
  demo::Tree tree;
  std::ostringstream bash, zsh, zsh_plain, fish, powershell;
  WriteBashCompletion(*tree.root, bash);
  WriteZshCompletion(*tree.root, zsh);
  // With false, the zsh script calls __completeNoDesc, as checked below, instead of __complete.
  WriteZshCompletion(*tree.root, zsh_plain, false);
  WriteFishCompletion(*tree.root, fish);
  WritePowerShellCompletion(*tree.root, powershell);
  EXPECT_EQ(bash.str().substr(0, 80),
            "# bash completion for trovik                               -*- shell-script -*-\n");
  EXPECT_NE(bash.str().find("out=$(\"$program\" __completeNoDesc \"${words[@]:1:cword-1}\" \"$cur\""),
            std::string::npos);
  EXPECT_NE(bash.str().find("complete -o default -F __start_trovik trovik\n"), std::string::npos);
  EXPECT_EQ(zsh.str().substr(0, 32), "#compdef trovik\ncompdef _trovik ");
  EXPECT_NE(zsh.str().find("out=$(\"$program\" __complete \"${request[@]}\""), std::string::npos);
  EXPECT_NE(zsh_plain.str().find("__completeNoDesc \"${request[@]}\""), std::string::npos);
  EXPECT_NE(fish.str().find("(command $program __complete $args[2..-1] $current "),
            std::string::npos);
  EXPECT_NE(powershell.str().find("$RequestComp=\"$Program __complete $Arguments\""),
            std::string::npos);
  EXPECT_NE(powershell.str().find(
                "Register-ArgumentCompleter -Native -CommandName 'trovik' -ScriptBlock "
                "${__trovikCompleterBlock}\n"),
            std::string::npos);
  // Only the four default scripts are scanned; zsh_plain is not.
  for (const std::string& s : {bash.str(), zsh.str(), fish.str(), powershell.str()}) {
    for (const char* placeholder : {"@NAME", "@VAR@", "@REQUEST@"}) {
      EXPECT_EQ(s.find(placeholder), std::string::npos) << placeholder;
    }
  }
}

TEST(CompletionScriptTest, BashListsEachCommandsWordsAndFlags) {
  demo::Tree tree;
  std::ostringstream bash;
  WriteBashCompletion(*tree.root, bash);
  const std::string s = bash.str();
  // The function is cut from its name up to the first "}\n" after it, and the whole body is
  // compared as text.
  const size_t start = s.find("_trovik_collections_delete()\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(s.substr(start, s.find("}\n", start) + 2 - start), R"(_trovik_collections_delete()
{
    last_command="trovik_collections_delete"

    command_aliases=()

    commands=()

    flags=()
    two_word_flags=()
    local_nonpersistent_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--help")
    flags+=("-h")
    local_nonpersistent_flags+=("--help")
    local_nonpersistent_flags+=("-h")
    flags+=("--debug")
    flags+=("--jq=")
    two_word_flags+=("--jq")
    flags+=("--json")
    flags+=("--lang=")
    two_word_flags+=("--lang")
    flags_with_completion+=("--lang")
    flags_completion+=("__trovik_complete_with_program")
    flags+=("--quiet")
    flags+=("--raw")
    flags+=("-r")

    must_have_one_flag=()
    has_completion_function=1
}
)");
  // The alias is added to aliashash only under the version guard, because that assignment needs
  // the associative arrays that bash gained in version 4.
  EXPECT_NE(s.find("    commands+=(\"delete\")\n"
                   "    if [[ -z \"${BASH_VERSION:-}\" || \"${BASH_VERSINFO[0]:-}\" -gt 3 ]]; then\n"
                   "        command_aliases+=(\"rm\")\n"
                   "        aliashash[\"rm\"]=\"delete\"\n"
                   "    fi\n"),
            std::string::npos);
  EXPECT_NE(s.find("_trovik_root_command()\n"), std::string::npos);
  EXPECT_NE(s.find("_trovik_help()\n"), std::string::npos);
  EXPECT_EQ(s.find("_trovik_secret()"), std::string::npos) << "hidden commands are left out";
  EXPECT_EQ(s.find("base-url"), std::string::npos) << "hidden flags are left out";
  // This required flag is what the bash case for --lat, which has no value completer, falls back
  // on listing.
  EXPECT_NE(s.find("    must_have_one_flag+=(\"--item-id=\")\n"), std::string::npos);
}

}  // namespace
}  // namespace trovik::cmdline
