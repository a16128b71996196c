/*
 * Rewrites the raw argument words before the command line is parsed. Both rewriters scan the list
 * once with ParseLongFlag, take a flag's value either inline after "=" or as the next word, and
 * copy every other word through in its place. StripEmptyIntIDArgs removes media-item-ID flags
 * whose value is empty. ExpandAtPathArgs swaps "@" values of chosen flags for what a reader
 * returns; ReadAtPathSource is that reader, for standard input or a file, capped at
 * kMaxAtPathBytes. Within one call to ExpandAtPathArgs, the first flag to take "@-" keeps standard
 * input for itself.
 */
#include "cli/args.h"

#include <array>

#include "base/error.h"
#include "config/file_io.h"

namespace trovik::cli {
namespace {

// Views into the parsed word, so the word must outlive the flag.
struct LongFlag {
  std::string_view name;
  bool has_value = false;  // written "--name=value"
  std::string_view value;  // the text after the first "="
};

// A long flag is a word of at least two characters beginning with "--".
bool ParseLongFlag(std::string_view word, LongFlag& flag) {
  // The word "--" alone parses too, with an empty name, which the media-item-ID test never
  // matches.
  if (word.size() < 2 || !word.starts_with("--")) return false;
  std::string_view rest = word.substr(2);
  size_t eq = rest.find('=');
  flag.name = rest.substr(0, eq);
  flag.has_value = eq != std::string_view::npos;
  // Only the first "=" splits: "--body=a=b" gives name "body" and value "a=b".
  flag.value = flag.has_value ? rest.substr(eq + 1) : std::string_view();
  return true;
}

// Matches "media-item-id" and any longer name ending in "-media-item-id", such as
// "logo-media-item-id".
bool IsMediaItemIDName(std::string_view name) {
  return name == "media-item-id" || name.ends_with("-media-item-id");
}

}  // namespace

Args StripEmptyIntIDArgs(const Args& args,
                         const std::function<void(std::string_view name)>& on_dropped) {
  Args out;
  out.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    LongFlag flag;
    if (ParseLongFlag(args[i], flag) && IsMediaItemIDName(flag.name)) {
      bool empty_inline = flag.has_value && flag.value.empty();
      // Example: {"--media-item-id", "", "x"} becomes {"x"}, and the empty word is skipped with
      // its flag; a bare flag as the last word has no next word and is kept.
      bool empty_next = !flag.has_value && i + 1 < args.size() && args[i + 1].empty();
      if (empty_inline || empty_next) {
        if (on_dropped) on_dropped(flag.name);
        if (empty_next) ++i;
        continue;
      }
    }
    out.push_back(args[i]);
  }
  return out;
}

std::string EmptyIntIDWarning(std::string_view name) {
  return "warning: --" + std::string(name) +
         " received an empty value and was ignored; pass a positive integer to set it, or omit "
         "the flag.\n";
}

bool IsAtPathFlag(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "body", "description", "transcription", "timecoded-transcription", "polly-text",
      "html", "css"};
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

std::string ReadAtPathSource(const std::string& path) {
  // "-" alone names standard input; any other text is a path, so a file named "-" needs "./-".
  if (path == "-") return config::ReadStdin(kMaxAtPathBytes);
  return config::ReadFile(path, kMaxAtPathBytes);
}

Args ExpandAtPathArgs(const Args& args,
                      const std::function<bool(std::string_view name)>& is_at_path_flag,
                      const AtPathReader& read) {
  std::string stdin_claimant;  // the flag that has read standard input, if any
  auto expand = [&](std::string_view name, const std::string& value) -> std::string {
    if (!value.starts_with('@')) return value;
    // "@@x" becomes "@x", the way to pass a literal leading "@".
    if (value.starts_with("@@")) return value.substr(1);
    std::string path = value.substr(1);
    // The claim is recorded before reading, so a second "@-" fails even if the first read threw.
    if (path == "-") {
      if (!stdin_claimant.empty()) {
        throw Error("only one flag can read from stdin (@-); got --" + stdin_claimant + " and --" +
                    std::string(name));
      }
      stdin_claimant = std::string(name);
    }
    try {
      return read(path);
    } catch (const Error& e) {
      // Wraps the reader's failure as "--body @notes.txt: <cause>", naming flag and path.
      throw Error("--" + std::string(name) + " @" + path, e);
    }
  };

  Args out;
  out.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    LongFlag flag;
    // Words that are not long flags pass unchanged, including a value word that follows a flag
    // outside the set.
    if (!ParseLongFlag(args[i], flag) || !is_at_path_flag(flag.name)) {
      out.push_back(args[i]);
      continue;
    }
    if (flag.has_value) {
      // The flag is rebuilt in its "--name=value" form around the expanded value.
      out.push_back("--" + std::string(flag.name) + "=" +
                    expand(flag.name, std::string(flag.value)));
    } else {
      out.push_back(args[i]);
      // A bare at-path flag as the last word is kept alone and left for the parser to judge.
      if (i + 1 < args.size()) {
        out.push_back(expand(flag.name, args[i + 1]));
        ++i;
      }
    }
  }
  return out;
}

}  // namespace trovik::cli
