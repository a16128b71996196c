#include "config/directory_config.h"

#include <re2/re2.h>
#include <unistd.h>
#include <yaml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "base/hex_digits.h"
#include "config/file_io.h"

namespace trovik::config {
namespace {

// A configuration file is a few lines; anything far larger is not one.
constexpr size_t kMaxConfigBytes = 1 << 20;

// Lexical path cleaning: repeated and trailing slashes, "." and ".." segments.
std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  bool rooted = path[0] == '/';
  std::vector<std::string_view> segments;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(pos, end - pos);
    pos = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (!rooted) {
        segments.push_back(segment);
      }
      continue;
    }
    segments.push_back(segment);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += '/';
    out += segments[i];
  }
  return out.empty() ? "." : out;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return CleanPath(name);
  return CleanPath(std::string(dir) + "/" + std::string(name));
}

// The directory part of a path: "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> ".".
std::string DirName(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return CleanPath(path.substr(0, slash + 1));
}

// --- reading ---

std::string Position(size_t line, size_t column) {
  return "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1);
}

std::string Position(const yaml_mark_t& mark) { return Position(mark.line, mark.column); }

// The position of a byte offset in the raw input, for the reader's errors, which give only the
// offset. Lines and columns are counted as the scanner counts them: in characters, with CR LF,
// CR, LF, NEL, LS and PS each one line break and a leading byte-order mark not counted. The
// input before the offset is well formed (the reader stopped at the first fault).
std::string OffsetPosition(std::string_view text, size_t offset, yaml_encoding_t encoding) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  offset = std::min(offset, text.size());
  const bool utf16 = encoding == YAML_UTF16LE_ENCODING || encoding == YAML_UTF16BE_ENCODING;
  auto unit16 = [&](size_t at) -> unsigned {
    return encoding == YAML_UTF16LE_ENCODING ? bytes[at] | bytes[at + 1] << 8
                                             : bytes[at] << 8 | bytes[at + 1];
  };
  // The code point at i (exact for the line breaks only) and its length in bytes.
  auto next = [&](size_t i) -> std::pair<unsigned, size_t> {
    if (utf16) {
      if (i + 1 >= offset) return {0, 2};
      unsigned c = unit16(i);
      return {c, c >= 0xD800 && c <= 0xDBFF ? 4 : 2};
    }
    unsigned c = bytes[i];
    if (c < 0x80) return {c, 1};
    if (c < 0xE0) return {c == 0xC2 && i + 1 < offset && bytes[i + 1] == 0x85 ? 0x85 : c, 2};
    if (c < 0xF0) {
      bool ls_or_ps = c == 0xE2 && i + 2 < offset && bytes[i + 1] == 0x80 &&
                      (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9);
      return {ls_or_ps ? 0x2000u + bytes[i + 2] - 0x80u : c, 3};
    }
    return {c, 4};
  };
  size_t i = 0, line = 0, column = 0;
  if (utf16 ? offset >= 2 && unit16(0) == 0xFEFF : text.starts_with("\xEF\xBB\xBF")) {
    i = utf16 ? 2 : 3;
  }
  while (i < offset) {
    auto [c, length] = next(i);
    i += length;
    if (c == '\r' && i < offset && next(i).first == '\n') continue;  // CR LF: one break, at LF
    if (c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return Position(line, column);
}

// "line L, column C: <problem>", with the context the library names ("while parsing a block
// mapping", "while scanning a quoted scalar", ...) when it began elsewhere: an unclosed quote or
// bracket is reported where the input ends, its context says where it opened.
std::string ParserErrorText(const yaml_parser_t& parser, std::string_view text) {
  std::string problem = parser.problem != nullptr           ? parser.problem
                        : parser.error == YAML_MEMORY_ERROR ? "out of memory"
                                                            : "unknown YAML error";
  if (parser.error == YAML_READER_ERROR) {
    if (parser.problem_value != -1) {
      char hex[16];
      auto [end, ec] = std::to_chars(hex, hex + sizeof hex, parser.problem_value, 16);
      problem += " (#x" + std::string(hex, end) + ")";
    }
    return OffsetPosition(text, parser.problem_offset, parser.encoding) + ": " + problem;
  }
  if (parser.error != YAML_SCANNER_ERROR && parser.error != YAML_PARSER_ERROR) return problem;
  std::string out = Position(parser.problem_mark) + ": " + problem;
  if (parser.context != nullptr && parser.context_mark.index != parser.problem_mark.index) {
    out += std::string(" (") + parser.context + " at " + Position(parser.context_mark) + ")";
  }
  return out;
}

// Collections nested deeper than this are refused. The library's scanner checks every pending
// key at each token, which makes deep flow nesting cost quadratic time; it runs at most about a
// thousand characters ahead of the events, so refusing here also bounds its work.
constexpr size_t kMaxNesting = 1000;

// Pulls the events of one YAML stream, throwing trovik::Error on the first syntax error and on
// collections nested too deep.
class EventReader {
 public:
  explicit EventReader(std::string_view text) : text_(text) {
    if (!yaml_parser_initialize(&parser_)) throw Error("out of memory");
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  ~EventReader() {
    if (has_event_) yaml_event_delete(&event_);
    yaml_parser_delete(&parser_);
  }
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  const yaml_event_t& Next() {
    if (has_event_) yaml_event_delete(&event_);
    has_event_ = yaml_parser_parse(&parser_, &event_) != 0;
    if (!has_event_) throw Error(ParserErrorText(parser_, text_));
    if (event_.type == YAML_SEQUENCE_START_EVENT || event_.type == YAML_MAPPING_START_EVENT) {
      if (++depth_ > kMaxNesting) {
        throw Error(Position(event_.start_mark) + ": collections nested deeper than " +
                    std::to_string(kMaxNesting) + " levels");
      }
    } else if (event_.type == YAML_SEQUENCE_END_EVENT || event_.type == YAML_MAPPING_END_EVENT) {
      --depth_;
    }
    return event_;
  }

 private:
  std::string_view text_;
  yaml_parser_t parser_;
  yaml_event_t event_;
  bool has_event_ = false;
  size_t depth_ = 0;
};

enum class NodeKind { kScalar, kSequence, kMapping };

const char* KindName(NodeKind kind) {
  switch (kind) {
    case NodeKind::kScalar:
      return "a scalar";
    case NodeKind::kSequence:
      return "a sequence";
    case NodeKind::kMapping:
      return "a mapping";
  }
  return "a node";
}

// What a node event (or the anchored node an alias names) stands for.
struct Node {
  NodeKind kind = NodeKind::kScalar;
  bool null = false;  // a scalar that reads as null
  // A scalar's text, shared by the aliases of an anchored one: many aliases of a long scalar
  // cost no copies.
  std::shared_ptr<const std::string> text;
  yaml_mark_t mark{};  // where the node (or the alias) starts
  bool opens = false;  // a collection start event: its content follows
};

// The core schema's null: a plain scalar "", "~", "null", "Null" or "NULL" without a tag, or any
// scalar tagged !!null. Any other tag (!!str included) makes it a text.
bool IsNullScalar(const yaml_event_t& event) {
  const auto& scalar = event.data.scalar;
  if (scalar.tag != nullptr) {
    return std::string_view(reinterpret_cast<const char*>(scalar.tag)) == YAML_NULL_TAG;
  }
  if (scalar.style != YAML_PLAIN_SCALAR_STYLE) return false;
  std::string_view value(reinterpret_cast<const char*>(scalar.value), scalar.length);
  return value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL";
}

// Reads the nodes of one document. Anchors are remembered wherever they appear (ignored keys
// included), so that an alias resolves to the anchored scalar; aliases are never expanded into
// collections, so a small file cannot blow up.
class NodeReader {
 public:
  explicit NodeReader(EventReader& events) : events_(events) {}

  // The node whose first event is the next one. A collection's content is left unread:
  // Skip() passes over it.
  Node Read() { return FromEvent(events_.Next()); }

  Node FromEvent(const yaml_event_t& event) {
    Node node;
    node.mark = event.start_mark;
    switch (event.type) {
      case YAML_SCALAR_EVENT:
        node.null = IsNullScalar(event);
        node.text = std::make_shared<const std::string>(
            reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length);
        Remember(event.data.scalar.anchor, node);
        return node;
      case YAML_SEQUENCE_START_EVENT:
        node.kind = NodeKind::kSequence;
        node.opens = true;
        Remember(event.data.sequence_start.anchor, node);
        return node;
      case YAML_MAPPING_START_EVENT:
        node.kind = NodeKind::kMapping;
        node.opens = true;
        Remember(event.data.mapping_start.anchor, node);
        return node;
      case YAML_ALIAS_EVENT: {
        std::string name(reinterpret_cast<const char*>(event.data.alias.anchor));
        auto found = anchors_.find(name);
        if (found == anchors_.end()) {
          throw Error(Position(event.start_mark) + ": found undefined alias \"" + name + "\"");
        }
        node = found->second;
        node.mark = event.start_mark;
        node.opens = false;
        return node;
      }
      default:
        // The parser yields only node events where a node is due.
        throw Error(Position(event.start_mark) + ": unexpected YAML event");
    }
  }

  // Passes over the content of a collection whose start was read, up to its end.
  void Skip(const Node& node) {
    if (!node.opens) return;
    for (size_t depth = 1; depth > 0;) {
      const yaml_event_t& event = events_.Next();
      if (event.type == YAML_SEQUENCE_END_EVENT || event.type == YAML_MAPPING_END_EVENT) {
        --depth;
      } else if (FromEvent(event).opens) {
        ++depth;
      }
    }
  }

 private:
  void Remember(const yaml_char_t* anchor, const Node& node) {
    if (anchor != nullptr) anchors_[reinterpret_cast<const char*>(anchor)] = node;
  }

  EventReader& events_;
  std::map<std::string, Node> anchors_;
};

DirectoryConfig ParseAt(std::string_view text, const std::string& path) {
  try {
    return ParseDirectoryConfig(text);
  } catch (const Error& e) {
    throw DirectoryConfigError("parsing " + path, e, path);
  }
}

// Only a regular file: a FIFO named trovik.yaml in some parent folder must not hang every
// command (nor an MCP worker for good).
std::string ReadConfigFile(const std::string& path) {
  return ReadRegularFile(path, kMaxConfigBytes);
}

// --- writing ---

bool ValidUTF8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// Texts that a YAML reader would take for a null, a bool, a number, a timestamp or a merge
// key when written plain.
const RE2& NonStringPlainScalar() {
  static const RE2 pattern(
      "~|null|Null|NULL"
      "|y|Y|yes|Yes|YES|n|N|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF"
      "|[-+]?[0-9][0-9_]*([.][0-9_]*)?([eE][-+]?[0-9]+)?"
      "|[-+]?[.][0-9][0-9_]*([eE][-+]?[0-9]+)?"
      "|[-+]?0[bB][01_]+|[-+]?0[oO][0-7_]+|[-+]?0[xX][0-9a-fA-F_]+"
      "|[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+([.][0-9_]*)?"
      "|[-+]?[.](inf|Inf|INF)|[.](nan|NaN|NAN)"
      "|[0-9][0-9][0-9][0-9]-[0-9][0-9]?-[0-9][0-9]?.*"
      "|<<|=");
  return pattern;
}

bool PlainIsSafe(std::string_view s) {
  if (s.empty()) return false;
  static constexpr std::string_view kLeadingIndicators = "-?:,[]{}#&*!|>'\"%@`";
  if (kLeadingIndicators.find(s.front()) != std::string_view::npos) return false;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x21 && c != ' ') return false;  // control characters and tabs
    if (c >= 0x7f) return false;             // DEL and anything beyond ASCII
  }
  if (s.front() == ' ' || s.back() == ' ' || s.back() == ':') return false;
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) {
    return false;
  }
  return !RE2::FullMatch(re2::StringPiece(s.data(), s.size()), NonStringPlainScalar());
}

