/*
 * Provides the helpers under the API client: case-insensitive header lists, byte checks for header
 * values and URLs, files read by offset for streamed bodies, an absolute-URL parser, and the
 * redirect loop of HTTPClient::Do. Do parses the first URL, then on each pass sets the time left
 * on the request, sends one exchange through the transport and either returns the reply or
 * resolves its Location into the next URL. Before the next pass it applies the scheme, downgrade,
 * token and write rules. The first URL, the current URL and a token_dropped flag carry state from
 * one hop to the next.
 */
#include "api/http.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "base/error.h"
#include "text/ascii.h"
#include "text/format.h"

namespace trovik::api {

namespace {

// A 300 or 304 is not in this set, so Do returns it as the final reply.
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool SameOrigin(const URL& a, const URL& b) {
  return a.scheme == b.scheme && a.host == b.host && a.EffectivePort() == b.EffectivePort();
}

// Checked on the first URL and again on every hop, so a Location pointing to an ftp URL fails
// here.
void CheckScheme(const URL& url) {
  if (url.scheme != "http" && url.scheme != "https") {
    throw Error(text::Sprintf("unsupported protocol scheme %q", url.scheme));
  }
}

}  // namespace

// ---- headers ------------------------------------------------------------------------------

std::optional<std::string> GetHeader(const Headers& headers, std::string_view name) {
  // Lines are searched in order and the first match wins; "location" finds "Location".
  for (const Header& h : headers) {
    if (EqualFold(h.name, name)) return h.value;
  }
  return std::nullopt;
}

// The first matching line keeps its place in the order; only its value changes.
void SetHeader(Headers& headers, std::string_view name, std::string value) {
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (EqualFold(it->name, name)) {
      it->value = std::move(value);
      // Drop any further lines of the same name.
      for (auto jt = it + 1; jt != headers.end();) {
        // erase returns the element after the removed one, so back-to-back duplicates are all
        // removed.
        jt = EqualFold(jt->name, name) ? headers.erase(jt) : jt + 1;
      }
      return;
    }
  }
  headers.push_back({std::string(name), std::move(value)});
}

void DelHeader(Headers& headers, std::string_view name) {
  std::erase_if(headers, [&](const Header& h) { return EqualFold(h.name, name); });
}

std::optional<char> ForbiddenHeaderByte(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab is the only control byte allowed; CR, LF and NUL all stop here, and the byte itself is
    // returned for the message.
    if ((byte < 0x20 && c != '\t') || byte == 0x7f) return c;
  }
  return std::nullopt;
}

// ---- files and bodies ---------------------------------------------------------------------

void CheckSystemPath(std::string_view op, const std::string& path) {
  // A std::string can hold a NUL, and c_str() would end the path there for the system.
  if (path.find('\0') == std::string::npos) return;
  throw Error(text::Sprintf("%s %q: the path holds a NUL byte", op, path));
}

std::shared_ptr<ReadableFile> ReadableFile::OpenRegular(const std::string& path) {
  CheckSystemPath("open", path);
  // O_NONBLOCK so that opening a FIFO does not hang before we can refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Error("open " + path + ": " + ErrnoText(errno));
  // fstat runs on the descriptor, not the name, so the type check applies to the very file that
  // was opened.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is saved first because close may overwrite it.
    int err = errno;
    ::close(fd);
    throw Error("stat " + path + ": " + ErrnoText(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Error("open " + path + ": not a regular file");
  }
  // The O_NONBLOCK flag is cleared only after the regular-file check, so later reads block
  // normally. If F_GETFL fails, the flag stays set.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The size is taken once at open and becomes the byte count a body part sends. The constructor
  // is private, so new is used here.
  return std::shared_ptr<ReadableFile>(new ReadableFile(fd, int64_t(st.st_size)));
}

ReadableFile::~ReadableFile() { ::close(fd_); }

// readlink does not NUL-terminate. A result that fills the whole 4096-byte buffer may have been
// cut short, so it yields "".
std::string ReadableFile::OpenedPath() const {
  const std::string link = "/proc/self/fd/" + std::to_string(fd_);
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n <= 0 || size_t(n) >= target.size()) return "";
  target.resize(size_t(n));
  // A file removed while open reads "<path> (deleted)": no place to vouch for.
  if (target.empty() || target[0] != '/' || target.ends_with(" (deleted)")) return "";
  return target;
}

size_t ReadableFile::ReadAt(int64_t offset, char* buf, size_t n) const {
  for (;;) {
    // pread leaves the descriptor's offset alone, and EINTR retries the same read.
    ssize_t got = ::pread(fd_, buf, n, off_t(offset));
    // A short count is returned as it is; the caller loops until it has n bytes or gets 0.
    if (got >= 0) return size_t(got);
    if (errno != EINTR) throw Error("read: " + ErrnoText(errno));
  }
}

int64_t StreamBody::Length() const {
  int64_t total = 0;
  // File parts count their file_size as fixed when the body was built, not the file's current
  // length.
  for (const BodyPart& p : parts) total += p.Length();
  return total;
}

int64_t Request::BodyLength() const {
  // A stream wins even when body is also set, which matches HasBody and the sending order.
  if (stream) return stream->Length();
  return body ? int64_t(body->size()) : 0;
}

