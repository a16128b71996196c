// Regions, regional API URLs and the checks on a base URL.
#include "config/regions.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "config/url.h"
#include "settings/settings.h"
#include "text/format.h"

namespace trovik::config {
namespace {

// Regions come in a fixed order with "us" first and as the default. The loop below checks that
// each code survives a round trip through RegionAPIURL and RegionFromAPIURL, and that
// ValidateAPIURL accepts every regional URL.
TEST(Regions, CodesAndURLs) {
  EXPECT_EQ(Regions(), (std::vector<std::string>{"us", "ca", "eu", "sg", "au"}));
  EXPECT_EQ(DefaultRegion(), "us");
  EXPECT_EQ(RegionAPIURL("eu"), "https://api-eu" + std::string(settings::kAPIDomain));
  EXPECT_EQ(DefaultAPIURL(), RegionAPIURL("us"));
  // The example in the refusal message is a real base URL of the platform.
  EXPECT_EQ(settings::kExampleAPIURL, DefaultAPIURL());
  for (const std::string& code : Regions()) {
    EXPECT_EQ(RegionFromAPIURL(RegionAPIURL(code)), code);
    EXPECT_NO_THROW(ValidateAPIURL(RegionAPIURL(code)));
  }
}

// RegionFromAPIURL takes the code only from a host that is exactly "api-" + code + kAPIDomain.
// Scheme, port, path and user info do not matter, and any other host or an unparsable string gives
// "".
TEST(Regions, RegionFromAPIURL) {
  const std::string domain(settings::kAPIDomain);
  struct Case {
    std::string url;
    std::string want;
  };
  // "xx" is accepted because the prefix match does not check the code against Regions(). Host
  // matching is case-sensitive, and a domain suffix after the real domain does not match.
  const Case cases[] = {
      {"https://api-sg" + domain, "sg"},
      {"https://api-sg" + domain + ":8443", "sg"},
      {"https://api-sg" + domain + "/api/public?x=1", "sg"},
      {"http://api-sg" + domain + ":80/", "sg"},
      {"https://user@api-au" + domain, "au"},
      {"https://api-xx" + domain, "xx"},  // codes are not checked against the list
      {"https://api.sg" + domain, ""},    // "api." is not the regional prefix
      {"https://API-sg" + domain, ""},    // case-sensitive
      {"https://api-sg.example.com", ""},
      {"https://api-sg" + domain + ".evil.test", ""},
      {"https://api-sg" + domain.substr(1), ""},  // no dot before the domain
      {"api-sg" + domain, ""},                    // no scheme: no host
      {"http://[::1]:8080", ""},
      {"https://api-sg" + domain + ":port", ""},  // does not parse
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RegionFromAPIURL(c.url), c.want) << c.url;
}

// The accepted URLs include local and IPv6 hosts, an uppercase scheme, user info, a port with a
// path, and a trailing slash.
TEST(Regions, ValidateAPIURLAccepts) {
  for (const char* url : {"http://localhost:8080", "http://127.0.0.1:18080/base", "HTTPS://x.test",
                          "https://api-us.trovik.app/", "http://[::1]:8080", "http://u:p@host.test"}) {
    EXPECT_NO_THROW(ValidateAPIURL(url)) << url;
  }
}

// Every request path is appended to the base URL: after a query or fragment it would not be a
// path at all, and every request would go to the base URL itself.
TEST(Regions, ValidateAPIURLRefusesQueryAndFragment) {
  // Even an empty "?" or a bare "#" counts as a query or fragment and is refused.
  for (const char* url : {"https://host.test/path?q=1#frag", "https://host.test?", "http://h.test/#",
                          "http://h.test/v1?key=x"}) {
    try {
      ValidateAPIURL(url);
      ADD_FAILURE() << "accepted " << url;
    } catch (const Error& e) {
      // The refused URL is echoed through text::Quote after the example base URL.
      EXPECT_EQ(e.message(), "api_url must be a base URL without a query or fragment (e.g. " +
                                 std::string(settings::kExampleAPIURL) + "), got " +
                                 text::Quote(url));
    }
  }
}

// These URLs have no scheme, a scheme other than http or https, an empty or spaced host, a
// non-numeric port, a bad percent escape, a control byte, or an unclosed IPv6 bracket.
TEST(Regions, ValidateAPIURLRefuses) {
  for (const char* url :
       {"localhost:8080", "ftp://files.test", "https://", "https:///path", "", "api.test",
        "//host.test", "http://exa mple.test", "http://host.test:port", "http://host.test/%zz",
        "http://host\x01.test", "mailto:a@b.test", "http://[::1"}) {
    try {
      ValidateAPIURL(url);
      ADD_FAILURE() << "accepted " << url;
    } catch (const Error& e) {
      // Only the prefix is checked here, because how each odd byte is quoted varies. The exact
      // tails are pinned separately below.
      EXPECT_TRUE(std::string(e.message())
                      .starts_with("api_url must be a valid http or https URL (e.g. " +
                                   std::string(settings::kExampleAPIURL) + "), got \""))
          << e.message();
    }
  }
  try {
    ValidateAPIURL("localhost:8080");
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "api_url must be a valid http or https URL (e.g. " +
                               std::string(settings::kExampleAPIURL) + "), got \"localhost:8080\"");
  }
  try {
    // A tab inside the URL is shown escaped: the expected text holds a backslash followed by t,
    // not a raw tab.
    ValidateAPIURL("ftp://a\tb");
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().ends_with("got \"ftp://a\\tb\"")) << e.message();
  }
}

// The project id becomes the first host label, then kPreviewLabelPrefix joined to the region, then
// kPreviewDomain, with "?demo=true" appended.
TEST(Regions, ProjectPreviewURL) {
  EXPECT_EQ(ProjectPreviewURL("42", "eu"),
            "https://42." + std::string(settings::kPreviewLabelPrefix) + "eu." +
                std::string(settings::kPreviewDomain) + "?demo=true");
}

TEST(URL, Parts) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
    const char* hostname;
    const char* port;
  };
  // The scheme is lowercased, but the host keeps its case. hostname drops the port, the brackets
  // and any user info. "localhost:8080" parses with "localhost" as its scheme and no host, which
  // is why ValidateAPIURL refuses it.
  const Case cases[] = {
      {"https://api-eu.trovik.app", "https", "api-eu.trovik.app", "api-eu.trovik.app", ""},
      {"HTTP://Host.test:8080/x", "http", "Host.test:8080", "Host.test", "8080"},
      {"http://[::1]:9/", "http", "[::1]:9", "::1", "9"},
      {"http://user:pw@h.test:1", "http", "h.test:1", "h.test", "1"},
      {"http://:8080", "http", ":8080", "", "8080"},
      {"localhost:8080", "localhost", "", "", ""},
      {"/relative/path", "", "", "", ""},
  };
  for (const Case& c : cases) {
    std::optional<URLParts> parts = ParseURL(c.url);
    ASSERT_TRUE(parts.has_value()) << c.url;
    EXPECT_EQ(parts->scheme, c.scheme) << c.url;
    EXPECT_EQ(parts->host, c.host) << c.url;
    EXPECT_EQ(parts->hostname, c.hostname) << c.url;
    EXPECT_EQ(parts->port, c.port) << c.url;
  }
  // ParseURL returns nullopt for an empty scheme, a non-numeric port, a space, a trailing newline,
  // or a truncated percent escape.
  for (const char* bad :
       {":no-scheme", "http://h:x", "http://a b", "a:b/c\n", "http://h.test/a%2"}) {
    EXPECT_FALSE(ParseURL(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace trovik::config
