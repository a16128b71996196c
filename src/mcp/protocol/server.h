// A small Model Context Protocol server: JSON-RPC 2.0 over newline-delimited standard input and
// output, with tools, resources and resource templates.
//
// A product builds one Server, registers its tools and resources, then serves:
//
//   mcp::Server server({.name = "TROVIK", .version = std::string(buildinfo::Version())});
//   server.AddTool({
//       .name = "get_project",
//       .description = "Get a single project by ID.",
//       .params = {mcp::StringParam("id", "The project ID").Required()},
//       .handler = [session](const mcp::Arguments& args) -> mcp::ToolResult {
//         auto id = args.NonEmptyString("id");
//         if (!id) return mcp::ErrorResult("id is required");
//         ...
//         return mcp::TextResult(json::Compact(project));
//       },
//   });
//   server.AddResourceTemplate({
//       .uri_template = "trovik://collections/{id}", .name = "Collection", ...,
//       .read = [](const mcp::ResourceRequest& request) { ... request.variables.at("id") ... },
//   });
//   mcp::StopReason reason = server.ServeStdio();
//
// Protocol. `initialize` answers the client's protocol version when this server speaks it, else
// the newest one it speaks; its params must hold a non-empty `protocolVersion`, a
// `capabilities` object and a `clientInfo` object with a string `name` and, when it gives one
// (some clients leave it out), a string `version` (else -32602, and nothing of the session
// changes); `ping`, `tools/list` (sorted by name), `tools/call`,
// `resources/list`, `resources/templates/list`, `resources/read`, `resources/subscribe` and
// `resources/unsubscribe` are served. Every list fits on one page, so a list request carrying a
// `cursor` is refused (-32602). Notifications are never answered; `notifications/cancelled`
// cancels a tool call or resource read in progress (below). A line that is not JSON is answered
// with a parse error (id null) and serving goes on. A batch (a JSON array of messages) is
// served in a session that agreed on 2025-03-26 or older and answered with one array of the
// answers (nothing when every member was a notification); newer versions dropped batches, so
// there, and before `initialize`, a batch is refused (-32600). Other malformed messages and
// unknown methods get the standard JSON-RPC errors. Only protocol messages are written.
//
// Concurrency. One reader parses the input and answers the quick methods itself; tool calls and
// resource reads go to a queue served by a pool of workers, so several run at once and their
// answers may come out of order. When the queue is full the reader waits for room (the client
// sees slower answers, never a refusal). Handlers must be safe to run concurrently.
//
// Requests to the client. A running handler may send the client a request of its own and wait
// for the answer (CallContext::AskClient: `roots/list`, say); the reader routes the client's
// response to it. Whether the client can answer is what its `initialize` declared
// (CallContext::ClientOffers). When the input ends, or the call is cancelled, the wait fails at
// once.
//
// Cancellation. A cancelled call still in the queue never runs and is never answered; a running
// one finishes, but its answer is not sent. While it runs, the call's check is its worker
// thread's cancel check (CancelScope, base/cancel.h), so once it is cancelled every HTTP request
// made on that thread stops in whatever phase it is and none is sent after it, whichever client
// the handler built, and a cancellable wait (SleepUnlessCancelled) ends; a wait for the
// client's answer (AskClient) ends at once too. Its handler can also see the cancellation
// through its CallContext (also CallContext::Current() on the worker). A handler about to make
// changes the client must hear of (a file written, the session's account replaced) claims them
// first with CallContext::Commit, which the cancellation and the claim settle between them: a
// cancellation read before the claim fails it (nothing changes, nothing is answered), one read
// after it is too late (the call goes on unstopped and is answered, unless the serving stops and
// its commit limit runs out first: see Ending). Cancelling an unknown or finished request does
// nothing.
//
// Ending. At the end of input every call read before it is still answered. SIGINT and SIGTERM
// (ServeFd) and a closed output (a client gone) end the serving at once: the calls in flight are
// cancelled and get a short grace to end, those that committed their changes a little longer;
// with a closed output the serving fails with OutputFailure "writing output: the output was
// closed or failed". A signal ends the serving within those limits even when the client no
// longer reads its output and an answer's write waits for room: ServeFd then ends the process
// itself. See Serve, ServeFd and ServeProcess, which ends a program serving standard input and
// output.
//
// Failures of handlers. A tool handler that throws (anything) gives an error-flagged result
// holding the exception's message; a resource reader that throws gives a JSON-RPC error holding
// the message: the code of a jsonrpc::RpcError it threw (jsonrpc.h: kResourceNotFound,
// kInvalidParams), else -32603. Anything that fails around a handler is caught by the worker
// and answered -32603. The server keeps serving in every case.
//
// Inside. The Server keeps what is registered in a Registry (registry.h), whose listings are
// written once (listings.h); each serving runs a Connection (connection.h): its reader
// dispatches the messages, answers `initialize` (initialize.h, which holds the protocol
// versions) and the other quick methods, and hands tool calls and resource reads to its
// workers (calls.h); requests to the client go through client_requests.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "json/json.h"
#include "mcp/protocol/arguments.h"

