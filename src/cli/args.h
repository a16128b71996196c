// Rewrites of the raw argument list that run before the command line is parsed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trovik::cli {

using Args = std::vector<std::string>;

// Drops every media-item-ID flag ("--media-item-id" or "--<x>-media-item-id") given an empty
// value, "--name=" or "--name" followed by an empty word, so an empty shell variable does not
// fail the whole command. on_dropped (may be empty) gets each dropped flag's name without
// dashes.
Args StripEmptyIntIDArgs(const Args& args,
                         const std::function<void(std::string_view name)>& on_dropped);

// The message the command line writes for each dropped flag.
std::string EmptyIntIDWarning(std::string_view name);

// The long-text flags whose values may come from a file or standard input.
bool IsAtPathFlag(std::string_view name);

// The most an "@" argument reads. Far above any text the API takes, and it keeps "@/dev/zero"
// (or a huge file by mistake) from filling memory before any command runs.
inline constexpr size_t kMaxAtPathBytes = size_t{10} << 20;

// Reads the value source of an "@" argument: standard input for "-", else the named file (a
// pipe such as "@<(command)" included). Throws trovik::Error with the operating system's
// reason, or "read <path>: larger than the limit of 10 MiB".
using AtPathReader = std::function<std::string(const std::string& path)>;
std::string ReadAtPathSource(const std::string& path);

// For the flags that pass is_at_path_flag, replaces a value "@path" by the file's content,
// "@-" by standard input (one such flag per call) and "@@..." by the value less its first "@".
// Works on "--name value" and "--name=value"; everything else passes through unchanged.
// Throws trovik::Error:
//   "only one flag can read from stdin (@-); got --<first> and --<second>"
//   "--<name> @<path>: <cause>"
Args ExpandAtPathArgs(const Args& args,
                      const std::function<bool(std::string_view name)>& is_at_path_flag,
                      const AtPathReader& read);

}  // namespace trovik::cli
