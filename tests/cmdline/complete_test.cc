/*
 * Checks the hidden completion requests `__complete` and `__completeNoDesc`, which take the words
 * typed so far. Each test runs a command line, captures standard output and standard error, and
 * compares them with exact expected text. Output is one candidate per line, with a tab and
 * description unless descriptions are off, closed by a ':' line carrying the directive. Standard
 * error ends with that directive named in words, after any error message. Most cases use the
 * shared demo tree; the others build a small root with their own completer to test trimming,
 * ordering, failure and what the completer receives.
 */
#include "cmdline/complete.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cmdline/demo_tree.h"

namespace trovik::cmdline {
namespace {

// One completion request and its answer; tests that only look at the output leave err empty and do
// not check it.
struct CompleteCase {
  std::vector<std::string> words;  // after the program name, the request command included
  // Exact text expected on standard output, the closing ':' directive line included.
  std::string out;
  // Exact text expected on standard error, including any "[Error] " line before the directive
  // name.
  std::string err;
};

// Each case must succeed without Execute throwing, even when a flag is unknown or badly valued:
// such failures appear in err beside an empty candidate list.
TEST(CompleteTest, AnswersLikeTheShellScriptsExpect) {
  // no_files always pairs with a ':4' closing line and plain with ':0' in the cases below.
  const std::string no_files = "Completion ended with directive: ShellCompDirectiveNoFileComp\n";
  const std::string plain = "Completion ended with directive: ShellCompDirectiveDefault\n";
  // The last word is always the one being completed; an empty last word asks for everything
  // allowed at that position.
  const CompleteCase cases[] = {
      // Sub-commands with their short help; hidden ones left out, "help" offered at the root.
      {{"__complete", ""},
       "account\tShow the configured TROVIK account\n"
       "collections\tManage collections\n"
       "completion\tGenerate shell completion scripts\n"
       "doctor\tCheck config, API connectivity, and CLI version\n"
       "help\tHelp about any command\n"
       "projects\tManage projects\n"
       ":4\n",
       no_files},
      {{"__complete", "col"}, "collections\tManage collections\n:4\n", no_files},
      {{"__completeNoDesc", "collections", ""}, "delete\nget\nitems\nlist\n:4\n", no_files},
      // Global flags before the path do not hide the sub-commands.
      {{"__complete", "--json", "--lang", "fr", "collections", "i"},
       "items\tManage collection items\n:4\n", no_files},
      // The positional completer, with descriptions or without.
      {{"__complete", "collections", "get", ""}, "42\tCity Tour\n7\tMuseum: East Wing\n:4\n",
       no_files},
      {{"__completeNoDesc", "collections", "get", "4"}, "42\n7\n:4\n", no_files},
      {{"__complete", "collections", "get", "--json", ""},
       "42\tCity Tour\n7\tMuseum: East Wing\n:4\n", no_files},
      // Flag names: inherited first, then the command's own, each in name order; the usage
      // text as description (back quotes kept); short names only when the word allows them.
      {{"__complete", "collections", "get", "--"},
       "--debug\tDump every HTTP request and response\n"
       "--jq\tFilter output with a jq `expression`.\n"
       "--json\tOutput as JSON\n"
       "--lang\tLanguage `code` for content (e.g. en, fr).\n"
       "--quiet\tOutput minimal JSON (no envelope)\n"
       "--raw\tEmit --jq string outputs as raw text\n"
       "--help\thelp for get\n"
       ":4\n",
       no_files},
      {{"__complete", "collections", "list", "--json", "-"},
       "--debug\tDump every HTTP request and response\n"
       "--jq\tFilter output with a jq `expression`.\n"
       "--lang\tLanguage `code` for content (e.g. en, fr).\n"
       "--quiet\tOutput minimal JSON (no envelope)\n"
       "--raw\tEmit --jq string outputs as raw text\n"
       "-r\tEmit --jq string outputs as raw text\n"
       "--help\thelp for list\n"
       "-h\thelp for list\n"
       "--page\tPage number\n"
       "--per-page\tResults per page\n"
       "-p\tResults per page\n"
       "--q\tSearch query\n"
       "--tags\tFilter by tags (comma-separated)\n"
       ":4\n",
       no_files},
      {{"__complete", "--v"}, "--version\tversion for trovik\n:4\n", no_files},
      // Required flags come first and alone while missing; also offered beside arguments.
      {{"__complete", "collections", "items", "add", "42", "--item-type", "S", "--i"},
       "--item-id\tItem ID (required)\n:4\n", no_files},
      {{"__complete", "collections", "items", "add", "42", ""},
       "--item-id\tItem ID (required)\n--item-type\tItem type (required)\n"
       "42\tCity Tour\n7\tMuseum: East Wing\n:4\n",
       no_files},
      // Repeatable flags stay on offer after use; hidden flags never appear.
      {{"__complete", "projects", "create", "--color", "a=1", "--name", "x", "--b"},
       "--badge-group-ids\tBadge group IDs\n:4\n", no_files},
      {{"__complete", "projects", "create", "--name", "x", "--color", "a", "--c"},
       "--color\tTheme color as key=value (repeatable)\n:4\n", no_files},
      // A flag's own completer after the flag, after "--flag=" and after a short name.
      {{"__complete", "--lang", ""},
       "en\tEnglish\nfr\tFrench\npt-BR\tPortuguese (Brazil)\n:4\n", no_files},
      {{"__complete", "collections", "list", "--lang=p"},
       "en\tEnglish\nfr\tFrench\npt-BR\tPortuguese (Brazil)\n:4\n", no_files},
      // A value-taking flag without a completer: nothing, files allowed.
      {{"__complete", "collections", "list", "--page", ""}, ":0\n", plain},
      // After "--" words are arguments only: no flag names from the flag list, though the
      // missing required flags are still offered as for any word.
      {{"__complete", "collections", "items", "add", "--", "--"},
       "--item-id\tItem ID (required)\n--item-type\tItem type (required)\n"
       "42\tCity Tour\n7\tMuseum: East Wing\n:4\n",
       no_files},
      {{"__complete", "collections", "list", "--", "--p"}, ":0\n", plain},
      // With --help given there is nothing left to complete.
      {{"__complete", "collections", "--help", ""}, ":4\n", no_files},
      // Words that name no sub-command: nothing.
      {{"__complete", "bogus", ""}, ":0\n", plain},
      // The help command completes command names of any level.
      {{"__complete", "help", "collections", "it"}, "items\tManage collection items\n:4\n",
       no_files},
      // Failures are reported on standard error and still answered.
      {{"__complete", "collections", "list", "--page", "abc", ""}, ":0\n",
       "[Error] Error while parsing flags from args [--page abc]: invalid argument \"abc\" for "
       "\"--page\" flag: parsing \"abc\": invalid syntax\n" +
           plain},
      {{"__complete", "collections", "list", "--bogus", ""}, ":0\n",
       "[Error] Error while parsing flags from args [--bogus]: unknown flag: --bogus\n" + plain},
      {{"__complete", "collections", "list", "--bogus="}, ":0\n",
       "[Error] Subcommand 'list' does not support flag 'bogus'\n" + plain},
  };
  for (const CompleteCase& c : cases) {
    // Labels a failure with the case's words, since the expected texts alone do not show which
    // request produced them.
    SCOPED_TRACE(::testing::PrintToString(c.words));
    // A new tree per case, because values bound to Vars and the Record persist for the life of a
    // Tree.
    demo::Tree tree;
    const auto o = tree.Run(c.words);
    EXPECT_FALSE(o.failed) << o.error;
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    // The root's persistent pre-run hook must stay silent here, because this tree never turns on
    // SetHooksRunOnCompletion.
    EXPECT_TRUE(tree.record.events.empty()) << "completion runs no hook";
  }
}

// Each candidate is cut at its first newline and trimmed. A tab with nothing after it is dropped,
// and spaces after a tab survive at the front but not at the end: 'd\t  spaced  ' becomes 'd\t
// spaced' and '  c  ' becomes 'c'.
TEST(CompleteTest, KeepsOneTrimmedLinePerCandidate) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  root->SetCompleter([](Command&, const std::vector<std::string>&, std::string_view) {
    return Completions{{"a\tfirst line\nsecond line", "b\t", "  c  ", "d\t  spaced  "},
                       kDirectiveNoSpace | kDirectiveKeepOrder};
  });
  root->SetRun(demo::Noop());
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  // A root with no sub-commands still handles the request word and reaches its own completer.
  root->Execute({"__complete", ""}, out_channel, err_channel);
  // The completer's directive passes through unchanged; standard error names each of its bits, in
  // bit order.
  EXPECT_EQ(out.str(), "a\tfirst line\nb\nc\nd\t  spaced\n:34\n");
  EXPECT_EQ(err.str(),
            "Completion ended with directive: ShellCompDirectiveNoSpace, "
            "ShellCompDirectiveKeepOrder\n");
}

// The completer's raw lines text is written after the sub-command names and before its candidates.
// With __completeNoDesc each line also loses its tab and description, and the candidate '# hint
// \t' comes out trimmed as '# hint'.
TEST(CompleteTest, CompleterLinesFollowTheSubCommandsAndPrecedeItsCandidates) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  root->AddCommand(std::make_unique<Command>(
      Command::Spec{.use = "sub", .short_help = "A sub-command", .run = demo::Noop()}));
  root->SetCompleter([](Command&, const std::vector<std::string>&, std::string_view) {
    return Completions{.candidates = {"# hint \t"},
                       .directive = kDirectiveNoFileComp,
                       .lines = "1\tone\n2\ttwo words\n3\n"};
  });
  // err is not set here and is not checked; only the order of the output matters.
  const CompleteCase cases[] = {
      {{"__complete", ""},
       "help\tHelp about any command\nsub\tA sub-command\n1\tone\n2\ttwo words\n3\n# hint\n:4\n"},
      {{"__completeNoDesc", ""}, "help\nsub\n1\n2\n3\n# hint\n:4\n"},
  };
  for (const CompleteCase& c : cases) {
    std::ostringstream out, err;
    StreamOutput out_channel(out), err_channel(err);
    // Both requests reuse one root, so the second also runs on a tree the first has already been
    // through.
    root->Execute(c.words, out_channel, err_channel);
    EXPECT_EQ(out.str(), c.out) << c.words[0];
  }
}

