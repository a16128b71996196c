// The connection to the content API: base URL, API key, HTTP client.
//
// Every endpoint function goes through DoRequest (or the thin Get/Post/Patch/Delete), which
// sends one JSON exchange with the headers "X-Api-Token", "Content-Type: application/json" and
// "Accept: application/json" and turns a status of 400 or more into an APIError. Failures are
// thrown as trovik::Error:
//   "parsing URL: ..."        the base URL plus path is not a URL, or the base URL has a query
//                             or fragment
//   "marshaling body: ..."    the body cannot be written as JSON (NaN, infinity)
//   "creating request: ..."   an invalid method, or an API key holding a control character
//                             (other than tab), which would end its header line
//   "request failed: ..."     transport failure, refused redirect, the 30-second limit
//   "parsing response: ..."   a reply that is not JSON (or not an object where one is expected)
//   APIError                  status 400 or more, unwrapped
//
// A Client is cheap to copy; copies share the cached default content language. It may be used
// from several threads at once.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "api/errors.h"
#include "api/http.h"
#include "json/json.h"

namespace trovik::api {

// Query parameters: sent form-encoded, keys in ascending byte order; empty sends no "?".
using Query = std::map<std::string, std::string>;

struct AccountSettings {
  std::string default_content_language;  // "default_content_language"
};

// The reply of the account endpoint (decoded at the top level).
struct Account {
  int64_t id = 0;            // "id"
  std::string name;          // "name"
  AccountSettings settings;  // "settings"

  // The account as the account command and tool show it: {"id", "name", "settings":
  // {"default_content_language"}}.
  json::Value ToJSON() const;
};

inline constexpr std::chrono::seconds kAPITimeout{30};

class Client {
 public:
  Client();  // empty; use NewClient

  std::string base_url;  // trimmed of white space and of every trailing "/"
  std::string api_key;   // trimmed of white space
  HTTPClient http;      // 30-second overall limit; transport replaceable

  // One JSON exchange. path begins with "/" and is appended to base_url unchanged (build it
  // with BuildPath of endpoint.h). body null means no body. Returns the decoded reply of a
  // status below 400; null when the body was empty or decode_reply is false (deletes and
  // reorders, whose replies are never read).
  json::Value DoRequest(std::string_view method, std::string_view path, const Query& query,
                        const json::Value* body, bool decode_reply = true) const;

  // DoRequest without decoding: the body of a reply below 400 as it came ("" when empty).
  std::string DoRequestText(std::string_view method, std::string_view path, const Query& query,
                            const json::Value* body) const;

  json::Value Get(std::string_view path, const Query& query = {}) const {
    return DoRequest("GET", path, query, nullptr);
  }
  json::Value Post(std::string_view path, const json::Value* body) const {
    return DoRequest("POST", path, {}, body);
  }
  json::Value Patch(std::string_view path, const json::Value* body) const {
    return DoRequest("PATCH", path, {}, body);
  }
  void Delete(std::string_view path, const Query& query = {}) const {
    DoRequest("DELETE", path, query, nullptr, /*decode_reply=*/false);
  }

  // One GET returning the reply bytes undecoded (headers "X-Api-Token" and "Accept: */*").
  std::string GetRaw(std::string_view path, const Query& query = {}) const;

  // The account's default content language, looked up once per Client even under concurrent
  // callers. "en" when the account endpoint answers with a 4xx status or has no setting. A
  // transport failure, a 5xx status or an undecodable reply is thrown (also on later calls):
  // a write must not file its text under a guessed language.
  std::string DefaultContentLanguage() const;

  // Wraps the transport in the debug dump writing to w (call before the first request).
  void EnableDebug(std::ostream& w);

  // The transport in use (http.transport, or the default one).
  std::shared_ptr<Transport> transport() const;

 private:
  struct LanguageCache;
  std::shared_ptr<LanguageCache> language_;
};

// Refuses an API key that no request could carry: one holding a control character other than
// tab, which would end its header line (and let the key add headers of its own choosing).
// Throws "invalid API key: it holds the control character "\x01"". Every request checks its
// key so; connect, configure_project and config init check it before they keep or save one.
void CheckAPIKey(std::string_view api_key);

// No network access and no library loading.
Client NewClient(std::string_view base_url, std::string_view api_key);

// GET "/api/public/account", decoded at the top level.
Account GetAccount(const Client& client);

// A reply body decoded as DoRequest decodes it: null when empty, "parsing response: ..." when
// it is not JSON.
json::Value ParseReply(std::string_view body);

// The reply as a generic object: an object as is, null stays null; anything else throws
// "parsing response: json: cannot decode <kind> into an object".
json::Value ExpectObject(json::Value reply);

// Form encoding of a query ("a=1&q=x+y"), keys in ascending byte order.
std::string EncodeQuery(const Query& query);

}  // namespace trovik::api
