// The libcurl transport. libcurl is never linked: it is loaded with dlopen on the first
// exchange, with the function types taken from its header, because merely linking it costs
// every start-up (even --version) its whole dependency tree of TLS and Kerberos libraries.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#define CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_DEPRECATION  // CURLOPT_PROTOCOLS is the fallback for libcurl before 7.85
#include <curl/curl.h>

#include "api/http.h"
#include "base/dynamic_library.h"
#include "base/error.h"
#include "text/format.h"

namespace trovik::api {

namespace {

// The libcurl functions we call, named and typed as in curl.h.
#define TROVIK_CURL_FUNCTIONS(X)                                                         \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform)         \
  X(curl_easy_getinfo) X(curl_easy_cleanup) X(curl_easy_reset) X(curl_easy_strerror)     \
  X(curl_slist_append) X(curl_slist_free_all) X(curl_url) X(curl_url_cleanup)            \
  X(curl_url_set) X(curl_url_get) X(curl_free)

TROVIK_FUNCTION_TABLE(CurlAPI, TROVIK_CURL_FUNCTIONS);

const CurlAPI& Curl() {
  static CurlAPI api;
  static std::once_flag once;
  // A failed load throws out of call_once, so a later request tries again.
  std::call_once(once, [] {
    // Lazy binding: libcurl and the dozen libraries under it were not built for immediate
    // binding, and resolving every one of their functions up front costs more than the
    // request itself; only the few functions a request reaches are ever resolved.
    CurlAPI loaded = CurlAPI::Load("libcurl.so.4", RTLD_LAZY);
    if (!loaded.error.empty()) throw Error("loading libcurl: " + loaded.error);
    if (loaded.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw Error("loading libcurl: global initialisation failed");
    }
    api = loaded;  // the library stays loaded for the life of the process
  });
  return api;
}

// One easy handle per thread: reused between exchanges so its connection cache keeps
// connections alive (the upload's polling, a list walk), never shared between threads.
struct ThreadHandle {
  CURL* handle = nullptr;
  ~ThreadHandle() {
    if (handle != nullptr) Curl().curl_easy_cleanup(handle);
  }
};

// Feeds the request body to libcurl from memory and from disk, and stops the exchange once
// the request is cancelled.
struct BodyReader {
  const Request* request = nullptr;
  int64_t total = 0;
  int64_t sent = 0;
  size_t part = 0;
  int64_t offset = 0;  // within parts[part]
  std::string error;
  // The thread's cancel check (CancelScope); null when there is none.
  const std::function<bool()>* cancelled = nullptr;
  bool stopped = false;  // the request was cancelled, and the exchange stopped there

  // True once the request is cancelled (and from then on).
  bool Cancelled() {
    if (!stopped && cancelled != nullptr && (*cancelled)()) stopped = true;
    return stopped;
  }

  // Positions the reader at absolute offset pos.
  void SeekTo(int64_t pos) {
    sent = pos;
    part = 0;
    offset = pos;
    if (!request->stream) return;
    const auto& parts = request->stream->parts;
    while (part < parts.size() && offset >= parts[part].Length()) {
      offset -= parts[part].Length();
      ++part;
    }
  }

