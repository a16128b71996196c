// The error of an API call answered with HTTP status 400 or more, and the paging record of
// list replies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "json/json.h"

namespace trovik::api {

// One entry of the API's error envelope {"errors":[{"code":..,"message":..}]}.
struct APIErrorDetail {
  int64_t code = 0;     // "code", 0 when missing
  std::string message;  // "message", empty when missing
};

// The error of any exchange answered with status 400 or more. Its text condenses the envelope
// into one line ("API error 422: name is required"); Details() feeds the machine-readable
// error line: "status_code", "errors" (when any) and "raw_body" (when kept).
class APIError : public Error {
 public:
  APIError(int64_t status, std::vector<APIErrorDetail> entries, std::string body);

  // Builds the error of a reply: decodes the envelope (a body that is not JSON or has no
  // "errors" list gives no entries) and keeps the whole body only when no entry was read.
  static APIError FromReply(int64_t status_code, std::string_view body);

  int64_t status_code = 0;
  std::vector<APIErrorDetail> errors;  // in reply order, duplicates included
  std::string raw_body;                 // the whole body, only when errors is empty

  const json::Value* Details() const noexcept override { return &details_; }
  TROVIK_ERROR_CLONE(APIError)

  // The one-line text for these fields (also what(); exposed for tests).
  static std::string Text(int64_t status_code, const std::vector<APIErrorDetail>& errors,
                          std::string_view raw_body);

 private:
  json::Value details_;
};

// The words of s (split on runs of ASCII and Unicode white space) joined by single spaces.
std::string CollapseWhiteSpace(std::string_view s);

// The "meta" object of list replies.
struct PaginationMeta {
  int64_t page = 0;     // "page"
  int64_t pages = 0;    // "pages"
  int64_t per_page = 0;  // "per_page"
  int64_t count = 0;    // "count"

  // A record in the order page, pages, per_page, count.
  json::Value ToJSON() const;
  bool operator==(const PaginationMeta&) const = default;
};

}  // namespace trovik::api
