// The media group: list (with the where-used filters), get, create, update, delete (checked by
// reading the item back), appears-in and upload. Create and upload send files through the
// upload legs of api/upload.h.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "api/badges.h"
#include "api/families.h"
#include "api/languages.h"
#include "api/media.h"
#include "api/upload.h"
#include "api/validators.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/commands.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/list_flags.h"
#include "cli/state.h"
#include "text/display_text.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// A function-local static, built on first use. The generated list and the where-used filter print
// the same columns.
const output::Columns& MediaColumns() {
  static const output::Columns columns = {"id", "name", "type", "primary_language"};
  return columns;
}

// ---- reading ----

// Items made through the web editor may lack "source"; an item whose file is an uploaded one
// then says "upload" for every language that has a file, as items made here do.
void NormalizeMediaSource(json::Value& item) {
  // Non-object items are left as they are.
  if (!item.is_object()) return;
  // A present, non-null source is never overwritten. An explicit null is treated like a missing
  // key.
  if (auto source = item.find("source"); source != item.end() && !source->is_null()) return;
  auto files = item.find("file_uploaded_file_id");
  // Needs the per-language map of uploaded-file IDs. Anything else gives no source to derive.
  if (files == item.end() || !files->is_object()) return;
  json::Value source = json::Value::object();
  for (const auto& [language, id] : files->items()) {
    // Only languages with a non-null ID count: {"en": 12, "fr": null} gives source {"en":
    // "upload"}.
    if (!id.is_null()) source[language] = "upload";
  }
  // If every language's ID is null, the item stays without a source rather than getting an empty
  // object.
  if (!source.empty()) item["source"] = std::move(source);
}

// The ID text of a listed item: a number's integer part or a text; "" for anything else.
std::string NumericIDFromItem(const json::Value& item) {
  // A non-object item has no ID.
  if (!item.is_object()) return "";
  auto id = item.find("id");
  // Booleans, nulls, arrays and objects yield "", and the caller skips such items.
  if (id == item.end() || !(id->is_number() || id->is_string())) return "";
  return api::NumericIDString(*id);
}

// Used both by the generated list and by the where-used filter. Both therefore read the same
// paging, search and sort flags.
ListQuery MediaListQuery() { return ListQuery().Paging("Items per page").Search().Sort(); }

// Every media item the query matches, 100 a page from page 1 (the query's own paging is
// dropped).
json::Array FetchAllMediaItems(const api::Client& client, api::Query query) {
  // Any --page the user passed is dropped and the page size is fixed at 100. The walk always
  // covers the whole library.
  query.erase("page");
  query["per_page"] = "100";
  json::Array all;
  for (int64_t page = 1;; ++page) {
    query["page"] = std::to_string(page);
    api::ListResult reply = api::ListMediaItems(client, query);
    // An empty page ends the walk whatever the meta claims, so a server that miscounts its
    // pages cannot keep us asking.
    if (!reply.items || reply.items->empty()) break;
    // Items are moved out of the reply rather than copied.
    for (json::Value& item : *reply.items) all.push_back(std::move(item));
    // Stops when the meta is missing, reports 0 pages, or this page is the last. With pages = 3
    // the loop fetches pages 1, 2 and 3, then ends.
    if (!reply.meta || reply.meta->pages == 0 || page >= reply.meta->pages) break;
  }
  return all;
}

// The list filtered by where-used: one appears-in request per item, one after another. Items
// without an ID cannot be looked up and are left out.
void PrintMediaByReference(const RunState& run, const Command& command, bool referenced) {
  json::Array kept;
  for (json::Value& item :
       FetchAllMediaItems(run.Client(), MediaListQuery().Build(command))) {
    const std::string id = NumericIDFromItem(item);
    // Items whose ID could not be read are dropped, not looked up.
    if (id.empty()) continue;
    // One appears-in request per item, sent sequentially: 250 matched items cost three list pages
    // plus 250 lookups. An item is kept when its referenced state equals the wanted one.
    if (api::MediaItemIsReferenced(api::MediaItemAppearsIn(run.Client(), id)) != referenced) {
      continue;
    }
    // Only kept items are normalised. This path fetches through the raw API, not through
    // MediaCommandOps, so the fill-in must happen here.
    NormalizeMediaSource(item);
    kept.push_back(std::move(item));
  }
  // No meta is printed because the result is the whole filtered library, not one page.
  run.Printer().PrintList(MediaColumns(), kept, std::nullopt);
}

