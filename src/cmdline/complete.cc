// The completion request command: works out the candidates for a partial command line.
#include "cmdline/complete.h"

#include <cstdlib>

#include "cmdline/command.h"
#include "cmdline/internal.h"
#include "text/ascii.h"
#include "text/format.h"

namespace trovik::cmdline {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool HasEqualSign(std::string_view s) { return s.find('=') != std::string_view::npos; }

// A flag word with a complete name: "--name..." or "-x...".
bool IsFlagWord(std::string_view s) {
  return (s.size() >= 3 && s.substr(0, 2) == "--") || (s.size() >= 2 && s[0] == '-' && s[1] != '-');
}

// A flag word that repeats, which stays on offer after it was given.
bool Repeatable(const Flag& f) {
  return f.kind() == FlagKind::kStringSlice || f.kind() == FlagKind::kStringArray ||
         f.kind() == FlagKind::kIntSlice;
}

// "[a b c]", as the failure messages of a request show words.
std::string WordList(const std::vector<std::string>& words) {
  std::string s = "[";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) s += ' ';
    s += words[i];
  }
  return s + "]";
}

void FlagNameCandidates(const Flag& f, std::string_view to_complete,
                        std::vector<std::string>& out) {
  if (f.hidden()) return;
  const std::string long_name = "--" + f.name();
  if (StartsWith(long_name, to_complete)) out.push_back(long_name + "\t" + f.usage());
  if (f.shorthand() != 0) {
    const std::string short_name = std::string("-") + f.shorthand();
    if (StartsWith(short_name, to_complete)) out.push_back(short_name + "\t" + f.usage());
  }
}

std::vector<std::string> RequiredFlagCandidates(const Command& c, std::string_view to_complete) {
  std::vector<std::string> out;
  for (const std::vector<Flag*>& flags : {c.InheritedFlags(), c.LocalFlags()}) {
    for (const Flag* f : flags) {
      if (f->required() && !f->changed()) FlagNameCandidates(*f, to_complete, out);
    }
  }
  return out;
}

struct Result {
  Completions completions;
  std::string error;  // written to standard error; the request still answers
};

// Which flag's value the last word is, if any; cuts the flag word out of the arguments.
struct FlagTarget {
  Flag* flag = nullptr;
  std::string error;
};

FlagTarget FindFlagTarget(Command& c, std::vector<std::string>& args, std::string& to_complete) {
  if (c.spec().disable_flag_parsing) return {};
  std::string name;
  bool with_equal = false;
  std::vector<std::string> trimmed = args;
  const std::string original = to_complete;
  if (!to_complete.empty() && to_complete[0] == '-') {
    const size_t eq = to_complete.find('=');
    if (eq == std::string::npos) return {};  // completing a flag name
    name = StartsWith(to_complete, "--") ? to_complete.substr(2, eq - 2)
                                         : to_complete.substr(eq - 1, 1);
    to_complete = to_complete.substr(eq + 1);
    with_equal = true;
  }
  if (name.empty() && !args.empty()) {
    const std::string& prev = args.back();
    if (IsFlagWord(prev) && !HasEqualSign(prev)) {
      name = StartsWith(prev, "--") ? prev.substr(2) : prev.substr(prev.size() - 1);
      trimmed.pop_back();
    }
  }
  if (name.empty()) return {};
  Flag* flag = name.size() == 1 ? c.LookupShortFlag(name[0]) : c.LookupFlag(name);
  if (flag == nullptr) {
    to_complete = original;
    return {nullptr, "Subcommand '" + std::string(c.Name()) + "' does not support flag '" + name + "'"};
  }
  if (!with_equal && !flag->TakesValue()) return {};  // a bool flag: the word is an argument
  args = std::move(trimmed);
  return {flag, ""};
}

// Appends a candidate as the shell gets it: only the first line of its description, and no
// surrounding blanks (a bare trailing tab would make zsh show an empty description).
void AppendLine(std::string& lines, std::string_view candidate) {
  lines += text::TrimSpace(candidate.substr(0, candidate.find('\n')));
  lines += '\n';
}

