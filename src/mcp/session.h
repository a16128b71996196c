// The MCP server's session: the account an assistant connected with, and the API client of
// each tool call or resource read.
#pragma once

#include <memory>
#include <shared_mutex>

#include "api/client.h"
#include "config/account.h"

namespace trovik::mcp {

// The account set by `connect` or `configure_project`, shared by every handler of one server.
// Handlers run concurrently, so the account sits behind a read-write lock held only for one
// store or load. A stored account is never changed: Set stores a new record, so a reader may
// keep using the record it got after the lock is released (a call that resolved its client
// before a concurrent `connect` finishes with the old account).
class Session {
 public:
  // Replaces the account (write lock).
  void Set(config::Account account);
  // The account, or null when none was set yet (read lock).
  std::shared_ptr<const config::Account> Get() const;

 private:
  mutable std::shared_mutex mu_;
  std::shared_ptr<const config::Account> account_;
};

using SessionPtr = std::shared_ptr<Session>;

// A fresh API client for one tool call or resource read: from the session's account when it
// holds one (session may be null), else from the account the command line would resolve in the
// working directory (directory configuration and environment, read anew on every call, so an
// edit of trovik.yaml takes effect on the next call). Cancellation is not the client's: the
// server makes each call's check the cancel check of the worker thread (CancelScope), so
// every request made there, through this client or any other, stops once the call is cancelled.
// Throws trovik::Error:
//   "getting working directory: ..."
//   "finding directory config: ..."
//   "no TROVIK account configured. Read trovik.yaml from your project and call
//    connect(api_key, api_url), or call configure_project(api_key, api_url) to write one: ..."
api::Client ResolveClient(const Session* session);

}  // namespace trovik::mcp