// The list command as generated, plus the two where-used filters.
void AddReferenceFilters(RunState& run, Command& list) {
  // Both filters are added to the list command the family generator built.
  MarkHandled(list.Flags().Bool(
      "unreferenced", nullptr, false,
      "Only show orphaned media (referenced nowhere). Fans out one `media appears-in` call per "
      "item over the whole library, so --page/--per-page are ignored."));
  MarkHandled(list.Flags().Bool("referenced", nullptr, false,
                                "Only show media that is referenced somewhere (the inverse of "
                                "--unreferenced). Same per-item fan-out cost."));
  // The generated run is captured before SetRun replaces it. Without a filter, the list behaves
  // exactly as generated.
  list.SetRun([&run, plain = list.spec().run](Command& command, const Args& args) {
    const FlagValues f(command);
    const bool unreferenced = f.Bool("unreferenced");
    const bool referenced = f.Bool("referenced");
    // Both flags together would ask for two disjoint sets, so the command refuses them.
    if (unreferenced && referenced) {
      throw Error("--unreferenced and --referenced are mutually exclusive");
    }
    // With no filter, the generated list runs with its own paging.
    if (!unreferenced && !referenced) return plain(command, args);
    // --referenced passes true and keeps referenced items. --unreferenced passes false and keeps
    // the orphans.
    PrintMediaByReference(run, command, referenced);
  });
}

// A delete the server reports as done can leave an item that is still referenced in place:
// without a language, the item is read back, and finding it is a failure.
api::DeleteOp CheckedDelete(api::DeleteOp remove, api::ObjectOp get) {
  // Both operations are moved into the closure, which becomes the family's delete.
  return [remove = std::move(remove), get = std::move(get)](
             const api::Client& client, api::IDs ids, std::string_view language) {
    // The server's delete runs first. Any error it throws propagates without a read-back.
    remove(client, ids, language);
    // With a language, only that language's translations are removed and the item is meant to
    // remain, so it is not read back.
    if (!language.empty()) return;
    try {
      get(client, ids);
    } catch (const Error&) {
      // Any Error from the read, including a failed request, counts as the item being gone.
      return;  // gone (or unreadable): the delete counts as done
    }
    // The delete is item-scoped, so ids holds the one media item ID, quoted twice in the message.
    const auto [id] = NamedIDs<1>(ids);
    throw Error(text::Sprintf(
        "media item %s still exists after delete: the server reported success but did not "
        "remove it (it is likely still referenced — check `trovik media appears-in %s`)",
        id, id));
  };
}

// The media operations as the command line uses them: reads fill in "source", deletes check.
api::FamilyOps MediaCommandOps() {
  // Only read replies get the source fill-in (kReads). Create and update replies are not passed
  // through NormalizeMediaSource.
  api::FamilyOps ops =
      WithFixedReplies(api::MediaItemOps(), NormalizeMediaSource, FixedReplies::kReads);
  // The read-back uses the raw MediaItemOps get. Only whether the item exists matters, not its
  // normalised shape.
  ops.remove = CheckedDelete(ops.remove, api::MediaItemOps().get);
  return ops;
}

// ---- uploads ----

// Sends the file through the upload legs and returns the new uploaded file's ID. Only with
// --progress does standard error show anything: the file, the share sent (rewritten in place)
// and each new processing note, then a line break however the upload ended.
int64_t UploadMediaFile(const RunState& run, const std::string& path) {
  // Both callbacks stay empty without --progress and are passed to UploadFile as they are.
  api::UploadProgressFunc progress;
  api::UploadStatusFunc status;
  std::ostream& err = run.err();
  // Without --progress, standard error receives nothing from this function.
  if (run.flags.progress) {
    err << "Uploading " << path << "...\n" << std::flush;
    // Called while the body is sent, from the sending task; each call writes one whole piece.
    progress = [&err](int64_t done, int64_t total) {
      // A total below 1 would divide by zero or give a meaningless share, so such calls print
      // nothing. done 512 of total 2048 prints "\rUploading: 25%".
      if (total < 1) return;
      err << text::Sprintf("\rUploading: %.0f%%", double(done) / double(total) * 100)
          << std::flush;
    };
    // The processing note is the server's own text.
    status = [&err](const std::string& message) {
      // The server's message passes through text::DisplayText before it is shown. Each note starts
      // on a new line.
      err << "\nProcessing: " << text::DisplayText(message) << std::flush;
    };
  }
  json::Value file;
  try {
    // run.upload_clock is handed to the upload legs along with the two callbacks.
    file = api::UploadFile(run.Client(), path, progress, status, run.upload_clock);
  } catch (const Error&) {
    // On failure the progress line is ended before the error goes up, so the error message starts
    // on its own line.
    if (run.flags.progress) err << '\n' << std::flush;
    throw;
  }
  // A successful upload ends the progress line the same way.
  if (run.flags.progress) err << '\n' << std::flush;
  const std::optional<int64_t> id = api::UploadedFileID(file);
  // An upload whose reply has no usable file ID is treated as a failure, so create and upload
  // never send a null file reference.
  if (!id) throw Error("upload succeeded but returned no usable file ID");
  return *id;
}