std::string HexEscape(unsigned char c) {
  return std::string{'\\', 'x', HexDigit(c >> 4), HexDigit(c)};
}

std::string DoubleQuoted(std::string_view s) {
  // YAML's own escapes; the Unicode line breaks and byte-order mark, which a reader would
  // otherwise fold or drop; and the noncharacters U+FFFE and U+FFFF, which a reader refuses
  // to find in a file at all.
  static constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\n", "\\n"},
      {"\t", "\\t"},
      {"\r", "\\r"},
      {"\xE2\x80\xA8", "\\u2028"},
      {"\xE2\x80\xA9", "\\u2029"},
      {"\xEF\xBB\xBF", "\\ufeff"},
      {"\xEF\xBF\xBE", "\\ufffe"},
      {"\xEF\xBF\xBF", "\\uffff"}};
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    bool escaped = false;
    for (const auto& [raw, escape] : kEscapes) {
      if (s.substr(i, raw.size()) == raw) {
        out += escape;
        i += raw.size();
        escaped = true;
        break;
      }
    }
    if (escaped) continue;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) {  // C0 controls and DEL
      out += HexEscape(c);
      ++i;
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out += HexEscape(static_cast<unsigned char>(s[i + 1]));  // C1 controls, U+0080..U+009F
      i += 2;
    } else {
      out += s[i++];
    }
  }
  out += '"';
  return out;
}

