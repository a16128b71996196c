#include "mcp/session.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "api/http.h"
#include "base/error.h"
#include "config/directory_config.h"
#include "mcp/protocol/server.h"

namespace trovik::mcp {

namespace {

// The transport of a call's client: once the call is cancelled nothing more is sent. Every
// request of the call passes here, redirect hops and the legs of an upload included, so no
// handler has to check for itself. The request carries the question on, for the transport to
// stop it in whatever phase it is (connecting, sending, waiting for the reply), so that a
// cancelled call gives its worker back within about a second.
class CallTransport : public api::Transport {
 public:
  CallTransport(std::shared_ptr<api::Transport> base, std::function<bool()> cancelled)
      : base_(std::move(base)), cancelled_(std::move(cancelled)) {}

  api::Response Send(const api::Request& request) override {
    if (cancelled_()) throw Error("the call was cancelled, so nothing more is sent");
    api::Request bound = request;
    bound.cancelled = cancelled_;
    return base_->Send(bound);
  }

 private:
  std::shared_ptr<api::Transport> base_;
  std::function<bool()> cancelled_;
};

// The client, bound to the call this thread serves.
api::Client ForCurrentCall(api::Client client) {
  client.http.transport =
      std::make_shared<CallTransport>(client.transport(), CallContext::Current().CancelCheck());
  return client;
}

}  // namespace

void Session::Set(config::Account account) {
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
      return ForCurrentCall(api::NewClient(account->api_url, account->api_key));
    }
  }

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
  return ForCurrentCall(api::NewClient(account.api_url, account.api_key));
}

}  // namespace trovik::mcp
