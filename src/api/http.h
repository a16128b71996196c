// The HTTP layer under the API client: requests, replies, the replaceable transport and the
// client that follows redirects.
//
//   Transport     one exchange, no redirects (libcurl by default; tests and the debug dump wrap
//                 or replace it). Throws trovik::Error on a transport failure.
//   HTTPClient    a transport plus an overall time limit; Do() follows redirects itself, so the
//                 redirect rules are ours and not the library's: at most 10 hops, only http and
//                 https, never from https down to http, and the "X-Api-Token" header only while
//                 the scheme, host and port equal those of the first request. A write (any
//                 method but GET and HEAD) answered with 301, 302 or 303 fails rather than
//                 turning into a GET; 307 and 308 are followed with the same method and body.
//
// Every request stops once the work of the thread that sends it is cancelled (base/cancel.h):
// the MCP server installs each tool call's check on its worker, so a request made there,
// through any client, stops in whatever phase it is, and none is sent after the cancellation.
//
// libcurl is loaded with dlopen on the first exchange (never at start-up), so commands that make
// no request never pay for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancel.h"
#include "base/errno_text.h"
#include "base/error.h"
#include "text/ascii.h"

namespace trovik::api {

// ---- headers ------------------------------------------------------------------------------

struct Header {
  std::string name;
  std::string value;
};
// Header lines in the order they are sent or were received. Names compare case-insensitively.
using Headers = std::vector<Header>;

// ASCII case-insensitive equality, as header names compare.
inline bool EqualFold(std::string_view a, std::string_view b) {
  return text::EqualFoldAscii(a, b);
}

// The first value of a header, or nullopt.
std::optional<std::string> GetHeader(const Headers& headers, std::string_view name);
// Replaces every line of that name by one line with the value (appended when absent).
void SetHeader(Headers& headers, std::string_view name, std::string value);
// Removes every line of that name.
void DelHeader(Headers& headers, std::string_view name);

// The first byte of a header value that cannot be sent: a control character other than tab,
// or DEL (a line break would end the header and start another). nullopt when there is none.
std::optional<char> ForbiddenHeaderByte(std::string_view value);

// ---- streamed bodies ----------------------------------------------------------------------

// The text of an errno value as our messages write it: "no such file or directory".
using trovik::ErrnoText;

// Refuses a path that the system would read cut short: it stops at the first NUL byte, so
// "/srv/a.png\0.txt" would reach it as /srv/a.png, another file than the one named. Every path
// that comes from outside passes here before a system call sees it. Throws trovik::Error
// "<op> <path>: the path holds a NUL byte", the path in double quotes with the NUL as \x00.
void CheckSystemPath(std::string_view op, const std::string& path);

// An open regular file read by offset (pread), so a body can be sent again after a redirect
// and several readers never share a file position.
class ReadableFile {
 public:
  // Opens path for reading; refuses anything but a regular file (a FIFO would block, a device
  // would never end) and a path holding a NUL byte (CheckSystemPath). Throws trovik::Error
  // "open <path>: <reason>".
  static std::shared_ptr<ReadableFile> OpenRegular(const std::string& path);
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  int64_t size() const { return size_; }
  // Where the open file is, as the system tells it now (links resolved; it follows renames):
  // what a check on the file's place must look at, since a name can be re-pointed after it was
  // checked. Empty when the system cannot tell (no /proc, a deleted file).
  std::string OpenedPath() const;
  // Reads up to n bytes at offset; returns the count (0 at end of file). Throws on error.
  size_t ReadAt(int64_t offset, char* buf, size_t n) const;

 private:
  ReadableFile(int fd, int64_t size) : fd_(fd), size_(size) {}
  int fd_;
  int64_t size_;
};

// One piece of a streamed body: bytes in memory, or the first `file->size()` bytes of a file
// (the size is fixed when the body is built, so Content-Length is known before sending).
struct BodyPart {
  enum class Kind {
    kText,    // sent and dumped as is
    kSecret,  // sent as is, dumped as "REDACTED" (storage credentials of an upload form)
    kFile,    // streamed from disk; the dump shows a placeholder instead of the bytes
  };
  Kind kind = Kind::kText;
  std::string text;                          // kText, kSecret
  std::shared_ptr<const ReadableFile> file;  // kFile
  int64_t file_size = 0;                     // kFile: bytes to send

  int64_t Length() const { return kind == Kind::kFile ? file_size : int64_t(text.size()); }
};

// Whether a storage form field carries a credential (signature, credential, token, policy),
// which the debug dump masks.
bool IsCredentialFieldName(std::string_view name);

struct StreamBody {
  std::vector<BodyPart> parts;
  // Called with (bytes sent so far, Length()) while the body goes out; calls never overlap.
  std::function<void(int64_t sent, int64_t total)> on_progress;

