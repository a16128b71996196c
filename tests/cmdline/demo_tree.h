// A small command tree shaped like the product's: a root with grouped commands, global flags,
// a pre-run hook, groups that print their help, leaves with argument checks, required flags,
// completers and every flag kind. Tests run command lines on it and look at what happened.
#pragma once

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cmdline/command.h"

namespace trovik::cmdline::demo {

// What the run did.
struct Record {
  std::vector<std::string> events;  // "hook:<path>", "run:<path> a b", "doctor-hook"
  std::vector<std::string> visited;  // names given, from VisitChanged of the command that ran
  int projects_built = 0;            // runs of the lazily built "projects" group's builder
};

// Variables bound to the flags.
struct Vars {
  // Flags write through to these fields, so tests read parsed values here; declaring a flag
  // already stores its default in its field.
  std::string lang, jq;
  bool json = false, quiet = false, raw = false, debug = false;
  int64_t page = 0, per_page = 0, position = 0;
  std::string q, tags, item_type, item_id, name, base_url;
  double lat = 0, lng = 0;
  bool geofence_content = false, verbose = false;
  // Filled by the repeatable --color flag and by --additional-languages of 'projects create'.
  std::vector<std::string> colors, languages;
  // Filled by --badge-group-ids, an integer list flag.
  std::vector<int64_t> badge_group_ids;
};

// Gives a group without behaviour a check that refuses words and a run that prints its help,
// the way the product finishes every command of its tree.
inline void EnforceSubcommandArgs(Command& c) {
  // Only groups with sub-commands and neither a run nor an argument check are changed, so a group
  // the tree already equipped keeps its own; leaves are never touched.
  if (c.HasSubCommands() && !c.HasRun() && !c.HasArgsCheck()) {
    // Any word left after the group's name then fails the check instead of reaching the run.
    c.SetArgs(NoArgs());
    // Running the group with no words prints its help through this run.
    c.SetRun([](Command& cmd, const std::vector<std::string>&) { cmd.PrintHelp(); });
  }
}

// A run function that does nothing.
inline RunFunc Noop() {
  // For commands that must be runnable but whose run leaves nothing a test looks at.
  return [](Command&, const std::vector<std::string>&) {};
}

// Runs a command line on any tree; returns the error text, "" when it succeeded.
inline std::string ErrorOf(Command& root, const std::vector<std::string>& args) {
  try {
    // Both channels are discarded; only whether an Error escaped, and its message, reaches the
    // caller.
    root.Execute(args, Discard(), Discard());
  } catch (const Error& e) {
    return e.message();
  }
  return "";
}

// Moves the spec into a new command, so specs can be written inline with designated initializers.
inline std::unique_ptr<Command> Make(Command::Spec spec) {
  return std::make_unique<Command>(std::move(spec));
}

// The hook and run lambdas capture this, so they write to this Tree's record and vars; each test
// builds its own Tree to start clean.
struct Tree {
  Record record;
  Vars vars;
  std::unique_ptr<Command> root;

  // Runs a leaf: records its path and arguments and the flags it was given.
  RunFunc Recorder() {
    // The event is the full command path followed by each argument, for example 'run:trovik
    // collections get 42'.
    return [this](Command& c, const std::vector<std::string>& args) {
      std::string event = "run:" + c.CommandPath();
      for (const auto& a : args) event += " " + a;
      record.events.push_back(event);
      // VisitChanged yields only flags given on this command line, so visited shows what was
      // passed, not what has defaults.
      c.VisitChanged([this](const Flag& f) { record.visited.push_back(f.name()); });
    };
  }

