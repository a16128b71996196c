// The API client over the real libcurl transport against the fake platform: headers, query
// encoding, status handling, error texts and details, the default content language, the debug
// dump and the redirect rules.
#include "api/client.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "api/endpoint.h"
#include "support/fake_platform.h"

namespace trovik::api {
namespace {

using testing::FakePlatform;
using testing::Reply;

// Runs the call and returns the message of the Error it throws, so tests can compare failures as
// plain text, exactly or by prefix; any other exception type is not caught here and escapes to
// gtest as an unexpected throw.
std::string ErrorText(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.message();
  }
  // A call that unexpectedly succeeds gives this marker text, so it cannot match an expected error
  // message or an empty expectation.
  return "(no error)";
}

TEST(NewClient, TrimsTheBaseURLAndKey) {
  struct Case {
    std::string base, key, want_base, want_key;
  };
  for (const Case& tc : std::vector<Case>{
           {"  https://h.example/prefix/ \n", " k\t", "https://h.example/prefix", "k"},
           {"http://h///", "", "http://h", ""},
           {"http://h", "abc", "http://h", "abc"},
       }) {
    Client c = NewClient(tc.base, tc.key);
    EXPECT_EQ(c.base_url, tc.want_base);
    EXPECT_EQ(c.api_key, tc.want_key);
    EXPECT_EQ(c.http.timeout, std::chrono::seconds(30));
  }
}

TEST(NewClient, DoesNotLoadLibcurl) {
  // In a child, checked only while no earlier request of this process has loaded it.
  if (dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) != nullptr) GTEST_SKIP() << "already loaded";
  // The check runs in a forked child because which shared libraries are mapped is process-wide
  // state; the parent only reads the child's exit code.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Client c = NewClient("http://127.0.0.1:1", "k");
    std::ostringstream dump;
    c.EnableDebug(dump);
    // _exit skips atexit handlers and gtest teardown in the child, so only the exit code (0 when
    // libcurl is still not mapped after NewClient and EnableDebug) reaches the parent.
    _exit(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) == nullptr ? 0 : 1);
  }
  int status = 0;
  // A child that crashes instead of exiting fails WIFEXITED below and so counts as a failure too.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "libcurl was loaded by NewClient";
}

// Fixture used by most tests below: a fake platform and a client aimed at it, whose base URL is
// given with a trailing slash so each test also goes through the trimming.
class ClientTest : public ::testing::Test {
 protected:
  ClientTest() { fake_.SetStoreEnabled(false); }
  FakePlatform fake_;
  // Members are built in declaration order, so fake_ exists before this initializer calls
  // fake_.api_url(); listing client_ first would read from an unconstructed fake.
  Client client_ = NewClient(fake_.api_url() + "/", "secret-key");
};

TEST_F(ClientTest, JSONCallHeadersAndQuery) {
  fake_.On("GET", "/api/public/things", {Reply::JSON(200, {{"a", 1}})});
  // The parameters arrive sorted by key (page, q, then the non-ASCII key). A space becomes '+',
  // and '&', '/' and the non-ASCII bytes are percent-encoded, giving the target checked below.
  json::Value got = client_.Get("/api/public/things", {{"q", "a b&c"}, {"page", "2"}, {"é", "/"}});
  EXPECT_EQ(json::Compact(got), R"({"a":1})");
  auto seen = fake_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/api/public/things?page=2&q=a+b%26c&%C3%A9=%2F");
  EXPECT_EQ(seen[0].Header("X-Api-Token"), "secret-key");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");  // even without a body
  EXPECT_EQ(seen[0].Header("Accept"), "application/json");
  // Only the headers the client sets itself are expected: no User-Agent and no Expect line reaches
  // the server.
  EXPECT_FALSE(seen[0].HasHeader("User-Agent"));
  EXPECT_FALSE(seen[0].HasHeader("Expect"));
}

TEST_F(ClientTest, BaseURLPrefixIsKept) {
  fake_.On("GET", "/prefix/api/public/account", {Reply::JSON(200, {{"id", 3}})});
  // Spaces around the base URL and repeated trailing slashes are trimmed, but /prefix stays, so
  // GetAccount's path is requested under it.
  Client c = NewClient(" " + fake_.api_url() + "/prefix/// ", "k");
  EXPECT_EQ(GetAccount(c).id, 3);
}

