#include "mcp/protocol/calls.h"

#include <algorithm>
#include <utility>

#include "base/cancel.h"
#include "base/error.h"
#include "mcp/protocol/exception_text.h"
#include "mcp/protocol/jsonrpc.h"

namespace trovik::mcp {

using jsonrpc::RpcError;

// ---- The context of a call ----

namespace {

// The context of the call the thread is serving (CallContext::Current); set by the worker.
thread_local const CallContext* t_current_call = nullptr;

// Makes a call's context current on this thread for the length of the scope.
class CurrentCallScope {
 public:
  explicit CurrentCallScope(const CallContext& call) : previous_(t_current_call) {
    t_current_call = &call;
  }
  ~CurrentCallScope() { t_current_call = previous_; }
  CurrentCallScope(const CurrentCallScope&) = delete;
  CurrentCallScope& operator=(const CurrentCallScope&) = delete;

 private:
  const CallContext* previous_;
};

}  // namespace

const CallContext& CallContext::Current() {
  static const CallContext none;
  return t_current_call != nullptr ? *t_current_call : none;
}

bool CallContext::Cancelled() const { return state_ && state_->Cancelled(); }

std::function<bool()> CallContext::CancelCheck() const {
  return [state = state_] { return state && state->Cancelled(); };
}

void CallContext::Commit() const {
  if (state_ && !state_->Commit()) throw CancelledError();
}

json::Value CallContext::AskClient(std::string_view method, const json::Value& params,
                                   std::chrono::milliseconds timeout) const {
  try {
    if (!client_) throw Error("there is no client to ask");
    return client_->Ask(method, params, timeout, CancelCheck());
  } catch (const Error& e) {
    throw Error(std::string(method), e);
  }
}

// ---- Making calls ----

namespace {

json::Value ToolResultJson(const ToolResult& result) {
  json::Value text = json::Value::object();
  text["type"] = "text";
  text["text"] = result.text;
  json::Value out = json::Value::object();
  out["content"] = json::Value::array();
  out["content"].push_back(std::move(text));
  if (result.is_error) out["isError"] = true;
  return out;
}

json::Value ContentsJson(const std::vector<ResourceContents>& contents) {
  json::Value list = json::Value::array();
  for (const ResourceContents& c : contents) {
    json::Value item = {{"uri", c.uri}, {"text", c.text}};
    if (!c.mime_type.empty()) item["mimeType"] = c.mime_type;
    list.push_back(std::move(item));
  }
  return {{"contents", std::move(list)}};
}

CallPtr NewCall(const json::Value& id, const Origin& origin) {
  auto call = std::make_shared<Call>();
  call->id = id;
  call->key = json::Compact(id);
  call->origin = origin;
  return call;
}

}  // namespace

CallPtr NewToolCall(const Tool& tool, const json::Value& id, json::Value arguments,
                    const Origin& origin) {
  CallPtr call = NewCall(id, origin);
  call->run = [tool = &tool, id, arguments = std::move(arguments)](const CallContext& context) {
    ToolResult result;
    try {
      result = tool->handler(Arguments(arguments), context);
    } catch (...) {
      result = ErrorResult(
          CurrentExceptionText("tool " + tool->name + " failed with an unknown exception"));
    }
    return jsonrpc::EncodeAnswer(id, ToolResultJson(result));
  };
  return call;
}

CallPtr NewResourceRead(const ResourceReader& reader, const json::Value& id,
                        ResourceRequest request, const Origin& origin) {
  CallPtr call = NewCall(id, origin);
  call->run = [reader = &reader, id, request = std::move(request)](const CallContext& context) {
    ResourceRequest r = request;
    r.call = context;
    try {
      return jsonrpc::EncodeAnswer(id, ContentsJson((*reader)(r)));
    } catch (const Error& e) {
      const RpcError* chosen = e.As<RpcError>();
      return jsonrpc::EncodeError(id, chosen ? chosen->code() : jsonrpc::kInternalError,
                                  e.message());
    } catch (...) {
      return jsonrpc::EncodeError(id, jsonrpc::kInternalError,
                                  CurrentExceptionText("reading " + r.uri + " failed"));
    }
  };
  return call;
}

// ---- Calls in flight ----

void Calls::Enqueue(CallPtr call, const std::shared_ptr<CallHost>& host) {
  StartWorkers(host);
  {
    std::lock_guard lock(calls_mu_);
    in_flight_.emplace(call->key, call);
  }
  if (queue_.Push(call)) return;
  // Only when stopping: the call is dropped unanswered, like the ones still queued.
  Forget(*call);
  host->Reply(call->origin, std::nullopt);
}

void Calls::Cancel(const json::Value& id) {
  std::lock_guard lock(calls_mu_);
  const auto [first, last] = in_flight_.equal_range(json::Compact(id));
  for (auto it = first; it != last; ++it) it->second->state->Cancel();
}

// Past this point a cancellation of its id finds nothing, so a cancellation either stops the
// answer or came too late: never half of each. (A committed call cannot be cancelled: its
// answer goes out.)
bool Calls::Forget(const Call& call) {
  std::lock_guard lock(calls_mu_);
  const auto [first, last] = in_flight_.equal_range(call.key);
  for (auto it = first; it != last; ++it) {
    if (it->second.get() == &call) {
      in_flight_.erase(it);
      break;
    }
  }
  return call.state->Cancelled();
}

// ---- Workers ----

void Calls::StartWorkers(const std::shared_ptr<CallHost>& host) {
  if (!workers_.empty()) return;
  const int count = options_.workers > 0 ? options_.workers : 1;
  workers_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    workers_.emplace_back([this, host] { WorkLoop(*host); });
  }
}

