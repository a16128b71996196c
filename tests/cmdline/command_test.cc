/*
 * Checks how a command tree parses words, runs its commands and reports failures, most often
 * through demo::Tree from cmdline/demo_tree.h. Tree::Run returns an outcome holding the failed
 * flag, the error, the phase and the printed out and err texts, while tree.record collects the
 * hook and run events, the flags VisitChanged walks and how often the projects group was built.
 * Other tests build a small tree from Command::Spec and call Execute with two StreamOutput
 * channels over string streams, so every printed byte can be compared. The groups cover flag
 * parsing, error phases, lazily built commands, help text and ValidateTree.
 */
#include "cmdline/command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cmdline/demo_tree.h"
#include "text/format.h"

namespace trovik::cmdline {
namespace {

using Events = std::vector<std::string>;

// The visited lists in the cases below are sorted by flag name, not in the order the words gave
// them: "--item-type" comes before "--item-id" on the command line, yet "item-id" comes first in
// the list.
struct RunCase {
  std::vector<std::string> args;
  Events events;                  // hook and run events on success
  std::vector<std::string> visited = {};  // flags given, in the order VisitChanged walks them
};

// A value flag takes the next word whatever it is, so "--tags --json" stores "--json" in tags and
// json is never set. A bool takes no separate word, so "false" becomes an argument. The run event
// adds the arguments to the path, which shows which words were left after the flags were taken.
TEST(ExecuteTest, FindsTheCommandAndParsesItsFlags) {
  const RunCase cases[] = {
      // Persistent flags before, between and after the sub-command words.
      {{"--json", "collections", "list"},
       {"hook:trovik collections list", "run:trovik collections list"},
       {"json"}},
      {{"collections", "--lang", "fr", "list"},
       {"hook:trovik collections list", "run:trovik collections list"},
       {"lang"}},
      {{"collections", "list", "--debug", "-r"},
       {"hook:trovik collections list", "run:trovik collections list"},
       {"debug", "raw"}},
      // A value-taking flag takes the next word even when it starts with "-".
      {{"collections", "items", "add", "42", "--item-type", "Screen", "--item-id", "9", "--lat",
        "-33.9", "--lng=-70.1"},
       {"hook:trovik collections items add", "run:trovik collections items add 42"},
       {"item-id", "item-type", "lat", "lng"}},
      {{"collections", "list", "--q", "-foo", "--tags", "--json"},
       {"hook:trovik collections list", "run:trovik collections list"},
       {"q", "tags"}},
      // "--" ends the flags.
      {{"collections", "list", "--", "--page", "3"},
       {"hook:trovik collections list", "run:trovik collections list --page 3"}},
      // A bool takes no separate word.
      {{"collections", "list", "--json", "false"},
       {"hook:trovik collections list", "run:trovik collections list false"},
       {"json"}},
      // Short forms of a value-taking flag.
      {{"collections", "list", "-p5"},
       {"hook:trovik collections list", "run:trovik collections list"},
       {"per-page"}},
      {{"collections", "list", "-rp", "5"},
       {"hook:trovik collections list", "run:trovik collections list"},
       {"per-page", "raw"}},
      // Words before the sub-command that are flag values are not taken for commands.
      {{"--lang", "list", "collections", "list"},
       {"hook:trovik collections list", "run:trovik collections list"},
       {"lang"}},
      // Aliases.
      {{"collections", "rm", "5"},
       {"hook:trovik collections delete", "run:trovik collections delete 5"}},
      // A group prints its help (after the hook) and accepts no words.
      {{"collections"}, {"hook:trovik collections"}},
      // A command with its own hook replaces the root's.
      {{"doctor", "-v"}, {"doctor-hook", "run:trovik doctor"}, {"verbose"}},
  };
  // Each case gets a new tree, so no flag value and no recorded event carries over from an earlier
  // case.
  for (const RunCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    demo::Tree tree;
    const auto outcome = tree.Run(c.args);
    EXPECT_FALSE(outcome.failed) << outcome.error;
    EXPECT_EQ(tree.record.events, c.events);
    EXPECT_EQ(tree.record.visited, c.visited);
  }
}

// This covers the "--flag=value" form, a negative number given as a separate value word, and
// "=false"/"=true" on bools. geofence-content is set to false, which is its default, and is still
// reported as given.
TEST(ExecuteTest, StoresValuesInTheBoundVariables) {
  demo::Tree tree;
  tree.Run({"collections", "items", "add", "42", "--item-type", "Screen", "--item-id=9", "--lat",
            "-33.9", "--position", "-2", "--geofence-content=false", "--json=true"});
  EXPECT_EQ(tree.vars.item_type, "Screen");
  EXPECT_EQ(tree.vars.item_id, "9");
  EXPECT_DOUBLE_EQ(tree.vars.lat, -33.9);
  EXPECT_EQ(tree.vars.position, -2);
  EXPECT_FALSE(tree.vars.geofence_content);
  EXPECT_EQ(tree.record.visited, (std::vector<std::string>{"geofence-content", "item-id",
                                                           "item-type", "json", "lat",
                                                           "position"}))
      << "given with its default value is still given";
  EXPECT_TRUE(tree.vars.json);

  // A stringArray (--color) keeps each word whole, commas included. A strings slice
  // (--additional-languages) splits on commas without trimming, which keeps " es" with its space.
  // An ints list does the same, and repeated flags add to one list. --base-url is missing from the
  // help checked further down, yet it is parsed like any other flag.
  demo::Tree lists;
  lists.Run({"projects", "create", "--name", "x", "--color", "a=1,b", "--color", "c=2",
             "--additional-languages", "fr, es", "--additional-languages", "de",
             "--badge-group-ids", "1,2", "--badge-group-ids=3", "--base-url", "http://127.0.0.1"});
  EXPECT_EQ(lists.vars.colors, (std::vector<std::string>{"a=1,b", "c=2"}));
  EXPECT_EQ(lists.vars.languages, (std::vector<std::string>{"fr", " es", "de"}));
  EXPECT_EQ(lists.vars.badge_group_ids, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(lists.vars.base_url, "http://127.0.0.1");
  EXPECT_EQ(lists.record.visited, (std::vector<std::string>{"additional-languages",
                                                            "badge-group-ids", "base-url",
                                                            "color", "name"}));
}

// phase tells whether the failure happened before or after the persistent pre-run hook. hook_ran
// is read from whether any event was recorded.
struct FailCase {
  std::vector<std::string> args;
  std::string error;
  Phase phase;
  bool hook_ran;
};

// Unknown words and flags, argument counts and values that cannot be parsed all fail before the
// hook runs. In "-rx" only the unknown letter is named ("'x' in -x"). Required flags are checked
// only after the hook, and an explicit empty value ("--item-id", "") counts as set, so only
// item-type is reported.
TEST(ExecuteTest, RefusesWithTheLayersTextsAndPhase) {
  const FailCase cases[] = {
      {{"collections", "bogus"}, "unknown command \"bogus\" for \"trovik collections\"",
       Phase::kBeforePreRun, false},
      {{"bogus"}, "unknown command \"bogus\" for \"trovik\"", Phase::kBeforePreRun, false},
      {{"collections", "items", "bogus", "x"},
       "unknown command \"bogus\" for \"trovik collections items\"", Phase::kBeforePreRun, false},
      {{"doctor", "extra"}, "unknown command \"extra\" for \"trovik doctor\"",
       Phase::kBeforePreRun, false},
      {{"collections", "get"}, "accepts 1 arg(s), received 0", Phase::kBeforePreRun, false},
      {{"collections", "get", "1", "2"}, "accepts 1 arg(s), received 2", Phase::kBeforePreRun,
       false},
      {{"collections", "items", "reorder", "42"}, "requires at least 2 arg(s), only received 1",
       Phase::kBeforePreRun, false},
      {{"collections", "list", "--foo"}, "unknown flag: --foo", Phase::kBeforePreRun, false},
      // An unknown flag before the path is reported as such, not its value as a command.
      {{"--foo", "collections", "list"}, "unknown flag: --foo", Phase::kBeforePreRun, false},
      {{"-x", "collections", "list"}, "unknown shorthand flag: 'x' in -x", Phase::kBeforePreRun,
       false},
      {{"collections", "list", "-x"}, "unknown shorthand flag: 'x' in -x", Phase::kBeforePreRun,
       false},
      {{"collections", "list", "-rx"}, "unknown shorthand flag: 'x' in -x", Phase::kBeforePreRun,
       false},
      {{"collections", "list", "--q"}, "flag needs an argument: --q", Phase::kBeforePreRun, false},
      {{"collections", "list", "-p"}, "flag needs an argument: 'p' in -p", Phase::kBeforePreRun,
       false},
      {{"collections", "list", "---q"}, "bad flag syntax: ---q", Phase::kBeforePreRun, false},
      {{"collections", "list", "--page", "0x10"},
       "invalid argument \"0x10\" for \"--page\" flag: parsing \"0x10\": invalid syntax",
       Phase::kBeforePreRun, false},
      {{"collections", "list", "-p", "1_000"},
       "invalid argument \"1_000\" for \"-p, --per-page\" flag: parsing \"1_000\": invalid syntax",
       Phase::kBeforePreRun, false},
      {{"collections", "list", "--json=yes"},
       "invalid argument \"yes\" for \"--json\" flag: parsing \"yes\": invalid syntax",
       Phase::kBeforePreRun, false},
      // The version flag belongs to the root only.
      {{"collections", "--version"}, "unknown flag: --version", Phase::kBeforePreRun, false},
      // Required flags are checked after the hook.
      {{"collections", "items", "add", "42"}, "required flag(s) \"item-id\", \"item-type\" not set",
       Phase::kAfterPreRun, true},
      {{"collections", "items", "add", "42", "--item-id", ""},
       "required flag(s) \"item-type\" not set", Phase::kAfterPreRun, true},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    demo::Tree tree;
    const auto outcome = tree.Run(c.args);
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.phase, c.phase);
    EXPECT_EQ(!tree.record.events.empty(), c.hook_ran);
    // Errors reach the caller only through outcome.error, so a test of a failed run can check that
    // nothing was written to either stream.
    EXPECT_EQ(outcome.out, "") << "the layer never prints an error";
    EXPECT_EQ(outcome.err, "");
  }
}

// Errors thrown by a hook or a run reach the caller of Execute with their own message and their
// own type. A hook error is given Phase::kAfterPreRun, and the Special thrown by the run can be
// caught as Special.
TEST(ExecuteTest, ErrorsOfHooksAndRunsPassThroughUnchanged) {
  struct Special : Error {
    using Error::Error;
    TROVIK_ERROR_CLONE(Special)
  };
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  // fail_hook is captured by reference, so the second Execute on the same root gets past the hook
  // and reaches the run's throw.
  bool fail_hook = true;
  root->SetPersistentPreRun([&](Command&, const std::vector<std::string>&) {
    if (fail_hook) throw Error("invalid jq expression: boom");
  });
  root->AddCommand(std::make_unique<Command>(Command::Spec{
      .use = "go", .run = [](Command&, const std::vector<std::string>&) { throw Special("api down"); }}));
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  try {
    root->Execute({"go"}, out_channel, err_channel);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "invalid jq expression: boom");
    // FailurePhase finds the phase of a hook error even though it was thrown as a plain Error.
    EXPECT_EQ(FailurePhase(e), Phase::kAfterPreRun);
  }
  fail_hook = false;
  try {
    root->Execute({"go"}, out_channel, err_channel);
    ADD_FAILURE();
  } catch (const Special& e) {
    EXPECT_EQ(e.message(), "api down");
  }
  // A layer error wrapped by a caller keeps its phase.
  const Error wrapped("context", CommandError("unknown flag: --x", Phase::kBeforePreRun));
  // FailurePhase also reads the phase through a cause: the outer Error has none, and the inner
  // CommandError gives kBeforePreRun.
  EXPECT_EQ(FailurePhase(wrapped), Phase::kBeforePreRun);
}

// An args check that throws a plain Error is reported as a CommandError with the same message and
// Phase::kBeforePreRun, and the root's hook never runs.
TEST(ExecuteTest, ArgsCheckThatThrowsAPlainErrorFailsBeforeTheHook) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  bool hook = false;
  root->SetPersistentPreRun([&](Command&, const std::vector<std::string>&) { hook = true; });
  root->AddCommand(std::make_unique<Command>(Command::Spec{
      .use = "only-ids",
      .args = [](const Command&, const std::vector<std::string>& args) {
        for (const auto& a : args) {
          // A word fails when it holds any character other than a digit: "1" passes and "x"
          // throws. An empty word has no such character, so it would pass.
          if (a.find_first_not_of("0123456789") != std::string::npos) throw Error("not an id: " + a);
        }
      },
      .run = demo::Noop()}));
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  try {
    root->Execute({"only-ids", "1", "x"}, out_channel, err_channel);
    ADD_FAILURE();
  } catch (const CommandError& e) {
    EXPECT_EQ(e.message(), "not an id: x");
    EXPECT_EQ(e.phase(), Phase::kBeforePreRun);
  }
  EXPECT_FALSE(hook);
}

