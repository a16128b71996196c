// The name of the JSON value type without the JSON library's definitions, for headers that
// only pass values by reference or pointer (base/error.h, say). Including json/json.h costs
// every file that does so the whole library; this costs almost nothing.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace trovik::json {

template <class K, class V, class Cmp = std::less<K>,
          class A = std::allocator<std::pair<const K, V>>>
struct Object;

using Value = nlohmann::basic_json<Object>;

}  // namespace trovik::json
