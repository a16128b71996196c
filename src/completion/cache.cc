#include "completion/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/error.h"
#include "config/file_io.h"
#include "json/json.h"
#include "json/reader.h"
#include "text/display_text.h"
#include "text/format.h"
#include "text/utf8.h"

namespace trovik::completion {
namespace {

// A name used as one part of a cache path.
void CheckPathPart(std::string_view what, std::string_view part) {
  if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos ||
      part.find('\0') != std::string_view::npos) {
    throw Error(text::Sprintf("invalid %s %q for a cache path", what, part));
  }
}

// Reads a cache file as a stream of JSON events, straight into entries: the reader of last
// resort, for texts the direct reader below refuses (broken JSON, a value of the wrong kind),
// which says what is wrong. Unknown members are skipped; for a member given twice the last one
// counts.
class CacheFileReader : public nlohmann::json_sax<json::Value> {
 public:
  explicit CacheFileReader(std::vector<CacheEntry>& entries) : entries_(entries) {}

  std::optional<std::string> fetched_text;  // "fetched_at" when it is a text

  bool null() override { return Scalar(Kind::kNull, nullptr); }
  bool boolean(bool) override { return Scalar(Kind::kOther, nullptr); }
  bool number_integer(number_integer_t) override { return Scalar(Kind::kOther, nullptr); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(Kind::kOther, nullptr); }
  bool number_float(number_float_t, const string_t&) override {
    return Scalar(Kind::kOther, nullptr);
  }
  bool string(string_t& value) override { return Scalar(Kind::kText, &value); }
  bool binary(binary_t&) override { return Scalar(Kind::kOther, nullptr); }

  bool start_object(std::size_t) override {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (StartSkipping()) return true;
    switch (where_) {
      case Where::kTop:
        where_ = Where::kFile;
        return true;
      case Where::kItems:
        entries_.push_back({});
        where_ = Where::kEntry;
        return true;
      default:
        throw Mismatch();
    }
  }

  bool end_object() override {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    where_ = where_ == Where::kEntry ? Where::kItems : Where::kDone;
    return true;
  }

  bool start_array(std::size_t) override {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (StartSkipping()) return true;
    if (where_ == Where::kFile && member_ == Member::kItems) {
      entries_.clear();
      where_ = Where::kItems;
      return true;
    }
    throw Mismatch();
  }

  bool end_array() override {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    where_ = Where::kFile;
    return true;
  }

