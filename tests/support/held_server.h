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
// AwaitClientClosed tells, while the server still holds, that the client has dropped the
// connection: a client that gave up on its request, seen without reading from it.
//
// HeldConnect holds a client one step earlier, while its connection is being made: nothing of
// the request has left, and the test admits the connection when it chooses.
//
// StalledServer holds any number of clients at once and never answers any: each request is read
// up to its head and a given part of its body, and then no further.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace trovik::testing {

// One row of the system's table of IPv4 TCP sockets (/proc/net/tcp): where a test sees what a
// client's connection is doing without touching it.
struct TcpSocket {
  int local_port = 0;
  int remote_port = 0;
  int state = 0;        // kTcpEstablished, kTcpSynSent, ...
  long long queued = 0;  // bytes sent and not yet taken by the peer, plus bytes not yet read
};
inline constexpr int kTcpEstablished = 0x01;
inline constexpr int kTcpSynSent = 0x02;

// The sockets of the table now. Rows read "sl local_address rem_address st tx_queue:rx_queue
// ...", addresses as hex "IP:PORT", the state and the queues as hex.
inline std::vector<TcpSocket> TcpSockets() {
  const auto port = [](const std::string& address) {
    const size_t colon = address.rfind(':');
    return colon == std::string::npos ? -1 : std::stoi(address.substr(colon + 1), nullptr, 16);
  };
  std::vector<TcpSocket> out;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream row(line);
    std::string slot, local, remote, state, queues;
    if (!(row >> slot >> local >> remote >> state >> queues)) continue;
    const size_t colon = queues.find(':');
    const long long queued = std::stoll(queues.substr(0, colon), nullptr, 16) +
                             std::stoll(queues.substr(colon + 1), nullptr, 16);
    out.push_back({port(local), port(remote), std::stoi(state, nullptr, 16), queued});
  }
  return out;
}

// The Content-Length of a request head (its lines before the blank line); 0 when it has none.
inline size_t ContentLength(const std::string& head) {
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::stoul(head.substr(at + std::string("\r\ncontent-length:").size()));
}

