// `trovik media create` and `media update` end to end (the file upload road has its own file):
// the sources and types a create accepts or refuses, the bodies sent, which update reads the
// item first, and the checks that send nothing.
#include <gtest/gtest.h>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace media_write_cases {

// The account files text under French unless --lang says otherwise.
constexpr const char* kFrench =
    R"({"account": {"id": 1, "settings": {"default_content_language": "fr"}}})";
// --name with --lang and no per-language text flag (the Polly settings are not such flags).

// A create with --lang de that the server answers: only the POST body matters.
std::vector<std::string> Posted(const std::string& body) {
  // Builds the expected request list for a create whose language comes from --lang: one POST to
  // the media items collection carrying body. With --lang given, no account read is expected ahead
  // of the POST. AccountLanguageAndHumanOutput below omits --lang, and its requests list
  // kAccountRead before its POST. The bodies passed in list their keys in alphabetical order, and
  // each per-language value sits under the "de" key, so --caption North becomes
  // "caption":{"de":"North"}.
  return {"POST /api/public/media_items " + body};
}

// Accepted bodies show how flags map. Texts such as caption, title and transcription go under the
// language key, and so does zoomable. Name, type, compress_media and thumbnail_media_item_id stay
// top level. An empty --attribution is left out, an empty --timecoded-transcription sends null,
// thumbnail 0 sends null, and --title also fills name for audio. --url adds source url, and any
// --polly-* flag adds source polly. GeoreferencedNeedsMap has no --name and a zero soundtrack id,
// yet fails on georeferenced, so that check runs before the name and soundtrack checks. Empty
// --file and --url count as no source, but an empty --polly-engine= still counts.
const CommandCase kCreate[] = {
    // ---- accepted: the body of each source and type ----
    {.name = "ImageWithoutSource",
     .args = {"media", "create", "--type", "image", "--name", "Gate", "--caption", "North",
              "--attribution", "", "--zoomable=false", "--compress=false", "--lang", "de",
              "--quiet"},
     .out = Exact("{\n"
                  "  \"caption\": {\n"
                  "    \"de\": \"North\"\n"
                  "  },\n"
                  "  \"compress_media\": false,\n"
                  "  \"id\": 1,\n"
                  "  \"name\": \"Gate\",\n"
                  "  \"position\": 1,\n"
                  "  \"primary_language\": \"de\",\n"
                  "  \"type\": \"image\",\n"
                  "  \"zoomable\": {\n"
                  "    \"de\": false\n"
                  "  }\n"
                  "}\n"),
     .requests = Posted(R"({"caption":{"de":"North"},"compress_media":false,"name":"Gate",)"
                        R"("primary_language":"de","type":"image","zoomable":{"de":false}})")},
    {.name = "AccountLanguageAndHumanOutput",
     .args = {"media", "create", "--type", "map", "--name", "Plan", "--georeferenced",
              "--primary-language", "en"},
     .script = kFrench,
     .out = Exact("georeferenced:     true\n"
                  "id:                1\n"
                  "name:              Plan\n"
                  "position:          1\n"
                  "primary_language:  en\n"
                  "type:              map\n"),
     .requests = {kAccountRead,
                  R"(POST /api/public/media_items {"georeferenced":true,"name":"Plan",)"
                  R"("primary_language":"en","type":"map"})"}},
    {.name = "AudioTitleStandsInForName",
     .args = {"media", "create", "--type", "audio", "--title", "Stop 1", "--transcription",
              "Hello", "--timecoded-transcription", "", "--thumbnail-media-item-id", "0",
              "--lang", "de", "--quiet"},
     .out = Prefix("{\n"),
     .requests = Posted(R"({"name":"Stop 1","primary_language":"de",)"
                        R"("thumbnail_media_item_id":null,"timecoded_transcription":{"de":null},)"
                        R"("title":{"de":"Stop 1"},"transcription":{"de":"Hello"},)"
                        R"("type":"audio"})")},
    {.name = "AudioFromURL",
     .args = {"media", "create", "--type", "audio", "--name", "Intro", "--url",
              "https://cdn.example.com/a.mp3", "--lang", "de", "--quiet"},
     .out = Prefix("{\n"),
     .requests = Posted(R"({"name":"Intro","primary_language":"de","source":{"de":"url"},)"
                        R"("type":"audio","url":{"de":"https://cdn.example.com/a.mp3"}})")},
    {.name = "AudioFromPollyWithEmptyVoice",
     .args = {"media", "create", "--type", "audio", "--name", "Intro", "--polly-voice-id", "",
              "--lang", "de", "--quiet"},
     .out = Prefix("{\n"),
     .err = Exact(kNameWarning),
     .requests = Posted(R"({"name":"Intro","polly_voice_id":{"de":""},)"
                        R"("primary_language":"de","source":{"de":"polly"},"type":"audio"})")},
    {.name = "AudioFromPollyEveryFlag",
     .args = {"media", "create", "--type", "audio", "--name", "Intro", "--polly-text", "Hi",
              "--polly-engine", "neural", "--polly-language-code", "en-US", "--polly-voice-id",
              "Joanna", "--lang", "de", "--quiet"},
     .out = Prefix("{\n"),
     .requests = Posted(R"({"name":"Intro","polly_engine":{"de":"neural"},)"
                        R"("polly_language_code":{"de":"en-US"},"polly_text":{"de":"Hi"},)"
                        R"("polly_voice_id":{"de":"Joanna"},"primary_language":"de",)"
                        R"("source":{"de":"polly"},"type":"audio"})")},
    {.name = "VideoWithSoundtrackAndCropping",
     .args = {"media", "create", "--type", "video", "--name", "Film",
              "--soundtrack-uploaded-file-id", "9", "--prefer-uncropped", "--lang", "de",
              "--quiet"},
     .out = Prefix("{\n"),
     .err = Exact(kNameWarning),
     .requests = Posted(R"({"allow_cropping_media":true,"name":"Film","primary_language":"de",)"
                        R"("soundtrack_uploaded_file_id":9,"type":"video"})")},
    {.name = "DescriptionFromFile",
     .args = {"media", "create", "--type", "image", "--name", "Gate", "--description",
              "@desc.txt", "--lang", "de", "--quiet"},
     .out = Prefix("{\n"),
     .requests = Posted(R"({"description":{"de":"From a file"},"name":"Gate",)"
                        R"("primary_language":"de","type":"image"})"),
     .files = {{"desc.txt", "From a file"}}},

    // ---- refused, in the order of the checks; nothing is sent ----
    {.name = "TypeRequired",
     .args = {"media", "create", "--name", "x"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"type\" not set\n")},
    {.name = "TypeUnknown",
     .args = {"media", "create", "--type", "Image", "--name", "x"},
     .status = 1,
     .err = Exact("Error: invalid media type \"Image\" (valid: map, webpackage, animation, audio, "
                  "image, video, webvideo, ar, data)\n")},
    {.name = "GeoreferencedNeedsMap",
     .args = {"media", "create", "--type", "image", "--georeferenced=false",
              "--soundtrack-uploaded-file-id", "0"},
     .status = 1,
     .err = Exact("Error: --georeferenced applies only to --type map media\n")},
    {.name = "SoundtrackNeedsVideo",
     .args = {"media", "create", "--type", "image", "--name", "x",
              "--soundtrack-uploaded-file-id", "5"},
     .status = 1,
     .err = Exact("Error: --soundtrack-uploaded-file-id applies only to --type video media\n")},
    {.name = "ZoomableNeedsImage",
     .args = {"media", "create", "--type", "video", "--name", "x", "--zoomable"},
     .status = 1,
     .err = Exact("Error: --zoomable applies only to --type image media\n")},
    {.name = "TimecodedNeedsAudioOrVideo",
     .args = {"media", "create", "--type", "image", "--name", "x", "--timecoded-transcription",
              ""},
     .status = 1,
     .err = Exact("Error: --timecoded-transcription applies only to --type audio or video "
                  "media\n")},
    {.name = "WebvideoRefused",
     .args = {"media", "create", "--type", "webvideo", "--name", "x"},
     .status = 1,
     .err = Prefix("Error: --type webvideo requires a Remote subtype (account, remote_type) that "
                   "the CLI cannot author yet.")},
    {.name = "PrimaryLanguageChecked",
     .args = {"media", "create", "--type", "image", "--name", "x", "--primary-language", "xx"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"xx\".")},
    {.name = "CroppingAliases",
     .args = {"media", "create", "--type", "image", "--name", "x", "--prefer-uncropped",
              "--allow-cropping-media=false"},
     .status = 1,
     .err = Exact("Error: --prefer-uncropped and --allow-cropping-media are aliases for the same "
                  "field (allow_cropping_media, \"whether to prefer uncropped media\") — pass "
                  "only one\n")},
    {.name = "PollyNeedsAudio",
     .args = {"media", "create", "--type", "video", "--name", "x", "--polly-text", "Hi"},
     .status = 1,
     .err = Exact("Error: --polly-* flags only apply to audio media items (got --type=video). "
                  "Amazon Polly renders audio server-side; image / video / other types don't "
                  "have a Polly source\n")},
    {.name = "FileAndURL",
     .args = {"media", "create", "--type", "image", "--name", "x", "--file", "a.jpg", "--url",
              "https://x"},
     .status = 1,
     .err = Exact("Error: --file, --url, and --polly-* are mutually exclusive: a media item's "
                  "audio is either uploaded to TROVIK (--file), streamed from an external URL "
                  "(--url), or rendered server-side by Amazon Polly (--polly-text + "
                  "--polly-voice-id + --polly-engine + --polly-language-code) — pick one\n")},
    {.name = "URLAndEmptyPollyFlag",
     .args = {"media", "create", "--type", "audio", "--name", "x", "--url", "https://x",
              "--polly-engine="},
     .status = 1,
     .err = Prefix("Error: --file, --url, and --polly-* are mutually exclusive")},
    {.name = "EmptyFileAndURLAreNoSources",
     .args = {"media", "create", "--type", "image", "--name", "x", "--file", "", "--url", "",
              "--lang", "de", "--quiet"},
     .out = Prefix("{\n"),
     .requests = Posted(R"({"name":"x","primary_language":"de","type":"image"})")},
    {.name = "URLNeedsAudio",
     .args = {"media", "create", "--type", "video", "--name", "x", "--url", "https://x"},
     .status = 1,
     .err = Exact("Error: --url (URL source) is only supported for --type audio; for --type=video "
                  "upload the binary with --file <path> instead\n")},
    {.name = "NameRequiredForImage",
     .args = {"media", "create", "--type", "image", "--title", "Gate"},
     .script = kFrench,
     .status = 1,
     .err = Exact("Error: --name is required (audio/video fall back to --title; every other type "
                  "needs --name explicitly)\n")},
    {.name = "SoundtrackMustBePositive",
     .args = {"media", "create", "--type", "video", "--name", "Film",
              "--soundtrack-uploaded-file-id", "0"},
     .script = kFrench,
     .status = 1,
     .err = Exact("Error: --soundtrack-uploaded-file-id must be a positive integer (uploaded file "
                  "id 0 does not exist)\n")},
};

// Empty fixture: each CommandCase from kCreate arrives as the test parameter, so a new create
// check needs only a new row in the table above and no new test code. It is a separate fixture
// from MediaUpdate, so the two tables can reuse case names such as SoundtrackMustBePositive,
// PrimaryLanguageChecked and CroppingAliases without clashing. A refused row that also sets
// .script, such as NameRequiredForImage, still expects no requests, so its check must fail before
// the account read.
class MediaCreate : public ::testing::TestWithParam<CommandCase> {};
// One test body serves every row. It passes the current case whole to RunCommandCase, so args,
// script, files, expected status, stdout, stderr and requests all travel in the case rather than
// being spelled out here.
TEST_P(MediaCreate, Run) { RunCommandCase(GetParam()); }
// Instantiates one test per kCreate entry, in table order, under the Cases prefix, with CaseName()
// supplying each test's suffix. GoogleTest requires these suffixes to be unique within one
// instantiation and made only of letters, digits and underscores. Row names in kCreate are written
// in that CamelCase form, and two rows with the same name here would make the suite fail to
// register.
INSTANTIATE_TEST_SUITE_P(Cases, MediaCreate, ::testing::ValuesIn(kCreate), CaseName());

// Item 42 is an image, 43 audio, 44 has a type that is not a text.
constexpr const char* kItems = R"({
  "account": {"id": 1, "settings": {"default_content_language": "fr"}},
  "seed": {"/api/public/media_items": [
    {"id": 42, "name": "Gate", "type": "image"},
    {"id": 43, "name": "Intro", "type": "audio"},
    {"id": 44, "name": "Odd", "type": 7}]}})";

