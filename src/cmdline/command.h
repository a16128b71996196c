// The command tree: commands, their flags and arguments, and running one command line.
//
// A command group is written as a tree of Commands, each declared by a Spec, with flags bound
// to the group's own variables and a run function:
//
//   auto get = std::make_unique<Command>(Command::Spec{
//       .use = "get <id>", .short_help = "Get a collection", .args = ExactArgs(1)});
//   get->Flags().String("lang", &opts.lang, "", "Language code");
//   get->SetCompleter(CompleteCollectionIDs);
//   get->SetRun([&opts](Command& c, const std::vector<std::string>& args) { ... });
//   group->AddCommand(std::move(get));
//
// A large tree stays cheap to start when each top-level group makes its sub-commands in a
// builder, run only when a command line reaches the group (Spec::build):
//
//   root->AddCommand(std::make_unique<Command>(Command::Spec{
//       .use = "collections", .short_help = "Manage collections", .group = "content",
//       .build = [](Command& self) { self.AddCommand(newCollectionsGetCmd()); ... }}));
//
// cheaper still when the group is only listed until then (AddListed: no command at all):
//
//   root->AddListed({.use = "collections", .short_help = "Manage collections",
//                    .group = "content"},
//                   [](Command& self) { self.AddCommand(newCollectionsGetCmd()); ... });
//
// and finishing touches that concern every command go through root->ForEachCommand(fn),
// which also reaches the commands that builders make later.
//
// Running a command line (Execute on the root), in this order:
//   1. find the command: the first words that are not flags or flag values name sub-commands
//      (by name or alias); the rest are its arguments and flags;
//   2. parse the flags: the command's own, its persistent ones and those its ancestors made
//      persistent; flags may come before or after the sub-command words; "--" ends the flags;
//   3. -h/--help prints the command's help; --version/-v on a root with a version prints the
//      version line; a command without a run function prints its help;
//   4. the argument-count check;
//   5. the nearest persistent pre-run hook up the tree (the command's own, else its parent's,
//      and so on);
//   6. the required-flag check;
//   7. the run function.
// A failure in steps 1 to 4 is a CommandError of phase kBeforePreRun; the required-flag check
// throws a CommandError of phase kAfterPreRun; errors thrown by hooks and run functions pass
// through unchanged (they happen after the pre-run hook began). The layer prints nothing but
// help, version and completion output, all to the streams given to Execute.
//
// The root gets a "help [command]" sub-command when it has sub-commands, and answers the hidden
// completion requests (complete.h). Words after "help" that name no command print
// "Unknown help topic [`nosuch`]" and the usage of the command the known words lead to (the
// root's for `help nosuch`) on the error stream; the run succeeds.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/output.h"
#include "cmdline/complete.h"
#include "cmdline/flags.h"

namespace trovik::cmdline {

class Command;
namespace internal {
struct Access;
}

// When a failure happened relative to the pre-run hook.
enum class Phase { kBeforePreRun, kAfterPreRun };

// A failure detected by the layer: an unknown command or flag, a bad flag value, a wrong
// argument count (kBeforePreRun), or missing required flags (kAfterPreRun).
class CommandError : public Error {
 public:
  CommandError(std::string message, Phase phase) : Error(std::move(message)), phase_(phase) {}
  Phase phase() const noexcept { return phase_; }
  TROVIK_ERROR_CLONE(CommandError)