  size_t Read(char* buf, size_t n) {
    size_t done = 0;
    if (!request->stream) {
      const std::string& body = *request->body;
      done = std::min(n, body.size() - size_t(sent));
      std::copy_n(body.data() + sent, done, buf);
      sent += int64_t(done);
      return done;
    }
    const auto& parts = request->stream->parts;
    while (done < n && part < parts.size()) {
      const BodyPart& p = parts[part];
      int64_t left = p.Length() - offset;
      size_t want = size_t(std::min<int64_t>(left, int64_t(n - done)));
      size_t got = 0;
      if (p.kind == BodyPart::Kind::kFile) {
        got = p.file->ReadAt(offset, buf + done, want);
        // The length was announced before sending; a file that shrank since cannot be sent.
        if (got == 0 && want > 0) throw Error("file changed size while being uploaded");
      } else {
        std::copy_n(p.text.data() + offset, want, buf + done);
        got = want;
      }
      done += got;
      offset += int64_t(got);
      if (offset == p.Length()) {
        ++part;
        offset = 0;
      }
    }
    sent += int64_t(done);
    if (done > 0 && request->stream->on_progress) request->stream->on_progress(sent, total);
    return done;
  }
};

size_t ReadCallback(char* buf, size_t size, size_t count, void* data) {
  auto* reader = static_cast<BodyReader*>(data);
  // Before each chunk: a cancelled upload stops here, wherever it was.
  if (reader->Cancelled()) return CURL_READFUNC_ABORT;
  try {
    return reader->Read(buf, size * count);
  } catch (const std::exception& e) {
    reader->error = e.what();
    return CURL_READFUNC_ABORT;
  }
}

int SeekCallback(void* data, curl_off_t offset, int origin) {
  auto* reader = static_cast<BodyReader*>(data);
  if (origin != SEEK_SET || offset < 0 || offset > reader->total) return CURL_SEEKFUNC_FAIL;
  reader->SeekTo(offset);
  return CURL_SEEKFUNC_OK;
}

// Once the connection is made (after the TLS handshake), just before the request goes out.
int PrereqCallback(void* data, char*, char*, int, int) {
  return static_cast<BodyReader*>(data)->Cancelled() ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// Called often while data moves and about once a second while it does not, in every phase of
// the exchange: resolving the host, connecting, the TLS handshake, sending, waiting for the
// reply and reading it. A cancelled request stops here wherever it is, so its thread is free
// within a second even when the other side never accepts, never takes the body or never
// answers.
int ProgressCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<BodyReader*>(data)->Cancelled() ? 1 : 0;
}

// Collects the reply body, up to the request's limit.
struct BodySink {
  Response* response = nullptr;
  size_t limit = 0;  // 0: none
};

size_t WriteCallback(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<BodySink*>(out);
  std::string& body = sink->response->body;
  size_t n = size * count;
  try {
    if (sink->limit > 0 && n > sink->limit - body.size()) {
      // Keep what fits and stop the transfer; Send reports the cut instead of a failure.
      body.append(data, sink->limit - body.size());
      sink->response->body_truncated = true;
      return 0;
    }
    body.append(data, n);
  } catch (...) {
    return 0;  // makes the transfer fail instead of unwinding through C
  }
  return n;
}

// A long reply is received into one allocation of its announced length (within reason)
// instead of a chain of doublings that holds two copies at each step.
void ReserveBody(std::string& body, std::string_view length) {
  constexpr size_t kMaxReserve = size_t{64} << 20;
  size_t n = 0;
  const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), n);
  if (ec == std::errc() && end == length.data() + length.size()) body.reserve(std::min(n, kMaxReserve));
}

