#include "support/tls_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace trovik::testing {

namespace {

// Takes the oldest queued OpenSSL error, if there is one, for the message, then clears the queue
// so a later failure on this thread reports its own error.
[[noreturn]] void Fail(const std::string& what) {
  std::string detail;
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    detail = std::string(": ") + buf;
  }
  ERR_clear_error();
  throw std::runtime_error("tls front: " + what + detail);
}

template <typename T>
T* Check(T* p, const char* what) {
  // Used for OpenSSL constructors and parsers that signal failure by returning null.
  if (p == nullptr) Fail(what);
  return p;
}

// Used for OpenSSL calls that return 1 on success and 0 or less on failure. It is also used with
// bool conditions, where false converts to 0.
void Check(int ok, const char* what) {
  if (ok <= 0) Fail(what);
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  // With no config database, extension values are parsed from their text alone. The context
  // supplies the issuer and subject certificates that "hash" and "keyid:always" read.
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = Check(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value), value);
  const int ok = X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so the local extension is freed whether or not adding worked.
  X509_EXTENSION_free(ext);
  Check(ok, "adding an extension");
}

// A certificate for `key` named `common_name`, signed by issuer_key (itself when issuer is null).
X509* MakeCertificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
                      long serial) {
  X509* cert = Check(X509_new(), "X509_new");
  // Version value 2 means X.509 v3, which is needed for the extensions added below.
  Check(X509_set_version(cert, 2), "version");
  Check(ASN1_INTEGER_set(X509_get_serialNumber(cert), serial), "serial");
  // The certificate is valid from one hour before now to 24 hours after, so a slightly different
  // clock does not see it as not yet valid.
  Check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr, "not before");
  Check(X509_gmtime_adj(X509_getm_notAfter(cert), 86400) != nullptr, "not after");
  Check(X509_set_pubkey(cert, key), "public key");
  X509_NAME* name = X509_get_subject_name(cert);
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0),
        "subject");
  const bool self_signed = issuer == nullptr;
  // A self-signed certificate is its own issuer, so its issuer name equals its subject and
  // AddExtension gets it as both.
  if (self_signed) issuer = cert;
  Check(X509_set_issuer_name(cert, X509_get_subject_name(issuer)), "issuer");
  if (self_signed) {
    // The CA may only sign. Its "hash" subject key identifier is what the server certificate's
    // authority key identifier copies.
    AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert, issuer, NID_subject_key_identifier, "hash");
  } else {
    AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, issuer, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(cert, issuer, NID_authority_key_identifier, "keyid:always");
  }
  // A self-signed certificate is signed with its own key; otherwise issuer_key is used, which must
  // match issuer's public key.
  Check(X509_sign(cert, self_signed ? key : issuer_key, EVP_sha256()), "signing");
  return cert;
}

void WritePEM(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) throw std::runtime_error("tls front: cannot write " + path);
  const int ok = PEM_write_X509(f, cert);
  // The file is closed before the result is checked, so it is closed on failure too.
  std::fclose(f);
  Check(ok, "writing the certificate");
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// Owns the server key and certificate that a front loads. The CA's own key and certificate are
// freed at the end of TestCA's constructor, so no further certificate is signed by it.
struct TestCA::Keys {
  EVP_PKEY* server_key = nullptr;
  X509* server_cert = nullptr;
  ~Keys() {
    X509_free(server_cert);
    EVP_PKEY_free(server_key);
  }
};

TestCA::TestCA(const std::string& dir) : keys_(std::make_unique<Keys>()) {
  ::mkdir(dir.c_str(), 0700);
  hashed_dir_ = dir + "/hashed";
  ::mkdir(hashed_dir_.c_str(), 0700);
  ca_file_ = dir + "/ca.pem";

  EVP_PKEY* ca_key = Check(EVP_EC_gen("P-256"), "CA key");
  X509* ca_cert = nullptr;
  try {
    ca_cert = MakeCertificate(ca_key, "trovik test CA", nullptr, nullptr, 1);
    keys_->server_key = Check(EVP_EC_gen("P-256"), "server key");
    keys_->server_cert = MakeCertificate(keys_->server_key, "127.0.0.1", ca_cert, ca_key, 2);
    WritePEM(ca_file_, ca_cert);
    char name[32];
    // The link name is the subject hash as 8 hex digits plus ".0", the name OpenSSL's
    // hashed-directory lookup expects. A second TestCA in the same dir throws here, because the
    // link already exists.
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(ca_cert));
    // The relative target makes the link resolve through hashed/ to dir/ca.pem wherever dir lies.
    if (::symlink("../ca.pem", (hashed_dir_ + "/" + name).c_str()) != 0) {
      throw std::runtime_error("tls front: cannot link " + hashed_dir_ + "/" + name);
    }
  } catch (...) {
    // The locals are freed on every path; whatever was already stored in keys_ is freed by Keys'
    // destructor.
    X509_free(ca_cert);
    EVP_PKEY_free(ca_key);
    throw;
  }
  X509_free(ca_cert);
  EVP_PKEY_free(ca_key);
}

