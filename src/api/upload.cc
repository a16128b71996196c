/*
 * Uploads a local file in three stages: the API presigns a storage form, the form and the file's
 * bytes are posted straight to storage, then the stored object is enqueued and its processing job
 * polled until it completes, fails or runs out of time. The result is the job's uploaded_file
 * object. The presign reply supplies both the form's URL and its fields, and its "key" field later
 * names the stored object to the enqueue call. Progress, status messages, time and sleeping come
 * in through optional callbacks, so tests can drive the poll loop without waiting.
 */
#include "api/upload.h"

#include <map>
#include <random>
#include <stdexcept>

#include "api/endpoint.h"
#include "api/errors.h"
#include "base/error.h"
#include "base/hex_digits.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::api {

namespace {

// Wide enough for the progress product of two 64-bit sizes.
__extension__ typedef __int128 Int128;

struct PresignResponse {
  std::string url;
  // A std::map, so the form's fields are written in sorted name order, not in reply order.
  std::map<std::string, std::string> fields;
};

struct ProcessStatusResponse {
  std::string status;
  int64_t pct_complete = 0;
  std::string message;
  json::Value uploaded_file;  // null when absent
};

Error ParsingResponse(const std::string& why) { return Error("parsing response", Error(why)); }

// Missing and null both read as an empty text; any other non-text value fails the whole reply.
std::string TextField(const json::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return "";
  if (!it->is_string()) throw ParsingResponse(text::Sprintf("json: %q is not a text", key));
  return it->get<std::string>();
}

PresignResponse DecodePresign(const json::Value& reply) {
  PresignResponse out;
  if (reply.is_null()) return out;
  out.url = TextField(reply, "url");
  auto fields = reply.find("fields");
  if (fields != reply.end() && !fields->is_null()) {
    if (!fields->is_object()) throw ParsingResponse("json: \"fields\" is not an object");
    for (const auto& [name, value] : fields->items()) {
      if (!value.is_string()) throw ParsingResponse(text::Sprintf("json: field %q is not a text", name));
      out.fields[name] = value.get<std::string>();
    }
  }
  return out;
}

ProcessStatusResponse DecodeStatus(const json::Value& reply) {
  ProcessStatusResponse out;
  if (reply.is_null()) return out;
  out.status = TextField(reply, "status");
  out.message = TextField(reply, "message");
  if (auto pct = reply.find("pct_complete"); pct != reply.end() && !pct->is_null()) {
    std::optional<int64_t> v = json::ToInt64(*pct);
    // Any value json::ToInt64 refuses fails the whole reply rather than leaving the percentage at
    // 0.
    if (!v) throw ParsingResponse("json: \"pct_complete\" is not an integer");
    out.pct_complete = *v;
  }
  if (auto file = reply.find("uploaded_file"); file != reply.end() && !file->is_null()) {
    if (!file->is_object()) throw ParsingResponse("json: \"uploaded_file\" is not an object");
    out.uploaded_file = *file;
  }
  return out;
}

// Exact matches only; a status that is neither one of these nor "complete" keeps the poll loop
// going.
bool IsFailureStatus(std::string_view status) {
  for (std::string_view s : {"error", "failed", "interrupted", "transcoder_error", "transcoder_canceled",
                             "transcoder_invalid_file"}) {
    if (status == s) return true;
  }
  return false;
}

// The last element of a path, as the file name the platform stores.
std::string BaseName(std::string_view path) {
  // Examples: "" gives ".", "///" strips to "/" and stays "/", "a/b/" strips to "a/b" and gives
  // "b", and "notes.txt" has no slash and is returned whole.
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string RandomBoundary() {
  std::random_device rd;
  std::string out;
  // 30 random bytes in hex; the cast keeps only the low 8 bits of each rd() result.
  for (int i = 0; i < 30; ++i) {
    AppendHexByte(out, static_cast<unsigned char>(rd()));
  }
  return out;
}

void AddText(StreamBody& body, std::string text, BodyPart::Kind kind = BodyPart::Kind::kText) {
  BodyPart part;
  part.kind = kind;
  part.text = std::move(text);
  body.parts.push_back(std::move(part));
}

// The form: one part per presign field, then the file part. Only the file's bytes stay on
// disk; they are read while the request is sent.
std::shared_ptr<StreamBody> BuildForm(const PresignResponse& presign, const std::string& filename,
                                      const std::shared_ptr<const ReadableFile>& file,
                                      const std::string& boundary) {
  auto body = std::make_shared<StreamBody>();
  for (const auto& [name, value] : presign.fields) {
    AddText(*body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + EscapeMultipartName(name) +
                       "\"\r\n\r\n");
    // Values of fields whose names IsCredentialFieldName accepts become kSecret parts; names,
    // separators and other values stay kText.
    AddText(*body, value, IsCredentialFieldName(name) ? BodyPart::Kind::kSecret : BodyPart::Kind::kText);
    AddText(*body, "\r\n");
  }
  AddText(*body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                     EscapeMultipartName(filename) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
  BodyPart content;
  content.kind = BodyPart::Kind::kFile;
  content.file = file;
  // The size is read once here and carried in the part, so the form's Length, and with it the
  // request length, is fixed before sending.
  content.file_size = file->size();
  body->parts.push_back(std::move(content));
  // The leading CRLF ends the file's bytes before the closing boundary.
  AddText(*body, "\r\n--" + boundary + "--\r\n");
  return body;
}

}  // namespace

// Example: a"b\c becomes a\"b\\c, and CR and LF become %0D and %0A, so a name cannot end the
// header line.
std::string EscapeMultipartName(std::string_view name) {
  std::string out;
  for (char c : name) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      default: out += c;
    }
  }
  return out;
}