bool IsCredentialFieldName(std::string_view name) {
  // Substring match with case ignored: "Upload-Token" and "x-signature" both count.
  std::string lower = text::AsciiLower(name);
  for (std::string_view word : {"signature", "credential", "token", "policy"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// ---- URLs ---------------------------------------------------------------------------------

std::string URL::EffectivePort() const {
  // An explicit port is returned as written, e.g. "8080"; an unknown scheme without a port gives
  // "".
  if (!port.empty()) return port;
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  return "";
}

std::string URL::Origin() const {
  return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

std::optional<char> ForbiddenURLByte(std::string_view url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Space and every byte below it count; bytes from 0x80 up pass, so UTF-8 text is allowed.
    if (byte <= 0x20 || byte == 0x7f) return c;
  }
  return std::nullopt;
}

URL ParseURL(std::string_view text) {
  // The lambda is declared to return URL only so that "return fail(...)" type-checks; it always
  // throws.
  auto fail = [&](std::string_view why) -> URL {
    throw Error(text::Sprintf("parse %q: %s", text, why));
  };
  if (ForbiddenURLByte(text)) return fail("invalid character in URL");
  size_t colon = text.find(':');
  // A colon at position 0 means an empty scheme.
  if (colon == std::string_view::npos || colon == 0) return fail("missing protocol scheme");
  std::string_view scheme = text.substr(0, colon);
  for (size_t i = 0; i < scheme.size(); ++i) {
    char c = scheme[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return fail("missing protocol scheme");
  }
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return fail("missing host");
  rest.remove_prefix(2);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  if (authority.find('@') != std::string_view::npos) return fail("user info is not supported");

  URL url;
  url.scheme = text::AsciiLower(scheme);
  std::string_view host = authority, port;
  // An IPv6 literal keeps its brackets: "[::1]:8080" gives host "[::1]" and port "8080". Anything
  // after ']' other than ':' is refused.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("missing ']' in host");
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return fail("invalid port");
      port = after.substr(1);
    }
  } else if (size_t c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  if (host.empty()) return fail("missing host");
  // Rejecting more than five digits first keeps stoi within int range; "99999" passes the digit
  // check but fails the 65535 limit.
  if (port.size() > 5) return fail("invalid port");
  for (char c : port) {
    if (c < '0' || c > '9') return fail("invalid port");
  }
  if (!port.empty() && std::stoi(std::string(port)) > 65535) return fail("invalid port");
  url.host = text::AsciiLower(host);
  url.port = std::string(port);
  // The fragment is dropped. An empty target becomes "/" and "?q" becomes "/?q".
  std::string_view target = tail.substr(0, tail.find('#'));
  if (target.empty() || target[0] == '?') {
    url.target = "/" + std::string(target);
  } else {
    url.target = std::string(target);
  }
  return url;
}

// ---- the client ---------------------------------------------------------------------------

Response HTTPClient::Do(Request request) const {
  using Clock = std::chrono::steady_clock;
  const std::shared_ptr<Transport> t = transport ? transport : DefaultTransport();
  // One deadline covers every hop, not each exchange.
  const auto deadline = timeout.count() > 0 ? Clock::now() + timeout : Clock::time_point::max();

  const URL first = ParseURL(request.url);
  CheckScheme(first);
  URL current = first;
  bool token_dropped = false;

  for (int redirects = 0;; ++redirects) {
    // Each exchange gets only the time left: with a 30 s limit and a first hop that took 12 s, the
    // second hop may use about 18 s. With no limit, the caller's request.timeout stays as it was.
    if (timeout.count() > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        throw Error(text::Sprintf("timeout: no complete reply within %ds",
                                  int(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())));
      }
      request.timeout = left;
    }
    Response response = t->Send(request);
    if (!IsRedirect(response.status)) return response;
    std::optional<std::string> location = GetHeader(response.headers, "Location");
    if (!location) return response;
    // redirects counts hops already followed, so ten hops go through and the eleventh redirect
    // reply throws.
    if (redirects == kMaxRedirects) {
      throw Error(text::Sprintf("stopped after %d redirects", kMaxRedirects));
    }
    URL next;
    try {
      // Resolved against the current hop, not the first, so relative Locations chain correctly.
      next = ResolveReference(current, *location);
    } catch (const Error& e) {
      throw Error("following redirect", e);
    }
    CheckScheme(next);
    // The downgrade check looks at the hop being left, so https→https→http also fails at its last
    // step.
    if (current.scheme == "https" && next.scheme == "http") {
      throw Error(text::Sprintf("refusing redirect from https to http (%s)", next.Origin()));
    }
    // The token belongs to the first origin only; once a hop leaves it, the rest of the chain
    // (which that other origin controls) never gets it back.
    if (!token_dropped && !SameOrigin(first, next)) {
      // Compared with the first URL, so coming back to the first origin later does not restore the
      // token.
      token_dropped = true;
      DelHeader(request.headers, "X-Api-Token");
    }
    // These three would be followed as a GET. For a write that turns "the server redirected
    // it" into a success reply from some other page, so the write fails instead (307 and 308
    // repeat the method and body, and are followed).
    if ((response.status == 301 || response.status == 302 || response.status == 303) &&
        request.method != "GET" && request.method != "HEAD") {
      throw Error(text::Sprintf("%s was redirected with status %d to %q; a redirected write is "
                                "not followed",
                                request.method, response.status, *location));
    }
    // The URL is updated only after every check passes. It is rebuilt from its parsed form, so
    // later hops send a lower-cased scheme and host; method, headers and body carry over.
    current = next;
    request.url = current.String();
  }
}

}  // namespace trovik::api