// {language: the uploaded file's ID}.
json::Value FileForLanguage(std::string_view language, int64_t file_id) {
  // Language "fr" and file ID 77 give {"fr": 77}.
  json::Value value = json::Value::object();
  value[std::string(language)] = file_id;
  return value;
}

// ---- create and update ----

constexpr std::string_view kPollyFlags[] = {"polly-engine", "polly-language-code", "polly-text",
                                            "polly-voice-id"};

// Fields made by the run itself on both commands: the Polly settings and zoomable are
// translated on the server without being per-language text for the --name warning (their rows
// are plain); the timecoded transcription is such text (its row is translated), built by hand
// because an empty one clears its entry.
constexpr std::string_view kRunBuiltTranslated[] = {"polly-engine", "polly-language-code",
                                                    "polly-voice-id"};

// The kByHand rows are declared but left out of the generated body: file, url,
// timecoded-transcription, zoomable and the Polly settings other than text. kByHandOnCreate leaves
// name to the create run only.
constexpr FlagRow kMediaRows[] = {
    {.flag = "type",
     .help = "Media item type (required; one of: %s)",
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = api::kMediaTypes,
     .complete = true,
     .must_be_set = true},
    {.flag = "file",
     .help = "Local file to upload as the media item's file (see --progress)",
     .use = RowUse::kByHand,
     .only = RowOnly::kCreate},
    {.flag = "url",
     .help = "External URL to stream from (audio only). Mutually exclusive with --file: the binary "
             "either lives on TROVIK (--file) or on your CDN (--url). Server validates "
             "reachability and populates duration / size / content-type async (poll url_status "
             "for \"ready\"). Video URL source is not supported — upload video with --file.",
     .update_help = "Switch to URL source: stream media from an external URL instead of an "
                    "uploaded binary (audio only). Pass --url=\"\" to clear and revert source to "
                    "\"upload\". Server validates the URL and populates duration / size / "
                    "content-type async.",
     .use = RowUse::kByHand},
    {.flag = "name",
     .help = "Media item name: an internal label, not shown to end users, that the server "
             "requires (audio and video fall back to --title when it is omitted)",
     .update_help = "Media item name (internal label; not shown to end users)",
     .use = RowUse::kByHandOnCreate},  // create: audio and video fall back on --title
    {.flag = "caption",
     .help = "Caption (image / animation media items)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "attribution",
     .help = "Attribution / credit line (image / animation media items)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "description",
     .help = "Description (image / animation media items; @path reads a file)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "title",
     .help = "Title (audio / map / webvideo media items)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "transcription",
     .help = "Free-form (HTML) accessibility transcription (audio / video media items; @path "
             "reads a file)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "timecoded-transcription",
     .help = "Timecoded transcription as an SRT or WebVTT subtitle file (audio / video media "
             "items). Use @path to read a file: --timecoded-transcription @captions.srt. The "
             "server auto-detects SRT vs WebVTT, parses it into structured cues, and sets the "
             "transcription display format to \"timecoded\"; an unparseable value is rejected "
             "(422). Distinct from --transcription, which is free-form (HTML) accessibility "
             "text.",
     .update_help = "Timecoded transcription as an SRT or WebVTT subtitle file (audio / video "
                    "media items). Use @path to read a file: --timecoded-transcription "
                    "@captions.srt. The server auto-detects SRT vs WebVTT, parses it into "
                    "structured cues, and sets the transcription display format to "
                    "\"timecoded\"; an unparseable value is rejected (422). Pass "
                    "--timecoded-transcription \"\" to clear. Distinct from --transcription, "
                    "which is free-form (HTML) accessibility text.",
     .form = BodyForm::kTranslated,
     .use = RowUse::kByHand},
    {.flag = "zoomable",
     .kind = RowKind::kBool,
     .help = "Let viewers zoom the image (image media items; sets the translated zoomable field)",
     .use = RowUse::kByHand},
    {.flag = "thumbnail-media-item-id",
     .kind = RowKind::kInt,
     .help = "Image media item ID to use as the thumbnail / poster (audio / video media items)",
     .update_help = "Image media item ID to use as the thumbnail / poster (audio / video media "
                    "items; pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "compress",
     .kind = RowKind::kBool,
     .def = "true",
     .help = "Whether to compress the uploaded media — sets the compress_media field (spec: "
             "\"whether to compress media\"). Distinct from cropping; see --prefer-uncropped.",
     .update_help = "Whether to compress the media — sets the compress_media field (spec: "
                    "\"whether to compress media\"). Distinct from cropping; see "
                    "--prefer-uncropped.",
     .key = "compress_media"},
    {.flag = "prefer-uncropped",
     .kind = RowKind::kBool,
     .help = "Positive-sense alias for the allow_cropping_media field (spec: \"whether to prefer "
             "uncropped media\"). --prefer-uncropped=true → allow_cropping_media=true. Mutually "
             "exclusive with --allow-cropping-media (same field).",
     .key = "allow_cropping_media"},
    {.flag = "allow-cropping-media",
     .kind = RowKind::kBool,
     .help = "Raw-field alias for allow_cropping_media (spec: \"whether to prefer uncropped "
             "media\"). Same field as --prefer-uncropped; prefer that flag, which reads in the "
             "spec's documented sense."},
    {.flag = "georeferenced",
     .kind = RowKind::kBool,
     .help = "The map image is georeferenced (map media items; sets the georeferenced field)"},
    {.flag = "soundtrack-uploaded-file-id",
     .kind = RowKind::kInt,
     .help = "Uploaded file ID of the soundtrack (video media items; sets "
             "soundtrack_uploaded_file_id; must be >= 1)"},
    PrimaryLanguageRow("Primary language for the new media item (defaults to --lang, which "
                       "itself defaults to the account's 'settings.default_content_language'). "
                       "Drives which locale required translated fields are validated against on "
                       "the server."),
    {.flag = "polly-text",
     .help = "Text to convert to speech via Amazon Polly. Setting this (or any --polly-* flag) "
             "flips source to \"polly\" — the server then enqueues a Polly job to render audio "
             "for this item. Mutually exclusive with --file / --url. TranslatedString — pass "
             "--lang <code> to set a per-locale value.",
     .form = BodyForm::kTranslated},
    {.flag = "polly-voice-id",
     .help = "Amazon Polly voice ID (e.g. Joanna, Matthew). Server-validated against the voices "
             "Polly supports.",
     .use = RowUse::kByHand},
    {.flag = "polly-engine",
     .help = "Polly engine: standard, neural, long-form, or generative. Server-validated.",
     .use = RowUse::kByHand},
    {.flag = "polly-language-code",
     .help = "BCP-47 locale code for Polly synthesis (e.g. en-US, en-GB). Server-validated.",
     .use = RowUse::kByHand},
};
// The table is shared by create and update. Each declares its own verb, so create-only rows such
// as type and file appear only on create.
const FlagTable kMediaFlags({kMediaRows});

