// A fake of the content platform for tests: two small HTTP/1.1 servers on 127.0.0.1 (free
// ports), one standing in for the API and one for the object storage of uploads (it also
// serves as "another origin" in redirect tests).
//
// Every request is recorded before it is answered: listener, method, the raw undecoded target,
// headers in order, body. Replies come from, in this order:
//   1. scripted routes (On): method + pattern, a sequence of replies (the last one repeats),
//      each with status, body, headers, an optional delay or a dropped connection;
//   2. the generic store (on by default), which behaves like the API for every family under
//      /api/public/: list (with page/per_page and "meta"), get, create, update, delete (with
//      "language" removing one locale), update_positions, appears_in, duplicate, the account,
//      and the upload legs (presigned, storage POST, process_enqueue, process_status);
//   3. otherwise 404 with an error envelope.
// The store names a collection's list and item keys after its last path segment ("collections"
// -> "collections"/"collection"), with the API's exceptions built in: section sub-items use
// "items"/"item", map layers, features, POIs, path nodes and paths take a "map_" prefix, and
// "quizzes" -> "quiz". Anything it does not model (find_path, split, add_elevation, urls) is
// scripted with On().
//
// In-process use:
//   FakePlatform fake;                                  // both listeners running
//   fake.On("GET", "/api/public/account", {Reply::JSON(500, {{"errors", ...}})});
//   auto client = api::NewClient(fake.api_url(), "key");
//   ... ; auto seen = fake.Requests();                  // copies, thread-safe
//
// As a program (tests/support/fake_platform_main.cc) for end-to-end runs: see that file.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"

namespace trovik::testing {

inline constexpr std::string_view kAPI = "api";
inline constexpr std::string_view kStorage = "storage";

struct RecordedRequest {
  std::string listener;  // "api" or "storage"
  std::string method;
  std::string target;  // raw request target, exactly as received
  std::string path;    // target before '?'
  std::string query;   // target after '?', "" when none
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // First value of a header (name compared case-insensitively).
  std::optional<std::string> Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const { return Header(name).has_value(); }
  // The body parsed as JSON (throws when it is not).
  json::Value JSONBody() const;
  // {"listener","method","target","headers":[[name,value],...],"body"}
  json::Value ToJSON() const;
};

struct Reply {
  int status = 200;
  // "{{api}}" and "{{storage}}" in the body and header values become the listeners' base URLs.
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added
  int delay_ms = 0;   // wait before answering
  bool drop = false;  // close the connection without answering (a transport failure)
  // Send the head and the first half of the body, then hold the connection until the server
  // stops: a download that hangs mid-way.
  bool stall = false;

  static Reply JSON(int status, const json::Value& body);  // Content-Type: application/json
  static Reply Text(int status, std::string body, std::string content_type = "text/plain");
  static Reply Empty(int status);  // no body
  static Reply Redirect(int status, std::string location);
  static Reply Drop();
  // From a script entry: {"status", "json" | "body", "headers": {..}, "delay_ms", "drop"}.
  static Reply FromJSON(const json::Value& entry);
};

class FakePlatform {
 public:
  struct Options {
    int api_port = 0;      // 0 = a free port
    int storage_port = 0;  // 0 = a free port
    bool store = true;     // the generic store answers unscripted /api/public/ requests
    // Storage request bodies are read and dropped (recorded empty): for uploads of files too
    // large to hold, such as a memory benchmark's.
    bool discard_storage_bodies = false;
  };
  FakePlatform();
  explicit FakePlatform(const Options& options);
  ~FakePlatform();  // stops both listeners and joins every connection
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  std::string api_url() const;      // "http://127.0.0.1:<port>"
  std::string storage_url() const;  // "http://127.0.0.1:<port>"
  int api_port() const;
  int storage_port() const;

  // Scripts a route. pattern matches the raw path ('*' = any run without '/', "**" = any run);
  // a pattern holding '?' matches the whole raw target. method "*" matches any method. Later
  // routes win over earlier ones. The replies are used in order, the last one repeating.
  void On(std::string method, std::string pattern, std::vector<Reply> replies,
          std::string_view listener = kAPI);
  // Loads {"store": bool, "account": {..}, "seed": {"<collection path>": [items]},
  //        "routes": [{"method","path","listener","reply": {..} | "replies": [..]}]}.
  void LoadScript(const json::Value& script);

  // Every request so far, in arrival order (optionally of one listener).
  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> Requests(std::string_view listener) const;
  void ClearRequests();
  // Also appends each request as one JSON line to this file (flushed per line).
  void RecordTo(const std::string& path);

  // ---- the generic store ----
  // Adds an item to a collection path such as "/api/public/collections" or
  // "/api/public/collections/7/collection_items" (segments as sent, escaped or not); gives it
  // the next integer "id" when it has none. Returns the item as stored.
  json::Value Seed(std::string_view collection_path, json::Value item);
  // The items of a collection path, in position order.
  std::vector<json::Value> Items(std::string_view collection_path) const;
  // The reply of GET /api/public/account.
  void SetAccount(json::Value account);
  void SetStoreEnabled(bool enabled);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trovik::testing
