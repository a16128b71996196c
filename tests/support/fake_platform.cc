/*
 * Fakes the platform over HTTP on two loopback listeners, api and storage. Each listener has an
 * accept thread that starts one thread per connection. Every parsed request is recorded under a
 * mutex, then answered by the newest matching scripted route; failing that, a generic in-memory
 * store lists, creates, reads, patches, deletes, duplicates and reorders items under /api/public/
 * and runs the presign, enqueue and status steps of an upload. Replies can be delayed, dropped or
 * stalled. Stop wakes every thread through a pipe and a condition variable, shuts connections down
 * and joins them all.
 */
#include "support/fake_platform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "api/http.h"
#include "base/error.h"
#include "text/hex.h"

namespace trovik::testing {

namespace {

using api::EqualFold;

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// expanded again.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// Splits on '&', then on the first '='. A key without '=' maps to "", an empty pair such as the
// one in "a=1&&b" yields key "", and a repeated key keeps its last value.
std::map<std::string, std::string> ParseQuery(std::string_view query) {
  std::map<std::string, std::string> out;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    out[text::PercentDecode(pair.substr(0, eq), true)] =
        eq == std::string_view::npos ? "" : text::PercentDecode(pair.substr(eq + 1), true);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

// Glob match: '*' = any run without '/', "**" = any run.
bool Glob(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  // "**" is tested before '*' so that it is not read as two single stars, which could never cross
  // a '/'.
  if (pattern.substr(0, 2) == "**") {
    for (size_t i = 0; i <= text.size(); ++i) {
      if (Glob(pattern.substr(2), text.substr(i))) return true;
    }
    return false;
  }
  if (pattern[0] == '*') {
    for (size_t i = 0; i <= text.size(); ++i) {
      if (Glob(pattern.substr(1), text.substr(i))) return true;
      if (i < text.size() && text[i] == '/') break;
    }
    return false;
  }
  return !text.empty() && pattern[0] == text[0] && Glob(pattern.substr(1), text.substr(1));
}

// Unlisted codes still yield a well-formed status line, with the placeholder phrase "Status".
std::string ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
// test process. Partial sends loop, EINTR retries, and zero or an error returns false so that
// Serve drops the connection.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(size_t(n));
  }
  return true;
}

// Ids are compared as text, so a seeded integer 42 matches the path segment "42". Types other than
// string and integer are compared through their compact JSON.
std::string IDText(const json::Value& id) {
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number_integer()) return std::to_string(id.get<int64_t>());
  return json::Compact(id);
}

// The one error reply of the store, shared by unknown paths, missing items, unknown jobs and
// unsupported methods.
Reply NotFound() {
  json::Value entry = json::Value::object();
  entry["code"] = 404;
  entry["message"] = "Not found";
  json::Value body = json::Value::object();
  body["errors"] = json::Value::array();
  body["errors"].push_back(std::move(entry));
  return Reply::JSON(404, body);
}

// ---- the generic store --------------------------------------------------------------------

using Segments = std::vector<std::string>;

