/*
 * Implements the generic verbs every resource file builds on. BuildPath turns a Route's format and
 * values into a path, checking and escaping each ID. One Client call follows, and its object reply
 * is unwrapped from the resource's key. Create and update run the given body checks before
 * anything is built or sent. Lists are read lazily where possible, so rows stay text, with a full
 * parse as fallback. Reorder turns an ID list into numbered positions and posts them without
 * decoding the reply.
 */
#include "api/endpoint.h"

#include <limits>
#include <memory>
#include <set>

#include "base/error.h"
#include "text/format.h"
#include "text/hex.h"
#include "text/integer.h"

namespace trovik::api {

namespace {

// Every shape error in a reply is nested under the same "parsing response" message.
Error ParsingResponse(const std::string& why) { return Error("parsing response", Error(why)); }

void RunChecks(const BodyChecks& checks, const json::Value& body) {
  for (const BodyCheck& check : checks) check(body);
}

std::string WithSuffix(const Route& route, std::string_view suffix) {
  return BuildPath(route) + std::string(suffix);
}

PaginationMeta DecodeMeta(const json::Value& meta) {
  if (!meta.is_object()) throw ParsingResponse("json: \"meta\" is not an object");
  PaginationMeta out;
  // A missing or null field keeps the PaginationMeta default. Any other value must convert through
  // json::ToInt64, or the whole list call fails.
  auto field = [&](const char* key, int64_t& dst) {
    auto it = meta.find(key);
    if (it == meta.end() || it->is_null()) return;
    std::optional<int64_t> v = json::ToInt64(*it);
    if (!v) throw ParsingResponse(text::Sprintf("json: meta field %q is not an integer", key));
    dst = *v;
  };
  field("page", out.page);
  field("pages", out.pages);
  field("per_page", out.per_page);
  field("count", out.count);
  return out;
}

}  // namespace

std::string EscapeSegment(std::string_view value) { return text::PercentEncode(value); }

void CheckPathSegment(std::string_view value) {
  // Escaping cannot make these harmless: "" would merge two segments, "." and ".." would be read
  // as the current or parent folder by every server and proxy on the way.
  if (value.empty() || value == "." || value == "..") {
    throw Error(text::Sprintf("invalid id %q: an id cannot be empty, \".\" or \"..\"", value));
  }
}

// Copies the format, replacing each "%s" with the next value after CheckPathSegment and escaping;
// every other character, including a '%' not followed by 's', passes through. For example,
// "/api/public/collections/%s/collection_items/%s" with {"7", "12"} gives
// "/api/public/collections/7/collection_items/12".
std::string BuildPath(const Route& route) {
  std::string out;
  size_t next = 0;
  std::string_view format = route.format;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next >= route.values.size()) {
        // Too few values fail at the first slot that has none.
        throw Error(text::Sprintf("path %q needs more values than the %d given", format, route.values.size()));
      }
      std::string_view value = route.values[next++];
      CheckPathSegment(value);
      out += EscapeSegment(value);
      ++i;
    } else {
      out += format[i];
    }
  }
  // Too many values fail after the scan, so the number of slots and values must match exactly.
  if (next != route.values.size()) {
    throw Error(text::Sprintf("path %q takes %d values, %d given", format, next, route.values.size()));
  }
  return out;
}

// Returns the inner object when the reply is an object holding one under key. Otherwise, including
// when that member is an array or a string, the reply is returned as it stands.
json::Value Unwrap(json::Value reply, std::string_view key) {
  if (reply.is_object()) {
    auto it = reply.find(std::string(key));
    if (it != reply.end() && it->is_object()) return std::move(*it);
  }
  return reply;
}

ListResult ListItems(const Client& client, const Route& collection, const Query& query,
                     std::string_view list_key) {
  // Held in a shared pointer because the lazy list reader is handed the text itself rather than a
  // copy.
  auto text = std::make_shared<const std::string>(
      client.DoRequestText("GET", BuildPath(collection), query, nullptr));
  ListResult result;
  result.key = list_key;
  // An empty reply body gives a result with the key set but no items and no meta.
  if (text->empty()) return result;
  // The rows stay text until they are printed or used: a long page is never held twice.
  json::Value reply;
  // When the list member can be read lazily, rest holds the reply without it and the rows stay
  // unparsed; otherwise the whole text is parsed.
  if (std::optional<json::LazyListMember> read = json::ReadListMember(text, list_key)) {
    reply = std::move(read->rest);
    result.items = std::move(read->list);
  } else {
    reply = ParseReply(*text);
  }
  // A JSON null reply also counts as an empty list.
  if (reply.is_null()) return result;
  if (!reply.is_object()) throw ParsingResponse("json: the list reply is not an object");
  auto items = reply.find(std::string(list_key));
  // Skipped when the lazy reader already filled the items. A missing or null list member leaves
  // the items unset rather than empty.
  if (!result.items && items != reply.end() && !items->is_null()) {
    if (!items->is_array()) {
      throw ParsingResponse(text::Sprintf("json: %q is not a list of objects", list_key));
    }
    json::Array list;
    list.reserve(items->size());
    for (json::Value& item : *items) {
      // A null row becomes an empty object, so every item is an object. A number, string or array
      // row fails the whole page.
      if (item.is_null()) {
        list.push_back(json::Value::object());
      } else if (item.is_object()) {
        list.push_back(std::move(item));
      } else {
        throw ParsingResponse(text::Sprintf("json: %q is not a list of objects", list_key));
      }
    }
    result.items = std::move(list);
  }
  auto meta = reply.find("meta");
  // meta is optional; when it is absent or null, result.meta keeps its default.
  if (meta != reply.end() && !meta->is_null()) result.meta = DecodeMeta(*meta);
  return result;
}