// The message both commands raise when the soundtrack ID is below 1.
constexpr std::string_view kSoundtrackRule =
    "--soundtrack-uploaded-file-id must be a positive integer (uploaded file id 0 does not exist)";

// The flags create accepts for some media types only, checked in this order.
void ValidateMediaVariant(const Command& command, std::string_view type) {
  // The checks run in order and the first mismatch is reported: --georeferenced and --zoomable on
  // --type image fail on --georeferenced.
  if (command.Changed("georeferenced") && type != "map") {
    throw Error("--georeferenced applies only to --type map media");
  }
  if (command.Changed("soundtrack-uploaded-file-id") && type != "video") {
    throw Error("--soundtrack-uploaded-file-id applies only to --type video media");
  }
  if (command.Changed("zoomable") && type != "image") {
    throw Error("--zoomable applies only to --type image media");
  }
  // The only check that admits two types: audio or video.
  if (command.Changed("timecoded-transcription") && type != "audio" && type != "video") {
    throw Error("--timecoded-transcription applies only to --type audio or video media");
  }
}

void ValidateCroppingAliases(const Command& command) {
  // Both flags write allow_cropping_media. Refusing the pair avoids two values for one field,
  // whatever their values.
  if (command.Changed("prefer-uncropped") && command.Changed("allow-cropping-media")) {
    throw Error(
        "--prefer-uncropped and --allow-cropping-media are aliases for the same field "
        "(allow_cropping_media, \"whether to prefer uncropped media\") — pass only one");
  }
}

