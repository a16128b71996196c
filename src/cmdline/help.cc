// Help output of commands and the root's "help [command]" command.
#include <algorithm>

#include "cmdline/command.h"
#include "cmdline/internal.h"
#include "text/format.h"

namespace trovik::cmdline {
namespace {

// The name column of the sub-command list is at least this wide, so short names line up at one
// place. For example, "get" and "list" are both padded to 11, and a 14-letter name widens the
// column to 14.
constexpr size_t kMinPadding = 11;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string TrimRight(std::string s) {
  while (!s.empty() && IsSpace(s.back())) s.pop_back();
  return s;
}

std::string RightPad(std::string_view s, size_t width) {
  std::string out(s);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Decides whether help leaves out "(default ...)": a default equal to its kind's zero text is not
// shown. Every list kind compares against "[]". An int default of 20 prints "(default 20)", while
// 0 prints nothing.
bool IsZeroDefault(const Flag& f, const std::string& text) {
  switch (f.kind()) {
    case FlagKind::kBool: return text == "false";
    case FlagKind::kInt:
    case FlagKind::kFloat: return text == "0";
    case FlagKind::kString: return text.empty();
    default: return text == "[]";
  }
}

// Width of the name column of a command's sub-command list.
size_t NamePadding(const Command& parent) {
  size_t width = kMinPadding;
  for (const auto& c : parent.Commands()) width = std::max(width, c->Name().size());
  return width;
}

size_t PathPadding(const Command& parent) {
  size_t width = kMinPadding;
  for (const auto& c : parent.Commands()) width = std::max(width, c->CommandPath().size());
  return width;
}

// A built, visible command that does not run, whose sub-commands are all such topics too. With no
// sub-commands, all_of is vacuously true, so a non-runnable leaf counts as a topic.
bool IsAdditionalHelpTopic(const Command& c) {
  if (!internal::Access::Built(c) || c.Hidden() || c.Runnable()) return false;
  return std::all_of(c.Commands().begin(), c.Commands().end(),
                     [](const auto& sub) { return IsAdditionalHelpTopic(*sub); });
}

bool AnyVisible(const std::vector<Flag*>& flags) {
  return std::any_of(flags.begin(), flags.end(), [](const Flag* f) { return !f->hidden(); });
}

// Words as Go's %#q prints a list of texts: [`a` `b`].
std::string QuotedList(const std::vector<std::string>& words) {
  // A word goes in back quotes unless it holds a back quote, a control byte or a non-ASCII byte,
  // in which case text::Quote renders it. So {"foo", "a`b"} gives [`foo` followed by the quoted
  // form of a`b].
  std::string s = "[";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) s += ' ';
    const std::string& w = words[i];
    const bool plain = std::none_of(w.begin(), w.end(), [](char c) {
      const unsigned char u = static_cast<unsigned char>(c);
      return c == '`' || u < 0x20 || u >= 0x7f;
    });
    s += plain ? "`" + w + "`" : text::Quote(w);
  }
  return s + "]";
}

}  // namespace

namespace internal {

// Works in two passes: the first builds each visible head and finds the widest, and the second
// pads every head to widest + 3. With heads "  -r, --raw" (11) and "      --lang code" (17), usage
// starts at column 20 and --raw gets 17 - 11 + 3 = 9 spaces.
std::string FlagUsages(const std::vector<Flag*>& flags) {
  struct Line {
    std::string head;
    std::string usage;
  };
  std::vector<Line> lines;
  size_t widest = 0;
  for (const Flag* f : flags) {
    if (f->hidden()) continue;
    Line line;
    if (f->shorthand() != 0) {
      line.head = std::string("  -") + f->shorthand() + ", --" + f->name();
    } else {
      line.head = "      --" + f->name();
    }
    const std::string value_name = f->ValueName();
    if (!value_name.empty()) line.head += " " + value_name;
    widest = std::max(widest, line.head.size());
    line.usage = f->UsageWithoutQuotes();
    const std::string def = f->DefaultText();
    if (!IsZeroDefault(*f, def)) {
      // Only text defaults are quoted, giving (default "en"); numbers and lists print bare, as in
      // (default [a,b]).
      line.usage += f->kind() == FlagKind::kString ? " (default " + text::Quote(def) + ")"
                                                   : " (default " + def + ")";
    }
    lines.push_back(std::move(line));
  }
  // The usage column starts three spaces after the widest head; continuation lines of a
  // multi-line usage are indented to it.
  const std::string indent(widest + 3, ' ');
  std::string out;
  for (const Line& line : lines) {
    out += line.head;
    out.append(widest - line.head.size() + 3, ' ');
    // Copying character by character lets every newline be followed by the indent, so the later
    // lines of a usage start under its first.
    for (char c : line.usage) {
      out += c;
      if (c == '\n') out += indent;
    }
    out += '\n';
  }
  return out;
}

void RunHelpCommand(Command& help, const std::vector<std::string>& args) {
  Command& root = help.Root();
  std::vector<std::string> rest;
  Command* target = nullptr;
  try {
    // Find walks as far as the words name commands and puts the words it could not match into
    // rest.
    target = &internal::Access::Find(root, args, &rest);
  } catch (const CommandError&) {
    target = nullptr;  // a word that names no command
  }
  // A word left over where a sub-command's name belongs names no topic (words after a leaf
  // are its arguments: `help collections get 42` is the help of get). The usage shown is that
  // of the command the known words lead to, which lists the topics there are. A diagnostic,
  // so on the error stream; the run still succeeds, as help does.
  if (target == nullptr || (!rest.empty() && target->HasSubCommands())) {
    Command& nearest = target != nullptr ? *target : root;
    help.Err().Write("Unknown help topic " + QuotedList(args) + "\n" + nearest.UsageText());
    return;
  }
  target->PrintHelp();
}

Completions CompleteHelpCommand(Command& help, const std::vector<std::string>& args,
                                std::string_view to_complete) {
  Completions out;
  out.directive = kDirectiveNoFileComp;
  std::vector<std::string> rest;
  Command* target = nullptr;
  try {
    target = &internal::Access::Find(help.Root(), args, &rest);
  } catch (const CommandError&) {
    // An unknown word offers nothing; the directive still stops the shell from falling back to
    // file names.
    return out;
  }
  for (Command* sub : target->SortedCommands()) {
    if (!internal::Access::Listed(*sub)) continue;
    // When to_complete is longer than the name, substr returns the whole name, which cannot equal
    // it, so the name is skipped. Each candidate is "name<TAB>short", which gives the shell a
    // description.
    if (sub->Name().substr(0, to_complete.size()) != to_complete) continue;
    out.candidates.push_back(std::string(sub->Name()) + "\t" + sub->Short());
  }
  return out;
}

}  // namespace internal

