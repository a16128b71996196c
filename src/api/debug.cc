// The --debug dump: every request and reply written to standard error, with the API token,
// the storage credentials and file bytes kept out of it.
#include <ostream>

#include "api/http.h"
#include "base/error.h"
#include "json/json.h"
#include "text/format.h"

namespace trovik::api {

namespace {

// Stands in for every hidden value: a non-empty token header, secret body parts and credential
// fields of a presign reply.
constexpr std::string_view kRedacted = "REDACTED";

std::string RenderHeaders(const Headers& headers) {
  std::string out;
  for (const Header& h : headers) out += h.name + ": " + h.value + "\r\n";
  return out;
}

std::string RenderBody(const Request& request) {
  // A plain body is shown whole; a request with neither a stream nor a body shows nothing after
  // the headers.
  if (!request.stream) return request.body.value_or("");
  std::string out;
  for (const BodyPart& p : request.stream->parts) {
    switch (p.kind) {
      case BodyPart::Kind::kText: out += p.text; break;
      // Secret parts are replaced as a whole, so not even their length shows.
      case BodyPart::Kind::kSecret: out += kRedacted; break;
      case BodyPart::Kind::kFile:
        // File bytes are never read for the dump; only the size recorded in the part appears.
        out += text::Sprintf("[%d bytes of file content omitted]", p.file_size);
        break;
    }
  }
  return out;
}

// The request line and headers as they go on the wire (libcurl adds Host and Content-Length).
std::string RenderRequest(const Request& request) {
  std::string target = request.url, host;
  // A URL that does not parse still gets a request line, with the whole URL as target and an empty
  // Host value.
  try {
    URL url = ParseURL(request.url);
    target = url.target;
    host = url.host + (url.port.empty() ? "" : ":" + url.port);
  } catch (const Error&) {
  }
  std::string out = request.method + " " + target + " HTTP/1.1\r\n";
  out += "Host: " + host + "\r\n";
  out += RenderHeaders(request.headers);
  // Same rule as CurlTransport::Send, so a POST, PUT or PATCH without a body shows the
  // "Content-Length: 0" it is actually sent with.
  const bool sends_body = request.HasBody() || request.method == "POST" ||
                          request.method == "PUT" || request.method == "PATCH";
  if (sends_body) out += text::Sprintf("Content-Length: %d\r\n", request.BodyLength());
  out += "\r\n";
  out += RenderBody(request);
  return out;
}

// A presign reply carries the storage form's credentials under "fields": masked like the
// token. Other replies are written exactly as received.
std::string MaskReplyBody(const Request& request, const std::string& body) {
  // Only presign replies are parsed. A reply that is not JSON, not an object, or has no "fields"
  // object is written unchanged.
  if (request.url.find("/uploaded_files/presigned") == std::string::npos) return body;
  try {
    json::Value reply = json::Parse(body);
    if (!reply.is_object()) return body;
    auto fields = reply.find("fields");
    if (fields == reply.end() || !fields->is_object()) return body;
    bool masked = false;
    for (auto& [name, value] : fields->items()) {
      // Each credential-named field is replaced in place, whatever its original value type.
      if (IsCredentialFieldName(name)) {
        value = std::string(kRedacted);
        masked = true;
      }
    }
    // Re-serialised only when something was masked, so an untouched reply keeps its received bytes
    // and layout.
    return masked ? json::Compact(reply) : body;
  } catch (const Error&) {
    return body;
  }
}

std::string RenderResponse(const Request& request, const Response& response) {
  std::string out = text::Sprintf("%s %d", response.proto, response.status);
  if (!response.reason.empty()) out += " " + response.reason;
  out += "\r\n" + RenderHeaders(response.headers) + "\r\n";
  out += MaskReplyBody(request, response.body);
  return out;
}

class DebugTransport : public Transport {
 public:
  DebugTransport(std::shared_ptr<Transport> base, std::ostream& w) : base_(std::move(base)), w_(w) {}

  Response Send(const Request& request) override {
    // The copy is what gets printed; the original request, token included, is what gets sent.
    Request shown = request;
    std::optional<std::string> token = GetHeader(shown.headers, "X-Api-Token");
    // An empty or absent token is left as it is, so the dump shows that none was set.
    if (token && !token->empty()) SetHeader(shown.headers, "X-Api-Token", std::string(kRedacted));
    w_ << "--- HTTP request ---\n" << RenderRequest(shown) << "\n\n";
    // Flushed before sending, so the request is already visible if the exchange then hangs.
    w_.flush();
    Response response;
    try {
      response = base_->Send(request);
    } catch (const Error& e) {
      w_ << "--- HTTP transport error ---\n" << e.message() << "\n\n";
      w_.flush();
      // The dump only records the failure; the same error goes on to the caller.
      throw;
    }
    // The request is passed along because whether the reply is masked depends on its URL.
    w_ << "--- HTTP response ---\n" << RenderResponse(request, response) << "\n\n";
    w_.flush();
    return response;
  }

 private:
  std::shared_ptr<Transport> base_;
  std::ostream& w_;
};

}  // namespace

std::shared_ptr<Transport> NewDebugTransport(std::shared_ptr<Transport> base, std::ostream& w) {
  return std::make_shared<DebugTransport>(std::move(base), w);
}

}  // namespace trovik::api