// Polls `done` every few milliseconds until it holds or `limit` has passed.
inline bool AwaitCondition(std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto guard = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= guard) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// True once the bytes queued on the connections to `port`, on both ends, have not changed for a
// quarter of a second: their clients send nothing more, stalled by a server that reads no more
// of a body. A client still filling the socket buffers would see a cancellation between two
// chunks of its body; a stalled one only through a check while it waits. (No event tells a
// sender blocked on a full buffer from a slow one; should a slow one be taken for stalled, the
// cancellation is seen between chunks instead, and stops the body all the same.) False after
// 30 s. A request read whole needs none of this: its client has sent everything.
inline bool AwaitTrafficSettled(int port) {
  long long last = -1;
  auto since = std::chrono::steady_clock::now();
  return AwaitCondition(std::chrono::seconds(30), [&] {
    long long queued = 0;
    for (const TcpSocket& s : TcpSockets()) {
      if (s.local_port == port || s.remote_port == port) queued += s.queued;
    }
    const auto now = std::chrono::steady_clock::now();
    if (queued != last) {
      last = queued;
      since = now;
    }
    return now - since >= std::chrono::milliseconds(250);
  });
}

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

  // The head of the request, once it has come and the client sends no more (its request came
  // whole, or it stalled on a held body: AwaitTrafficSettled); a test failure after a generous
  // guard.
  std::string AwaitRequest() {
    std::string head;
    {
      std::unique_lock lock(mu_);
      if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return head_.has_value(); })) {
        ADD_FAILURE() << "HeldServer: no request came";
        return "";
      }
      head = *head_;
    }
    if (options_.hold_after_body_bytes && !AwaitTrafficSettled(port_)) {
      ADD_FAILURE() << "HeldServer: the client keeps sending";
    }
    return head;
  }

  // Answers the held request with `reply` (the first release wins).
  void Release(const std::string& reply) {
    std::lock_guard lock(mu_);
    if (!reply_) reply_ = reply;
    cv_.notify_all();
  }

  // True once the client's end of the held connection is no longer open (it closed or reset
  // it), while the server still holds and reads nothing; false after 10 s, well before the
  // client's own 30-second request limit would close it.
  bool AwaitClientClosed() {
    int client_port = 0;
    {
      std::lock_guard lock(mu_);
      client_port = client_port_;
    }
    if (client_port == 0) {
      ADD_FAILURE() << "HeldServer: no connection to watch";
      return false;
    }
    return AwaitCondition(std::chrono::seconds(10), [&] {
      const std::vector<TcpSocket> sockets = TcpSockets();
      return std::none_of(sockets.begin(), sockets.end(), [&](const TcpSocket& s) {
        return s.local_port == client_port && s.remote_port == port_ && s.state == kTcpEstablished;
      });
    });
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
    sockaddr_in peer = {};
    socklen_t peer_len = sizeof peer;
    const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
    if (fd < 0) return;
    {
      std::lock_guard lock(mu_);
      connection_fd_ = fd;
      client_port_ = ntohs(peer.sin_port);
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

  const Options options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  int connection_fd_ = -1;                // guarded by mu_
  int client_port_ = 0;                   // guarded by mu_
  std::optional<std::string> head_;       // guarded by mu_
  std::optional<std::string> reply_;      // guarded by mu_
  std::optional<size_t> body_bytes_;      // guarded by mu_
};

// A listener on 127.0.0.1 that keeps clients' connections in their set-up until the test admits
// one: a connection of its own fills its accept queue, so the system drops the clients' opening
// packets and their connects wait, trying again (after a second, then longer).
//
//   HeldConnect api;
//   ... point the server under test at api.url(), start a call ...
//   ASSERT_TRUE(api.AwaitConnecting());  // the client's connect waits: nothing has left
//   ... act while it waits ...
//   EXPECT_EQ(api.Admit(), "");          // what the client sent once connected (its request
//                                        // head), "" when it never connected or sent nothing
class HeldConnect {
 public:
  HeldConnect() {
    sockaddr_in addr;
    // A backlog of 0 holds one connection: the plug's.
    listen_fd_ = ListenOnLoopback(0, addr);
    plug_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in plug;
    socklen_t plug_len = sizeof plug;
    if (listen_fd_ < 0 || plug_fd_ < 0 ||
        ::connect(plug_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(plug_fd_, reinterpret_cast<sockaddr*>(&plug), &plug_len) != 0) {
      ADD_FAILURE() << "HeldConnect: cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(addr.sin_port);
    plug_port_ = ntohs(plug.sin_port);
  }

  ~HeldConnect() {
    for (int fd : {plug_fd_, listen_fd_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  HeldConnect(const HeldConnect&) = delete;
  HeldConnect& operator=(const HeldConnect&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // True once `count` clients' connects to the port wait (sockets in SYN-SENT towards it);
  // false after a generous guard.
  bool AwaitConnecting(size_t count = 1) const {
    return AwaitCondition(std::chrono::seconds(30), [&] { return Clients(kTcpSynSent) >= count; });
  }

  // Makes room for a waiting connection and takes it; returns what the client sent on it up to
  // the end of its request head or of the connection, and "" when no client connects: none is
  // left waiting (a client that gave up on its connect is gone from the system's table).
  std::string Admit() {
    const int plug = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (plug >= 0) ::close(plug);
    int fd = -1;
    const bool settled = AwaitCondition(std::chrono::seconds(30), [&] {
      pollfd waiting = {listen_fd_, POLLIN, 0};
      if (::poll(&waiting, 1, 0) == 1) fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      // A client still in its handshake, or just through it, may yet reach the queue.
      return fd >= 0 || Clients(kTcpSynSent) + Clients(kTcpEstablished) == 0;
    });
    if (!settled) ADD_FAILURE() << "HeldConnect: a client connects and never arrives";
    if (fd < 0) return "";
    std::string received;
    char buffer[4096];
    pollfd readable = {fd, POLLIN, 0};
    while (received.find("\r\n\r\n") == std::string::npos && ::poll(&readable, 1, 30000) == 1) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return received;
  }

 private:
  // Client sockets towards the port in `state`, the plug's own left out.
  size_t Clients(int state) const {
    const std::vector<TcpSocket> sockets = TcpSockets();
    return static_cast<size_t>(std::count_if(sockets.begin(), sockets.end(), [&](const TcpSocket& s) {
      return s.remote_port == port_ && s.local_port != plug_port_ && s.state == state;
    }));
  }

  int listen_fd_ = -1;
  int plug_fd_ = -1;
  int port_ = 0;
  int plug_port_ = 0;
};

// A server on 127.0.0.1 that takes every connection, reads its request head and up to
// `body_bytes` of its body (about that many: reads come in chunks), then reads no more and never
// answers, until it is destroyed: clients held in the middle of sending a body too large for the
// socket buffers, or waiting for a reply that never comes. Or until the test answers them all:
// a gate that holds every request until the test opens it.
//
//   StalledServer api;                                    // reads each request whole
//   StalledServer storage({.body_bytes = 64 * 1024});     // an upload stalls after 64 KiB
//   ... point clients at api.url() ...
//   ASSERT_TRUE(api.AwaitHeld(5));                        // five requests read and held
//   EXPECT_EQ(api.Held(), 5u);                            // and no other came
//   api.Answer(reply);                                    // those and all later ones answered
//   EXPECT_EQ(api.RequestLines()[0], "GET /api/public/projects/7 HTTP/1.1");
class StalledServer {
 public:
  struct Options {
    std::optional<size_t> body_bytes;  // unset: the whole body
  };

  explicit StalledServer(Options options = {}) : options_(options) {
    sockaddr_in addr;
    listen_fd_ = ListenOnLoopback(16, addr);
    if (listen_fd_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "StalledServer: cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~StalledServer() {
    stopping_ = true;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (const Connection& c : connections_) {
      if (c.fd >= 0) ::close(c.fd);
    }
    for (int fd : {listen_fd_, wake_[0], wake_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  StalledServer(const StalledServer&) = delete;
  StalledServer& operator=(const StalledServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // True once `count` requests have been read as far as they will be and, when only part of
  // their bodies is read, their clients send no more (AwaitTrafficSettled); false after a
  // generous guard.
  bool AwaitHeld(size_t count) {
    {
      std::unique_lock lock(mu_);
      if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return held_ >= count; })) return false;
    }
    return !options_.body_bytes || AwaitTrafficSettled(port_);
  }

  // How many requests (connections) have been read as far as they will be so far.
  size_t Held() {
    std::lock_guard lock(mu_);
    return held_;
  }

  // The first line of each request held so far, in the order they were held.
  std::vector<std::string> RequestLines() {
    std::lock_guard lock(mu_);
    return request_lines_;
  }

  // Answers every request held, and every one held from now on, with `reply` (the raw HTTP
  // response, which should say "Connection: close"), then closes its connection.
  void Answer(const std::string& reply) {
    {
      std::lock_guard lock(mu_);
      reply_ = reply;
    }
    (void)!::write(wake_[1], "a", 1);
  }

  // An HTTP/1.1 200 response carrying `json`, for Answer.
  static std::string JSONReply(const std::string& json) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
           "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
  }

 private:
  struct Connection {
    int fd = -1;
    std::string head;  // up to and with the blank line once it has come
    size_t head_end = std::string::npos;
    size_t body_wanted = 0;
    size_t body_read = 0;
    bool held = false;
  };

  void Serve() {
    std::vector<char> buffer(65536);
    for (;;) {
      std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
      std::vector<Connection*> reading;
      for (Connection& c : connections_) {
        if (c.held) continue;
        fds.push_back({c.fd, POLLIN, 0});
        reading.push_back(&c);
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) {
        char byte;
        (void)!::read(wake_[0], &byte, 1);
        if (stopping_) return;
      }
      for (size_t i = 0; i < reading.size(); ++i) {
        if (fds[i + 2].revents != 0) Read(*reading[i], buffer);
      }
      if (fds[1].revents & POLLIN) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) connections_.push_back({.fd = fd});
      }
      AnswerHeld();
    }
  }

  void Read(Connection& c, std::vector<char>& buffer) {
    const ssize_t n = ::read(c.fd, buffer.data(), buffer.size());
    if (n > 0 && c.head_end == std::string::npos) {
      c.head.append(buffer.data(), static_cast<size_t>(n));
      c.head_end = c.head.find("\r\n\r\n");
      if (c.head_end != std::string::npos) {
        c.body_read = c.head.size() - c.head_end - 4;
        const size_t length = ContentLength(c.head.substr(0, c.head_end));
        c.body_wanted = std::min(options_.body_bytes.value_or(length), length);
      }
    } else if (n > 0) {
      c.body_read += static_cast<size_t>(n);
    }
    // A client that went away is counted as held too: it is read no further either way.
    if (n <= 0 || (c.head_end != std::string::npos && c.body_read >= c.body_wanted)) {
      c.held = true;
      std::lock_guard lock(mu_);
      ++held_;
      request_lines_.push_back(c.head.substr(0, c.head.find("\r\n")));
      cv_.notify_all();
    }
  }

  // Once Answer was called: answers the held connections and closes them.
  void AnswerHeld() {
    std::string reply;
    {
      std::lock_guard lock(mu_);
      if (!reply_) return;
      reply = *reply_;
    }
    for (Connection& c : connections_) {
      if (!c.held || c.fd < 0) continue;
      for (size_t sent = 0; sent < reply.size();) {
        const ssize_t n = ::send(c.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(c.fd);
      c.fd = -1;
    }
  }

  const Options options_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::vector<Connection> connections_;  // the serving thread's, until it is joined
  std::mutex mu_;
  std::condition_variable cv_;
  size_t held_ = 0;                         // guarded by mu_
  std::vector<std::string> request_lines_;  // guarded by mu_
  std::optional<std::string> reply_;        // guarded by mu_
};

}  // namespace trovik::testing
