// Tools for media items. Five follow the family rows; create_media is written out: it uploads a
// local file (presign, storage, processing) and only then creates the media item that points to
// the stored file.
//
// The file's path comes from the assistant, and whatever it names is sent to the platform, so
// a prompt slipped into the conversation could have it upload a private key. create_media
// therefore uploads only a regular file whose real place lies inside the folders the client
// declared as its roots (roots/list), or inside the server's working directory when the client
// does not declare the roots capability; anything else is refused before a single request. A
// client that declares roots but offers no local folder among them gets no upload at all.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/families.h"
#include "api/http.h"
#include "api/media.h"
#include "api/upload.h"
#include "api/validators.h"
#include "api/values.h"
#include "base/error.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"
#include "text/format.h"
#include "text/hex.h"

namespace trovik::mcp {
namespace {

// ---- the folders an upload may come from ----

struct AllowedFolders {
  std::vector<std::string> folders;  // real paths, links resolved
  std::string source;                // where they come from, for the refusal
};

// The local path of a file URI ("file:///srv/a%20b" -> "/srv/a b"); empty for another scheme,
// a remote host, an escape that does not decode, or a path that cannot be a folder of ours.
std::string FileURIPath(std::string_view uri) {
  if (!uri.starts_with("file://")) return "";
  std::string_view rest = uri.substr(std::string_view("file://").size());
  if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
  if (!rest.starts_with("/")) return "";
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // A "%" must start an escape: a folder guessed from a broken one is not the one meant.
    if (i + 2 >= rest.size() || !text::IsHexDigit(rest[i + 1]) || !text::IsHexDigit(rest[i + 2])) return "";
    path += static_cast<char>(text::HexValue(rest.substr(i + 1, 2)));
    i += 2;
  }
  // A NUL would cut the path short where the system reads it.
  if (path.find('\0') != std::string::npos) return "";
  return path;
}

// path with every link resolved; empty when it does not exist or cannot be read.
std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string out = real;
  std::free(real);
  return out;
}

Error NoUsableRoot(const std::string& why) {
  return Error("finding the folders this server may upload from",
               Error("no usable root was offered: " + why));
}

// The local folders among the roots of a roots/list answer. A client that declares roots has
// said where files may come from: when none of them is a local folder, nothing may be uploaded
// (the working directory is no stand-in, it may well be "/").
AllowedFolders RootFolders(const json::Value& answer) {
  const auto roots = answer.is_object() ? answer.find("roots") : answer.end();
  if (!answer.is_object() || roots == answer.end() || !roots->is_array()) {
    throw NoUsableRoot("roots/list answered without a list of roots");
  }
  if (roots->empty()) throw NoUsableRoot("roots/list listed no root");
  AllowedFolders allowed{.source = "the client's roots"};
  std::vector<std::string> unusable;
  for (const json::Value& root : *roots) {
    const auto uri = root.is_object() ? root.find("uri") : root.end();
    if (!root.is_object() || uri == root.end() || !uri->is_string()) {
      unusable.push_back("a root without a URI");
      continue;
    }
    const std::string path = FileURIPath(uri->get_ref<const std::string&>());
    if (path.empty()) {
      unusable.push_back(text::Sprintf("%q", uri->get_ref<const std::string&>()));
      continue;
    }
    // A root that does not exist holds nothing; it is named all the same.
    const std::string real = RealPath(path);
    allowed.folders.push_back(real.empty() ? path : real);
  }
  if (allowed.folders.empty()) {
    constexpr size_t kNamed = 3;  // a client may list many; the first few tell the story
    std::string named;
    for (size_t i = 0; i < unusable.size() && i < kNamed; ++i) {
      named += (i == 0 ? "" : ", ") + unusable[i];
    }
    if (unusable.size() > kNamed) named += text::Sprintf(" and %d more", unusable.size() - kNamed);
    throw NoUsableRoot("roots/list listed no local folder (" + named + ")");
  }
  return allowed;
}

