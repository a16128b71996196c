// The built trovik over https: trust in a private certificate authority through SSL_CERT_FILE
// and SSL_CERT_DIR, and a server that offers only an outdated protocol. The fake platform sits
// behind an https front with its own test CA, so every request that got through is recorded.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/run_trovik.h"
#include "support/tls_front.h"

namespace trovik::testing {
namespace {
namespace tls_cases {

using Env = std::map<std::string, std::string>;

class TLS : public ::testing::Test {
 protected:
  TLS() {
    dir_.WriteFile("home/.keep", "");
    dir_.WriteFile("work/.keep", "");
  }

  // The account in the environment, at the given https base URL; `more` added.
  Env AccountEnv(const std::string& url, const Env& more = {}) const {
    Env env = {{"HOME", dir_.path() + "/home"},
               {"PATH", "/usr/bin:/bin"},
               {"TROVIK_API_KEY", "secret-key"},
               {"TROVIK_API_URL", url}};
    for (const auto& [name, value] : more) env[name] = value;
    return env;
  }

  RunResult Run(std::vector<std::string> args, Env env) const {
    return RunTrovik({.args = std::move(args), .env = std::move(env), .cwd = dir_.path() + "/work"});
  }

  // "METHOD target token" of every request the fake platform received.
  std::vector<std::string> Received() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : fake_.Requests()) {
      out.push_back(r.method + " " + r.target + " " + r.Header("X-Api-Token").value_or("-"));
    }
    return out;
  }

  TempDir dir_;
  const TestCA ca_{dir_.path() + "/ca"};
  FakePlatform fake_;
};

const std::vector<std::string> kAccountReadWithToken = {"GET /api/public/account secret-key"};
const char* const kAccountShown =
    "name:  Test Account\n"
    "id:\n"
    "  1\n"
    "settings:\n"
    "  default_content_language: en\n";

// OpenSSL's own variables name a private CA for every connection; unset (or empty), only the
// system's store counts, and it does not know the test CA.
TEST_F(TLS, APrivateCAIsTrustedThroughTheEnvironment) {
  const TLSFront front(fake_.api_port(), ca_);
  const std::string unknown_issuer =
      "Error: request failed: SSL certificate problem: unable to get local issuer certificate\n";
  const std::string missing = dir_.path() + "/no-such.pem";
  struct Case {
    const char* name;
    Env env;
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> received;
  };
  const Case cases[] = {
      {"BundleFile", {{"SSL_CERT_FILE", ca_.ca_file()}}, 0, kAccountShown, "",
       kAccountReadWithToken},
      {"HashedFolder", {{"SSL_CERT_DIR", ca_.hashed_dir()}}, 0, kAccountShown, "",
       kAccountReadWithToken},
      {"Unset", {}, 1, "", unknown_issuer, {}},
      {"Empty", {{"SSL_CERT_FILE", ""}, {"SSL_CERT_DIR", ""}}, 1, "", unknown_issuer, {}},
      {"MissingFile", {{"SSL_CERT_FILE", missing}}, 1, "",
       "Error: request failed: error setting certificate file: " + missing +
           " (named by SSL_CERT_FILE)\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearRequests();
    const RunResult r = Run({"account"}, AccountEnv(front.url(), c.env));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Received(), c.received);
  }
}

// An OpenSSL configured to allow TLS 1.0 and 1.1 (an old system, or a library built so) must
// not take trovik with it: the handshake with a TLS 1.1 server fails before the key is sent.
TEST_F(TLS, OutdatedProtocolsAreRefusedWhateverOpenSSLAllows) {
  const std::string permissive = dir_.WriteFile("openssl.cnf",
                                                "openssl_conf = openssl_init\n"
                                                "[openssl_init]\n"
                                                "ssl_conf = ssl_sect\n"
                                                "[ssl_sect]\n"
                                                "system_default = system_default_sect\n"
                                                "[system_default_sect]\n"
                                                "MinProtocol = TLSv1\n"
                                                "CipherString = DEFAULT@SECLEVEL=0\n");
  const Env trust = {{"SSL_CERT_FILE", ca_.ca_file()}, {"OPENSSL_CONF", permissive}};

  const TLSFront old_server(fake_.api_port(), ca_, TLSFront::kTLS11Only);
  RunResult r = Run({"account"}, AccountEnv(old_server.url(), trust));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The rest of the text is OpenSSL's.
  EXPECT_TRUE(r.err.starts_with("Error: request failed: ")) << r.err;
  EXPECT_NE(r.err.find("protocol version"), std::string::npos) << r.err;
  EXPECT_EQ(Received(), std::vector<std::string>{});

  // The same settings against a current server: the configuration alone is not what failed.
  const TLSFront current(fake_.api_port(), ca_);
  r = Run({"account"}, AccountEnv(current.url(), trust));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kAccountShown);
  EXPECT_EQ(Received(), kAccountReadWithToken);
}

}  // namespace tls_cases
}  // namespace
}  // namespace trovik::testing
