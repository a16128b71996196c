/*
 * Picks the object elements out of one named list in a reply, independent of any request;
 * SplitMapPath uses it on its split reply.
 */
#include "api/object_list.h"

namespace trovik::api {

std::optional<json::Array> ObjectsUnderKey(const json::Value& reply, std::string_view key) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_array()) return std::nullopt;
  json::Array objects;
  for (const json::Value& element : *it) {
    if (element.is_object()) objects.push_back(element);
  }
  return objects;
}

}  // namespace trovik::api
