// One client connection of a Server: the reader that parses the input lines and dispatches
// each message, the quick methods it answers itself, and the output all answers go through.
// Tool calls and resource reads go to the connection's workers (calls.h); requests to the
// client go through its ClientRequests (client_requests.h).
//
// The connection is shared with its worker threads, so that workers still running when a stop
// grace runs out can be left to finish on their own:
//
//   auto connection = std::make_shared<Connection>(registry, std::move(reader),
//                                                  std::move(writer));
//   StopReason reason = connection->Run();  // RequestStop() from another thread ends it early,
//                                           // as OutputClosed() does, failing it
//
// Failures. Run rethrows a failure of the reader and throws OutputFailure "writing output: the
// output was closed or failed" when the output failed, unless a stop was requested.
//
// A full output. An answer is written whole, waiting while the client does not read: the
// reader too waits there when it answers a quick method itself (or waits for a worker that
// does). Run then cannot return, stop or not; what serves the process keeps to StopDeadline
// itself (ServeFd ends the process there).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.h"
#include "mcp/protocol/batch.h"
#include "mcp/protocol/calls.h"
#include "mcp/protocol/client_requests.h"
#include "mcp/protocol/jsonrpc.h"
#include "mcp/protocol/line_io.h"
#include "mcp/protocol/registry.h"
#include "mcp/protocol/server.h"

namespace trovik::mcp {

class Connection : public CallHost, public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<Registry> registry, std::unique_ptr<LineReader> reader,
             std::unique_ptr<LineWriter> writer);

  // Reads and answers messages until the input ends, a stop is requested or the output fails,
  // then waits for the calls in flight: all of them at the end of input; after a stop request
  // or the failure, which cancel them, the cancelled ones for at most the stop grace, committed
  // ones for at most the commit limit. Rethrows a read failure and throws OutputFailure when
  // the output failed (unless a stop was requested, which is how such failures usually come
  // about), also when calls were abandoned at those limits.
  StopReason Run();

  // Ends the serving at once (a signal): stops reading and cancels the calls in flight, which
  // get the stop grace to end; Run then returns kSignal or kSignalCallsAbandoned. Any thread.
  void RequestStop();

  // The output is gone (its reader closed it), though nothing may have been written: ends the
  // serving as a failed write does. The answers of the calls in flight are lost, which fails
  // the serving; with none in flight it ends as at the end of input. Any thread.
  void OutputClosed();

  // Once a stop request or the output's failure has cancelled the calls: the moment by which
  // Run returns, unless an answer's write holds it (Calls::StopDeadline). Any thread.
  std::optional<std::chrono::steady_clock::time_point> StopDeadline() {
    return calls_.StopDeadline();
  }

 private:
  // ---- Reading ----
  void ReadLoop();
  void HandleLine(const std::string& line);
  void HandleBatch(const json::Value& members);
  // Handles one message; settles its origin exactly once.
  void Dispatch(const json::Value& value, const Origin& origin);
  // Only a cancellation needs anything from this server; initialized and the rest are noted.
  void HandleNotification(const jsonrpc::Message& m);
  // Answers the request through Answer or a call, or throws before either.
  void HandleRequest(const jsonrpc::Message& m, const Origin& origin);
  void CallTool(const json::Value& id, const json::Value& params, const Origin& origin);
  void ReadResource(const json::Value& id, const json::Value& params, const Origin& origin);
  // Cancels every call in flight with this id, and wakes the calls waiting for the client's
  // answer, so that a cancelled one stops waiting.
  void Cancel(const json::Value& id);
  // The registry with every registration left for later done (Server::AddLater); throws an
  // internal error when one failed.
  const Registry& Registered();

  // ---- Writing ----
  void Answer(const Origin& origin, const json::Value& id, const json::Value& result);
  // An answer whose result is already written (a listing).
  void AnswerText(const Origin& origin, const json::Value& id, std::string_view result);
  void Send(const std::string& line);
  // Why the serving ends early: a stop was requested, the output closed, or a write failed (an
  // answer was lost).
  enum class HaltCause { kStop, kOutputClosed, kWriteFailed };
  // Stops reading, cancels every call in flight (queued ones dropped, running ones see their
  // cancellation and get the stop grace to end; committed ones go on, for at most the commit
  // limit) and fails the waits for the client's answers. With the output gone, an answer in
  // flight is lost: the serving then fails. Once (a write failing later is still noted); any
  // thread.
  void Halt(HaltCause why);

  // ---- CallHost; any worker ----
  std::shared_ptr<ClientLink> Client() override;
  void Reply(const Origin& origin, std::optional<std::string> answer) override;

  const std::shared_ptr<Registry> registry_;
  const ServerOptions& options_;
  const std::unique_ptr<LineReader> reader_;
  const std::unique_ptr<LineWriter> writer_;
  Calls calls_;
  ClientRequests client_;
  std::string protocol_version_;  // agreed by initialize; the reader's alone

  std::atomic<bool> stopping_{false};  // the reader stops at its next turn
  std::atomic<bool> silenced_{false};  // nothing more is written

  // Held through a halt, so that Run, once the cancelled calls have ended, sees whether their
  // answers were lost.
  std::mutex halt_mu_;
  bool halted_ = false;         // guarded by halt_mu_
  bool output_failed_ = false;  // an answer was lost; guarded by halt_mu_
};

}  // namespace trovik::mcp