Result Complete(Command& request, const std::vector<std::string>& words) {
  Result result;
  std::string to_complete = words.back();
  std::vector<std::string> trimmed(words.begin(), words.end() - 1);

  Command& root = request.Root();
  std::vector<std::string> args;
  Command* c = nullptr;
  try {
    c = &internal::Access::Find(root, trimmed, &args);
  } catch (const CommandError&) {
    result.error = "unable to find a command for arguments: " + WordList(trimmed);
    return result;
  }
  internal::Access::EnsureDefaultFlags(*c);

  const FlagTarget target = FindFlagTarget(*c, args, to_complete);

  // After "--" every word is an argument, so no flag names or flag values are offered.
  bool flag_completion = true;
  std::vector<std::string> positional = args;
  if (!c->spec().disable_flag_parsing) {
    int dash_at = -1;
    try {
      positional = internal::Access::ParseFlags(*c, args, &dash_at);
    } catch (const CommandError& e) {
      result.error = "Error while parsing flags from args " + WordList(args) + ": " + e.message();
      return result;
    }
    if (dash_at >= 0) flag_completion = false;
  }
  if (!target.error.empty() && flag_completion) {
    result.error = target.error;
    return result;
  }
  Flag* flag = target.flag;

  // With --help or --version given there is nothing more to type.
  Flag* help = c->LookupFlag("help");
  Flag* version = c->Version().empty() ? nullptr : c->LookupFlag("version");
  if ((help != nullptr && help->changed()) || (version != nullptr && version->changed())) {
    result.completions.directive = kDirectiveNoFileComp;
    return result;
  }

  std::vector<std::string>& candidates = result.completions.candidates;
  Directive directive = kDirectiveDefault;

  if (flag == nullptr && !to_complete.empty() && to_complete[0] == '-' && !HasEqualSign(to_complete) &&
      flag_completion) {
    candidates = RequiredFlagCandidates(*c, to_complete);
    if (candidates.empty()) {
      for (const std::vector<Flag*>& flags : {c->InheritedFlags(), c->LocalFlags()}) {
        for (const Flag* f : flags) {
          if (!f->changed() || Repeatable(*f)) FlagNameCandidates(*f, to_complete, candidates);
        }
      }
    }
    directive = kDirectiveNoFileComp;
    if (candidates.size() == 1 && !candidates[0].empty() && candidates[0].back() == '=') {
      directive = kDirectiveNoSpace;
    }
    if (!c->spec().disable_flag_parsing) {
      result.completions.directive = directive;
      return result;
    }
  } else if (flag == nullptr) {
    // A local flag already given means the words are this command's, not a sub-command's.
    bool local_flag_given = false;
    for (const Flag* f : c->LocalFlags()) {
      local_flag_given = local_flag_given || (f->changed() && internal::Access::IsLocalNonPersistent(*c, *f));
    }
    if (positional.empty() && !local_flag_given) {
      for (Command* sub : c->SortedCommands()) {
        if (!internal::Access::Listed(*sub)) continue;
        if (StartsWith(sub->Name(), to_complete)) {
          candidates.push_back(std::string(sub->Name()) + "\t" + sub->Short());
        }
        directive = kDirectiveNoFileComp;
      }
    }
    for (std::string& s : RequiredFlagCandidates(*c, to_complete)) candidates.push_back(std::move(s));
  }

  const Completer* completer =
      flag != nullptr && flag_completion ? &flag->completer() : &c->completer();
  if (*completer) {
    Completions more = (*completer)(*c, positional, to_complete);
    if (!more.lines.empty()) {
      // The completer's lines come after what is already offered.
      // Usually nothing is: the lines are then taken over, not copied (with the room their
      // maker reserved, which the directive line fits into).
      for (const std::string& s : candidates) AppendLine(result.completions.lines, s);
      candidates.clear();
      if (result.completions.lines.empty()) {
        result.completions.lines = std::move(more.lines);
      } else {
        result.completions.lines += more.lines;
      }
    }
    for (std::string& s : more.candidates) candidates.push_back(std::move(s));
    directive = more.directive;
  }
  result.completions.directive = directive;
  return result;
}