json::Value GetItem(const Client& client, const Route& item, std::string_view unwrap_key) {
  return Unwrap(ExpectObject(client.Get(BuildPath(item))), unwrap_key);
}

json::Value CreateItem(const Client& client, const Route& collection, const json::Value& body,
                       std::string_view unwrap_key, const BodyChecks& checks) {
  // Checks run before the path is built and before any request, so a rejected body never reaches
  // the server.
  RunChecks(checks, body);
  return Unwrap(ExpectObject(client.Post(BuildPath(collection), &body)), unwrap_key);
}

json::Value UpdateItem(const Client& client, const Route& item, const json::Value& body,
                       std::string_view unwrap_key, const BodyChecks& checks) {
  RunChecks(checks, body);
  return Unwrap(ExpectObject(client.Patch(BuildPath(item), &body)), unwrap_key);
}

json::Value PostNoBody(const Client& client, const Route& route, std::string_view unwrap_key) {
  // A null body pointer means no body is given. The transport still announces "Content-Length: 0"
  // for a POST.
  return Unwrap(ExpectObject(client.Post(BuildPath(route), nullptr)), unwrap_key);
}

json::Value PatchNoBody(const Client& client, const Route& route, std::string_view unwrap_key) {
  return Unwrap(ExpectObject(client.Patch(BuildPath(route), nullptr)), unwrap_key);
}

void DeleteItem(const Client& client, const Route& item, const Query& query) {
  client.Delete(BuildPath(item), query);
}

Query LanguageQuery(std::string_view language) {
  // An empty language adds no parameter at all.
  if (language.empty()) return {};
  return {{"language", std::string(language)}};
}

json::Value AppearsIn(const Client& client, const Route& item) {
  // The suffix goes after the built and escaped path, e.g. "/api/public/collections/7/appears_in".
  return ExpectObject(client.Get(WithSuffix(item, "/appears_in")));
}

void Reorder(const Client& client, const Route& collection, const std::vector<std::string>& ids,
             std::string_view noun, int64_t base) {
  json::Value body = json::Value::object();
  body["positions"] = ReorderPositions(ids, noun, base);
  // decode_reply is false, so no reply body is parsed and nothing is returned.
  client.DoRequest("POST", WithSuffix(collection, "/update_positions"), {}, &body,
                   /*decode_reply=*/false);
}

json::Value GetObject(const Client& client, const Route& route, const Query& query) {
  return ExpectObject(client.Get(BuildPath(route), query));
}

json::Value PostObject(const Client& client, const Route& route, const json::Value& body) {
  return ExpectObject(client.Post(BuildPath(route), &body));
}


// Numbers the IDs in their given order from base: {"40", "12"} with base 1 gives
// [{"id":40,"position":1},{"id":12,"position":2}].
json::Array ReorderPositions(const std::vector<std::string>& ids, std::string_view noun,
                             int64_t base) {
  json::Array positions;
  std::set<int64_t> seen;
  for (size_t i = 0; i < ids.size(); ++i) {
    // IDs must parse as 64-bit integers and are sent as JSON numbers, not strings.
    std::optional<int64_t> id = text::ParseInt64(ids[i]);
    if (!id) throw Error(text::Sprintf("invalid %s id %q: must be an integer", noun, ids[i]));
    // Duplicates are found by their parsed value, and the whole list is refused before any
    // request.
    if (!seen.insert(*id).second) {
      throw Error(text::Sprintf("duplicate %s id %q in reorder list: each id may appear only once", noun, ids[i]));
    }
    json::Value entry = json::Value::object();
    entry["id"] = *id;
    entry["position"] = base + int64_t(i);
    positions.push_back(std::move(entry));
  }
  return positions;
}

}  // namespace trovik::api