// Only a non-empty --url reads the item first. Audio item 43 and item 44, whose type is not a
// text, pass after one GET. Image item 42 fails after the GET with no PATCH, and a missing 99
// stops on the 404. An empty --url reads nothing and reverts source to upload with url null.
// Without --lang, the PATCH is preceded by the account read, as in NoTypeRulesWithoutRead, where
// type-bound flags also go unchecked. Empty texts go out as "", thumbnail 0 as null, and an empty
// thumbnail value is dropped with a warning. Root flags alone leave nothing to update.
const CommandCase kUpdate[] = {
    {.name = "EmptyURLRevertsToUploadWithoutRead",
     .args = {"media", "update", "43", "--url", "", "--quiet"},
     .script = kItems,
     .out = Prefix("{\n"),
     .requests = {kAccountRead,
                  R"(PATCH /api/public/media_items/43 {"source":{"fr":"upload"},"url":{"fr":null}})"}},
    {.name = "URLOnAudioReadsOnce",
     .args = {"media", "update", "43", "--url", "x", "--lang", "en", "--json"},
     .script = kItems,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 43,\n"
                  "    \"name\": \"Intro\",\n"
                  "    \"position\": 2,\n"
                  "    \"source\": {\n"
                  "      \"en\": \"url\"\n"
                  "    },\n"
                  "    \"type\": \"audio\",\n"
                  "    \"url\": {\n"
                  "      \"en\": \"x\"\n"
                  "    }\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/media_items/43",
                  R"(PATCH /api/public/media_items/43 {"source":{"en":"url"},"url":{"en":"x"}})"}},
    {.name = "URLOnImageFailsAfterOneRead",
     .args = {"media", "update", "42", "--url", "x"},
     .script = kItems,
     .status = 1,
     .err = Exact("Error: --url (URL source) is only supported for audio media items (this item "
                  "is --type=image); video/image have no external-URL source — for video, upload "
                  "the binary with `media upload`\n"),
     .requests = {"GET /api/public/media_items/42"}},
    {.name = "URLOnItemWithoutTextTypePasses",
     .args = {"media", "update", "44", "--url", "x", "--lang", "en", "--quiet"},
     .script = kItems,
     .out = Prefix("{\n"),
     .requests = {"GET /api/public/media_items/44",
                  R"(PATCH /api/public/media_items/44 {"source":{"en":"url"},"url":{"en":"x"}})"}},
    {.name = "URLReadFails",
     .args = {"media", "update", "99", "--url", "x"},
     .script = kItems,
     .status = 1,
     .err = Contains("404"),
     .requests = {"GET /api/public/media_items/99"}},
    {.name = "EmptyURLWithPolly",
     .args = {"media", "update", "43", "--url", "", "--polly-text", "Hi"},
     .script = kItems,
     .status = 1,
     .err = Exact("Error: --url and --polly-* are mutually exclusive: a media item's audio is "
                  "either streamed from an external URL (--url) or rendered server-side by "
                  "Amazon Polly (--polly-text + --polly-voice-id + --polly-engine + "
                  "--polly-language-code) — pick one\n")},
    {.name = "NoTypeRulesWithoutRead",
     .args = {"media", "update", "42", "--zoomable", "--georeferenced",
              "--soundtrack-uploaded-file-id", "3", "--timecoded-transcription", "WEBVTT",
              "--polly-engine", "neural", "--quiet"},
     .script = kItems,
     .out = Prefix("{\n"),
     .requests = {kAccountRead,
                  R"(PATCH /api/public/media_items/42 {"georeferenced":true,)"
                  R"("polly_engine":{"fr":"neural"},"soundtrack_uploaded_file_id":3,)"
                  R"("source":{"fr":"polly"},"timecoded_transcription":{"fr":"WEBVTT"},)"
                  R"("zoomable":{"fr":true}})"}},
    {.name = "EmptyTextsAndZeroThumbnail",
     .args = {"media", "update", "42", "--caption", "", "--name", "", "--primary-language", "",
              "--thumbnail-media-item-id", "0", "--compress", "--lang", "en", "--quiet"},
     .script = kItems,
     .out = Prefix("{\n"),
     .requests = {R"(PATCH /api/public/media_items/42 {"caption":{"en":""},"compress_media":true,)"
                  R"("name":"","primary_language":"","thumbnail_media_item_id":null})"}},
    {.name = "EmptyThumbnailDroppedWithWarning",
     .args = {"media", "update", "42", "--thumbnail-media-item-id=", "--title", "T", "--lang",
              "en", "--quiet"},
     .script = kItems,
     .out = Prefix("{\n"),
     .err = Exact("warning: --thumbnail-media-item-id received an empty value and was ignored; "
                  "pass a positive integer to set it, or omit the flag.\n"),
     .requests = {R"(PATCH /api/public/media_items/42 {"title":{"en":"T"}})"}},
    {.name = "HumanOutput",
     .args = {"media", "update", "42", "--name", "North gate", "--lang", "en"},
     .script = kItems,
     .out = Exact("id:        42\n"
                  "name:      North gate\n"
                  "position:  1\n"
                  "type:      image\n"),
     .err = Exact(kNameWarning),
     .requests = {R"(PATCH /api/public/media_items/42 {"name":"North gate"})"}},
    {.name = "Nothing",
     .args = {"media", "update", "42"},
     .script = kItems,
     .status = 1,
     .err = Exact("Error: no fields to update; pass at least one flag (e.g. --name)\n")},
    {.name = "OnlyRootFlags",
     .args = {"media", "update", "42", "--lang", "fr", "--progress", "--json"},
     .script = kItems,
     .status = 1,
     .err = Contains("no fields to update; pass at least one flag (e.g. --name)")},
    {.name = "SoundtrackMustBePositive",
     .args = {"media", "update", "42", "--soundtrack-uploaded-file-id", "-1", "--caption", "x"},
     .script = kItems,
     .status = 1,
     .err = Exact("Error: --soundtrack-uploaded-file-id must be a positive integer (uploaded file "
                  "id 0 does not exist)\n")},
    {.name = "PrimaryLanguageChecked",
     .args = {"media", "update", "42", "--primary-language", "english"},
     .script = kItems,
     .status = 1,
     .err = Prefix("Error: unsupported language \"english\".")},
    {.name = "CroppingAliases",
     .args = {"media", "update", "42", "--allow-cropping-media", "--prefer-uncropped"},
     .script = kItems,
     .status = 1,
     .err = Prefix("Error: --prefer-uncropped and --allow-cropping-media are aliases")},
    {.name = "NeedsOneArgument",
     .args = {"media", "update", "--name", "x"},
     .status = 2,
     .err = Prefix("Error: accepts 1 arg(s), received 0\n")},

    // ---- upload's own checks ----
    {.name = "UploadWithoutMediaIDSendsNothing",
     .args = {"media", "upload", "photo.jpg", "--progress"},
     .script = kItems,
     .status = 1,
     .err = Exact("Error: --media-id is required. To upload a file and create a new media item "
                  "for it, use `trovik media create --type <type> --file <path>` instead.\n\nTo "
                  "attach a file to an existing media item, pass --media-id <id>\n"),
     .files = {{"photo.jpg", "bytes"}}},
    {.name = "UploadNeedsOneFile",
     .args = {"media", "upload", "a.jpg", "b.jpg", "--media-id", "42"},
     .status = 2,
     .err = Prefix("Error: accepts 1 arg(s), received 2\n")},
};

// Fixture for kUpdate, which also holds two upload checks. A missing --media-id fails before
// anything is sent, even with photo.jpg present and a script loaded. Two positional files give
// status 2, the same argument-count status as an update without its id. Field and flag checks exit
// with 1 instead.
class MediaUpdate : public ::testing::TestWithParam<CommandCase> {};
// Same single-line body as MediaCreate: the whole case, including any seeded files such as
// photo.jpg for the upload rows, goes to RunCommandCase unchanged.
TEST_P(MediaUpdate, Run) { RunCommandCase(GetParam()); }
// One test per kUpdate entry under the Cases prefix, upload rows included, so those appear under
// MediaUpdate as well. Suffixes from CaseName() must be unique within this instantiation only.
// That is why this table can repeat names already used in kCreate.
INSTANTIATE_TEST_SUITE_P(Cases, MediaUpdate, ::testing::ValuesIn(kUpdate), CaseName());

}  // namespace media_write_cases
}  // namespace
}  // namespace trovik::testing