void ValidateSoundtrack(const FlagValues& f) {
  // Given and below 1 is refused, so 0 and negatives both fail. An omitted flag is not checked.
  if (f.Given("soundtrack-uploaded-file-id") && f.Int("soundtrack-uploaded-file-id") < 1) {
    throw Error(std::string(kSoundtrackRule));
  }
}

// The translated fields both commands build by hand, each when its flag was given.
void AddRunBuiltFields(const Command& command, std::string_view language, json::Value& body) {
  const FlagValues f(command);
  const std::string lang(language);
  // Written as {language: value}: --zoomable with language "en" gives {"en": true}.
  if (f.Given("zoomable")) body["zoomable"] = json::Value{{lang, f.Bool("zoomable")}};
  // NilIfEmpty turns an empty text into null, so --timecoded-transcription "" clears that
  // language's entry instead of storing "".
  if (f.Given("timecoded-transcription")) {
    body["timecoded_transcription"] =
        json::Value{{lang, NilIfEmpty(f.Text("timecoded-transcription"))}};
  }
  // The three Polly settings each go under their BodyKey as a one-language value. polly-text is
  // absent here because its row is translated and the generator adds it.
  for (std::string_view flag : kRunBuiltTranslated) {
    if (f.Given(flag)) body[BodyKey({flag})] = Translated(language, f.Text(flag));
  }
  // Changing any of the four Polly flags switches that language's source to "polly".
  if (AnyFlagChanged(command, kPollyFlags)) body["source"] = Translated(language, "polly");
}

// The create body: the name as the run settled it, the rows create sends on every run or when
// not empty, the given flags, the fields the run builds and the URL source.
json::Value CreateBody(const Command& command, std::string_view name, std::string_view language) {
  const FlagValues f(command);
  json::Value body = json::Value::object();
  // The name comes from the caller, already resolved, possibly to the title for audio or video.
  body["name"] = name;
  // Rows marked kAlways or kWhenNotEmpty are added first. Fields written later with the same key
  // replace them.
  kMediaFlags.AddCreateFields(command, language, body);
  kMediaFlags.AddGiven(command, WriteVerb::kCreate, language, body);
  // Runs after the generated fields, so the run-built values decide their keys.
  AddRunBuiltFields(command, language, body);
  // An empty --url on create means no URL source. Unlike update, it is not a clearing signal.
  if (!f.Text("url").empty()) {
    body["source"] = Translated(language, "url");
    body["url"] = Translated(language, f.Text("url"));
  }
  return body;
}

