#include "mcp/protocol/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>

#include "base/error.h"
#include "mcp/protocol/jsonrpc.h"
#include "mcp/protocol/line_io.h"
#include "mcp/protocol/uri_template.h"
#include "mcp/protocol/work_queue.h"

namespace trovik::mcp {

using jsonrpc::RpcError;

// ---- Declarations ----

Param StringParam(std::string name, std::string description) {
  return {std::move(name), ParamType::kString, std::move(description)};
}
Param NumberParam(std::string name, std::string description) {
  return {std::move(name), ParamType::kNumber, std::move(description)};
}
Param BooleanParam(std::string name, std::string description) {
  return {std::move(name), ParamType::kBoolean, std::move(description)};
}
Param ObjectParam(std::string name, std::string description) {
  return {std::move(name), ParamType::kObject, std::move(description)};
}
Param ArrayParam(std::string name, std::string description) {
  return {std::move(name), ParamType::kArray, std::move(description)};
}

ToolResult TextResult(std::string text) { return {std::move(text), false}; }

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

json::Value CallContext::AskClient(std::string_view method, const json::Value& params,
                                   std::chrono::milliseconds timeout) const {
  try {
    if (!client_) throw Error("there is no client to ask");
    return client_->Ask(method, params, timeout, CancelCheck());
  } catch (const Error& e) {
    throw Error(std::string(method), e);
  }
}
ToolResult ErrorResult(std::string text) { return {std::move(text), true}; }

const std::vector<std::string>& SupportedProtocolVersions() {
  static const std::vector<std::string> versions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                    "2024-11-05"};
  return versions;
}

std::string NegotiateProtocolVersion(std::string_view requested) {
  for (const std::string& v : SupportedProtocolVersions()) {
    if (v == requested) return v;
  }
  return SupportedProtocolVersions().front();
}

namespace {

const char* TypeName(ParamType type) {
  switch (type) {
    case ParamType::kString: return "string";
    case ParamType::kNumber: return "number";
    case ParamType::kBoolean: return "boolean";
    case ParamType::kObject: return "object";
    case ParamType::kArray: return "array";
  }
  return "string";
}

const char* BoolText(bool b) { return b ? "true" : "false"; }

// The tool list is written straight from the declarations, without a Value tree: it holds
// every tool (over 100 KB of text), and building the tree cost more than all the rest of a
// connection. Members come in byte order of their keys, as in every object the server writes.

// {"additionalProperties":true (objects),"description":...,"items":{"type":"string"} (arrays),
// "type":...}
void AppendParamSchema(std::string& out, const Param& p) {
  out += '{';
  if (p.type == ParamType::kObject) out += R"("additionalProperties":true,)";
  out += R"("description":)";
  json::AppendString(out, p.description);
  if (p.type == ParamType::kArray) out += R"(,"items":{"type":"string"})";
  out += R"(,"type":")";
  out += TypeName(p.type);
  out += R"("})";
}

// {"annotations":{...},"description":... (when there is one),"inputSchema":{"properties":{...
// by name},"required":[... in declaration order],"type":"object"},"name":...}
void AppendToolJson(std::string& out, const Tool& tool) {
  const Annotations& a = tool.annotations;
  out += R"({"annotations":{"destructiveHint":)";
  out += BoolText(a.destructive);
  out += R"(,"idempotentHint":)";
  out += BoolText(a.idempotent);
  out += R"(,"openWorldHint":)";
  out += BoolText(a.open_world);
  out += R"(,"readOnlyHint":)";
  out += BoolText(a.read_only);
  out += '}';
  if (!tool.description.empty()) {
    out += R"(,"description":)";
    json::AppendString(out, tool.description);
  }

  std::vector<const Param*> by_name;
  by_name.reserve(tool.params.size());
  for (const Param& p : tool.params) by_name.push_back(&p);
  std::sort(by_name.begin(), by_name.end(),
            [](const Param* x, const Param* y) { return x->name < y->name; });
  out += R"(,"inputSchema":{"properties":{)";
  for (size_t i = 0; i < by_name.size(); ++i) {
    if (i > 0) out += ',';
    json::AppendString(out, by_name[i]->name);
    out += ':';
    AppendParamSchema(out, *by_name[i]);
  }
  out += R"(},"required":[)";
  bool first = true;
  for (const Param& p : tool.params) {
    if (!p.required) continue;
    if (!first) out += ',';
    first = false;
    json::AppendString(out, p.name);
  }
  out += R"(],"type":"object"},"name":)";
  json::AppendString(out, tool.name);
  out += '}';
}