AllowedFolders FoldersFor(const CallContext& call) {
  if (call.ClientOffers("roots")) {
    json::Value answer;
    try {
      answer = call.AskClient("roots/list");
    } catch (const Error& e) {
      throw Error("finding the folders this server may upload from", e);
    }
    return RootFolders(answer);
  }
  AllowedFolders allowed;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    throw Error("finding the folders this server may upload from: getting working directory: " +
                api::ErrnoText(errno));
  }
  const std::string real = RealPath(cwd);
  allowed.folders = {real.empty() ? std::string(cwd) : real};
  allowed.source = "the server's working directory";
  return allowed;
}

bool Inside(std::string_view path, std::string_view folder) {
  if (folder == "/") return true;
  return path.starts_with(folder) &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

void RequireInside(const std::string& given, const std::string& real,
                   const AllowedFolders& allowed) {
  for (const std::string& folder : allowed.folders) {
    if (Inside(real, folder)) return;
  }
  std::string folders;
  for (const std::string& folder : allowed.folders) folders += (folders.empty() ? "" : ", ") + folder;
  const std::string where = given == real ? text::Sprintf("file_path %q is", given)
                                          : text::Sprintf("file_path %q resolves to %q,", given, real);
  throw Error(where + " outside the folders this server may upload from (" + allowed.source +
              "): " + folders);
}

// The file at path, open, when it is a regular file inside the allowed folders. The place is
// checked before the file is opened (nothing outside is even opened) and again on the open
// file, so a link re-pointed in between cannot slip through.
std::shared_ptr<const api::ReadableFile> OpenAllowedFile(const std::string& path,
                                                         const CallContext& call) {
  const AllowedFolders allowed = FoldersFor(call);
  const auto open_failure = [](const Error& cause) {
    return Error("uploading file", Error("opening file", cause));
  };
  std::string real;
  try {
    api::CheckSystemPath("open", path);  // realpath would judge another file
    real = RealPath(path);
    const int err = errno;
    if (real.empty()) throw Error("open " + path + ": " + api::ErrnoText(err));
  } catch (const Error& e) {
    throw open_failure(e);
  }
  RequireInside(path, real, allowed);
  std::shared_ptr<const api::ReadableFile> file;
  try {
    file = api::ReadableFile::OpenRegular(path);  // without blocking; regular files only
  } catch (const Error& e) {
    throw open_failure(e);
  }
  const std::string opened = file->OpenedPath();
  if (!opened.empty()) RequireInside(path, opened, allowed);
  return file;
}

// ---- create_media ----

constexpr const char* kWebvideoRefusal =
    "type \"webvideo\" requires a Remote subtype (account, remote_type) that the MCP tools "
    "cannot author yet. Upload the video binary as type \"video\" with a file, or build an "
    "embedded YouTube or Vimeo video in the platform's web editor. A URL source is audio-only "
    "for now.";

ToolResult CreateMedia(const Session& session, const Arguments& args, const CallContext& call) {
  const std::string path = RequireID(args, "file_path");
  if (path.front() != '/') {
    throw Error("file_path must be an absolute path (e.g. /home/user/file.mp4)");
  }
  const std::string type = RequireID(args, "type");
  api::ValidateMediaType(type);
  if (type == "webvideo") throw Error(kWebvideoRefusal);
  const std::optional<std::string> name = args.NonEmptyString("name");
  if (!name) throw Error("name is required (the server rejects a media item with a blank name)");

  const api::Client client = ClientFor(session);
  const std::shared_ptr<const api::ReadableFile> file = OpenAllowedFile(path, call);
  // The worker is held until the platform has processed the file; the assistant hears nothing
  // before the one answer at the end.
  const json::Value uploaded =
      CallAPI("uploading file", [&] { return api::UploadOpenFile(client, path, file); });
  const std::optional<int64_t> file_id = api::UploadedFileID(uploaded);
  if (!file_id) throw Error("upload succeeded but returned no usable file ID");

  return JSONResult(CallAPI("creating media item", [&] {
    const std::string language = client.DefaultContentLanguage();
    json::Value body = json::Value::object();
    body["type"] = type;
    body["primary_language"] = language;
    body["file_uploaded_file_id"] = json::Value::object();
    body["file_uploaded_file_id"][language] = *file_id;
    body["name"] = *name;
    return api::CreateMediaItem(client, body);
  }));
}

// ---- the other five ----

constexpr const char* kUpdateMediaDescription =
    "Update an existing TROVIK media item by ID. caption, attribution, description, title and "
    "transcription are translated fields: each is a locale map from language code to text, "
    "e.g. {\"caption\": {\"en\": \"…\"}}; a flat string is stored wrongly. "
    "timecoded_transcription (audio and video) is a locale map too, but each locale's value is "
    "the raw SRT or WebVTT subtitle text as one string, e.g. {\"timecoded_transcription\": "
    "{\"en\": \"WEBVTT\\n\\n00:00:00.000 --> 00:00:05.000\\nHello\"}}; the server detects the "
    "format, parses it into cues and sets the transcription display format to \"timecoded\". "
    "Never send a pre-built cue object or a JSON string of one; text the server cannot parse "
    "is rejected with 422. Clear it with null for the locale. zoomable (image) is a per-locale "
    "boolean locale map, e.g. {\"zoomable\": {\"en\": true}}. To switch an audio item to a URL "
    "source, send both source and url as locale maps for the same locale: {\"source\": "
    "{\"en\": \"url\"}, \"url\": {\"en\": \"https://…\"}} — the server stores them per locale "
    "although the published API description types them flat. For Amazon Polly text to speech, "
    "send source {\"en\": \"polly\"} with the locale maps polly_text, polly_voice_id, "
    "polly_engine and polly_language_code. A locale's value is cleared with null; a null url "
    "for a locale returns that locale to the upload source.";

constexpr const char* kUpdateMediaFields =
    "Media item fields to update. Translated fields (caption, attribution, description, title, "
    "transcription, zoomable) and source, url and the polly_ keys are locale maps keyed by "
    "language code, not flat strings. timecoded_transcription is a locale map whose values are "
    "raw SRT or WebVTT subtitle text; the server parses them into cues — never send a "
    "pre-structured object. Scalars are sent flat: thumbnail_media_item_id (integer; null "
    "clears it), compress_media, allow_cropping_media and georeferenced (booleans).";

}  // namespace

