#include "mcp/protocol/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/signal_action.h"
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

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
constexpr size_t kStopSignalCount = std::size(kStopSignals);

// The write end of the self-pipe; the handler writes the signal number to it.
std::atomic<int> g_signal_pipe{-1};
std::atomic<bool> g_serving_fd{false};
// Set by the first stop signal of a serving.
std::atomic<bool> g_stop_signalled{false};
// For each stop signal: whether the serving handles it (it was not ignored), and what it does
// once the first has come. Written before the handler is installed; read by it.
bool g_stop_handled[kStopSignalCount] = {};
struct sigaction g_after_stop[kStopSignalCount] = {};
std::atomic<EndTidy> g_tidy{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<EndTidy>::is_always_lock_free,
              "the signal handlers use them");

void OnStopSignal(int signo) {
  const int saved_errno = errno;
  const bool again = g_stop_signalled.exchange(true);
  // The handling after the first signal is put in place here rather than by the watcher, so
  // that a second signal finds it however soon it comes.
  for (size_t i = 0; i < kStopSignalCount; ++i) {
    if (g_stop_handled[i]) sigaction(kStopSignals[i], &g_after_stop[i], nullptr);
  }
  if (again) {
    // A second signal taken by another thread before the first one's handler got this far:
    // raised again, it meets that handling once this handler returns (it is blocked until
    // then).
    raise(signo);
  } else {
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] ssize_t n = write(g_signal_pipe.load(), &byte, 1);
  }
  errno = saved_errno;
}

// The default action of a second stop signal, after the tidy-up: the process ends by the
// signal, as a parent expects.
void TidyAndRaise(int signo) {
  if (const EndTidy tidy = g_tidy.load()) tidy();
  // SA_RESETHAND gave the signal its default action back, and it is blocked while this handler
  // runs: raised again, it ends the process as soon as the handler returns.
  raise(signo);
}

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : kStopSignals) sigaddset(&set, signo);
  return set;
}

Error SystemError(std::string_view what) {
  return Error(std::string(what) + ": " + std::strerror(errno));
}

// Installs the stop handlers, where the signal is not ignored, and ignores SIGPIPE for its
// lifetime. When no stop signal came, the previous handling is restored at the end; after one,
// the handling after the stop stays (see ServeFd).
class SignalScope {
 public:
  explicit SignalScope(EndTidy tidy) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw SystemError("creating signal pipe");
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    g_signal_pipe = write_fd_;
    g_stop_signalled = false;
    g_tidy = tidy;

    struct sigaction stop = {};
    stop.sa_handler = OnStopSignal;
    stop.sa_mask = StopSignalSet();
    stop.sa_flags = SA_RESTART;
    struct sigaction tidy_then_default = {};
    tidy_then_default.sa_handler = TidyAndRaise;
    tidy_then_default.sa_mask = StopSignalSet();
    tidy_then_default.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < kStopSignalCount; ++i) {
      sigaction(kStopSignals[i], nullptr, &previous_[i]);
      // An ignored signal was meant to be: a shell starts a script's background jobs so.
      g_stop_handled[i] = !HasHandler(previous_[i], SIG_IGN);
      if (!g_stop_handled[i]) continue;
      g_after_stop[i] = tidy != nullptr && HasHandler(previous_[i], SIG_DFL) ? tidy_then_default
                                                                               : previous_[i];
      sigaction(kStopSignals[i], &stop, nullptr);
    }

    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_pipe_);
  }

  ~SignalScope() {
    if (!g_stop_signalled) {
      for (size_t i = 0; i < kStopSignalCount; ++i) {
        if (g_stop_handled[i]) sigaction(kStopSignals[i], &previous_[i], nullptr);
      }
    }
    sigaction(SIGPIPE, &previous_pipe_, nullptr);
    g_signal_pipe = -1;
    close(read_fd_);
    close(write_fd_);
  }

  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

  int read_fd() const { return read_fd_; }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  struct sigaction previous_[kStopSignalCount] = {};
  struct sigaction previous_pipe_ = {};
};

// The abrupt end of a serving process that cannot end the usual way: calls left running on
// their threads still hold its globals, or its serving is held in a write. What those calls
// cannot remove is removed, then the process ends at once, without static destructors.
[[noreturn]] void EndNow(EndTidy tidy, int status) {
  if (tidy) tidy();
  std::_Exit(status);
}

// After a stop signal: waits for the serving to return, which it does by the stop's deadline
// (the grace, or the commit limit while a committed call runs) unless it is held writing an
// answer the client does not read, in a write that nothing else can end. At the deadline the
// process ends here: the answers still owed are dropped, as a stop drops them anyway.
void EndByTheStopDeadline(Connection& connection, int done_fd, EndTidy tidy) {
  // The deadline is looked at again now and then: a committed call that ends brings it
  // forward to the grace.
  constexpr std::chrono::milliseconds kRecheck{100};
  for (;;) {
    const auto deadline = connection.StopDeadline();
    int timeout = -1;  // none: the calls were not stopped, so Run keeps no deadline either
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      timeout = static_cast<int>(std::min(left, kRecheck).count());
    }
    pollfd done = {done_fd, POLLIN, 0};
    if (poll(&done, 1, timeout) > 0) return;
  }
  EndNow(tidy, 0);
}

}  // namespace

// ---- Serving ----

StopReason Server::Serve(std::istream& in, std::ostream& out) {
  const ServerOptions& options = impl_->registry->options();
  auto connection = std::make_shared<Connection>(
      impl_->registry, std::make_unique<StreamLineReader>(in, options.max_message_bytes),
      std::make_unique<StreamLineWriter>(out));
  return connection->Run();
}

StopReason Server::ServeFd(int in_fd, int out_fd, EndTidy tidy) {
  if (g_serving_fd.exchange(true)) throw Error("mcp: a server is already serving with signals");
  struct Release {
    ~Release() { g_serving_fd = false; }
  } release;

  auto connection = std::make_shared<Connection>(
      impl_->registry,
      std::make_unique<FdLineReader>(in_fd, impl_->registry->options().max_message_bytes),
      std::make_unique<FdLineWriter>(out_fd));
  SignalScope signals(tidy);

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
        connection->RequestStop();
        EndByTheStopDeadline(*connection, done_fds[0], tidy);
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
                        EndTidy tidy) {
  // Never given back: the failure is reported after serving, and the process ends soon after.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  StopReason reason = StopReason::kEndOfInput;
  try {
    reason = server.ServeStdio(tidy);
  } catch (const OutputFailure& failure) {
    if (!failure.calls_abandoned()) throw;
    // Tidied first: the report may wait on a standard error nobody reads, until a kill.
    if (tidy) tidy();
    report(failure);
    std::_Exit(1);
  }
  // SIGTERM is how hosts finish a shutdown, so a signal is a normal end like the end of input.
  if (reason == StopReason::kSignalCallsAbandoned) EndNow(tidy, 0);
  return reason;
}

}  // namespace trovik::mcp
