// Access to environment variables, injectable so tests and callers never touch the process
// environment.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace trovik::config {

// Looks up one environment variable; the empty text when it is unset. A variable set to the
// empty text counts as unset everywhere in this package.
using Env = std::function<std::string(std::string_view name)>;

// The process environment.
const Env& ProcessEnv();

// An environment holding exactly the given variables.
Env FixedEnv(std::map<std::string, std::string, std::less<>> variables);

// The environment variables this package reads.
inline constexpr std::string_view kEnvAPIKey = "TROVIK_API_KEY";
inline constexpr std::string_view kEnvAPIURL = "TROVIK_API_URL";
inline constexpr std::string_view kEnvConfig = "TROVIK_CONFIG";

}  // namespace trovik::config
