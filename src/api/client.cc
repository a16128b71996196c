/*
 * Turns a path, query and optional JSON body into one HTTP exchange. It checks the base URL,
 * method and API key, sends through the HTTP client, raises APIError for status 400 or more, and
 * decodes the reply. Each stage wraps its failure in an Error that names the stage. The file also
 * decodes the account reply. Every Client copy shares one cached default content language, looked
 * up under std::call_once.
 */
#include "api/client.h"

#include <mutex>

#include "base/error.h"
#include "text/format.h"
#include "text/hex.h"

namespace trovik::api {

// Exactly one of language and error is filled once the once flag has run. Clients hold this
// through a shared_ptr, so copies share one lookup.
struct Client::LanguageCache {
  std::once_flag once;
  std::string language;
  std::shared_ptr<const Error> error;
};

namespace {

// Every JSON number, integer or float, is called "number" in decode messages. Any kind not matched
// above is named "null".
std::string KindName(const json::Value& v) {
  if (v.is_array()) return "array";
  if (v.is_string()) return "string";
  if (v.is_boolean()) return "bool";
  if (v.is_number()) return "number";
  if (v.is_object()) return "object";
  return "null";
}

Error ParsingResponse(const std::string& why) { return Error("parsing response", Error(why)); }

// Method names are HTTP tokens; anything else cannot become a request.
bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    // Rejects the empty string, control bytes, space, DEL, any byte of 0x80 or more, and the HTTP
    // separator characters. "GET" passes, while "GE T" or "GET/" fails.
    if (c <= 0x20 || c >= 0x7f || std::string_view("\"(),/:;<=>?@[\\]{}").find(char(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Refused before anything is sent.
void CheckRequestKey(const Client& client) {
  try {
    CheckAPIKey(client.api_key);
  } catch (const Error& e) {
    throw Error("creating request", e);
  }
}

Response Exchange(const Client& client, Request request) {
  try {
    return client.http.Do(std::move(request));
  } catch (const Error& e) {
    throw Error("request failed", e);
  }
}

std::string BuildURL(const Client& client, std::string_view path, const Query& query) {
  // The path goes after the base URL: behind a query or fragment it would never reach the
  // server as a path, and every request would silently go to the base URL itself.
  if (client.base_url.find_first_of("?#") != std::string::npos) {
    throw Error("parsing URL",
                Error(text::Sprintf("the API base URL %q has a query or fragment", client.base_url)));
  }
  std::string url = client.base_url + std::string(path);
  try {
    // ParseURL runs only to validate the joined URL; its result is not kept. The query is appended
    // after this check.
    ParseURL(url);
  } catch (const Error& e) {
    throw Error("parsing URL", e);
  }
  if (!query.empty()) url += "?" + EncodeQuery(query);
  return url;
}

std::string DecodeText(const json::Value& object, const char* key) {
  auto it = object.find(key);
  // A missing or null field decodes as "" so that absent optional fields are not errors; any other
  // non-text kind throws.
  if (it == object.end() || it->is_null()) return "";
  if (!it->is_string()) throw ParsingResponse(text::Sprintf("json: cannot decode %s into the text field %q", KindName(*it), key));
  return it->get<std::string>();
}

int64_t DecodeInt(const json::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return 0;
  std::optional<int64_t> v = json::ToInt64(*it);
  // A value ToInt64 does not accept, such as text, throws with its kind named. A missing or null
  // field gives 0.
  if (!v) throw ParsingResponse(text::Sprintf("json: cannot decode %s into the integer field %q", KindName(*it), key));
  return *v;
}

}  // namespace

void CheckAPIKey(std::string_view api_key) {
  if (const std::optional<char> c = ForbiddenHeaderByte(api_key)) {
    throw Error(text::Sprintf("invalid API key: it holds the control character %q",
                              std::string(1, *c)));
  }
}

std::string EncodeQuery(const Query& query) {
  auto escape = [](std::string_view s) { return text::PercentEncode(s, /*space_as_plus=*/true); };
  std::string out;
  for (const auto& [key, value] : query) {  // std::map: ascending byte order
    if (!out.empty()) out += '&';
    out += escape(key) + "=" + escape(value);
  }
  return out;
}

// Every default-constructed Client gets a fresh cache. Only copies made from it share that cache.
Client::Client() : language_(std::make_shared<LanguageCache>()) { http.timeout = kAPITimeout; }

Client NewClient(std::string_view base_url, std::string_view api_key) {
  Client client;
  std::string_view base = text::TrimSpace(base_url);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  client.base_url = std::string(base);
  client.api_key = std::string(text::TrimSpace(api_key));
  return client;
}

std::shared_ptr<Transport> Client::transport() const {
  return http.transport ? http.transport : DefaultTransport();
}

// Wraps whatever transport is current, so calling this twice stacks two debug layers.
void Client::EnableDebug(std::ostream& w) { http.transport = NewDebugTransport(transport(), w); }

json::Value Client::DoRequest(std::string_view method, std::string_view path, const Query& query,
                              const json::Value* body, bool decode_reply) const {
  const std::string reply = DoRequestText(method, path, query, body);
  // The request is still sent; only the decoding is skipped.
  if (!decode_reply) return nullptr;
  return ParseReply(reply);
}

std::string Client::DoRequestText(std::string_view method, std::string_view path,
                                  const Query& query, const json::Value* body) const {
  Request request;
  request.url = BuildURL(*this, path, query);
  // The body is marshaled before the method and key checks. So a request with both a bad body and
  // a bad method reports "marshaling body".
  if (body != nullptr) {
    try {
      request.body = json::Compact(*body);
    } catch (const Error& e) {
      throw Error("marshaling body", e);
    }
  }
  if (!IsToken(method)) throw Error("creating request", Error(text::Sprintf("invalid method %q", method)));
  CheckRequestKey(*this);
  request.method = std::string(method);
  request.headers = {{"X-Api-Token", api_key},
                     {"Content-Type", "application/json"},
                     {"Accept", "application/json"}};
  Response response = Exchange(*this, std::move(request));
  // The failing reply's body goes to APIError::FromReply, and the APIError is thrown unwrapped.
  if (response.status >= 400) throw APIError::FromReply(response.status, response.body);
  return std::move(response.body);
}

json::Value ParseReply(std::string_view body) {
  // An empty body, as from a delete, decodes to null instead of a parse error.
  if (body.empty()) return nullptr;
  try {
    return json::Parse(body);
  } catch (const Error& e) {
    throw Error("parsing response", e);
  }
}

std::string Client::GetRaw(std::string_view path, const Query& query) const {
  Request request;
  request.url = BuildURL(*this, path, query);
  CheckRequestKey(*this);
  // No Content-Type is sent, since this request carries no body.
  request.headers = {{"X-Api-Token", api_key}, {"Accept", "*/*"}};
  Response response = Exchange(*this, std::move(request));
  if (response.status >= 400) throw APIError::FromReply(response.status, response.body);
  return std::move(response.body);
}

json::Value ExpectObject(json::Value reply) {
  // Null passes through, so GetAccount can return an Account with all fields left at their
  // defaults.
  if (reply.is_object() || reply.is_null()) return reply;
  throw ParsingResponse("json: cannot decode " + KindName(reply) + " into an object");
}

Account GetAccount(const Client& client) {
  json::Value reply = ExpectObject(client.Get("/api/public/account"));
  Account account;
  if (reply.is_null()) return account;
  account.id = DecodeInt(reply, "id");
  account.name = DecodeText(reply, "name");
  auto settings = reply.find("settings");
  // A missing or null "settings" leaves the language empty, which DefaultContentLanguage turns
  // into "en".
  if (settings != reply.end() && !settings->is_null()) {
    if (!settings->is_object()) {
      throw ParsingResponse("json: cannot decode " + KindName(*settings) + " into the object field \"settings\"");
    }
    account.settings.default_content_language = DecodeText(*settings, "default_content_language");
  }
  return account;
}

json::Value Account::ToJSON() const {
  json::Value object = json::Value::object();
  object["id"] = id;
  object["name"] = name;
  // "settings" is always written, even when the language is empty.
  object["settings"] = json::Value::object();
  object["settings"]["default_content_language"] = settings.default_content_language;
  return object;
}

std::string Client::DefaultContentLanguage() const {
  LanguageCache& cache = *language_;
  std::call_once(cache.once, [&] {
    try {
      std::string language = GetAccount(*this).settings.default_content_language;
      cache.language = language.empty() ? "en" : language;
    } catch (const APIError& e) {
      // The account endpoint refused us (no permission, not found): the account has no usable
      // setting and "en" is the platform's own default. A 5xx says nothing about the setting.
      if (e.status_code >= 400 && e.status_code < 500) {
        cache.language = "en";
      } else {
        cache.error = e.Clone();
      }
    } catch (const Error& e) {
      cache.error = e.Clone();
    }
  });
  // The stored failure is rethrown on every later call, wrapped anew each time. The lookup is
  // never retried for this Client or its copies.
  if (cache.error) throw Error("reading the account's default content language", *cache.error);
  return cache.language;
}

}  // namespace trovik::api