std::string Scalar(std::string_view s) { return PlainIsSafe(s) ? std::string(s) : DoubleQuoted(s); }

}  // namespace

DirectoryConfig ParseDirectoryConfig(std::string_view yaml) {
  EventReader events(yaml);
  events.Next();  // the stream start
  DirectoryConfig config;
  // Only the first document is read: the documents after it are neither used nor checked.
  if (events.Next().type == YAML_STREAM_END_EVENT) return config;
  NodeReader nodes(events);
  // A wrong shape is reported once the whole document has parsed, so that a syntax error,
  // wherever it lies, is the one shown.
  std::string shape_error;
  auto refuse = [&](const yaml_mark_t& mark, const std::string& problem) {
    if (shape_error.empty()) shape_error = Position(mark) + ": " + problem;
  };
  Node root = nodes.Read();
  if (root.kind != NodeKind::kMapping || !root.opens) {
    if (!(root.kind == NodeKind::kScalar && root.null)) {
      refuse(root.mark,
             std::string("expected a mapping of api_key and api_url, got ") + KindName(root.kind));
    }
    nodes.Skip(root);
  } else {
    bool seen_key = false, seen_url = false;
    for (;;) {
      const yaml_event_t& event = events.Next();
      if (event.type == YAML_MAPPING_END_EVENT) break;
      Node key = nodes.FromEvent(event);
      nodes.Skip(key);
      Node value = nodes.Read();
      nodes.Skip(value);
      std::string* target = nullptr;
      bool* seen = nullptr;
      const std::string name = key.kind == NodeKind::kScalar ? *key.text : "";
      if (name == "api_key") {
        target = &config.api_key;
        seen = &seen_key;
      } else if (name == "api_url") {
        target = &config.api_url;
        seen = &seen_url;
      } else {
        continue;
      }
      if (*seen) refuse(key.mark, "mapping key \"" + name + "\" given twice");
      *seen = true;
      if (value.kind != NodeKind::kScalar) {
        refuse(value.mark, name + " must be a text, got " + KindName(value.kind));
      } else if (!value.null) {
        *target = *value.text;
      }
    }
  }
  // The document's end: anything left in it is an error. A document not closed by "..." ends
  // only where the stream ends or the next one starts with "---"; reading that start checks
  // nothing of what follows it.
  if (events.Next().data.document_end.implicit) events.Next();
  if (!shape_error.empty()) throw Error(shape_error);
  return config;
}

