// One request through the libcurl transport whose host name lookup is never answered, inside
// network and mount namespaces of its own: only the loopback interface, a name server on
// 127.0.0.1:53 that takes queries and never answers, and the system's resolver configuration
// replaced (in this process's mounts only) by one that asks that server alone and waits up to
// 30 s for it. No name is looked up anywhere else, and nothing can leave the machine.
//
//   stalled_lookup cancel         the thread's cancel check (CancelScope) answers true once
//                                 the name server has been asked
//   stalled_lookup timeout <ms>   Request::timeout is <ms>
//
// Writes "<how the request ended>\n<the name server was asked: yes|no>\n<elapsed ms>\n" and
// exits 0 at once, leaving any lookup still running behind. Exits 77 with
// "unavailable: <why>" when the namespaces cannot be made (no user namespaces, say), 2 on
// wrong usage.
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "api/http.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Why(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteAll(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// New network and mount namespaces; as a user without the rights, inside a user namespace of
// its own where it is root.
std::optional<std::string> EnterNamespaces() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
    if (errno != EPERM) return Why("unshare");
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) return Why("unshare");
    if (!WriteAll("/proc/self/setgroups", "deny") ||
        !WriteAll("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteAll("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return Why("mapping the user");
    }
  }
  // Mounts made from here on must stay in this namespace, never reach the system's.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Why("mount");
  return std::nullopt;
}

std::optional<std::string> LoopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  const bool ok = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  const std::optional<std::string> why = ok ? std::nullopt : std::optional(Why("loopback up"));
  if (fd >= 0) ::close(fd);
  return why;
}

// A UDP socket on 127.0.0.1:53 that is never read: queries wait in it unanswered.
int SilentNameServer() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

// Mounts a file holding `text` over `target` (this namespace's mounts only).
std::optional<std::string> Override(const char* target, const std::string& text) {
  char path[] = "/tmp/trovik-stalled-lookup-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return Why("mkstemp");
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  const bool mounted = written && ::mount(path, target, nullptr, MS_BIND, nullptr) == 0;
  const std::optional<std::string> why =
      mounted ? std::nullopt : std::optional(Why((std::string("overriding ") + target).c_str()));
  ::unlink(path);
  return why;
}

}  // namespace

// Whether a query waits in the name server's socket (left there, for the report at the end).
bool Asked(int name_server) {
  char query[512];
  return ::recv(name_server, query, sizeof query, MSG_DONTWAIT | MSG_PEEK) > 0;
}

int main(int argc, char** argv) {
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (!(mode == "cancel" && argc == 2) && !(mode == "timeout" && argc == 3)) {
    std::fputs("usage: stalled_lookup cancel | stalled_lookup timeout <ms>\n", stderr);
    return 2;
  }
  const std::chrono::milliseconds ms(mode == "timeout" ? std::atoi(argv[2]) : 0);

  std::optional<std::string> why = EnterNamespaces();
  if (!why) why = LoopbackUp();
  const int name_server = why ? -1 : SilentNameServer();
  if (!why && name_server < 0) why = Why("name server");
  // Only DNS, only that server, one try of 30 s: what the lookup would wait for unless left.
  if (!why) why = Override("/etc/nsswitch.conf", "hosts: dns\n");
  if (!why) why = Override("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
  if (why) {
    std::printf("unavailable: %s\n", why->c_str());
    return 77;
  }

  trovik::api::Request request;
  request.url = "http://stalled-lookup.test/";
  const auto start = Clock::now();
  std::optional<trovik::CancelScope> scope;
  if (mode == "cancel") {
    // Cancelled once the lookup is under way: the resolver has sent its query.
    scope.emplace([name_server] { return Asked(name_server); });
  } else {
    request.timeout = ms;
  }
  std::string outcome = "answered";
  try {
    trovik::api::DefaultTransport()->Send(request);
  } catch (const std::exception& e) {
    outcome = e.what();
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const bool asked = Asked(name_server);
  std::printf("%s\n%s\n%lld\n", outcome.c_str(), asked ? "yes" : "no",
              static_cast<long long>(elapsed.count()));
  std::fflush(stdout);
  std::_Exit(0);  // a lookup left running is no reason to wait
}