// A root with a run but no args check still refuses a word it does not know. "co" is the start of
// both names, so both are suggested. "xyz" is close to neither, and the error then has no "Did you
// mean" block at all.
TEST(ExecuteTest, RootWithoutArgsCheckRefusesUnknownWordsWithSuggestions) {
  auto root = demo::Make({.use = "app", .run = demo::Noop()});
  root->AddCommand(demo::Make({.use = "collections", .run = demo::Noop()}));
  root->AddCommand(demo::Make({.use = "config", .run = demo::Noop()}));
  EXPECT_EQ(demo::ErrorOf(*root, {"colections"}),
            "unknown command \"colections\" for \"app\"\n\nDid you mean this?\n\tcollections\n");
  EXPECT_EQ(demo::ErrorOf(*root, {"co"}),
            "unknown command \"co\" for \"app\"\n\nDid you mean this?\n\tcollections\n\tconfig\n");
  EXPECT_EQ(demo::ErrorOf(*root, {"xyz"}), "unknown command \"xyz\" for \"app\"");
}

// The suggestions of every group's (and the root's) unknown-command error.
TEST(ExecuteTest, UnknownCommandsOfGroupsSuggestTheCloseSubCommands) {
  // Builds the expected error: the first line, a blank line, the heading, and each suggested name
  // on its own line after a tab.
  const auto did_you_mean = [](std::string first, std::vector<std::string> names) {
    first += "\n\nDid you mean this?\n";
    for (const std::string& name : names) first += "\t" + name + "\n";
    return first;
  };
  const std::string root = "unknown command \"%s\" for \"trovik\"";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"colections", "list"}, did_you_mean(text::Sprintf(root, "colections"), {"collections"})},
      {{"COLLECTIONS"}, did_you_mean(text::Sprintf(root, "COLLECTIONS"), {"collections"})},
      // One edit for a short word: "lst" is list, not get (two edits away).
      {{"collections", "lst"},
       did_you_mean("unknown command \"lst\" for \"trovik collections\"", {"list"})},
      // Two swapped neighbours are one edit.
      {{"collections", "gte", "42"},
       did_you_mean("unknown command \"gte\" for \"trovik collections\"", {"get"})},
      // Two edits from four letters on.
      {{"colectons"}, did_you_mean(text::Sprintf(root, "colectons"), {"collections"})},
      // Close to an alias: the command's name is suggested.
      {{"collections", "rn", "5"},
       did_you_mean("unknown command \"rn\" for \"trovik collections\"", {"delete"})},
      // The start of names, in the order lists show them.
      {{"collections", "it"},
       did_you_mean("unknown command \"it\" for \"trovik collections\"", {"items"})},
      {{"co"}, did_you_mean(text::Sprintf(root, "co"), {"collections", "completion"})},
      // Flags of the sub-command meant, unknown to the group, do not hide the mistyped word.
      {{"collections", "lst", "--page", "2", "--json"},
       did_you_mean("unknown command \"lst\" for \"trovik collections\"", {"list"})},
      {{"collections", "items", "ad", "42"},
       did_you_mean("unknown command \"ad\" for \"trovik collections items\"", {"add"})},
      // The help command is listed, so it is suggested.
      {{"hlep"}, did_you_mean(text::Sprintf(root, "hlep"), {"help"})},
      // Never a hidden command, nothing when nothing is close, nothing for an empty word (the
      // start of every name).
      {{"secrt"}, text::Sprintf(root, "secrt")},
      {{"collections", "zzz"}, "unknown command \"zzz\" for \"trovik collections\""},
      {{"collections", ""}, "unknown command \"\" for \"trovik collections\""},
  };
  // Every unknown command fails before the hook, records no event and prints nothing; the
  // suggestions are part of the error text only.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    demo::Tree tree;
    const auto outcome = tree.Run(c.args);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.phase, Phase::kBeforePreRun);
    EXPECT_TRUE(tree.record.events.empty()) << "the hook ran";
    EXPECT_EQ(outcome.out + outcome.err, "");
  }
}