// Decoded segments of a path below /api/public/, or nullopt for other paths.
std::optional<Segments> StoreSegments(std::string_view path) {
  // Only paths under /api/public/ belong to the store. "/api/public/collections/42" gives
  // {"collections","42"}, and a trailing slash adds a final empty segment, so "collections/" gives
  // {"collections",""}.
  constexpr std::string_view kPrefix = "/api/public/";
  if (path.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  path.remove_prefix(kPrefix.size());
  Segments out;
  while (true) {
    size_t slash = path.find('/');
    // Segments are decoded one at a time, after splitting, so an encoded slash stays inside its
    // segment.
    out.push_back(text::PercentDecode(path.substr(0, slash), false));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

// The list key and item key of a collection (its last segment names it).
std::pair<std::string, std::string> Keys(const Segments& collection) {
  const std::string& name = collection.back();
  // Taken from the grandparent of the collection: for {"story_sections","7","images"} it is
  // "story_sections", which makes the keys items and item.
  const std::string parent = collection.size() >= 3 ? collection[collection.size() - 3] : "";
  if (parent == "story_sections") return {"items", "item"};  // every section sub-item kind
  static const std::map<std::string, std::pair<std::string, std::string>> kIrregular = {
      {"layers", {"map_layers", "map_layer"}},       {"features", {"map_features", "map_feature"}},
      {"pois", {"map_pois", "map_poi"}},             {"path_nodes", {"map_path_nodes", "map_path_node"}},
      {"paths", {"map_paths", "map_path"}},          {"quizzes", {"quizzes", "quiz"}},
  };
  if (auto it = kIrregular.find(name); it != kIrregular.end()) return it->second;
  // Regular names lose one trailing 's' ("collections" gives collection). A name without a
  // trailing 's' uses the same word for both keys.
  std::string singular = name;
  if (!singular.empty() && singular.back() == 's') singular.pop_back();
  return {name, singular};
}

// In-memory platform data, keyed by the decoded segments of each collection path. It has no lock
// of its own: every caller in FakePlatform holds Impl::mu.
struct Store {
  std::map<Segments, std::vector<json::Value>> collections;
  // The default account answers GET account with content language "en". SetAccount and the script
  // replace it whole.
  json::Value account = {{"id", 1}, {"name", "Test Account"}, {"settings", {{"default_content_language", "en"}}}};
  // A single counter for all collections, so ids are unique across the whole store.
  int64_t next_id = 1;
  int64_t next_job = 1;
  std::map<std::string, json::Value> jobs;  // job id -> uploaded file

  // Non-object items become {}. A missing id gets next_id, and a missing position gets the count
  // plus one, so the first item of a collection is 1. The returned reference lives in the vector
  // and is only valid until the next push to that collection.
  json::Value& Add(const Segments& collection, json::Value item) {
    if (!item.is_object()) item = json::Value::object();
    if (!item.contains("id")) item["id"] = next_id++;
    auto& items = collections[collection];
    if (!item.contains("position")) item["position"] = int64_t(items.size()) + 1;
    items.push_back(std::move(item));
    return items.back();
  }

  json::Value* Find(const Segments& collection, const std::string& id) {
    auto it = collections.find(collection);
    if (it == collections.end()) return nullptr;
    for (json::Value& item : it->second) {
      // A linear scan, returning the first item whose id text matches.
      if (IDText(item["id"]) == id) return &item;
    }
    return nullptr;
  }

  // Returns a sorted copy. The sort is stable, so equal positions keep insertion order, and a
  // missing or non-integer position counts as 0.
  std::vector<json::Value> Sorted(const Segments& collection) const {
    auto it = collections.find(collection);
    if (it == collections.end()) return {};
    std::vector<json::Value> items = it->second;
    std::stable_sort(items.begin(), items.end(), [](const json::Value& a, const json::Value& b) {
      auto pos = [](const json::Value& v) { return v.contains("position") ? json::ToInt64(v["position"]).value_or(0) : 0; };
      return pos(a) < pos(b);
    });
    return items;
  }

  Reply List(const Segments& collection, const std::map<std::string, std::string>& query) {
    std::vector<json::Value> items = Sorted(collection);
    int64_t page = 1, per_page = 25;
    // A missing page or per_page falls back to 1 and 25. Text that atoll cannot read gives 0,
    // which is raised to 1.
    if (auto p = query.find("page"); p != query.end()) page = std::max<int64_t>(1, std::atoll(p->second.c_str()));
    if (auto p = query.find("per_page"); p != query.end()) per_page = std::max<int64_t>(1, std::atoll(p->second.c_str()));
    const int64_t count = int64_t(items.size());
    // With 60 items and per_page 25 there are 3 pages, and page 3 yields indices 50 to 59. A page
    // past the end gives an empty list with the same meta, and an empty collection reports 0
    // pages.
    const int64_t pages = (count + per_page - 1) / per_page;
    json::Value list = json::Value::array();
    for (int64_t i = (page - 1) * per_page; i < count && i < page * per_page; ++i) list.push_back(items[size_t(i)]);
    json::Value reply = json::Value::object();
    reply[Keys(collection).first] = std::move(list);
    reply["meta"] = json::MakeRecord({{"page", page}, {"pages", pages}, {"per_page", per_page}, {"count", count}});
    return Reply::JSON(200, reply);
  }

  Reply Handle(const RecordedRequest& req, const std::string& storage_url) {
    std::optional<Segments> segs = StoreSegments(req.path);
    if (!segs) return NotFound();
    const Segments& s = *segs;
    const std::string& m = req.method;
    // An unparseable body is treated as an empty object, so each handler just sees missing fields.
    auto body = [&]() -> json::Value {
      try {
        return json::Parse(req.body);
      } catch (const std::exception&) {
        return json::Value::object();
      }
    };

    // Checked before the generic rules: its single segment would otherwise count as a collection.
    if (s == Segments{"account"} && m == "GET") return Reply::JSON(200, account);
    if (s.size() >= 2 && s[0] == "uploaded_files") {
      // Hands back the storage listener's upload URL and form fields. The key uses next_job
      // without advancing it, so it names the job that the following enqueue will create.
      if (s.size() == 2 && s[1] == "presigned" && m == "POST") {
        json::Value b = body();
        std::string filename = b.is_object() && b.contains("filename") && b["filename"].is_string()
                                   ? b["filename"].get<std::string>() : "file";
        return Reply::JSON(200, {{"url", storage_url + "/upload"},
                                 {"fields", {{"key", "uploads/" + std::to_string(next_job) + "/" + filename},
                                             {"policy", "test-policy"},
                                             {"x-amz-signature", "test-signature"}}}});
      }
      if (s.size() == 2 && s[1] == "process_enqueue" && m == "POST") {
        json::Value b = body();
        std::string key = b.is_object() && b.contains("s3_url") && b["s3_url"].is_string()
                              ? b["s3_url"].get<std::string>() : "";
        // jobs holds its own copy of the stored uploaded_files item, so later patches to that item
        // do not show in the job status.
        std::string job = "job-" + std::to_string(next_job++);
        jobs[job] = Add({"uploaded_files"}, {{"s3_key", key}});
        return Reply::JSON(200, {{"job_id", job}});
      }
      // Any known job reports complete at 100 percent at once. An unknown job gets a 404.
      if (s.size() == 3 && s[1] == "process_status" && m == "GET") {
        auto job = jobs.find(s[2]);
        if (job == jobs.end()) return NotFound();
        return Reply::JSON(200, {{"status", "complete"}, {"pct_complete", 100}, {"message", "Processing complete"},
                                 {"uploaded_file", job->second}});
      }
    }

    const size_t n = s.size();
    // An even count ending in update_positions is a collection path followed by the action, such
    // as {"collections","update_positions"}. Each entry whose id is found gets its position (0
    // when absent); malformed entries and unknown ids are skipped, and the reply is success
    // regardless.
    if (n % 2 == 0 && s.back() == "update_positions" && m == "POST") {
      Segments collection(s.begin(), s.end() - 1);
      json::Value b = body();
      if (b.is_object() && b.contains("positions") && b["positions"].is_array()) {
        for (const json::Value& entry : b["positions"]) {
          if (!entry.is_object() || !entry.contains("id")) continue;
          if (json::Value* item = Find(collection, IDText(entry["id"]))) {
            (*item)["position"] = entry.value("position", json::Value(0));
          }
        }
      }
      return Reply::JSON(200, {{"success", true}});
    }
    // An odd count of at least three ending in an action is read as collection, item id and
    // action.
    if (n % 2 == 1 && n >= 3 && (s.back() == "appears_in" || s.back() == "duplicate")) {
      Segments collection(s.begin(), s.end() - 2);
      json::Value* item = Find(collection, s[n - 2]);
      if (item == nullptr) return NotFound();
      if (s.back() == "appears_in" && m == "GET") return Reply::JSON(200, json::Value::object());
      if (s.back() == "duplicate" && m == "POST") {
        // The id and position are dropped so that Add gives the copy fresh ones and places it
        // last.
        json::Value copy = *item;
        copy.erase("id");
        copy.erase("position");
        return Reply::JSON(201, {{Keys(collection).second, Add(collection, std::move(copy))}});
      }
      return NotFound();
    }
    // Every other odd count is a collection: GET lists a page of it, POST creates an item from the
    // body.
    if (n % 2 == 1) {  // a collection
      if (m == "GET") return List(s, ParseQuery(req.query));
      if (m == "POST") return Reply::JSON(201, {{Keys(s).second, Add(s, body())}});
      return NotFound();
    }
    // an item
    Segments collection(s.begin(), s.end() - 1);
    // An even count is an item: the last segment is its id, and everything before it names the
    // collection.
    json::Value* item = Find(collection, s.back());
    if (item == nullptr) return NotFound();
    const std::string key = Keys(collection).second;
    if (m == "GET") return Reply::JSON(200, {{key, *item}});
    // PATCH and PUT both merge top-level fields, replacing each given value whole. The id cannot
    // be changed, and a non-object body leaves the item as it was.
    if (m == "PATCH" || m == "PUT") {
      json::Value b = body();
      if (b.is_object()) {
        for (auto& [k, v] : b.items()) {
          if (k != "id") (*item)[k] = v;
        }
      }
      return Reply::JSON(200, {{key, *item}});
    }
    if (m == "DELETE") {
      auto query = ParseQuery(req.query);
      // With ?language=fr the key "fr" is removed from every object-valued field, so
      // {"title":{"en":"A","fr":"B"}} keeps only "en" and the item stays. Without a language,
      // every item with this id is removed.
      if (auto lang = query.find("language"); lang != query.end()) {
        // Only that locale's translations go.
        for (auto& [k, v] : item->items()) {
          if (v.is_object()) v.erase(lang->second);
        }
      } else {
        auto& items = collections[collection];
        std::erase_if(items, [&](const json::Value& v) { return IDText(v["id"]) == s.back(); });
      }
      return Reply::Empty(204);
    }
    return NotFound();
  }
};

// ---- routes -------------------------------------------------------------------------------

struct Route {
  // "*" matches any method.
  std::string method;
  std::string pattern;
  // The listener name, kAPI or kStorage, that a request must have arrived on.
  std::string listener;
  std::vector<Reply> replies;
  // The index of the next reply, which stops at replies.size().
  size_t next = 0;

  bool Matches(const RecordedRequest& r) const {
    if (listener != r.listener) return false;
    if (method != "*" && method != r.method) return false;
    return Glob(pattern, pattern.find('?') != std::string::npos ? r.target : r.path);
  }
  Reply Take() {
    // Replies are served in order and the last one repeats: with [A, B], calls give A, B, B and so
    // on. A route without replies answers an empty 200.
    if (replies.empty()) return Reply::Empty(200);
    Reply r = replies[std::min(next, replies.size() - 1)];
    if (next < replies.size()) ++next;
    return r;
  }
};

}  // namespace

// ---- records and replies ------------------------------------------------------------------

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    // The name is compared case-insensitively, and the first matching header wins.
    if (EqualFold(k, name)) return v;
  }
  return std::nullopt;
}

