// The `completion` group inside a small tree named like the program: help texts, the scripts
// and the completion request for its words.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "cli/groups/completion_cmd.h"
#include "cli/root.h"
#include "completion/cache.h"
#include "support/run_trovik.h"
#include "cmdline/command.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

struct Output {
  std::string out, err;
};

// Each test gets a fresh root named like the program, with the completion group as the last
// command it adds, so no state carries over between tests.
class CompletionTreeTest : public ::testing::Test {
 protected:
  CompletionTreeTest() {
    root_ = std::make_unique<Command>(Command::Spec{.use = "trovik", .short_help = "root"});
    root_->AddCommand(NewCompletionCmd());
  }
  // Runs the root with args as the command line and captures both streams. The channels wrap local
  // string streams and live only for this call, so the texts are copied out before returning. The
  // run's exit status is not kept.
  Output Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    StreamOutput out_channel(out), err_channel(err);
    root_->Execute(args, out_channel, err_channel);
    return {out.str(), err.str()};
  }
  std::unique_ptr<Command> root_;
};

// The group is read from the root's last child, which is the group the constructor added, and its
// help texts are compared in full.
TEST_F(CompletionTreeTest, SubCommandsInOrderWithTheirTexts) {
  const Command* group = root_->Commands().back().get();
  EXPECT_EQ(group->Name(), "completion");
  EXPECT_EQ(group->Short(), "Generate shell completion scripts");
  EXPECT_EQ(group->spec().long_help,
            "Generate shell completion scripts for bash, zsh, fish, or PowerShell.");
  struct Want {
    const char* name;
    const char* short_help;
    const char* long_help;
  };
  // The table's order is the order the group must hold its sub-commands in. It differs from the
  // sorted order the completion request answers with below.
  const Want want[] = {
      {"bash", "Generate bash completion script",
       "Generate bash completion script.\n\nTo load completions in your current shell "
       "session:\n  source <(trovik completion bash)\n\nTo load completions for every new "
       "session (Linux):\n  trovik completion bash > /etc/bash_completion.d/trovik\n\nTo load "
       "completions for every new session (macOS with bash-completion@2):\n  trovik completion "
       "bash > $(brew --prefix)/etc/bash_completion.d/trovik"},
      {"zsh", "Generate zsh completion script",
       "Generate zsh completion script.\n\nTo load completions in your current shell "
       "session:\n  source <(trovik completion zsh)\n\nTo load completions for every new "
       "session, add to ~/.zshrc:\n  echo 'source <(trovik completion zsh)' >> ~/.zshrc"},
      {"fish", "Generate fish completion script",
       "Generate fish completion script.\n\nTo load completions for every new session:\n  "
       "trovik completion fish > ~/.config/fish/completions/trovik.fish"},
      {"powershell", "Generate PowerShell completion script",
       "Generate PowerShell completion script.\n\nTo load completions in your current "
       "session:\n  trovik completion powershell | Out-String | Invoke-Expression\n\nTo load "
       "completions for every new session, add the above line to your PowerShell profile."},
      {"refresh", "Refresh the local completion cache",
       "Fetch all resource names from the API and update the local completion cache."},
      {"status", "Show completion cache status", ""},
  };
  // ASSERT stops the test before the loop could index past the end of either list when the counts
  // differ.
  ASSERT_EQ(group->Commands().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const Command& c = *group->Commands()[i];
    EXPECT_EQ(c.Name(), want[i].name);
    // Streaming the name labels which sub-command failed.
    EXPECT_EQ(c.Short(), want[i].short_help) << want[i].name;
    EXPECT_EQ(c.spec().long_help, want[i].long_help) << want[i].name;
  }
}

TEST_F(CompletionTreeTest, TheBareGroupPrintsItsHelp) {
  Output o = Run({"completion"});
  // rfind with position 0 matches only at the start, so this returns 0 only when the help begins
  // with the long text.
  EXPECT_EQ(o.out.rfind("Generate shell completion scripts for bash, zsh, fish, or PowerShell.\n",
                        0),
            0u)
      << o.out;
  for (const char* name : {"bash", "zsh", "fish", "powershell", "refresh", "status"}) {
    // Two spaces before each name mark an entry in the help's command list. The long text also
    // holds "bash" and "zsh", but after ", " rather than two spaces, so it cannot satisfy this
    // check.
    EXPECT_NE(o.out.find(std::string("  ") + name), std::string::npos) << name;
  }
}