namespace trovik::mcp {

// ---- Tools ----

enum class ParamType { kString, kNumber, kBoolean, kObject, kArray };

// One parameter of a tool's input schema. It is declared as {"type": ..., "description": ...};
// an array also declares its items as texts ({"type": "string"}; handlers may accept numbers
// too, as their descriptions say), and an object is free-form ("additionalProperties": true,
// no property map: some hosts refuse an object schema with an empty one). Required parameters
// are listed in the schema's "required" list, in declaration order.
struct Param {
  std::string name;
  ParamType type = ParamType::kString;
  std::string description;
  bool required = false;

  // A copy marked required: StringParam("id", "The project ID").Required().
  Param Required() const {
    Param p = *this;
    p.required = true;
    return p;
  }
};

Param StringParam(std::string name, std::string description);
Param NumberParam(std::string name, std::string description);
Param BooleanParam(std::string name, std::string description);
Param ObjectParam(std::string name, std::string description);
Param ArrayParam(std::string name, std::string description);

// The hints a client may show about a tool. The defaults are the protocol's own defaults for a
// tool that says nothing: it may write, may destroy, is not idempotent and talks to the world.
struct Annotations {
  bool read_only = false;
  bool destructive = true;
  bool idempotent = false;
  bool open_world = true;
};

// The answer of one tool call: one text content, error-flagged on failure.
struct ToolResult {
  std::string text;
  bool is_error = false;
};

ToolResult TextResult(std::string text);
ToolResult ErrorResult(std::string text);

// The way back to the client of a connection: what it declared it can do, and requests to it.
// The connection provides it; a handler reaches it through its CallContext.
class ClientLink {
 public:
  virtual ~ClientLink() = default;
  // Whether the client's `initialize` declared the capability ("roots", "sampling", ...).
  virtual bool Offers(std::string_view capability) = 0;
  // Sends a request to the client and waits for the result of its answer. Throws trovik::Error
  // when the client answers with an error, does not answer within timeout, the connection has
  // ended, or cancelled() is true (before the request is sent, or while waiting: the link wakes
  // its waits when it cancels a call).
  virtual json::Value Ask(std::string_view method, const json::Value& params,
                          std::chrono::milliseconds timeout,
                          const std::function<bool()>& cancelled) = 0;
};

// Where one call stands between its client and its handler (calls.h).
class CallState;

// What a handler may ask about its own call while it runs.
class CallContext {
 public:
  CallContext() = default;  // a call that is never cancelled, with no client to ask
  explicit CallContext(std::shared_ptr<CallState> state,
                       std::shared_ptr<ClientLink> client = nullptr)
      : state_(std::move(state)), client_(std::move(client)) {}

  // True once the client has cancelled the call: its answer will not be sent, so a long handler
  // may stop at its next step (an upload before its next chunk).
  bool Cancelled() const;

  // The same question as a function that stays valid after the handler has returned, for a
  // callback handed deep into a transfer.
  std::function<bool()> CancelCheck() const;

