/*
 * Builds and runs a tree of commands. Each Command owns its children, may defer its own setup to a
 * builder run on first use (Build), and may hold listings that become real children only when
 * looked up by name, listed or asked for as help. Execute on the root resets flags set by an
 * earlier run and finds the deepest sub-command named by the leading non-flag words. Run then
 * parses that command's flags, handles help and version, checks the arguments, runs the nearest
 * persistent pre-run hook, checks required flags and calls the run function. Output streams, the
 * finisher and the help and completion commands live in Settings reached through RootSettings.
 * ValidateTree builds the whole tree and reports name, group and flag clashes as one error.
 */
#include "cmdline/command.h"

#include <algorithm>
#include <set>

#include "base/hex_digits.h"
#include "cmdline/internal.h"
#include "text/ascii.h"
#include "text/format.h"

namespace trovik::cmdline {
namespace {

// Whether the word is a flag whose value is the next word, as far as the command knows its
// flags. Unknown flags count as value-taking, so a misspelled flag does not make its value
// look like a sub-command.
bool LongTakesNextWord(const Command& c, std::string_view word) {
  // Only "--name" with at least one letter and no "=" counts here; "--name=v" carries its own
  // value, and "--" alone ends the flags.
  if (word.size() < 3 || word.substr(0, 2) != "--" || word.find('=') != std::string_view::npos) {
    return false;
  }
  const Flag* f = c.LookupFlag(word.substr(2));
  return f == nullptr || f->TakesValue();
}

bool ShortTakesNextWord(const Command& c, std::string_view word) {
  // Only a single letter after one dash, as "-o", counts; grouped forms such as "-ab" or "-o5"
  // never take the next word here.
  if (word.size() != 2 || word[0] != '-' || word[1] == '-' || word[1] == '=') return false;
  const Flag* f = c.LookupShortFlag(word[1]);
  return f == nullptr || f->TakesValue();
}

// The words that are neither flags nor flag values.
std::vector<std::string_view> StripFlags(const Command& c, const std::vector<std::string>& args) {
  std::vector<std::string_view> words;
  // Example: with --collection known to take a value, {"--collection", "c1", "list"} gives
  // {"list"}, because c1 is skipped as the flag's value.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    // Words after "--" are positional even when they match a sub-command, so they are never
    // searched.
    if (s == "--") break;
    if (LongTakesNextWord(c, s) || ShortTakesNextWord(c, s)) {
      if (i + 2 >= args.size()) break;  // the value is the last word: nothing follows
      ++i;
      continue;
    }
    if (!s.empty() && s[0] != '-') words.push_back(s);
  }
  return words;
}

// args without the first word equal to x that is not a flag or flag value.
std::vector<std::string> ArgsMinusFirst(const Command& c, const std::vector<std::string>& args,
                                        std::string_view x) {
  // Walks the words exactly as StripFlags does, so the word removed is the one StripFlags reported
  // first and not an equal word given earlier as a flag's value.
  for (size_t pos = 0; pos < args.size(); ++pos) {
    const std::string& s = args[pos];
    if (s == "--") break;
    if (LongTakesNextWord(c, s) || ShortTakesNextWord(c, s)) {
      ++pos;
      continue;
    }
    if (!s.empty() && s[0] == '-') continue;
    if (s == x) {
      std::vector<std::string> out;
      out.reserve(args.size() - 1);
      out.insert(out.end(), args.begin(), args.begin() + static_cast<long>(pos));
      out.insert(out.end(), args.begin() + static_cast<long>(pos) + 1, args.end());
      return out;
    }
  }
  // When no such word is found, the input comes back unchanged.
  return args;
}

// Edit distance, letter case ignored: inserting, deleting or replacing a letter, or swapping
// two neighbouring ones ("hlep" is one edit from help), is one edit each.
size_t Distance(std::string_view a, std::string_view b) {
  // Optimal-string-alignment distance kept in three rolling rows instead of a full table. For
  // "hlep" against "help", at i=3, j=3 the swap test uses before[1] (the distance of "h" to "h",
  // 0) plus 1, giving 1 where plain edits would give 2.
  const auto same = [a, b](size_t i, size_t j) {
    return text::AsciiLower(a[i]) == text::AsciiLower(b[j]);
  };
  // The distances of a's first i-2, i-1 and i letters to each start of b.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // The oldest row's storage is reused for the new row, which is fully overwritten below.
    before.swap(previous);
    previous.swap(row);
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1,
                         previous[j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
  }
  return row[b.size()];
}

// Whether a mistyped word looks like the name, letter case ignored: the start of it, or within
// one edit of it, two for a word of four letters or more (two edits rewrite most of a shorter
// word: "lst" is list, not get).
bool CloseTo(std::string_view typed, std::string_view name) {
  // Examples: "lst" to "list" is one deletion and passes the limit of 1; "lst" to "get" needs two
  // replacements and fails; "coll" passes for "collections" as its start, letter case ignored.
  return Distance(typed, name) <= (typed.size() >= 4 ? 2u : 1u) ||
         (name.size() >= typed.size() && text::EqualFoldAscii(name.substr(0, typed.size()), typed));
}

// The sub-commands of c whose name or alias is close to the typed word, each on a line of
// its own under "Did you mean this?"; empty when none is.
std::string Suggestions(const Command& c, std::string_view typed) {
  if (typed.empty()) return "";  // the start of every name
  std::string out;
  // SortedCommands makes every listed child first, so listings are tested by their real names and
  // aliases.
  for (const Command* sub : c.SortedCommands()) {
    if (!internal::Access::Listed(*sub)) continue;  // hidden ones stay hidden
    const std::vector<std::string>& aliases = sub->Aliases();
    if (CloseTo(typed, sub->Name()) ||
        std::any_of(aliases.begin(), aliases.end(),
                    [typed](const std::string& alias) { return CloseTo(typed, alias); })) {
      out += "\t" + std::string(sub->Name()) + "\n";
    }
  }
  // The leading blank line separates the list from the message it is appended to.
  return out.empty() ? "" : "\n\nDid you mean this?\n" + out;
}

// "unknown command "lst" for "trovik collections"", then the suggestions of a group.
std::string UnknownCommandMessage(const Command& c, std::string_view word) {
  std::string message = text::Sprintf("unknown command %q for %q", word, c.CommandPath());
  if (c.HasSubCommands()) message += Suggestions(c, word);
  return message;
}

// A byte as a Go character literal, for the short-flag messages: 'x'.
std::string QuoteChar(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  switch (c) {
    case '\'': return "'\\''";
    case '\\': return "'\\\\'";
    case '\a': return "'\\a'";
    case '\b': return "'\\b'";
    case '\f': return "'\\f'";
    case '\n': return "'\\n'";
    case '\r': return "'\\r'";
    case '\t': return "'\\t'";
    case '\v': return "'\\v'";
    default: break;
  }
  if (c < 0x20 || c == 0x7f) {
    return std::string("'\\x") + HexDigit(c >> 4) + HexDigit(c) + "'";
  }
  if (c < 0x80) return std::string("'") + ch + "'";
  if (c < 0xa0 || c == 0xad) {
    return std::string("'\\u00") + HexDigit(c >> 4) + HexDigit(c) + "'";
  }
  // Latin-1 letters print as themselves (UTF-8 encoded).
  return std::string("'") + static_cast<char>(0xc0 | (c >> 6)) +
         static_cast<char>(0x80 | (c & 0x3f)) + "'";
}

void AppendUnique(std::vector<Flag*>& out, std::set<std::string_view>& seen, const FlagSet& set) {
  for (const auto& f : set.flags()) {
    // The first flag seen with a name wins and later ones of that name are skipped, which is how a
    // command's own flags shadow inherited ones.
    if (seen.insert(f->name()).second) out.push_back(f.get());
  }
}

void SortByName(std::vector<Flag*>& flags) {
  std::sort(flags.begin(), flags.end(),
            [](const Flag* a, const Flag* b) { return a->name() < b->name(); });
}

std::string FillVersionTemplate(const std::string& tmpl, std::string_view name,
                                const std::string& version) {
  std::string out;
  size_t i = 0;
  while (i < tmpl.size()) {
    // std::string::compare clips the length at the end of the text, so a partial placeholder near
    // the end does not match and is copied letter by letter; any other {{...}} text is copied
    // unchanged too.
    if (tmpl.compare(i, 12, "{{.Version}}") == 0) {
      out += version;
      i += 12;
    } else if (tmpl.compare(i, 9, "{{.Name}}") == 0) {
      out += name;
      i += 9;
    } else {
      out += tmpl[i++];
    }
  }
  return out;
}

}  // namespace