json::Value RecordedRequest::JSONBody() const { return json::Parse(body); }

// Headers become [name, value] pairs to keep their order and any duplicates. This is the line
// format of RecordTo's file.
json::Value RecordedRequest::ToJSON() const {
  json::Value hs = json::Value::array();
  for (const auto& [k, v] : headers) hs.push_back(json::Value::array({k, v}));
  return json::MakeRecord({{"listener", listener}, {"method", method}, {"target", target}, {"headers", hs}, {"body", body}});
}

Reply Reply::JSON(int status, const json::Value& body) {
  return Reply{status, json::Compact(body), {{"Content-Type", "application/json"}}};
}
Reply Reply::Text(int status, std::string body, std::string content_type) {
  return Reply{status, std::move(body), {{"Content-Type", std::move(content_type)}}};
}
Reply Reply::Empty(int status) { return Reply{status, "", {}}; }
Reply Reply::Redirect(int status, std::string location) {
  return Reply{status, "", {{"Location", std::move(location)}}};
}
// Tells Serve to close the connection without sending any response.
Reply Reply::Drop() {
  Reply r;
  r.drop = true;
  return r;
}

Reply Reply::FromJSON(const json::Value& e) {
  Reply r;
  // The status defaults to 200.
  r.status = int(json::ToInt64(e.value("status", json::Value(200))).value_or(200));
  if (e.contains("json")) {
    // JSON() replaces r whole, so it has to run before the headers, delay and drop are applied.
    // The status read just above is carried over.
    r = JSON(r.status, e["json"]);
  } else if (e.contains("body")) {
    r.body = e["body"].get<std::string>();
  }
  if (e.contains("headers")) {
    for (auto& [k, v] : e["headers"].items()) {
      // A scripted header replaces any header of the same name in any case, such as the
      // Content-Type set by "json".
      std::erase_if(r.headers, [&](const auto& h) { return EqualFold(h.first, k); });
      r.headers.emplace_back(k, v.get<std::string>());
    }
  }
  r.delay_ms = int(json::ToInt64(e.value("delay_ms", json::Value(0))).value_or(0));
  r.drop = e.value("drop", json::Value(false)).get<bool>();
  return r;
}