// By hand, not the create generator: the file is uploaded between building the body and
// sending it, and the name falls back on the title for audio and video only.
CommandPtr NewMediaCreateCmd(RunState& run, const CommandFamily& family) {
  // Written by hand so the file can be uploaded between building the body and sending it.
  return NewFamilyCmd(
      family, Scope::kParents,
      {.use = "create",
       .short_help = "Create a media item (optionally uploading a file, pointing at a URL, or "
                     "rendering via Amazon Polly)",
       .example =
           "  # Create an image from a local file\n"
           "  trovik media create --type image --name \"North gate\" --file gate.jpg\n\n"
           "  # Audio streamed from an external URL (no file is uploaded)\n"
           "  trovik media create --type audio --title \"Stop 1\" \\\n"
           "    --url https://cdn.example.com/stop1.mp3 --transcription @stop1.html\n\n"
           "  # Audio rendered by Amazon Polly text-to-speech\n"
           "  trovik media create --type audio --name \"Welcome\" --polly-text \"Welcome!\" \\\n"
           "    --polly-voice-id Joanna --polly-engine neural --polly-language-code en-US\n\n"
           "  # An image with a caption and a credit line\n"
           "  trovik media create --type image --name \"Gate\" --file gate.jpg \\\n"
           "    --caption \"The north gate\" --attribution \"Photo: City archive\"\n\n"
           "  # A video with its name given in French\n"
           "  trovik media create --type video --name \"Visite\" --file visite.mp4 --lang fr\n\n"
           "  # Audio with a transcription\n"
           "  trovik media create --type audio --title \"Stop 2\" --file stop2.mp3 \\\n"
           "    --transcription \"Welcome to the second stop.\"\n\n"
           "  # Audio with a thumbnail image\n"
           "  trovik media create --type audio --title \"Stop 3\" --file stop3.mp3 \\\n"
           "    --thumbnail-media-item-id 123\n\n"
           "  # An image shown uncropped\n"
           "  trovik media create --type image --name \"Panorama\" --file pano.jpg "
           "--prefer-uncropped",
       .build = [](Command& self) { kMediaFlags.Declare(self, WriteVerb::kCreate); }},
      [&run, create = family.ops.create](Command& command, api::IDs parents, const Args&) {
        // All checks before the upload need no network. A refused create uploads nothing.
        const FlagValues f(command);
        const std::string& type = f.Text("type");
        // The type is validated first, since every later check compares against it.
        api::ValidateMediaType(type);
        ValidateMediaVariant(command, type);
        // webvideo passes the type check but cannot be built here, so it is refused with
        // directions.
        if (type == "webvideo") {
          throw Error(
              "--type webvideo requires a Remote subtype (account, remote_type) that the CLI "
              "cannot author yet. Upload the video file with --type video --file <path> "
              "instead, or build an embedded YouTube or Vimeo video in the TROVIK web editor.");
        }
        api::ValidateLanguage(f.Text("primary-language"));
        ValidateCroppingAliases(command);
        // Polly counts as chosen when any of the four --polly-* flags changed, not only
        // --polly-text.
        const bool polly = AnyFlagChanged(command, kPollyFlags);
        if (polly && type != "audio") {
          throw Error(text::Sprintf(
              "--polly-* flags only apply to audio media items (got --type=%s). Amazon Polly "
              "renders audio server-side; image / video / other types don't have a Polly source",
              type));
        }
        const std::string& file = f.Text("file");
        const std::string& url = f.Text("url");
        // Counts the chosen sources: `--file a.mp3 --polly-text x` gives 1 + 0 + 1 = 2, which is
        // refused. At most one source may be chosen, and none is also accepted.
        if (int(!file.empty()) + int(!url.empty()) + int(polly) > 1) {
          throw Error(
              "--file, --url, and --polly-* are mutually exclusive: a media item's audio is "
              "either uploaded to TROVIK (--file), streamed from an external URL (--url), or "
              "rendered server-side by Amazon Polly (--polly-text + --polly-voice-id + "
              "--polly-engine + --polly-language-code) — pick one");
        }
        // URL sources are refused for every type but audio, after the exclusivity check.
        if (!url.empty() && type != "audio") {
          throw Error(text::Sprintf("--url (URL source) is only supported for --type audio; for "
                                    "--type=%s upload the binary with --file <path> instead",
                                    type));
        }
        // The name and soundtrack rules need no language: checked before the account is
        // asked for one, so a refused create sends nothing at all.
        std::string name = f.Text("name");
        // The fallback applies only to audio and video. --type audio with --title "Stop 1" and no
        // --name gets name "Stop 1".
        if (name.empty() && (type == "audio" || type == "video")) name = f.Text("title");
        if (name.empty()) {
          throw Error(
              "--name is required (audio/video fall back to --title; every other type needs "
              "--name explicitly)");
        }
        // The soundtrack check is the last one before the content language is looked up.
        ValidateSoundtrack(f);

        // The language is resolved only after every check passed.
        const std::string language = run.ContentLanguage();
        json::Value body = CreateBody(command, name, language);
        if (!file.empty()) {
          // The file is uploaded after the body is built. If the upload throws, the create request
          // is never sent.
          body["file_uploaded_file_id"] = FileForLanguage(language, UploadMediaFile(run, file));
        }
        // create comes from MediaCommandOps. Its reply is printed without the source fill-in,
        // which is limited to reads.
        run.Printer().PrintOne(create(run.Client(), parents, body));
      });
}

// Builds only what was given. The caller calls it twice: once with an empty language to test for
// emptiness, then with the real one.
json::Value UpdateBody(const Command& command, std::string_view language) {
  const FlagValues f(command);
  json::Value body = json::Value::object();
  kMediaFlags.AddGiven(command, WriteVerb::kUpdate, language, body);
  AddRunBuiltFields(command, language, body);
  if (f.Given("url")) {
    const std::string& url = f.Text("url");
    // --url "" with language "en" gives source {"en": "upload"} and url {"en": null}. A non-empty
    // URL gives source "url" and the URL itself.
    body["source"] = Translated(language, url.empty() ? "upload" : "url");
    body["url"] = json::Value{{std::string(language), NilIfEmpty(url)}};
  }
  return body;
}