// --- Argument checks ---

ArgsCheck NoArgs() {
  // A word left here named no sub-command, so the message treats it as a mistyped one and may
  // suggest close names.
  return [](const Command& c, const std::vector<std::string>& args) {
    if (!args.empty()) throw Error(UnknownCommandMessage(c, args[0]));
  };
}

ArgsCheck ArbitraryArgs() {
  return [](const Command&, const std::vector<std::string>&) {};
}

ArgsCheck ExactArgs(int n) {
  return [n](const Command&, const std::vector<std::string>& args) {
    if (static_cast<int>(args.size()) != n) {
      throw Error(text::Sprintf("accepts %d arg(s), received %d", n, args.size()));
    }
  };
}

ArgsCheck MinimumNArgs(int n) {
  return [n](const Command&, const std::vector<std::string>& args) {
    if (static_cast<int>(args.size()) < n) {
      throw Error(text::Sprintf("requires at least %d arg(s), only received %d", n, args.size()));
    }
  };
}

ArgsCheck MaximumNArgs(int n) {
  return [n](const Command&, const std::vector<std::string>& args) {
    if (static_cast<int>(args.size()) > n) {
      throw Error(text::Sprintf("accepts at most %d arg(s), received %d", n, args.size()));
    }
  };
}

ArgsCheck RangeArgs(int min, int max) {
  return [min, max](const Command&, const std::vector<std::string>& args) {
    const int got = static_cast<int>(args.size());
    // Both bounds are inclusive: RangeArgs(1, 2) accepts one or two words.
    if (got < min || got > max) {
      throw Error(
          text::Sprintf("accepts between %d and %d arg(s), received %d", min, max, args.size()));
    }
  };
}

