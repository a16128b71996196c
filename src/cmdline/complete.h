// Shell completion: completer functions, directives, the completion request and the scripts.
//
// The shells do not know the command tree. The script of each shell calls the program back
// with the hidden request command and the words typed so far, the last one being the word
// under completion ("" after a space):
//
//   trovik __complete collections get ""        candidates with descriptions
//   trovik __completeNoDesc collections get ""  candidates only
//
// The answer on standard output is one candidate per line ("value" or "value<TAB>description"),
// then a line ":<directive>"; standard error gets "Completion ended with directive: ...".
// The request walks the words with the same parsing rules as a run but never fails: it offers
// sub-command names (with their short help), flag names when the word starts with "-" (with
// their usage), a flag's own completer after a value-taking flag, else the command's
// positional completer. No pre-run hook runs for it unless the root asks for that.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace trovik::cmdline {

class Command;

// Directive bits returned with candidates; they tell the shell what to do besides offering
// them. Combine with |.
using Directive = unsigned;
inline constexpr Directive kDirectiveDefault = 0;       // offer candidates, else file names
inline constexpr Directive kDirectiveError = 1;         // something failed: offer nothing
inline constexpr Directive kDirectiveNoSpace = 2;       // no space after the completed word
inline constexpr Directive kDirectiveNoFileComp = 4;    // never fall back to file names
inline constexpr Directive kDirectiveFilterFileExt = 8; // candidates are file extensions
inline constexpr Directive kDirectiveFilterDirs = 16;   // complete directory names only
inline constexpr Directive kDirectiveKeepOrder = 32;    // keep the candidates' order

// Candidates ("value" or "value\tdescription") and the directive.
struct Completions {
  std::vector<std::string> candidates;
  Directive directive = kDirectiveDefault;
  // Offered before `candidates`: candidates already as the shell gets them, one line each,
  // every line ending with a line break and holding no other control character but the tab
  // before its description. A completer that offers thousands of cached entries writes them
  // here without a string for each.
  std::string lines;
};

// A completer gets the command being completed, the positional arguments already typed and
// the word under completion (the shell filters by prefix; a completer may ignore it).
using Completer = std::function<Completions(Command& command, const std::vector<std::string>& args,
                                            std::string_view to_complete)>;

// A completer that offers exactly the given values, in order, without file completion.
Completer FixedValues(std::vector<std::string> values);

// The names of the directive bits, as written after "Completion ended with directive: "
// ("ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp"; "ShellCompDirectiveDefault").
std::string DirectiveText(Directive directive);

// Names of the hidden request commands.
inline constexpr std::string_view kCompleteCommand = "__complete";
inline constexpr std::string_view kCompleteNoDescCommand = "__completeNoDesc";

// Completion scripts for the tree under root, named after the root ("trovik"). Each script
// drives the program's request command; bash is the classic form, which also lists each
// command's sub-commands and flags.
void WriteBashCompletion(Command& root, std::ostream& out);
void WriteZshCompletion(const Command& root, std::ostream& out, bool descriptions = true);
void WriteFishCompletion(const Command& root, std::ostream& out, bool descriptions = true);
void WritePowerShellCompletion(const Command& root, std::ostream& out, bool descriptions = true);

}  // namespace trovik::cmdline
