/*
 * Chooses the API key and base URL for a run: the TROVIK_API_KEY and TROVIK_API_URL pair first,
 * then a directory configuration, else an error; ResolveAccount keeps only the account.
 */
#include "config/account.h"

#include "base/error.h"

namespace trovik::config {

ResolvedAccount ResolveAccountWithSource(const DirectoryConfig* config, const Env& env) {
  std::string key = env(kEnvAPIKey);
  std::string url = env(kEnvAPIURL);
  if (!key.empty() && !url.empty()) {
    return {Account{std::move(key), std::move(url)}, std::string(kSourceEnvironment)};
  }
  // A lone variable is refused rather than falling back to the file, so a half-set environment
  // never silently uses the file's credentials.
  if (!key.empty()) {
    throw Error(
        "TROVIK_API_KEY is set but TROVIK_API_URL is not; set both for environment-based auth, "
        "or unset TROVIK_API_KEY to use trovik.yaml");
  }
  if (!url.empty()) {
    throw Error(
        "TROVIK_API_URL is set but TROVIK_API_KEY is not; set both for environment-based auth, "
        "or unset TROVIK_API_URL to use trovik.yaml");
  }
  // An empty value in the file counts as missing, so a configuration holding only one of the two
  // falls through to the error.
  if (config != nullptr && !config->api_key.empty() && !config->api_url.empty()) {
    return {Account{config->api_key, config->api_url}, std::string(kSourceDirectoryConfig)};
  }
  throw Error(
      "no TROVIK account configured. Run `trovik config init --api-key <key> --region <region>` "
      "in this directory");
}

Account ResolveAccount(const DirectoryConfig* config, const Env& env) {
  return ResolveAccountWithSource(config, env).account;
}

}  // namespace trovik::config