 private:
  Phase phase_;
};

// The phase of any error thrown by Execute: kBeforePreRun for a CommandError of that phase
// (also when wrapped), kAfterPreRun for everything else.
Phase FailurePhase(const Error& error);

// An argument check receives the positional arguments (flags removed) and throws Error when
// they do not fit; Execute reports its text as a CommandError of phase kBeforePreRun.
using ArgsCheck = std::function<void(const Command& command, const std::vector<std::string>& args)>;

// Refuses every argument as a command that does not exist: unknown command "lst" for "trovik
// collections". On a command with sub-commands the text goes on with those close to the word
// (the word begins their name or an alias, or is within one edit of it, two from four letters
// on; letter case ignored; hidden ones never), as a blank line, "Did you mean this?" and one
// "\t<name>\n" line each.
ArgsCheck NoArgs();
ArgsCheck ArbitraryArgs();                 // accepts anything
ArgsCheck ExactArgs(int n);                // accepts %d arg(s), received %d
ArgsCheck MinimumNArgs(int n);             // requires at least %d arg(s), only received %d
ArgsCheck MaximumNArgs(int n);             // accepts at most %d arg(s), received %d
ArgsCheck RangeArgs(int min, int max);     // accepts between %d and %d arg(s), received %d

// The body of a command, and the pre-run hook: both get the command about to run and its
// positional arguments, and throw Error to fail.
using RunFunc = std::function<void(Command& command, const std::vector<std::string>& args)>;

// A titled section of a parent's "Available Commands" in help ("Content Commands:").
struct Group {
  std::string id;
  std::string title;
};

// A sub-command as its parent's lists show it, before it is made (Command::AddListed). The
// texts must outlive the listing: of static storage, typically.
struct Listing {
  std::string_view use;  // as Spec::use: the name first
  std::span<const std::string_view> aliases = {};
  std::string_view short_help;
  std::string_view group;
};

class Command {
 public:
  struct Spec {
    // Usage line: the name first, then the argument pattern ("get <id>", "reorder <id>...").
    std::string use;
    std::vector<std::string> aliases;
    std::string short_help;   // one line, shown in lists
    std::string long_help;    // shown at the top of the command's own help instead of short_help
    std::string example;      // printed under "Examples:" as written (indent it yourself)
    std::string group;        // id of one of the parent's groups, or "" (Additional Commands)
    ArgsCheck args;           // null: any arguments (a root with sub-commands refuses words)
    RunFunc run;              // null: the command prints its help
    Completer complete;       // completes positional arguments
    bool hidden = false;      // left out of help and completion, still runs
    bool disable_flag_parsing = false;  // every word is an argument; no flag checks
    // Makes the command's flags and sub-commands (and may set its run, checks and hook) the
    // first time anything needs them: finding a command at or below it, its help, completing
    // below it, the scripts, ValidateTree. A large tree whose groups are built this way costs
    // at start-up only the groups a run walks through. Until it is built, a command counts
    // as available in lists of its parent.
    std::function<void(Command& self)> build;
  };

  explicit Command(Spec spec);
  ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // --- Tree ---
  // (Every query below about flags, sub-commands or behaviour first builds a lazily built
  // command; see Spec::build.)
  // Adds a sub-command and returns it.
  Command& AddCommand(std::unique_ptr<Command> child);
  template <class... C>
  void AddCommands(std::unique_ptr<C>... children) {
    (AddCommand(std::move(children)), ...);
  }
  // Adds a sub-command that is only a listing until something needs it: a command line that
  // names it (by name or alias) makes it alone, anything that asks for the sub-commands as a
  // list (Commands, help, completion) makes them all. It is then a command with the listing's
  // texts whose builder is `build` (Spec::build), so that its flags and sub-commands wait
  // further, until it is reached. A top level of many groups so costs a run a few bytes each.
  void AddListed(const Listing& listing, std::function<void(Command& self)> build);
  // Becomes the command `whole` (made on its own, without a parent): takes its texts, checks,
  // run, hooks, flags, groups and sub-commands, keeping only this command's place in its
  // parent and its help group. Lets a builder wrap a constructor that makes a whole command,
  // so that registering a group lazily needs nothing from the group's own code.
  void TakeOver(std::unique_ptr<Command> whole);
  // Removes a sub-command (destroying it); false when it is not a child.
  bool RemoveCommand(const Command* child);
  // Sub-commands in the order added.
  const std::vector<std::unique_ptr<Command>>& Commands() const;
  // Sub-commands as lists and completion show them: sorted by name unless the root turned
  // sorting off.
  std::vector<Command*> SortedCommands() const;
  bool HasSubCommands() const {
    Build();
    return !children_.empty();
  }
  Command* Parent() const { return parent_; }
  Command& Root();
  const Command& Root() const;
  // Adds a titled group for the sub-commands' help listing.
  void AddGroup(Group group);
  const std::vector<Group>& Groups() const;
  // Calls fn once for every command of this root's tree: now for the commands already made,
  // later for those that lazily built commands make (each after its builder ran, a parent
  // before its sub-commands). For finishing touches on the whole tree.
  void ForEachCommand(std::function<void(Command&)> fn);