// --help wins over everything else: "get" accepts one argument but gets two here, and there is no
// failure and no hook event. The demo tree prints its version as "trovik 1.2.3", while a plain
// root given SetVersion prints "app version 1.2.3".
TEST(ExecuteTest, HelpAndVersionFlagsPrintAndSkipEverythingElse) {
  demo::Tree tree;
  auto o = tree.Run({"collections", "get", "--help", "1", "2"});
  EXPECT_FALSE(o.failed);
  EXPECT_EQ(o.out.rfind("Get a collection\n\nUsage:\n  trovik collections get <id> [flags]\n", 0), 0u);
  EXPECT_TRUE(tree.record.events.empty()) << "no hook for help";

  o = tree.Run({"collections", "items", "add", "-h"});
  EXPECT_FALSE(o.failed) << "help wins over missing required flags";

  for (const char* flag : {"--version", "-v"}) {
    o = tree.Run({flag});
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.out, "trovik 1.2.3\n");
  }
  EXPECT_TRUE(tree.record.events.empty());

  auto root = std::make_unique<Command>(
      Command::Spec{.use = "app", .run = demo::Noop()});
  root->SetVersion("1.2.3");
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  root->Execute({"--version"}, out_channel, err_channel);
  EXPECT_EQ(out.str(), "app version 1.2.3\n");
}

