// The upload of a media file: presign, a multipart form POST straight to object storage (never
// with the API token), enqueue, then polling until the platform has processed the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/http.h"
#include "json/json.h"

namespace trovik::api {

// (file bytes sent so far, file size); the last call reports the file size exactly.
using UploadProgressFunc = std::function<void(int64_t done, int64_t total)>;
// A new progress or error note of the processing job.
using UploadStatusFunc = std::function<void(const std::string& message)>;

// The clock and sleep of the polling loop; tests replace them so nothing really waits.
struct UploadClock {
  std::function<std::chrono::steady_clock::time_point()> now;  // default: steady_clock::now
  // default: SleepUnlessCancelled (base/cancel.h): a cancelled upload stops waiting at once
  std::function<void(std::chrono::milliseconds)> sleep;
};

inline constexpr std::chrono::seconds kStorageTimeout{600};
inline constexpr std::chrono::seconds kUploadPollInterval{2};
inline constexpr std::chrono::seconds kUploadPollLimit{300};

// Uploads the regular file at path and returns the uploaded-file object (null when the
// finished job reports none). The file streams from disk with its length announced up front.
// Failures: "presign: %w", "opening file: %w", "creating upload request: %w",
// "uploading to S3: %w", "S3 upload failed with status %d[: %s]", "presign response missing
// key field", "enqueue: %w", "polling status: %w", "upload processing failed: %s",
// "upload processing timed out after 5 minutes"; CancelledError ("request cancelled", under
// the leg's context when a request stopped) once the thread's work is cancelled.
json::Value UploadFile(const Client& client, const std::string& path,
                       const UploadProgressFunc& progress = nullptr,
                       const UploadStatusFunc& status = nullptr, const UploadClock& clock = {});

// The same upload for a file the caller has opened, and checked, already: nothing is opened here,
// the bytes come from file, and path only gives the stored file name (its last element).
// Failures as UploadFile's, without "opening file".
json::Value UploadOpenFile(const Client& client, const std::string& path,
                           std::shared_ptr<const ReadableFile> file,
                           const UploadProgressFunc& progress = nullptr,
                           const UploadStatusFunc& status = nullptr, const UploadClock& clock = {});

// The numeric "id" of an uploaded-file object: a number (truncated) or a decimal text.
std::optional<int64_t> UploadedFileID(const json::Value& uploaded_file);

// A storage error body as one line: white space collapsed, then cut to 240 bytes plus "…".
std::string S3ErrorSnippet(std::string_view body);

// The multipart file name as it appears between the quotes of Content-Disposition: quotes
// and backslashes escaped, CR and LF percent-encoded, so a name cannot end the header.
std::string EscapeMultipartName(std::string_view name);

}  // namespace trovik::api
