/*
 * Keeps the connected account as a shared pointer to an immutable record behind a read-write lock,
 * and builds each call's API client from it. ResolveClient falls back to resolving the account
 * from the working directory's configuration, wrapping each failure with its own prefix.
 */
#include "mcp/session.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "config/directory_config.h"

namespace trovik::mcp {

void Session::Set(config::Account account) {
  // Built before the lock is taken, so the write lock covers only the pointer swap.
  auto stored = std::make_shared<const config::Account>(std::move(account));
  std::unique_lock lock(mu_);
  account_ = std::move(stored);
}

std::shared_ptr<const config::Account> Session::Get() const {
  std::shared_lock lock(mu_);
  return account_;
}

api::Client ResolveClient(const Session* session) {
  if (session != nullptr) {
    if (const auto account = session->Get()) {
      return api::NewClient(account->api_url, account->api_key);
    }
  }

  // The error_code overload turns a failure into trovik::Error rather than
  // std::filesystem::filesystem_error.
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) throw Error("getting working directory: " + ec.message());

  config::FoundDirectoryConfig found;
  try {
    found = config::FindDirectoryConfigWithPath(cwd.string());
  } catch (const Error& e) {
    throw Error("finding directory config", e);
  }

  config::Account account;
  try {
    account = config::ResolveAccountWithSource(&found.config).account;
  } catch (const Error& e) {
    throw Error(
        "no TROVIK account configured. Read trovik.yaml from your project and call "
        "connect(api_key, api_url), or call configure_project(api_key, api_url) to write one",
        e);
  }
  return api::NewClient(account.api_url, account.api_key);
}

}  // namespace trovik::mcp
