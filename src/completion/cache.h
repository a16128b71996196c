// The local cache of resource IDs and names that shell completion offers.
//
// Pressing TAB must never wait for the network, so completion reads only these files; they
// are filled on demand by `trovik completion refresh`. There is one file per account and
// resource kind:
//
//   <user cache dir>/trovik/completions/<account key>/<resource>.json
//
// holding one line of JSON without a trailing line break:
//
//   {"items":[{"id":"42","name":"Lobby"},...],"fetched_at":"2024-05-01T14:03:07.25+02:00"}
//
// "items" is null when the resource had no entries. A file older than an hour is stale: its
// candidates are still offered, with a hint to refresh. Only IDs that every shell takes as
// they stand are offered (IsOfferableID): none longer than 256 bytes, none beginning with "-",
// ":" or "%", none holding what a shell interprets, white space or a control character.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "completion/timestamp.h"
#include "config/env.h"

namespace trovik::completion {

// One candidate.
struct CacheEntry {
  std::string id;    // "id"
  std::string name;  // "name"

  bool operator==(const CacheEntry&) const = default;
};

// Resource names, which are also the cache files' names.
inline constexpr std::string_view kCollections = "collections";
inline constexpr std::string_view kScreens = "screens";
inline constexpr std::string_view kMedia = "media";
inline constexpr std::string_view kProjects = "projects";
inline constexpr std::string_view kQuizzes = "quizzes";
inline constexpr std::string_view kBadgeGroups = "badge_groups";

// The largest cache file read or written (some 150,000 entries): every TAB reads one, and a
// larger file is treated as unreadable (no candidates; `completion status` shows the error)
// rather than making each TAB wait for it.
inline constexpr size_t kMaxCacheFileBytes = size_t{16} << 20;

// A cache older than this is stale; exactly this old is still fresh.
inline constexpr std::chrono::seconds kStaleAfter{3600};

// Whether a cache fetched at `fetched` is stale at `now`.
bool IsStale(Time fetched, Time now);

// The user's cache directory: $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache
// ($HOME/Library/Caches on macOS). Throws trovik::Error when neither can be had.
std::string UserCacheDir(const config::Env& env = config::ProcessEnv());

// The file of one account and resource. Throws trovik::Error when the cache directory cannot
// be determined, or for an account key or resource that is not one plain file-name part
// (empty, ".", "..", or holding "/").
std::string CachePath(std::string_view account_key, std::string_view resource,
                      const config::Env& env = config::ProcessEnv());

// What a cache file holds now.
struct Loaded {
  std::vector<CacheEntry> entries;  // in fetch order; empty when not cached
  bool stale = true;                // also true when not cached
};

struct LoadedWithTime : Loaded {
  // "fetched_at", or the file's modification time when that is absent or the zero time;
  // nothing when there is no file.
  std::optional<Time> fetch_time;
};

// Reads the file of one account and resource. No cache directory or no file is not an
// error: no entries, stale, no time. Throws trovik::Error when the file cannot be looked up,
// read (a file larger than kMaxCacheFileBytes included: "read <path>: larger than the limit
// of 16 MiB") or parsed.
LoadedWithTime LoadWithFetchTime(std::string_view account_key, std::string_view resource,
                                 const config::Env& env = config::ProcessEnv());

// LoadWithFetchTime without the time.
Loaded Load(std::string_view account_key, std::string_view resource,
            const config::Env& env = config::ProcessEnv());

// Whether an ID can be offered to a shell as a completion candidate. The shell puts a
// candidate into the command line as it stands, where it is read as shell text when the user
// presses Enter, and the terminal shows it on the way; so the ID must be plain: not empty,
// valid UTF-8, and free of
//   - what a shell interprets: ' " $ ` \ ; & | < > ( ) { } [ ] * ? ! # ~ and white space
//     (Unicode's too, as text::TrimSpace trims it: it reads as a break between words);
//   - control characters (C0, DEL, the C1 controls U+0080..U+009F, U+009B being a terminal's
//     control sequence introducer), the bidirectional embeddings, overrides and isolates
//     (U+202A..U+202E, U+2066..U+2069) and the line and paragraph separators (U+2028,
//     U+2029): the characters text::AppendDisplayText escapes.
// Letters of any script, digits and % + , - . / : = @ ^ _ are plain, with three exceptions at
// the start: an ID beginning with "-" would be read as a flag (fish's fuzzy matching may pick
// it for a word the user typed, making the word, say, "--jq=..."), one beginning with ":"
// could pass for the answer's directive line, and one beginning with "%" is fish's process
// expansion ("%self" becomes fish's own process number when the line runs). An ID longer than
// kMaxOfferableIDBytes is left out too: zsh 5.9 crashes on a candidate of some 7 KB.
//
//   IsOfferableID("42") && IsOfferableID("abc-DEF_1.2") && IsOfferableID("a:b")
//   !IsOfferableID("$(touch x)") && !IsOfferableID("a b") && !IsOfferableID("a\xC2\x9B")
//   !IsOfferableID("-rf") && !IsOfferableID(":4") && !IsOfferableID("%self")
//   !IsOfferableID(std::string(257, 'x'))
//
// Looked at eight bytes at a time: an ID of ASCII letters, digits and the commonest
// punctuation costs about one pass over its bytes.
inline constexpr size_t kMaxOfferableIDBytes = 256;
bool IsOfferableID(std::string_view id);

// The entries of the file as completion lines, "ID<tab>name\n" each in fetch order: an entry
// whose ID IsOfferableID refuses is left out, since the shell would run, expand or take apart
// what it holds, show it to the terminal raw, or read it as a flag; the name is shown as human
// output shows a table cell (text::AppendDisplayText with TextPlace::kTableCell: "\x1b",
// "\t", "\n", "\u009b", "\u202e"), so a description can neither drive the terminal nor break
// the line; blanks at the line's end (a name's, or the tab before an empty one) are dropped.
// Read as Load reads, without a string per entry: this is what a TAB costs.
struct LoadedLines {
  std::string lines;
  bool stale = true;  // also true when not cached
};
LoadedLines LoadLines(std::string_view account_key, std::string_view resource,
                      const config::Env& env = config::ProcessEnv());

// Writes the entries with the current time, creating missing directories (0755); the file
// (0644) replaces the old one whole (config::ReplaceFile), so a reader sees one or the other.
// Throws trovik::Error on failure, and
// "<n> entries make a cache file larger than the limit of 16 MiB" before writing anything.
void Save(std::string_view account_key, std::string_view resource,
          const std::vector<CacheEntry>& entries, const config::Env& env = config::ProcessEnv());

// The file's text for the entries and a fetch time (the format above).
std::string EncodeCacheFile(const std::vector<CacheEntry>& entries, Time fetched_at);

}  // namespace trovik::completion