void RegisterMediaTools(Server& server, const SessionPtr& session) {
  server.AddTool({
      .name = "create_media",
      .description = "Upload a file and create a new TROVIK media item.",
      .params =
          {StringParam("file_path", "Absolute path to the file to upload").Required(),
           // The media types as they stand when the server is built.
           StringParam("type", "Media item type: " + api::JoinValues(api::kMediaTypes)).Required(),
           StringParam("name", "Name for the media item (internal label). Required — the server "
                               "rejects a media item with a blank name (422 \"Name can't be "
                               "blank\") for every media type.")
               .Required()},
      .handler = [session](const Arguments& args, const CallContext& call) {
        return CreateMedia(*session, args, call);
      },
  });
  AddToolFamily(server, session, {
      .ops = api::MediaItemOps(),
      .names = {"media", "media"},
      .words = {"media item", "media items"},
      .item = {"id", "The media item ID"},
      .list = {.description = "List all media items for the configured TROVIK account."},
      .get = {.description = "Get a single TROVIK media item by ID."},
      .update = {.description = kUpdateMediaDescription, .fields = kUpdateMediaFields},
      .remove = {.description = DeleteWithLanguageDescription("media item by ID", "media item"),
                 .language = LanguageDescription("media item")},
      .appears_in = {.description = "Show every place a media item is referenced (story "
                                    "sections, collections, badges, etc.).",
                     .failure = "getting media appears_in"},
  });
}

}  // namespace trovik::mcp
