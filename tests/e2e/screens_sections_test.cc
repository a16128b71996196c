// `trovik screens sections` end to end: list, get, add, update, remove and reorder of the story
// sections of a screen against the fake platform; the requests sent (byte for byte), the output
// in human and machine form, the defaults of add (text position, map type), the layouts of each
// section type, the fixed order of the checks, and the input refused before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"
#include "support/command_texts.h"
#include "support/help_check.h"

namespace trovik::testing {
namespace {
namespace screens_sections_cases {

// Screen 42 with two sections.
constexpr const char* kSeeded = R"({"seed": {
  "/api/public/screens": [{"id": 42, "name": "Story", "type": "story"}],
  "/api/public/screens/42/story_sections": [
    {"id": 7, "type": "text", "title": {"en": "Intro", "fr": "Debut"}},
    {"id": 8, "type": "single_media", "title": {"en": "Photo"}}
  ]}})";

// The request-line prefix for every add case on screen 42: method, path and one trailing space. A
// case appends the JSON body, so kPost + R"({"type":"text"})" yields "POST
// /api/public/screens/42/story_sections {"type":"text"}". Every expected body in these tables
// lists its keys in alphabetical order (for example "lat" before "layout", "hide" before
// "hide_label"). A new field must therefore go in at its sorted place, or the byte-for-byte match
// fails.
const std::string kPost = "POST /api/public/screens/42/story_sections ";
// The same prefix for update. It is bound to section 7 on screen 42 because Update() always passes
// "7" and "--screen-id 42", and kOneSection seeds exactly that section. If the ids in Update()
// change, this path and the seed must change with them. Otherwise the fake platform answers for a
// different section, or the request line no longer matches.
const std::string kPatch = "PATCH /api/public/screens/42/story_sections/7 ";

// The section types in the order and separators the "invalid section type" error prints them,
// after "(valid: ". The add help's --type line uses the same text. The AddType completion case
// spells these same fifteen names out one per line, in the same order, without using this
// constant. Adding, removing or moving a type therefore means editing that expected output as
// well.
constexpr const char* kSectionTypes =
    "text, single_media, media_group, image_slider, link_group, social_group, location, menu, "
    "opening_time_group, price_group, badge_group, quiz_question, quiz_score, form, "
    "custom_widget";
// The ten link_group layouts, comma-and-space separated. The add-side "invalid section layout"
// error quotes this list for link_group, and the add help's --layout line also uses it. The update
// help writes the same ten names out literally instead of using this constant, so a change here
// must be repeated there.
constexpr const char* kLinkGroupLayouts =
    "list, button, icon, list_no_icon, button_no_icon, list_with_icon, button_with_icon, "
    "grid_image, wide_image, horizontal_slider";
// The union of every layout any section type accepts. It holds link_group's ten plus "icons", the
// one social_group layout not already among them; social_group's "list" is already present. Types
// with no layout set of their own are checked against this union, and so is update, which knows no
// type. For example, "icons" is refused for link_group but accepted for text, while "grid" is
// refused for both.
const std::string kSectionLayouts = std::string(kLinkGroupLayouts) + ", icons";


// Builds the argument vector for adding a section to screen 42, with the given flags after the
// positional screen id. For example, Add({"--type", "text"}) gives {"screens", "sections", "add",
// "42", "--type", "text"}. Cases that need another screen id or an extra positional argument write
// their args out in full instead. Examples are the ".." screen, "4?2" and the two-screen case.
std::vector<std::string> Add(std::vector<std::string> flags) {
  // The screen id is fixed at 42 so that every request built through Add() matches kPost.
  std::vector<std::string> args = {"screens", "sections", "add", "42"};
  // The flags keep the order the case gives them. This lets a check-order case put the
  // later-checked flag first. Add({"--type", "image_slider", "--start-location", "101", "--lat",
  // "91"}) still reports the start location, which shows the order of checks comes from the
  // command, not from the command line.
  args.insert(args.end(), flags.begin(), flags.end());
  // The flags vector is taken by value, so the braced list in each case is consumed here and
  // nothing is shared between cases.
  return args;
}

// Builds the argument vector for updating section 7 of screen 42, with the given flags last.
// Update({}) yields only the ids, which the "no fields specified to update" case relies on. Cases
// about a missing, empty or ".." screen id, or a "." section id, cannot use this helper and spell
// their args out.
std::vector<std::string> Update(std::vector<std::string> flags) {
  // Section 7 and screen 42 must agree with kPatch and with the single section kOneSection seeds;
  // the update replies shown in the cases are that seeded section with the patch applied.
  std::vector<std::string> args = {"screens", "sections", "update", "7", "--screen-id", "42"};
  // The flags go after --screen-id. Since --screen-id is an ordinary flag, the cases would behave
  // the same if it came later; only the request path depends on its value.
  args.insert(args.end(), flags.begin(), flags.end());
  // A new vector is returned per call, so each CommandCase owns its own args.
  return args;
}

