// The plain GET of region detection, the doctor, config validate and the self-update: the body
// cap (cut and flagged, or refused by FetchOK naming the cap), the status rule of downloads, and
// which URLs may carry secrets or downloaded code.
#include "api/plain_get.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "support/fake_platform.h"
#include "text/format.h"

namespace trovik::api {
namespace {

TEST(PlainGet, CapsTheBody) {
  trovik::testing::FakePlatform server({.store = false});
  server.On("GET", "/big", {trovik::testing::Reply::Text(200, std::string(100000, 'b'))});
  server.On("GET", "/gone", {trovik::testing::Reply::Text(410, "gone")});
  const HTTPClient client = NewPlainClient(std::chrono::seconds(5));

  PlainReply r = PlainGet(client, server.api_url() + "/big", {}, 1000);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, std::string(1000, 'b'));
  EXPECT_TRUE(r.truncated);
  r = PlainGet(client, server.api_url() + "/big", {}, 100000);
  EXPECT_FALSE(r.truncated);
  EXPECT_EQ(r.body.size(), 100000u);

  try {
    FetchOK(client, server.api_url() + "/big", 4096, "big.bin");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "big.bin is larger than the 4 KiB limit");
  }
  try {
    FetchOK(client, server.api_url() + "/gone", 4096, "gone.bin");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "HTTP 410 from " + server.api_url() + "/gone");
  }
}

TEST(PlainGet, HTTPSOrLoopback) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://releases.trovik.app", true}, {"http://127.0.0.1:8080/x", true},
      {"http://127.1.2.3", true},            {"http://localhost:1", true},
      {"http://[::1]:9/", true},             {"http://128.0.0.1", false},
      {"http://127.0.0.1.example.com", false}, {"http://example.com", false},
      {"ftp://127.0.0.1", false},            {"not a url", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHTTPSOrLoopback(c.url), c.ok) << c.url;
  EXPECT_EQ(text::FormatByteLimit(256), "256 bytes");
  EXPECT_EQ(text::FormatByteLimit(64 << 10), "64 KiB");
  EXPECT_EQ(text::FormatByteLimit(1 << 20), "1 MiB");
  EXPECT_EQ(text::FormatByteLimit((1 << 20) + 1024), "1025 KiB");
  EXPECT_EQ(text::FormatByteLimit(64 << 20), "64 MiB");
}

}  // namespace
}  // namespace trovik::api