TestCA::~TestCA() = default;

struct TLSFront::Impl {
  SSL_CTX* ctx = nullptr;
  int listen_fd = -1;
  int port = 0;
  int backend_port = 0;
  int wake[2] = {-1, -1};  // written once to stop every thread
  std::thread acceptor;
  std::mutex mu;
  std::vector<std::thread> connections;

  ~Impl() {
    // Nothing ever reads the wake pipe, so one byte leaves wake[0] readable for good, and every
    // Wait, Stopping and Pump poll sees it.
    if (wake[1] >= 0) (void)!::write(wake[1], "x", 1);
    // The acceptor is joined first, so no connection thread can be added after connections is
    // swapped out.
    if (acceptor.joinable()) acceptor.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mu);
      threads.swap(connections);
    }
    for (std::thread& t : threads) t.join();
    // The listening socket and the pipe are closed only after every thread that polls them has
    // been joined.
    if (listen_fd >= 0) ::close(listen_fd);
    for (int fd : wake) {
      if (fd >= 0) ::close(fd);
    }
    SSL_CTX_free(ctx);
  }

  bool Stopping() const {
    pollfd p{wake[0], POLLIN, 0};
    // With a zero timeout this only checks: a readable wake pipe means stop.
    return ::poll(&p, 1, 0) > 0;
  }

  // Waits until fd is ready for `events` or the front stops; false on stop.
  bool Wait(int fd, short events) const {
    for (;;) {
      pollfd fds[2] = {{fd, events, 0}, {wake[0], POLLIN, 0}};
      // This waits without a time limit. An error or hang-up on fd also counts as ready and
      // surfaces at the next I/O call.
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // Stopping wins even when fd became ready at the same time.
      if (fds[1].revents != 0) return false;
      return true;
    }
  }

  void AcceptLoop() {
    while (Wait(listen_fd, POLLIN)) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      // A failed accept, such as a client already gone, is skipped and the loop waits again.
      if (fd < 0) continue;
      std::lock_guard lock(mu);
      // Each connection thread closes its own fd after Serve. The thread objects are kept until
      // the front is destroyed, even after they finish.
      connections.emplace_back([this, fd] {
        Serve(fd);
        ::close(fd);
      });
    }
  }

  // Connects in blocking mode, then switches to non-blocking for Pump. It returns -1 when the
  // backend refuses, which ends the connection without passing anything on.
  int ConnectBackend() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(backend_port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return -1;
    }
    SetNonBlocking(fd);
    return fd;
  }

  void Serve(int fd) {
    // A peer gone mid-write must fail the write, not raise SIGPIPE in the test process.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // pthread_sigmask changes only this thread's mask; OpenSSL's own writes on the client socket
    // go through this thread.
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

    SSL* ssl = SSL_new(ctx);
    if (ssl == nullptr) return;
    SSL_set_fd(ssl, fd);
    // The accepted socket is non-blocking, so the handshake loops on WANT_READ and WANT_WRITE,
    // waiting on the socket between tries.
    if (Handshake(ssl, fd)) {
      if (const int backend = ConnectBackend(); backend >= 0) {
        Pump(ssl, fd, backend);
        ::close(backend);
      }
      // Sends close_notify once; its result is ignored and the client's reply is not waited for.
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // Clears whatever errors this connection left in the thread's OpenSSL error queue.
    ERR_clear_error();
  }

  bool Handshake(SSL* ssl, int fd) const {
    for (;;) {
      const int rc = SSL_accept(ssl);
      if (rc == 1) return true;
      const int err = SSL_get_error(ssl, rc);
      if (err == SSL_ERROR_WANT_READ) {
        if (!Wait(fd, POLLIN)) return false;
      } else if (err == SSL_ERROR_WANT_WRITE) {
        if (!Wait(fd, POLLOUT)) return false;
      } else {
        return false;  // refused by one side: nothing is passed on
      }
    }
  }

  // Passes bytes both ways until either side closes (what the other sent is delivered first).
  void Pump(SSL* ssl, int fd, int backend) const {
    // Bytes read from one side wait in these buffers until the other side takes them, so partial
    // sends are resumed on the next round.
    std::string to_backend, to_client;
    bool client_open = true, backend_open = true;
    char buf[16384];
    while (!Stopping()) {
      while (client_open) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n > 0) {
          to_backend.append(buf, size_t(n));
          continue;
        }
        const int err = SSL_get_error(ssl, n);
        // WANT_READ or WANT_WRITE means try again later. Any other result, including the client's
        // close_notify, ends the client side.
        if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) client_open = false;
        break;
      }
      while (!to_backend.empty()) {
        const ssize_t n = ::send(backend, to_backend.data(), to_backend.size(), MSG_NOSIGNAL);
        if (n > 0) {
          to_backend.erase(0, size_t(n));
        } else {
          // When the backend socket is full, the rest stays in to_backend for the next round. Any
          // other failure drops it, since the backend cannot take it.
          if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
          backend_open = false;
          to_backend.clear();
        }
      }
      while (backend_open) {
        const ssize_t n = ::recv(backend, buf, sizeof buf, 0);
        if (n > 0) {
          to_client.append(buf, size_t(n));
          continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        // recv returning 0 is the backend's end of stream.
        backend_open = false;
      }
      while (client_open && !to_client.empty()) {
        // At most 16384 bytes are written per call, so the int length cannot overflow however
        // large the backlog grows.
        const int n = SSL_write(ssl, to_client.data(), int(std::min<size_t>(to_client.size(), sizeof buf)));
        if (n > 0) {
          to_client.erase(0, size_t(n));
          continue;
        }
        const int err = SSL_get_error(ssl, n);
        if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) client_open = false;
        break;
      }
      // The connection is done when the client is gone and nothing is left for the backend, or
      // when the backend is gone and nothing more can reach the client.
      if (!client_open && to_backend.empty()) return;
      if (!backend_open && (to_client.empty() || !client_open)) return;
      pollfd fds[3] = {{fd, short(POLLIN | (to_client.empty() ? 0 : POLLOUT)), 0},
                       {backend, short(POLLIN | (to_backend.empty() ? 0 : POLLOUT)), 0},
                       {wake[0], POLLIN, 0}};
      // When OpenSSL already holds decrypted bytes, poll is skipped: the socket may never become
      // readable for data that OpenSSL has already taken from it.
      if (SSL_pending(ssl) == 0 && ::poll(fds, 3, -1) < 0 && errno != EINTR) return;
    }
  }
};