  // The last look before changes the client must hear of (the session's account replaced, a
  // file written): claims them for the call, atomically with a cancellation. From here on the
  // call is no longer cancelled (its cancel check stays false, so nothing below stops) and its
  // answer is sent, also when the client cancels it meanwhile. Throws CancelledError ("request
  // cancelled", base/cancel.h) when the call was cancelled first: then nothing may change, and
  // nothing is answered. A call may claim more than once; outside a call there is nothing to
  // claim.
  //
  //   CallContext::Current().Commit();
  //   session.Set(account);
  void Commit() const;

  // The context of the call this thread is serving: a worker makes each call's context current
  // while its handler or reader runs, so that code far below a handler can reach it without the
  // context being passed down. Outside a call: a context that is never cancelled, with no
  // client to ask.
  static const CallContext& Current();

  // Whether the client declared the capability when it connected; false with no client.
  bool ClientOffers(std::string_view capability) const {
    return client_ && client_->Offers(capability);
  }

  // A request to the client, answered with the result of its reply:
  //   if (call.ClientOffers("roots")) roots = call.AskClient("roots/list")["roots"];
  // Throws trovik::Error "<method>: <why>" when there is no client to ask, the client answers
  // with an error, it does not answer within timeout, the connection ends first, or the call is
  // cancelled (nothing is asked then, and a wait ends at once).
  json::Value AskClient(std::string_view method, const json::Value& params = nullptr,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  std::shared_ptr<CallState> state_;
  std::shared_ptr<ClientLink> client_;
};

// Receives the call's arguments (an empty object when the call sent none or not an object) and,
// when it wants them, the call's context:
//   .handler = [](const Arguments& args) { ... }
//   .handler = [](const Arguments& args, const CallContext& call) { ... call.Cancelled() ... }
class ToolHandler {
 public:
  using Function = std::function<ToolResult(const Arguments&, const CallContext&)>;

  ToolHandler() = default;
  ToolHandler(std::nullptr_t) {}

  template <class F>
    requires std::is_invocable_r_v<ToolResult, F&, const Arguments&, const CallContext&>
  ToolHandler(F f) : function_(std::move(f)) {}

  template <class F>
    requires(!std::is_invocable_r_v<ToolResult, F&, const Arguments&, const CallContext&> &&
             std::is_invocable_r_v<ToolResult, F&, const Arguments&>)
  ToolHandler(F f) {
    if constexpr (std::is_pointer_v<F> ||
                  std::is_same_v<F, std::function<ToolResult(const Arguments&)>>) {
      if (!f) return;  // stays empty, so AddTool refuses it
    }
    function_ = [f = std::move(f)](const Arguments& args, const CallContext&) mutable {
      return f(args);
    };
  }

  explicit operator bool() const { return static_cast<bool>(function_); }
  ToolResult operator()(const Arguments& args, const CallContext& call) const {
    return function_(args, call);
  }

