// Account resolution: which API key and base URL a run uses.
#pragma once

#include <string>

#include "config/directory_config.h"
#include "config/env.h"

namespace trovik::config {

// Resolved credentials, exactly as found (the API client trims them).
struct Account {
  std::string api_key;  // "api_key"
  std::string api_url;  // "api_url"

  bool operator==(const Account&) const = default;
};

struct ResolvedAccount {
  Account account;
  std::string source;  // "environment (TROVIK_API_KEY)" or "trovik.yaml (inline credentials)"
};

inline constexpr std::string_view kSourceEnvironment = "environment (TROVIK_API_KEY)";
inline constexpr std::string_view kSourceDirectoryConfig = "trovik.yaml (inline credentials)";

// TROVIK_API_KEY and TROVIK_API_URL together win over any file; exactly one of them set is an
// error even when the file is complete. Without either, the configuration (may be null) must
// hold both values. Throws trovik::Error with a message telling the user what to set.
ResolvedAccount ResolveAccountWithSource(const DirectoryConfig* config,
                                         const Env& env = ProcessEnv());

// ResolveAccountWithSource without the source.
Account ResolveAccount(const DirectoryConfig* config, const Env& env = ProcessEnv());

}  // namespace trovik::config
