/*
 * Turns error replies into APIError values and their one-line text. FromReply decodes the
 * {"errors":[...]} envelope when the body is JSON and hands the constructor either the entries or,
 * when none were read, the whole body. The constructor builds the text through Text and a details
 * record from the same fields. Text prefers distinct messages, then distinct nonzero codes, then
 * the raw body flattened by CollapseWhiteSpace.
 */
#include "api/errors.h"

#include <set>

#include "text/ascii.h"
#include "text/format.h"

namespace trovik::api {

namespace {

// Messages that differ only in letter case or spacing are the same message.
std::string ComparisonKey(std::string_view message) {
  // Example: "Name is required" and "name  is\nREQUIRED" share the key "name is required"; a blank
  // message gives "", which Text skips.
  return text::AsciiLower(CollapseWhiteSpace(message));
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

constexpr size_t kRawBodyLimit = 240;

// Length of the white-space character at the start of s, or 0.
size_t SpaceAt(std::string_view s) {
  // s is never empty here, since CollapseWhiteSpace calls this only while bytes remain. The counts
  // are UTF-8 byte lengths: ASCII space and tab through carriage return take 1, U+0085 and U+00A0
  // take 2, the rest take 3.
  unsigned char c = s[0];
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  auto starts = [&](std::string_view p) { return s.substr(0, p.size()) == p; };
  if (starts("\u0085") || starts("\u00a0")) return 2;
  if (starts("\u1680") || starts("\u2028") || starts("\u2029") || starts("\u202f") ||
      starts("\u205f") || starts("\u3000")) {
    return 3;
  }
  // U+2000 to U+200A: E2 80 80 .. E2 80 8A
  if (s.size() >= 3 && c == 0xE2 && (unsigned char)s[1] == 0x80 && (unsigned char)s[2] <= 0x8A) return 3;
  return 0;
}

}  // namespace

std::string CollapseWhiteSpace(std::string_view s) {
  std::string out;
  bool pending_space = false;
  size_t i = 0;
  while (i < s.size()) {
    if (size_t n = SpaceAt(s.substr(i)); n > 0) {
      // Leading white space sets no pending space while out is empty, and trailing white space is
      // dropped because the space is written only before the next kept byte: "  a \n\t b  " gives
      // "a b".
      pending_space = !out.empty();
      i += n;
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += s[i++];
  }
  return out;
}

std::string APIError::Text(int64_t status, const std::vector<APIErrorDetail>& errors,
                           std::string_view raw_body) {
  if (!errors.empty()) {
    std::set<std::string> seen;
    std::vector<std::string> messages;
    for (const APIErrorDetail& e : errors) {
      std::string key = ComparisonKey(e.message);
      // Keeps the first spelling of each message; later messages with the same key, and blank
      // ones, are dropped.
      if (key.empty() || !seen.insert(key).second) continue;
      messages.push_back(e.message);
    }
    if (!messages.empty()) return text::Sprintf("API error %d: %s", status, Join(messages, "; "));
    std::set<int64_t> seen_codes;
    std::vector<std::string> codes;
    for (const APIErrorDetail& e : errors) {
      // Reached only when every message was blank; code 0 means missing and is skipped.
      if (e.code == 0 || !seen_codes.insert(e.code).second) continue;
      codes.push_back(std::to_string(e.code));
    }
    if (!codes.empty()) {
      return text::Sprintf("API error %d (error code(s): %s)", status, Join(codes, ", "));
    }
  } else if (!raw_body.empty()) {
    // Cut first, then collapse: an HTML error page becomes one readable line.
    std::string body(text::TrimSpace(raw_body));
    if (body.size() > kRawBodyLimit) {
      body.resize(kRawBodyLimit);
      body += "…";
    }
    return text::Sprintf("API error %d (no JSON errors envelope; raw body: %s)", status,
                         CollapseWhiteSpace(body));
  }
  return text::Sprintf("API error %d", status);
}

// The base is built before errors takes entries by move, so Text still reads the full list.
APIError::APIError(int64_t status, std::vector<APIErrorDetail> entries, std::string body)
    : Error(Text(status, entries, body)),
      status_code(status),
      errors(std::move(entries)),
      raw_body(std::move(body)) {
  details_ = json::Value::object();
  details_["status_code"] = status_code;
  if (!errors.empty()) {
    json::Value list = json::Value::array();
    for (const APIErrorDetail& e : errors) {
      json::Value entry = json::Value::object();
      entry["code"] = e.code;
      entry["message"] = e.message;
      list.push_back(std::move(entry));
    }
    details_["errors"] = std::move(list);
  }
  if (!raw_body.empty()) details_["raw_body"] = raw_body;
}

APIError APIError::FromReply(int64_t status_code, std::string_view body) {
  std::vector<APIErrorDetail> errors;
  try {
    json::Value reply = json::Parse(body);
    if (reply.is_object()) {
      auto list = reply.find("errors");
      if (list != reply.end() && list->is_array()) {
        for (const json::Value& item : *list) {
          // A code that ToInt64 cannot read counts as 0, like a missing one; a non-object entry
          // still adds an empty detail, so the list keeps reply order.
          APIErrorDetail detail;
          if (item.is_object()) {
            auto code = item.find("code");
            if (code != item.end()) detail.code = json::ToInt64(*code).value_or(0);
            auto message = item.find("message");
            if (message != item.end() && message->is_string()) {
              detail.message = message->get<std::string>();
            }
          }
          errors.push_back(std::move(detail));
        }
      }
    }
  } catch (const Error&) {
    // Not JSON: the whole body is kept below.
  }
  // Example: an HTML 502 page gives no entries, so raw_body keeps it; {"errors":[{}]} with status
  // 422 gives one empty entry, no raw body and just "API error 422".
  std::string raw = errors.empty() ? std::string(body) : std::string();
  return APIError(status_code, std::move(errors), std::move(raw));
}

json::Value PaginationMeta::ToJSON() const {
  return json::MakeRecord({{"page", page}, {"pages", pages}, {"per_page", per_page}, {"count", count}});
}

}  // namespace trovik::api
