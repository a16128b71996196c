#include "mcp/protocol/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>

#include "base/error.h"
#include "mcp/protocol/connection.h"
#include "mcp/protocol/line_io.h"
#include "mcp/protocol/registry.h"

namespace trovik::mcp {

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

// ---- Registration ----

struct Server::Impl {
  Impl(ServerInfo info, ServerOptions options)
      : registry(std::make_shared<Registry>(std::move(info), options)) {}

  // Shared with the connections, so calls that outlive a stop still find their tools.
  std::shared_ptr<Registry> registry;
};

Server::Server(ServerInfo info, ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(info), options)) {}

Server::~Server() = default;

void Server::AddTool(Tool tool) { impl_->registry->AddTool(std::move(tool)); }

void Server::AddResource(Resource resource) { impl_->registry->AddResource(std::move(resource)); }

void Server::AddResourceTemplate(ResourceTemplate resource_template) {
  impl_->registry->AddResourceTemplate(std::move(resource_template));
}

void Server::AddLater(std::function<void(Server&)> registration) {
  impl_->registry->AddLater(*this, std::move(registration));
}

namespace {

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
  const ServerOptions& options = impl_->registry->options();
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
      std::make_unique<FdLineReader>(in_fd, impl_->registry->options().max_message_bytes),
      std::make_unique<FdLineWriter>(out_fd));
  SignalScope signals;

  int done_fds[2];
  if (pipe2(done_fds, O_CLOEXEC) != 0) throw SystemError("creating pipe");
  // Watches the self-pipe, so a signal stops the connection even while the reader waits for
  // room in a full queue, or the connection waits for its calls after the end of input; and the
  // output, so a client gone while calls run, with nothing to write, is noticed at once.
  std::thread watcher([&] {
    int output = out_fd;  // -1 once its end was seen: poll skips it
    for (;;) {
      pollfd fds[3] = {
          {signals.read_fd(), POLLIN, 0}, {done_fds[0], POLLIN, 0}, {output, 0, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents & POLLIN) {
        signals.Restore();
        connection->RequestStop();
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[2].revents != 0) {
        // Nothing more to watch there (POLLNVAL: not open; writes will fail and say so).
        output = -1;
        if (OutputGone(fds[2].revents)) connection->OutputClosed();
      }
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

StopReason ServeProcess(Server& server, const std::function<void(const std::exception&)>& report,
                        const std::function<void()>& before_abrupt_end) {
  // Never given back: the failure is reported after serving, and the process ends soon after.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  StopReason reason = StopReason::kEndOfInput;
  try {
    reason = server.ServeStdio();
  } catch (const OutputFailure& failure) {
    if (!failure.calls_abandoned()) throw;
    report(failure);
    if (before_abrupt_end) before_abrupt_end();
    std::_Exit(1);
  }
  // SIGTERM is how hosts finish a shutdown, so a signal is a normal end like the end of input.
  if (reason == StopReason::kSignalCallsAbandoned) {
    if (before_abrupt_end) before_abrupt_end();
    std::_Exit(0);
  }
  return reason;
}

}  // namespace trovik::mcp