Phase FailurePhase(const Error& error) {
  // Errors not raised as CommandError are taken to come from the pre-run hook or later.
  const CommandError* e = error.As<CommandError>();
  return e != nullptr ? e->phase() : Phase::kAfterPreRun;
}

// --- Tree and names ---

Command::Command(Spec spec) : spec_(std::move(spec)) {}

Command::~Command() = default;

Command& Command::AddCommand(std::unique_ptr<Command> child) {
  // The builder runs first, so children it adds come before this one.
  Build();
  if (child.get() == this) throw Error("command can't be a child of itself");
  child->parent_ = this;
  children_.push_back(std::move(child));
  Command& added = *children_.back();
  const Settings* settings = RootSettings();
  // A child added after the tree's finisher has run gets it now, so late additions are not missed.
  if (finished_ && settings != nullptr && settings->finisher) added.Finish(settings->finisher);
  return added;
}

void Command::AddListed(const Listing& listing, std::function<void(Command& self)> build) {
  Build();
  // A null slot holds the listing's place; listed_ keeps one entry per null slot in the same
  // order, and FindChild, HelpCommand and MakeListed pair them by counting null slots.
  children_.push_back(nullptr);
  listed_.push_back({listing, std::move(build)});
}

Command& Command::MakeListedAt(size_t child_index, size_t listed_index) const {
  Command* self = const_cast<Command*>(this);
  // The listing is moved out and erased before the child is made, keeping the pairing of the
  // remaining null slots and listed_ entries.
  Listed listed = std::move(self->listed_[listed_index]);
  const bool help = listed.help;
  self->listed_.erase(self->listed_.begin() + static_cast<std::ptrdiff_t>(listed_index));
  auto child = std::make_unique<Command>(Spec{
      .use = std::string(listed.listing.use),
      .aliases = std::vector<std::string>(listed.listing.aliases.begin(),
                                          listed.listing.aliases.end()),
      .short_help = std::string(listed.listing.short_help),
      .group = std::string(listed.listing.group),
      .build = std::move(listed.build),
  });
  child->parent_ = self;
  Command& made = *child;
  self->children_[child_index] = std::move(child);
  // A help listing is only added by EnsureHelpCommand, which first creates this command's
  // settings.
  if (help) self->settings_->help_command = &made;
  const Settings* settings = RootSettings();
  if (finished_ && settings != nullptr && settings->finisher) made.Finish(settings->finisher);
  return made;
}

void Command::MakeListed() const {
  Build();
  for (size_t i = 0; i < children_.size() && !listed_.empty(); ++i) {
    // Index 0 each time: every earlier null slot has been made and its entry erased, so the first
    // remaining entry belongs to slot i.
    if (children_[i] == nullptr) MakeListedAt(i, 0);
  }
}

Command* Command::FindChild(std::string_view word) const {
  Build();
  size_t listed_index = 0;
  for (size_t i = 0; i < children_.size(); ++i) {
    const Command* child = children_[i].get();
    if (child != nullptr) {
      // A built child matches by the first word of its use text or by any alias.
      if (child->Name() == word || child->HasAlias(word)) return children_[i].get();
      continue;
    }
    const Listing& listing = listed_[listed_index].listing;
    // A listing matches the same way without being built, and only the matching one is made.
    const bool named = listing.use.substr(0, listing.use.find(' ')) == word ||
                       std::find(listing.aliases.begin(), listing.aliases.end(), word) !=
                           listing.aliases.end();
    if (named) return &MakeListedAt(i, listed_index);
    ++listed_index;
  }
  return nullptr;
}

void Command::TakeOver(std::unique_ptr<Command> whole) {
  Build();
  whole->Build();
  whole->MakeListed();
  // whole is built and its listings made first, so every child moved below is a real command;
  // whole must have no parent or settings, and this command must have no flags or children of its
  // own.
  if (whole->parent_ != nullptr || whole->settings_ != nullptr || !flags_.empty() ||
      !persistent_flags_.empty() || !children_.empty()) {
    throw Error("internal error: a command takes over only a command made on its own, and only "
                "while it has no flags or sub-commands of its own");
  }
  // Only the group stays this command's own, so it keeps its place in the parent's help.
  std::string group = std::move(spec_.group);
  spec_ = std::move(whole->spec_);
  spec_.group = std::move(group);
  flags_ = std::move(whole->flags_);
  persistent_flags_ = std::move(whole->persistent_flags_);
  help_flag_ = whole->help_flag_;
  version_flag_ = whole->version_flag_;
  for (auto& child : whole->children_) {
    child->parent_ = this;
    children_.push_back(std::move(child));
  }
  for (Group& g : whole->groups_) groups_.push_back(std::move(g));
  if (whole->persistent_pre_run_) persistent_pre_run_ = std::move(whole->persistent_pre_run_);
  // The tree's finishing touches see the command as it is now.
  const Settings* settings = RootSettings();
  if (finished_ && settings != nullptr && settings->finisher) {
    // Cleared so that Finish applies the finisher again to the command as it now stands and
    // reaches the adopted children.
    finished_ = false;
    Finish(settings->finisher);
  }
}

