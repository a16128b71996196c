// Reading a list of objects out of a loosely shaped reply, for the few operations whose reply
// is not a paged list record (section sub-items, path splits).
#pragma once

#include <optional>
#include <string_view>

#include "json/json.h"

namespace trovik::api {

// The elements of reply[key] that are JSON objects, in order (elements of other kinds are
// dropped); nullopt when the reply is not an object or reply[key] is missing or not a list.
std::optional<json::Array> ObjectsUnderKey(const json::Value& reply, std::string_view key);

}  // namespace trovik::api