size_t HeaderCallback(char* data, size_t size, size_t count, void* out) {
  auto* response = static_cast<Response*>(out);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  try {
    if (line.substr(0, 5) == "HTTP/") {
      // A new status line (after "100 Continue") starts the reply's headers afresh.
      response->headers.clear();
      size_t sp = line.find(' ');
      response->proto = std::string(line.substr(0, sp));
      response->reason.clear();
      if (sp != std::string_view::npos) {
        std::string_view rest = line.substr(sp + 1);
        size_t sp2 = rest.find(' ');
        if (sp2 != std::string_view::npos) response->reason = std::string(rest.substr(sp2 + 1));
      }
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      if (EqualFold(line.substr(0, colon), "Content-Length")) ReserveBody(response->body, value);
      response->headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
  } catch (...) {
    return 0;
  }
  return size * count;
}

// The environment's no_proxy list plus the loopback names.
std::string NoProxyList() {
  const char* env = std::getenv("no_proxy");
  if (env == nullptr || *env == '\0') env = std::getenv("NO_PROXY");
  std::string list = env != nullptr ? env : "";
  if (list == "*") return list;
  if (!list.empty()) list += ",";
  return list + "localhost,127.0.0.1,::1";
}

class Slist {
 public:
  explicit Slist(const CurlAPI& api) : api_(api) {}
  ~Slist() {
    if (list_ != nullptr) api_.curl_slist_free_all(list_);
  }
  void Append(const std::string& line) {
    curl_slist* next = api_.curl_slist_append(list_, line.c_str());
    if (next == nullptr) throw Error("out of memory building headers");
    list_ = next;
  }
  curl_slist* get() const { return list_; }

 private:
  const CurlAPI& api_;
  curl_slist* list_ = nullptr;
};

class CurlTransport : public Transport {
 public:
  Response Send(const Request& request) override {
    // libcurl takes the URL and the header lines as C strings: a NUL would cut one short and
    // send something other than what was asked, a line break would start a line of its own.
    // Refused here, where every exchange is set up, before anything is sent.
    if (const std::optional<char> c = ForbiddenURLByte(request.url)) {
      throw Error(text::Sprintf("invalid URL %q: it holds the character %q", request.url,
                                std::string(1, *c)));
    }
    const CurlAPI& api = Curl();
    thread_local ThreadHandle th;
    if (th.handle == nullptr) {
      th.handle = api.curl_easy_init();
      if (th.handle == nullptr) throw Error("curl_easy_init failed");
    } else {
      api.curl_easy_reset(th.handle);
    }
    CURL* h = th.handle;
    const auto check = [&](CURLcode rc) {
      if (rc != CURLE_OK) {
        throw Error(std::string("setting up request: ") + api.curl_easy_strerror(rc));
      }
    };
    auto set = [&](CURLoption opt, auto value) { check(api.curl_easy_setopt(h, opt, value)); };

    char errbuf[CURL_ERROR_SIZE] = {0};
    set(CURLOPT_ERRORBUFFER, static_cast<char*>(errbuf));
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PATH_AS_IS, 1L);  // each escaped ID is one segment; never fold "/../"
    set(CURLOPT_NOSIGNAL, 1L);
    // A transfer that ends while its host name is still being looked up (cancelled, or out of
    // time) does not wait for the lookup's thread, which the system resolver can keep for a
    // minute when a name server never answers: the thread is left to end on its own. libcurl
    // before 7.87 does not know the option and waits (see DefaultTransport in http.h).
    if (const CURLcode rc = api.curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
        rc != CURLE_UNKNOWN_OPTION) {
      check(rc);
    }
    set(CURLOPT_FOLLOWLOCATION, 0L);  // HTTPClient follows redirects under our own rules
    // When a kept-alive connection turns out closed, libcurl sends the request again on a new
    // one; the server may well have acted on the first copy. A write therefore always gets a
    // connection of its own, where a failure is reported instead of repeated.
    if (request.method != "GET" && request.method != "HEAD") set(CURLOPT_FRESH_CONNECT, 1L);
    if (api.curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_UNKNOWN_OPTION) {
      set(CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));  // libcurl before 7.85
    }
    // A private certificate authority (a company proxy that inspects TLS, a privately signed
    // staging server) is trusted through the variables OpenSSL itself reads: a bundle file, a
    // folder of hashed certificates. Unset or empty, libcurl's own store stays. Read on the
    // first transfer, never at start-up.
    const auto env = [](const char* name) -> std::string {
      const char* value = std::getenv(name);
      return value != nullptr ? value : "";
    };
    static const std::string ca_file = env("SSL_CERT_FILE");
    static const std::string ca_dir = env("SSL_CERT_DIR");
    if (!ca_file.empty()) set(CURLOPT_CAINFO, ca_file.c_str());
    if (!ca_dir.empty()) set(CURLOPT_CAPATH, ca_dir.c_str());
    // TLS 1.0 and 1.1 are refused whatever the system's OpenSSL would still allow: the API key
    // must never travel over them.
    set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // The same for the connection to an https proxy, where the library can speak to one at all
    // (without that support there is no proxy TLS to set up, and these are refused).
    api.curl_easy_setopt(h, CURLOPT_PROXY_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!ca_file.empty()) api.curl_easy_setopt(h, CURLOPT_PROXY_CAINFO, ca_file.c_str());
    if (!ca_dir.empty()) api.curl_easy_setopt(h, CURLOPT_PROXY_CAPATH, ca_dir.c_str());
    if (request.timeout.count() > 0) set(CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    // Proxies from the environment apply, but never to loopback addresses.
    static const std::string no_proxy = NoProxyList();
    set(CURLOPT_NOPROXY, no_proxy.c_str());

    Slist headers(api);
    bool has_accept = false, has_content_type = false;
    for (const Header& hdr : request.headers) {
      // Never let a value end its header line and start another.
      if (ForbiddenHeaderByte(hdr.name) || ForbiddenHeaderByte(hdr.value) ||
          hdr.name.find(':') != std::string::npos) {
        throw Error(text::Sprintf("invalid header %q: control character or colon in it", hdr.name));
      }
      // "Name;" is libcurl's way to send a header with an empty value (an empty API key).
      headers.Append(hdr.value.empty() ? hdr.name + ";" : hdr.name + ": " + hdr.value);
      has_accept |= EqualFold(hdr.name, "Accept");
      has_content_type |= EqualFold(hdr.name, "Content-Type");
    }
    // Headers libcurl would add on its own that we do not want on the wire.
    if (!has_accept) headers.Append("Accept:");
    headers.Append("Expect:");

    BodyReader reader;
    reader.request = &request;
    // The check of the work this thread serves (valid for the whole exchange: a CancelScope
    // ends on its own thread, after Send has returned).
    const std::function<bool()>& cancelled = ThreadCancelCheck();
    if (cancelled) {
      reader.cancelled = &cancelled;
      set(CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
      set(CURLOPT_XFERINFODATA, static_cast<void*>(&reader));
      set(CURLOPT_NOPROGRESS, 0L);
      // libcurl before 7.80 has no such callback (DefaultTransport in http.h says what then
      // holds).
      api.curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &PrereqCallback);
      api.curl_easy_setopt(h, CURLOPT_PREREQDATA, static_cast<void*>(&reader));
    }
    const bool sends_body = request.HasBody() || request.method == "POST" ||
                            request.method == "PUT" || request.method == "PATCH";
    static const std::string kEmpty;
    Request empty_body_request;
    if (sends_body) {
      if (!request.HasBody()) {
        // POST/PATCH without a body still announces "Content-Length: 0".
        empty_body_request.body = kEmpty;
        reader.request = &empty_body_request;
      }
      if (!has_content_type) headers.Append("Content-Type:");
      reader.total = reader.request->BodyLength();
      set(CURLOPT_POST, 1L);
      set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(reader.total));
      set(CURLOPT_READFUNCTION, &ReadCallback);
      set(CURLOPT_READDATA, static_cast<void*>(&reader));
      set(CURLOPT_SEEKFUNCTION, &SeekCallback);
      set(CURLOPT_SEEKDATA, static_cast<void*>(&reader));
      if (request.method != "POST") set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "HEAD") {
      set(CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET") {
      set(CURLOPT_HTTPGET, 1L);
    } else {
      set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    set(CURLOPT_HTTPHEADER, headers.get());

    Response response;
    BodySink sink{.response = &response, .limit = request.max_body_bytes};
    set(CURLOPT_WRITEFUNCTION, &WriteCallback);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    set(CURLOPT_HEADERFUNCTION, &HeaderCallback);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&response));

    // The last look before the transfer: loading libcurl and setting up took time, in which
    // the request may have been cancelled (the connection is looked at again once made).
    CURLcode rc = reader.Cancelled() ? CURLE_ABORTED_BY_CALLBACK : api.curl_easy_perform(h);
    // Nothing of this request may outlive the call in the reused handle.
    api.curl_easy_setopt(h, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    api.curl_easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    if (reader.stopped) throw CancelledError();
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && response.body_truncated)) {
      if (!reader.error.empty()) throw Error(reader.error);
      std::string message =
          errbuf[0] != '\0' ? std::string(errbuf) : std::string(api.curl_easy_strerror(rc));
      if (rc == CURLE_SSL_CACERT_BADFILE && !ca_file.empty()) message += " (named by SSL_CERT_FILE)";
      throw Error(message);
    }
    long status = 0;
    api.curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    return response;
  }
};