// The second Run gives no flags, and every bound variable is back at its default (page 0, json
// false, lang empty), with nothing marked Changed. record is cleared by hand so that visited shows
// only the second run.
TEST(ExecuteTest, FlagsOfAnEarlierRunAreResetBeforeTheNext) {
  demo::Tree tree;
  tree.Run({"collections", "list", "--page", "3", "--json", "--lang", "fr"});
  EXPECT_EQ(tree.vars.page, 3);
  tree.record = {};
  tree.Run({"collections", "list"});
  EXPECT_EQ(tree.vars.page, 0);
  EXPECT_FALSE(tree.vars.json);
  EXPECT_EQ(tree.vars.lang, "");
  EXPECT_FALSE(tree.root->Changed("lang"));
  EXPECT_TRUE(tree.record.visited.empty());
}

// Changed also sees a persistent flag inherited from the root, even when it was given an empty
// value. SetFlag writes the bound variable and marks the flag Changed, and throws for a name the
// command does not have. VisitChanged then walks "lang", "name" and "title" in name order, each
// with its value text.
TEST(ExecuteTest, ChangedSeesInheritedFlagsAndSetFlagMarksThem) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  std::string lang, name, title;
  root->PersistentFlags().String("lang", &lang, "", "");
  std::vector<std::string> seen;
  auto& poi = root->AddCommand(std::make_unique<Command>(Command::Spec{
      .use = "create",
      .run = [&](Command& c, const std::vector<std::string>&) {
        EXPECT_TRUE(c.Changed("lang"));
        EXPECT_FALSE(c.Changed("title"));
        EXPECT_FALSE(c.Changed("no-such-flag"));
        c.SetFlag("title", name);
        EXPECT_TRUE(c.Changed("title"));
        EXPECT_THROW(c.SetFlag("nope", "x"), Error);
        c.VisitChanged([&](const Flag& f) { seen.push_back(f.name() + "=" + f.ValueText()); });
      }}));
  poi.Flags().String("name", &name, "", "");
  poi.Flags().String("title", &title, "", "");
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  root->Execute({"create", "--name", "Harbour", "--lang", ""}, out_channel, err_channel);
  EXPECT_EQ(title, "Harbour");
  EXPECT_EQ(seen, (std::vector<std::string>{"lang=", "name=Harbour", "title=Harbour"}));
}