std::string S3ErrorSnippet(std::string_view body) {
  // Collapse first, then cut (the API error text does it the other way round).
  std::string snippet = CollapseWhiteSpace(body);
  // Cut by bytes after collapsing: a collapsed text of 300 bytes keeps its first 240 plus an
  // ellipsis; an empty body gives an empty snippet.
  if (snippet.size() > 240) snippet = snippet.substr(0, 240) + "…";
  return snippet;
}

std::optional<int64_t> UploadedFileID(const json::Value& uploaded_file) {
  if (!uploaded_file.is_object()) return std::nullopt;
  auto id = uploaded_file.find("id");
  if (id == uploaded_file.end()) return std::nullopt;
  // {"id": 42} gives 42 and {"id": "42"} is parsed to 42; a bool, null, array or missing id gives
  // nullopt.
  if (id->is_number()) return json::TruncateToInt64(*id);
  if (id->is_string()) return text::ParseInt64(id->get<std::string>());
  return std::nullopt;
}

namespace {

using FileOpener = std::function<std::shared_ptr<const ReadableFile>()>;

json::Value Upload(const Client& client, const std::string& path, const FileOpener& open_file,
                   const UploadProgressFunc& progress, const UploadStatusFunc& status,
                   const UploadClock& clock) {
  // Without injected functions, time comes from the steady clock and waits go through
  // SleepUnlessCancelled.
  auto now = clock.now ? clock.now : [] { return std::chrono::steady_clock::now(); };
  auto sleep = clock.sleep ? clock.sleep : SleepUnlessCancelled;

  // 1. Presign (before the file is opened).
  const std::string filename = BaseName(path);
  PresignResponse presign;
  try {
    json::Value body = json::Value::object();
    body["filename"] = filename;
    presign = DecodePresign(ExpectObject(client.Post("/api/public/uploaded_files/presigned", &body)));
  } catch (const Error& e) {
    // The wrapper names the stage, so the caller's message tells presign failures apart from
    // storage, enqueue and polling failures.
    throw Error("presign", e);
  }

  // 2. The file: regular files only, size fixed now so Content-Length is known.
  const std::shared_ptr<const ReadableFile> file = open_file();

  // 3-5. The form and its request.
  const std::string boundary = RandomBoundary();
  std::shared_ptr<StreamBody> form = BuildForm(presign, filename, file, boundary);
  const int64_t form_length = form->Length();
  const int64_t file_size = file->size();
  if (progress) {
    // Form bytes scaled to file bytes; 128-bit so that size times size cannot overflow.
    form->on_progress = [progress, form_length, file_size](int64_t sent, int64_t) {
      // Example: form_length 1,000,200 and file_size 1,000,000 with 500,100 form bytes sent
      // reports 500,000; multiplying before dividing keeps small steps from rounding to zero.
      progress(int64_t(Int128(sent) * file_size / form_length), file_size);
    };
  }
  Request request;
  request.method = "POST";
  try {
    // An unparsable URL and a scheme other than http or https both end up wrapped as "creating
    // upload request" before any byte is sent.
    URL url = ParseURL(presign.url);
    if (url.scheme != "http" && url.scheme != "https") {
      throw Error(text::Sprintf("unsupported protocol scheme %q", url.scheme));
    }
  } catch (const Error& e) {
    throw Error("creating upload request", e);
  }
  request.url = presign.url;
  request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
  request.stream = form;

  // 6-7. Straight to storage, never with the API token; through the client's transport so
  // that --debug shows it.
  HTTPClient storage{client.transport(), kStorageTimeout};
  Response reply;
  try {
    reply = storage.Do(std::move(request));
  } catch (const Error& e) {
    throw Error("uploading to S3", e);
  }
  // Only 400 and above fail; the snippet is appended when the body leaves one.
  if (reply.status >= 400) {
    std::string snippet = S3ErrorSnippet(reply.body);
    if (snippet.empty()) throw Error(text::Sprintf("S3 upload failed with status %d", reply.status));
    throw Error(text::Sprintf("S3 upload failed with status %d: %s", reply.status, snippet));
  }

  // 8-9. Enqueue the stored object.
  auto key = presign.fields.find("key");
  // The key, not the presigned URL, is what the enqueue call sends as s3_url.
  if (key == presign.fields.end() || key->second.empty()) throw Error("presign response missing key field");
  std::string job_id;
  try {
    json::Value body = json::Value::object();
    body["s3_url"] = key->second;
    json::Value enqueued = ExpectObject(client.Post("/api/public/uploaded_files/process_enqueue", &body));
    if (!enqueued.is_null()) job_id = TextField(enqueued, "job_id");
  } catch (const Error& e) {
    throw Error("enqueue", e);
  }

  // 10. Poll until the job ends or five minutes pass.
  const auto deadline = now() + kUploadPollLimit;
  std::string last_message;
  while (now() < deadline) {
    ProcessStatusResponse job;
    try {
      job = DecodeStatus(GetObject(client, {"/api/public/uploaded_files/process_status/%s", {job_id}}));
    } catch (const Error& e) {
      throw Error("polling status", e);
    }
    // Repeated or empty messages are dropped: replies with messages A, A, B call status twice,
    // with A and then B.
    if (!job.message.empty() && job.message != last_message) {
      last_message = job.message;
      if (status) status(job.message);
    }
    if (job.status == "complete") return job.uploaded_file;
    if (IsFailureStatus(job.status)) {
      // The job's message is preferred over its bare status as the failure text.
      throw Error("upload processing failed: " + (job.message.empty() ? job.status : job.message));
    }
    sleep(kUploadPollInterval);
  }
  throw Error("upload processing timed out after 5 minutes");
}

}  // namespace

json::Value UploadFile(const Client& client, const std::string& path, const UploadProgressFunc& progress,
                       const UploadStatusFunc& status, const UploadClock& clock) {
  // Captures path by reference, which holds because Upload calls it before returning; the file is
  // opened only after the presign succeeded.
  const FileOpener open_file = [&path]() -> std::shared_ptr<const ReadableFile> {
    try {
      return ReadableFile::OpenRegular(path);
    } catch (const Error& e) {
      throw Error("opening file", e);
    }
  };
  return Upload(client, path, open_file, progress, status, clock);
}

json::Value UploadOpenFile(const Client& client, const std::string& path,
                           std::shared_ptr<const ReadableFile> file, const UploadProgressFunc& progress,
                           const UploadStatusFunc& status, const UploadClock& clock) {
  // Rejected before any request, as std::logic_error rather than trovik::Error.
  if (!file) throw std::logic_error("UploadOpenFile: no file");
  return Upload(client, path, [&file] { return file; }, progress, status, clock);
}

}  // namespace trovik::api
