#include "config/directory_config.h"

#include <fcntl.h>
#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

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

std::string_view BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Position(const YAML::Mark& mark) {
  return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1);
}

const char* KindName(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Sequence:
      return "a sequence";
    case YAML::NodeType::Map:
      return "a mapping";
    case YAML::NodeType::Scalar:
      return "a scalar";
    default:
      return "nothing";
  }
}

// The YAML reader accepts a quoted scalar whose closing quote is missing when a line break
// follows, folding the rest of the file into the value. A value whose quotes are not closed is
// a broken file, so check the closing quote ourselves.
void CheckQuotesClosed(std::string_view text, const YAML::Node& value) {
  const YAML::Mark mark = value.Mark();
  if (mark.is_null() || mark.pos < 0 || static_cast<size_t>(mark.pos) >= text.size()) return;
  const char quote = text[static_cast<size_t>(mark.pos)];
  if (quote != '\'' && quote != '"') return;
  for (size_t i = static_cast<size_t>(mark.pos) + 1; i < text.size(); ++i) {
    if (quote == '"' && text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
        ++i;  // '' is a quote inside a single-quoted scalar
      } else {
        return;
      }
    }
  }
  throw Error(Position(mark) + ": end of quoted scalar not found");
}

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
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string{'\\', 'x', kDigits[c >> 4], kDigits[c & 15]};
}

std::string DoubleQuoted(std::string_view s) {
  // YAML's own escapes, and the Unicode line breaks and byte-order mark, which a reader would
  // otherwise fold or drop.
  static constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\n", "\\n"},
      {"\t", "\\t"},
      {"\r", "\\r"},
      {"\xE2\x80\xA8", "\\u2028"},
      {"\xE2\x80\xA9", "\\u2029"},
      {"\xEF\xBB\xBF", "\\ufeff"}};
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

// Removes the temporary file of a failed save and throws the failure.
[[noreturn]] void ThrowSaveError(const std::string& tmp_path, int fd, const FileError& error) {
  if (fd >= 0) ::close(fd);
  ::unlink(tmp_path.c_str());
  throw error;
}

}  // namespace

DirectoryConfig ParseDirectoryConfig(std::string_view yaml) {
  YAML::Node root;
  try {
    root = YAML::Load(std::string(yaml));
  } catch (const YAML::Exception& e) {
    if (e.mark.is_null()) throw Error(e.msg);
    throw Error(Position(e.mark) + ": " + e.msg);
  }
  DirectoryConfig config;
  if (root.IsNull()) return config;
  if (!root.IsMap()) {
    throw Error(Position(root.Mark()) + ": expected a mapping of api_key and api_url, got " +
                KindName(root));
  }
  bool seen_key = false, seen_url = false;
  for (const auto& entry : root) {
    const YAML::Node& key = entry.first;
    if (!key.IsScalar()) continue;
    const std::string& name = key.Scalar();
    std::string* target;
    bool* seen;
    if (name == "api_key") {
      target = &config.api_key;
      seen = &seen_key;
    } else if (name == "api_url") {
      target = &config.api_url;
      seen = &seen_url;
    } else {
      continue;
    }
    if (*seen) throw Error(Position(key.Mark()) + ": mapping key \"" + name + "\" given twice");
    *seen = true;
    const YAML::Node& value = entry.second;
    if (value.IsNull()) continue;
    if (!value.IsScalar()) {
      throw Error(Position(value.Mark()) + ": " + name + " must be a text, got " + KindName(value));
    }
    CheckQuotesClosed(yaml, value);
    *target = value.Scalar();
  }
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
  std::string yaml = MarshalDirectoryConfig(config);

  std::string dir = DirName(path);
  std::string pattern = JoinPath(dir, std::string(BaseName(path)) + ".tmp-");
  std::string tmp_path = pattern + "XXXXXX";
  int fd = ::mkostemp(tmp_path.data(), O_CLOEXEC);
  if (fd < 0) throw FileError("open", pattern + "*", errno);

  if (::fchmod(fd, 0600) != 0) ThrowSaveError(tmp_path, fd, FileError("chmod", tmp_path, errno));
  size_t written = 0;
  while (written < yaml.size()) {
    ssize_t n = ::write(fd, yaml.data() + written, yaml.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowSaveError(tmp_path, fd, FileError("write", tmp_path, errno));
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) ThrowSaveError(tmp_path, fd, FileError("sync", tmp_path, errno));
  if (::close(fd) != 0) ThrowSaveError(tmp_path, -1, FileError("close", tmp_path, errno));
  if (::rename(tmp_path.c_str(), path.c_str()) != 0) {
    ThrowSaveError(tmp_path, -1, FileError("rename", tmp_path + " " + path, errno));
  }

  // Make the rename itself durable; a failure here leaves a complete file either way.
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void SaveDirectoryConfig(std::string_view dir, const DirectoryConfig& config) {
  SaveDirectoryConfigToPath(JoinPath(dir, kConfigFileNames[0]), config);
}

}  // namespace trovik::config