  // --- Names and texts ---
  std::string_view Name() const;  // first word of use
  const Spec& spec() const;
  const std::string& Short() const { return spec_.short_help; }
  const std::vector<std::string>& Aliases() const { return spec_.aliases; }
  const std::string& GroupID() const { return spec_.group; }
  // Puts the command into one of its parent's help groups ("" for none).
  void SetGroupID(std::string id) { spec_.group = std::move(id); }
  bool Hidden() const { return spec_.hidden; }
  bool HasAlias(std::string_view name) const;
  // "trovik collections get".
  std::string CommandPath() const;
  // "trovik collections get <id> [flags]".
  std::string UseLine() const;
  // The word this run used for the command (its name or an alias), else its name.
  std::string_view CalledAs() const;

  // --- Flags ---
  FlagSet& Flags();
  FlagSet& PersistentFlags();
  const FlagSet& Flags() const;
  const FlagSet& PersistentFlags() const;
  // A flag this command accepts: its own, its persistent ones, then those of its ancestors'
  // persistent ones, nearest first; null when none.
  Flag* LookupFlag(std::string_view name) const;
  Flag* LookupShortFlag(char letter) const;
  // Whether the flag was given on this run's command line (false for unknown names).
  bool Changed(std::string_view name) const;
  // Calls fn for every flag the command accepts that was given, in ascending name order.
  void VisitChanged(const std::function<void(const Flag&)>& fn) const;
  // Every flag the command accepts (own and inherited), in ascending name order.
  std::vector<Flag*> AllFlags() const;
  // Sets a flag as if given on the command line (it is then Changed); throws Error for an
  // unknown flag ("no such flag -name") or a bad value.
  void SetFlag(std::string_view name, std::string_view value);
  // Registers a completer for the value of a flag this command accepts; false when the flag
  // does not exist or already has one.
  bool RegisterFlagCompletion(std::string_view name, Completer completer);

  // --- Behaviour ---
  void SetRun(RunFunc run);
  bool HasRun() const { return static_cast<bool>(spec().run); }
  void SetArgs(ArgsCheck check);
  bool HasArgsCheck() const { return static_cast<bool>(spec().args); }
  void SetCompleter(Completer completer);
  const Completer& completer() const { return spec().complete; }
  // The hook that runs before this command and every command below it that has no hook of
  // its own.
  void SetPersistentPreRun(RunFunc hook);
  bool HasPersistentPreRun() const;

  // --- Root settings ---
  // A version adds --version (and -v when the letter is free) to this command.
  void SetVersion(std::string version);
  const std::string& Version() const;
  // The version line; {{.Version}} and {{.Name}} are filled in. Default:
  // "{{.Name}} version {{.Version}}\n".
  void SetVersionTemplate(std::string text);
  // Puts the help command into one of the root's groups.
  void SetHelpCommandGroup(std::string id);
  // Lists sub-commands in the order added instead of by name (default sorted).
  void SetSortCommands(bool sort);
  // Runs the pre-run hook for completion requests too (default: not).
  void SetHooksRunOnCompletion(bool run);

  // --- Running ---
  // Runs one command line (the words after the program name) on the tree of this command's
  // root. Help, version and completion output go to out (and err); a command reaches the
  // streams through Out() and Err(). Throws on failure (see the top of this file). Returns
  // the command that was chosen. The tree may run several command lines one after another:
  // flags given in one run are reset before the next.
  Command& Execute(const std::vector<std::string>& args, Output& out, Output& err);
  // The run's output streams (a stream that discards everything outside Execute).
  Output& Out() const;
  Output& Err() const;

  // --- Help ---
  // The long (or short) help, then the usage.
  std::string HelpText();
  // "Usage:", aliases, examples, sub-commands, flags, global flags.
  std::string UsageText();
  void PrintHelp(Output& out) { out.Write(HelpText()); }
  void PrintHelp() { PrintHelp(Out()); }

