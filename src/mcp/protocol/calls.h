// The tool calls and resource reads of one connection: made by its reader, queued, run by a
// pool of workers, and cancellable until they are answered or commit their changes.
//
// The reader makes a call from what it has looked up and queues it; a worker runs it with its
// CallContext made current (CallContext::Current) and hands the answer line to the
// connection, unless the call was cancelled meanwhile (before it committed its changes,
// CallContext::Commit):
//
//   calls.Enqueue(NewToolCall(*tool, id, std::move(arguments), origin), connection);
//   calls.Cancel(id);          // notifications/cancelled
//   calls.Close();             // the end of input: the queued calls still run
//   calls.CancelAll();         // or a signal, or the output closed: all are cancelled
//   if (!calls.WaitForWorkers()) calls.Abandon(); else calls.JoinWorkers();
//
// Failures. A tool handler that throws gives an error-flagged result holding the exception's
// message ("tool <name> failed with an unknown exception" for one that is not a
// std::exception); a resource reader that throws gives a JSON-RPC error with the code of a
// jsonrpc::RpcError it threw, else -32603, and its message ("reading <uri> failed" for one that
// is not a std::exception). Anything else that escapes a call is answered -32603 with its
// message ("internal error" when it has none). The workers go on in every case.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "json/json.h"
#include "mcp/protocol/batch.h"
#include "mcp/protocol/server.h"
#include "mcp/protocol/work_queue.h"

namespace trovik::mcp {

// Where one call stands between its client and its handler: running until the client cancels
// it or the handler commits its changes, whichever comes first; the other then fails. Shared by
// the worker that runs the call and the reader that cancels it.
class CallState {
 public:
  // The client gave the call up. True when it is cancelled now (or was already), false when its
  // changes were committed first: then it goes on and is answered.
  bool Cancel() { return Settle(kCancelled); }
  // The handler claims its changes. True when the claim holds (or held already), false when the
  // call was cancelled first: then nothing may change.
  bool Commit() { return Settle(kCommitted); }

  bool Cancelled() const { return state_.load(std::memory_order_acquire) == kCancelled; }
  bool Committed() const { return state_.load(std::memory_order_acquire) == kCommitted; }

 private:
  enum State : int { kRunning, kCancelled, kCommitted };

  // One step from running, atomically: of a cancel and a commit racing, exactly one lands.
  bool Settle(State to) {
    int from = kRunning;
    return state_.compare_exchange_strong(from, to, std::memory_order_acq_rel) || from == to;
  }

  std::atomic<int> state_{kRunning};
};

// A tool call or resource read on its way from the reader to a worker.
struct Call {
  json::Value id;
  std::string key;  // the id as compact JSON: how a cancellation finds the call
  Origin origin;
  // Cancelled by the reader, or committed by the handler (CallContext::Commit).
  std::shared_ptr<CallState> state = std::make_shared<CallState>();
  std::function<std::string(const CallContext&)> run;  // runs the call; returns its answer line
};
using CallPtr = std::shared_ptr<Call>;

// A tools/call of `tool` with `arguments` (the call's "arguments" member as sent). The tool is
// the registry's, which outlives the call.
CallPtr NewToolCall(const Tool& tool, const json::Value& id, json::Value arguments,
                    const Origin& origin);

// A resources/read answered by `reader` (the registry's) for `request` (its URI and template
// variables; the call's context is added when it runs).
CallPtr NewResourceRead(const ResourceReader& reader, const json::Value& id,
                        ResourceRequest request, const Origin& origin);

// What the calls need from their connection: the link to its client, for their contexts, and
// the way out for their answers.
class CallHost {
 public:
  virtual ~CallHost() = default;
  // The client of the connection, as the handlers reach it (CallContext::AskClient).
  virtual std::shared_ptr<ClientLink> Client() = 0;
  // Settles `origin` with the answer line of a call, or with none (a cancelled call).
  virtual void Reply(const Origin& origin, std::optional<std::string> answer) = 0;
};

class Calls {
 public:
  // `options` gives the number of workers and the queue's size; it must outlive the calls.
  explicit Calls(const ServerOptions& options) : options_(options), queue_(options.queue_size) {}

  // Queues `call`, waiting while the queue is full. The first call starts the workers, which
  // keep `host` alive until they end. When the queue is closed (a stop) the call is dropped
  // unanswered.
  void Enqueue(CallPtr call, const std::shared_ptr<CallHost>& host);

  // Cancels every call in flight with this id (a client reusing an id cancels both): a queued
  // one never runs, a running one is not answered, unless it committed its changes first (then
  // the cancellation is too late: it goes on and is answered). Cancelling an unknown or
  // finished call does nothing.
  void Cancel(const json::Value& id);

  // No more calls are accepted; the queued ones still run.
  void Close() { queue_.Close(); }

  // Cancels every call in flight as Cancel does, and accepts no more: the queued ones are
  // dropped unanswered, the running ones are not answered and get the stop grace from now to
  // end; a committed call goes on, to be answered, and gets the commit limit (WaitForWorkers
  // keeps to both; the first CancelAll sets the moment they count from). True when some call
  // was in flight.
  bool CancelAll();

  // Notes that the serving was stopped (a signal), for StopRequested; CancelAll does the rest.
  void RequestStop() { stop_requested_ = true; }
  // Whether RequestStop was called.
  bool StopRequested() const { return stop_requested_; }

  // Waits until every worker has ended, after Close or CancelAll; true then, false when the time
  // of a call still running ran out first (StopDeadline). Then JoinWorkers, or Abandon.
  bool WaitForWorkers();
  // Once CancelAll has stopped the calls, the moment WaitForWorkers gives up on those still
  // running: the stop grace from the stop, or the commit limit while a committed call runs
  // (each call's end may bring it forward). Before that, none.
  std::optional<std::chrono::steady_clock::time_point> StopDeadline();
  void JoinWorkers();
  // Drops the queued calls and leaves the running ones to finish on their own threads.
  void Abandon();

 private:
  // The pool, started by the first call: a connection that only lists never needs it.
  void StartWorkers(const std::shared_ptr<CallHost>& host);
  void WorkLoop(CallHost& host);
  void Execute(Call& call, CallHost& host);
  // Takes the call out of the in-flight list; true when it was cancelled before that.
  bool Forget(const Call& call);
  // Notes the moment of the stop, unless noted already, and wakes WaitForWorkers to keep to it.
  void LimitWait();
  // StopDeadline, under state_mu_.
  std::optional<std::chrono::steady_clock::time_point> DeadlineLocked() const;

  const ServerOptions& options_;
  WorkQueue<CallPtr> queue_;
  std::vector<std::thread> workers_;  // started by the first call; the reader's alone

  std::mutex calls_mu_;
  std::multimap<std::string, CallPtr> in_flight_;  // by id key; guarded by calls_mu_

  std::mutex state_mu_;
  std::condition_variable state_cv_;
  int workers_done_ = 0;                                                // guarded by state_mu_
  std::set<const Call*> running_;  // from run to answer, for WaitForWorkers; guarded by state_mu_
  std::optional<std::chrono::steady_clock::time_point> stopped_at_;  // guarded by state_mu_
  std::atomic<bool> stop_requested_{false};
};

}  // namespace trovik::mcp