TLSFront::TLSFront(int backend_port, const TestCA& ca, Protocols protocols)
    : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.backend_port = backend_port;
  s.ctx = Check(SSL_CTX_new(TLS_server_method()), "SSL_CTX_new");
  // The context takes its own references to the certificate and key, so the front does not depend
  // on ca after construction.
  Check(SSL_CTX_use_certificate(s.ctx, ca.keys().server_cert), "server certificate");
  Check(SSL_CTX_use_PrivateKey(s.ctx, ca.keys().server_key), "server key");
  if (protocols == kTLS11Only) {
    // Security level 0 with SECLEVEL=0 ciphers allows the old protocol, and setting both minimum
    // and maximum pins every handshake to TLS 1.1, so a client that requires a newer version fails
    // the handshake.
    SSL_CTX_set_security_level(s.ctx, 0);
    Check(SSL_CTX_set_cipher_list(s.ctx, "DEFAULT@SECLEVEL=0"), "cipher list");
    Check(SSL_CTX_set_min_proto_version(s.ctx, TLS1_1_VERSION), "minimum version");
    Check(SSL_CTX_set_max_proto_version(s.ctx, TLS1_1_VERSION), "maximum version");
  }
  // The wake pipe exists before any thread can start.
  if (::pipe2(s.wake, O_CLOEXEC) != 0) throw std::runtime_error("tls front: pipe failed");
  s.listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s.listen_fd < 0) throw std::runtime_error("tls front: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 in addr lets the kernel choose a free port, which getsockname then reads back.
  if (::bind(s.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(s.listen_fd, 16) != 0) {
    // A throw from the constructor body destroys impl_, whose destructor closes what was opened;
    // no thread has started yet.
    throw std::runtime_error("tls front: cannot listen on 127.0.0.1");
  }
  socklen_t len = sizeof addr;
  ::getsockname(s.listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
  s.port = ntohs(addr.sin_port);
  // Started last, once port and listen_fd are set. The lambda holds a reference into *impl_, which
  // stays alive until ~Impl joins this thread.
  s.acceptor = std::thread([&s] { s.AcceptLoop(); });
}

TLSFront::~TLSFront() = default;

// The host is the IP address the server certificate names in its subjectAltName.
std::string TLSFront::url() const { return "https://127.0.0.1:" + std::to_string(impl_->port); }

}  // namespace trovik::testing