// A URL handle of libcurl's URL API, freed on every path.
class CurlURL {
 public:
  explicit CurlURL(const CurlAPI& api) : api_(api), handle_(api.curl_url()) {
    if (handle_ == nullptr) throw Error("out of memory parsing a URL");
  }
  ~CurlURL() { api_.curl_url_cleanup(handle_); }
  CurlURL(const CurlURL&) = delete;
  CurlURL& operator=(const CurlURL&) = delete;

  // Sets the whole URL; a relative one is resolved against the URL already set.
  bool Set(const std::string& url, unsigned flags) {
    return api_.curl_url_set(handle_, CURLUPART_URL, url.c_str(), flags) == CURLUE_OK;
  }
  std::string Get() const {
    char* text = nullptr;
    if (api_.curl_url_get(handle_, CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) {
      throw Error("invalid URL");
    }
    std::string out(text);
    api_.curl_free(text);
    return out;
  }

 private:
  const CurlAPI& api_;
  CURLU* handle_;
};

}  // namespace

URL ResolveReference(const URL& base, std::string_view reference) {
  reference = reference.substr(0, reference.find('#'));
  if (reference.empty()) return base;
  if (ForbiddenURLByte(reference)) throw Error(text::Sprintf("parse %q: invalid character in URL", reference));
  CurlURL url(Curl());
  // The base is taken as it was sent; the merged path then has its dot segments removed.
  if (!url.Set(base.String(), CURLU_PATH_AS_IS)) {
    throw Error(text::Sprintf("parse %q: invalid URL", base.String()));
  }
  if (!url.Set(std::string(reference), 0)) {
    throw Error(text::Sprintf("parse %q: invalid URL", reference));
  }
  return ParseURL(url.Get());
}

void PreloadTransport() noexcept {
  try {
    Curl();
  } catch (...) {
  }
}

std::shared_ptr<Transport> DefaultTransport() {
  static const std::shared_ptr<Transport> transport = std::make_shared<CurlTransport>();
  return transport;
}

}  // namespace trovik::api