bool Command::RemoveCommand(const Command* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() != child) continue;
    // Settings pointers to the child are cleared, since erasing its slot destroys it.
    if (settings_ != nullptr && settings_->help_command == child) settings_->help_command = nullptr;
    if (settings_ != nullptr && settings_->complete_command == child) {
      settings_->complete_command = nullptr;
    }
    children_.erase(it);
    return true;
  }
  return false;
}

const std::vector<std::unique_ptr<Command>>& Command::Commands() const {
  // Makes every listing a child first, so callers never see a null entry.
  MakeListed();
  return children_;
}

const std::vector<Group>& Command::Groups() const {
  Build();
  return groups_;
}

const Command::Spec& Command::spec() const {
  Build();
  return spec_;
}

FlagSet& Command::Flags() {
  Build();
  return flags_;
}

FlagSet& Command::PersistentFlags() {
  Build();
  return persistent_flags_;
}

const FlagSet& Command::Flags() const {
  Build();
  return flags_;
}

const FlagSet& Command::PersistentFlags() const {
  Build();
  return persistent_flags_;
}

void Command::SetRun(RunFunc run) {
  Build();
  spec_.run = std::move(run);
}

void Command::SetArgs(ArgsCheck check) {
  Build();
  spec_.args = std::move(check);
}

void Command::SetCompleter(Completer completer) {
  Build();
  spec_.complete = std::move(completer);
}

void Command::SetPersistentPreRun(RunFunc hook) {
  Build();
  persistent_pre_run_ = std::move(hook);
}

bool Command::HasPersistentPreRun() const {
  Build();
  return static_cast<bool>(persistent_pre_run_);
}

Command::Settings& Command::GetSettings() {
  if (!settings_) settings_ = std::make_unique<Settings>();
  return *settings_;
}

void Command::SetVersion(std::string version) { GetSettings().version = std::move(version); }

const std::string& Command::Version() const {
  // A static empty string keeps the returned reference valid when no settings exist.
  static const std::string kNone;
  return settings_ ? settings_->version : kNone;
}

void Command::SetVersionTemplate(std::string text) {
  GetSettings().version_template = std::move(text);
}

void Command::SetSortCommands(bool sort) { GetSettings().sort_commands = sort; }

void Command::SetHooksRunOnCompletion(bool run) { GetSettings().hooks_on_completion = run; }

Command* Command::HelpCommand() const {
  if (settings_ == nullptr) return nullptr;
  // While the help command is still a listing, the one marked as help is made here.
  if (settings_->help_command == nullptr) {
    size_t listed_index = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
      if (children_[i] != nullptr) continue;
      if (listed_[listed_index].help) return &MakeListedAt(i, listed_index);
      ++listed_index;
    }
  }
  return settings_->help_command;
}

void Command::Build() const {
  // A command without a pending builder counts as built, so every accessor may call this cheaply.
  if (!spec_.build) return;
  // Cleared before it runs, so that the builder can use the command freely.
  Command* self = const_cast<Command*>(this);
  const auto build = std::move(self->spec_.build);
  self->spec_.build = nullptr;
  build(*self);
  const Settings* settings = RootSettings();
  // The finisher is applied when the tree has one and the parent is already finished; under an
  // unfinished parent, the parent's own Finish reaches this command later.
  if (settings != nullptr && settings->finisher && (parent_ == nullptr || parent_->finished_)) {
    self->Finish(settings->finisher);
  }
}

void Command::BuildAll() {
  MakeListed();
  // After MakeListed no slot is null, so every child can be recursed into.
  for (const auto& c : children_) c->BuildAll();
}

void Command::Finish(const std::function<void(Command&)>& fn) {
  if (!Built()) return;  // its builder will see to it
  if (!finished_) {
    // Set before fn runs, so a call back into Finish from fn does not run it twice.
    finished_ = true;
    fn(*this);
  }
  for (const auto& c : children_) {
    if (c != nullptr) c->Finish(fn);  // a listed one is finished when made
  }
}

void Command::ForEachCommand(std::function<void(Command&)> fn) {
  // Stored so that commands built or made later also get it, then applied now to every command
  // already built.
  GetSettings().finisher = std::move(fn);
  Finish(settings_->finisher);
}

std::vector<Command*> Command::SortedCommands() const {
  std::vector<Command*> out;
  // Commands() makes every listing first, so no pointer collected below is null.
  out.reserve(Commands().size());
  for (const auto& c : children_) out.push_back(c.get());
  const Settings* settings = RootSettings();
  if (settings == nullptr || settings->sort_commands) {
    // Stable, so commands with equal names keep their added order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
  }
  return out;
}

