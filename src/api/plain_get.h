// One plain GET outside the content API's JSON conventions, shared by region detection, the
// doctor's checks, `config validate` and the self-update.
//
// It runs on the HTTP layer (http.h), so the layer's rules hold: http and https only, at most
// 10 redirects, never from https down to http, and the "X-Api-Token" header only while the
// origin is the first request's. On top of that it caps the reply body, so a hostile or broken
// server cannot fill memory.
//
//   api::HTTPClient client = api::NewPlainClient(std::chrono::seconds(15));
//   api::PlainReply reply = api::PlainGet(client, url, {{"X-Api-Token", key}}, 64 << 10);
//   int status = reply.status;                 // any status; the caller decides
//
//   std::string sums = api::FetchOK(client, url, 1 << 20, "checksums.txt");
//
// Failures (trovik::Error):
//   the layer's own text          transport failure, time-out, refused scheme or redirect
//   "HTTP 404 from <url>"         FetchOK: a final status other than 200
//   "checksums.txt is larger than the 1 MiB limit"
//                                 FetchOK: the body did not fit the cap
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "api/http.h"

namespace trovik::api {

// A client with the given overall time limit (per request, redirects included) and the default
// transport. Loads nothing yet.
HTTPClient NewPlainClient(std::chrono::milliseconds timeout);

struct PlainReply {
  int status = 0;
  std::string body;        // at most max_bytes bytes
  bool truncated = false;  // the body was longer and was cut at max_bytes
};

// One GET of url with exactly the given headers (the transport adds no Accept or user agent).
// max_bytes 0 means no cap; a longer body is cut there and flagged, never an error.
PlainReply PlainGet(const HTTPClient& client, std::string_view url, const Headers& headers = {},
                    size_t max_bytes = 0);

// PlainGet with the status rule of file downloads: only 200 passes ("HTTP %d from %s"), and a
// body longer than max_bytes fails "<what> is larger than the <size> limit".
std::string FetchOK(const HTTPClient& client, std::string_view url, size_t max_bytes,
                    std::string_view what);

// Whether url is https, or http to a loopback host (localhost, 127.0.0.0/8, [::1]). Secrets and
// downloaded code travel only over such URLs; plain http stays possible for local test servers.
bool IsHTTPSOrLoopback(std::string_view url);

}  // namespace trovik::api