// The list, get, remove and reorder cases, plus the bare group. In every table here, argument and
// flag parse errors end with status 2, while id, field and platform errors end with status 1.
// Error cases give no script and list no requests. --json wraps a result as {"data", "meta"} and,
// on error, prints {"error": ...} to stderr. --quiet prints the bare record. Ids are escaped as
// single path segments, so "4 2" becomes 4%202 and "7/8" becomes 7%2F8. With --lang, a translated
// title is reduced to that language's string, or null when it is missing. An empty --lang on
// remove deletes the whole section.
const CommandCase kReadRemoveReorder[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"screens", "sections", "list", "42"},
     .script = kSeeded,
     .out = Exact("ID  TYPE          POSITION  TITLE\n"
                  "7   text          1         [en] Intro [fr] Debut\n"
                  "8   single_media  2         [en] Photo\n"),
     .requests = {"GET /api/public/screens/42/story_sections"}},
    {.name = "ListPagingFooter",
     .args = {"screens", "sections", "list", "42", "--page", "1", "--per-page", "1"},
     .script = kSeeded,
     .out = Exact("ID  TYPE  POSITION  TITLE\n"
                  "7   text  1         [en] Intro [fr] Debut\n"
                  "\n"
                  "Showing 1 of 2 (page 1 of 2) — pass --page / --per-page to see more\n"),
     .requests = {"GET /api/public/screens/42/story_sections?page=1&per_page=1"}},
    {.name = "ListJSONLastPage",
     .args = {"screens", "sections", "list", "42", "--page", "2", "--per-page", "1", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 8,\n"
                  "      \"position\": 2,\n"
                  "      \"title\": {\n"
                  "        \"en\": \"Photo\"\n"
                  "      },\n"
                  "      \"type\": \"single_media\"\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": {\n"
                  "    \"page\": 2,\n"
                  "    \"pages\": 2,\n"
                  "    \"per_page\": 1,\n"
                  "    \"count\": 2\n"
                  "  }\n"
                  "}\n"),
     .requests = {"GET /api/public/screens/42/story_sections?page=2&per_page=1"}},
    {.name = "ListPlucksLanguage",
     .args = {"screens", "sections", "list", "42", "--lang", "fr", "--jq", ".[].title"},
     .script = kSeeded,
     .out = Exact("\"Debut\"\nnull\n"),
     .requests = {"GET /api/public/screens/42/story_sections"}},
    {.name = "ListHasNoSearch",
     .args = {"screens", "sections", "list", "42", "--q", "x"},
     .status = 2,
     .err = Exact("Error: unknown flag: --q\n")},
    {.name = "ListNoScreen",
     .args = {"screens", "sections", "list"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "ListDotDotScreen",
     .args = {"screens", "sections", "list", ".."},
     .status = 1,
     .err = Exact(kBadID)},

    // ---- get ----
    {.name = "GetHuman",
     .args = {"screens", "sections", "get", "8", "--screen-id", "42"},
     .script = kSeeded,
     .out = Exact("id:        8\n"
                  "position:  2\n"
                  "type:      single_media\n"
                  "title:\n"
                  "  en: Photo\n"),
     .requests = {"GET /api/public/screens/42/story_sections/8"}},
    {.name = "GetJSON",
     .args = {"screens", "sections", "get", "8", "--screen-id", "42", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 8,\n"
                  "    \"position\": 2,\n"
                  "    \"title\": {\n"
                  "      \"en\": \"Photo\"\n"
                  "    },\n"
                  "    \"type\": \"single_media\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/screens/42/story_sections/8"}},
    {.name = "GetPlucked",
     .args = {"screens", "sections", "get", "7", "--screen-id", "42", "--lang", "fr", "--jq",
              ".title", "-r"},
     .script = kSeeded,
     .out = Exact("Debut\n"),
     .requests = {"GET /api/public/screens/42/story_sections/7"}},
    {.name = "GetIDsFillOneSegmentEach",
     .args = {"screens", "sections", "get", "7/8", "--screen-id", "4 2"},
     .status = 1,
     .err = Exact("Error: API error 404: Not found\n"),
     .requests = {"GET /api/public/screens/4%202/story_sections/7%2F8"}},
    {.name = "GetWithoutScreen",
     .args = {"screens", "sections", "get", "7"},
     .status = 1,
     .err = Exact("Error: --screen-id is required\n")},
    {.name = "GetEmptyScreen",
     .args = {"screens", "sections", "get", "7", "--screen-id", "", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"--screen-id is required\"}\n")},
    {.name = "GetDotScreen",
     .args = {"screens", "sections", "get", "7", "--screen-id", "."},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetDotDotSection",
     .args = {"screens", "sections", "get", "..", "--screen-id", "42"},
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "GetNoSection",
     .args = {"screens", "sections", "get", "--screen-id", "42"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- remove ----
    {.name = "RemoveHuman",
     .args = {"screens", "sections", "remove", "7", "--screen-id", "42"},
     .script = kSeeded,
     .out = Exact("Removed section 7 from screen 42.\n"),
     .requests = {"DELETE /api/public/screens/42/story_sections/7"}},
    {.name = "RemoveJSON",
     .args = {"screens", "sections", "remove", "7", "--screen-id", "42", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"7\",\n"
                  "    \"screen_id\": \"42\"\n  },\n  \"meta\": null\n}\n"),
     .requests = {"DELETE /api/public/screens/42/story_sections/7"}},
    {.name = "RemoveOneLocaleHuman",
     .args = {"screens", "sections", "remove", "7", "--screen-id", "42", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Removed fr translations from section 7.\n"),
     .requests = {"DELETE /api/public/screens/42/story_sections/7?language=fr"}},
    {.name = "RemoveOneLocaleQuiet",
     .args = {"--lang", "fr", "screens", "sections", "remove", "7", "--screen-id", "42",
              "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"7\",\n  \"language\": \"fr\",\n"
                  "  \"screen_id\": \"42\"\n}\n"),
     .requests = {"DELETE /api/public/screens/42/story_sections/7?language=fr"}},
    {.name = "RemoveEmptyLangRemovesWhole",
     .args = {"screens", "sections", "remove", "7", "--screen-id", "42", "--lang", ""},
     .script = kSeeded,
     .out = Exact("Removed section 7 from screen 42.\n"),
     .requests = {"DELETE /api/public/screens/42/story_sections/7"}},
    {.name = "RemoveWithoutScreen",
     .args = {"screens", "sections", "remove", "7", "--lang", "fr"},
     .status = 1,
     .err = Exact("Error: --screen-id is required\n")},
    {.name = "RemoveDotDotScreen",
     .args = {"screens", "sections", "remove", "7", "--screen-id", ".."},
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "RemoveEmptySection",
     .args = {"screens", "sections", "remove", "", "--screen-id", "42"},
     .status = 1,
     .err = Exact("Error: invalid id \"\": an id cannot be empty, \".\" or \"..\"\n")},

    // ---- reorder ----
    {.name = "ReorderHuman",
     .args = {"screens", "sections", "reorder", "42", "8", "7"},
     .script = kSeeded,
     .out = Exact("Reordered.\n"),
     .requests = {"POST /api/public/screens/42/story_sections/update_positions "
                  R"({"positions":[{"id":8,"position":1},{"id":7,"position":2}]})"}},
    {.name = "ReorderJSON",
     .args = {"screens", "sections", "reorder", "42", "8", "7", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"ids\": [\n      \"8\",\n      \"7\"\n    ],\n"
                  "    \"reordered\": true\n  },\n  \"meta\": null\n}\n"),
     .requests = {"POST /api/public/screens/42/story_sections/update_positions "
                  R"({"positions":[{"id":8,"position":1},{"id":7,"position":2}]})"}},
    {.name = "ReorderDuplicate",
     .args = {"screens", "sections", "reorder", "42", "7", "8", "7"},
     .status = 1,
     .err = Exact("Error: duplicate section id \"7\" in reorder list: each id may appear only "
                  "once\n")},
    {.name = "ReorderNotAnInteger",
     .args = {"screens", "sections", "reorder", "42", "7", "x8"},
     .status = 1,
     .err = Exact("Error: invalid section id \"x8\": must be an integer\n")},
    {.name = "ReorderOnlyScreen",
     .args = {"screens", "sections", "reorder", "42"},
     .status = 2,
     .err = Exact("Error: requires at least 2 arg(s), only received 1\n")},
    {.name = "ReorderDotDotScreen",
     .args = {"screens", "sections", "reorder", "..", "7"},
     .status = 1,
     .err = Exact(kBadID)},

    // ---- the group ----
    {.name = "BareGroupPrintsHelp",
     .args = {"screens", "sections"},
     .out = Prefix("Manage story sections\n\nUsage:\n  trovik screens sections [flags]\n")},
    {.name = "NoAppearsIn",
     .args = {"screens", "sections", "appears-in", "7"},
     .status = 2,
     .err = Exact("Error: unknown command \"appears-in\" for \"trovik screens sections\"\n")},
};

// A parameterised fixture with no members. Each CommandCase from the table is one test instance.
// CaseName() turns the case's .name into the instance name, so names within one table must be
// unique and, as gtest requires, made only of letters, digits and underscores. The same name may
// repeat across tables, such as DotDotScreen in add and update, because each table has its own
// suite.
class SectionsReadRemoveReorder : public ::testing::TestWithParam<CommandCase> {};
// The body only forwards the current parameter to RunCommandCase. Every check of status, output,
// stderr and the requests seen by the fake platform happens inside that helper, so a failing case
// is found by its name, not by anything in this body.
TEST_P(SectionsReadRemoveReorder, Run) { RunCommandCase(GetParam()); }
// Instantiated under the prefix "Cases", so a single case runs with a filter such as
// --gtest_filter='Cases/SectionsReadRemoveReorder.Run/ListHuman'. ValuesIn reads the array at
// registration time, so kReadRemoveReorder must be defined above this line, as it is.
INSTANTIATE_TEST_SUITE_P(Cases, SectionsReadRemoveReorder, ::testing::ValuesIn(kReadRemoveReorder),
                         CaseName());

// ---- add ----

const CommandCase kAdd[] = {
    {.name = "TextUnderAccountLanguage",
     .args = Add({"--type", "text", "--title", "Hello", "--quiet"}),
     .script = R"({"account": {"id": 1, "settings": {"default_content_language": "fr"}}})",
     .out = Exact("{\n"
                  "  \"id\": 1,\n"
                  "  \"position\": 1,\n"
                  "  \"title\": {\n"
                  "    \"fr\": \"Hello\"\n"
                  "  },\n"
                  "  \"type\": \"text\"\n"
                  "}\n"),
     .requests = {kAccountRead, kPost + R"({"title":{"fr":"Hello"},"type":"text"})"}},
    {.name = "Human",
     .args = Add({"--type", "text", "--title", "Hello", "--lang", "en"}),
     .out = Exact("id:        1\n"
                  "position:  1\n"
                  "type:      text\n"
                  "title:\n"
                  "  en: Hello\n"),
     .requests = {kPost + R"({"title":{"en":"Hello"},"type":"text"})"}},
    {.name = "TranslatedTextsWhenNotEmpty",
     .args = Add({"--type", "text", "--title", "", "--subtitle", "S", "--body", "<p>B</p>",
                  "--description", "", "--caption", "C", "--aspect-ratio", "", "--lang", "de",
                  "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"body":{"de":"\u003cp\u003eB\u003c/p\u003e"},"caption":{"de":"C"},)"
                          R"("subtitle":{"de":"S"},"type":"text"})"}},
    {.name = "BodyFromStdin",
     .args = Add({"--type", "text", "--body", "@-", "--lang", "en", "--jq", ".body.en", "-r"}),
     .out = Exact("Once upon a time\n\n"),
     .requests = {kPost + R"({"body":{"en":"Once upon a time\n"},"type":"text"})"},
     .stdin_data = "Once upon a time\n"},
    // single_media always carries a text position, "none" unless given.
    {.name = "SingleMediaDefaultTextPosition",
     .args = Add({"--type", "single_media", "--media-item-id", "0", "--lang", "en", "--jq",
                  ".text_position"}),
     .out = Exact("\"none\"\n"),
     .requests = {kPost + R"({"media_item_id":null,"text_position":"none",)"
                          R"("type":"single_media"})"}},
    {.name = "SingleMediaEmptyTextPosition",
     .args = Add({"--type", "single_media", "--media-item-id", "5", "--text-position", "",
                  "--description", "D", "--auto-play", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"auto_play":true,"description":{"en":"D"},"media_item_id":5,)"
                          R"("text_position":"none","type":"single_media"})"}},
    {.name = "SingleMediaOwnTextPosition",
     .args = Add({"--type", "single_media", "--text-position", "left", "--lang", "en", "--jq",
                  ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"text_position":"left","type":"single_media"})"}},
    {.name = "TextEmptyTextPositionSendsNothing",
     .args = Add({"--type", "text", "--text-position", "", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"type":"text"})"}},
    {.name = "TextOwnTextPosition",
     .args = Add({"--type", "text", "--text-position", "top", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"text_position":"top","type":"text"})"}},
    // location sections get a map type unless one is given, even an empty one.
    {.name = "LocationDefaultMapType",
     .args = Add({"--type", "location", "--lat", "-33.8", "--lng", "151.2", "--display-address",
                  "Sydney", "--directions-enabled=false", "--map-id", "0", "--lang", "en",
                  "--jq", ".map_type"}),
     .out = Exact("\"single_location\"\n"),
     .requests = {kPost + R"({"directions_enabled":false,"display_address":{"en":"Sydney"},)"
                          R"("lat":-33.8,"lng":151.2,"map_id":null,"map_type":"single_location",)"
                          R"("type":"location"})"}},
    {.name = "LocationEmptyMapTypeKept",
     .args = Add({"--type", "location", "--map-type", "", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"map_type":"","type":"location"})"}},
    {.name = "LocationOwnMapType",
     .args = Add({"--type", "location", "--map-type", "multiple_locations", "--lang", "en",
                  "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"map_type":"multiple_locations","type":"location"})"}},
    {.name = "TextWithCoordinatesGetsNoMapType",
     .args = Add({"--type", "text", "--lat", "0", "--lng", "180", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"lat":0,"lng":180,"type":"text"})"}},
    {.name = "LinkGroupLayout",
     .args = Add({"--type", "link_group", "--layout", "button_with_icon", "--lang", "en", "--jq",
                  ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"layout":"button_with_icon","type":"link_group"})"}},
    {.name = "SocialGroupLayout",
     .args = Add({"--type", "social_group", "--layout", "icons", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"layout":"icons","type":"social_group"})"}},
    {.name = "OtherTypesTakeTheUnion",
     .args = Add({"--type", "text", "--layout", "icons", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"layout":"icons","type":"text"})"}},
    {.name = "EmptyLayoutSent",
     .args = Add({"--type", "link_group", "--layout", "", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"layout":"","type":"link_group"})"}},
    {.name = "QuizQuestion",
     .args = Add({"--type", "quiz_question", "--quiz-question-id", "5", "--zoomable", "--lang",
                  "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"quiz_question_id":5,"type":"quiz_question","zoomable":true})"}},
    {.name = "QuizScore",
     .args = Add({"--type", "quiz_score", "--quiz-id", "3", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"quiz_id":3,"type":"quiz_score"})"}},
    {.name = "MediaGroupSwitches",
     .args = Add({"--type", "media_group", "--title", "Galerie", "--lang", "fr", "--full-screen",
                  "--slideshow-enabled=false", "--collapsable", "--exposable-content",
                  "--hide=false", "--position", "0", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"collapsable":true,"exposable_content":true,)"
                          R"("full_screen":true,"hide":{"fr":false},"position":0,)"
                          R"("slideshow_enabled":false,"title":{"fr":"Galerie"},)"
                          R"("type":"media_group"})"}},
    {.name = "ImageSlider",
     .args = Add({"--type", "image_slider", "--left-media-item-id", "3", "--right-media-item-id",
                  "-1", "--start-location", "100", "--caption", "Before/after", "--aspect-ratio",
                  "16:9", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"aspect_ratio":"16:9","caption":{"en":"Before/after"},)"
                          R"("left_media_item_id":3,"right_media_item_id":null,)"
                          R"("start_location":100,"type":"image_slider"})"}},
    {.name = "ImageSliderStartZero",
     .args = Add({"--type", "image_slider", "--start-location", "0", "--lang", "en", "--jq",
                  ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"start_location":0,"type":"image_slider"})"}},
    {.name = "Menu",
     .args = Add({"--type", "menu", "--collection-id", "0", "--hide-label", "--lang", "en", "--jq",
                  ".id"}),
     .out = Exact("1\n"),
     .requests = {kPost + R"({"collection_id":null,"hide_label":true,"type":"menu"})"}},
    {.name = "EmptyMediaItemIDIsDropped",
     .args = Add({"--type", "image_slider", "--left-media-item-id", "", "--lang", "en", "--jq",
                  ".id"}),
     .out = Exact("1\n"),
     .err = Exact("warning: --left-media-item-id received an empty value and was ignored; pass a "
                  "positive integer to set it, or omit the flag.\n"),
     .requests = {kPost + R"({"type":"image_slider"})"}},
    {.name = "IDFillsOneSegment",
     .args = {"screens", "sections", "add", "4?2", "--type", "text", "--lang", "en", "--jq",
              ".id"},
     .out = Exact("1\n"),
     .requests = {"POST /api/public/screens/4%3F2/story_sections {\"type\":\"text\"}"}},
    {.name = "APIError",
     .args = Add({"--type", "text", "--lang", "en", "--json"}),
     .script = R"({"routes": [{"method": "POST", "path": "/api/public/screens/42/story_sections",
                  "reply": {"status": 422, "json": {"errors": [{"code": 422,
                  "message": "screen is not a story"}]}}}]})",
     .status = 1,
     .err = Exact("{\"error\":\"API error 422: screen is not a story\",\"errors\":[{\"code\":422,"
                  "\"message\":\"screen is not a story\"}],\"status_code\":422}\n"),
     .requests = {kPost + R"({"type":"text"})"}},

    // ---- the checks, in their fixed order; nothing is sent ----
    {.name = "WithoutType",
     .args = Add({"--title", "T"}),
     .status = 1,
     .err = Exact("Error: required flag(s) \"type\" not set\n")},
    {.name = "EmptyType",
     .args = Add({"--type", "", "--layout", "bogus"}),
     .status = 1,
     .err = Exact("Error: invalid section type \"\" (valid: " + std::string(kSectionTypes) +
                  ")\n")},
    {.name = "TypeLetterCase",
     .args = Add({"--type", "Text"}),
     .status = 1,
     .err = Exact("Error: invalid section type \"Text\" (valid: " + std::string(kSectionTypes) +
                  ")\n")},
    {.name = "QuizQuestionWithoutQuestion",
     .args = Add({"--type", "quiz_question", "--layout", "bogus"}),
     .status = 1,
     .err = Exact("Error: --type quiz_question requires --quiz-question-id <id> (a positive "
                  "QuizQuestion id; create one with `trovik quizzes questions add`)\n")},
    {.name = "QuizQuestionZero",
     .args = Add({"--type", "quiz_question", "--quiz-question-id", "0"}),
     .status = 1,
     .err = Prefix("Error: --type quiz_question requires --quiz-question-id <id>")},
    {.name = "QuizScoreWithoutQuiz",
     .args = Add({"--type", "quiz_score", "--quiz-question-id", "4"}),
     .status = 1,
     .err = Exact("Error: --type quiz_score requires --quiz-id <id> (a positive Quiz id; create "
                  "one with `trovik quizzes create`)\n")},
    {.name = "QuizScoreNegative",
     .args = Add({"--type", "quiz_score", "--quiz-id", "-2"}),
     .status = 1,
     .err = Prefix("Error: --type quiz_score requires --quiz-id <id>")},
    {.name = "FormRefused",
     .args = Add({"--type", "form", "--title", "T"}),
     .status = 1,
     .err = Exact("Error: --type form requires a form_id (a CRM form), which the CLI cannot "
                  "author yet; build form sections in the TROVIK web content editor\n")},
    {.name = "CustomWidgetRefused",
     .args = Add({"--type", "custom_widget"}),
     .status = 1,
     .err = Exact("Error: --type custom_widget requires a custom_widget_id, which the CLI cannot "
                  "author yet; build custom_widget sections in the TROVIK web content editor\n")},
    {.name = "LinkGroupRefusesIcons",
     .args = Add({"--type", "link_group", "--layout", "icons", "--text-position", "middle"}),
     .status = 1,
     .err = Exact("Error: invalid section layout \"icons\" (valid: " +
                  std::string(kLinkGroupLayouts) + ")\n")},
    {.name = "SocialGroupRefusesButton",
     .args = Add({"--type", "social_group", "--layout", "button"}),
     .status = 1,
     .err = Exact("Error: invalid section layout \"button\" (valid: icons, list)\n")},
    {.name = "TextRefusesUnknownLayout",
     .args = Add({"--type", "text", "--layout", "grid"}),
     .status = 1,
     .err = Exact("Error: invalid section layout \"grid\" (valid: " + kSectionLayouts + ")\n")},
    {.name = "TextPositionBeforeMapType",
     .args = Add({"--type", "single_media", "--text-position", "middle", "--map-type", "x"}),
     .status = 1,
     .err = Exact("Error: invalid text-position \"middle\" (valid: left, right, top, bottom, "
                  "none)\n")},
    {.name = "MapTypeBeforeStartLocation",
     .args = Add({"--type", "location", "--map-type", "Single_location", "--start-location",
                  "101"}),
     .status = 1,
     .err = Exact("Error: invalid map-type \"Single_location\" (valid: single_location, "
                  "multiple_locations)\n")},
    // Not the name order: --lat would sort before --start-location.
    {.name = "StartLocationBeforeLatitude",
     .args = Add({"--type", "image_slider", "--start-location", "101", "--lat", "91"}),
     .status = 1,
     .err = Exact("Error: --start-location must be between 0 and 100; got 101\n")},
    {.name = "StartLocationNegative",
     .args = Add({"--type", "image_slider", "--start-location", "-1"}),
     .status = 1,
     .err = Exact("Error: --start-location must be between 0 and 100; got -1\n")},
    {.name = "LatitudeOutOfRange",
     .args = Add({"--type", "location", "--lat", "91", "--lng", "200"}),
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got 91\n")},
    {.name = "LatitudeNaN",
     .args = Add({"--type", "location", "--lat", "NaN", "--lng", "0"}),
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got NaN\n")},
    {.name = "LongitudeOutOfRange",
     .args = Add({"--type", "location", "--lat", "90", "--lng", "-180.5"}),
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got -180.5\n")},
    {.name = "LongitudeInfinite",
     .args = Add({"--type", "location", "--lat", "0", "--lng", "Inf"}),
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got +Inf\n")},
    // The range comes before the pair: a lone bad latitude reports its range.
    {.name = "LoneLatitudeOutOfRange",
     .args = Add({"--type", "location", "--lat", "-91"}),
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got -91\n")},
    {.name = "LatitudeWithoutLongitude",
     .args = Add({"--type", "location", "--lat", "10"}),
     .status = 1,
     .err = Exact("Error: --lat and --lng must be set together: a coordinate needs both halves "
                  "(a half-set pair stores a pin at an incomplete location)\n")},
    {.name = "LongitudeWithoutLatitude",
     .args = Add({"--type", "location", "--lng", "10", "--lang", "en"}),
     .status = 1,
     .err = Prefix("Error: --lat and --lng must be set together")},
    {.name = "DotDotScreen",
     .args = {"screens", "sections", "add", "..", "--type", "text", "--lang", "en"},
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "TwoScreens",
     .args = {"screens", "sections", "add", "42", "43", "--type", "text"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 2\n")},
};

class SectionsAdd : public ::testing::TestWithParam<CommandCase> {};
// Defaults on add depend on the type. A single_media section with no --text-position, or an empty
// one, is sent "none", while a text section with an empty value sends no text_position at all. A
// location section with no --map-type gets "single_location", but an explicit empty map type is
// sent as "", and a text section with coordinates gets no map type. --start-location 0 is sent,
// not dropped, which shows zero is a real value for that flag.
TEST_P(SectionsAdd, Run) { RunCommandCase(GetParam()); }
// Instantiated under "Cases" as Cases/SectionsAdd.Run/<name>. The case names repeat some from the
// update table, such as TextPositionBeforeMapType, without clashing, because the suite names
// differ.
INSTANTIATE_TEST_SUITE_P(Cases, SectionsAdd, ::testing::ValuesIn(kAdd), CaseName());

// ---- update ----

constexpr const char* kOneSection = R"({"seed": {"/api/public/screens/42/story_sections": [
    {"id": 7, "type": "text", "title": {"en": "Old"}}]}})";

// The update cases. Unlike add, update sends empty texts as given: text_position, map_type and
// aspect_ratio as "", and a translated field such as subtitle as {"en": ""}. It sends one
// coordinate alone, since there is no pair check, and checks --layout only against the union,
// since no type is known. The account language is read before "no fields specified to update", so
// that error still shows one request. Root flags such as --lang and --quiet do not count as
// fields. --screen-id is checked before any field value. --type is not a flag of update at all.
const CommandCase kUpdate[] = {
    {.name = "TitleHuman",
     .args = Update({"--title", "New", "--lang", "en"}),
     .script = kOneSection,
     .out = Exact("id:        7\n"
                  "position:  1\n"
                  "type:      text\n"
                  "title:\n"
                  "  en: New\n"),
     .requests = {kPatch + R"({"title":{"en":"New"}})"}},
    {.name = "JSON",
     .args = Update({"--position", "2", "--lang", "en", "--json"}),
     .script = kOneSection,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 7,\n"
                  "    \"position\": 2,\n"
                  "    \"title\": {\n"
                  "      \"en\": \"Old\"\n"
                  "    },\n"
                  "    \"type\": \"text\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {kPatch + R"({"position":2})"}},
    {.name = "EmptyTitleUnderAccountLanguage",
     .args = Update({"--title", "", "--jq", ".title"}),
     .script = kOneSection,
     .out = Exact("{\"en\":\"\"}\n"),
     .requests = {kAccountRead, kPatch + R"({"title":{"en":""}})"}},
    // No pair check on update: one coordinate alone is sent alone.
    {.name = "LatitudeAlone",
     .args = Update({"--lat", "10", "--lang", "en", "--jq", ".lat"}),
     .script = kOneSection,
     .out = Exact("10\n"),
     .requests = {kPatch + R"({"lat":10})"}},
    {.name = "AnyLayoutOfTheUnion",
     .args = Update({"--layout", "icons", "--lang", "en", "--jq", ".layout"}),
     .script = kOneSection,
     .out = Exact("\"icons\"\n"),
     .requests = {kPatch + R"({"layout":"icons"})"}},
    {.name = "EmptyTextsSent",
     .args = Update({"--text-position", "", "--map-type", "", "--aspect-ratio", "", "--subtitle",
                     "", "--lang", "en", "--jq", ".id"}),
     .script = kOneSection,
     .out = Exact("7\n"),
     .requests = {kPatch + R"({"aspect_ratio":"","map_type":"","subtitle":{"en":""},)"
                           R"("text_position":""})"}},
    {.name = "ReferencesClearAndHide",
     .args = Update({"--media-item-id", "0", "--quiz-id", "-1", "--quiz-question-id", "9",
                     "--hide=false", "--lang", "it", "--jq", ".id"}),
     .script = kOneSection,
     .out = Exact("7\n"),
     .requests = {kPatch + R"({"hide":{"it":false},"media_item_id":null,"quiz_id":null,)"
                           R"("quiz_question_id":9})"}},
    // Every flag of the table, each under its key in its form.
    {.name = "EveryFlag",
     .args = Update({"--title", "T", "--subtitle", "S", "--body", "B", "--description", "D",
                     "--media-item-id", "1", "--text-position", "right", "--layout", "list",
                     "--lat", "1.5", "--lng", "-2.5", "--map-type", "single_location",
                     "--display-address", "A", "--directions-enabled", "--position", "3",
                     "--collapsable=false", "--exposable-content", "--hide", "--auto-play",
                     "--zoomable=false", "--full-screen", "--slideshow-enabled",
                     "--quiz-question-id", "4", "--quiz-id", "5", "--caption", "C",
                     "--aspect-ratio", "4:3", "--left-media-item-id", "6",
                     "--right-media-item-id", "7", "--start-location", "50", "--collection-id",
                     "8", "--hide-label=false", "--map-id", "9", "--lang", "en", "--jq", ".id"}),
     .script = kOneSection,
     .out = Exact("7\n"),
     .requests = {kPatch + R"({"aspect_ratio":"4:3","auto_play":true,"body":{"en":"B"},)"
                           R"("caption":{"en":"C"},"collapsable":false,"collection_id":8,)"
                           R"("description":{"en":"D"},"directions_enabled":true,)"
                           R"("display_address":{"en":"A"},"exposable_content":true,)"
                           R"("full_screen":true,"hide":{"en":true},"hide_label":false,)"
                           R"("lat":1.5,"layout":"list","left_media_item_id":6,"lng":-2.5,)"
                           R"("map_id":9,"map_type":"single_location","media_item_id":1,)"
                           R"("position":3,"quiz_id":5,"quiz_question_id":4,)"
                           R"("right_media_item_id":7,"slideshow_enabled":true,)"
                           R"("start_location":50,"subtitle":{"en":"S"},"text_position":"right",)"
                           R"("title":{"en":"T"},"zoomable":false})"}},

    // ---- the checks, in their fixed order; nothing is sent ----
    {.name = "NothingToUpdateAfterLanguage",
     .args = Update({}),
     .script = kOneSection,
     .status = 1,
     .err = Exact("Error: no fields specified to update\n"),
     .requests = {kAccountRead}},
    {.name = "RootFlagsDoNotCount",
     .args = Update({"--lang", "en", "--quiet"}),
     .status = 1,
     .err = Exact("{\"error\":\"no fields specified to update\"}\n")},
    {.name = "ScreenFirst",
     .args = {"screens", "sections", "update", "7", "--layout", "bogus"},
     .status = 1,
     .err = Exact("Error: --screen-id is required\n")},
    {.name = "EmptyScreen",
     .args = {"screens", "sections", "update", "7", "--screen-id", "", "--title", "T"},
     .status = 1,
     .err = Exact("Error: --screen-id is required\n")},
    {.name = "LayoutOutsideTheUnion",
     .args = Update({"--layout", "grid", "--text-position", "x"}),
     .status = 1,
     .err = Exact("Error: invalid section layout \"grid\" (valid: " + kSectionLayouts + ")\n")},
    {.name = "TextPositionBeforeMapType",
     .args = Update({"--map-type", "x", "--text-position", "center"}),
     .status = 1,
     .err = Exact("Error: invalid text-position \"center\" (valid: left, right, top, bottom, "
                  "none)\n")},
    {.name = "MapTypeBeforeStartLocation",
     .args = Update({"--start-location", "101", "--map-type", "many"}),
     .status = 1,
     .err = Exact("Error: invalid map-type \"many\" (valid: single_location, "
                  "multiple_locations)\n")},
    {.name = "StartLocationBeforeLatitude",
     .args = Update({"--lat", "-100", "--start-location", "-1"}),
     .status = 1,
     .err = Exact("Error: --start-location must be between 0 and 100; got -1\n")},
    {.name = "LatitudeBeforeLongitude",
     .args = Update({"--lng", "500", "--lat", "nan"}),
     .status = 1,
     .err = Exact("Error: --lat must be between -90 and 90; got NaN\n")},
    {.name = "LongitudeOutOfRange",
     .args = Update({"--lng", "181"}),
     .status = 1,
     .err = Exact("Error: --lng must be between -180 and 180; got 181\n")},
    {.name = "DotDotScreen",
     .args = {"screens", "sections", "update", "7", "--screen-id", "..", "--title", "T", "--lang",
              "en"},
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "DotSection",
     .args = {"screens", "sections", "update", ".", "--screen-id", "42", "--title", "T", "--lang",
              "en"},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "NoTypeFlag",
     .args = Update({"--type", "text"}),
     .status = 2,
     .err = Exact("Error: unknown flag: --type\n")},
};

// The fixture for the update table. As with the other suites, each case's .name becomes the
// instance name through CaseName(), so the names in kUpdate must be unique and made only of
// letters, digits and underscores.
class SectionsUpdate : public ::testing::TestWithParam<CommandCase> {};
// RunCommandCase does all the checking. In the ReferencesClearAndHide case, --media-item-id 0 and
// --quiz-id -1 must come out as null while --quiz-question-id 9 is kept, and --hide=false is keyed
// by the --lang value: {"it": false}.
TEST_P(SectionsUpdate, Run) { RunCommandCase(GetParam()); }
// Instantiated as Cases/SectionsUpdate.Run/<name>. The EveryFlag case is the full map from flag to
// request key. A new update flag belongs there, at its alphabetical place in the expected body,
// and its help text belongs in kHelp.
INSTANTIATE_TEST_SUITE_P(Cases, SectionsUpdate, ::testing::ValuesIn(kUpdate), CaseName());

// The shell-completion case. "__complete" followed by the command line and an empty last word asks
// for candidates for the --type value. The expected stdout is every section type, one per line,
// followed by a final directive line. Stderr names that directive as
// "ShellCompDirectiveNoFileComp", so file names are not offered. Both outputs are compared
// exactly, so the list must keep the same order as kSectionTypes.
const CommandCase kCompletion[] = {
    {.name = "AddType",
     .args = {"__complete", "screens", "sections", "add", "42", "--type", ""},
     .out = Exact("text\nsingle_media\nmedia_group\nimage_slider\nlink_group\nsocial_group\n"
                  "location\nmenu\nopening_time_group\nprice_group\nbadge_group\nquiz_question\n"
                  "quiz_score\nform\ncustom_widget\n:4\n"),
     .err = Exact("Completion ended with directive: ShellCompDirectiveNoFileComp\n")},
};

// The fixture for the completion table, which holds one case.
class SectionsCompletion : public ::testing::TestWithParam<CommandCase> {};
// Completion output is checked through the same RunCommandCase as ordinary commands. The case
// gives no script and no requests, so completing a type sends nothing to the platform.
TEST_P(SectionsCompletion, Run) { RunCommandCase(GetParam()); }
// Instantiated as Cases/SectionsCompletion.Run/AddType.
INSTANTIATE_TEST_SUITE_P(Cases, SectionsCompletion, ::testing::ValuesIn(kCompletion), CaseName());

// ---- help ----

const std::pair<std::string, std::string> kScreenIDFlag = {"--screen-id string",
                                                           "Screen ID (required)"};

// The flags whose help is the same on add and update.
const std::vector<std::pair<std::string, std::string>> kSharedFlags = {
    {"--lat float", "Latitude (location sections)"},
    {"--lng float", "Longitude (location sections)"},
    {"--display-address string", "Display address for location sections"},
    {"--directions-enabled", "Enable directions for location sections"},
    {"--caption string", "Caption for an image_slider section (translatable; respects --lang)."},
    {"--aspect-ratio string", "Aspect ratio for an image_slider section (e.g. \"16:9\")."},
    {"--left-media-item-id int",
     "Left/before image media item ID (image_slider section; on update, pass 0 to clear)."},
    {"--right-media-item-id int",
     "Right/after image media item ID (image_slider section; on update, pass 0 to clear)."},
    {"--start-location int", "Initial slider position, 0–100 (image_slider section)."},
    {"--collection-id int",
     "Collection ID the menu section links to (menu section; on update, pass 0 to clear)."},
    {"--hide-label", "Hide the label on a menu section (menu section)."},
    {"--map-id int",
     "Map ID backing a location section (location section; on update, pass 0 to clear)."},
    {"--exposable-content",
     "Show a preview of the body content before the \"read more\" toggle (only meaningful with "
     "--collapsable)."},
};

// Returns the given command-specific flags with every entry of kSharedFlags appended after them.
// It is used by the add and update help cases, so the flags whose help text is identical on both
// commands are written once. The parameter is taken by value, so the braced list built in kHelp is
// extended and returned, and kSharedFlags itself is never changed.
std::vector<std::pair<std::string, std::string>> WithShared(
    std::vector<std::pair<std::string, std::string>> flags) {
  // The shared entries go after the command's own, in kSharedFlags order. The result for add is
  // its --type ... --quiz-id entries followed by --lat ... --exposable-content.
  flags.insert(flags.end(), kSharedFlags.begin(), kSharedFlags.end());
  // The returned vector is what HelpCase.flags holds for that command.
  return flags;
}

// The help cases, one per command of the group. Each gives the args, the expected usage line, the
// short help, flag pairs of flag-with-type and description, and substrings that must appear. The
// group's "Available Commands" block fixes the subcommand order and the description column. The
// short help also opens the BareGroupPrintsHelp output. Add and update differ in ways worth
// keeping. Add's --text-position and --map-type name their defaults, and update's do not. Update's
// --layout names the union and has --screen-id, while add has --type. Reorder lists no flags.
const HelpCase kHelp[] = {
    {.args = {"screens", "sections"},
     .use = "trovik screens sections [flags]",
     .short_help = "Manage story sections",
     .contains = {"Available Commands:\n"
                  "  list        List story sections for a screen\n"
                  "  get         Get a story section by ID\n"
                  "  add         Add a story section to a screen\n"
                  "  update      Update a story section\n"
                  "  remove      Remove a story section (or just one of its translation locales)\n"
                  "  reorder     Reorder story sections\n"
                  "  badges      Manage badges sub-items\n"
                  "  links       Manage links sub-items\n"
                  "  media       Manage media sub-items\n"
                  "  prices      Manage prices sub-items\n"
                  "  social      Manage social sub-items\n"
                  "  hours       Manage hours sub-items\n",
                  "trovik screens sections list 42", "--type text"}},
    {.args = {"screens", "sections", "list"},
     .use = "trovik screens sections list <screen-id> [flags]",
     .short_help = "List story sections for a screen",
     .flags = {{"--page int", "Page number"}, {"--per-page int", "Results per page"}},
     .contains = {"--quiet | jq"}},
    {.args = {"screens", "sections", "get"},
     .use = "trovik screens sections get <section-id> [flags]",
     .short_help = "Get a story section by ID",
     .flags = {kScreenIDFlag},
     .contains = {"--screen-id 42"}},
    {.args = {"screens", "sections", "add"},
     .use = "trovik screens sections add <screen-id> [flags]",
     .short_help = "Add a story section to a screen",
     .flags = WithShared({
         {"--type string", "Section type (required; one of: " + std::string(kSectionTypes) + ")"},
         {"--title string", "Section title"},
         {"--subtitle string", "Section subtitle (text sections only)"},
         {"--body string",
          "Section body (text sections only). Accepts @file to inline a file's contents (e.g. "
          "--body @story.html), or @- to read stdin."},
         {"--description string", "Section description (media sections only)"},
         {"--media-item-id int", "Media item ID (single_media sections only)"},
         {"--text-position string",
          "Text position for single_media sections (left, right, top, bottom, none; default: "
          "none)"},
         {"--layout string",
          "Section layout. link_group: " + std::string(kLinkGroupLayouts) +
              ". social_group: icons, list. (validated against the --type's own set)"},
         {"--map-type string",
          "Map type for location sections (single_location, multiple_locations; default: "
          "single_location)"},
         {"--position int",
          "Position within the screen (0-based; omit to append at the end). Note: the API "
          "server of the us region (the default) currently appends new sections whatever this "
          "value (no insert-and-shift at create time yet); to place a section precisely, add "
          "it, then run 'trovik screens sections reorder'."},
         {"--collapsable",
          "Render the section's body collapsed behind a \"read more\" toggle (available on any "
          "section with translatable body content: text, single_media, etc.). Pair with "
          "--exposable-content to show a content preview before the toggle."},
         {"--hide",
          "Hide this section in the current --lang (any section type). Per-locale: hide it in "
          "one language while leaving it visible in others. Re-show with 'trovik screens "
          "sections update <id> --hide=false'."},
         {"--auto-play",
          "Start the attached audio/video automatically on screen entry (single_media "
          "sections). For media_group sections, set auto-play per item via 'trovik screens "
          "sections media add/update --auto-play'."},
         {"--zoomable",
          "Let viewers pinch/tap-to-zoom on the section's image (single_media / media_group / "
          "quiz_question sections). No effect on text or non-image sections."},
         {"--full-screen",
          "Render the section's media full-screen (media_group sections). No effect on other "
          "section types."},
         {"--slideshow-enabled",
          "Auto-advance through the media items as a slideshow (media_group sections). No "
          "effect on other section types."},
         {"--quiz-question-id int",
          "QuizQuestion ID to embed (required for --type quiz_question). Create the question "
          "with 'trovik quizzes questions add'."},
         {"--quiz-id int",
          "Quiz ID whose final score to show (required for --type quiz_score). Create the quiz "
          "with 'trovik quizzes create'."},
     }),
     .contains = {"--type single_media --media-item-id", "--position 0", "--auto-play",
                  "--lang fr", "--type quiz_question", "--type quiz_score"}},
    {.args = {"screens", "sections", "update"},
     .use = "trovik screens sections update <section-id> [flags]",
     .short_help = "Update a story section",
     .flags = WithShared({
         kScreenIDFlag,
         {"--title string", "New section title"},
         {"--subtitle string", "New section subtitle (text sections only)"},
         {"--body string",
          "New section body (text sections only). Accepts @file to inline a file's contents "
          "(e.g. --body @story.html), or @- to read stdin."},
         {"--description string", "New section description (media sections only)"},
         {"--media-item-id int", "New media item ID (single_media sections only; pass 0 to clear)"},
         {"--text-position string",
          "Text position for single_media sections (left, right, top, bottom, none)"},
         {"--layout string",
          "Section layout. link_group: list, button, icon, list_no_icon, button_no_icon, "
          "list_with_icon, button_with_icon, grid_image, wide_image, horizontal_slider. "
          "social_group: icons, list. (union validated: " +
              kSectionLayouts + ")"},
         {"--map-type string",
          "Map type for location sections (single_location, multiple_locations)"},
         {"--position int",
          "Move the section to this position within the screen (0-based; 0 = top). Omit to "
          "leave the order unchanged. To reorder several sections at once, use 'trovik screens "
          "sections reorder'."},
         {"--collapsable",
          "Render the section's body collapsed behind a \"read more\" toggle. Pair with "
          "--exposable-content to show a content preview before the toggle."},
         {"--hide",
          "Hide this section in the current --lang (any section type). Per-locale: hide it in "
          "one language while leaving it visible in others. Pass --hide=false to re-show."},
         {"--auto-play",
          "Start the attached audio/video automatically on screen entry (single_media "
          "sections). For media_group items, see 'trovik screens sections media update "
          "--auto-play'."},
         {"--zoomable",
          "Let viewers pinch/tap-to-zoom on the section's image (single_media / media_group / "
          "quiz_question sections)."},
         {"--full-screen", "Render the section's media full-screen (media_group sections)."},
         {"--slideshow-enabled",
          "Auto-advance through the media items as a slideshow (media_group sections)."},
         {"--quiz-question-id int",
          "Point a quiz_question section at a different QuizQuestion ID (pass 0 to clear)."},
         {"--quiz-id int", "Point a quiz_score section at a different Quiz ID (pass 0 to clear)."},
     }),
     .contains = {"--layout button_with_icon", "--collapsable --exposable-content",
                  "--display-address"}},
    {.args = {"screens", "sections", "remove"},
     .use = "trovik screens sections remove <section-id> [flags]",
     .short_help = "Remove a story section (or just one of its translation locales)",
     .flags = {kScreenIDFlag},
     .contains = {"--lang fr"}},
    {.args = {"screens", "sections", "reorder"},
     .use = "trovik screens sections reorder <screen-id> <section-id>... [flags]",
     .short_help = "Reorder story sections",
     .contains = {"trovik screens sections reorder 42 "}},
};

// The fixture for the help table. Its parameter is a HelpCase, not a CommandCase, and
// HelpCaseName() derives each instance name from it. The rules for gtest parameter names still
// apply: the names must be unique and made only of letters, digits and underscores.
class SectionsHelp : public ::testing::TestWithParam<HelpCase> {};
// RunHelpCase does all the checking of usage, short help, flags and contained texts. The flag
// descriptions here must match the command's help word for word, including the en dash in "0–100"
// and the escaped quotes.
TEST_P(SectionsHelp, Run) { RunHelpCase(GetParam()); }
// Instantiated as Cases/SectionsHelp.Run/<name>. Because kHelp is read at registration time,
// WithShared runs during static initialisation, after kSharedFlags, which is defined earlier in
// this same unit.
INSTANTIATE_TEST_SUITE_P(Cases, SectionsHelp, ::testing::ValuesIn(kHelp), HelpCaseName());

}  // namespace screens_sections_cases
}  // namespace
}  // namespace trovik::testing