Command& Command::Root() {
  Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

const Command& Command::Root() const {
  const Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

void Command::AddGroup(Group group) { groups_.push_back(std::move(group)); }

std::string_view Command::Name() const {
  std::string_view use = spec_.use;
  // The name is the first word of the use text: "get [id]" gives "get", and a use text without a
  // blank is the name whole.
  return use.substr(0, use.find(' '));
}

bool Command::HasAlias(std::string_view name) const {
  return std::find(spec_.aliases.begin(), spec_.aliases.end(), name) != spec_.aliases.end();
}

std::string Command::CommandPath() const {
  if (parent_ == nullptr) return std::string(Name());
  // Example: "get" under "collections" under "trovik" gives "trovik collections get".
  return parent_->CommandPath() + " " + std::string(Name());
}

std::string Command::UseLine() const {
  std::string line = parent_ != nullptr ? parent_->CommandPath() + " " + spec_.use : spec_.use;
  if (spec_.disable_flag_parsing) return line;
  bool has_flags = false;
  // Hidden flags do not count, and the suffix is not added again when the use text already shows
  // it.
  for (const Flag* f : AllFlags()) has_flags = has_flags || !f->hidden();
  if (has_flags && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

std::string_view Command::CalledAs() const {
  return called_as_.empty() ? Name() : std::string_view(called_as_);
}

bool Command::IsAvailableCommand() const {
  if (spec_.hidden) return false;
  // The help command is reachable by name but not counted as an available command.
  if (parent_ != nullptr && parent_->HelpCommand() == this) return false;
  if (!Built()) return true;  // listed without building it
  return Runnable() || HasAvailableSubCommands();
}

bool Command::HasAvailableSubCommands() const {
  const auto& children = Commands();
  return std::any_of(children.begin(), children.end(),
                     [](const auto& c) { return c->IsAvailableCommand(); });
}

// --- Flags ---

Flag* Command::LookupFlag(std::string_view name) const {
  if (Flag* f = Flags().Lookup(name)) return f;
  // Persistent flags are searched from this command up to the root, so the nearest declaration
  // wins.
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (Flag* f = c->PersistentFlags().Lookup(name)) return f;
  }
  return nullptr;
}

Flag* Command::LookupShortFlag(char letter) const {
  if (Flag* f = Flags().LookupShort(letter)) return f;
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (Flag* f = c->PersistentFlags().LookupShort(letter)) return f;
  }
  return nullptr;
}

bool Command::Changed(std::string_view name) const {
  const Flag* f = LookupFlag(name);
  return f != nullptr && f->changed();
}

std::vector<Flag*> Command::AllFlags() const {
  Build();
  std::vector<Flag*> out;
  std::set<std::string_view> seen;
  // Own local flags first, then persistent ones from here to the root; names already seen are
  // skipped, and the result is sorted by name.
  AppendUnique(out, seen, flags_);
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    AppendUnique(out, seen, c->persistent_flags_);
  }
  SortByName(out);
  return out;
}

std::vector<Flag*> Command::LocalFlags() const {
  Build();
  std::vector<Flag*> out;
  std::set<std::string_view> seen;
  AppendUnique(out, seen, flags_);
  AppendUnique(out, seen, persistent_flags_);
  SortByName(out);
  return out;
}

std::vector<Flag*> Command::InheritedFlags() const {
  Build();
  std::vector<Flag*> out;
  std::set<std::string_view> seen;
  // Names declared on this command shadow the ancestors' persistent flags and are left out.
  for (const auto& f : flags_.flags()) seen.insert(f->name());
  for (const auto& f : persistent_flags_.flags()) seen.insert(f->name());
  for (const Command* c = parent_; c != nullptr; c = c->parent_) {
    AppendUnique(out, seen, c->persistent_flags_);
  }
  SortByName(out);
  return out;
}

bool Command::IsLocalNonPersistent(const Flag& flag) const {
  // Compares pointers, so a same-named flag of an ancestor does not count.
  return flags_.Lookup(flag.name()) == &flag && persistent_flags_.Lookup(flag.name()) == nullptr;
}

void Command::VisitChanged(const std::function<void(const Flag&)>& fn) const {
  for (const Flag* f : AllFlags()) {
    if (f->changed()) fn(*f);
  }
}

void Command::SetFlag(std::string_view name, std::string_view value) {
  Flag* f = LookupFlag(name);
  if (f == nullptr) throw Error("no such flag -" + std::string(name));
  f->Set(value);
  // Recorded in the root's settings so the next Execute resets this command's flags to their
  // defaults.
  Root().GetSettings().parsed.push_back(this);
}

bool Command::RegisterFlagCompletion(std::string_view name, Completer completer) {
  Flag* f = LookupFlag(name);
  // A flag that already has a completer keeps it; false also reports an unknown name.
  if (f == nullptr || f->completer()) return false;
  f->Complete(std::move(completer));
  return true;
}

void Command::EnsureDefaultFlags() {
  Build();
  // An unnamed command reads as "this command" in the flags' help text.
  const std::string name = Name().empty() ? "this command" : std::string(Name());
  // Added only when no flag named help is visible here, ancestors' persistent ones included; -h is
  // given only when that letter is free.
  if (help_flag_ == nullptr && LookupFlag("help") == nullptr) {
    Flag& f = flags_.Bool("help", nullptr, false, "help for " + name);
    if (LookupShortFlag('h') == nullptr) f.Short('h');
    help_flag_ = &f;
  }
  // Version() reads this command's own settings, so --version appears only on a command whose
  // settings hold a version.
  if (!Version().empty() && version_flag_ == nullptr && LookupFlag("version") == nullptr) {
    Flag& f = flags_.Bool("version", nullptr, false, "version for " + name);
    if (LookupShortFlag('v') == nullptr) f.Short('v');
    version_flag_ = &f;
  }
}

void Command::ResetFlagsOfPath() {
  Build();
  for (const auto& f : flags_.flags()) f->Reset();
  for (Command* c = this; c != nullptr; c = c->parent_) {
    for (const auto& f : c->persistent_flags_.flags()) f->Reset();
  }
}

// --- Finding and parsing ---

Command& Command::Find(const std::vector<std::string>& args, std::vector<std::string>* rest) {
  Command* c = this;
  std::vector<std::string> inner = args;
  while (true) {
    c->EnsureDefaultFlags();  // so that --help and -h are known while finding
    const std::vector<std::string_view> words = StripFlags(*c, inner);
    if (words.empty()) break;
    const std::string next(words[0]);
    // Only the first non-flag word is tried at each level; a word naming no child stops the
    // descent and stays in rest as a positional word.
    Command* sub = c->FindChild(next);
    if (sub == nullptr) break;
    // Keeps the word actually typed, which may be an alias.
    sub->called_as_ = next;
    // Removes that word but keeps flags and their values in place for the deeper command to parse.
    inner = ArgsMinusFirst(*c, inner, next);
    c = sub;
  }
  // A root without an argument check still refuses words that name no sub-command.
  if (!c->spec().args && c->HasSubCommands() && c->parent_ == nullptr) {
    const std::vector<std::string_view> words = StripFlags(*c, inner);
    if (!words.empty()) {
      throw CommandError(UnknownCommandMessage(*c, words[0]), Phase::kBeforePreRun);
    }
  }
  *rest = std::move(inner);
  return *c;
}

std::vector<std::string> Command::ParseFlags(const std::vector<std::string>& args, int* dash_at,
                                             std::vector<std::string>* words_before_failure) {
  std::vector<std::string> positional;
  // Saves the positional words met so far, for Run to test against the argument check.
  const auto fail = [&](std::string message) -> CommandError {
    if (words_before_failure != nullptr) *words_before_failure = positional;
    return CommandError(std::move(message), Phase::kBeforePreRun);
  };
  const auto set = [&](Flag& f, std::string_view value) {
    // A value the flag refuses fails before anything is stored.
    std::string problem = f.Check(value);
    if (!problem.empty()) throw fail(std::move(problem));
    f.Set(value);
  };
  if (dash_at != nullptr) *dash_at = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    // A lone "-" or any word not starting with a dash is positional, so flags may also follow
    // positional words.
    if (s.size() < 2 || s[0] != '-') {
      positional.push_back(s);
      continue;
    }
    if (s[1] == '-') {
      if (s.size() == 2) {  // "--" ends the flags
        // dash_at records how many positional words came before "--"; it stays -1 when there was
        // none.
        if (dash_at != nullptr) *dash_at = static_cast<int>(positional.size());
        positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
        break;
      }
      const std::string_view body = std::string_view(s).substr(2);
      // Example: "---x" and "--=x" are refused here.
      if (body[0] == '-' || body[0] == '=') throw fail("bad flag syntax: " + s);
      const size_t eq = body.find('=');
      const std::string_view name = body.substr(0, eq);
      Flag* f = LookupFlag(name);
      if (f == nullptr) throw fail("unknown flag: --" + std::string(name));
      if (eq != std::string_view::npos) {
        set(*f, body.substr(eq + 1));
      } else if (!f->TakesValue()) {
        set(*f, "true");
      } else if (i + 1 < args.size()) {
        set(*f, args[++i]);  // the next word, even when it starts with "-"
      } else {
        throw fail("flag needs an argument: " + s);
      }
      continue;
    }
    // Grouped short flags: "-ab" sets bool flags a and b, while for a value-taking n, "-n5" and
    // "-n=5" give it 5 and "-n 5" takes the next word.
    std::string_view shorts = std::string_view(s).substr(1);
    while (!shorts.empty()) {
      const char letter = shorts[0];
      Flag* f = LookupShortFlag(letter);
      if (f == nullptr) {
        throw fail("unknown shorthand flag: " + QuoteChar(letter) + " in -" + std::string(shorts));
      }
      // A bare "-n=" is too short for this branch, so a value-taking n gets the value "=" from the
      // branch below.
      if (shorts.size() > 2 && shorts[1] == '=') {
        set(*f, shorts.substr(2));
        shorts = {};
      } else if (!f->TakesValue()) {
        set(*f, "true");
        // Only a flag that takes no value lets the loop go on to the next letter.
        shorts.remove_prefix(1);
      } else if (shorts.size() > 1) {
        set(*f, shorts.substr(1));
        shorts = {};
      } else if (i + 1 < args.size()) {
        set(*f, args[++i]);
        shorts = {};
      } else {
        throw fail("flag needs an argument: " + QuoteChar(letter) + " in -" + std::string(shorts));
      }
    }
  }
  return positional;
}