// An Error thrown by a completer does not escape Execute. No candidates are written, the message
// goes to standard error with the "[Error] " prefix, and the directive becomes the error one
// alone, hence ':1'.
TEST(CompleteTest, AFailingCompleterGivesTheErrorDirective) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  root->SetCompleter([](Command&, const std::vector<std::string>&, std::string_view) -> Completions {
    throw Error("cache unreadable");
  });
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  root->Execute({"__complete", ""}, out_channel, err_channel);
  EXPECT_EQ(out.str(), ":1\n");
  EXPECT_EQ(err.str(),
            "[Error] cache unreadable\nCompletion ended with directive: ShellCompDirectiveError\n");
}

// Flags are parsed and taken out before the completer runs. It gets the earlier positional words
// as args and the last word apart, and can already see which flags were given.
TEST(CompleteTest, CompleterGetsTheArgumentsAndTheWord) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  std::vector<std::string> got_args;
  std::string got_word;
  auto& leaf = root->AddCommand(std::make_unique<Command>(Command::Spec{
      .use = "pick", .run = demo::Noop()}));
  leaf.Flags().Int("n", nullptr, 0, "");
  leaf.SetCompleter([&](Command& c, const std::vector<std::string>& args, std::string_view word) {
    got_args = args;
    got_word = word;
    EXPECT_TRUE(c.Changed("n"));
    return Completions{};
  });
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  // 'a' and 'b' are arguments, '--n 3' is a flag with its value, and 'c' is the word being
  // completed.
  root->Execute({"__complete", "pick", "a", "--n", "3", "b", "c"}, out_channel, err_channel);
  EXPECT_EQ(got_args, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(got_word, "c");
  // An empty Completions writes no candidate lines and closes with directive 0.
  EXPECT_EQ(out.str(), ":0\n");
}