// When a local flag has the same name as an inherited persistent one, the local flag takes the
// word: the string gets "high", and the persistent bool keeps false instead of failing to parse
// the word.
TEST(ExecuteTest, LocalFlagShadowsAnInheritedOneOfTheSameName) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  bool global = false;
  std::string local;
  root->PersistentFlags().Bool("verbose", &global, false, "");
  auto& sub = root->AddCommand(std::make_unique<Command>(
      Command::Spec{.use = "sub", .run = demo::Noop()}));
  sub.Flags().String("verbose", &local, "", "");
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  root->Execute({"sub", "--verbose", "high"}, out_channel, err_channel);
  EXPECT_EQ(local, "high");
  EXPECT_FALSE(global);
}

// c.Out() and c.Err() inside a run write to the channels passed to Run, kept apart. The write
// after the run has nothing checked against it; it only shows that the call can be made outside a
// run.
TEST(ExecuteTest, OutputGoesOnlyToTheGivenStreams) {
  demo::Tree tree;
  auto& secret = *tree.root->Commands()[3];  // collections, projects, account, secret, ...
  ASSERT_EQ(secret.Name(), "secret");
  secret.SetRun([](Command& c, const std::vector<std::string>&) {
    c.Out() << "data\n";
    c.Err() << "warning: x\n";
  });
  const auto o = tree.Run({"secret"});
  EXPECT_EQ(o.out, "data\n");
  EXPECT_EQ(o.err, "warning: x\n");
  secret.Out() << "outside a run goes nowhere\n";
}

// --- Lazily built groups ---

TEST(LazyBuildTest, BuildsAGroupOnlyWhenARunNeedsIt) {
  // built counts calls of the projects group's build function. Root help and the completion of the
  // root's own sub-commands list the group without building it, while completing inside it,
  // running a command under it, or asking for its help builds it once.
  const struct {
    std::vector<std::string> args;
    int built;
  } cases[] = {
      {{"collections", "list"}, 0},
      {{}, 0},                       // the root's help lists the group without building it
      {{"__complete", ""}, 0},       // so does completion of the root's sub-commands
      {{"__complete", "projects", ""}, 1},
      {{"projects", "create", "--name", "x"}, 1},
      {{"help", "projects"}, 1},
      {{"--json", "projects", "--help"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    demo::Tree tree;
    const auto o = tree.Run(c.args);
    EXPECT_FALSE(o.failed) << o.error;
    EXPECT_EQ(tree.record.projects_built, c.built);
  }
}

// The group's help and its refusal of "bogus" both come from one build: projects_built stays 1
// over two runs on the same tree. The refusal shows that the tree's finishing touch was applied to
// the lazily built group.
TEST(LazyBuildTest, TheTreesFinishingTouchReachesLazilyBuiltCommands) {
  demo::Tree tree;
  auto o = tree.Run({"projects"});
  EXPECT_EQ(o.out.rfind("Manage projects\n\nUsage:\n  trovik projects [flags]\n", 0), 0u) << o.out;
  o = tree.Run({"projects", "bogus"});
  EXPECT_EQ(o.error, "unknown command \"bogus\" for \"trovik projects\"");
  EXPECT_EQ(tree.record.projects_built, 1);

  std::vector<std::string> seen;
  auto root = demo::Make({.use = "app"});
  root->AddCommand(demo::Make({.use = "now", .run = demo::Noop()}));
  root->AddCommand(demo::Make({.use = "later", .build = [](Command& later) {
                                 later.AddCommand(demo::Make({.use = "leaf", .run = demo::Noop()}));
                               }}));
  // The callback given to ForEachCommand is kept. It first reaches only the commands already made
  // ("app", "app now"), then "later" and "leaf" when a run builds them. The second run adds
  // nothing, since each command is reached once, and the help command is reached when "help later"
  // makes it.
  root->ForEachCommand([&](Command& c) { seen.push_back(c.CommandPath()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"app", "app now"}));
  EXPECT_EQ(demo::ErrorOf(*root, {"later", "leaf"}), "");
  EXPECT_EQ(demo::ErrorOf(*root, {"later", "leaf"}), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"app", "app now", "app later", "app later leaf"}));
  // The help command too is made when a run reaches it.
  EXPECT_EQ(demo::ErrorOf(*root, {"help", "later"}), "");
  EXPECT_EQ(seen.back(), "app help");
}

