// The root command and the run lifecycle, run in-process on the real root with a test group of
// commands that the product does not have yet (writes with --name/--title, "@" flags, a
// required flag, an appears-in command), against the fake platform.
#include "cli/root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "api/collections.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/family.h"
#include "config/env.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::cli {
namespace {

using cmdline::Command;
using trovik::testing::FakePlatform;
using trovik::testing::Reply;

// What the test commands saw.
struct Seen {
  // Set by the create and needs bodies, so tests can tell whether a command body ran at all.
  bool ran = false;
  // Filled through create's flag bindings; language holds what ContentLanguage() returned inside
  // the body.
  std::string name, title, body, description, language;
};

// The real root plus a "widgets" group of test commands, on string streams and an environment
// that points at the fake platform.
class CLI {
 public:
  // With with_account false the environment is empty, so a command that needs an account must find
  // one some other way. With true, TROVIK_API_KEY and TROVIK_API_URL point at the fake platform,
  // whose URL is ready because fake_ is declared before run_.
  explicit CLI(bool with_account = true)
      : run_(out_, err_,
             with_account ? config::FixedEnv({{"TROVIK_API_KEY", "secret"},
                                              {"TROVIK_API_URL", fake_.api_url()}})
                          : config::FixedEnv({})) {
    root_ = NewRootCmd(run_);
    root_->AddCommand(Widgets());
    // Runs after the widgets group is attached so the test commands come under it too.
    EnforceSubcommandArgs(*root_);
  }

  // Each call goes through the whole run path (parsing, the hook, the body and the error report)
  // and returns the exit status.
  int Run(std::vector<std::string> args) { return RunCommandLine(run_, *root_, std::move(args)); }

  FakePlatform& fake() { return fake_; }
  RunState& run() { return run_; }
  Command& root() { return *root_; }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  const Seen& seen() const { return seen_; }

 private:
  // Builds the test-only group, in which each command drives one part of the run lifecycle.
  std::unique_ptr<Command> Widgets() {
    auto group = std::make_unique<Command>(Command::Spec{.use = "widgets"});

    auto create = std::make_unique<Command>(Command::Spec{
        .use = "create",
        .run =
            [this](Command&, const std::vector<std::string>&) {
              seen_.ran = true;
              // Read inside the body because the content language is settled during the run,
              // possibly by an account lookup.
              seen_.language = run_.ContentLanguage();
            },
    });
    // All four flags are bound to seen_, so tests read back their final values after "@"
    // expansion.
    create->Flags().String("name", &seen_.name, "", "");
    create->Flags().String("title", &seen_.title, "", "");
    create->Flags().String("body", &seen_.body, "", "");
    create->Flags().String("description", &seen_.description, "", "");
    group->AddCommand(std::move(create));

    auto get = std::make_unique<Command>(Command::Spec{
        .use = "get <id>",
        .args = cmdline::ExactArgs(1),
        .run =
            [this](Command&, const std::vector<std::string>& args) {
              // A per-language title lets tests see whether the printer plucks one language or
              // prints the whole map.
              json::Value item = json::Parse(R"({"title":{"en":"Hi","fr":"Salut"},"name":"w"})");
              item["id"] = args[0];
              run_.Printer().PrintOne(item);
            },
    });
    get->Flags().String("name", nullptr, "", "");
    group->AddCommand(std::move(get));

    // The real appears-in command wired to collections, so the AppearsIn test hits
    // /api/public/collections/<id>/appears_in.
    group->AddCommand(NewAppearsInCmd(run_, "collection", "collections", api::CollectionAppearsIn));

    auto needs = std::make_unique<Command>(Command::Spec{
        .use = "needs",
        .run = [this](Command&, const std::vector<std::string>&) { seen_.ran = true; },
    });
    // A required flag, so tests can show that the missing-flag error comes after the hook, with
    // status 1 rather than 2.
    needs->Flags().String("item-id", nullptr, "", "").MarkRequired();
    group->AddCommand(std::move(needs));

    group->AddCommand(std::make_unique<Command>(Command::Spec{
        .use = "checks",
        .run =
            [](Command&, const std::vector<std::string>&) {
              // Wraps the doctor-checks error; the status test shows it ends the run with 1 and
              // nothing on stderr.
              throw Error("running checks", ErrDoctorChecksFailed());
            },
    }));
    group->AddCommand(std::make_unique<Command>(Command::Spec{
        .use = "fails",
        .run =
            [](Command&, const std::vector<std::string>&) {
              // A nested Error, whose report joins the two messages as "creating widget: the
              // widget is stuck".
              throw Error("creating widget", Error("the widget is stuck"));
            },
    }));
    // Throws an exception that is not an Error, to show that the runner still reports its message.
    group->AddCommand(std::make_unique<Command>(Command::Spec{
        .use = "throws",
        .run = [](Command&, const std::vector<std::string>&) { throw std::runtime_error("boom"); },
    }));
    return group;
  }