  Tree() {
    root = Make({
        .use = "trovik",
        .short_help = "TROVIK CLI — manage your TROVIK content",
        .long_help = "trovik is a command-line tool for managing TROVIK content: collections, "
                     "screens, media, and more.",
        .example = "  # Show version\n  trovik --version\n\n  # List all collections\n"
                   "  trovik collections list",
    });
    Command& r = *root;
    // With the template, --version prints 'trovik 1.2.3' and a newline.
    r.SetVersion("1.2.3");
    r.SetVersionTemplate("trovik {{.Version}}\n");
    // Commands below name these IDs in .group; the second string is the heading they are listed
    // under.
    r.AddGroup({"content", "Content Commands:"});
    r.AddGroup({"tooling", "Tooling Commands:"});
    // Lists the built-in help command under the Tooling heading.
    r.SetHelpCommandGroup("tooling");
    // Persistent, so it is recorded with the path of the command passed to it rather than the
    // root's.
    r.SetPersistentPreRun([this](Command& c, const std::vector<std::string>&) {
      record.events.push_back("hook:" + c.CommandPath());
    });
    FlagSet& g = r.PersistentFlags();
    // Back quotes mark 'code' as the value name. Only the first usage line becomes the completion
    // description, back quotes kept, as complete_test expects.
    g.String("lang", &vars.lang, "",
             "Language `code` for content (e.g. en, fr).\nOn reads, reduces translated fields.")
        .Complete(FixedValues({"en\tEnglish", "fr\tFrench", "pt-BR\tPortuguese (Brazil)"}));
    g.Bool("json", &vars.json, false, "Output as JSON");
    g.Bool("quiet", &vars.quiet, false, "Output minimal JSON (no envelope)");
    g.String("jq", &vars.jq, "", "Filter output with a jq `expression`.");
    // -r is offered by completion only when the word is a lone '-', beside --raw.
    g.Bool("raw", &vars.raw, false, "Emit --jq string outputs as raw text").Short('r');
    g.Bool("debug", &vars.debug, false, "Dump every HTTP request and response");

    // Shared by get, delete and items add; gives two IDs with descriptions and turns off file
    // completion.
    const Completer ids = [](Command&, const std::vector<std::string>&, std::string_view) {
      return Completions{{"42\tCity Tour", "7\tMuseum: East Wing"}, kDirectiveNoFileComp};
    };

    // No run and no argument check, so EnforceSubcommandArgs at the end gives it both.
    auto collections = Make({.use = "collections", .short_help = "Manage collections", .group = "content"});
    auto list = Make({.use = "list", .short_help = "List collections", .run = Recorder()});
    list->Flags().Int("page", &vars.page, 0, "Page number");
    list->Flags().Int("per-page", &vars.per_page, 0, "Results per page").Short('p');
    list->Flags().String("q", &vars.q, "", "Search query");
    list->Flags().String("tags", &vars.tags, "", "Filter by tags (comma-separated)");
    collections->AddCommand(std::move(list));
    // Only the first word of use is the command's name; '<id>' is display text.
    collections->AddCommand(Make({.use = "get <id>",
                                  .short_help = "Get a collection",
                                  .example = "  trovik collections get 42",
                                  .args = ExactArgs(1),
                                  .run = Recorder(),
                                  .complete = ids}));
    // Also reachable as 'rm'.
    collections->AddCommand(Make({.use = "delete <id>",
                                  .aliases = {"rm"},
                                  .short_help = "Delete a collection",
                                  .args = ExactArgs(1),
                                  .run = Recorder(),
                                  .complete = ids}));

    // Has no group, so it is listed without a heading; it gets its help run from
    // EnforceSubcommandArgs.
    auto items = Make({.use = "items", .short_help = "Manage collection items"});
    auto add = Make({.use = "add <collection-id>",
                     .short_help = "Add an item to a collection",
                     .args = ExactArgs(1),
                     .run = Recorder(),
                     .complete = ids});
    // Required: completion offers these two first and alone while they are missing, with
    // descriptions kept.
    add->Flags().String("item-type", &vars.item_type, "", "Item type (required)").MarkRequired();
    add->Flags().String("item-id", &vars.item_id, "", "Item ID (required)").MarkRequired();
    add->Flags().Float("lat", &vars.lat, 0, "Latitude");
    add->Flags().Float("lng", &vars.lng, 0, "Longitude");
    add->Flags().Int("position", &vars.position, 0, "Position in the collection");
    add->Flags().Bool("geofence-content", &vars.geofence_content, false,
                      "Whether entering the geofence triggers content");
    items->AddCommand(std::move(add));
    // Needs at least two words: the collection and one or more items.
    items->AddCommand(Make({.use = "reorder <collection-id> <item-id>...",
                            .short_help = "Reorder items in a collection",
                            .args = MinimumNArgs(2),
                            .run = Recorder()}));
    collections->AddCommand(std::move(items));
    r.AddCommand(std::move(collections));

    // Built only when a run needs it.
    r.AddCommand(Make({.use = "projects",
                       .short_help = "Manage projects",
                       .group = "content",
                       .build = [this](Command& projects) {
                         // Counts builder runs, so tests can see whether and how often the
                         // sub-commands were built.
                         ++record.projects_built;
                         auto create =
                             Make({.use = "create", .short_help = "Create a project", .run = Recorder()});
                         FlagSet& f = create->Flags();
                         f.String("name", &vars.name, "", "Project name").MarkRequired();
                         // StringArray keeps each value whole and stays repeatable, unlike the
                         // comma-splitting StringSlice below.
                         f.StringArray("color", &vars.colors, {}, "Theme color as key=value (repeatable)");
                         f.StringSlice("additional-languages", &vars.languages, {},
                                       "Additional content language codes (comma-separated)");
                         f.IntSlice("badge-group-ids", &vars.badge_group_ids, {}, "Badge group IDs");
                         // Hidden, so completion never offers --base-url.
                         f.String("base-url", &vars.base_url, "", "Release server").Hide();
                         projects.AddCommand(std::move(create));
                       }}));

    r.AddCommand(Make({.use = "account",
                       .short_help = "Show the configured TROVIK account",
                       .group = "content",
                       .run = Recorder()}));
    // Hidden: completion lists every other root command but not this one.
    r.AddCommand(Make({.use = "secret", .short_help = "Not listed", .run = Recorder(), .hidden = true}));

    auto doctor = Make({.use = "doctor",
                        .short_help = "Check config, API connectivity, and CLI version",
                        .group = "tooling",
                        .args = NoArgs(),
                        .run = Recorder()});
    doctor->Flags().Bool("verbose", &vars.verbose, false, "Show details").Short('v');
    // A second persistent hook, recorded as 'doctor-hook' so tests can tell which hook ran for
    // doctor.
    doctor->SetPersistentPreRun([this](Command&, const std::vector<std::string>&) {
      record.events.push_back("doctor-hook");
    });
    r.AddCommand(std::move(doctor));

    auto completion = Make({.use = "completion",
                            .short_help = "Generate shell completion scripts",
                            .group = "tooling"});
    completion->AddCommand(Make({.use = "bash",
                                 .short_help = "Generate bash completion script",
                                 .args = NoArgs(),
                                 .run = [](Command& c, const std::vector<std::string>&) {
                                   // Writes the script for the whole tree from its root to this
                                   // command's output stream, whichever sub-command asked.
                                   WriteBashCompletion(c.Root(), c.Out().Stream());
                                 }}));
    completion->AddCommand(Make({.use = "zsh",
                                 .short_help = "Generate zsh completion script",
                                 .args = NoArgs(),
                                 .run = [](Command& c, const std::vector<std::string>&) {
                                   WriteZshCompletion(c.Root(), c.Out().Stream());
                                 }}));
    completion->AddCommand(Make({.use = "fish",
                                 .short_help = "Generate fish completion script",
                                 .args = NoArgs(),
                                 .run = [](Command& c, const std::vector<std::string>&) {
                                   WriteFishCompletion(c.Root(), c.Out().Stream());
                                 }}));
    r.AddCommand(std::move(completion));

    // Runs after every command is added, so each group present at this point is checked.
    r.ForEachCommand(EnforceSubcommandArgs);
  }

  // The outcome of one command line.
  struct Outcome {
    // out and err hold what the command wrote; error is the thrown Error's message, empty on
    // success.
    std::string out, err, error;
    bool failed = false;
    // Set from FailurePhase only on failure; otherwise it keeps kAfterPreRun.
    Phase phase = Phase::kAfterPreRun;
  };

  // Turns a thrown Error into fields, so a test reads one value whether the line succeeded or not;
  // state in record and vars carries over between calls on the same Tree.
  Outcome Run(const std::vector<std::string>& args) {
    Outcome o;
    std::ostringstream out, err;
    StreamOutput out_channel(out), err_channel(err);
    try {
      root->Execute(args, out_channel, err_channel);
    } catch (const Error& e) {
      o.failed = true;
      o.error = e.message();
      o.phase = FailurePhase(e);
    }
    // Read after the try, so output written before a failure is kept.
    o.out = out.str();
    o.err = err.str();
    return o;
  }
};

}  // namespace trovik::cmdline::demo