// ---- the servers --------------------------------------------------------------------------

struct FakePlatform::Impl {
  struct Listener {
    std::string name;
    int fd = -1;
    int port = 0;
    std::thread thread;
  };

  // Guards routes, records, record_file, store_enabled and store. The options copied by the
  // constructor are set before any thread starts.
  mutable std::mutex mu;
  std::vector<Route> routes;
  std::vector<RecordedRequest> records;
  std::ofstream record_file;
  bool store_enabled = true;
  bool discard_storage_bodies = false;
  Store store;

  Listener api, storage;
  // Writing one byte here wakes the accept loops blocked in poll.
  int wake[2] = {-1, -1};
  std::atomic<bool> stopping{false};
  std::mutex stop_mu;
  // Wakes replies that are waiting out a delay or stalled until Stop.
  std::condition_variable stop_cv;
  std::mutex conn_mu;
  std::vector<std::thread> connections;
  // Descriptors of open connections, so that Stop can shut them down and unblock their recv.
  std::set<int> open_fds;

  std::string URLOf(const Listener& l) const { return "http://127.0.0.1:" + std::to_string(l.port); }
  // "{{api}}" and "{{storage}}" replaced by the listeners' base URLs.
  std::string Expand(std::string text) const {
    return ReplaceAll(ReplaceAll(std::move(text), "{{api}}", URLOf(api)), "{{storage}}", URLOf(storage));
  }

