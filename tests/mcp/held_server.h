// A one-request HTTP server on 127.0.0.1 that holds its answer until the test releases it: a
// request the test knows to be on the wire and not yet answered, with no delay to guess.
//
//   HeldServer held;                               // listening
//   ... point the server under test at held.url(), start a call ...
//   const std::string head = held.AwaitRequest();  // "DELETE /api/... HTTP/1.1\r\n..."
//   ... act while the call waits for its answer ...
//   held.Release("HTTP/1.1 307 Temporary Redirect\r\nLocation: ...\r\nContent-Length: 0\r\n\r\n");
//
// One connection is served: its request is read whole, its head (everything before the blank
// line) is what AwaitRequest returns, and the released text is written back as it is.
//
// A server made with `hold_after_body_bytes` stops reading the body after (about) that many
// bytes instead, so the client's sending stalls mid-body: an upload the test knows to be going
// out. AwaitRequest returns once they have come; after Release the rest is read, to the end of
// the body or of the connection, and the reply is written only when the body came whole.
// BodyBytes then tells how much of it came.
//
// HeldConnect holds a client one step earlier, while its connection is being made: nothing of
// the request has left, and the test admits the connection when it chooses.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace trovik::mcp::testing {

// A socket listening on 127.0.0.1, on a port the system picks, with room for `backlog`
// connections not yet accepted; -1 when that fails. `address` is where it listens.
inline int ListenOnLoopback(int backlog, sockaddr_in& address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof address;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), len) == 0 &&
      ::listen(fd, backlog) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) == 0) {
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

class HeldServer {
 public:
  struct Options {
    std::optional<size_t> hold_after_body_bytes;  // unset: the request is read whole first
  };

  explicit HeldServer(Options options = {}) : options_(options) {
    sockaddr_in addr;
    listen_fd_ = ListenOnLoopback(4, addr);
    if (listen_fd_ < 0) {
      ADD_FAILURE() << "HeldServer: cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~HeldServer() {
    Release("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");  // if never released
    if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);  // wakes an accept still waiting
    {
      std::lock_guard lock(mu_);
      if (connection_fd_ >= 0) ::shutdown(connection_fd_, SHUT_RDWR);  // and a read
    }
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }

  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The head of the request, once it has come (a test failure after a generous guard).
  std::string AwaitRequest() {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return head_.has_value(); })) {
      ADD_FAILURE() << "HeldServer: no request came";
      return "";
    }
    return *head_;
  }

  // Answers the held request with `reply` (the first release wins).
  void Release(const std::string& reply) {
    std::lock_guard lock(mu_);
    if (!reply_) reply_ = reply;
    cv_.notify_all();
  }

  // The body bytes that came in all, once the reading has ended (after Release).
  size_t BodyBytes() {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return body_bytes_.has_value(); })) {
      ADD_FAILURE() << "HeldServer: the body is still being read";
      return 0;
    }
    return *body_bytes_;
  }

 private:
  void Serve() {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    {
      std::lock_guard lock(mu_);
      connection_fd_ = fd;
    }
    // The whole request is read (head, then a body of Content-Length bytes), so that the answer
    // is not lost to a connection reset over unread bytes; or its first bytes only, when held.
    std::string received;
    std::vector<char> buffer(65536);
    size_t end = std::string::npos;
    size_t length = 0;
    size_t first = 0;  // body bytes to read before holding
    while (end == std::string::npos || received.size() < end + 4 + first) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      received.append(buffer.data(), static_cast<size_t>(n));
      if (end == std::string::npos && (end = received.find("\r\n\r\n")) != std::string::npos) {
        length = ContentLength(received.substr(0, end));
        first = std::min(length, options_.hold_after_body_bytes.value_or(length));
      }
    }
    size_t body = end == std::string::npos ? 0 : received.size() - end - 4;
    std::string reply;
    {
      std::unique_lock lock(mu_);
      head_ = received.substr(0, end);
      cv_.notify_all();
      cv_.wait(lock, [&] { return reply_.has_value(); });
      reply = *reply_;
    }
    // The rest of a held body, counted and dropped.
    while (end != std::string::npos && body < length) {
      const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), length - body));
      if (n <= 0) break;
      body += static_cast<size_t>(n);
    }
    {
      std::lock_guard lock(mu_);
      body_bytes_ = body;
      cv_.notify_all();
    }
    for (size_t sent = 0; body >= length && sent < reply.size();) {
      const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    std::lock_guard lock(mu_);
    connection_fd_ = -1;
    ::close(fd);
  }

  static size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(head.substr(at + std::string("\r\ncontent-length:").size()));
  }

  const Options options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  int connection_fd_ = -1;                // guarded by mu_
  std::optional<std::string> head_;       // guarded by mu_
  std::optional<std::string> reply_;      // guarded by mu_
  std::optional<size_t> body_bytes_;      // guarded by mu_
};

// A listener on 127.0.0.1 that keeps a client's connection in its set-up until the test admits
// it: a connection of its own fills its accept queue, so the system drops the client's opening
// packet and the client's connect waits, trying again (after a second, then longer).
//
//   HeldConnect api;
//   ... point the server under test at api.url(), start a call ...
//   ASSERT_TRUE(api.AwaitConnecting());  // the client's connect waits: nothing has left
//   ... act while it waits ...
//   EXPECT_EQ(api.Admit(), "");          // what the client sent once connected (its request
//                                        // head), "" when it closed without sending
class HeldConnect {
 public:
  HeldConnect() {
    sockaddr_in addr;
    // A backlog of 0 holds one connection: the plug's.
    listen_fd_ = ListenOnLoopback(0, addr);
    plug_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 || plug_fd_ < 0 ||
        ::connect(plug_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ADD_FAILURE() << "HeldConnect: cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(addr.sin_port);
  }

  ~HeldConnect() {
    for (int fd : {plug_fd_, listen_fd_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  HeldConnect(const HeldConnect&) = delete;
  HeldConnect& operator=(const HeldConnect&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // True once a client's connect to the port waits (a socket in SYN-SENT towards it, in the
  // system's table of TCP sockets); false after a generous guard.
  bool AwaitConnecting() const {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < guard) {
      if (Connecting()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Makes room for the waiting connection and takes it; returns what the client sent on it up
  // to the end of its request head or of the connection.
  std::string Admit() {
    const int plug = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (plug >= 0) ::close(plug);
    pollfd waiting = {listen_fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 30000) != 1) {
      ADD_FAILURE() << "HeldConnect: the client never connected";
      return "";
    }
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::string received;
    char buffer[4096];
    pollfd readable = {fd, POLLIN, 0};
    while (received.find("\r\n\r\n") == std::string::npos && ::poll(&readable, 1, 30000) == 1) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    if (fd >= 0) ::close(fd);
    return received;
  }

 private:
  // Rows of /proc/net/tcp: "sl local_address rem_address st ...", addresses as hex "IP:PORT".
  bool Connecting() const {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    char remote_port[8];
    std::snprintf(remote_port, sizeof remote_port, ":%04X", port_);
    while (std::getline(table, line)) {
      std::istringstream row(line);
      std::string slot, local, remote, state;
      row >> slot >> local >> remote >> state;
      if (remote.ends_with(remote_port) && state == "02") return true;
    }
    return false;
  }

  int listen_fd_ = -1;
  int plug_fd_ = -1;
  int port_ = 0;
};

}  // namespace trovik::mcp::testing
