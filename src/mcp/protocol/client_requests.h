// The requests a server sends to the client of one connection (`roots/list`, say), and what
// the client declared it can do: the connection's side of ClientLink (server.h).
//
// A handler asks on a worker and waits; the connection's reader hands the client's response
// to Settle, which wakes it:
//
//   ClientRequests client([this](const std::string& line) { Send(line); });
//   client.Declare(capabilities);                         // initialize
//   json::Value roots = client.Ask("roots/list", nullptr, timeout, cancelled);  // a worker
//   client.Settle(response);                              // the reader
//   client.Close("the client connection ended before it answered");
//
// Failures of Ask (trovik::Error): "the call was cancelled, so nothing is asked", "the call was
// cancelled before the client answered", "the client did not answer within <n> ms", "the client
// answered with error <code>: <message>", or the reason given to Close.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/json.h"
#include "mcp/protocol/jsonrpc.h"
#include "mcp/protocol/server.h"

namespace trovik::mcp {

class ClientRequests : public ClientLink {
 public:
  // `send` writes one line to the client; it is called on the asking thread.
  explicit ClientRequests(std::function<void(const std::string&)> send) : send_(std::move(send)) {}

  // What the client's `initialize` declared it can do.
  void Declare(json::Value capabilities);

  // ClientLink; any worker.
  bool Offers(std::string_view capability) override;
  json::Value Ask(std::string_view method, const json::Value& params,
                  std::chrono::milliseconds timeout,
                  const std::function<bool()>& cancelled) override;

  // The client's answer to one of our requests; an answer to none is dropped.
  void Settle(const jsonrpc::Message& response);

  // Fails the requests waiting for an answer, and any asked later, with `why` (the first reason
  // given holds).
  void Close(const std::string& why);

  // Wakes the waits for an answer, so that one whose call was cancelled stops waiting.
  void WakeWaits();

 private:
  // A request of the server to the client, waiting for its answer.
  struct PendingAsk {
    bool done = false;
    json::Value result;
    std::optional<std::string> failure;
  };

  const std::function<void(const std::string&)> send_;

  std::mutex mu_;
  std::condition_variable cv_;
  json::Value capabilities_;                                // guarded by mu_
  std::map<std::string, std::shared_ptr<PendingAsk>> asks_;  // by id key; guarded by mu_
  uint64_t asks_sent_ = 0;                                  // guarded by mu_
  std::optional<std::string> closed_;  // why no request can be asked; guarded by mu_
};

}  // namespace trovik::mcp