void Calls::WorkLoop(CallHost& host) {
  while (std::optional<CallPtr> call = queue_.Pop()) {
    // The last guard: whatever escapes a call, the worker and the server go on.
    try {
      Execute(**call, host);
    } catch (...) {
    }
  }
  {
    std::lock_guard lock(state_mu_);
    ++workers_done_;
  }
  state_cv_.notify_all();
}

void Calls::Execute(Call& call, CallHost& host) {
  {
    std::lock_guard lock(state_mu_);
    running_.insert(&call);
  }
  std::optional<std::string> answer;
  // A call cancelled while it waited in the queue is never run.
  if (!call.state->Cancelled()) {
    try {
      const CallContext context(call.state, host.Client());
      const CurrentCallScope current(context);
      // Every request the call makes on this thread, whichever client sends it, stops once the
      // call is cancelled, and so does a wait between requests.
      const CancelScope cancel(context.CancelCheck());
      answer = call.run(context);
    } catch (...) {
      answer = jsonrpc::EncodeError(call.id, jsonrpc::kInternalError,
                                    CurrentExceptionText("internal error"));
    }
  }
  if (Forget(call)) answer.reset();
  host.Reply(call.origin, std::move(answer));
  {
    std::lock_guard lock(state_mu_);
    running_.erase(&call);
  }
  // A stop's wait past its grace for a committed call looks again (WaitForWorkers).
  state_cv_.notify_all();
}

// ---- Stopping ----

bool Calls::CancelAll() {
  bool any = false;
  {
    std::lock_guard lock(calls_mu_);
    for (auto& [key, call] : in_flight_) call->state->Cancel();
    any = !in_flight_.empty();
  }
  queue_.Cancel();
  LimitWait();
  return any;
}

void Calls::LimitWait() {
  {
    std::lock_guard lock(state_mu_);
    if (!stopped_at_) stopped_at_ = std::chrono::steady_clock::now();
  }
  state_cv_.notify_all();
}

bool Calls::WaitForWorkers() {
  const int count = static_cast<int>(workers_.size());
  std::unique_lock lock(state_mu_);
  for (;;) {
    if (workers_done_ == count) return true;
    const std::optional<std::chrono::steady_clock::time_point> deadline = DeadlineLocked();
    if (!deadline) {
      state_cv_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() >= *deadline) return false;
    state_cv_.wait_until(lock, *deadline);
  }
}

std::optional<std::chrono::steady_clock::time_point> Calls::StopDeadline() {
  std::lock_guard lock(state_mu_);
  return DeadlineLocked();
}

std::optional<std::chrono::steady_clock::time_point> Calls::DeadlineLocked() const {
  if (!stopped_at_) return std::nullopt;
  // A committed call is waited for past the grace, so that its change is made whole and its
  // answer goes out while the output stands, but only to the commit limit: a write that
  // stalls must not keep the process from ending before its host kills it. A call's end
  // wakes WaitForWorkers (Execute), which then keeps to the grace again for the calls left.
  const bool committed = std::any_of(running_.begin(), running_.end(),
                                     [](const Call* call) { return call->state->Committed(); });
  return *stopped_at_ + (committed ? std::max(options_.commit_limit, options_.stop_grace)
                                   : options_.stop_grace);
}

void Calls::JoinWorkers() {
  for (std::thread& t : workers_) t.join();
}

void Calls::Abandon() {
  queue_.Cancel();
  for (std::thread& t : workers_) t.detach();
}

}  // namespace trovik::mcp
