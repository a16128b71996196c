#include "mcp/protocol/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <istream>
#include <mutex>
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

json::Value ToolJson(const Tool& tool) {
  json::Value properties = json::Value::object();
  json::Value required = json::Value::array();
  for (const Param& p : tool.params) {
    json::Value schema = {{"type", TypeName(p.type)}, {"description", p.description}};
    if (p.type == ParamType::kObject) schema["properties"] = json::Value::object();
    properties[p.name] = std::move(schema);
    if (p.required) required.push_back(p.name);
  }
  json::Value out = {
      {"name", tool.name},
      {"inputSchema", {{"type", "object"}, {"properties", properties}, {"required", required}}},
      {"annotations",
       {{"readOnlyHint", tool.annotations.read_only},
        {"destructiveHint", tool.annotations.destructive},
        {"idempotentHint", tool.annotations.idempotent},
        {"openWorldHint", tool.annotations.open_world}}},
  };
  if (!tool.description.empty()) out["description"] = tool.description;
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

// The string member `key` of a params object, or an invalid-params error.
std::string RequireStringParam(const json::Value& params, const char* key) {
  if (params.is_object()) {
    const auto it = params.find(key);
    if (it != params.end() && it->is_string()) return it->get<std::string>();
  }
  throw RpcError(jsonrpc::kInvalidParams, std::string("Invalid params: ") + key +
                                              " must be a string");
}

}  // namespace

// ---- Registry ----

struct Server::Impl {
  ServerInfo info;
  ServerOptions options;
  std::map<std::string, Tool> tools;  // the map's order is the listing order
  std::vector<Resource> resources;
  std::vector<ResourceTemplate> templates;
};

Server::Server(ServerInfo info, ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->info = std::move(info);
  impl_->options = options;
}

Server::~Server() = default;

void Server::AddTool(Tool tool) {
  if (tool.name.empty()) throw Error("mcp: a tool needs a name");
  if (!tool.handler) throw Error("mcp: tool " + tool.name + " has no handler");
  const std::string name = tool.name;
  if (!impl_->tools.emplace(name, std::move(tool)).second) {
    throw Error("mcp: tool " + name + " is already registered");
  }
}

void Server::AddResource(Resource resource) {
  if (resource.uri.empty()) throw Error("mcp: a resource needs a URI");
  if (!resource.read) throw Error("mcp: resource " + resource.uri + " has no reader");
  for (const Resource& r : impl_->resources) {
    if (r.uri == resource.uri) throw Error("mcp: resource " + r.uri + " is already registered");
  }
  impl_->resources.push_back(std::move(resource));
}

void Server::AddResourceTemplate(ResourceTemplate resource_template) {
  if (resource_template.uri_template.empty()) throw Error("mcp: a resource template needs a URI");
  if (!resource_template.read) {
    throw Error("mcp: resource template " + resource_template.uri_template + " has no reader");
  }
  for (const ResourceTemplate& t : impl_->templates) {
    if (t.uri_template == resource_template.uri_template) {
      throw Error("mcp: resource template " + t.uri_template + " is already registered");
    }
  }
  impl_->templates.push_back(std::move(resource_template));
}

// ---- One connection: the reader loop and the workers ----

namespace {

using Job = std::function<void()>;

class Connection {
 public:
  Connection(const ServerInfo& info, const ServerOptions& options,
             const std::map<std::string, Tool>& tools, const std::vector<Resource>& resources,
             const std::vector<ResourceTemplate>& templates, LineReader& reader,
             LineWriter& writer)
      : info_(info),
        options_(options),
        tools_(tools),
        resources_(resources),
        templates_(templates),
        reader_(reader),
        writer_(writer),
        queue_(options.queue_size) {
    json::Value tool_list = json::Value::array();
    for (const auto& [name, tool] : tools_) tool_list.push_back(ToolJson(tool));
    tools_list_ = {{"tools", std::move(tool_list)}};

    json::Value resource_list = json::Value::array();
    for (const Resource& r : resources_) {
      resource_list.push_back(ResourceJson("uri", r.uri, r.name, r.description, r.mime_type));
    }
    resources_list_ = {{"resources", std::move(resource_list)}};

    json::Value template_list = json::Value::array();
    for (const ResourceTemplate& t : templates_) {
      template_list.push_back(
          ResourceJson("uriTemplate", t.uri_template, t.name, t.description, t.mime_type));
    }
    templates_list_ = {{"resourceTemplates", std::move(template_list)}};
  }

