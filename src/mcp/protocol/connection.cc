/*
 * Runs one client connection. ReadLoop pulls lines and HandleLine parses them. Dispatch decodes
 * each message, or each member of a batch, and then settles a client response, acts on a
 * cancellation, answers a quick method, or hands tools/call and resources/read to calls_ for the
 * workers. Every answer, whether from the reader or a worker, goes through Reply, which gathers
 * batch members, and then Send, which drops lines once silenced_ is set and turns a failed write
 * into a halt. Halt runs once, from a stop, a closed output or a failed write: it stops the
 * reader, cancels the calls and fails the client asks. Run then waits for the workers and picks
 * the outcome.
 */
#include "mcp/protocol/connection.h"

#include <exception>
#include <utility>

#include "base/error.h"
#include "mcp/protocol/exception_text.h"
#include "mcp/protocol/initialize.h"
#include "mcp/protocol/params.h"

namespace trovik::mcp {

using jsonrpc::RpcError;

// options_ binds to the registry's options, so registry_ must be initialized before it, as the
// declaration order ensures. client_ writes through Send, so its requests share the answers'
// output and its halting.
Connection::Connection(std::shared_ptr<Registry> registry, std::unique_ptr<LineReader> reader,
                       std::unique_ptr<LineWriter> writer)
    : registry_(std::move(registry)),
      options_(registry_->options()),
      reader_(std::move(reader)),
      writer_(std::move(writer)),
      calls_(options_),
      client_([this](const std::string& line) { Send(line); }) {}

StopReason Connection::Run() {
  std::exception_ptr read_failure;
  // A read failure is held, not thrown, so the shutdown below still closes the client link and
  // waits for the workers. It is rethrown only when nothing outranks it.
  try {
    ReadLoop();
  } catch (...) {
    read_failure = std::current_exception();
  }
  // Nothing more is read, so no answer to a request of ours can come.
  client_.Close("the client connection ended before it answered");
  // The queued calls still run, as the client expects an answer to each.
  calls_.Close();
  // Only a stop request or a halt limits the wait.
  const bool abandoned = !calls_.WaitForWorkers();
  // Abandoned calls may still finish on their own threads. Setting silenced_ first keeps their
  // late answers out of the output.
  if (abandoned) {
    silenced_ = true;
    calls_.Abandon();
  } else {
    calls_.JoinWorkers();
  }

  // A requested stop outranks everything below: a read failure and lost answers are not reported
  // then.
  if (calls_.StopRequested()) {
    return abandoned ? StopReason::kSignalCallsAbandoned : StopReason::kSignal;
  }
  // The wait can only run out after CancelAll. Without a stop request, that came from a halt on
  // the output, so the cut-off calls' answers are lost.
  if (abandoned) throw OutputFailure(true);
  if (read_failure) std::rethrow_exception(read_failure);
  bool output_failed = false;
  {
    // Halt sets output_failed_ under halt_mu_ while it cancels the calls. Reading it under the
    // same lock sees a halt whole.
    std::lock_guard lock(halt_mu_);
    output_failed = output_failed_;
  }
  if (output_failed) throw OutputFailure(false);
  return StopReason::kEndOfInput;
}

void Connection::RequestStop() {
  // The flag goes up before Halt cancels the calls. Run may go on as soon as they end, and must
  // then report a signal, not a failure.
  calls_.RequestStop();
  Halt(HaltCause::kStop);
}

// ---- Reading ----

void Connection::ReadLoop() {
  std::string line;
  // stopping_ is checked between reads. kWoken just loops back here, so a wake from Halt ends the
  // loop.
  while (!stopping_) {
    switch (reader_->Next(line)) {
      case LineReader::Status::kEnd:
        return;
      case LineReader::Status::kWoken:
        continue;
      // An overlong line is not parsed, so there is no id: it is answered with a null id and
      // reading goes on.
      case LineReader::Status::kTooLong:
        Send(jsonrpc::EncodeError(nullptr, jsonrpc::kInvalidRequest,
                                  "Invalid Request: message longer than " +
                                      std::to_string(options_.max_message_bytes) + " bytes"));
        continue;
      case LineReader::Status::kLine:
        HandleLine(line);
        continue;
    }
  }
}

void Connection::HandleLine(const std::string& line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;  // blank keep-alive

  json::Value value;
  try {
    value = json::Parse(line);
  } catch (const std::exception& e) {
    // A line that is not JSON gets one parse error with a null id, even if it was meant as a
    // batch. Nothing in it is dispatched.
    Send(jsonrpc::EncodeError(nullptr, jsonrpc::kParseError,
                              std::string("Parse error: ") + e.what()));
    return;
  }
  if (value.is_array()) {
    HandleBatch(value);
  } else {
    Dispatch(value, Origin{});
  }
}

void Connection::HandleBatch(const json::Value& members) {
  // Whether batches are allowed depends on protocol_version_, which only initialize sets.
  if (!BatchesAllowed(protocol_version_)) {
    Send(jsonrpc::EncodeError(nullptr, jsonrpc::kInvalidRequest,
                              "Invalid Request: batch requests are not supported"));
    return;
  }
  if (members.empty()) {
    Send(jsonrpc::EncodeError(nullptr, jsonrpc::kInvalidRequest, "Invalid Request: empty batch"));
    return;
  }
  // Each member's answer goes into the batch at its index, and Reply writes whatever Batch::Settle
  // hands back. Each member must settle its slot exactly once: a member sent to a worker settles
  // when its call is answered or cancelled.
  auto batch = std::make_shared<Batch>(members.size());
  for (size_t i = 0; i < members.size(); ++i) Dispatch(members[i], Origin{batch, i});
}

void Connection::Dispatch(const json::Value& value, const Origin& origin) {
  jsonrpc::Message message;
  try {
    message = jsonrpc::Decode(value);
  } catch (const RpcError& e) {
    Reply(origin, jsonrpc::EncodeError(e.id(), e.code(), e.message()));
    return;
  }
  if (message.kind == jsonrpc::Message::Kind::kNotification) HandleNotification(message);
  if (message.kind == jsonrpc::Message::Kind::kResponse) client_.Settle(message);
  // Notifications and responses get no answer, but inside a batch they still settle their slot,
  // with none.
  if (message.kind != jsonrpc::Message::Kind::kRequest) {
    Reply(origin, std::nullopt);
    return;
  }

  // An RpcError, such as bad params or an unknown method, keeps its code. Anything else becomes
  // -32603 with the exception's text.
  try {
    HandleRequest(message, origin);
  } catch (const RpcError& e) {
    Reply(origin, jsonrpc::EncodeError(message.id, e.code(), e.message()));
  } catch (...) {
    Reply(origin, jsonrpc::EncodeError(message.id, jsonrpc::kInternalError,
                                       CurrentExceptionText("internal error")));
  }
}

void Connection::HandleNotification(const jsonrpc::Message& m) {
  // Only a cancellation whose params is an object and whose requestId is a string or a number
  // acts. A null or missing requestId is ignored.
  if (m.method != "notifications/cancelled" || !m.params.is_object()) return;
  const auto id = m.params.find("requestId");
  if (id != m.params.end() && (id->is_string() || id->is_number())) Cancel(*id);
}

void Connection::HandleRequest(const jsonrpc::Message& m, const Origin& origin) {
  const std::string& method = m.method;
  const json::Value& params = m.params;
  // Null params pass, e.g. a ping sent without params. Params given as an array are rejected.
  if (!params.is_null() && !params.is_object()) {
    throw RpcError(jsonrpc::kInvalidParams, "Invalid params: params must be an object");
  }

  if (method == "initialize") {
    if (origin.batch) {
      throw RpcError(jsonrpc::kInvalidRequest,
                     "Invalid Request: initialize must not be part of a batch");
    }
    InitializeParams hello = ReadInitializeParams(params);
    // The agreed version later decides whether a batch is accepted.
    protocol_version_ = NegotiateProtocolVersion(hello.protocol_version);
    client_.Declare(std::move(hello.capabilities));
    Answer(origin, m.id, InitializeResult(protocol_version_, registry_->info(), options_));
  } else if (method == "ping") {
    Answer(origin, m.id, json::Value::object());
  } else if (method == "tools/list") {
    RejectCursor(params);
    AnswerText(origin, m.id, Registered().ToolsList());
  } else if (method == "tools/call") {
    CallTool(m.id, params, origin);
  } else if (method == "resources/list") {
    RejectCursor(params);
    AnswerText(origin, m.id, Registered().ResourcesList());
  } else if (method == "resources/templates/list") {
    RejectCursor(params);
    AnswerText(origin, m.id, Registered().TemplatesList());
  } else if (method == "resources/read") {
    ReadResource(m.id, params, origin);
  } else if (method == "resources/subscribe" || method == "resources/unsubscribe") {
    // The resources never change while serving, so there is nothing to notify about.
    RequireStringParam(params, "uri");
    Answer(origin, m.id, json::Value::object());
  } else {
    throw RpcError(jsonrpc::kMethodNotFound, "Method not found: " + method);
  }
}

void Connection::CallTool(const json::Value& id, const json::Value& params,
                          const Origin& origin) {
  const std::string name = RequireStringParam(params, "name");
  const Tool* tool = Registered().FindTool(name);
  // An unknown tool fails here, before anything is queued. The arguments are not examined at this
  // point.
  if (tool == nullptr) throw RpcError(jsonrpc::kInvalidParams, "Unknown tool: " + name);
  json::Value arguments;
  // Missing arguments stay null. A present member is passed on as sent, whatever its type.
  if (const auto a = params.find("arguments"); a != params.end()) arguments = *a;
  // The shared pointer keeps the connection alive for the workers. Enqueue waits while the queue
  // is full, which stalls the reader.
  calls_.Enqueue(NewToolCall(*tool, id, std::move(arguments), origin), shared_from_this());
}

void Connection::ReadResource(const json::Value& id, const json::Value& params,
                              const Origin& origin) {
  ResourceRequest request;
  request.uri = RequireStringParam(params, "uri");
  // FindReader is handed request.variables to fill when a template matches.
  const ResourceReader* reader = Registered().FindReader(request.uri, request.variables);
  if (reader == nullptr) {
    throw RpcError(jsonrpc::kResourceNotFound, "Resource not found: " + request.uri);
  }
  calls_.Enqueue(NewResourceRead(*reader, id, std::move(request), origin), shared_from_this());
}

void Connection::Cancel(const json::Value& id) {
  calls_.Cancel(id);
  // The call is flagged cancelled first, so the asks woken next find cancelled() true and stop
  // waiting.
  client_.WakeWaits();
}

const Registry& Connection::Registered() {
  // Finishes the registrations left for later before any listing or lookup. A failure there throws
  // out to Dispatch, which answers this request with an error.
  registry_->RunLater();
  return *registry_;
}

// ---- Writing ----

void Connection::Answer(const Origin& origin, const json::Value& id, const json::Value& result) {
  Reply(origin, jsonrpc::EncodeAnswer(id, result));
}

void Connection::AnswerText(const Origin& origin, const json::Value& id,
                            std::string_view result) {
  Reply(origin, jsonrpc::EncodeResultText(id, result));
}

void Connection::Reply(const Origin& origin, std::optional<std::string> answer) {
  if (origin.batch) {
    // Until Batch::Settle hands back a line, nothing of the batch is written.
    if (std::optional<std::string> all = origin.batch->Settle(origin.index, std::move(answer))) {
      Send(*all);
    }
    return;
  }
  // A lone notification or response settles with no answer, so nothing is written.
  if (answer) Send(*answer);
}

void Connection::Send(const std::string& line) {
  // Once calls are abandoned, their late answers are dropped here.
  if (silenced_) return;
  // A failed write halts the connection. Callers carry on as if the line had gone out.
  if (!writer_->Write(line)) Halt(HaltCause::kWriteFailed);
}

void Connection::OutputClosed() { Halt(HaltCause::kOutputClosed); }

void Connection::Halt(HaltCause why) {
  std::lock_guard lock(halt_mu_);
  // Noted even after the first halt, so a write that fails after OutputClosed still fails Run,
  // unless a stop was requested.
  if (why == HaltCause::kWriteFailed) output_failed_ = true;
  if (halted_) return;
  halted_ = true;
  stopping_ = true;
  // With the output gone, the answers of the calls in flight are lost. Set under the lock Run
  // takes to read it: a cancelled call may end, and Run go on, as soon as CancelAll has flagged
  // it.
  if (calls_.CancelAll() && why != HaltCause::kStop) output_failed_ = true;
  // Wakes the cancelled calls waiting for the client's answers, failing them.
  client_.Close(why == HaltCause::kStop ? "the server is stopping"
                                        : "the connection to the client failed");
  // Ends a reader blocked on input, so ReadLoop sees stopping_.
  reader_->Wake();
}

// ---- CallHost ----

std::shared_ptr<ClientLink> Connection::Client() {
  // Shares the connection's ownership: a handler's context keeps the connection alive.
  return std::shared_ptr<ClientLink>(shared_from_this(), &client_);
}

}  // namespace trovik::mcp