std::string MarshalDirectoryConfig(const DirectoryConfig& config) {
  if (!ValidUTF8(config.api_key)) throw Error("marshaling dir config: api_key is not valid UTF-8");
  if (!ValidUTF8(config.api_url)) throw Error("marshaling dir config: api_url is not valid UTF-8");
  std::string out;
  if (!config.api_key.empty()) out += "api_key: " + Scalar(config.api_key) + "\n";
  if (!config.api_url.empty()) out += "api_url: " + Scalar(config.api_url) + "\n";
  return out.empty() ? "{}\n" : out;
}

FoundDirectoryConfig FindDirectoryConfigWithPath(std::string_view start_dir, const Env& env) {
  std::string named = env(kEnvConfig);
  if (!named.empty()) {
    std::string text;
    try {
      text = ReadConfigFile(named);
    } catch (const Error& e) {
      throw DirectoryConfigError("reading TROVIK_CONFIG=" + named, e, named);
    }
    return {ParseAt(text, named), named};
  }

  std::string dir = CleanPath(start_dir);
  for (;;) {
    for (std::string_view name : kConfigFileNames) {
      std::string path = JoinPath(dir, name);
      // Most folders hold no configuration: look before reading, since a read that fails
      // throws, and a thrown error costs a completion request more than all its other work.
      if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) continue;
      std::string text;
      try {
        text = ReadConfigFile(path);
      } catch (const Error& e) {
        const FileError* file_error = e.As<FileError>();
        if (file_error != nullptr && file_error->NotFound()) continue;
        throw DirectoryConfigError("reading " + path, e, path);
      }
      return {ParseAt(text, path), path};
    }
    std::string parent = DirName(dir);
    if (parent == dir) return {};
    dir = parent;
  }
}

DirectoryConfig FindDirectoryConfig(std::string_view start_dir, const Env& env) {
  return FindDirectoryConfigWithPath(start_dir, env).config;
}

void SaveDirectoryConfigToPath(const std::string& path, const DirectoryConfig& config) {
  ReplaceFile(path, MarshalDirectoryConfig(config), {.mode = 0600, .exact_mode = true});
}

void SaveDirectoryConfig(std::string_view dir, const DirectoryConfig& config) {
  SaveDirectoryConfigToPath(JoinPath(dir, kConfigFileNames[0]), config);
}

}  // namespace trovik::config