// The result of tools/list: {"tools":[...]} in the order of `tools` (by name).
std::string ToolsListText(const std::map<std::string, Tool>& tools) {
  // Sized once, a little over (escapes aside): growing 100 KB by doubling copies it again and
  // again.
  size_t size = 16;
  for (const auto& [name, tool] : tools) {
    size += 200 + name.size() + tool.description.size();
    for (const Param& p : tool.params) size += 48 + 2 * p.name.size() + p.description.size();
  }
  std::string out;
  out.reserve(size);
  out += R"({"tools":[)";
  bool first = true;
  for (const auto& [name, tool] : tools) {
    if (!first) out += ',';
    first = false;
    AppendToolJson(out, tool);
  }
  out += "]}";
  return out;
}

// The listing entry of a resource or a template: `key` is "uri" or "uriTemplate".
json::Value ResourceJson(const char* key, const std::string& uri, const std::string& name,
                         const std::string& description, const std::string& mime_type) {
  json::Value out = {{key, uri}, {"name", name}};
  if (!description.empty()) out["description"] = description;
  if (!mime_type.empty()) out["mimeType"] = mime_type;
  return out;
}

// The results of resources/list and resources/templates/list, in the order of registration.
std::string ResourcesListText(const std::vector<Resource>& resources) {
  json::Value list = json::Value::array();
  for (const Resource& r : resources) {
    list.push_back(ResourceJson("uri", r.uri, r.name, r.description, r.mime_type));
  }
  return json::Compact({{"resources", std::move(list)}});
}

std::string TemplatesListText(const std::vector<ResourceTemplate>& templates) {
  json::Value list = json::Value::array();
  for (const ResourceTemplate& t : templates) {
    list.push_back(ResourceJson("uriTemplate", t.uri_template, t.name, t.description, t.mime_type));
  }
  return json::Compact({{"resourceTemplates", std::move(list)}});
}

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

// The text of whatever a handler threw.
std::string CurrentExceptionText(std::string_view fallback) {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return std::string(fallback);
  }
}

// "Invalid params: <name> must be <what>".
RpcError InvalidParam(std::string_view name, std::string_view what) {
  return RpcError(jsonrpc::kInvalidParams,
                  "Invalid params: " + std::string(name) + " must be " + std::string(what));
}

// The string member `key` of a params object, or an invalid-params error naming it as `name`
// (the key itself by default).
std::string RequireStringParam(const json::Value& params, const char* key,
                               std::string_view name = {}) {
  if (params.is_object()) {
    const auto it = params.find(key);
    if (it != params.end() && it->is_string()) return it->get<std::string>();
  }
  throw InvalidParam(name.empty() ? key : name, "a string");
}

// The object member `key` of a params object, or an invalid-params error.
const json::Value& RequireObjectParam(const json::Value& params, const char* key) {
  if (params.is_object()) {
    const auto it = params.find(key);
    if (it != params.end() && it->is_object()) return *it;
  }
  throw InvalidParam(key, "an object");
}

// What `initialize` must carry: the version asked for, what the client can do, and who it is.
// Checked whole before the session takes any of it. Returns the version and the capabilities.
std::pair<std::string, json::Value> ReadInitializeParams(const json::Value& params) {
  std::string version = RequireStringParam(params, "protocolVersion");
  if (version.empty()) {
    throw RpcError(jsonrpc::kInvalidParams, "Invalid params: protocolVersion must not be empty");
  }
  json::Value capabilities = RequireObjectParam(params, "capabilities");
  // Who the client is: every client names itself, and some leave out their version, which
  // must be a text when given.
  const json::Value& client = RequireObjectParam(params, "clientInfo");
  RequireStringParam(client, "name", "clientInfo.name");
  if (client.contains("version")) RequireStringParam(client, "version", "clientInfo.version");
  return {std::move(version), std::move(capabilities)};
}

// Every list is answered whole, so no cursor is ever handed out and none can be valid.
void RejectCursor(const json::Value& params) {
  if (!params.is_object()) return;
  const auto it = params.find("cursor");
  if (it != params.end() && !it->is_null()) {
    throw RpcError(jsonrpc::kInvalidParams, "Invalid params: unknown cursor");
  }
}

// The answer line of a request, or an internal error when the result cannot be written.
std::string EncodeAnswer(const json::Value& id, const json::Value& result) {
  try {
    return jsonrpc::EncodeResult(id, result);
  } catch (const std::exception& e) {
    return jsonrpc::EncodeError(id, jsonrpc::kInternalError,
                                std::string("encoding result: ") + e.what());
  }
}

// The newest protocol version that still has JSON-RPC batches.
constexpr std::string_view kLastVersionWithBatches = "2025-03-26";

}  // namespace

// ---- Registry ----