TEST_F(ClientTest, EmptyKeyIsStillSent) {
  fake_.On("GET", "**", {Reply::JSON(200, {})});
  // A key of only spaces trims to empty, yet the token header is still sent, with an empty value,
  // rather than left out.
  NewClient(fake_.api_url(), "  ").Get("/x");
  auto seen = fake_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Header("X-Api-Token"), "");
}

TEST_F(ClientTest, NoBodyPostAndPatchSendAnEmptyBody) {
  fake_.On("*", "**", {Reply::JSON(200, {{"collection", {{"id", 2}}}})});
  // The path template's %s is filled with "1". The reply wraps the object under "collection", and
  // PostNoBody returns just that member, so the result is {"id":2}.
  EXPECT_EQ(json::Compact(PostNoBody(client_, {"/api/public/collections/%s/duplicate", {"1"}}, "collection")), R"({"id":2})");
  PatchNoBody(client_, {"/api/public/map_routes/%s/add_elevation", {"1"}}, "map_route");
  auto seen = fake_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& r : seen) {
    EXPECT_EQ(r.body, "");
    // Body-less writes carry an explicit Content-Length of 0 and still declare JSON.
    EXPECT_EQ(r.Header("Content-Length"), "0");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
  }
  EXPECT_EQ(seen[1].method, "PATCH");
}

// GetRaw returns the body bytes unparsed, accepts any media type and sends no Content-Type, but
// still sends the key; a failing status gives the same APIError text as the JSON calls.
TEST_F(ClientTest, GetRawHeadersAndBytes) {
  fake_.On("GET", "/csv", {Reply::Text(200, "a,b\n1,2\n", "text/csv")});
  EXPECT_EQ(client_.GetRaw("/csv"), "a,b\n1,2\n");
  auto seen = fake_.Requests();
  EXPECT_EQ(seen[0].Header("Accept"), "*/*");
  EXPECT_FALSE(seen[0].HasHeader("Content-Type"));
  EXPECT_EQ(seen[0].Header("X-Api-Token"), "secret-key");
  // Registering /csv again makes the next request get the empty 404.
  fake_.On("GET", "/csv", {Reply::Text(404, "")});
  EXPECT_EQ(ErrorText([&] { client_.GetRaw("/csv"); }), "API error 404");
}

