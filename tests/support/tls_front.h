// An https front for the fake platform: a listener on 127.0.0.1 (a free port) that completes
// the TLS handshake itself and passes the decrypted bytes both ways to a plain listener (the
// fake platform's API), so the fake records every request as it always does. Its certificate
// names 127.0.0.1 and localhost and is signed by a certificate authority made for the test,
// which no system store trusts.
//
//   TempDir dir;
//   const TestCA ca(dir.path() + "/ca");     // ca.pem, a hashed folder, the server's key pair
//   FakePlatform fake;
//   TLSFront front(fake.api_port(), ca);     // front.url(): "https://127.0.0.1:<port>"
//   // SSL_CERT_FILE=<ca.ca_file()> trovik account  ->  GET /api/public/account at the fake
//
// A front made with TLSFront::kTLS11Only offers TLS 1.1 and nothing else, with OpenSSL's
// security level 0 so that its old ciphers are on offer at all: an outdated server, or a
// downgrade in the middle.
//
// OpenSSL is linked into this test support only; trovik reaches TLS through libcurl alone.
// Failures to set up throw std::runtime_error "tls front: ...".
#pragma once

#include <memory>
#include <string>

namespace trovik::testing {

// A certificate authority and one server certificate it signed, made afresh (EC P-256 keys).
// Writes below `dir` (created when missing):
//   ca.pem              the authority's certificate (for SSL_CERT_FILE)
//   hashed/<hash>.0     a link to it named by its subject hash, as c_rehash makes (SSL_CERT_DIR)
class TestCA {
 public:
  explicit TestCA(const std::string& dir);
  ~TestCA();
  TestCA(const TestCA&) = delete;
  TestCA& operator=(const TestCA&) = delete;

  const std::string& ca_file() const { return ca_file_; }
  const std::string& hashed_dir() const { return hashed_dir_; }

  struct Keys;
  const Keys& keys() const { return *keys_; }

 private:
  std::string ca_file_;
  std::string hashed_dir_;
  std::unique_ptr<Keys> keys_;  // the server's key and certificate, for TLSFront
};

class TLSFront {
 public:
  enum Protocols {
    kModern,     // OpenSSL's defaults (TLS 1.2 and 1.3 here)
    kTLS11Only,  // TLS 1.1 alone, at security level 0
  };

  // Serves at once; every accepted connection is handed to 127.0.0.1:backend_port once its
  // handshake completes (a failed handshake never reaches the backend).
  TLSFront(int backend_port, const TestCA& ca, Protocols protocols = kModern);
  ~TLSFront();  // stops listening, closes every connection and joins its threads
  TLSFront(const TLSFront&) = delete;
  TLSFront& operator=(const TLSFront&) = delete;

  std::string url() const;  // "https://127.0.0.1:<port>"

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trovik::testing
