#include "completion/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "config/file_io.h"
#include "json/json.h"
#include "text/format.h"

namespace trovik::completion {
namespace {

// A name used as one part of a cache path.
void CheckPathPart(std::string_view what, std::string_view part) {
  if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos ||
      part.find('\0') != std::string_view::npos) {
    throw Error(text::Sprintf("invalid %s %q for a cache path", what, part));
  }
}

// Creates dir and its missing parents with the given mode.
void MakeDirs(const std::string& dir, mode_t mode) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw config::FileError("mkdir", dir, ENOTDIR);
  }
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeDirs(dir.substr(0, slash), mode);
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) {
    throw config::FileError("mkdir", dir, errno);
  }
}

void WriteWhole(const std::string& path, std::string_view data) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw config::FileError("open", path, errno);
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      throw config::FileError("write", path, code);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0 && errno != EINTR) throw config::FileError("close", path, errno);
}

// A text member of an entry: a text, or empty when absent or null.
std::string TextMember(const json::Value& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return "";
  if (!it->is_string()) throw Error(text::Sprintf("entry member %q is not a text", key));
  return it->get<std::string>();
}

struct Decoded {
  std::vector<CacheEntry> entries;
  std::optional<Time> fetched_at;  // nothing when absent or the zero time
};

Decoded Decode(std::string_view data) {
  json::Value file = json::Parse(data);
  Decoded out;
  if (file.is_null()) return out;
  if (!file.is_object()) throw Error("the cache file is not a JSON object");

  auto items = file.find("items");
  if (items != file.end() && !items->is_null()) {
    if (!items->is_array()) throw Error("\"items\" is not a list");
    for (const json::Value& item : *items) {
      if (item.is_null()) {
        out.entries.push_back({});
        continue;
      }
      if (!item.is_object()) throw Error("an entry of \"items\" is not an object");
      out.entries.push_back({TextMember(item, "id"), TextMember(item, "name")});
    }
  }

  auto fetched = file.find("fetched_at");
  if (fetched != file.end() && !fetched->is_null()) {
    if (!fetched->is_string()) throw Error("\"fetched_at\" is not a text");
    out.fetched_at = ParseRFC3339(fetched->get<std::string>());
  }
  return out;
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

LoadedWithTime LoadWithFetchTime(std::string_view account_key, std::string_view resource,
                                 const config::Env& env) {
  std::string path;
  try {
    path = CachePath(account_key, resource, env);
  } catch (const Error&) {
    return {};  // no cache directory: nothing cached
  }

  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    throw config::FileError("stat", path, errno);
  }
  std::string data = config::ReadFile(path);
  Decoded decoded;
  try {
    decoded = Decode(data);
  } catch (const Error& e) {
    throw Error("parsing " + path, e);
  }

  LoadedWithTime out;
  out.fetch_time = decoded.fetched_at ? *decoded.fetched_at : ModificationTime(st);
  out.stale = IsStale(*out.fetch_time, Clock::now());
  out.entries = std::move(decoded.entries);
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
      items.push_back(json::MakeRecord({{"id", e.ID}, {"name", e.Name}}));
    }
  }
  return json::Compact(
      json::MakeRecord({{"items", std::move(items)}, {"fetched_at", FormatRFC3339(fetched_at)}}));
}

void Save(std::string_view account_key, std::string_view resource,
          const std::vector<CacheEntry>& entries, const config::Env& env) {
  std::string path = CachePath(account_key, resource, env);
  std::string data = EncodeCacheFile(entries, Clock::now());
  MakeDirs(path.substr(0, path.find_last_of('/')), 0755);
  WriteWhole(path, data);
}

}  // namespace trovik::completion