// Candidate lines with the descriptions (from the first tab to the line's end) cut off.
std::string WithoutDescriptions(std::string_view lines) {
  std::string out;
  out.reserve(lines.size());
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    out += text::TrimSpace(line.substr(0, line.find('\t')));
    out += '\n';
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 1);
  }
  return out;
}

// Whether descriptions were turned off through <ROOT>_COMPLETION_DESCRIPTIONS=false.
bool DescriptionsOffByEnvironment(const Command& root) {
  std::string name;
  for (char ch : root.Name()) {
    const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    name += alnum ? text::AsciiUpper(ch) : '_';
  }
  name += "_COMPLETION_DESCRIPTIONS";
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return false;
  const std::string_view v = value;
  return v == "0" || v == "f" || v == "F" || v == "false" || v == "FALSE" || v == "False";
}

void RunComplete(Command& request, const std::vector<std::string>& args) {
  Result result;
  try {
    result = Complete(request, args);
  } catch (const std::exception& e) {
    // A completer that fails offers nothing; the shell is told so.
    result.error = e.what();
    result.completions = {{}, kDirectiveError};
  }
  Output& out = request.Out();
  Output& err = request.Err();
  if (!result.error.empty()) err.Write("[Error] " + result.error + "\n");

  const bool descriptions =
      request.CalledAs() != kCompleteNoDescCommand && !DescriptionsOffByEnvironment(request.Root());
  // Written at once: a TAB may offer thousands of candidates.
  std::string lines = std::move(result.completions.lines);
  for (const std::string& candidate : result.completions.candidates) AppendLine(lines, candidate);
  if (!descriptions) lines = WithoutDescriptions(lines);
  lines += ':';
  lines += std::to_string(result.completions.directive);
  lines += '\n';
  out.Write(lines);
  err.Write("Completion ended with directive: " + DirectiveText(result.completions.directive) +
            "\n");
}

}  // namespace

Completer FixedValues(std::vector<std::string> values) {
  return [values = std::move(values)](Command&, const std::vector<std::string>&, std::string_view) {
    return Completions{values, kDirectiveNoFileComp};
  };
}

std::string DirectiveText(Directive directive) {
  if (directive >= 64) return "ERROR: unexpected ShellCompDirective value: " + std::to_string(directive);
  static constexpr std::pair<Directive, std::string_view> kNames[] = {
      {kDirectiveError, "ShellCompDirectiveError"},
      {kDirectiveNoSpace, "ShellCompDirectiveNoSpace"},
      {kDirectiveNoFileComp, "ShellCompDirectiveNoFileComp"},
      {kDirectiveFilterFileExt, "ShellCompDirectiveFilterFileExt"},
      {kDirectiveFilterDirs, "ShellCompDirectiveFilterDirs"},
      {kDirectiveKeepOrder, "ShellCompDirectiveKeepOrder"},
  };
  std::string out;
  for (const auto& [bit, name] : kNames) {
    if ((directive & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? "ShellCompDirectiveDefault" : out;
}

namespace internal {

std::unique_ptr<Command> MakeCompleteCommand() {
  return std::make_unique<Command>(Command::Spec{
      .use = std::string(kCompleteCommand) + " [command-line]",
      .aliases = {std::string(kCompleteNoDescCommand)},
      .short_help = "Request shell completion choices for the specified command-line",
      .long_help = std::string(kCompleteCommand) +
                   " is a special command that is used by the shell completion logic\n"
                   "to request completion choices for the specified command-line.",
      .args = MinimumNArgs(1),
      .run = RunComplete,
      .hidden = true,
      .disable_flag_parsing = true,
  });
}

}  // namespace internal
}  // namespace trovik::cmdline