TEST_F(CompletionTreeTest, ScriptsDriveTheProgramsCompletionRequest) {
  struct Case {
    const char* shell;
    const char* registration;  // how the script hooks itself into the shell
  };
  // Each script must hold its shell's registration text and call the program back with the hidden
  // request command.
  for (const Case& c : {Case{"bash", "complete -o default -F __start_trovik trovik"},
                        Case{"zsh", "#compdef trovik"},
                        Case{"fish", "complete -c trovik "},
                        Case{"powershell", "Register-ArgumentCompleter -Native -CommandName "
                                           "'trovik' -ScriptBlock"}}) {
    Output o = Run({"completion", c.shell});
    EXPECT_NE(o.out.find(c.registration), std::string::npos) << c.shell << "\n" << o.out;
    EXPECT_NE(o.out.find("__complete"), std::string::npos) << c.shell;
    // Writing a script reports nothing on the error stream.
    EXPECT_EQ(o.err, "") << c.shell;
  }
}

TEST_F(CompletionTreeTest, PowerShellScriptAsksForDescriptions) {
  // PowerShell cannot run here; its script is checked as text: it calls the program back with
  // the request command that answers with descriptions, and offers them as tool tips.
  std::string script = Run({"completion", "powershell"}).out;
  // The script must start with its header comment line.
  EXPECT_EQ(script.rfind("# powershell completion for trovik", 0), 0u);
  EXPECT_NE(script.find("__complete"), std::string::npos);
  // The check above would also match the no-description request, because "__completeNoDesc"
  // contains "__complete". This line rules that request out.
  EXPECT_EQ(script.find("__completeNoDesc"), std::string::npos);
  EXPECT_NE(script.find("$comp.Description"), std::string::npos);
  EXPECT_NE(script.find("Register-ArgumentCompleter -Native -CommandName 'trovik'"),
            std::string::npos);
}

TEST_F(CompletionTreeTest, CompletionRequestOffersTheSubCommands) {
  // The words after the request command are the command path and then the word being completed,
  // here empty, so every sub-command is a candidate.
  Output o = Run({"__complete", "completion", ""});
  // Candidates come sorted by name, each written as the name, a tab and its short help. A final
  // line made of a colon and a number ends the answer and is checked exactly as given.
  EXPECT_EQ(o.out,
            "bash\tGenerate bash completion script\n"
            "fish\tGenerate fish completion script\n"
            "powershell\tGenerate PowerShell completion script\n"
            "refresh\tRefresh the local completion cache\n"
            "status\tShow completion cache status\n"
            "zsh\tGenerate zsh completion script\n"
            ":4\n");
}

// Builds the full root from a run state whose fixed environment points the cache at a scratch
// directory and supplies both API variables, so status can find an account.
TEST(NewCompletionCmdTest, UnderTheRootItReadsTheRunsEnvironment) {
  testing::TempDir dir;
  std::ostringstream out, err;
  RunState run(out, err,
               config::FixedEnv({{"XDG_CACHE_HOME", dir.path()},
                                 {"TROVIK_API_KEY", "secret-key"},
                                 {"TROVIK_API_URL", "https://api.test"}}));
  auto root = NewRootCmd(run);
  root->AddCommand(NewCompletionCmd(run));
  // Seeds one media cache entry holding a single item, under the given key, in the same scratch
  // cache directory that the run's environment names.
  completion::Save("api.test-85dbe15d", completion::kMedia, {{"1", "a"}},
                   config::FixedEnv({{"XDG_CACHE_HOME", dir.path()}}));

  // RunCommandLine returns the exit status, and on failure the error text is printed to explain
  // it.
  EXPECT_EQ(RunCommandLine(run, *root, {"completion", "status"}), 0) << err.str();
  // The media row shows a count of 1, with columns padded by spaces.
  EXPECT_NE(out.str().find("\nmedia           1        "), std::string::npos) << out.str();
  // The media row ends with its age and the state "fresh". The next row is projects, so status
  // also lists kinds that have no saved cache.
  EXPECT_NE(out.str().find("ago       fresh\nprojects"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
}

TEST(NewCompletionCmdTest, FailuresAreReportedByTheRoot) {
  std::ostringstream out, err;
  // With HOME pointing nowhere and no API variables set, no account can be resolved.
  RunState run(out, err, config::FixedEnv({{"HOME", "/nonexistent"}}));
  auto root = NewRootCmd(run);
  root->AddCommand(NewCompletionCmd(run));
  // In the machine modes the report is a JSON line; the run has begun, so the status is 1.
  EXPECT_EQ(RunCommandLine(run, *root, {"completion", "status", "--json"}), 1);
  // Nothing reaches standard output; the whole report goes to the error stream.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "{\"error\":\"no account configured; run `trovik config init` in a directory with "
            "trovik.yaml\"}\n");
}

}  // namespace
}  // namespace trovik::cli