// A lazily registered command that adopts a whole command made by a constructor of its own
// behaves as that command: its texts, flags, hook and sub-commands, in its registered place.
TEST(LazyBuildTest, TakeOverAdoptsAWholeCommand) {
  std::vector<std::string> events;
  std::string name;
  // Builds a complete command the way its own constructor would: use line, alias, texts, a
  // persistent flag, a hook that records the command path, and one sub-command whose run records
  // the flag value.
  const auto make_whole = [&] {
    auto whole = demo::Make({.use = "widgets <x>",
                             .aliases = {"w"},
                             .short_help = "Manage widgets",
                             .long_help = "All about widgets."});
    whole->PersistentFlags().String("name", &name, "", "Widget name");
    whole->SetPersistentPreRun([&](Command& c, const std::vector<std::string>&) {
      events.push_back("hook:" + c.CommandPath());
    });
    whole->AddCommand(demo::Make({.use = "make", .run = [&](Command& c, const auto&) {
                                    events.push_back("run:" + c.CommandPath() + ":" + name);
                                  }}));
    return whole;
  };

  auto root = demo::Make({.use = "app"});
  root->AddGroup({.id = "content", .title = "Content:"});
  // The registered placeholder has only a short text, a group and a build function. TakeOver
  // inside build puts the whole command in its place.
  root->AddCommand(demo::Make({.use = "widgets",
                               .short_help = "Listed text",
                               .group = "content",
                               .build = [&](Command& self) { self.TakeOver(make_whole()); }}));
  // EnforceSubcommandArgs is applied through ForEachCommand before "widgets" is built, so the
  // check at the end of this part shows that it also reaches the adopted group.
  root->ForEachCommand(demo::EnforceSubcommandArgs);

  EXPECT_EQ(demo::ErrorOf(*root, {"widgets", "make", "--name", "x"}), "");
  EXPECT_EQ(events, (std::vector<std::string>{"hook:app widgets make", "run:app widgets make:x"}));
  EXPECT_EQ(demo::ErrorOf(*root, {"w", "make"}), "");  // the adopted alias
  Command& widgets = *root->Commands()[0];
  // After adoption the short text comes from the adopted command ("Manage widgets" replaces
  // "Listed text"). The group id stays that of the registered place, the use line is the adopted
  // one under "app", and its sub-command's parent is the command in the tree.
  EXPECT_EQ(widgets.Short(), "Manage widgets");
  EXPECT_EQ(widgets.GroupID(), "content");
  EXPECT_EQ(widgets.UseLine(), "app widgets <x> [flags]");
  ASSERT_EQ(widgets.Commands().size(), 1u);
  EXPECT_EQ(widgets.Commands()[0]->Parent(), &widgets);
  EXPECT_EQ(widgets.Commands()[0]->CommandPath(), "app widgets make");
  // The tree's finishing touch reached the adopted group: it refuses unknown words.
  EXPECT_EQ(demo::ErrorOf(*root, {"widgets", "bogus"}),
            "unknown command \"bogus\" for \"app widgets\"");

  // A root with settings of its own is not adopted, nor is anything adopted into a command
  // that has flags already (its flags would be lost).
  auto versioned = demo::Make({.use = "tool"});
  versioned->SetVersion("1.0");
  // TakeOver throws when the command to adopt has a version set, and when the target already has
  // flags of its own.
  EXPECT_THROW(demo::Make({.use = "target"})->TakeOver(std::move(versioned)), Error);
  auto flagged = demo::Make({.use = "target"});
  flagged->Flags().String("name", &name, "", "");
  EXPECT_THROW(flagged->TakeOver(make_whole()), Error);
}

// Listed sub-commands are made one at a time by the words that name them, all at once by
// anything that lists them, each in its place among the others and with the tree's finishing
// touch.
TEST(LazyBuildTest, ListedCommandsAreMadeWhenNamedOrListed) {
  // AddListed registers a name, texts, group and aliases with a build function but does not make
  // the command. made records each call of a build function, and finished records each command the
  // ForEachCommand callback reaches.
  std::vector<std::string> made, finished;
  auto root = demo::Make({.use = "app"});
  root->AddGroup({.id = "main", .title = "Main:"});
  const auto builder = [&made](const char* name) {
    return [&made, name](Command& self) {
      made.push_back(name);
      self.AddCommand(demo::Make({.use = "leaf", .run = demo::Noop()}));
    };
  };
  static constexpr std::string_view kAliases[] = {"t", "tw"};
  root->AddListed({.use = "one <x>", .short_help = "First", .group = "main"}, builder("one"));
  root->AddCommand(demo::Make({.use = "mid", .short_help = "Made", .run = demo::Noop()}));
  root->AddListed({.use = "two", .aliases = kAliases, .short_help = "Second"}, builder("two"));
  root->ForEachCommand([&](Command& c) { finished.push_back(c.CommandPath()); });

  // Words that name nothing, or only the root, make nothing.
  EXPECT_EQ(demo::ErrorOf(*root, {"mid"}), "");
  EXPECT_NE(demo::ErrorOf(*root, {"three"}), "");
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(root->HasSubCommands());

  // An alias makes that command alone, which then builds only when reached.
  EXPECT_EQ(demo::ErrorOf(*root, {"tw", "leaf"}), "");
  EXPECT_EQ(made, (std::vector<std::string>{"two"}));
  EXPECT_EQ(finished, (std::vector<std::string>{"app", "app mid", "app two", "app two leaf"}));

  // Listing makes the rest, in the order added, the help command with the group set last.
  root->SetHelpCommandGroup("main");
  const auto& children = root->Commands();
  std::vector<std::string> names;
  for (const auto& c : children) names.push_back(std::string(c->Name()));
  EXPECT_EQ(names, (std::vector<std::string>{"one", "mid", "two", "help"}));
  const Command& one = *children[0];
  EXPECT_EQ(one.Parent(), root.get());
  EXPECT_EQ(one.Short(), "First");
  EXPECT_EQ(one.GroupID(), "main");
  EXPECT_EQ(children[2]->Aliases(), (std::vector<std::string>{"t", "tw"}));
  EXPECT_EQ(children[3]->GroupID(), "main");
  EXPECT_EQ(made, (std::vector<std::string>{"two"}));  // listing does not build
  EXPECT_EQ(demo::ErrorOf(*root, {"one", "leaf"}), "");
  EXPECT_EQ(made, (std::vector<std::string>{"two", "one"}));
  EXPECT_EQ(finished.back(), "app one leaf");

  // Removing a made command keeps the others in their places.
  auto other = demo::Make({.use = "app"});
  other->AddListed({.use = "a"}, builder("a"));
  Command& b = other->AddCommand(demo::Make({.use = "b", .run = demo::Noop()}));
  other->AddListed({.use = "c"}, builder("c"));
  EXPECT_TRUE(other->RemoveCommand(&b));
  EXPECT_EQ(demo::ErrorOf(*other, {"c", "leaf"}), "");
  ASSERT_EQ(other->Commands().size(), 3u);  // a, c and the help command
  EXPECT_EQ(other->Commands()[0]->Name(), "a");
  EXPECT_EQ(other->Commands()[1]->Name(), "c");
}

