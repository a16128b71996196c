/*
 * Supplies the two Env lookups: ProcessEnv reads the live environment through getenv, and FixedEnv
 * answers from a captured map; both give empty text for an unset name.
 */
#include "config/env.h"

#include <cstdlib>
#include <utility>

namespace trovik::config {

const Env& ProcessEnv() {
  static const Env env = [](std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value == nullptr ? std::string() : std::string(value);
  };
  return env;
}

Env FixedEnv(std::map<std::string, std::string, std::less<>> variables) {
  return [variables = std::move(variables)](std::string_view name) {
    // The transparent std::less<> comparator lets find take the string_view directly, without
    // building a temporary string.
    auto it = variables.find(name);
    return it == variables.end() ? std::string() : it->second;
  };
}

}  // namespace trovik::config
