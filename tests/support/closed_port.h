// A port on 127.0.0.1 that refuses every connection for as long as the object lives.
//
// A socket bound to the port, never listening, holds it: a connection there is refused at once,
// and no other server (another test's, started meanwhile) can take the port, as one could take
// a port merely found free.
//
//   const ClosedPort closed;
//   env["TROVIK_API_URL"] = closed.url();  // "http://127.0.0.1:<port>"
#pragma once

#include <string>

namespace trovik::testing {

class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace trovik::testing