// WriteBashCompletion builds every lazy group so the script can describe all commands, and
// ValidateTree does the same so it can check them.
TEST(LazyBuildTest, ScriptsAndTreeChecksBuildEverything) {
  demo::Tree tree;
  std::ostringstream script;
  WriteBashCompletion(*tree.root, script);
  EXPECT_EQ(tree.record.projects_built, 1);
  EXPECT_NE(script.str().find("_trovik_projects_create()"), std::string::npos);

  demo::Tree other;
  ValidateTree(*other.root);
  EXPECT_EQ(other.record.projects_built, 1);
}

// --- Help ---

// The root's persistent flags as every command below it lists them.
const std::string kGlobalFlags = R"(Global Flags:
      --debug           Dump every HTTP request and response
      --jq expression   Filter output with a jq expression.
      --json            Output as JSON
      --lang code       Language code for content (e.g. en, fr).
                        On reads, reduces translated fields.
      --quiet           Output minimal JSON (no envelope)
  -r, --raw             Emit --jq string outputs as raw text
)";

// With no words the root prints its help after the root hook ran. Commands are listed under their
// groups' titles and sorted by name, "secret" is not listed, and a multi-line flag text is
// indented under its column.
TEST(HelpTest, RootHelp) {
  demo::Tree tree;
  const auto o = tree.Run({});
  EXPECT_EQ(o.out, R"(trovik is a command-line tool for managing TROVIK content: collections, screens, media, and more.

Usage:
  trovik [flags]
  trovik [command]

Examples:
  # Show version
  trovik --version

  # List all collections
  trovik collections list

Content Commands:
  account     Show the configured TROVIK account
  collections Manage collections
  projects    Manage projects

Tooling Commands:
  completion  Generate shell completion scripts
  doctor      Check config, API connectivity, and CLI version
  help        Help about any command

Flags:
      --debug           Dump every HTTP request and response
  -h, --help            help for trovik
      --jq expression   Filter output with a jq expression.
      --json            Output as JSON
      --lang code       Language code for content (e.g. en, fr).
                        On reads, reduces translated fields.
      --quiet           Output minimal JSON (no envelope)
  -r, --raw             Emit --jq string outputs as raw text
  -v, --version         version for trovik

Use "trovik [command] --help" for more information about a command.
)");
  EXPECT_EQ(tree.record.events, Events{"hook:trovik"});
}

// "help collections" and "collections --help" print the same text.
TEST(HelpTest, GroupHelpThroughTheHelpCommand) {
  demo::Tree tree;
  const auto o = tree.Run({"help", "collections"});
  EXPECT_EQ(o.out, R"(Manage collections

Usage:
  trovik collections [flags]
  trovik collections [command]

Available Commands:
  delete      Delete a collection
  get         Get a collection
  items       Manage collection items
  list        List collections

Flags:
  -h, --help   help for collections

)" + kGlobalFlags + R"(
Use "trovik collections [command] --help" for more information about a command.
)");
  EXPECT_EQ(tree.Run({"collections", "--help"}).out, o.out);
}

// Aliases are listed after the command's own name. Flag value types are shown as strings, ints and
// stringArray, and the hidden --base-url does not appear.
TEST(HelpTest, LeafHelpWithAliasesAndHiddenFlag) {
  demo::Tree tree;
  EXPECT_EQ(tree.Run({"collections", "delete", "-h"}).out, R"(Delete a collection

Usage:
  trovik collections delete <id> [flags]

Aliases:
  delete, rm

Flags:
  -h, --help   help for delete

)" + kGlobalFlags);
  const std::string create = tree.Run({"projects", "create", "--help"}).out;
  EXPECT_NE(create.find(R"(Flags:
      --additional-languages strings   Additional content language codes (comma-separated)
      --badge-group-ids ints           Badge group IDs
      --color stringArray              Theme color as key=value (repeatable)
  -h, --help                           help for create
      --name string                    Project name
)"),
            std::string::npos)
      << create;
  EXPECT_EQ(create.find("base-url"), std::string::npos);
}