 private:
  Function function_;
};

struct Tool {
  std::string name;
  std::string description;
  std::vector<Param> params;
  ToolHandler handler;
  Annotations annotations;
};

// ---- Resources ----

struct ResourceContents {
  std::string uri;
  std::string mime_type;  // left out of the reply when empty
  std::string text;
};

struct ResourceRequest {
  std::string uri;                               // as the client sent it
  std::map<std::string, std::string> variables;  // template variables; empty for fixed resources
  CallContext call;                              // tells whether the read was cancelled
};

// Returns the contents, or throws to fail the read: a jsonrpc::RpcError answers its own code
// (kResourceNotFound for an object that does not exist, kInvalidParams for a bad URI), anything
// else -32603.
using ResourceReader = std::function<std::vector<ResourceContents>(const ResourceRequest&)>;

struct Resource {
  std::string uri;
  std::string name;
  std::string description;
  std::string mime_type;
  ResourceReader read;
};

// A family of resources named by a URI template such as "trovik://screens/{id}" (see
// uri_template.h for the matching rules). A read URI is matched against the fixed resources
// first, then against the templates in the order they were added.
struct ResourceTemplate {
  std::string uri_template;
  std::string name;
  std::string description;
  std::string mime_type;
  ResourceReader read;
};

// ---- Server ----

struct ServerInfo {
  std::string name;
  std::string version;
};

struct ServerOptions {
  int workers = 5;                        // tool calls and resource reads served at once
  size_t queue_size = 100;                // calls waiting for a worker before the reader waits
  size_t max_message_bytes = 64u << 20;   // longer lines are skipped with an invalid request
  // After SIGINT or SIGTERM (ServeFd) or the output closing, how long the cancelled calls in
  // flight may take to end before they are left behind. Short enough that a host's shutdown,
  // which kills a server two seconds after its SIGTERM, finds this one gone.
  std::chrono::milliseconds stop_grace{500};
  // How long, from the same moment, a call that committed its changes (CallContext::Commit) is
  // still waited for, so that its change is made whole and answered. It too is left behind once
  // this runs out (a write stalled on a network home or a slow disk): the process must end
  // before the host's kill, which leaves a temporary file where the end ServeProcess makes
  // removes it. Taken as at least stop_grace.
  std::chrono::milliseconds commit_limit{1500};
  bool tools_list_changed = true;         // announced capabilities
  bool resources_subscribe = true;
  bool resources_list_changed = false;
};

// Removes what calls left running cannot, when the process is about to end without them: their
// pending temporary files, say. Called from a signal handler too, so async-signal-safe: no
// lock, no allocation.
using EndTidy = void (*)() noexcept;

enum class StopReason {
  kEndOfInput,  // the input ended; every call read before the end was answered
  // SIGINT or SIGTERM (ServeFd only); the calls in flight were cancelled and have ended (those
  // that had committed their changes were answered, the others not)
  kSignal,
  // SIGINT or SIGTERM, and calls were still running when their time ran out (the stop grace, or
  // the commit limit for one that committed its changes): they go on in detached threads,
  // unanswered (nothing more is written). End the process at once with std::_Exit
  // (ServeProcess does): running the program's static destructors under them is not safe.
  kSignalCallsAbandoned,
};

// The failure of a serving whose output closed or failed (Serve, ServeFd): "writing output: the
// output was closed or failed".
class OutputFailure : public Error {
 public:
  explicit OutputFailure(bool calls_abandoned)
      : Error("writing output: the output was closed or failed"),
        calls_abandoned_(calls_abandoned) {}

  // Calls were still running when their time ran out (as for kSignalCallsAbandoned): they go
  // on in detached threads, unanswered. Report the failure, then end the process at once with
  // std::_Exit, as after kSignalCallsAbandoned (ServeProcess does).
  bool calls_abandoned() const { return calls_abandoned_; }

  TROVIK_ERROR_CLONE(OutputFailure)