TEST_F(ClientTest, StatusHandling) {
  struct Case {
    const char* name;
    Reply reply;
    std::string want;  // compact result, or the error text
  };
  // A 204 yields JSON null. Two 422 messages that differ only in case and white space collapse to
  // the first, kept verbatim. An empty errors list counts as no envelope and falls back to the raw
  // body.
  const std::vector<Case> cases = {
      {"204 empty", Reply::Empty(204), "null"},
      {"200 object", Reply::JSON(200, {{"x", 1}}), R"({"x":1})"},
      {"200 not JSON", Reply::Text(200, "<html>"), "parsing response: "},
      {"404 empty", Reply::Empty(404), "API error 404"},
      {"422 envelope", Reply::Text(422, R"({"errors":[{"code":1,"message":"Name  is\nrequired"},{"code":2,"message":" name is REQUIRED "}]})"),
       "API error 422: Name  is\nrequired"},
      {"500 empty list", Reply::Text(500, R"({"errors":[]})"), R"(API error 500 (no JSON errors envelope; raw body: {"errors":[]}))"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    fake_.On("GET", "/s", {tc.reply});
    std::string got;
    try {
      got = json::Compact(client_.Get("/s"));
    } catch (const Error& e) {
      got = e.message();
    }
    // Matching by prefix lets texts such as "parsing response: " carry parser detail after them.
    EXPECT_TRUE(got.starts_with(tc.want)) << got;
  }
}

TEST_F(ClientTest, TransportAndURLFailures) {
  fake_.On("GET", "/drop", {Reply::Drop()});
  // The call is repeated only to show its message when the prefix check fails.
  EXPECT_TRUE(ErrorText([&] { client_.Get("/drop"); }).starts_with("request failed: ")) << ErrorText([&] { client_.Get("/drop"); });
  // A base URL without a scheme, an unsupported scheme, a body with NaN (which has no JSON form)
  // and an invalid method all fail before anything is sent, each with its own prefix.
  EXPECT_TRUE(ErrorText([&] { NewClient("no scheme", "k").Get("/x"); }).starts_with("parsing URL: "));
  EXPECT_EQ(ErrorText([&] { NewClient("ftp://h", "k").Get("/x"); }), R"(request failed: unsupported protocol scheme "ftp")");
  json::Value nan = {{"x", std::nan("")}};
  EXPECT_TRUE(ErrorText([&] { client_.Post("/x", &nan); }).starts_with("marshaling body: "));
  EXPECT_TRUE(ErrorText([&] { client_.DoRequest("BAD METHOD", "/x", {}, nullptr); }).starts_with("creating request: "));
  EXPECT_EQ(fake_.Requests().size(), 1u);  // only the drop
}

// The key is a header value: a control character (but tab) or DEL in it would end the header
// line and let the rest become headers of its own. Every way of sending it refuses it first.
TEST_F(ClientTest, KeysThatWouldInjectHeadersAreRefusedBeforeSending) {
  struct Case {
    std::string key;
    std::string shown;
  };
  // Each key holds a different forbidden byte: CR, LF, NUL, DEL or ESC. The shown text is how the
  // message quotes that byte, escaped inside double quotes.
  const Case cases[] = {{"k\r\nX-Evil: 1", R"("\r")"}, {"k\nX-Evil: 1", R"("\n")"},
                        {std::string("k\0x", 3), R"("\x00")"}, {"k\x7f", R"("\x7f")"},
                        {"k\x1b[0m", R"("\x1b")"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The client is const, so Get, GetRaw and Delete must all be callable on a const Client.
    const Client client = NewClient(fake_.api_url(), c.key);
    const std::string want = "creating request: invalid API key: it holds the control character " + c.shown;
    EXPECT_EQ(ErrorText([&] { client.Get("/x"); }), want);
    EXPECT_EQ(ErrorText([&] { client.GetRaw("/x"); }), want);
    EXPECT_EQ(ErrorText([&] { client.Delete("/x"); }), want);
  }
  // No case reached the server, so the check runs before any connection is opened.
  EXPECT_TRUE(fake_.Requests().empty());
  // Tab is a legal header character.
  fake_.On("GET", "/x", {Reply::JSON(200, json::Value::object())});
  NewClient(fake_.api_url(), "a\tb").Get("/x");
  ASSERT_EQ(fake_.Requests().size(), 1u);
  EXPECT_EQ(fake_.Requests()[0].Header("X-Api-Token"), "a\tb");
}

// libcurl takes the URL and the header lines as C strings: a NUL in one would cut it there and
// send something else than asked. The transport refuses them itself, whoever built the request.
TEST_F(ClientTest, TheTransportRefusesWhatLibcurlWouldCut) {
  // The explicit length 5 keeps the NUL in the string; built from the literal alone, the string
  // would end at it.
  const std::string cut_url = fake_.api_url() + std::string("/a\0/b", 5);
  struct Case {
    const char* name;
    std::string url;
    Headers headers;
    std::string error;
  };
  const Case cases[] = {
      {"NULInURL", cut_url, {}, "invalid URL \"" + fake_.api_url() + "/a\\x00/b\": it holds the character \"\\x00\""},
      {"LineFeedInURL", fake_.api_url() + "/a\nb", {}, "invalid URL \"" + fake_.api_url() + "/a\\nb\": it holds the character \"\\n\""},
      {"NULInHeader", fake_.api_url() + "/a", {{"X-Api-Token", std::string("k\0x", 3)}},
       "invalid header \"X-Api-Token\": control character or colon in it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request is built by hand and bypasses Client, so any refusal seen here comes from the
    // transport itself.
    Request request;
    request.url = c.url;
    request.headers = c.headers;
    EXPECT_EQ(ErrorText([&] { DefaultTransport()->Send(request); }), c.error);
  }
  EXPECT_TRUE(fake_.Requests().empty());
}

// A path appended to a base URL with a query or fragment would not be a path at all.
TEST_F(ClientTest, BaseURLsWithAQueryOrFragmentAreRefused) {
  // Neither base fails in NewClient; each fails at the first request, and no request is sent.
  for (const std::string& base : {fake_.api_url() + "/v1?x=1", fake_.api_url() + "#f"}) {
    EXPECT_EQ(ErrorText([&] { NewClient(base, "k").Get("/x"); }),
              "parsing URL: the API base URL \"" + base + "\" has a query or fragment");
  }
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(ClientTest, GetAccountDecoding) {
  // Unknown members such as "extra" are ignored while nested settings are decoded.
  fake_.On("GET", "/api/public/account", {Reply::JSON(200, {{"id", 9}, {"name", "Org"}, {"extra", true},
                                                            {"settings", {{"default_content_language", "de"}}}})});
  Account a = GetAccount(client_);
  EXPECT_EQ(a.id, 9);
  EXPECT_EQ(a.name, "Org");
  EXPECT_EQ(a.settings.default_content_language, "de");
  // An id given as a string instead of a number makes decoding fail with "parsing response: ".
  fake_.On("GET", "/api/public/account", {Reply::JSON(200, {{"id", "9"}})});
  EXPECT_TRUE(ErrorText([&] { GetAccount(client_); }).starts_with("parsing response: "));
}

// ---- APIError -------------------------------------------------------------------------------

TEST(APIErrorText, Table) {
  struct Case {
    const char* name;
    int64_t status;
    std::string body;
    std::string want;
  };
  // A long HTML body with newlines and indentation, used to check that white space is collapsed
  // and the raw-body excerpt is cut.
  const std::string html = "<html>\n  <body>" + std::string(1000, 'x') + "</body>\n</html>";
  // Envelope messages are deduplicated ignoring case and white space, blank ones are dropped, and
  // the rest are joined with "; ". Without usable messages the codes are listed once each, e.g.
  // 12, 12, 7 gives "12, 7". Code 0 with an empty message adds nothing.
  const std::vector<Case> cases = {
      {"empty", 404, "", "API error 404"},
      {"same message twice", 422, R"({"errors":[{"code":1,"message":"Name is  required"},{"code":2,"message":"name IS required "}]})",
       "API error 422: Name is  required"},
      {"two messages", 422, R"({"errors":[{"message":"a"},{"message":""},{"message":"b"}]})", "API error 422: a; b"},
      {"codes only", 422, R"({"errors":[{"code":12,"message":""},{"code":12},{"code":7,"message":" "}]})",
       "API error 422 (error code(s): 12, 7)"},
      {"blank entries", 400, R"({"errors":[{"code":0,"message":""}]})", "API error 400"},
      {"empty envelope", 500, R"({"errors":[]})", R"(API error 500 (no JSON errors envelope; raw body: {"errors":[]}))"},
      {"white space body", 500, " \n\t ", "API error 500 (no JSON errors envelope; raw body: )"},
      {"html", 502, html,
       "API error 502 (no JSON errors envelope; raw body: <html> <body>" + std::string(240 - 15, 'x') + "…)"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(APIError::FromReply(tc.status, tc.body).message(), tc.want);
  }
}

TEST(APIErrorDetails, ListsEveryEntryOrKeepsTheRawBody) {
  // Details keeps every entry as parsed, with no dedup or trimming. A missing code becomes 0 and a
  // non-string message becomes empty, as the third entry shows.
  APIError e = APIError::FromReply(422, R"({"errors":[{"code":1,"message":"A"},{"code":2,"message":" a "},{"message":5}]})");
  EXPECT_EQ(json::Compact(*e.Details()),
            R"({"errors":[{"code":1,"message":"A"},{"code":2,"message":" a "},{"code":0,"message":""}],"status_code":422})");
  // When the envelope parses, raw_body stays empty.
  EXPECT_TRUE(e.raw_body.empty());

  APIError raw = APIError::FromReply(502, "  bad\ngateway  ");
  // Without an envelope, Details carries the raw body untouched, unlike the collapsed excerpt in
  // the message.
  EXPECT_EQ(json::Compact(*raw.Details()), R"({"raw_body":"  bad\ngateway  ","status_code":502})");

  // Wrapped by a caller, the details stay reachable.
  Error wrapped("presign", raw);
  // FindDetails and As<APIError> look through the wrapping Error to the APIError it carries.
  ASSERT_NE(wrapped.FindDetails(), nullptr);
  ASSERT_NE(wrapped.As<APIError>(), nullptr);
  EXPECT_EQ(wrapped.As<APIError>()->status_code, 502);
}

// ---- default content language ---------------------------------------------------------------

TEST_F(ClientTest, DefaultContentLanguageRules) {
  struct Case {
    const char* name;
    Reply reply;
    std::string want;  // the language, or "error: <prefix>"
  };
  // A missing or empty setting, an empty body, 403 and 404 all fall back to "en". Other failing
  // statuses, transport failures and unparsable bodies raise an error under a common prefix.
  const std::vector<Case> cases = {
      {"set", Reply::JSON(200, {{"settings", {{"default_content_language", "fr"}}}}), "fr"},
      {"empty setting", Reply::JSON(200, {{"settings", {{"default_content_language", ""}}}}), "en"},
      {"no settings", Reply::JSON(200, {{"id", 1}}), "en"},
      {"empty body", Reply::Empty(200), "en"},
      {"403", Reply::Text(403, R"({"errors":[{"message":"forbidden"}]})"), "en"},
      {"404", Reply::Empty(404), "en"},
      {"500", Reply::Empty(500), "error: reading the account's default content language: API error 500"},
      {"503 html", Reply::Text(503, "<h1>down</h1>"), "error: reading the account's default content language: API error 503"},
      {"transport", Reply::Drop(), "error: reading the account's default content language: request failed: "},
      {"not JSON", Reply::Text(200, "nope"), "error: reading the account's default content language: parsing response: "},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    fake_.On("GET", "/api/public/account", {tc.reply});
    // The request log is cleared so each case counts only its own requests.
    fake_.ClearRequests();
    // A fresh client per case, so no cached answer carries over from the case before.
    Client c = NewClient(fake_.api_url(), "k");
    size_t sent_by_first_call = 0;
    for (int call = 0; call < 2; ++call) {  // the second call answers from the cache
      // The count is taken before the second call; the check at the end shows the second call sent
      // nothing, for error cases as well, so failures are cached too.
      if (call == 1) sent_by_first_call = fake_.Requests().size();
      std::string got;
      try {
        got = c.DefaultContentLanguage();
      } catch (const Error& e) {
        got = "error: " + e.message();
      }
      EXPECT_TRUE(got.starts_with(tc.want)) << got;
    }
    // libcurl may resend once on a fresh connection when a reused one was dropped.
    EXPECT_GE(sent_by_first_call, 1u);
    // Equality with the first call's count means the second call made no request.
    EXPECT_EQ(fake_.Requests().size(), sent_by_first_call);
  }
}

// Eight threads over two Client values that share one cache. The 100 ms delay keeps the first
// lookup in flight, so a single request shows the others waited for it rather than fetching on
// their own.
TEST_F(ClientTest, DefaultContentLanguageOnceUnderConcurrentCallers) {
  Reply slow = Reply::JSON(200, {{"settings", {{"default_content_language", "it"}}}});
  slow.delay_ms = 100;  // keeps the first lookup in flight while the others arrive
  fake_.On("GET", "/api/public/account", {slow});
  Client shared = NewClient(fake_.api_url(), "k");
  Client copy = shared;  // copies share the cache
  std::vector<std::thread> threads;
  std::vector<std::string> got(8);
  for (size_t i = 0; i < got.size(); ++i) {
    // Odd indices go through the copy, even ones through the original.
    threads.emplace_back([&, i] { got[i] = (i % 2 ? copy : shared).DefaultContentLanguage(); });
  }
  for (auto& t : threads) t.join();
  for (const std::string& g : got) EXPECT_EQ(g, "it");
  EXPECT_EQ(fake_.Requests().size(), 1u);
}

// ---- debug dump -----------------------------------------------------------------------------

TEST_F(ClientTest, DebugDumpMasksTheTokenAndFramesEachExchange) {
  fake_.On("POST", "/api/public/things", {Reply::JSON(201, {{"thing", {{"id", 1}}}})});
  std::ostringstream dump;
  client_.EnableDebug(dump);
  json::Value body = {{"name", "n"}};
  client_.Post("/api/public/things", &body);
  const std::string out = dump.str();
  // The dump opens with a frame line, then the request in HTTP/1.1 wire form with CRLF line ends.
  // The token appears only as REDACTED, and the body follows the blank line, then a blank line
  // before the response frame.
  EXPECT_TRUE(out.starts_with("--- HTTP request ---\nPOST /api/public/things HTTP/1.1\r\n")) << out;
  EXPECT_NE(out.find("X-Api-Token: REDACTED\r\n"), std::string::npos);
  EXPECT_EQ(out.find("secret-key"), std::string::npos);
  EXPECT_NE(out.find("\r\n\r\n{\"name\":\"n\"}\n\n--- HTTP response ---\nHTTP/1.1 201 Created\r\n"), std::string::npos) << out;
  // Each exchange ends with the body, a newline and a blank line.
  EXPECT_TRUE(out.ends_with("\r\n\r\n{\"thing\":{\"id\":1}}\n\n")) << out;
  // The server got the real key.
  EXPECT_EQ(fake_.Requests()[0].Header("X-Api-Token"), "secret-key");
}

TEST_F(ClientTest, DebugDumpFramesTransportErrors) {
  fake_.On("GET", "/drop", {Reply::Drop()});
  std::ostringstream dump;
  client_.EnableDebug(dump);
  std::string error = ErrorText([&] { client_.Get("/drop"); });
  const std::string out = dump.str();
  // The marker is 29 characters with its newline. The dumped text after it must equal the part of
  // the error message after its first ": ", followed by a blank line.
  const size_t at = out.find("--- HTTP transport error ---\n");
  ASSERT_NE(at, std::string::npos) << out;
  // A transport failure frames no response.
  EXPECT_EQ(out.find("--- HTTP response ---"), std::string::npos);
  // The dumped text is the cause of "request failed: ...".
  EXPECT_EQ(out.substr(at + 29), error.substr(error.find(": ") + 2) + "\n\n");
}

// ---- redirects --------------------------------------------------------------------------------

TEST_F(ClientTest, RedirectToAnotherOriginDropsTheToken) {
  // Chain: /start to /same on the API origin, then to the storage origin, then back to the API.
  // The token is kept only for the same-origin hop.
  fake_.On("GET", "/start", {Reply::Redirect(302, "/same")});
  fake_.On("GET", "/same", {Reply::Redirect(307, "{{storage}}/elsewhere")});
  fake_.On("GET", "/elsewhere", {Reply::Redirect(302, "{{api}}/back")}, testing::kStorage);
  fake_.On("GET", "/back", {Reply::JSON(200, {{"ok", true}})});
  EXPECT_EQ(json::Compact(client_.Get("/start")), R"({"ok":true})");
  auto seen = fake_.Requests();
  // Four requests: the start and three followed redirects.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].path, "/same");
  EXPECT_EQ(seen[1].Header("X-Api-Token"), "secret-key");
  EXPECT_EQ(seen[2].listener, "storage");
  EXPECT_FALSE(seen[2].HasHeader("X-Api-Token"));
  // Back on the first origin, but sent there by the other one: still no token.
  EXPECT_EQ(seen[3].path, "/back");
  EXPECT_FALSE(seen[3].HasHeader("X-Api-Token"));
}

TEST_F(ClientTest, RedirectMethodsAndBodies) {
  fake_.On("*", "/s301", {Reply::Redirect(301, "/dest")});
  fake_.On("*", "/s302", {Reply::Redirect(302, "/dest")});
  // The relative "dest" resolves against /s303 to /dest, the same target as the absolute
  // locations.
  fake_.On("*", "/s303", {Reply::Redirect(303, "dest")});
  fake_.On("*", "/s307", {Reply::Redirect(307, "dest")});  // relative to /s307
  fake_.On("*", "/s308", {Reply::Redirect(308, "/dest")});
  fake_.On("*", "/dest", {Reply::JSON(200, {{"ok", 1}})});
  json::Value body = {{"a", 1}};
  struct Case {
    std::string method;
    std::string path;
    std::string error;  // empty: followed with the same method and body
  };
  // Writes redirected by 301, 302 or 303 are refused. 307 and 308 are followed with the same
  // method and body, and a GET follows a 301.
  const Case cases[] = {
      // A write redirected by 301/302/303 would become a GET of another page answering 200:
      // reported as done although nothing says the write happened.
      {"POST", "/s301", R"(request failed: POST was redirected with status 301 to "/dest"; a redirected write is not followed)"},
      {"PATCH", "/s302", R"(request failed: PATCH was redirected with status 302 to "/dest"; a redirected write is not followed)"},
      {"DELETE", "/s303", R"(request failed: DELETE was redirected with status 303 to "dest"; a redirected write is not followed)"},
      {"POST", "/s307", ""},
      {"DELETE", "/s308", ""},
      {"GET", "/s301", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    fake_.ClearRequests();
    // Only POST and PATCH carry a body; DELETE and GET send none.
    const json::Value* sent = c.method == "POST" || c.method == "PATCH" ? &body : nullptr;
    std::string error;
    try {
      client_.DoRequest(c.method, c.path, {}, sent);
    } catch (const Error& e) {
      error = e.message();
    }
    EXPECT_EQ(error, c.error);
    auto seen = fake_.Requests();
    // A refused redirect means only the first request reached the server.
    ASSERT_EQ(seen.size(), c.error.empty() ? 2u : 1u);
    if (c.error.empty()) {
      EXPECT_EQ(seen[1].method, c.method);
      EXPECT_EQ(seen[1].target, "/dest");
      EXPECT_EQ(seen[1].body, sent != nullptr ? R"({"a":1})" : "");
    }
  }
}

TEST_F(ClientTest, AtMostTenRedirects) {
  fake_.On("GET", "/loop", {Reply::Redirect(302, "/loop")});
  // Ten followed redirects plus the original request make the eleven requests counted next.
  EXPECT_EQ(ErrorText([&] { client_.Get("/loop"); }), "request failed: stopped after 10 redirects");
  EXPECT_EQ(fake_.Requests().size(), 11u);
  fake_.On("GET", "/noloc", {Reply::Empty(302)});
  EXPECT_EQ(json::Compact(client_.Get("/noloc")), "null");  // a 3xx without Location is the reply
}

// A transport that answers from a script, for origins the fake server cannot be (https).
class ScriptedTransport : public Transport {
 public:
  // Records each request and answers with the scripted reply at the same position. replies_.at
  // throws std::out_of_range if more requests arrive than replies were given.
  explicit ScriptedTransport(std::vector<Response> replies) : replies_(std::move(replies)) {}
  Response Send(const Request& r) override {
    seen.push_back(r);
    return replies_.at(seen.size() - 1);
  }
  std::vector<Request> seen;

 private:
  std::vector<Response> replies_;
};

// Builds a reply with only a status and a Location header; the body is left empty.
Response RedirectTo(int status, std::string location) {
  Response r;
  r.status = status;
  r.headers = {{"Location", std::move(location)}};
  return r;
}

TEST(Redirects, RulesOnOriginsAndSchemes) {
  struct Case {
    const char* name;
    std::string start;
    std::string location;
    std::string error;     // empty: followed
    bool token_kept = true;
  };
  // Origins compare scheme, host case-insensitively and port, with an explicit default port
  // counted as equal. Any other origin, an http-to-https upgrade included, is followed without the
  // token. A downgrade to http and the ftp and file schemes are refused.
  const std::vector<Case> cases = {
      {"same origin", "https://api.example/a", "/b", ""},
      {"explicit default port", "https://api.example/a", "https://API.example:443/b", ""},
      {"other port", "https://api.example/a", "https://api.example:8443/b", "", false},
      {"other host", "https://api.example/a", "https://cdn.example/b", "", false},
      {"scheme-relative", "https://api.example/a", "//cdn.example/b", "", false},
      {"upgrade", "http://api.example/a", "https://api.example/b", "", false},
      {"downgrade", "https://api.example/a", "http://api.example/b", "refusing redirect from https to http (http://api.example)"},
      {"ftp", "https://api.example/a", "ftp://api.example/b", R"(unsupported protocol scheme "ftp")"},
      {"file", "http://api.example/a", "file:///etc/passwd", "following redirect: parse \"file:///etc/passwd\": missing host"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Response ok;
    ok.status = 200;
    auto t = std::make_shared<ScriptedTransport>(std::vector<Response>{RedirectTo(302, tc.location), ok});
    // HTTPClient is driven directly, so its errors lack the "request failed: " prefix that Client
    // adds.
    HTTPClient http{t, std::chrono::seconds(30)};
    Request r;
    r.url = tc.start;
    r.headers = {{"X-Api-Token", "tok"}};
    std::string error;
    try {
      http.Do(r);
    } catch (const Error& e) {
      error = e.message();
    }
    EXPECT_EQ(error, tc.error);
    if (tc.error.empty()) {
      ASSERT_EQ(t->seen.size(), 2u);
      EXPECT_EQ(GetHeader(t->seen[1].headers, "X-Api-Token").has_value(), tc.token_kept);
      // The follow-up request carries a positive timeout no longer than the 30-second budget.
      EXPECT_LE(t->seen[1].timeout.count(), 30000);
      EXPECT_GT(t->seen[1].timeout.count(), 0);
    } else {
      // A refused redirect sends nothing after the first request.
      EXPECT_EQ(t->seen.size(), 1u);
    }
  }
}

TEST(URLs, ParseAndResolve) {
  // ParseURL lowercases scheme and host and keeps the port as text. The target is path plus query,
  // without the fragment, and percent escapes stay as written.
  URL u = ParseURL("HTTP://Example.COM:8080/a/b%2Fc?x=1#frag");
  EXPECT_EQ(u.scheme, "http");
  EXPECT_EQ(u.host, "example.com");
  EXPECT_EQ(u.port, "8080");
  EXPECT_EQ(u.target, "/a/b%2Fc?x=1");
  EXPECT_EQ(ParseURL("https://[::1]/").host, "[::1]");
  // A missing path becomes "/" in front of the query.
  EXPECT_EQ(ParseURL("https://h?q").target, "/?q");
  // Rejected: empty input, a bare path, no scheme or no host, a port out of range or not numeric,
  // userinfo, and a raw space.
  for (std::string bad : {"", "/path", "h:80", "http://", "http://h:99999/", "http://h:x/", "http://u@h/", "http://h/a b"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseURL(bad), Error);
  }
  const URL base = ParseURL("https://h/a/b?q=1");
  // A relative path replaces the last segment of the base. "?z" replaces only the query, a
  // scheme-relative reference keeps https, a fragment is dropped, and an empty reference returns
  // the base.
  EXPECT_EQ(ResolveReference(base, "c").String(), "https://h/a/c");
  EXPECT_EQ(ResolveReference(base, "/c?d").String(), "https://h/c?d");
  EXPECT_EQ(ResolveReference(base, "?z").String(), "https://h/a/b?z");
  EXPECT_EQ(ResolveReference(base, "//o:1/p").String(), "https://o:1/p");
  EXPECT_EQ(ResolveReference(base, "http://o/p#f").String(), "http://o/p");
  EXPECT_EQ(ResolveReference(base, "").String(), "https://h/a/b?q=1");
  // Dot segments are removed from the merged path, never sent as they are.
  const URL deep = ParseURL("http://h:8/a/b/c/d");
  EXPECT_EQ(ResolveReference(deep, "../../x").String(), "http://h:8/a/x");
  EXPECT_EQ(ResolveReference(deep, "./e/../f?g=..").String(), "http://h:8/a/b/c/f?g=..");
  // Going up past the root stops at the root: five ".." from /a/b/c/d give /x. Dots in the query
  // are left as they are.
  EXPECT_EQ(ResolveReference(deep, "../../../../../x").String(), "http://h:8/x");
  EXPECT_EQ(ResolveReference(deep, "/p/./q/../r").String(), "http://h:8/p/r");
  // Malformed references throw instead of yielding a URL: a raw space, CR/LF, or an unclosed IPv6
  // bracket.
  for (std::string bad : {"http://h/a b", "a\r\nb", "http://[::1/"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ResolveReference(deep, bad), Error);
  }
}

}  // namespace
}  // namespace trovik::api