// Commands with no group, the help command among them, are listed under "Additional Commands:". A
// root without a run has only the "app [command]" usage line. nullptr is passed as the bound
// variable of each flag.
TEST(HelpTest, DefaultsAndUngroupedCommands) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app", .short_help = "An app"});
  root->AddGroup({"main", "Main Commands:"});
  root->AddCommand(std::make_unique<Command>(Command::Spec{
      .use = "run", .short_help = "Run it", .group = "main",
      .run = demo::Noop()}));
  auto& other = root->AddCommand(std::make_unique<Command>(Command::Spec{
      .use = "other", .short_help = "Something else",
      .run = demo::Noop()}));
  other.Flags().String("format", nullptr, "table", "Output format");
  other.Flags().Int("limit", nullptr, 20, "Most rows");
  other.Flags().Bool("color", nullptr, true, "Use colours");
  other.Flags().StringSlice("fields", nullptr, {"id", "name"}, "Columns");
  other.Flags().Float("ratio", nullptr, 0.5, "Ratio");
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  root->Execute({}, out_channel, err_channel);
  EXPECT_EQ(out.str(), R"(An app

Usage:
  app [command]

Main Commands:
  run         Run it

Additional Commands:
  help        Help about any command
  other       Something else

Flags:
  -h, --help   help for app

Use "app [command] --help" for more information about a command.
)");
  // Each default is shown in its own form: strings quoted, slices in brackets, numbers as they
  // are. A bool has no type word, even with a default of true.
  EXPECT_EQ(other.UsageText(), R"(Usage:
  app other [flags]

Flags:
      --color            Use colours (default true)
      --fields strings   Columns (default [id,name])
      --format string    Output format (default "table")
  -h, --help             help for other
      --limit int        Most rows (default 20)
      --ratio float      Ratio (default 0.5)
)");
}

// An unknown topic is written to err followed by the root's usage, and nothing is written to out.
TEST(HelpTest, UnknownHelpTopicGoesToStandardError) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  root->AddCommand(std::make_unique<Command>(
      Command::Spec{.use = "run", .run = demo::Noop()}));
  std::ostringstream out, err;
  StreamOutput out_channel(out), err_channel(err);
  root->Execute({"help", "nope"}, out_channel, err_channel);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str().substr(0, 45), "Unknown help topic [`nope`]\nUsage:\n  app [com");
}

// The help command follows the known words as far as they go. An unknown word then prints the
// usage of the command reached so far, while words after a leaf are taken as its arguments and its
// help is printed.
TEST(HelpTest, WordsThatNameNoTopicAreReportedBeforeTheUsage) {
  const struct {
    std::vector<std::string> args;
    std::string out;  // its beginning
    std::string err;  // its beginning
  } cases[] = {
      {{"help", "nosuch"}, "",
       "Unknown help topic [`nosuch`]\nUsage:\n  trovik [flags]\n  trovik [command]\n"},
      // The usage of the command the known words lead to.
      {{"help", "collections", "lst"}, "",
       "Unknown help topic [`collections` `lst`]\nUsage:\n  trovik collections [flags]\n"
       "  trovik collections [command]\n"},
      {{"help", "collections", "items"}, "Manage collection items\n\nUsage:\n", ""},
      // Words after a leaf are its arguments.
      {{"help", "collections", "get", "42"}, "Get a collection\n\nUsage:\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    demo::Tree tree;
    const auto outcome = tree.Run(c.args);
    EXPECT_FALSE(outcome.failed) << outcome.error;
    EXPECT_EQ(outcome.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
    // These two checks make sure that a case expecting nothing on a stream really got nothing
    // there, which a prefix compare alone would not catch.
    EXPECT_EQ(outcome.out.empty(), c.out.empty());
    EXPECT_EQ(outcome.err.empty(), c.err.empty());
  }
}

// With sorting turned off, commands are listed in the order they were added, so "zeta" comes
// before "alpha".
TEST(HelpTest, SortingCanBeTurnedOff) {
  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  root->SetSortCommands(false);
  for (const char* name : {"zeta", "alpha"}) {
    root->AddCommand(std::make_unique<Command>(Command::Spec{
        .use = name, .short_help = name, .run = demo::Noop()}));
  }
  const std::string usage = root->UsageText();
  EXPECT_LT(usage.find("zeta"), usage.find("alpha"));
}

// --- Checking a tree ---

TEST(ValidateTreeTest, AcceptsTheDemoTreeAndListsMistakes) {
  // ValidateTree collects every mistake into one error, one per line. Here: an undefined group; a
  // duplicate name, because the alias of "ls" clashes with "list"; a flag declared both local and
  // persistent on one command; and -r used twice, once by the root's persistent flag and once by a
  // flag of "ls".
  demo::Tree tree;
  EXPECT_NO_THROW(ValidateTree(*tree.root));

  auto root = std::make_unique<Command>(Command::Spec{.use = "app"});
  root->PersistentFlags().Bool("raw", nullptr, false, "").Short('r');
  root->AddCommand(std::make_unique<Command>(Command::Spec{.use = "list", .group = "content"}));
  auto& second = root->AddCommand(std::make_unique<Command>(Command::Spec{.use = "ls", .aliases = {"list"}}));
  second.Flags().String("region", nullptr, "", "").Short('r');
  second.Flags().String("x", nullptr, "", "");
  second.PersistentFlags().String("x", nullptr, "", "");
  try {
    ValidateTree(*root);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(),
              "invalid command tree:\n"
              "  group id \"content\" is not defined for subcommand \"app list\"\n"
              "  command \"app\" has two sub-commands named \"list\"\n"
              "  flag --x of \"app ls\" is declared both local and persistent\n"
              "  short flag -r is used twice on \"app ls\"");
  }
}

}  // namespace
}  // namespace trovik::cmdline
