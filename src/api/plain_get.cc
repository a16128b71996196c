/*
 * Makes plain GET requests outside the platform client. It provides a client with only a timeout
 * set, a single capped GET, a fetch that demands status 200 and a whole body, and a test that a
 * URL is HTTPS or local. FetchOK builds on PlainGet, which builds on HTTPClient::Do. A body over
 * the cap is cut and flagged, so callers can refuse partial data.
 */
#include "api/plain_get.h"

#include <utility>

#include "base/error.h"
#include "text/format.h"

namespace trovik::api {

HTTPClient NewPlainClient(std::chrono::milliseconds timeout) {
  HTTPClient client;
  client.timeout = timeout;
  return client;
}

PlainReply PlainGet(const HTTPClient& client, std::string_view url, const Headers& headers,
                    size_t max_bytes) {
  Request request;
  request.method = "GET";
  request.url = std::string(url);
  request.headers = headers;
  // A max_bytes of 0 also skips the local cut below.
  request.max_body_bytes = max_bytes;
  Response response = client.Do(std::move(request));

  PlainReply reply{.status = response.status, .body = std::move(response.body),
                   .truncated = response.body_truncated};
  // A transport that does not know the cap (a test double) is held to it here.
  if (max_bytes > 0 && reply.body.size() > max_bytes) {
    // For example, with a cap of 1000 and a 1500-byte body, 1000 bytes are kept and truncated
    // becomes true.
    reply.body.resize(max_bytes);
    reply.truncated = true;
  }
  return reply;
}

std::string FetchOK(const HTTPClient& client, std::string_view url, size_t max_bytes,
                    std::string_view what) {
  PlainReply reply = PlainGet(client, url, {}, max_bytes);
  // Any status other than 200 fails, including other 2xx codes such as 204.
  if (reply.status != 200) throw Error(text::Sprintf("HTTP %d from %s", reply.status, url));
  if (reply.truncated) {
    // A truncated body is always an error here, so FetchOK never returns partial content.
    throw Error(text::Sprintf("%s is larger than the %s limit", what, text::FormatByteLimit(max_bytes)));
  }
  return std::move(reply.body);
}

bool IsHTTPSOrLoopback(std::string_view url) {
  URL parsed;
  try {
    parsed = ParseURL(url);
  } catch (const Error&) {
    // A URL that does not parse gives false instead of propagating the error.
    return false;
  }
  if (parsed.scheme == "https") return true;
  if (parsed.scheme != "http") return false;
  const std::string& host = parsed.host;
  // Only these exact host spellings pass; numeric loopback addresses are handled below.
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as a dotted quad.
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

}  // namespace trovik::api