namespace {

// Everything registered; shared with the connections, so calls that outlive a stop still find
// their tools.
struct Registry {
  ServerInfo info;
  ServerOptions options;
  std::map<std::string, Tool> tools;  // the map's order is the listing order
  std::vector<Resource> resources;
  std::vector<ResourceTemplate> templates;

  // The results of the three listings as compact JSON, each written when a client first asks
  // for it and kept: nothing is registered while serving, so a listing never changes, and a
  // connection that lists nothing pays nothing for them. A registration drops what it changes.
  mutable std::mutex listings_mu;
  mutable std::optional<std::string> tools_list;      // guarded by listings_mu
  mutable std::optional<std::string> resources_list;  // guarded by listings_mu
  mutable std::optional<std::string> templates_list;  // guarded by listings_mu

  // The listing kept in `slot`, written by `write` when there is none yet.
  template <class Write>
  const std::string& Listing(std::optional<std::string>& slot, Write write) const {
    std::lock_guard lock(listings_mu);
    if (!slot) slot = write();
    return *slot;
  }

  void Changed(std::optional<std::string>& slot) {
    std::lock_guard lock(listings_mu);
    slot.reset();
  }

  // Registrations left for the first request that needs a tool or a resource (AddLater), each
  // bound to its server; made before serving, run once.
  std::mutex later_mu;
  std::vector<std::function<void()>> later;   // guarded by later_mu once serving
  bool later_ran = false;                     // guarded by later_mu once serving
  std::optional<std::string> later_failure;  // guarded by later_mu

  // Runs the registrations left for later, once. Throws an internal error holding the failure
  // of one, then and on every later request: what it left half registered is never served.
  void RunLater() {
    std::lock_guard lock(later_mu);
    if (!later_ran) {
      later_ran = true;
      try {
        for (const std::function<void()>& add : later) add();
      } catch (...) {
        later_failure = CurrentExceptionText("registering tools and resources failed");
      }
      later.clear();
    }
    if (later_failure) throw RpcError(jsonrpc::kInternalError, *later_failure);
  }
};

}  // namespace

struct Server::Impl {
  std::shared_ptr<Registry> registry = std::make_shared<Registry>();
};

Server::Server(ServerInfo info, ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->registry->info = std::move(info);
  impl_->registry->options = options;
}

Server::~Server() = default;

void Server::AddLater(std::function<void(Server&)> registration) {
  if (!registration) throw Error("mcp: a registration left for later needs a function");
  Registry& registry = *impl_->registry;
  // Once they ran (or while they run: from one of them, on the thread that holds later_mu), one
  // more would never run.
  if (registry.later_ran) {
    throw Error("mcp: a registration left for later must be made before serving");
  }
  // Run only while this server serves (on the reader of a connection), so the server is there.
  registry.later.push_back([this, registration = std::move(registration)] { registration(*this); });
}

void Server::AddTool(Tool tool) {
  if (tool.name.empty()) throw Error("mcp: a tool needs a name");
  if (!tool.handler) throw Error("mcp: tool " + tool.name + " has no handler");
  for (auto p = tool.params.begin(); p != tool.params.end(); ++p) {
    for (auto q = tool.params.begin(); q != p; ++q) {
      if (q->name == p->name) {
        throw Error("mcp: tool " + tool.name + " declares " + p->name + " twice");
      }
    }
  }
  Registry& registry = *impl_->registry;
  const std::string name = tool.name;
  if (!registry.tools.emplace(name, std::move(tool)).second) {
    throw Error("mcp: tool " + name + " is already registered");
  }
  registry.Changed(registry.tools_list);
}

void Server::AddResource(Resource resource) {
  if (resource.uri.empty()) throw Error("mcp: a resource needs a URI");
  if (!resource.read) throw Error("mcp: resource " + resource.uri + " has no reader");
  std::vector<Resource>& resources = impl_->registry->resources;
  for (const Resource& r : resources) {
    if (r.uri == resource.uri) throw Error("mcp: resource " + r.uri + " is already registered");
  }
  resources.push_back(std::move(resource));
  impl_->registry->Changed(impl_->registry->resources_list);
}

void Server::AddResourceTemplate(ResourceTemplate resource_template) {
  if (resource_template.uri_template.empty()) throw Error("mcp: a resource template needs a URI");
  if (!resource_template.read) {
    throw Error("mcp: resource template " + resource_template.uri_template + " has no reader");
  }
  std::vector<ResourceTemplate>& templates = impl_->registry->templates;
  for (const ResourceTemplate& t : templates) {
    if (t.uri_template == resource_template.uri_template) {
      throw Error("mcp: resource template " + t.uri_template + " is already registered");
    }
  }
  templates.push_back(std::move(resource_template));
  impl_->registry->Changed(impl_->registry->templates_list);
}