// --- Running ---

Output& Command::Out() const {
  const Settings* settings = RootSettings();
  // Outside Execute the streams are null, so output goes to Discard.
  return settings != nullptr && settings->out != nullptr ? *settings->out : Discard();
}

Output& Command::Err() const {
  const Settings* settings = RootSettings();
  return settings != nullptr && settings->err != nullptr ? *settings->err : Discard();
}

void Command::SetHelpCommandGroup(std::string id) {
  Settings& settings = GetSettings();
  settings.help_group = std::move(id);
  // Both a made help command and a still-listed one take the new group.
  if (settings.help_command != nullptr) settings.help_command->spec_.group = settings.help_group;
  for (Listed& listed : listed_) {
    if (listed.help) listed.listing.group = settings.help_group;  // the listing views the text
  }
}

void Command::EnsureHelpCommand() {
  Settings& settings = GetSettings();
  const bool listed = std::any_of(listed_.begin(), listed_.end(),
                                  [](const Listed& l) { return l.help; });
  // No help command is added for a tree without sub-commands, and none is added twice.
  if (settings.help_command != nullptr || listed || !HasSubCommands()) return;
  // Listed: only runs that list the sub-commands or name "help" make it.
  AddListed({.use = "help [command]",
             .short_help = "Help about any command",
             .group = settings.help_group},
            [](Command& help) {
              help.spec_.long_help =
                  "Help provides help for any command in the application.\nSimply type " +
                  std::string(help.Root().Name()) + " help [path to command] for full details.";
              help.spec_.run = internal::RunHelpCommand;
              help.spec_.complete = internal::CompleteHelpCommand;
            });
  // The marker lets HelpCommand and SetHelpCommandGroup find this listing among the others.
  listed_.back().help = true;
}