  // --- Queries of help and completion ---
  // Has a run function.
  bool Runnable() const { return HasRun(); }
  // Shown in lists: not hidden, and runnable or with such sub-commands.
  bool IsAvailableCommand() const;
  bool HasAvailableSubCommands() const;
  // Flags as help groups them: the command's own (local and persistent), and the inherited.
  std::vector<Flag*> LocalFlags() const;
  std::vector<Flag*> InheritedFlags() const;

 private:
  friend struct internal::Access;

  // What only some commands have: the root's settings and the state of a run.
  struct Settings {
    std::string version;
    std::string version_template;
    std::string help_group;
    Command* help_command = nullptr;  // null while only listed (Listed::help)
    Command* complete_command = nullptr;
    std::vector<Command*> parsed;  // commands whose flags the last run parsed
    Output* out = nullptr;
    Output* err = nullptr;
    std::function<void(Command&)> finisher;
    bool sort_commands = true;
    bool hooks_on_completion = false;
  };

  Settings& GetSettings();
  const Settings* RootSettings() const { return Root().settings_.get(); }
  // Finds the command for the words and returns it with its remaining words; throws a
  // CommandError when a root without argument check gets a word that names no command.
  Command& Find(const std::vector<std::string>& args, std::vector<std::string>* rest);
  // Parses flags for this command; returns the positional arguments. *dash_at gets the
  // number of positional arguments before "--" (or -1 when none). Throws CommandError, after
  // setting *words_before_failure to the positional arguments met before the failing flag.
  std::vector<std::string> ParseFlags(const std::vector<std::string>& args, int* dash_at = nullptr,
                                      std::vector<std::string>* words_before_failure = nullptr);
  // The argument check, its failure as a CommandError; whether it passes without any word.
  void CheckArgs(const std::vector<std::string>& positional) const;
  bool PassesWithoutWords() const;
  // Adds -h/--help (and --version on a command with a version) unless defined already.
  void EnsureDefaultFlags();
  // The root's help command (null when it has none; made here when only listed) and its
  // listing, when the root has sub-commands.
  Command* HelpCommand() const;
  void EnsureHelpCommand();
  // Runs the builder of this command, or of every command of its tree.
  void Build() const;
  void BuildAll();
  // Makes the listed sub-commands (AddListed) not made yet: all of them, or the one a word
  // names. FindChild returns the sub-command a word names (made), or null.
  void MakeListed() const;
  Command* FindChild(std::string_view word) const;
  Command& MakeListedAt(size_t child_index, size_t listed_index) const;
  bool Built() const { return !spec_.build; }
  // An own flag that is not persistent.
  bool IsLocalNonPersistent(const Flag& flag) const;
  void Run(const std::vector<std::string>& args);
  bool RunningCompletion() const;
  void ResetFlagsOfPath();
  void Finish(const std::function<void(Command&)>& fn);

  Spec spec_;
  FlagSet flags_;
  FlagSet persistent_flags_;
  // Sub-commands in the order added; a listed one not made yet is null here and has its
  // entry in listed_ (the n-th null child is listed_[n]).
  std::vector<std::unique_ptr<Command>> children_;
  struct Listed {
    Listing listing;
    std::function<void(Command& self)> build;
    bool help = false;  // the root's help command
  };
  std::vector<Listed> listed_;
  std::vector<Group> groups_;
  Command* parent_ = nullptr;
  RunFunc persistent_pre_run_;
  std::string called_as_;
  Flag* help_flag_ = nullptr;
  Flag* version_flag_ = nullptr;
  std::unique_ptr<Settings> settings_;
  bool finished_ = false;  // the tree's finisher has seen it
};

// Checks a finished tree for mistakes the compiler cannot see: sibling commands sharing a
// name or alias, a group id the parent does not define, a flag name declared both local and
// persistent on one command, and two flags with the same short letter on one command's path
// (a command's own flag may shadow an inherited one of the same name). Throws Error listing
// every problem found.
void ValidateTree(Command& root);

}  // namespace trovik::cmdline