// Turning the option on makes the root's persistent pre-run hook fire once, with the path of the
// request command rather than of the command being completed.
TEST(CompleteTest, HooksRunOnlyWhenTheRootAsks) {
  demo::Tree tree;
  tree.root->SetHooksRunOnCompletion(true);
  tree.Run({"__complete", "collections", ""});
  EXPECT_EQ(tree.record.events, std::vector<std::string>{"hook:trovik __complete"});
}

// Setting TROVIK_COMPLETION_DESCRIPTIONS to false makes __complete print bare names, as
// __completeNoDesc does.
TEST(CompleteTest, DescriptionsCanBeTurnedOffByEnvironment) {
  demo::Tree tree;
  setenv("TROVIK_COMPLETION_DESCRIPTIONS", "false", 1);
  const auto o = tree.Run({"__complete", "col"});
  // Unset right after the run so later tests in the same process see the default.
  unsetenv("TROVIK_COMPLETION_DESCRIPTIONS");
  EXPECT_EQ(o.out, "collections\n:4\n");
}

// The request command exists only for the duration of one call. Afterwards a bare '__complete'
// still meets its argument check, normal commands run, and no child by that name remains under the
// root.
TEST(CompleteTest, RequestCommandIsNotLeftInTheTree) {
  demo::Tree tree;
  tree.Run({"__complete", ""});
  // With no word to complete, the request command's own argument check throws, and Run reports it
  // as error text.
  EXPECT_EQ(tree.Run({"__complete"}).error, "requires at least 1 arg(s), only received 0");
  tree.Run({"collections", "list"});
  for (const auto& c : tree.root->Commands()) EXPECT_NE(c->Name(), "__complete");
  // A later request still works after the tree has run a normal command.
  EXPECT_EQ(tree.Run({"__completeNoDesc", "--qu"}).out, "--quiet\n:4\n");
}

// DirectiveText gives the Default name for zero and joins the names of the set bits with ', ' in a
// fixed order. For a value it cannot name, it returns an error text instead.
TEST(DirectiveTextTest, NamesEveryBit) {
  EXPECT_EQ(DirectiveText(kDirectiveDefault), "ShellCompDirectiveDefault");
  EXPECT_EQ(DirectiveText(kDirectiveError | kDirectiveNoSpace | kDirectiveNoFileComp |
                          kDirectiveFilterFileExt | kDirectiveFilterDirs | kDirectiveKeepOrder),
            "ShellCompDirectiveError, ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp, "
            "ShellCompDirectiveFilterFileExt, ShellCompDirectiveFilterDirs, "
            "ShellCompDirectiveKeepOrder");
  EXPECT_EQ(DirectiveText(64), "ERROR: unexpected ShellCompDirective value: 64");
}

}  // namespace
}  // namespace trovik::cmdline