// ---- One connection: the reader loop and the workers ----

namespace {

// The answers of one batch, collected until every member has been settled.
class Batch {
 public:
  explicit Batch(size_t size) : answers_(size), pending_(size) {}

  // Settles member `index` with its answer line (none for a notification or a cancelled call).
  // The last member to settle gets the batch's answer: the members' answers as one JSON array,
  // in request order, or nothing when no member has one.
  std::optional<std::string> Settle(size_t index, std::optional<std::string> answer) {
    std::lock_guard lock(mu_);
    answers_[index] = std::move(answer);
    if (--pending_ > 0) return std::nullopt;
    std::string all;
    for (const std::optional<std::string>& a : answers_) {
      if (!a) continue;
      all += all.empty() ? "[" : ",";
      all += *a;
    }
    if (all.empty()) return std::nullopt;
    return all + "]";
  }

 private:
  std::mutex mu_;
  std::vector<std::optional<std::string>> answers_;
  size_t pending_;
};

// Where the answer to one request goes: straight out, or into its batch.
struct Origin {
  std::shared_ptr<Batch> batch;
  size_t index = 0;
};

// A tool call or resource read on its way from the reader to a worker.
struct Call {
  json::Value id;
  std::string key;  // the id as compact JSON: how a cancellation finds the call
  Origin origin;
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
  std::function<std::string(const CallContext&)> run;  // runs the call; returns its answer line
};
using CallPtr = std::shared_ptr<Call>;

// A request of the server to the client, waiting for its answer.
struct PendingAsk {
  bool done = false;
  json::Value result;
  std::optional<std::string> failure;
};

// The connection is shared with its worker threads, so that workers still running when a stop
// grace runs out can be left to finish on their own. It is also the handlers' link back to
// the client.
class Connection : public ClientLink, public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<Registry> registry, std::unique_ptr<LineReader> reader,
             std::unique_ptr<LineWriter> writer)
      : registry_(std::move(registry)),
        options_(registry_->options),
        reader_(std::move(reader)),
        writer_(std::move(writer)),
        queue_(options_.queue_size) {}

  // Reads and answers messages until the input ends or a stop is requested, then waits for the
  // calls in flight: all of them at the end of input, at most the stop grace after a stop
  // request. Rethrows a read failure and throws when the output failed (unless a stop was
  // requested, which is how such failures usually come about).
  StopReason Run() {
    std::exception_ptr read_failure;
    try {
      ReadLoop();
    } catch (...) {
      read_failure = std::current_exception();
    }
    // Nothing more is read, so no answer to a request of ours can come.
    CloseAsks("the client connection ended before it answered");
    // The queued calls still run, as the client expects an answer to each.
    queue_.Close();
    if (!WaitForWorkers(static_cast<int>(workers_.size()))) {
      silenced_ = true;
      queue_.Cancel();
      for (std::thread& t : workers_) t.detach();
      return StopReason::kSignalCallsAbandoned;
    }
    for (std::thread& t : workers_) t.join();

    if (stop_requested_) return StopReason::kSignal;
    if (read_failure) std::rethrow_exception(read_failure);
    if (output_failed_) throw Error("writing output: the output was closed or failed");
    return StopReason::kEndOfInput;
  }

  // Ends the serving as the end of input would, with the stop grace for the calls in flight.
  // Any thread.
  void RequestStop() {
    {
      std::lock_guard lock(state_mu_);
      if (!stop_deadline_) stop_deadline_ = std::chrono::steady_clock::now() + options_.stop_grace;
    }
    stop_requested_ = true;
    state_cv_.notify_all();
    stopping_ = true;
    queue_.Close();
    reader_->Wake();
  }

  // ---- Requests to the client (ClientLink; any worker) ----

  bool Offers(std::string_view capability) override {
    std::lock_guard lock(asks_mu_);
    if (!client_capabilities_.is_object()) return false;
    const auto it = client_capabilities_.find(std::string(capability));
    return it != client_capabilities_.end() && !it->is_null();
  }

  json::Value Ask(std::string_view method, const json::Value& params,
                  std::chrono::milliseconds timeout,
                  const std::function<bool()>& cancelled) override {
    auto pending = std::make_shared<PendingAsk>();
    json::Value id;
    std::string key;
    {
      std::lock_guard lock(asks_mu_);
      if (asks_closed_) throw Error(*asks_closed_);
      if (cancelled()) throw Error("the call was cancelled, so nothing is asked");
      // Our own ids, apart from any the client uses for its requests.
      id = "trovik-" + std::to_string(++asks_sent_);
      key = json::Compact(id);
      asks_.emplace(key, pending);
    }
    Send(jsonrpc::EncodeRequest(id, method, params));
    std::unique_lock lock(asks_mu_);
    // Cancel wakes the wait: a cancelled call gives its worker back at once.
    const bool settled =
        asks_cv_.wait_for(lock, timeout, [&] { return pending->done || cancelled(); });
    asks_.erase(key);  // an answer that comes later is dropped
    if (!pending->done && cancelled()) {
      throw Error("the call was cancelled before the client answered");
    }
    if (!settled) {
      throw Error("the client did not answer within " + std::to_string(timeout.count()) + " ms");
    }
    if (pending->failure) throw Error(*pending->failure);
    return pending->result;
  }

 private:
  // The client's answer to one of our requests; an answer to none is dropped.
  void SettleAsk(const jsonrpc::Message& m) {
    std::lock_guard lock(asks_mu_);
    const auto it = asks_.find(json::Compact(m.id));
    if (it == asks_.end()) return;
    PendingAsk& pending = *it->second;
    if (m.error.is_null()) {
      pending.result = m.result;
    } else {
      const json::Value code = m.error.is_object() ? m.error.value("code", json::Value()) : json::Value();
      const json::Value message =
          m.error.is_object() ? m.error.value("message", json::Value()) : json::Value();
      pending.failure = "the client answered with error " + json::Compact(code) + ": " +
                        (message.is_string() ? message.get<std::string>() : json::Compact(message));
    }
    pending.done = true;
    asks_.erase(it);
    asks_cv_.notify_all();
  }

  // Fails the requests waiting for an answer, and any asked later.
  void CloseAsks(const std::string& why) {
    std::lock_guard lock(asks_mu_);
    if (!asks_closed_) asks_closed_ = why;
    for (auto& [key, pending] : asks_) {
      pending->failure = why;
      pending->done = true;
    }
    asks_.clear();
    asks_cv_.notify_all();
  }

  // ---- Reading ----

  void ReadLoop() {
    std::string line;
    while (!stopping_) {
      switch (reader_->Next(line)) {
        case LineReader::Status::kEnd:
          return;
        case LineReader::Status::kWoken:
          continue;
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

  void HandleLine(const std::string& line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;  // blank keep-alive

    json::Value value;
    try {
      value = json::Parse(line);
    } catch (const std::exception& e) {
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

  void HandleBatch(const json::Value& members) {
    if (!BatchesAllowed()) {
      Send(jsonrpc::EncodeError(nullptr, jsonrpc::kInvalidRequest,
                                "Invalid Request: batch requests are not supported"));
      return;
    }
    if (members.empty()) {
      Send(jsonrpc::EncodeError(nullptr, jsonrpc::kInvalidRequest, "Invalid Request: empty batch"));
      return;
    }
    auto batch = std::make_shared<Batch>(members.size());
    for (size_t i = 0; i < members.size(); ++i) Dispatch(members[i], Origin{batch, i});
  }

  // Batches were dropped from the protocol after 2025-03-26; before `initialize` no version is
  // agreed yet.
  bool BatchesAllowed() const {
    return !protocol_version_.empty() && protocol_version_ <= kLastVersionWithBatches;
  }

  // Handles one message; settles its origin exactly once.
  void Dispatch(const json::Value& value, const Origin& origin) {
    jsonrpc::Message message;
    try {
      message = jsonrpc::Decode(value);
    } catch (const RpcError& e) {
      Reply(origin, jsonrpc::EncodeError(e.id(), e.code(), e.message()));
      return;
    }
    if (message.kind == jsonrpc::Message::Kind::kNotification) HandleNotification(message);
    if (message.kind == jsonrpc::Message::Kind::kResponse) SettleAsk(message);
    if (message.kind != jsonrpc::Message::Kind::kRequest) {
      Reply(origin, std::nullopt);
      return;
    }

    try {
      HandleRequest(message, origin);
    } catch (const RpcError& e) {
      Reply(origin, jsonrpc::EncodeError(message.id, e.code(), e.message()));
    } catch (...) {
      Reply(origin, jsonrpc::EncodeError(message.id, jsonrpc::kInternalError,
                                         CurrentExceptionText("internal error")));
    }
  }

  // Only a cancellation needs anything from this server; initialized and the rest are noted.
  void HandleNotification(const jsonrpc::Message& m) {
    if (m.method != "notifications/cancelled" || !m.params.is_object()) return;
    const auto id = m.params.find("requestId");
    if (id != m.params.end() && (id->is_string() || id->is_number())) Cancel(*id);
  }

  // Answers the request through Answer or Enqueue, or throws before either.
  void HandleRequest(const jsonrpc::Message& m, const Origin& origin) {
    const std::string& method = m.method;
    const json::Value& params = m.params;
    if (!params.is_null() && !params.is_object()) {
      throw RpcError(jsonrpc::kInvalidParams, "Invalid params: params must be an object");
    }

    if (method == "initialize") {
      if (origin.batch) {
        throw RpcError(jsonrpc::kInvalidRequest,
                       "Invalid Request: initialize must not be part of a batch");
      }
      auto [requested, declared] = ReadInitializeParams(params);
      protocol_version_ = NegotiateProtocolVersion(requested);
      {
        std::lock_guard lock(asks_mu_);
        client_capabilities_ = std::move(declared);
      }
      json::Value capabilities = {
          {"tools", {{"listChanged", options_.tools_list_changed}}},
          {"resources",
           {{"subscribe", options_.resources_subscribe},
            {"listChanged", options_.resources_list_changed}}},
      };
      const ServerInfo& info = registry_->info;
      Answer(origin, m.id,
             {{"protocolVersion", protocol_version_},
              {"capabilities", std::move(capabilities)},
              {"serverInfo", {{"name", info.name}, {"version", info.version}}}});
    } else if (method == "ping") {
      Answer(origin, m.id, json::Value::object());
    } else if (method == "tools/list") {
      RejectCursor(params);
      const Registry& r = Registered();
      AnswerText(origin, m.id, r.Listing(r.tools_list, [&] { return ToolsListText(r.tools); }));
    } else if (method == "tools/call") {
      CallTool(m.id, params, origin);
    } else if (method == "resources/list") {
      RejectCursor(params);
      const Registry& r = Registered();
      AnswerText(origin, m.id,
                 r.Listing(r.resources_list, [&] { return ResourcesListText(r.resources); }));
    } else if (method == "resources/templates/list") {
      RejectCursor(params);
      const Registry& r = Registered();
      AnswerText(origin, m.id,
                 r.Listing(r.templates_list, [&] { return TemplatesListText(r.templates); }));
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

  void CallTool(const json::Value& id, const json::Value& params, const Origin& origin) {
    const std::string name = RequireStringParam(params, "name");
    Registered();
    const auto it = registry_->tools.find(name);
    if (it == registry_->tools.end()) {
      throw RpcError(jsonrpc::kInvalidParams, "Unknown tool: " + name);
    }
    const Tool* tool = &it->second;
    json::Value arguments;
    if (const auto a = params.find("arguments"); a != params.end()) arguments = *a;

    CallPtr call = NewCall(id, origin);
    call->run = [tool, id, arguments = std::move(arguments)](const CallContext& context) {
      ToolResult result;
      try {
        result = tool->handler(Arguments(arguments), context);
      } catch (...) {
        result = ErrorResult(
            CurrentExceptionText("tool " + tool->name + " failed with an unknown exception"));
      }
      return EncodeAnswer(id, ToolResultJson(result));
    };
    Enqueue(std::move(call));
  }

  void ReadResource(const json::Value& id, const json::Value& params, const Origin& origin) {
    ResourceRequest request;
    request.uri = RequireStringParam(params, "uri");
    Registered();
    const ResourceReader* reader = nullptr;
    for (const Resource& r : registry_->resources) {
      if (r.uri == request.uri) {
        reader = &r.read;
        break;
      }
    }
    for (size_t i = 0; reader == nullptr && i < registry_->templates.size(); ++i) {
      const ResourceTemplate& t = registry_->templates[i];
      if (auto variables = MatchUriTemplate(t.uri_template, request.uri)) {
        request.variables = std::move(*variables);
        reader = &t.read;
      }
    }
    if (reader == nullptr) {
      throw RpcError(jsonrpc::kResourceNotFound, "Resource not found: " + request.uri);
    }

    CallPtr call = NewCall(id, origin);
    call->run = [reader, id, request = std::move(request)](const CallContext& context) {
      ResourceRequest r = request;
      r.call = context;
      try {
        return EncodeAnswer(id, ContentsJson((*reader)(r)));
      } catch (const Error& e) {
        const RpcError* chosen = e.As<RpcError>();
        return jsonrpc::EncodeError(id, chosen ? chosen->code() : jsonrpc::kInternalError,
                                    e.message());
      } catch (...) {
        return jsonrpc::EncodeError(id, jsonrpc::kInternalError,
                                    CurrentExceptionText("reading " + r.uri + " failed"));
      }
    };
    Enqueue(std::move(call));
  }

  // The registry with every registration left for later done (Server::AddLater); throws an
  // internal error when one failed.
  const Registry& Registered() {
    registry_->RunLater();
    return *registry_;
  }

  // ---- Calls in flight ----

  static CallPtr NewCall(const json::Value& id, const Origin& origin) {
    auto call = std::make_shared<Call>();
    call->id = id;
    call->key = json::Compact(id);
    call->origin = origin;
    return call;
  }

  void Enqueue(CallPtr call) {
    StartWorkers();
    {
      std::lock_guard lock(calls_mu_);
      in_flight_.emplace(call->key, call);
    }
    if (queue_.Push(call)) return;
    // Only when stopping: the call is dropped unanswered, like the ones still queued.
    Forget(*call);
    Reply(call->origin, std::nullopt);
  }

  // Cancels every call in flight with this id (a client reusing an id cancels both), and wakes
  // the calls waiting for the client's answer, so that a cancelled one stops waiting.
  void Cancel(const json::Value& id) {
    {
      std::lock_guard lock(calls_mu_);
      const auto [first, last] = in_flight_.equal_range(json::Compact(id));
      for (auto it = first; it != last; ++it) {
        it->second->cancelled->store(true, std::memory_order_release);
      }
    }
    // Taken between a waiter's look at its flag and its sleep, so the wake cannot fall there.
    { std::lock_guard lock(asks_mu_); }
    asks_cv_.notify_all();
  }

  // Takes the call out of the in-flight list; true when it was cancelled before that. Past this
  // point a cancellation of its id finds nothing, so a cancellation either stops the answer or
  // came too late: never half of each.
  bool Forget(const Call& call) {
    std::lock_guard lock(calls_mu_);
    const auto [first, last] = in_flight_.equal_range(call.key);
    for (auto it = first; it != last; ++it) {
      if (it->second.get() == &call) {
        in_flight_.erase(it);
        break;
      }
    }
    return call.cancelled->load(std::memory_order_acquire);
  }

  // ---- Workers ----

  // The pool, started by the first call: a connection that only lists never needs it. The
  // reader's alone.
  void StartWorkers() {
    if (!workers_.empty()) return;
    const int count = options_.workers > 0 ? options_.workers : 1;
    workers_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      workers_.emplace_back([self = shared_from_this()] { self->WorkLoop(); });
    }
  }

  void WorkLoop() {
    while (std::optional<CallPtr> call = queue_.Pop()) {
      // The last guard: whatever escapes a call, the worker and the server go on.
      try {
        Execute(**call);
      } catch (...) {
      }
    }
    {
      std::lock_guard lock(state_mu_);
      ++workers_done_;
    }
    state_cv_.notify_all();
  }

  void Execute(Call& call) {
    std::optional<std::string> answer;
    // A call cancelled while it waited in the queue is never run.
    if (!call.cancelled->load(std::memory_order_acquire)) {
      try {
        const CallContext context(call.cancelled, shared_from_this());
        const CurrentCallScope current(context);
        answer = call.run(context);
      } catch (...) {
        answer = jsonrpc::EncodeError(call.id, jsonrpc::kInternalError,
                                      CurrentExceptionText("internal error"));
      }
    }
    if (Forget(call)) answer.reset();
    Reply(call.origin, std::move(answer));
  }

  // True when every worker has ended; false when the stop grace ran out first.
  bool WaitForWorkers(int count) {
    std::unique_lock lock(state_mu_);
    for (;;) {
      if (workers_done_ == count) return true;
      if (!stop_deadline_) {
        state_cv_.wait(lock);
      } else if (state_cv_.wait_until(lock, *stop_deadline_) == std::cv_status::timeout) {
        return workers_done_ == count;
      }
    }
  }

  // ---- Writing ----

  void Answer(const Origin& origin, const json::Value& id, const json::Value& result) {
    Reply(origin, EncodeAnswer(id, result));
  }

  // An answer whose result is already written (a listing).
  void AnswerText(const Origin& origin, const json::Value& id, std::string_view result) {
    Reply(origin, jsonrpc::EncodeResultText(id, result));
  }

  void Reply(const Origin& origin, std::optional<std::string> answer) {
    if (origin.batch) {
      if (std::optional<std::string> all = origin.batch->Settle(origin.index, std::move(answer))) {
        Send(*all);
      }
      return;
    }
    if (answer) Send(*answer);
  }

  void Send(const std::string& line) {
    if (silenced_) return;
    if (!writer_->Write(line) && !output_failed_.exchange(true)) Halt();
  }

  // The output failed: stop reading and drop the queued calls; running calls finish.
  void Halt() {
    CloseAsks("the connection to the client failed");
    stopping_ = true;
    queue_.Cancel();
    reader_->Wake();
  }

  const std::shared_ptr<Registry> registry_;
  const ServerOptions& options_;
  const std::unique_ptr<LineReader> reader_;
  const std::unique_ptr<LineWriter> writer_;
  WorkQueue<CallPtr> queue_;
  std::vector<std::thread> workers_;  // started by the first call; the reader's alone
  std::string protocol_version_;  // agreed by initialize; the reader's alone

  std::mutex calls_mu_;
  std::multimap<std::string, CallPtr> in_flight_;  // by id key; guarded by calls_mu_

  std::mutex asks_mu_;
  std::condition_variable asks_cv_;
  json::Value client_capabilities_;                             // guarded by asks_mu_
  std::map<std::string, std::shared_ptr<PendingAsk>> asks_;     // by id key; asks_mu_
  uint64_t asks_sent_ = 0;                                      // guarded by asks_mu_
  std::optional<std::string> asks_closed_;  // why no request can be asked; asks_mu_

  std::mutex state_mu_;
  std::condition_variable state_cv_;
  int workers_done_ = 0;                                               // guarded by state_mu_
  std::optional<std::chrono::steady_clock::time_point> stop_deadline_;  // guarded by state_mu_

  std::atomic<bool> stopping_{false};        // the reader stops at its next turn
  std::atomic<bool> stop_requested_{false};  // RequestStop was called
  std::atomic<bool> silenced_{false};        // nothing more is written
  std::atomic<bool> output_failed_{false};
};

// ---- Signals for ServeFd ----

// The write end of the self-pipe; the handler only writes the signal number to it.
std::atomic<int> g_signal_pipe{-1};
std::atomic<bool> g_serving_fd{false};

void OnStopSignal(int signo) {
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] ssize_t n = write(g_signal_pipe.load(), &byte, 1);
  errno = saved_errno;
}

Error SystemError(std::string_view what) {
  return Error(std::string(what) + ": " + std::strerror(errno));
}

// Installs the stop handlers and ignores SIGPIPE for its lifetime; Restore gives SIGINT and
// SIGTERM their previous handling back early (idempotent).
class SignalScope {
 public:
  SignalScope() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw SystemError("creating signal pipe");
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    g_signal_pipe = write_fd_;

    struct sigaction stop = {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    sigaction(SIGINT, &stop, &old_int_);
    sigaction(SIGTERM, &stop, &old_term_);

    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_pipe_);
  }

  ~SignalScope() {
    Restore();
    sigaction(SIGPIPE, &old_pipe_, nullptr);
    g_signal_pipe = -1;
    close(read_fd_);
    close(write_fd_);
  }

  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

  int read_fd() const { return read_fd_; }

  void Restore() {
    std::call_once(restored_, [this] {
      sigaction(SIGINT, &old_int_, nullptr);
      sigaction(SIGTERM, &old_term_, nullptr);
    });
  }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  struct sigaction old_int_ = {};
  struct sigaction old_term_ = {};
  struct sigaction old_pipe_ = {};
  std::once_flag restored_;
};

}  // namespace

// ---- Serving ----

StopReason Server::Serve(std::istream& in, std::ostream& out) {
  const ServerOptions& options = impl_->registry->options;
  auto connection = std::make_shared<Connection>(
      impl_->registry, std::make_unique<StreamLineReader>(in, options.max_message_bytes),
      std::make_unique<StreamLineWriter>(out));
  return connection->Run();
}

StopReason Server::ServeFd(int in_fd, int out_fd) {
  if (g_serving_fd.exchange(true)) throw Error("mcp: a server is already serving with signals");
  struct Release {
    ~Release() { g_serving_fd = false; }
  } release;

  auto connection = std::make_shared<Connection>(
      impl_->registry,
      std::make_unique<FdLineReader>(in_fd, impl_->registry->options.max_message_bytes),
      std::make_unique<FdLineWriter>(out_fd));
  SignalScope signals;

  int done_fds[2];
  if (pipe2(done_fds, O_CLOEXEC) != 0) throw SystemError("creating pipe");
  // Watches the self-pipe, so a signal stops the connection even while the reader waits for
  // room in a full queue, or the connection waits for its calls after the end of input.
  std::thread watcher([&] {
    for (;;) {
      pollfd fds[2] = {{signals.read_fd(), POLLIN, 0}, {done_fds[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents & POLLIN) {
        signals.Restore();
        connection->RequestStop();
        return;
      }
      if (fds[1].revents != 0) return;
    }
  });

  StopReason reason = StopReason::kEndOfInput;
  std::exception_ptr failure;
  try {
    reason = connection->Run();
  } catch (...) {
    failure = std::current_exception();
  }
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(done_fds[1], &byte, 1);
  watcher.join();
  close(done_fds[0]);
  close(done_fds[1]);

  if (failure) std::rethrow_exception(failure);
  return reason;
}

}  // namespace trovik::mcp
