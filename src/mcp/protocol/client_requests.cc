/*
 * Implements the asking side of ClientLink. Ask registers a PendingAsk under a fresh id, sends the
 * request, then sleeps on cv_ until one of three things happens: Settle (the reader, with the
 * client's response) marks it done, Close marks it failed, or WakeWaits lets it see that its call
 * was cancelled. All state sits under mu_. Ask takes mu_ twice and drops it while sending, so a
 * blocked write never holds off Settle. Offers sees nothing until Declare has stored the client's
 * capabilities.
 */
#include "mcp/protocol/client_requests.h"

#include <utility>

#include "base/error.h"

namespace trovik::mcp {

void ClientRequests::Declare(json::Value capabilities) {
  std::lock_guard lock(mu_);
  capabilities_ = std::move(capabilities);
}

bool ClientRequests::Offers(std::string_view capability) {
  std::lock_guard lock(mu_);
  // Before Declare, or when the client sent no object, nothing is offered. A capability present
  // with a null value counts as absent.
  if (!capabilities_.is_object()) return false;
  const auto it = capabilities_.find(std::string(capability));
  return it != capabilities_.end() && !it->is_null();
}

json::Value ClientRequests::Ask(std::string_view method, const json::Value& params,
                                std::chrono::milliseconds timeout,
                                const std::function<bool()>& cancelled) {
  auto pending = std::make_shared<PendingAsk>();
  json::Value id;
  std::string key;
  {
    std::lock_guard lock(mu_);
    // A closed link fails every later ask with the first reason given to Close, before an id is
    // spent.
    if (closed_) throw Error(*closed_);
    if (cancelled()) throw Error("the call was cancelled, so nothing is asked");
    // Our own ids, apart from any the client uses for its requests.
    id = "trovik-" + std::to_string(++asks_sent_);
    key = json::Compact(id);
    asks_.emplace(key, pending);
  }
  // The entry is registered before sending. An answer that arrives before the wait starts still
  // finds it, and the predicate then sees done at once.
  send_(jsonrpc::EncodeRequest(id, method, params));
  std::unique_lock lock(mu_);
  // A cancellation wakes the wait (WakeWaits): a cancelled call gives its worker back at once.
  const bool settled = cv_.wait_for(lock, timeout, [&] { return pending->done || cancelled(); });
  asks_.erase(key);  // an answer that comes later is dropped
  // An answer already in beats a cancellation: a settled ask returns its result even if its call
  // was cancelled meanwhile. A cancellation beats a timeout.
  if (!pending->done && cancelled()) {
    throw Error("the call was cancelled before the client answered");
  }
  if (!settled) {
    throw Error("the client did not answer within " + std::to_string(timeout.count()) + " ms");
  }
  // An error response and a Close both end up here as a failure.
  if (pending->failure) throw Error(*pending->failure);
  return pending->result;
}

void ClientRequests::Settle(const jsonrpc::Message& response) {
  std::lock_guard lock(mu_);
  const auto it = asks_.find(json::Compact(response.id));
  if (it == asks_.end()) return;
  PendingAsk& pending = *it->second;
  const json::Value& error = response.error;
  if (error.is_null()) {
    pending.result = response.result;
  } else {
    // An error member that is not an object still fails the ask, with a null code and message.
    const json::Value code = error.is_object() ? error.value("code", json::Value()) : json::Value();
    const json::Value message =
        error.is_object() ? error.value("message", json::Value()) : json::Value();
    pending.failure = "the client answered with error " + json::Compact(code) + ": " +
                      (message.is_string() ? message.get<std::string>() : json::Compact(message));
  }
  pending.done = true;
  asks_.erase(it);
  cv_.notify_all();
}

void ClientRequests::Close(const std::string& why) {
  std::lock_guard lock(mu_);
  // Only the first reason is kept, so a later Close does not change what new asks report.
  if (!closed_) closed_ = why;
  // Every waiting ask is failed now. Its Ask wakes, finds done set and throws `why`.
  for (auto& [key, pending] : asks_) {
    pending->failure = why;
    pending->done = true;
  }
  asks_.clear();
  cv_.notify_all();
}

void ClientRequests::WakeWaits() {
  // Taken between a waiter's look at its flag and its sleep, so the wake cannot fall there.
  { std::lock_guard lock(mu_); }
  cv_.notify_all();
}

}  // namespace trovik::mcp