  // Reads and answers messages until the input ends or Stop is called, then waits for the
  // workers. Rethrows a read failure; throws when the output failed.
  void Run() {
    const int worker_count = options_.workers > 0 ? options_.workers : 1;
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(worker_count));
    for (int i = 0; i < worker_count; ++i) {
      workers.emplace_back([this] {
        while (std::optional<Job> job = queue_.Pop()) (*job)();
      });
    }

    std::exception_ptr read_failure;
    try {
      ReadLoop();
    } catch (...) {
      read_failure = std::current_exception();
    }
    // At end of input the queued calls still run; after Stop they were dropped.
    queue_.Close();
    for (std::thread& t : workers) t.join();

    if (read_failure) std::rethrow_exception(read_failure);
    if (output_failed_) throw Error("writing output: the output was closed or failed");
  }

  // Stops reading and drops the queued calls; calls already running finish. Any thread.
  void Stop() {
    stopping_ = true;
    queue_.Cancel();
    reader_.Wake();
  }

 private:
  void ReadLoop() {
    std::string line;
    while (!stopping_) {
      switch (reader_.Next(line)) {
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

    jsonrpc::Message message;
    try {
      message = jsonrpc::Decode(value);
    } catch (const RpcError& e) {
      Send(jsonrpc::EncodeError(e.id(), e.code(), e.message()));
      return;
    }
    // Notifications (initialized, cancelled, ...) need nothing from this server, and answers
    // to server requests cannot arrive since it sends none.
    if (message.kind != jsonrpc::Message::Kind::kRequest) return;

    try {
      HandleRequest(message);
    } catch (const RpcError& e) {
      Send(jsonrpc::EncodeError(message.id, e.code(), e.message()));
    } catch (...) {
      Send(jsonrpc::EncodeError(message.id, jsonrpc::kInternalError,
                                CurrentExceptionText("internal error")));
    }
  }

  void HandleRequest(const jsonrpc::Message& m) {
    const std::string& method = m.method;
    const json::Value& params = m.params;
    if (!params.is_null() && !params.is_object()) {
      throw RpcError(jsonrpc::kInvalidParams, "Invalid params: params must be an object");
    }

    if (method == "initialize") {
      std::string requested;
      if (params.is_object()) {
        const auto it = params.find("protocolVersion");
        if (it != params.end() && it->is_string()) requested = it->get<std::string>();
      }
      json::Value capabilities = {
          {"tools", {{"listChanged", options_.tools_list_changed}}},
          {"resources",
           {{"subscribe", options_.resources_subscribe},
            {"listChanged", options_.resources_list_changed}}},
      };
      Answer(m.id, {{"protocolVersion", NegotiateProtocolVersion(requested)},
                    {"capabilities", std::move(capabilities)},
                    {"serverInfo", {{"name", info_.name}, {"version", info_.version}}}});
    } else if (method == "ping") {
      Answer(m.id, json::Value::object());
    } else if (method == "tools/list") {
      Answer(m.id, tools_list_);
    } else if (method == "tools/call") {
      CallTool(m.id, params);
    } else if (method == "resources/list") {
      Answer(m.id, resources_list_);
    } else if (method == "resources/templates/list") {
      Answer(m.id, templates_list_);
    } else if (method == "resources/read") {
      ReadResource(m.id, params);
    } else if (method == "resources/subscribe" || method == "resources/unsubscribe") {
      // The resources never change while serving, so there is nothing to notify about.
      RequireStringParam(params, "uri");
      Answer(m.id, json::Value::object());
    } else {
      throw RpcError(jsonrpc::kMethodNotFound, "Method not found: " + method);
    }
  }

  void CallTool(const json::Value& id, const json::Value& params) {
    const std::string name = RequireStringParam(params, "name");
    const auto it = tools_.find(name);
    if (it == tools_.end()) throw RpcError(jsonrpc::kInvalidParams, "Unknown tool: " + name);
    const Tool& tool = it->second;
    json::Value arguments;
    if (const auto a = params.find("arguments"); a != params.end()) arguments = *a;

    Enqueue([this, &tool, id, arguments = std::move(arguments)] {
      ToolResult result;
      try {
        result = tool.handler(Arguments(arguments));
      } catch (...) {
        result = ErrorResult(
            CurrentExceptionText("tool " + tool.name + " failed with an unknown exception"));
      }
      Answer(id, ToolResultJson(result));
    });
  }

  void ReadResource(const json::Value& id, const json::Value& params) {
    ResourceRequest request;
    request.uri = RequireStringParam(params, "uri");
    const ResourceReader* reader = nullptr;
    for (const Resource& r : resources_) {
      if (r.uri == request.uri) {
        reader = &r.read;
        break;
      }
    }
    for (size_t i = 0; reader == nullptr && i < templates_.size(); ++i) {
      if (auto variables = MatchUriTemplate(templates_[i].uri_template, request.uri)) {
        request.variables = std::move(*variables);
        reader = &templates_[i].read;
      }
    }
    if (reader == nullptr) {
      throw RpcError(jsonrpc::kResourceNotFound, "Resource not found: " + request.uri);
    }

    Enqueue([this, reader, id, request = std::move(request)] {
      try {
        Answer(id, ContentsJson((*reader)(request)));
      } catch (...) {
        Send(jsonrpc::EncodeError(id, jsonrpc::kInternalError,
                                  CurrentExceptionText("reading " + request.uri + " failed")));
      }
    });
  }

  void Enqueue(Job job) {
    // False only when stopping: the call is dropped unanswered, like the queued ones.
    queue_.Push(std::move(job));
  }

  void Answer(const json::Value& id, const json::Value& result) {
    std::string line;
    try {
      line = jsonrpc::EncodeResult(id, result);
    } catch (const std::exception& e) {
      line = jsonrpc::EncodeError(id, jsonrpc::kInternalError,
                                  std::string("encoding result: ") + e.what());
    }
    Send(line);
  }

  void Send(const std::string& line) {
    if (!writer_.Write(line) && !output_failed_.exchange(true)) Stop();
  }

  const ServerInfo& info_;
  const ServerOptions& options_;
  const std::map<std::string, Tool>& tools_;
  const std::vector<Resource>& resources_;
  const std::vector<ResourceTemplate>& templates_;
  LineReader& reader_;
  LineWriter& writer_;
  WorkQueue<Job> queue_;
  json::Value tools_list_;
  json::Value resources_list_;
  json::Value templates_list_;
  std::atomic<bool> stopping_{false};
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
  StreamLineReader reader(in, impl_->options.max_message_bytes);
  StreamLineWriter writer(out);
  Connection connection(impl_->info, impl_->options, impl_->tools, impl_->resources,
                        impl_->templates, reader, writer);
  connection.Run();
  return StopReason::kEndOfInput;
}

StopReason Server::ServeFd(int in_fd, int out_fd) {
  if (g_serving_fd.exchange(true)) throw Error("mcp: a server is already serving with signals");
  struct Release {
    ~Release() { g_serving_fd = false; }
  } release;

  FdLineReader reader(in_fd, impl_->options.max_message_bytes);
  FdLineWriter writer(out_fd);
  Connection connection(impl_->info, impl_->options, impl_->tools, impl_->resources,
                        impl_->templates, reader, writer);
  SignalScope signals;

  int done_fds[2];
  if (pipe2(done_fds, O_CLOEXEC) != 0) throw SystemError("creating pipe");
  std::atomic<bool> interrupted{false};
  // Watches the self-pipe, so a signal stops the connection even while the reader waits for
  // room in a full queue rather than for input.
  std::thread watcher([&] {
    for (;;) {
      pollfd fds[2] = {{signals.read_fd(), POLLIN, 0}, {done_fds[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents & POLLIN) {
        interrupted = true;
        signals.Restore();
        connection.Stop();
        return;
      }
      if (fds[1].revents != 0) return;
    }
  });

  std::exception_ptr failure;
  try {
    connection.Run();
  } catch (...) {
    failure = std::current_exception();
  }
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(done_fds[1], &byte, 1);
  watcher.join();
  close(done_fds[0]);
  close(done_fds[1]);

  if (interrupted) return StopReason::kSignal;
  if (failure) std::rethrow_exception(failure);
  return StopReason::kEndOfInput;
}

}  // namespace trovik::mcp