// Written by hand because the URL check may need the item's current type before sending.
CommandPtr NewMediaUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCmd(
      family, Scope::kItem,
      {.use = "update",
       .short_help = "Update a media item",
       .example =
           "  # Rename a media item\n"
           "  trovik media update 123 --name \"North gate\"\n\n"
           "  # Caption and attribution of an image\n"
           "  trovik media update 123 --caption \"The north gate\" --attribution \"Photo: City "
           "archive\"\n\n"
           "  # The French transcription of an audio item\n"
           "  trovik media update 123 --lang fr --transcription @stop1-fr.html\n\n"
           "  # Set a thumbnail (0 clears it)\n"
           "  trovik media update 123 --thumbnail-media-item-id 456\n\n"
           "  # Stream an audio item from an external URL, then switch back to its file\n"
           "  trovik media update 123 --url https://cdn.example.com/stop1.mp3\n"
           "  trovik media update 123 --url \"\"\n\n"
           "  # Switch an audio item to Amazon Polly text-to-speech\n"
           "  trovik media update 123 --polly-text \"Welcome!\" --polly-voice-id Joanna\n\n"
           "  # Show an image uncropped\n"
           "  trovik media update 123 --prefer-uncropped\n\n"
           "  # Clear a field with an empty value\n"
           "  trovik media update 123 --caption \"\"\n\n"
           "  # Change the primary language\n"
           "  trovik media update 123 --primary-language fr",
       .build = [](Command& self) { kMediaFlags.Declare(self, WriteVerb::kUpdate); }},
      [&run, get = family.ops.get, update = family.ops.update](Command& command, api::IDs ids,
                                                                const Args&) {
        const FlagValues f(command);
        // The checks needing no network come first.
        api::ValidateLanguage(f.Text("primary-language"));
        ValidateCroppingAliases(command);
        const bool polly = AnyFlagChanged(command, kPollyFlags);
        // Given counts even an empty --url, so clearing the URL while setting Polly is refused
        // too.
        if (polly && f.Given("url")) {
          throw Error(
              "--url and --polly-* are mutually exclusive: a media item's audio is either "
              "streamed from an external URL (--url) or rendered server-side by Amazon Polly "
              "(--polly-text + --polly-voice-id + --polly-engine + --polly-language-code) — "
              "pick one");
        }
        // Only a non-empty URL without Polly costs an extra read of the item.
        if (!polly && !f.Text("url").empty()) {
          // Only audio streams from a URL; the item's type says whether this one can.
          const json::Value item = get(run.Client(), ids);
          // A non-object reply leaves type at end(), so the check below passes.
          const auto type = item.is_object() ? item.find("type") : item.end();
          // Only a known, non-empty type other than "audio" is refused. A missing or non-string
          // type lets the server decide.
          if (type != item.end() && type->is_string() && !type->get<std::string>().empty() &&
              type->get<std::string>() != "audio") {
            throw Error(text::Sprintf(
                "--url (URL source) is only supported for audio media items (this item is "
                "--type=%s); video/image have no external-URL source — for video, upload the "
                "binary with `media upload`",
                type->get<std::string>()));
          }
        }
        // Refused or empty bodies fail before the account is asked for the content language.
        ValidateSoundtrack(f);
        // An empty language is enough to learn whether any field was given. An update with nothing
        // to send fails before the account is asked for a language.
        RequireFields(UpdateBody(command, ""), NoFieldsToUpdate("--name"));
        const std::string language = run.ContentLanguage();
        // The body is rebuilt with the real content language. This one is sent.
        run.Printer().PrintOne(update(run.Client(), ids, UpdateBody(command, language)));
      });
}