  bool key(string_t& name) override {
    if (skip_ > 0) return true;
    if (where_ == Where::kFile) {
      member_ = name == "items" ? Member::kItems
                : name == "fetched_at" ? Member::kFetchedAt
                                       : Member::kOther;
    } else {
      member_ = name == "id" ? Member::kID : name == "name" ? Member::kName : Member::kOther;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // Drop the library's "[json.exception.parse_error.101] " tag; keep position and reason.
    std::string_view message = e.what();
    if (size_t end = message.find("] "); !message.empty() && message.front() == '[' &&
                                         end != std::string_view::npos) {
      message.remove_prefix(end + 2);
    }
    throw Error(std::string(message));
  }

 private:
  enum class Where { kTop, kFile, kItems, kEntry, kDone };
  enum class Member { kItems, kFetchedAt, kID, kName, kOther };
  enum class Kind { kNull, kText, kOther };

  // A container that is the value of a member nobody reads is skipped whole.
  bool StartSkipping() {
    if ((where_ == Where::kFile || where_ == Where::kEntry) && member_ == Member::kOther) {
      skip_ = 1;
      return true;
    }
    return false;
  }

  bool Scalar(Kind kind, string_t* value) {
    if (skip_ > 0) return true;
    switch (where_) {
      case Where::kTop:
        if (kind != Kind::kNull) throw Mismatch();
        where_ = Where::kDone;
        return true;
      case Where::kFile:
        if (member_ == Member::kItems) {
          if (kind != Kind::kNull) throw Mismatch();
          entries_.clear();
        } else if (member_ == Member::kFetchedAt) {
          if (kind == Kind::kOther) throw Mismatch();
          fetched_text = kind == Kind::kText ? std::optional<std::string>(std::move(*value))
                                             : std::nullopt;
        }
        return true;
      case Where::kItems:
        if (kind != Kind::kNull) throw Mismatch();
        entries_.push_back({});
        return true;
      case Where::kEntry:
        if (member_ == Member::kID || member_ == Member::kName) {
          if (kind == Kind::kOther) throw Mismatch();
          std::string text = kind == Kind::kText ? std::move(*value) : std::string();
          (member_ == Member::kID ? entries_.back().id : entries_.back().name) =
              std::move(text);
        }
        return true;
      default:
        return true;
    }
  }

  // A value of the wrong kind where the file's structure expects another.
  Error Mismatch() const {
    switch (where_) {
      case Where::kTop:
        return Error("the cache file is not a JSON object");
      case Where::kItems:
        return Error("an entry of \"items\" is not an object");
      case Where::kEntry:
        return Error(text::Sprintf("entry member %q is not a text",
                                   member_ == Member::kID ? "id" : "name"));
      default:
        return Error(member_ == Member::kFetchedAt ? "\"fetched_at\" is not a text"
                                                   : "\"items\" is not a list");
    }
  }

  std::vector<CacheEntry>& entries_;
  Where where_ = Where::kTop;
  Member member_ = Member::kOther;
  int skip_ = 0;
};

// The file as trovik writes it (members in any order, unknown ones skipped, the last of a
// repeated member counting), read straight from the text: a TAB pays for nothing else. Each
// entry goes to `sink.Entry(id, name, read)` when it ends, `read` being how much of the text the
// reader has passed (a repeated "items" first calls `sink.Clear()`). Any other text, a value of
// the wrong kind, or a sink that refuses an entry (false) is left to the event reader, which
// says what is wrong.
template <class Sink>
bool DecodeWellFormed(std::string_view data, Sink& sink, std::optional<std::string>& fetched) {
  json::Reader reader(data);
  reader.set_strict(true);  // as strict as the event reader about the encoding
  json::Kind kind;
  // Texts are read as views of the file where they need no decoding, else of their own
  // buffer (reused, so that reading allocates only for long texts with escapes).
  struct Text {
    std::string_view view;
    std::string buffer;
  };
  // A member that is absent or null reads as this empty text, never as a view with a null
  // pointer: a sink may hand any text to memmove.
  static constexpr std::string_view kNoText("", 0);
  // Reads a text or null into `text` (null: empty; nothing: false).
  const auto text_or_null = [&](Text& text) {
    const char next = reader.Peek();
    if (next == '"') return reader.ReadString(text.view, text.buffer);
    text.view = kNoText;
    return next == 'n' && reader.SkipValue(&kind) && kind == json::Kind::kNull;
  };
  // Reads the members of an object whose '{' is consumed, passing each name to `member`,
  // which reads the value.
  Text name;
  const auto members = [&](const auto& member) {
    if (reader.Consume('}')) return true;
    do {
      if (reader.Peek() != '"' || !reader.ReadString(name.view, name.buffer) ||
          !reader.Consume(':') || !member()) {
        return false;
      }
    } while (reader.Consume(','));
    return reader.Consume('}');
  };
  // The entry being read.
  Text id, entry_name;
  const auto entry = [&]() {
    if (name.view == "id") return text_or_null(id);
    if (name.view == "name") return text_or_null(entry_name);
    return reader.SkipValue(&kind);
  };
  const auto file_member = [&]() {
    if (name.view == "fetched_at") {
      Text text;
      const bool is_text = reader.Peek() == '"';
      if (!text_or_null(text)) return false;
      fetched = is_text ? std::optional<std::string>(text.view) : std::nullopt;
      return true;
    }
    if (name.view != "items") return reader.SkipValue(&kind);
    sink.Clear();
    if (reader.Peek() == 'n') return reader.SkipValue(&kind) && kind == json::Kind::kNull;
    if (!reader.Consume('[')) return false;
    if (reader.Consume(']')) return true;
    do {
      id.view = kNoText;
      entry_name.view = kNoText;
      if (reader.Peek() == 'n') {
        if (!reader.SkipValue(&kind) || kind != json::Kind::kNull) return false;
      } else if (!reader.Consume('{') || !members(entry)) {
        return false;
      }
      if (!sink.Entry(id.view, entry_name.view, reader.offset())) return false;
    } while (reader.Consume(','));
    return reader.Consume(']');
  };
  if (reader.Peek() == 'n') return reader.SkipValue(&kind) && kind == json::Kind::kNull && reader.AtEnd();
  return reader.Consume('{') && members(file_member) && reader.AtEnd();
}

// Collects entries.
struct EntryList {
  static constexpr bool kWritesOverText = false;
  std::vector<CacheEntry>& entries;
  void Clear() { entries.clear(); }
  bool Entry(std::string_view id, std::string_view name, size_t = 0) {
    entries.push_back({std::string(id), std::string(name)});
    return true;
  }
};

// Decodes a cache file into `sink`; its "fetched_at", when it has one. When the direct reader
// gives up on a sink that writes over the text, the text may be spoilt: `reread` gives it again
// for the event reader.
template <class Sink, class Reread>
std::optional<Time> Decode(std::string& data, Sink& sink, const Reread& reread) {
  std::optional<std::string> fetched;
  if (!DecodeWellFormed(data, sink, fetched)) {
    if constexpr (Sink::kWritesOverText) data = reread();
    std::vector<CacheEntry> entries;
    CacheFileReader reader(entries);
    json::Value::sax_parse(data.begin(), data.end(), &reader);
    fetched = std::move(reader.fetched_text);
    sink.Clear();
    for (const CacheEntry& e : entries) sink.Entry(e.id, e.name);
  }
  if (fetched) return ParseRFC3339(*fetched);
  return std::nullopt;
}

Time ModificationTime(const struct stat& st) {
  return Time(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
}

}  // namespace

bool IsStale(Time fetched, Time now) { return now - fetched > kStaleAfter; }

std::string UserCacheDir(const config::Env& env) {
#ifdef __APPLE__
  std::string home = env("HOME");
  if (home.empty()) throw Error("$HOME is not defined");
  return home + "/Library/Caches";
#else
  // A relative XDG_CACHE_HOME is invalid and ignored, as the XDG rules ask: a cache placed
  // relative to whatever the working directory happens to be would scatter files around.
  std::string xdg = env("XDG_CACHE_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  std::string home = env("HOME");
  if (home.empty()) throw Error("neither $XDG_CACHE_HOME nor $HOME are defined");
  return home + "/.cache";
#endif
}

std::string CachePath(std::string_view account_key, std::string_view resource,
                      const config::Env& env) {
  std::string dir = UserCacheDir(env);
  CheckPathPart("account key", account_key);
  CheckPathPart("resource", resource);
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += "trovik/completions/";
  path += account_key;
  path += '/';
  path += resource;
  path += ".json";
  return path;
}

namespace {

// Reads the file of one account and resource into `data` and decodes it into `sink`: the fetch
// time ("fetched_at", else the file's modification time), or nothing when there is no file.
template <class Sink>
std::optional<Time> ReadCacheFile(std::string_view account_key, std::string_view resource,
                                  const config::Env& env, std::string& data, Sink& sink) {
  std::string path;
  try {
    path = CachePath(account_key, resource, env);
  } catch (const Error&) {
    return std::nullopt;  // no cache directory: nothing cached
  }

  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw config::FileError("stat", path, errno);
  }
  // A FIFO or device here must not hang TAB, nor a huge file slow it down.
  const auto read = [&path] { return config::ReadRegularFile(path, kMaxCacheFileBytes); };
  data = read();
  std::optional<Time> fetched_at;
  try {
    fetched_at = Decode(data, sink, read);
  } catch (const Error& e) {
    throw Error("parsing " + path, e);
  }
  return fetched_at ? *fetched_at : ModificationTime(st);
}

// IDs are looked through eight bytes at a time; each byte is judged alone, wherever it sits in
// the word.
constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of `low` (bytes below 0x80) that is `c` (0 < c <= 0x80) or above;
// no byte carries into the next.
constexpr uint64_t AtLeast(uint64_t low, unsigned char c) {
  return (low + (0x80 - c) * kOnes) & kHighs;
}

// The high bit of each byte of `word` that is not a letter, a digit or one of + , - . / : @ _
// (the bytes of nearly every ID): only a word holding such a byte is looked at byte by byte.
constexpr uint64_t Unusual(uint64_t word) {
  const uint64_t low = word & ~kHighs;
  const uint64_t usual = (AtLeast(low, '+') & ~AtLeast(low, ';')) |  // + , - . / 0-9 :
                         (AtLeast(low, '@') & ~AtLeast(low, '[')) |  // @ A-Z
                         (AtLeast(low, '_') & ~AtLeast(low, '`')) |  // _
                         (AtLeast(low, 'a') & ~AtLeast(low, '{'));   // a-z
  return (word | ~usual) & kHighs;
}

// The bytes at `p` as an unsigned integer (in the machine's order: every byte is judged alone).
template <class Unsigned>
Unsigned Load(const char* p) {
  Unsigned value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The bytes of an ID of 1 to 8 bytes as one word, each byte there at least once: two loads
// that overlap, not a copy of unknown length.
uint64_t ShortWord(const char* p, size_t size) {
  if (size >= 4) return Load<uint32_t>(p) | uint64_t{Load<uint32_t>(p + size - 4)} << 32;
  const uint64_t half = size >= 2 ? Load<uint16_t>(p) | uint64_t{Load<uint16_t>(p + size - 2)} << 16
                                  : static_cast<unsigned char>(p[0]) * uint64_t{0x01010101};
  return half | half << 32;
}

// The ASCII bytes a shell takes as they are, wherever they stand in a word.
constexpr std::array<bool, 128> kPlainASCII = [] {
  std::array<bool, 128> plain{};
  for (int c = '0'; c <= '9'; ++c) plain[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) plain[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) plain[c] = true;
  for (char c : std::string_view("%+,-./:=@^_")) plain[static_cast<unsigned char>(c)] = true;
  return plain;
}();

// IsOfferableID for the bytes from `i` on, a character boundary, one at a time.
bool IsOfferableFrom(std::string_view id, size_t i) {
  bool multibyte = false;
  while (i < id.size()) {
    const auto c = static_cast<unsigned char>(id[i]);
    if (c < 0x80) {
      if (!kPlainASCII[c]) return false;
      ++i;
      continue;
    }
    char32_t rune;
    const size_t length = text::DecodeRune(id, i, &rune);
    // Not UTF-8 (a lone 0x9B is the 8-bit CSI), or white space: it looks like a break
    // between words, and the completion line would be trimmed of it.
    if (length == 1 || text::IsSpace(rune)) return false;
    multibyte = true;
    i += length;
  }
  // The C1 controls, bidirectional controls and separators: one list, that of the display.
  return !multibyte || !text::HasDisplayEscape(id);
}

// Renders entries as completion lines over the file's own text, so that a TAB makes no copy of
// it: the reader has passed the text of an entry when the entry ends, and a line is rarely
// longer than that text (two quoted member names at least). A name with something to escape
// (text::AppendDisplayText, as in a table cell) is escaped aside first, since its escapes may
// be longer than the name. A line that would still reach text to be read is refused, which
// hands the file to the event reader.
struct LineList {
  static constexpr bool kWritesOverText = true;
  std::string& text;   // the file's text, then the lines
  size_t end = 0;      // where the lines end
  std::string aside;   // a name out of the line's way: escaped, or read before its ID

  void Clear() { end = 0; }
  // `read`: how far the text has been read (npos: all of it, and no longer needed).
  bool Entry(std::string_view id, std::string_view name, size_t read = std::string::npos) {
    if (!IsOfferableID(id)) return true;  // left out
    if (text::HasDisplayEscape(name, text::TextPlace::kTableCell)) {
      aside.clear();
      text::AppendDisplayText(aside, name, text::TextPlace::kTableCell);
      name = aside;
    }
    const size_t size = id.size() + 1 + name.size();  // without the line break
    if (read == std::string::npos) {
      if (end + size + 1 > text.size()) text.resize(end + size + 1);
    } else if (end + size + 1 > read) {
      return false;
    }
    // The ID and the name are moved to the line's place. Both lie at or after it (or aside, or
    // in the reader's own buffer); only a name written before its ID can lie where the ID goes.
    char* const line = text.data() + end;
    if (!name.empty() && name.data() >= line && name.data() <= line + id.size()) {
      aside.assign(name);
      name = aside;
    }
    std::memmove(line, id.data(), id.size());
    line[id.size()] = '\t';
    std::memmove(line + id.size() + 1, name.data(), name.size());
    // A bare trailing tab would show an empty description. Only the end may need trimming (an
    // ID holds no space), and most lines need none: only ASCII blanks and multi-byte
    // characters can be spaces.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || (c & 0x80) != 0; };
    size_t length = size;
    if (blank(line[size - 1])) {
      const std::string_view trimmed = text::TrimSpace(std::string_view(line, size));
      std::memmove(line, trimmed.data(), trimmed.size());
      length = trimmed.size();
    }
    line[length] = '\n';
    end += length + 1;
    return true;
  }
  void Finish() { text.resize(end); }
};

}  // namespace

bool IsOfferableID(std::string_view id) {
  const char* const p = id.data();
  const size_t size = id.size();
  if (size == 0 || size > kMaxOfferableIDBytes || p[0] == '-' || p[0] == ':' || p[0] == '%') {
    return false;
  }
  if (size <= 8) return Unusual(ShortWord(p, size)) == 0 || IsOfferableFrom(id, 0);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    if (Unusual(Load<uint64_t>(p + i)) != 0) return IsOfferableFrom(id, i);
  }
  // The last word ends where the ID ends, overlapping plain bytes already looked at.
  return i == size || Unusual(Load<uint64_t>(p + size - 8)) == 0 || IsOfferableFrom(id, i);
}

LoadedWithTime LoadWithFetchTime(std::string_view account_key, std::string_view resource,
                                 const config::Env& env) {
  LoadedWithTime out;
  EntryList sink{out.entries};
  std::string data;
  out.fetch_time = ReadCacheFile(account_key, resource, env, data, sink);
  if (out.fetch_time) out.stale = IsStale(*out.fetch_time, Clock::now());
  return out;
}

LoadedLines LoadLines(std::string_view account_key, std::string_view resource,
                      const config::Env& env) {
  LoadedLines out;
  LineList sink{out.lines};
  const std::optional<Time> fetch_time = ReadCacheFile(account_key, resource, env, out.lines, sink);
  sink.Finish();
  if (fetch_time) out.stale = IsStale(*fetch_time, Clock::now());
  return out;
}

Loaded Load(std::string_view account_key, std::string_view resource, const config::Env& env) {
  return LoadWithFetchTime(account_key, resource, env);
}

std::string EncodeCacheFile(const std::vector<CacheEntry>& entries, Time fetched_at) {
  json::Value items = nullptr;
  if (!entries.empty()) {
    items = json::Value::array();
    for (const CacheEntry& e : entries) {
      items.push_back(json::MakeRecord({{"id", e.id}, {"name", e.name}}));
    }
  }
  return json::Compact(
      json::MakeRecord({{"items", std::move(items)}, {"fetched_at", FormatRFC3339(fetched_at)}}));
}

void Save(std::string_view account_key, std::string_view resource,
          const std::vector<CacheEntry>& entries, const config::Env& env) {
  std::string path = CachePath(account_key, resource, env);
  std::string data = EncodeCacheFile(entries, Clock::now());
  if (data.size() > kMaxCacheFileBytes) {
    // A file that completion would refuse to read is not written.
    throw Error(text::Sprintf("%d entries make a cache file larger than the limit of %s",
                              entries.size(), text::FormatByteLimit(kMaxCacheFileBytes)));
  }
  config::MakeDirectories(path.substr(0, path.find_last_of('/')), 0755);
  // Replaced whole, so a TAB during a refresh reads the old file or the new one; a link
  // planted at the name is not written through, and a refresh ended by a signal leaves no
  // temporary file of up to 16 MiB behind. A cache is fetched again after a crash, so it is not
  // flushed to disk.
  config::ReplaceFile(path, data, {.mode = 0644, .open_error_names_path = true, .sync = false});
}

}  // namespace trovik::completion