  int64_t Length() const;
};

// ---- requests and replies -----------------------------------------------------------------

struct Request {
  std::string method = "GET";
  std::string url;  // absolute http or https URL, path already escaped; sent without normalising
  Headers headers;
  std::optional<std::string> body;           // in-memory body (JSON calls)
  std::shared_ptr<const StreamBody> stream;  // streamed body (uploads); takes precedence
  // Time limit of this one exchange (connect, send, read the whole reply); 0 means none.
  std::chrono::milliseconds timeout{0};
  // Reply bodies longer than this are not read further: the reply comes back with the first
  // max_body_bytes bytes and body_truncated set. 0 means no limit.
  size_t max_body_bytes = 0;
  bool HasBody() const { return stream != nullptr || body.has_value(); }
  int64_t BodyLength() const;
};

struct Response {
  int status = 0;
  std::string reason;             // "OK", may be empty
  std::string proto = "HTTP/1.1";  // protocol of the status line
  Headers headers;
  std::string body;  // the whole reply body (or its first Request::max_body_bytes)
  bool body_truncated = false;  // the body was longer than Request::max_body_bytes
};

// ---- transports ---------------------------------------------------------------------------

class Transport {
 public:
  virtual ~Transport() = default;
  // Performs one exchange. Throws trovik::Error with the library's text on failure, and
  // CancelledError when the thread's work was cancelled (base/cancel.h).
  virtual Response Send(const Request& request) = 0;
};

// The process-wide libcurl transport (thread-safe; libcurl is loaded on its first Send).
//
// Cancellation. The thread's cancel check (ThreadCancelCheck) is asked just before the transfer
// (after libcurl is loaded), once the connection is made and before the first byte goes out,
// before each chunk of the body, and about once a second while the exchange waits in any
// phase (resolving, connecting, the TLS handshake, a peer slow to take the body, a reply slow
// to come or to arrive whole). Once it answers true the exchange stops where it is: the
// connection is dropped, Send throws CancelledError ("request cancelled"), and the thread is
// free within about a second. A request stopped before its first byte left was never sent; one
// stopped later may have reached the other side, which nothing undoes, and its reply is not
// read. A host name lookup still running is not waited for (libcurl 7.87 and later, whose
// CURLOPT_QUICK_EXIT lets the lookup's thread end on its own): the system resolver may take a
// minute to give up on a silent name server. Older libraries wait for it, cancelled or out of
// time alike. With libcurl older than 7.80 (no pre-send callback) a request cancelled while its
// connection was being made can still go out if the connection completes before the next
// periodic check; it is then stopped while its reply is awaited.
// Every connection it makes speaks TLS 1.2 or newer, and trusts the certificate authorities of
// the files that SSL_CERT_FILE and SSL_CERT_DIR name, when set, instead of libcurl's own store.
// A URL or header value it cannot send as it is fails before anything goes out:
//   "invalid URL %q: it holds the character %q"           (control character, space, DEL)
//   "invalid header %q: control character or colon in it"
std::shared_ptr<Transport> DefaultTransport();

// Loads and initialises libcurl now, as the first exchange would: for a caller with a wait of
// its own to overlap it with (a thread of its own while --jq compiles). Safe from any thread at
// any time; sends nothing, writes nothing and never throws: a failure is left for the first
// exchange, which tries again and reports it.
void PreloadTransport() noexcept;

// A transport that writes every request and reply to w and forwards to base:
//   "--- HTTP request ---\n" <request as sent> "\n\n"
//   "--- HTTP response ---\n" <reply> "\n\n"   or   "--- HTTP transport error ---\n" <text> "\n\n"
// The "X-Api-Token" value shows as "REDACTED" (the real one is sent), secret body parts and the
// credential fields of a presign reply show as "REDACTED", file parts as a one-line placeholder.
std::shared_ptr<Transport> NewDebugTransport(std::shared_ptr<Transport> base, std::ostream& w);

// ---- URLs ---------------------------------------------------------------------------------

struct URL {
  std::string scheme;  // lower case
  std::string host;    // lower case; IPv6 literals keep their brackets
  std::string port;    // as written; empty when absent
  std::string target;  // path and query as written ("/" when empty); fragment dropped

  // The port, or the scheme's default ("80", "443").
  std::string EffectivePort() const;
  // scheme "://" host [":" port]
  std::string Origin() const;
  std::string String() const { return Origin() + target; }
};

// The first byte of a URL that cannot be sent as it is: a control character (a NUL would cut
// the URL short where libcurl takes it as a C string), a space or DEL. nullopt when none.
std::optional<char> ForbiddenURLByte(std::string_view url);

// Parses an absolute URL; throws trovik::Error on anything else (no scheme, no host, a bad
// port, white space or control characters).
URL ParseURL(std::string_view text);
// Resolves a Location header value against the URL it came from, as browsers do: relative
// paths merged and their "." and ".." segments removed ("../../x"), the fragment dropped.
// Done by libcurl's URL API (loaded on first use). Throws trovik::Error for a value that is not
// a URL reference.
URL ResolveReference(const URL& base, std::string_view reference);

// ---- the client ---------------------------------------------------------------------------

class HTTPClient {
 public:
  std::shared_ptr<Transport> transport;  // null means DefaultTransport()
  std::chrono::milliseconds timeout{0};  // overall limit across redirects; 0 means none

  // Sends the request and follows redirects (see the top of this file). Returns the final
  // reply, or a 3xx reply that has no Location. Throws trovik::Error on a transport failure,
  // a timeout or a refused redirect.
  Response Do(Request request) const;
};

inline constexpr int kMaxRedirects = 10;

}  // namespace trovik::api