bool Command::RunningCompletion() const {
  const Settings* settings = RootSettings();
  return settings != nullptr && settings->complete_command == this;
}

Command& Command::Execute(const std::vector<std::string>& args, Output& out, Output& err) {
  // Always runs from the root, so a call on a sub-command still parses the whole path.
  if (parent_ != nullptr) return Root().Execute(args, out, err);

  Settings& settings = GetSettings();
  // Flags given in an earlier run on this tree start from their defaults again.
  for (Command* c : settings.parsed) c->ResetFlagsOfPath();
  settings.parsed.clear();

  struct Streams {
    Settings& settings;
    // Clears the streams when Execute returns or throws, so no pointer to the caller's streams
    // outlives the call.
    ~Streams() { settings.out = settings.err = nullptr; }
  } streams{settings};
  settings.out = &out;
  settings.err = &err;

  EnsureHelpCommand();

  // The completion request command is in the tree only while it is the one asked for.
  if (settings.complete_command == nullptr) {
    auto complete = internal::MakeCompleteCommand();
    complete->finished_ = true;  // the layer's own; the tree's finishing touch is not for it
    // Added only for the search; it is removed again below unless it is the command chosen.
    settings.complete_command = &AddCommand(std::move(complete));
  }
  std::vector<std::string> rest;
  Command* chosen = nullptr;
  try {
    chosen = &Find(args, &rest);
  } catch (...) {
    // Removed on a failed search too, before the error goes on.
    RemoveCommand(settings.complete_command);
    throw;
  }
  if (chosen != settings.complete_command) RemoveCommand(settings.complete_command);
  chosen->Run(rest);
  return *chosen;
}

void Command::CheckArgs(const std::vector<std::string>& positional) const {
  if (!spec_.args) return;
  try {
    // Plain Errors from a check become CommandErrors of the before-pre-run phase, while
    // CommandErrors keep their own phase.
    spec_.args(*this, positional);
  } catch (const CommandError&) {
    throw;
  } catch (const Error& e) {
    throw CommandError(e.message(), Phase::kBeforePreRun);
  }
}

bool Command::PassesWithoutWords() const {
  try {
    // Called only where spec_.args is set; any Error counts as a refusal.
    spec_.args(*this, {});
    return true;
  } catch (const Error&) {
    return false;
  }
}