 private:
  bool calls_abandoned_;
};

class Server {
 public:
  explicit Server(ServerInfo info, ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Registration happens before serving. Each throws trovik::Error for an empty or repeated
  // name (URI for resources), a tool parameter declared twice or a missing handler: these are
  // programming errors.
  void AddTool(Tool tool);
  void AddResource(Resource resource);
  void AddResourceTemplate(ResourceTemplate resource_template);

  // Registration left for when a client first needs a tool or a resource: `registration` runs
  // once, on the reader of the connection, before the first tools/list, tools/call or
  // resources/list, templates/list or read is answered, and registers through the functions
  // above. A connection that only initializes and pings never pays for it. Like them it is
  // called before serving: a registration cannot leave another for later. Should one throw (a
  // programming error, as is calling AddLater from one), that request and every later one
  // needing tools or resources are answered -32603 with its message.
  void AddLater(std::function<void(Server&)> registration);

  // Serves messages from `in` until it ends, then waits for the calls in progress and returns
  // kEndOfInput. Throws trovik::Error when reading fails (after the calls in progress have
  // finished). When a write fails no answer can be delivered any more: reading stops, the calls
  // in flight are cancelled (queued ones dropped, running ones see their cancellation and get
  // `stop_grace` to end) and OutputFailure is thrown.
  StopReason Serve(std::istream& in, std::ostream& out);

  // Serves messages from the file descriptor `in_fd` to `out_fd` until the input ends or the
  // process receives SIGINT or SIGTERM. A signal is a normal way to stop, and the host waits
  // for it (clients close the input, wait two seconds, send SIGTERM, wait two more seconds and
  // kill): the server stops reading and cancels the calls in flight as a closed output does
  // (queued ones dropped, running ones see their cancellation and get `stop_grace` to end;
  // committed ones get `commit_limit` and are answered), then returns kSignal, or
  // kSignalCallsAbandoned when some were still running. A signal that comes while the server
  // waits for its calls after the end of input does the same. A signal the process inherited
  // ignored (a background job of a shell script, `trap '' INT`) stays ignored and stops
  // nothing.
  //
  // An answer is written whole, so a client that no longer reads the output holds the serving
  // in that write (a tool list is larger than a pipe holds), or in the wait for another
  // answer's. A signal still ends it in time: when the serving has not returned by the stop's
  // deadline (the grace, or the commit limit while a committed call runs), ServeFd ends the
  // process itself as ServeProcess ends one that left calls running: `tidy`, then std::_Exit
  // with status 0, the answers still owed dropped. (The end of input alone waits on: a client
  // that closes only the input still reads, and sends a signal next if it must.)
  //
  // The first signal gives both their previous handling back at once, so a second one ends the
  // process the usual way; where that is the default action and `tidy` is given, the second
  // signal runs `tidy` first (it removes the temporary files of a write the stop is waiting
  // for), then ends the process by itself all the same. Once a signal has stopped the serving,
  // that handling stays after ServeFd returns: the process is on its way out. SIGPIPE is
  // ignored while serving.
  //
  // The output closing (the reading end of its pipe or socket gone: a client that vanished) is
  // noticed at once, while calls run and nothing is written, and handled as a failed write
  // (Serve): the calls in flight are cancelled and OutputFailure thrown. A client that closed
  // both pipes has its calls cancelled, where one that only closed the input gets every
  // answer. When the output closes with no call in flight nothing is lost, and the serving
  // ends as at the end of input (kEndOfInput). One ServeFd at a time per process.
  StopReason ServeFd(int in_fd, int out_fd, EndTidy tidy = nullptr);
  StopReason ServeStdio(EndTidy tidy = nullptr) { return ServeFd(0, 1, tidy); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Serves standard input and output (ServeStdio) as the whole work of a program, `trovik mcp
// serve` or a test server, and ends the program as such a program must:
//   - the input ended, or a signal stopped it with every call ended: returns (kEndOfInput or
//     kSignal), and the caller ends with status 0;
//   - the serving failed with every call ended (the output closed, the input failed): throws
//     the failure, which the caller reports as any other and ends with status 1;
//   - calls were left running on their threads, which still hold the program's globals (they
//     ignored their cancellation past the stop grace, or a committed one outlasted the commit
//     limit): the process ends here at once with std::_Exit, without static destructors:
//     status 0 after a signal; status 1 after a failure, once `report` has been given it (it
//     is called for nothing else). After a signal, a serving held in writing to a client that
//     does not read ends the same way, from within ServeStdio (ServeFd).
// Before such an abrupt end `tidy`, when given, removes what the calls left running cannot
// (their half-written temporary files, say); a second SIGINT or SIGTERM runs it too (ServeFd).
// SIGPIPE stays ignored to the end of the process: a host that crashed closed standard error
// with the other two, and a failure reported there must fail that write, not kill the process.
//
//   mcp::ServeProcess(server, [&](const std::exception& e) { printer.PrintError(e); },
//                     config::RemovePendingTempFiles);
//   return 0;
StopReason ServeProcess(Server& server, const std::function<void(const std::exception&)>& report,
                        EndTidy tidy = nullptr);

}  // namespace trovik::mcp