  void Start(Listener& l, std::string_view name, int port) {
    l.name = std::string(name);
    l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (l.fd < 0) throw std::runtime_error("fake platform: socket failed");
    int one = 1;
    ::setsockopt(l.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (::bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(l.fd, 64) != 0) {
      throw std::runtime_error("fake platform: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    socklen_t len = sizeof addr;
    ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // A requested port of 0 lets the kernel choose one; getsockname reads back the real number.
    l.port = ntohs(addr.sin_port);
    // The thread keeps a reference to l, so l must stay where it is for the thread's lifetime.
    // Both listeners are members of Impl, which sits behind unique_ptr.
    l.thread = std::thread([this, &l] { AcceptLoop(l); });
  }

  void AcceptLoop(Listener& l) {
    while (!stopping) {
      // Waits on the listening socket and the wake pipe together, with no timeout, because Stop
      // always writes to the pipe.
      pollfd fds[2] = {{l.fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The wake byte is never read, so the pipe stays readable and both accept loops see it.
      if (stopping || (fds[1].revents & POLLIN)) return;
      int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(conn_mu);
      // Checked again under conn_mu because Stop takes the thread list under this lock. A
      // connection accepted after that would never be joined, so it is closed instead.
      if (stopping) {
        ::close(fd);
        return;
      }
      open_fds.insert(fd);
      connections.emplace_back([this, fd, name = l.name] { Serve(fd, name); });
    }
  }

  void Stop() {
    // The order is: raise the flag, wake the accept loops and any delayed replies, join the accept
    // threads, then shut down open connections and join their threads.
    stopping = true;
    if (wake[1] >= 0) (void)!::write(wake[1], "x", 1);
    stop_cv.notify_all();
    for (Listener* l : {&api, &storage}) {
      if (l->thread.joinable()) l->thread.join();
      if (l->fd >= 0) ::close(l->fd);
    }
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(conn_mu);
      // shutdown rather than close: it unblocks recv in Serve, and Serve then closes the
      // descriptor itself.
      for (int fd : open_fds) ::shutdown(fd, SHUT_RDWR);
      threads.swap(connections);
    }
    // Joined outside conn_mu, because each Serve takes that lock to unregister itself as it ends.
    for (std::thread& t : threads) t.join();
    for (int fd : wake) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Reads one request from the connection; false at end of connection.
  // discard_body: a body of announced length is read and dropped (recorded as empty), so that
  // huge uploads cost no memory here.
  static bool ReadRequest(int fd, std::string& buffer, RecordedRequest& req, bool& close_after,
                          bool discard_body) {
    // Reads up to 64 KiB into buffer, retrying on EINTR. It returns false on end of stream or an
    // error.
    auto fill = [&]() {
      char chunk[65536];
      ssize_t n;
      do {
        n = ::recv(fd, chunk, sizeof chunk, 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return false;
      buffer.append(chunk, size_t(n));
      return true;
    };
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      // A head still without its blank line after 1 MiB ends the connection.
      if (buffer.size() > (1 << 20) || !fill()) return false;
    }
    std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    // In "GET /x HTTP/1.1" the first space ends the method and the last space begins the version,
    // and the target lies between them. A line with a single space is refused.
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    req.method = line.substr(0, sp1);
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = req.target.find('?');
    req.path = req.target.substr(0, q);
    req.query = q == std::string::npos ? "" : req.target.substr(q + 1);
    std::string rest = line_end == std::string::npos ? "" : head.substr(line_end + 2);
    // Lines without a colon are ignored. Leading spaces and tabs are trimmed from a value;
    // trailing ones are kept.
    while (!rest.empty()) {
      size_t e = rest.find("\r\n");
      std::string h = rest.substr(0, e);
      size_t colon = h.find(':');
      if (colon != std::string::npos) {
        size_t v = colon + 1;
        while (v < h.size() && (h[v] == ' ' || h[v] == '\t')) ++v;
        req.headers.emplace_back(h.substr(0, colon), h.substr(v));
      }
      if (e == std::string::npos) break;
      rest.erase(0, e + 2);
    }
    if (auto c = req.Header("Connection"); c && EqualFold(*c, "close")) close_after = true;
    // Sent before reading the body, since a client waiting for 100 Continue would otherwise hold
    // the body back.
    if (auto e = req.Header("Expect"); e && EqualFold(*e, "100-continue")) {
      WriteAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    // Each chunk is a hex size line, its data and a CRLF, and a zero size ends the body.
    // "5\r\nhello\r\n0\r\n\r\n" gives "hello".
    if (auto te = req.Header("Transfer-Encoding"); te && EqualFold(*te, "chunked")) {
      while (true) {
        size_t le;
        while ((le = buffer.find("\r\n")) == std::string::npos) {
          if (!fill()) return false;
        }
        size_t size = std::stoul(buffer.substr(0, le), nullptr, 16);
        buffer.erase(0, le + 2);
        while (buffer.size() < size + 2) {
          if (!fill()) return false;
        }
        req.body.append(buffer, 0, size);
        buffer.erase(0, size + 2);
        if (size == 0) break;
      }
    } else if (auto cl = req.Header("Content-Length"); cl && discard_body) {
      size_t left = std::stoul(*cl);
      const size_t buffered = std::min(left, buffer.size());
      buffer.erase(0, buffered);
      left -= buffered;
      char chunk[65536];
      while (left > 0) {
        ssize_t n;
        do {
          n = ::recv(fd, chunk, std::min(left, sizeof chunk), 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        left -= size_t(n);
      }
    } else if (auto cl = req.Header("Content-Length")) {
      size_t length = std::stoul(*cl);
      while (buffer.size() < length) {
        if (!fill()) return false;
      }
      // Bytes past the announced length stay in buffer for the next request on the connection.
      req.body = buffer.substr(0, length);
      buffer.erase(0, length);
    }
    return true;
  }

  Reply Choose(const RecordedRequest& req) {
    std::lock_guard lock(mu);
    // Recorded before routing, so requests answered by a drop or a stall still appear in Requests.
    records.push_back(req);
    if (record_file.is_open()) {
      // Flushed line by line, so the file is complete at any moment of the run.
      record_file << json::Compact(req.ToJSON()) << "\n";
      record_file.flush();
    }
    // Scanned from the newest route, so a route added later overrides an earlier one for the same
    // request.
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      if (it->Matches(req)) return it->Take();
    }
    if (store_enabled) {
      // The storage listener accepts any form POST with 204. With the store disabled, unrouted
      // requests all get 404.
      if (req.listener == kStorage) return req.method == "POST" ? Reply::Empty(204) : NotFound();
      return store.Handle(req, URLOf(storage));
    }
    return NotFound();
  }

  void Serve(int fd, std::string listener) {
    std::string buffer;
    bool close_after = false;
    // Keep-alive loop: buffer carries any bytes read beyond one request over to the next.
    while (!stopping && !close_after) {
      RecordedRequest req;
      req.listener = listener;
      if (!ReadRequest(fd, buffer, req, close_after, discard_storage_bodies && listener == kStorage)) {
        break;
      }
      Reply reply = Choose(req);
      if (reply.delay_ms > 0) {
        std::unique_lock lock(stop_mu);
        // Waits on the condition variable rather than sleeping, so Stop cuts a long delay short.
        stop_cv.wait_for(lock, std::chrono::milliseconds(reply.delay_ms), [&] { return stopping.load(); });
      }
      if (reply.drop) break;
      std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
      // Header values are expanded as well, so a Location of "{{api}}/next" points at this
      // listener.
      for (const auto& [k, v] : reply.headers) out += k + ": " + Expand(v) + "\r\n";
      // A long body (the bench's 3 MB list page) is sent as it is, without copies.
      const bool templated = reply.body.find("{{") != std::string::npos;
      const std::string expanded = templated ? Expand(reply.body) : std::string();
      const std::string& body = templated ? expanded : reply.body;
      out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
      if (reply.stall) {
        // Sends the head and half of the body, then holds the connection open until Stop, so the
        // client sees a body cut short.
        WriteAll(fd, out + body.substr(0, body.size() / 2));
        std::unique_lock lock(stop_mu);
        stop_cv.wait(lock, [&] { return stopping.load(); });
        break;
      }
      if (body.size() < 65536) {
        out += body;  // one write: a short body after the head would wait for an ACK (Nagle)
        if (!WriteAll(fd, out)) break;
      } else if (!WriteAll(fd, out) || !WriteAll(fd, body)) {
        break;
      }
    }
    // Unregistered under conn_mu before close, so Stop never shuts down a descriptor number
    // already reused elsewhere.
    std::lock_guard lock(conn_mu);
    open_fds.erase(fd);
    ::close(fd);
  }
};

FakePlatform::FakePlatform() : FakePlatform(Options{}) {}

FakePlatform::FakePlatform(const Options& options) : impl_(std::make_unique<Impl>()) {
  impl_->store_enabled = options.store;
  impl_->discard_storage_bodies = options.discard_storage_bodies;
  // The pipe exists before Start, because the accept loops poll it from their first iteration.
  if (::pipe2(impl_->wake, O_CLOEXEC) != 0) throw std::runtime_error("fake platform: pipe failed");
  impl_->Start(impl_->api, kAPI, options.api_port);
  impl_->Start(impl_->storage, kStorage, options.storage_port);
}

// Stop joins every thread before Impl, which they use, is destroyed.
FakePlatform::~FakePlatform() { impl_->Stop(); }

std::string FakePlatform::api_url() const { return impl_->URLOf(impl_->api); }
std::string FakePlatform::storage_url() const { return impl_->URLOf(impl_->storage); }
int FakePlatform::api_port() const { return impl_->api.port; }
int FakePlatform::storage_port() const { return impl_->storage.port; }

void FakePlatform::On(std::string method, std::string pattern, std::vector<Reply> replies,
                      std::string_view listener) {
  std::lock_guard lock(impl_->mu);
  // Appended last, which gives the new route precedence over all earlier ones in Choose.
  impl_->routes.push_back(Route{std::move(method), std::move(pattern), std::string(listener), std::move(replies)});
}

void FakePlatform::LoadScript(const json::Value& script) {
  // Applied in this order: store switch, account, seeds in array order, then routes.
  if (script.contains("store")) SetStoreEnabled(script["store"].get<bool>());
  if (script.contains("account")) SetAccount(script["account"]);
  if (script.contains("seed")) {
    for (const auto& [path, items] : script["seed"].items()) {
      for (const json::Value& item : items) Seed(path, item);
    }
  }
  if (script.contains("routes")) {
    for (const json::Value& r : script["routes"]) {
      std::vector<Reply> replies;
      // A route may give "reply", "replies" or both; the single reply is served first.
      if (r.contains("reply")) replies.push_back(Reply::FromJSON(r["reply"]));
      if (r.contains("replies")) {
        for (const json::Value& e : r["replies"]) replies.push_back(Reply::FromJSON(e));
      }
      // The method defaults to "*" and the listener to the api listener.
      On(r.value("method", json::Value("*")).get<std::string>(), r["path"].get<std::string>(), std::move(replies),
         r.value("listener", json::Value(std::string(kAPI))).get<std::string>());
    }
  }
}

std::vector<RecordedRequest> FakePlatform::Requests() const {
  std::lock_guard lock(impl_->mu);
  // Returns a copy taken under the lock, so callers can read it while connections are still
  // recording.
  return impl_->records;
}

std::vector<RecordedRequest> FakePlatform::Requests(std::string_view listener) const {
  std::vector<RecordedRequest> out;
  // Filters that copy, moving out the matching records.
  for (RecordedRequest& r : Requests()) {
    if (r.listener == listener) out.push_back(std::move(r));
  }
  return out;
}

void FakePlatform::ClearRequests() {
  std::lock_guard lock(impl_->mu);
  impl_->records.clear();
}

void FakePlatform::RecordTo(const std::string& path) {
  std::lock_guard lock(impl_->mu);
  // Opened in append mode, so several platforms or runs can write to one file.
  impl_->record_file.open(path, std::ios::app);
  if (!impl_->record_file) throw std::runtime_error("fake platform: cannot write " + path);
}

json::Value FakePlatform::Seed(std::string_view collection_path, json::Value item) {
  std::optional<Segments> segs = StoreSegments(collection_path);
  if (!segs) throw std::runtime_error("fake platform: not a store path: " + std::string(collection_path));
  std::lock_guard lock(impl_->mu);
  // Returns the stored item with its assigned id and position. Paths outside /api/public/ throw
  // rather than being ignored.
  return impl_->store.Add(*segs, std::move(item));
}

std::vector<json::Value> FakePlatform::Items(std::string_view collection_path) const {
  std::optional<Segments> segs = StoreSegments(collection_path);
  // Paths outside the store give an empty list.
  if (!segs) return {};
  std::lock_guard lock(impl_->mu);
  return impl_->store.Sorted(*segs);
}

void FakePlatform::SetAccount(json::Value account) {
  std::lock_guard lock(impl_->mu);
  impl_->store.account = std::move(account);
}

void FakePlatform::SetStoreEnabled(bool enabled) {
  std::lock_guard lock(impl_->mu);
  impl_->store_enabled = enabled;
}

}  // namespace trovik::testing