std::string Command::HelpText() {
  // Called before anything reads the flag lists, so flags the layer adds itself are already in
  // place.
  EnsureDefaultFlags();
  std::string out;
  const Spec& spec = this->spec();
  const std::string& top = !spec.long_help.empty() ? spec.long_help : spec.short_help;
  if (!top.empty()) out += TrimRight(top) + "\n\n";
  // A command that neither runs nor has sub-commands, i.e. a help topic, prints only its text.
  if (Runnable() || HasSubCommands()) out += UsageText();
  return out;
}

std::string Command::UsageText() {
  EnsureDefaultFlags();
  // Computed once; it controls the "[command]" usage line, the command sections and the closing
  // hint.
  const bool has_subcommands = HasAvailableSubCommands();
  std::string out = "Usage:";
  if (Runnable()) out += "\n  " + UseLine();
  if (has_subcommands) out += "\n  " + CommandPath() + " [command]";
  if (!spec_.aliases.empty()) {
    out += "\n\nAliases:\n  " + std::string(Name());
    for (const std::string& alias : spec_.aliases) out += ", " + alias;
  }
  if (!spec_.example.empty()) out += "\n\nExamples:\n" + spec_.example;

  if (has_subcommands) {
    const std::vector<Command*> commands = SortedCommands();
    const size_t padding = NamePadding(*this);
    // Lists available commands, plus any sub-command named "help" even when it is not available.
    const auto listed = [](const Command* c) { return c->IsAvailableCommand() || c->Name() == "help"; };
    const auto line = [&](const Command* c) {
      return "\n  " + RightPad(c->Name(), padding) + " " + c->Short();
    };
    // Without groups there is one "Available Commands" section. With groups there is one section
    // per group, in Groups() order, followed by "Additional Commands" for listed commands with no
    // group ID.
    if (Groups().empty()) {
      out += "\n\nAvailable Commands:";
      for (const Command* c : commands) {
        if (listed(c)) out += line(c);
      }
    } else {
      for (const Group& group : Groups()) {
        out += "\n\n" + group.title;
        for (const Command* c : commands) {
          if (c->GroupID() == group.id && listed(c)) out += line(c);
        }
      }
      // True when every listed command has a group ID; the "Additional Commands" heading is then
      // left out rather than shown empty.
      const bool all_grouped = std::none_of(commands.begin(), commands.end(), [&](const Command* c) {
        return internal::Access::Listed(*c) && c->GroupID().empty();
      });
      if (!all_grouped) {
        out += "\n\nAdditional Commands:";
        for (const Command* c : commands) {
          if (c->GroupID().empty() && listed(c)) out += line(c);
        }
      }
    }
  }

  const std::vector<Flag*> local = LocalFlags();
  // A section appears only when at least one of its flags is visible. TrimRight drops the last
  // newline of FlagUsages so that the sections join with blank lines.
  if (AnyVisible(local)) out += "\n\nFlags:\n" + TrimRight(internal::FlagUsages(local));
  const std::vector<Flag*> inherited = InheritedFlags();
  if (AnyVisible(inherited)) out += "\n\nGlobal Flags:\n" + TrimRight(internal::FlagUsages(inherited));

  std::vector<Command*> topics;
  for (Command* c : SortedCommands()) {
    if (IsAdditionalHelpTopic(*c)) topics.push_back(c);
  }
  if (!topics.empty()) {
    out += "\n\nAdditional help topics:";
    // Topics are listed by full command path, so the column is as wide as the longest path, with a
    // minimum of 11.
    const size_t padding = PathPadding(*this);
    for (const Command* c : topics) out += "\n  " + RightPad(c->CommandPath(), padding) + " " + c->Short();
  }

  if (has_subcommands) {
    out += "\n\nUse \"" + CommandPath() + " [command] --help\" for more information about a command.";
  }
  // Each block above begins with its own line breaks, so the text ends with the single newline
  // added here.
  return out + "\n";
}

}  // namespace trovik::cmdline