// A plain command, not a family one. The file path is the single positional argument.
CommandPtr NewMediaUploadCmd(RunState& run) {
  auto upload = std::make_unique<Command>(Command::Spec{
      .use = "upload <file> --media-id <id>",
      .short_help =
          "Attach a new file to an existing media item (use 'media create' to create a new one)",
      .long_help =
          "Upload a file and attach it to an existing media item via --media-id.\n\n"
          "Almost always use `trovik media create` instead: `trovik media upload` is only for\n"
          "attaching a new file (a language variant or a replacement) to an item that already\n"
          "exists. --media-id is required because an uploaded file without a media item would\n"
          "be orphaned: invisible in the TROVIK web editor and not linkable from the command\n"
          "line afterwards.",
      .example = "  # Preferred: create the media item and upload its file in one step\n"
                 "  trovik media create --type audio --title \"Stop 1\" --file stop1.mp3\n\n"
                 "  # Attach a replacement file under the default content language\n"
                 "  trovik media upload stop1-v2.mp3 --media-id 123\n\n"
                 "  # Attach the French variant\n"
                 "  trovik media upload stop1-fr.mp3 --media-id 123 --lang fr",
      .args = cmdline::ExactArgs(1),
      .run =
          [&run](Command& command, const Args& args) {
            // Checked before anything is uploaded, so a missing --media-id sends no file.
            const std::string& media_id = FlagValues(command).Text("media-id");
            if (media_id.empty()) {
              throw Error(
                  "--media-id is required. To upload a file and create a new media item for "
                  "it, use `trovik media create --type <type> --file <path>` instead.\n\nTo "
                  "attach a file to an existing media item, pass --media-id <id>");
            }
            const std::string language = run.ContentLanguage();
            json::Value body = json::Value::object();
            // The new file is uploaded first, then attached to the item under the content
            // language.
            body["file_uploaded_file_id"] =
                FileForLanguage(language, UploadMediaFile(run, args[0]));
            // The update is called through the API directly, not through MediaCommandOps.
            run.Printer().PrintOne(api::UpdateMediaItem(run.Client(), media_id, body));
          },
  });
  // A string flag with an empty default, which the run tests itself.
  MarkHandled(upload->Flags().String("media-id", nullptr, "",
                                     "Attach uploaded file to this media item ID (required)"));
  return upload;
}

// The list build hook adds the where-used filters to the generated list. Deletes go through
// CheckedDelete via MediaCommandOps.
CommandFamily MediaFamily(RunState& run) {
  return {
      .noun = "media item",
      .group_word = "media",
      .ops = MediaCommandOps(),
      .complete = CompleteMediaIDs,
      .group = {.use = "media",
                .short_help = "Manage media assets",
                .example = "  # List all media items\n"
                           "  trovik media list\n\n"
                           "  # Upload an image and create its media item\n"
                           "  trovik media create --type image --name \"North gate\" --file "
                           "gate.jpg"},
      .list = {.spec = {.short_help = "List media items",
                        .example = "  # List all media items\n"
                                   "  trovik media list\n\n"
                                   "  # Search by name\n"
                                   "  trovik media list --q \"gate\"\n\n"
                                   "  # Oldest first (sort fields: id, name, created_at, "
                                   "updated_at)\n"
                                   "  trovik media list --sort-field created_at "
                                   "--sort-direction asc\n\n"
                                   "  # Orphaned media, to clean up\n"
                                   "  trovik media list --unreferenced\n\n"
                                   "  # Just the IDs and names\n"
                                   "  trovik media list --jq '.[] | {id, name}'\n\n"
                                   "  # Or pipe the quiet output to jq\n"
                                   "  trovik media list --quiet | jq '.[].id'",
                        .build = [&run](Command& self) { AddReferenceFilters(run, self); }},
               .query = MediaListQuery(),
               .columns = MediaColumns()},
      .get = {.short_help = "Get a media item by ID",
              .example = "  # Show a media item\n"
                         "  trovik media get 123\n\n"
                         "  # As JSON\n"
                         "  trovik media get 123 --json\n\n"
                         "  # Just its type\n"
                         "  trovik media get 123 --jq '.type'"},
      .remove = {.spec = {.short_help = "Delete a media item",
                          .example = "  # Delete a media item\n"
                                     "  trovik media delete 123\n\n"
                                     "  # Delete only its French variant\n"
                                     "  trovik media delete 123 --lang fr"},
                 .done = "Media item {id} deleted.",
                 .done_language = "Removed {language} translations on media item {id}."},
  };
}

}  // namespace

CommandPtr NewMediaCmd(RunState& run) {
  const CommandFamily family = MediaFamily(run);
  // Create and update are this file's own versions. Get, list and delete come from the family row.
  CommandPtr group = NewFamilyGroup(
      run, family,
      {.writes = Commands(NewMediaCreateCmd(run, family), NewMediaUpdateCmd(run, family))});
  // upload is added after the generated commands. It is not one of the family's writes.
  group->AddCommand(NewMediaUploadCmd(run));
  return group;
}

}  // namespace trovik::cli