  // Declared before run_ so the fake's URL exists when run_'s environment is built; the streams
  // also come before run_, which writes to them.
  FakePlatform fake_;
  std::ostringstream out_, err_;
  RunState run_;
  std::unique_ptr<Command> root_;
  Seen seen_;
};

// ---- Which commands need an account ----

TEST(SkipAccountResolution, GroupsAndTheAccountFreeTrees) {
  Command root(Command::Spec{.use = "trovik"});
  // Attaches a child and returns a reference to it, so calls can nest to build deeper paths.
  auto add = [](Command& parent, const char* use) -> Command& {
    return parent.AddCommand(std::make_unique<Command>(Command::Spec{.use = use}));
  };
  Command& collections = add(root, "collections");
  Command& items = add(collections, "items");
  Command& config = add(root, "config");
  Command& mcp = add(root, "mcp");
  struct Case {
    Command* command;
    bool skip;
  };
  // Group commands (root, collections, items) skip the account, as do the config, mcp, doctor,
  // update, help, setup, skill and completion trees and the __complete commands. Leaf commands
  // elsewhere, account included, resolve one. The last two cases show that names must match
  // exactly and only at the top level.
  const Case cases[] = {
      {&root, true},
      {&collections, true},
      {&items, true},
      {&add(items, "get"), false},
      {&add(collections, "list"), false},
      {&add(root, "account"), false},
      {&add(config, "show"), true},
      {&add(config, "init"), true},
      {&add(mcp, "serve"), true},
      {&add(root, "doctor"), true},
      {&add(root, "update"), true},
      {&add(root, "help"), true},
      {&add(add(root, "setup"), "claude"), true},
      {&add(add(root, "skill"), "cat"), true},
      {&add(add(root, "completion"), "bash"), true},
      {&add(root, "__complete"), true},
      {&add(root, "__completeNoDesc"), true},
      {&add(root, "configs"), false},  // names match exactly
      {&add(add(root, "screens"), "config"), false},  // only the top-level name counts
  };
  for (const Case& c : cases) {
    // Tracing the command path makes a failing case name its command.
    SCOPED_TRACE(c.command->CommandPath());
    EXPECT_EQ(SkipAccountResolution(*c.command), c.skip);
  }
}

// ---- Translatable flags and the --name warning ----

TEST(ChangedTranslatableFlag, AnyPerLanguageTextFlag) {
  // True when any flag that counts as per-language text was set on the command line, even to an
  // empty value; name and position are not such flags.
  struct Case {
    std::vector<std::string> args;
    bool want;
  };
  const Case cases[] = {
      {{}, false},
      {{"--name", "x", "--position", "3"}, false},
      {{"--title", "x"}, true},
      {{"--earned-link-label="}, true},  // given empty still counts
      {{"--trovik-directory-tips", "t"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Command command(Command::Spec{.use = "update"});
    for (const char* f :
         {"name", "position", "title", "earned-link-label", "trovik-directory-tips"}) {
      command.Flags().String(f, nullptr, "", "");
    }
    // A do-nothing body, so Execute only parses the flags.
    command.SetRun([](cmdline::Command&, const std::vector<std::string>&) {});
    // Execute is what records which flags were changed; its output is thrown away.
    command.Execute(c.args, Discard(), Discard());
    EXPECT_EQ(ChangedTranslatableFlag(command), c.want);
  }
  // The check goes by exact, case-sensitive name, so "Title" does not count though "title" does.
  EXPECT_TRUE(IsTranslatableFlag("polly-text"));
  EXPECT_TRUE(IsTranslatableFlag("hide"));
  EXPECT_FALSE(IsTranslatableFlag("name"));
  EXPECT_FALSE(IsTranslatableFlag("Title"));
}

// The warning is written once when --name comes with --lang and no translatable flag. Adding
// --title or --body stops it, and without --lang there is no warning. --lang works before the
// group as well as after. Each run still succeeds with the --lang language, or English without it.
TEST(InitPrinter, WarnsOnceAboutNameWithLangAndRunsOn) {
  const std::string warning = "warning: " + std::string(kNameLangWarning) + "\n";
  struct Case {
    std::vector<std::string> args;
    bool warns;
    const char* language;
  };
  const Case cases[] = {
      {{"widgets", "create", "--lang", "fr", "--name", "Lobby"}, true, "fr"},
      {{"--lang=de", "widgets", "create", "--name="}, true, "de"},
      {{"widgets", "create", "--lang", "fr", "--name", "Lobby", "--title", "Hall"}, false, "fr"},
      {{"widgets", "create", "--lang", "fr", "--name", "Lobby", "--body", "b"}, false, "fr"},
      {{"widgets", "create", "--name", "Lobby"}, false, "en"},
      {{"widgets", "create", "--lang", "fr", "--title", "Hall"}, false, "fr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CLI cli;
    EXPECT_EQ(cli.Run(c.args), 0) << cli.err();
    EXPECT_TRUE(cli.seen().ran);
    EXPECT_EQ(cli.err(), c.warns ? warning : "");
    EXPECT_EQ(cli.seen().language, c.language);
  }
  // Pins the exact wording of the warning constant.
  EXPECT_EQ(warning,
            "warning: --name is a flat, non-translatable field \xE2\x80\x94 --lang does not apply "
            "to it (it overwrites the single shared label, not a per-locale value). Use --title "
            "for translatable per-locale text.\n");
}

// On a read command --lang makes the printer pluck that language out of per-language maps, and
// without it the full map is printed. On a write command pluck_lang and lang_codes stay empty, so
// there --lang only sets the content language.
TEST(InitPrinter, PlucksOnlyOnReadCommands) {
  {
    CLI cli;
    EXPECT_EQ(cli.Run({"widgets", "get", "7", "--lang", "fr", "--quiet"}), 0) << cli.err();
    // "Salut" has replaced the {"en","fr"} map, and the keys come out in sorted order with id
    // first.
    EXPECT_EQ(cli.out(), "{\n  \"id\": \"7\",\n  \"name\": \"w\",\n  \"title\": \"Salut\"\n}\n");
    EXPECT_EQ(cli.run().printer->pluck_lang, "fr");
  }
  {
    CLI cli;
    EXPECT_EQ(cli.Run({"widgets", "get", "7", "--quiet"}), 0);
    EXPECT_NE(cli.out().find("\"fr\": \"Salut\""), std::string::npos);
  }
  {
    CLI cli;
    EXPECT_EQ(cli.Run({"widgets", "create", "--lang", "fr"}), 0);
    EXPECT_EQ(cli.run().printer->pluck_lang, "");
    EXPECT_TRUE(cli.run().printer->lang_codes.empty());
  }
}

// ---- The content language of writes ----

TEST(ContentLanguage, FlagThenAccountThenEnglish) {
  // The content language comes from --lang when given, with no account request. Otherwise it is
  // the account's default_content_language. It is English when that setting is missing or the
  // account answers 4xx. A 5xx answer fails the run with status 1 before the body runs.
  struct Case {
    const char* name;
    std::vector<std::string> extra_args;
    std::optional<Reply> account_reply;  // none: the fake's account with "de"
    int status;
    const char* language;
    size_t account_requests;
  };
  const Case cases[] = {
      {"--lang wins, no lookup", {"--lang", "fr"}, std::nullopt, 0, "fr", 0},
      {"account setting", {}, std::nullopt, 0, "de", 1},
      {"empty setting", {}, Reply::JSON(200, json::Parse(R"({"id":1,"settings":{}})")), 0, "en", 1},
      {"4xx answer", {}, Reply::JSON(403, json::Parse(R"({"errors":[]})")), 0, "en", 1},
      // A server failure says nothing about the setting: the write must not guess.
      {"5xx answer", {}, Reply::JSON(503, json::Parse(R"({"errors":[]})")), 1, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLI cli;
    // Every case starts from an account set to "de"; cases with a reply override GET
    // /api/public/account.
    cli.fake().SetAccount(
        json::Parse(R"({"id":1,"name":"A","settings":{"default_content_language":"de"}})"));
    if (c.account_reply) cli.fake().On("GET", "/api/public/account", {*c.account_reply});
    std::vector<std::string> args = {"widgets", "create"};
    args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
    EXPECT_EQ(cli.Run(args), c.status) << cli.err();
    EXPECT_EQ(cli.seen().language, c.language);
    // Counts every request the fake received, so a count of 0 proves that --lang skipped the
    // lookup.
    EXPECT_EQ(cli.fake().Requests().size(), c.account_requests);
  }

  // A run without a client (an account-free command) writes English.
  std::ostringstream out, err;
  RunState run(out, err, config::FixedEnv({}));
  EXPECT_EQ(run.ContentLanguage(), "en");
  // The flag wins even without a client.
  run.flags.lang = "pt-BR";
  EXPECT_EQ(run.ContentLanguage(), "pt-BR");
}

// ---- "@" values ----

TEST(AtPathArgs, ValuesComeFromFilesAndStandardInput) {
  // The long-text flags body and description read "@path" from a file and "@-" from standard
  // input, while title and name keep "@" values literally. read records each path handed to the
  // run's reader hook.
  trovik::testing::TempDir dir;
  const std::string file = dir.WriteFile("body.html", "<p>from file</p>\n");
  CLI cli;
  std::vector<std::string> read;
  // The hook stands in for stdin on "-", passes real paths to ReadAtPathSource, and records the
  // order of reads.
  cli.run().read_at_path = [&](const std::string& path) {
    read.push_back(path);
    return path == "-" ? std::string("from stdin") : ReadAtPathSource(path);
  };
  EXPECT_EQ(cli.Run({"widgets", "create", "--body", "@" + file, "--description=@-", "--title",
                     "@@home", "--name", "@x"}),
            0)
      << cli.err();
  EXPECT_EQ(cli.seen().body, "<p>from file</p>\n");
  EXPECT_EQ(cli.seen().description, "from stdin");
  EXPECT_EQ(cli.seen().title, "@@home");  // not a long-text flag: left alone
  EXPECT_EQ(cli.seen().name, "@x");
  // Reads follow command-line order: the file for --body first, then stdin for --description.
  EXPECT_EQ(read, (std::vector<std::string>{file, "-"}));
}

// An unreadable file, or two flags reading stdin, ends the run with status 2 and a one-line plain
// error even with --json. Neither the hook nor any body has started.
TEST(AtPathArgs, FailuresEndWithStatusTwoBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> args;
    const char* err_prefix;
  };
  const Case cases[] = {
      {{"widgets", "create", "--body", "@/nonexistent/x.html", "--json"},
       "Error: --body @/nonexistent/x.html: "},
      {{"widgets", "create", "--body=@-", "--description", "@-"},
       "Error: only one flag can read from stdin (@-); got --body and --description\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CLI cli;
    cli.run().read_at_path = [](const std::string& path) {
      return path == "-" ? std::string("in") : ReadAtPathSource(path);
    };
    EXPECT_EQ(cli.Run(c.args), 2);
    const std::string err = cli.err();
    EXPECT_TRUE(err.starts_with(c.err_prefix)) << err;
    // Exactly one newline means a single report, with nothing printed twice.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(cli.seen().ran);
    EXPECT_FALSE(cli.run().command_started);
    EXPECT_EQ(cli.out(), "");
  }
}

// ---- Exit statuses and the one error report ----

TEST(RunCommandLine, StatusAndErrorReport) {
  // Parse-time mistakes (argument count, a bad flag value, an unknown subcommand) give status 2 in
  // plain text even with --json. Failures after the hook (required flags, body errors, exceptions
  // that are not an Error) give 1 and follow the output mode: --json, --jq and --quiet each give a
  // JSON error object. The doctor-checks error gives 1 silently, and a bare group prints help with
  // 0.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"argument count, plain even with --json", {"widgets", "appears-in", "--json"}, 2,
       "Error: accepts 1 arg(s), received 0\n"},
      {"too many arguments", {"widgets", "get", "1", "2"}, 2,
       "Error: accepts 1 arg(s), received 2\n"},
      {"bad flag value", {"widgets", "create", "--json=maybe"}, 2,
       "Error: invalid argument \"maybe\" for \"--json\" flag: parsing \"maybe\": invalid "
       "syntax\n"},
      {"unknown word after a group", {"widgets", "nope"}, 2,
       "Error: unknown command \"nope\" for \"trovik widgets\"\n"},
      {"required flag after the hook", {"widgets", "needs"}, 1,
       "Error: required flag(s) \"item-id\" not set\n"},
      {"required flag in JSON", {"widgets", "needs", "--json"}, 1,
       "{\"error\":\"required flag(s) \\\"item-id\\\" not set\"}\n"},
      {"failure in a body", {"widgets", "fails"}, 1,
       "Error: creating widget: the widget is stuck\n"},
      {"failure in a body with --jq", {"widgets", "fails", "--jq", ".x"}, 1,
       "{\"error\":\"creating widget: the widget is stuck\"}\n"},
      {"a failure that is no Error", {"widgets", "throws", "--quiet"}, 1,
       "{\"error\":\"boom\"}\n"},
      {"checks failed: reported by the command itself", {"widgets", "checks", "--json"}, 1, ""},
      {"bare group prints help", {"widgets"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLI cli;
    EXPECT_EQ(cli.Run(c.args), c.status);
    EXPECT_EQ(cli.err(), c.err);
    // None of these cases reach the API.
    EXPECT_TRUE(cli.fake().Requests().empty());
  }
}

// With no account in the environment, the account is looked for in a trovik.yaml found from the
// working directory upward. Starting in an empty temp dir makes that fail: status 1, a JSON error
// because of --json, and no body run.
TEST(RunCommandLine, AccountFailuresComeAfterTheHookBegan) {
  CLI cli(/*with_account=*/false);
  trovik::testing::TempDir empty;
  // The upward search starts in the working directory: run from one without a trovik.yaml.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(empty.path());
  const int status = cli.Run({"widgets", "create", "--json"});
  // Restored before any check so the later tests do not run inside the temp dir.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(cli.err(),
            "{\"error\":\"no TROVIK account configured. Run `trovik config init --api-key "
            "\\u003ckey\\u003e --region \\u003cregion\\u003e` in this directory\"}\n");
  EXPECT_FALSE(cli.seen().ran);
}

// ---- appears-in ----

TEST(AppearsIn, GetsTheWhereUsedObjectAndPlucks) {
  // The ID "a/b" is percent-encoded into one path segment, the API key is sent as X-Api-Token, and
  // --jq runs on the plucked data, so the French title "B" is printed as JSON text.
  CLI cli;
  cli.fake().On(
      "GET", "/api/public/collections/*/appears_in",
      {Reply::JSON(200, json::Parse(R"({"screens":[{"id":3,"title":{"en":"A","fr":"B"}}]})"))});
  EXPECT_EQ(cli.Run({"widgets", "appears-in", "a/b", "--lang", "fr", "--jq", ".screens[0].title"}),
            0)
      << cli.err();
  EXPECT_EQ(cli.out(), "\"B\"\n");
  const auto requests = cli.fake().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/api/public/collections/a%2Fb/appears_in");
  EXPECT_EQ(requests[0].Header("X-Api-Token"), "secret");
}

// ---- The tree ----

TEST(NewRootCmd, GroupsFlagsAndOrder) {
  CLI cli;
  Command& root = cli.root();
  // No two commands share a name, every help group exists, no short letter is taken twice.
  EXPECT_NO_THROW(cmdline::ValidateTree(root));
  // The root has exactly two help groups, content first and tooling second.
  ASSERT_EQ(root.Groups().size(), 2u);
  EXPECT_EQ(root.Groups()[0].id, "content");
  EXPECT_EQ(root.Groups()[0].title, "Content Commands:");
  EXPECT_EQ(root.Groups()[1].id, "tooling");
  EXPECT_EQ(root.Groups()[1].title, "Tooling Commands:");

  // Content commands keep their order; commands not built yet are simply absent.
  const std::vector<std::string> order = {"collections", "screens",  "quizzes",    "badge-groups",
                                          "media",       "uploaded-files", "projects", "codes",
                                          "account",     "maps",     "map-routes", "map-items"};
  std::vector<std::string> content;
  for (const auto& c : root.Commands()) {
    if (c->GroupID() == "content") content.emplace_back(c->Name());
  }
  // Filtering the known names by what is present and comparing with content requires every content
  // command to be one of these names and to appear in this order; at least ten must exist.
  std::vector<std::string> expected;
  for (const std::string& name : order) {
    if (std::find(content.begin(), content.end(), name) != content.end()) expected.push_back(name);
  }
  EXPECT_EQ(content, expected);
  EXPECT_GE(content.size(), 10u);

  // Each flag's kind, short name and default are as documented.
  struct FlagCase {
    const char* name;
    cmdline::FlagKind kind;
    char short_name;
    const char* value_name;
  };
  // These are persistent flags on the root, so every subcommand accepts them; only --raw has a
  // short letter.
  const FlagCase flags[] = {
      {"lang", cmdline::FlagKind::kString, 0, "code"},
      {"json", cmdline::FlagKind::kBool, 0, ""},
      {"quiet", cmdline::FlagKind::kBool, 0, ""},
      {"jq", cmdline::FlagKind::kString, 0, "expression"},
      {"raw", cmdline::FlagKind::kBool, 'r', ""},
      {"progress", cmdline::FlagKind::kBool, 0, ""},
      {"debug", cmdline::FlagKind::kBool, 0, ""},
  };
  for (const FlagCase& f : flags) {
    SCOPED_TRACE(f.name);
    const cmdline::Flag* flag = root.PersistentFlags().Lookup(f.name);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->kind(), f.kind);
    EXPECT_EQ(flag->shorthand(), f.short_name);
    EXPECT_EQ(flag->ValueName(), f.value_name);
  }
  EXPECT_EQ(root.PersistentFlags().Lookup("jq")->UsageWithoutQuotes(),
            "Filter output with a jq expression. Always runs against the bare data (--jq '.id' "
            "works identically with or without --json \xE2\x80\x94 the envelope is unwrapped "
            "first). Overrides --quiet.");

  // --lang completes every supported language, "code<TAB>name", without file names.
  const cmdline::Completions langs =
      root.PersistentFlags().Lookup("lang")->completer()(root, {}, "");
  // The candidate count and the first entry are pinned, so any change to the language list shows
  // up here.
  EXPECT_EQ(langs.candidates.size(), 164u);
  EXPECT_EQ(langs.candidates.front(), "af\tAfrikaans");
  EXPECT_EQ(langs.directive & cmdline::kDirectiveNoFileComp, cmdline::kDirectiveNoFileComp);
}

// Top-level commands are listed by the name, aliases and short text given where the root adds
// them, before their constructors run: those must be what the constructors make.
// Top-level groups and big sub-groups are listed before they are made: at every depth, what
// help and completion show of a command must be what its constructor makes.
TEST(NewRootCmd, ListedTextsMatchTheCommandsMade) {
  std::ostringstream out, err;
  // A bare run with no account, since nothing is executed; only the tree is built.
  RunState run(out, err, config::FixedEnv({}));
  auto root = NewRootCmd(run);
  struct Listed {
    std::string name, short_help, group;
    std::vector<std::string> aliases;
    bool hidden;
  };
  // Captures what help and completion show of a command before it is built.
  const auto listed = [](const Command& c) {
    return Listed{std::string(c.Name()), c.Short(), c.GroupID(), c.Aliases(), c.Hidden()};
  };
  size_t checked = 0;
  // For each parent, records all children first, then builds each child and compares it with its
  // record, then descends into it, since its own children exist only once it is built.
  const std::function<void(const Command&)> check_children = [&](const Command& parent) {
    std::vector<Listed> before;
    for (const auto& c : parent.Commands()) before.push_back(listed(*c));
    for (size_t i = 0; i < before.size(); ++i) {
      Command& c = *parent.Commands()[i];
      SCOPED_TRACE(c.CommandPath());
      c.Flags();  // makes the command
      const Listed after = listed(c);
      EXPECT_EQ(after.name, before[i].name);
      EXPECT_EQ(after.short_help, before[i].short_help);
      EXPECT_EQ(after.aliases, before[i].aliases);
      EXPECT_EQ(after.hidden, before[i].hidden);
      EXPECT_EQ(after.group, before[i].group);
      ++checked;
      check_children(c);
    }
  };
  check_children(*root);
  // At least twelve top-level commands.
  EXPECT_GE(root->Commands().size(), 12u);
  EXPECT_GE(checked, 150u);  // the walk reaches every depth
}

// Help works without an account: `help account` prints the account command's text, and root help
// lists help under the Tooling group. The hook still ran and set up a printer, but no client was
// made.
TEST(NewRootCmd, HelpJoinsTheToolingGroupAndBareGroupsPrintHelp) {
  CLI cli(/*with_account=*/false);
  EXPECT_EQ(cli.Run({"help", "account"}), 0) << cli.err();
  EXPECT_TRUE(cli.out().starts_with("Show the configured TROVIK account\n")) << cli.out();
  ASSERT_EQ(cli.Run({"--help"}), 0) << cli.err();
  const std::string help = cli.out();
  const size_t tooling = help.find("Tooling Commands:");
  ASSERT_NE(tooling, std::string::npos) << help;
  // Searching from the Tooling heading onward checks that help is listed in that group.
  EXPECT_NE(help.find("\n  help ", tooling), std::string::npos) << help;
  EXPECT_TRUE(cli.run().command_started);  // the hook ran for help, without an account
  EXPECT_TRUE(cli.run().printer.has_value());
  EXPECT_FALSE(cli.run().client.has_value());
}

}  // namespace
}  // namespace trovik::cli