void Command::Run(const std::vector<std::string>& args) {
  Settings& root_settings = Root().GetSettings();
  EnsureDefaultFlags();
  std::vector<std::string> positional;
  if (spec_.disable_flag_parsing) {
    positional = args;
  } else {
    // Recorded before parsing, so flags set before a parse failure are still reset next time.
    root_settings.parsed.push_back(this);
    std::vector<std::string> words;
    try {
      positional = ParseFlags(args, nullptr, &words);
    } catch (const CommandError&) {
      // A group given a word that names none of its sub-commands, then flags of the
      // sub-command meant: the word is the mistake, not the flags. So when the check passes
      // without words but refuses those met before the failing flag, its error comes first.
      if (HasSubCommands() && !words.empty() && spec_.args && PassesWithoutWords()) {
        // Example: for "collections lst --name x" with --name unknown to collections, words is
        // {"lst"}; a NoArgs check passes with no words but refuses "lst", so "unknown command" is
        // thrown instead of the flag error.
        CheckArgs(words);
      }
      throw;
    }
  }

  // Help and version are handled right after parsing: no argument check, hook or required-flag
  // check applies to them.
  if (help_flag_ != nullptr && help_flag_->GetBool()) {
    PrintHelp();
    return;
  }
  if (version_flag_ != nullptr && version_flag_->GetBool()) {
    // settings_ exists here, since the version flag is only added where Version() found a version
    // in this command's settings.
    const std::string& tmpl = settings_->version_template.empty()
                                  ? std::string("{{.Name}} version {{.Version}}\n")
                                  : settings_->version_template;
    Out().Write(FillVersionTemplate(tmpl, Name(), settings_->version));
    return;
  }
  // A command without a run function shows its help instead of failing.
  if (!Runnable()) {
    PrintHelp();
    return;
  }

  CheckArgs(positional);

  // During a completion request the hooks run only when the root allows it.
  if (!RunningCompletion() || root_settings.hooks_on_completion) {
    // Only the nearest command on the path that has a hook runs it, passing the chosen command;
    // hooks further up are skipped.
    for (Command* c = this; c != nullptr; c = c->parent_) {
      if (c->persistent_pre_run_) {
        c->persistent_pre_run_(*this, positional);
        break;
      }
    }
  }

  if (!spec_.disable_flag_parsing) {
    std::string missing;
    // Checked after the hook, hence the kAfterPreRun phase; two missing flags a and b read:
    // required flag(s) "a", "b" not set.
    for (const Flag* f : AllFlags()) {
      if (!f->required() || f->changed()) continue;
      if (!missing.empty()) missing += "\", \"";
      missing += f->name();
    }
    if (!missing.empty()) {
      throw CommandError("required flag(s) \"" + missing + "\" not set", Phase::kAfterPreRun);
    }
  }

  spec_.run(*this, positional);
}

// --- Checking a tree ---

namespace {

void ValidateCommand(const Command& c, std::vector<std::string>& problems) {
  const std::string path = c.CommandPath();
  std::set<std::string_view> names;
  // Names and aliases share one set, so an alias equal to another child's name is reported too.
  for (const auto& child : c.Commands()) {
    if (!names.insert(child->Name()).second) {
      problems.push_back("command \"" + path + "\" has two sub-commands named \"" +
                         std::string(child->Name()) + "\"");
    }
    for (const std::string& alias : child->Aliases()) {
      if (!names.insert(alias).second) {
        problems.push_back("command \"" + path + "\" has two sub-commands named \"" + alias +
                           "\"");
      }
    }
    // A child's group id must be one of this command's groups.
    if (!child->GroupID().empty() &&
        std::none_of(c.Groups().begin(), c.Groups().end(),
                     [&](const Group& g) { return g.id == child->GroupID(); })) {
      problems.push_back("group id \"" + child->GroupID() + "\" is not defined for subcommand \"" +
                         child->CommandPath() + "\"");
    }
  }
  for (const auto& f : c.Flags().flags()) {
    if (c.PersistentFlags().Lookup(f->name()) != nullptr) {
      problems.push_back("flag --" + f->name() + " of \"" + path +
                         "\" is declared both local and persistent");
    }
  }
  std::set<char> letters;
  // AllFlags includes inherited persistent flags, so a local letter that clashes with an
  // ancestor's is reported.
  for (const Flag* f : c.AllFlags()) {
    if (f->shorthand() != 0 && !letters.insert(f->shorthand()).second) {
      problems.push_back("short flag -" + std::string(1, f->shorthand()) + " is used twice on \"" +
                         path + "\"");
    }
  }
  // Problems are collected rather than thrown, so one run reports every command of the tree.
  for (const auto& child : c.Commands()) ValidateCommand(*child, problems);
}

}  // namespace

void ValidateTree(Command& root) {
  // Builds every command and makes every listing first, so deferred sub-commands are checked too.
  internal::Access::BuildAll(root);
  std::vector<std::string> problems;
  ValidateCommand(root, problems);
  if (problems.empty()) return;
  std::string message = "invalid command tree:";
  for (const std::string& p : problems) message += "\n  " + p;
  throw Error(message);
}

}  // namespace trovik::cmdline
