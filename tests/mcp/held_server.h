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
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace trovik::mcp::testing {

class HeldServer {
 public:
  HeldServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "HeldServer: cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~HeldServer() {
    Release("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");  // if never released
    if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);  // wakes an accept still waiting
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

 private:
  void Serve() {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // The whole request is read (head, then a body of Content-Length bytes), so that the answer
    // is not lost to a connection reset over unread bytes.
    std::string received;
    char buffer[4096];
    size_t end = std::string::npos;
    size_t length = 0;
    while (end == std::string::npos || received.size() < end + 4 + length) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
      if (end == std::string::npos && (end = received.find("\r\n\r\n")) != std::string::npos) {
        length = ContentLength(received.substr(0, end));
      }
    }
    std::string reply;
    {
      std::unique_lock lock(mu_);
      head_ = received.substr(0, received.find("\r\n\r\n"));
      cv_.notify_all();
      cv_.wait(lock, [&] { return reply_.has_value(); });
      reply = *reply_;
    }
    for (size_t sent = 0; sent < reply.size();) {
      const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::close(fd);
  }

  static size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(head.substr(at + std::string("\r\ncontent-length:").size()));
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<std::string> head_;   // guarded by mu_
  std::optional<std::string> reply_;  // guarded by mu_
};

}  // namespace trovik::mcp::testing
