// The six sub-item groups of `trovik screens sections` (badges, links, media, prices, social,
// hours) end to end: each group's path segment, the parent taken from --screen-id and
// --section-id (or the list's argument), each kind's flags and body forms, the name-ordered walk
// of the value checks, the outputs, and the input refused before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_case.h"
#include "support/command_texts.h"
#include "support/help_check.h"

namespace trovik::testing {
namespace {
namespace screens_section_items_cases {

// Two links in section 99 of screen 42.
constexpr const char* kLinks = R"({"seed": {
  "/api/public/screens/42/story_sections/99/link_items": [
    {"id": 5, "link_type": "url", "url": {"en": "https://a.example"},
     "link_text": {"en": "Site", "fr": "Le site"}},
    {"id": 6, "link_type": "instagram", "link_text": {"en": "Insta"}}
  ]}})";

// Common prefix of every expected request path in the cases built with In(). It ends in a slash so
// that a group's segment follows directly: kSection + "link_items/5" gives
// "/api/public/screens/42/story_sections/99/link_items/5". Its 42 and 99 are the ids that In()
// appends, so changing one without the other breaks every expected request.
const std::string kSection = "/api/public/screens/42/story_sections/99/";

// The exact text the link-type error and the --link-type help line must contain, compared
// verbatim, so the order, commas and spaces all matter. Its first twelve names are exactly
// kSocialNetworks; the rest (internal, url, email and so on) are link types only.
constexpr const char* kLinkTypes =
    "twitter, whatsapp, wechat, facebook, instagram, pinterest, youtube, vimeo, linkedin, "
    "tiktok, weibo, bluesky, internal, url, email, phone, live_tours, settings, badges, "
    "favourites, download, app_rating, search";
// Valid social networks, in the same order as the start of kSinkTypes' list above, used by the
// social error and the --social-network help. "url" is a link type but is absent here, which
// SocialRefusesOtherLinkTypes depends on.
constexpr const char* kSocialNetworks =
    "twitter, whatsapp, wechat, facebook, instagram, pinterest, youtube, vimeo, linkedin, "
    "tiktok, weibo, bluesky";


// Expected stderr when --screen-id is missing on any verb but list; the group name is spliced into
// the usage hint. For example, ScreenMissing("media") yields the hint "`trovik screens sections
// media <verb> [item-id...] ...`". List has its own wording because it also takes the screen id as
// its positional argument.
std::string ScreenMissing(const std::string& group) {
  // Matched through Exact, so the whole line, including the dash and the backticks, must equal the
  // program's output byte for byte.
  return "Error: --screen-id is required (pass it as a flag here: `trovik screens sections " +
         group +
         " <verb> [item-id...] --screen-id <id> --section-id <id>` — unlike `screens sections "
         "add <screen-id>`, the sub-item verbs take the item-id positionally)\n";
}

// Expected stderr when --section-id is missing or empty (GetWithoutSection passes ""), for every
// verb but list. List reports only "Error: --section-id is required\n", as ListWithoutSection
// shows.
std::string SectionMissing(const std::string& group) {
  // The leading "..." is literal text of the message, not an elided part; only the group name
  // varies between groups.
  return "Error: --section-id is required (pass it as a flag: `... " + group +
         " <verb> [item-id...] --screen-id <id> --section-id <id>`)\n";
}

// "screens sections <group> <verb> [args...] --screen-id 42 --section-id 99 [flags...]"
std::vector<std::string> In(const std::string& group, const std::string& verb,
                            std::vector<std::string> rest) {
  // Builds "screens sections <group> <verb>" first, because the group and the verb pick the
  // command the rest is parsed against.
  std::vector<std::string> args = {"screens", "sections", group, verb};
  // Caller words come next: positional item ids and each kind's flags. For example, In("links",
  // "get", {"5"}) gives screens sections links get 5 --screen-id 42 --section-id 99.
  args.insert(args.end(), rest.begin(), rest.end());
  // Both parent flags always go last and always carry 42 and 99, matching kSection. Cases that
  // test a missing, empty or ".." parent therefore spell out their args in full instead of calling
  // In().
  args.insert(args.end(), {"--screen-id", "42", "--section-id", "99"});
  return args;
}

// Cases for list, get, remove and reorder, plus the bare group. Each gives argv, an optional
// script (seeded items, or per-route replies), the expected stdout/stderr, the exit status, and
// the requests in order. Status 1 marks a refused value and status 2 an argument-count error;
// those cases list no request. The seeded items carry no position, yet list and get show 1 and 2,
// taken from their order in the seed. ListFlagWinsOverArgument expects screen 5 from --screen-id
// over the positional 6.
const CommandCase kReadRemoveReorder[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"screens", "sections", "links", "list", "42", "--section-id", "99"},
     .script = kLinks,
     .out = Exact("ID  POSITION  LINK_TEXT               LINK_TYPE  URL\n"
                  "5   1         [en] Site [fr] Le site  url        [en] https://a.example\n"
                  "6   2         [en] Insta              instagram  -\n"),
     .requests = {"GET " + kSection + "link_items"}},
    {.name = "ListJSONHasNoMeta",
     .args = {"screens", "sections", "links", "list", "--screen-id", "42", "--section-id", "99",
              "--json"},
     .script = R"({"seed": {"/api/public/screens/42/story_sections/99/link_items": [
                    {"id": 5, "link_type": "url"}]}})",
     .out = Exact("{\n"
                  "  \"data\": [\n"
                  "    {\n"
                  "      \"id\": 5,\n"
                  "      \"link_type\": \"url\",\n"
                  "      \"position\": 1\n"
                  "    }\n"
                  "  ],\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET " + kSection + "link_items"}},
    {.name = "ListPlucksLanguage",
     .args = {"screens", "sections", "links", "list", "42", "--section-id", "99", "--lang", "fr",
              "--jq", ".[].link_text"},
     .script = kLinks,
     .out = Exact("\"Le site\"\nnull\n"),
     .requests = {"GET " + kSection + "link_items"}},
    // The flag wins over the argument.
    {.name = "ListFlagWinsOverArgument",
     .args = {"screens", "sections", "hours", "list", "6", "--screen-id", "5", "--section-id",
              "99", "--jq", "length"},
     .out = Exact("0\n"),
     .requests = {"GET /api/public/screens/5/story_sections/99/opening_time_items"}},
    // The reply is read loosely: anything but a list of objects under "items" is no item.
    {.name = "ListLooseReply",
     .args = {"screens", "sections", "media", "list", "42", "--section-id", "99", "--quiet"},
     .script = R"({"routes": [{"method": "GET",
                  "path": "/api/public/screens/42/story_sections/99/media_items",
                  "reply": {"json": {"items": [{"id": 1}, 2, "x"], "meta": {"page": 1}}}}]})",
     .out = Exact("[\n  {\n    \"id\": 1\n  }\n]\n"),
     .requests = {"GET " + kSection + "media_items"}},
    {.name = "ListWithoutScreen",
     .args = {"screens", "sections", "prices", "list", "--section-id", "99"},
     .status = 1,
     .err = Exact("Error: screen id is required: pass it positionally (`... prices list "
                  "<screen-id> --section-id <id>`) or via --screen-id\n")},
    {.name = "ListEmptyScreenArgument",
     .args = {"screens", "sections", "prices", "list", "", "--section-id", "99"},
     .status = 1,
     .err = Exact("Error: screen id is required: pass it positionally (`... prices list "
                  "<screen-id> --section-id <id>`) or via --screen-id\n")},
    {.name = "ListWithoutSection",
     .args = {"screens", "sections", "prices", "list", "42"},
     .status = 1,
     .err = Exact("Error: --section-id is required\n")},
    {.name = "ListTwoArguments",
     .args = {"screens", "sections", "links", "list", "6", "7", "--section-id", "99"},
     .status = 2,
     .err = Exact("Error: accepts at most 1 arg(s), received 2\n")},
    {.name = "ListDotDotScreen",
     .args = {"screens", "sections", "links", "list", "..", "--section-id", "99"},
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "ListDotDotSection",
     .args = {"screens", "sections", "links", "list", "42", "--section-id", ".."},
     .status = 1,
     .err = Exact(kBadID)},

    // ---- get ----
    {.name = "GetHuman",
     .args = In("links", "get", {"5"}),
     .script = kLinks,
     .out = Exact("id:         5\n"
                  "link_type:  url\n"
                  "position:   1\n"
                  "link_text:\n"
                  "  en: Site\n"
                  "  fr: Le site\n"
                  "url:\n"
                  "  en: https://a.example\n"),
     .requests = {"GET " + kSection + "link_items/5"}},
    {.name = "GetJSON",
     .args = In("links", "get", {"6", "--json"}),
     .script = kLinks,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 6,\n"
                  "    \"link_text\": {\n"
                  "      \"en\": \"Insta\"\n"
                  "    },\n"
                  "    \"link_type\": \"instagram\",\n"
                  "    \"position\": 2\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET " + kSection + "link_items/6"}},
    {.name = "GetPlucked",
     .args = In("links", "get", {"5", "--lang", "fr", "--jq", ".link_text", "-r"}),
     .script = kLinks,
     .out = Exact("Le site\n"),
     .requests = {"GET " + kSection + "link_items/5"}},
    {.name = "GetWithoutEither",
     .args = {"screens", "sections", "badges", "get", "5"},
     .status = 1,
     .err = Exact(ScreenMissing("badges"))},
    {.name = "GetWithoutSection",
     .args = {"screens", "sections", "badges", "get", "5", "--screen-id", "42", "--section-id",
              ""},
     .status = 1,
     .err = Exact(SectionMissing("badges"))},
    {.name = "GetDotDotScreen",
     .args = {"screens", "sections", "links", "get", "5", "--screen-id", "..", "--section-id",
              "99"},
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "GetDotSection",
     .args = {"screens", "sections", "links", "get", "5", "--screen-id", "42", "--section-id",
              "."},
     .status = 1,
     .err = Exact("Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetEmptyItem",
     .args = In("links", "get", {""}),
     .status = 1,
     .err = Exact("Error: invalid id \"\": an id cannot be empty, \".\" or \"..\"\n")},
    {.name = "GetNoItem",
     .args = In("links", "get", {}),
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},

    // ---- remove: the whole item, --lang or not ----
    {.name = "RemoveHuman",
     .args = In("links", "remove", {"5"}),
     .script = kLinks,
     .out = Exact("Removed.\n"),
     .requests = {"DELETE " + kSection + "link_items/5"}},
    {.name = "RemoveIgnoresLang",
     .args = In("links", "remove", {"5", "--lang", "fr", "--json"}),
     .script = kLinks,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"5\"\n  },\n"
                  "  \"meta\": null\n}\n"),
     .requests = {"DELETE " + kSection + "link_items/5"}},
    {.name = "RemoveWithoutScreen",
     .args = {"screens", "sections", "social", "remove", "5", "--section-id", "99"},
     .status = 1,
     .err = Exact(ScreenMissing("social"))},
    {.name = "RemoveDotDotItem",
     .args = In("social", "remove", {".."}),
     .status = 1,
     .err = Exact(kBadID)},

    // ---- reorder ----
    {.name = "ReorderHuman",
     .args = In("links", "reorder", {"6", "5"}),
     .script = kLinks,
     .out = Exact("Reordered.\n"),
     .requests = {"POST " + kSection + "link_items/update_positions "
                  R"({"positions":[{"id":6,"position":1},{"id":5,"position":2}]})"}},
    {.name = "ReorderJQ",
     .args = In("hours", "reorder", {"3", "--jq", ".ids"}),
     .out = Exact("[\"3\"]\n"),
     .requests = {"POST " + kSection + "opening_time_items/update_positions "
                  R"({"positions":[{"id":3,"position":1}]})"}},
    {.name = "ReorderNotAnInteger",
     .args = In("media", "reorder", {"1", "two"}),
     .status = 1,
     .err = Exact("Error: invalid sub-item id \"two\": must be an integer\n")},
    {.name = "ReorderDuplicate",
     .args = In("media", "reorder", {"1", "2", "+1"}),
     .status = 1,
     .err = Exact("Error: duplicate sub-item id \"+1\" in reorder list: each id may appear only "
                  "once\n")},
    {.name = "ReorderNoItems",
     .args = In("media", "reorder", {}),
     .status = 2,
     .err = Exact("Error: requires at least 1 arg(s), only received 0\n")},
    {.name = "ReorderWithoutScreen",
     .args = {"screens", "sections", "media", "reorder", "1", "2"},
     .status = 1,
     .err = Exact(ScreenMissing("media"))},
    {.name = "ReorderDotDotSection",
     .args = {"screens", "sections", "media", "reorder", "1", "--screen-id", "42", "--section-id",
              ".."},
     .status = 1,
     .err = Exact(kBadID)},

    // ---- the groups ----
    {.name = "BareGroupPrintsHelp",
     .args = {"screens", "sections", "prices"},
     .out = Prefix("Manage prices sub-items\n\nUsage:\n"
                   "  trovik screens sections prices [flags]\n")},
};

// Runs every kReadRemoveReorder case through RunCommandCase. The loose-reply case keeps only
// {"id": 1} out of [{"id": 1}, 2, "x"] and drops "meta" from the --quiet output. The remove cases
// expect one DELETE whether or not --lang is passed, with the id echoed as the string "5".
class SectionItemsReadRemoveReorder : public ::testing::TestWithParam<CommandCase> {};
// Reorder turns the ids into a positions body numbered from 1 in the given order: "6 5" sends
// {"id":6,"position":1},{"id":5,"position":2}. The ids are compared as integers, so "+1" counts as
// a duplicate of 1 and "two" is refused before anything is sent.
TEST_P(SectionItemsReadRemoveReorder, Run) { RunCommandCase(GetParam()); }
// ValuesIn expands the array into one test per element, and CaseName() is passed as gtest's
// parameter-name generator, so a failure reports the case's name rather than its index.
INSTANTIATE_TEST_SUITE_P(Cases, SectionItemsReadRemoveReorder,
                         ::testing::ValuesIn(kReadRemoveReorder), CaseName());

// ---- add and update, kind by kind ----

const CommandCase kWrites[] = {
    // ---- each kind's path segment and flags ----
    {.name = "BadgesAdd",
     .args = In("badges", "add", {"--badge-id", "0", "--badge-group-id", "3", "--position", "2",
                                  "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection +
                  R"(badge_items {"badge_group_id":3,"badge_id":null,"position":2})"}},
    {.name = "LinksAddURL",
     .args = In("links", "add", {"--link-type", "url", "--url", "https://x.example/?a&b",
                                 "--link-text", "Site", "--lang", "fr", "--quiet"}),
     .out = Exact("{\n"
                  "  \"id\": 1,\n"
                  "  \"link_text\": {\n"
                  "    \"fr\": \"Site\"\n"
                  "  },\n"
                  "  \"link_type\": \"url\",\n"
                  "  \"position\": 1,\n"
                  "  \"url\": {\n"
                  "    \"fr\": \"https://x.example/?a\\u0026b\"\n"
                  "  }\n"
                  "}\n"),
     .requests = {"POST " + kSection +
                  R"(link_items {"link_text":{"fr":"Site"},"link_type":"url",)"
                  R"("url":{"fr":"https://x.example/?a\u0026b"}})"}},
    {.name = "LinksAddInternal",
     .args = In("links", "add", {"--link-type", "internal", "--item-type", "Screen", "--item-id",
                                 "12", "--icon-type", "stock_icon", "--stock-icon", "map-pin",
                                 "--position", "0", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection +
                  R"(link_items {"icon_type":"stock_icon","item_id":12,"item_type":"Screen",)"
                  R"("link_type":"internal","position":0,"stock_icon":"map-pin"})"}},
    {.name = "LinksEmptyValuesSent",
     .args = In("links", "add", {"--item-type", "", "--item-id", "0", "--link-type", "",
                                 "--icon-type", "", "--username", "", "--lang", "en", "--jq",
                                 ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection +
                  R"(link_items {"icon_type":"","item_id":null,"item_type":null,)"
                  R"("link_type":"","username":{"en":""}})"}},
    {.name = "MediaAdd",
     .args = In("media", "add", {"--media-item-id", "0", "--auto-play=false", "--start-time", "0",
                                 "--position", "1", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection +
                  R"(media_items {"auto_play":false,"media_item_id":null,"position":1,)"
                  R"("start_time":0})"}},
    {.name = "MediaEmptyIDDropped",
     .args = In("media", "add", {"--media-item-id=", "--auto-play", "--lang", "en", "--jq",
                                 ".id"}),
     .out = Exact("1\n"),
     .err = Exact("warning: --media-item-id received an empty value and was ignored; pass a "
                  "positive integer to set it, or omit the flag.\n"),
     .requests = {"POST " + kSection + R"(media_items {"auto_play":true})"}},
    {.name = "PricesAdd",
     .args = In("prices", "add", {"--price-cents", "-5", "--price-currency", "USD",
                                  "--description", "Adult", "--lang", "fr", "--json"}),
     .out = Prefix("{\n  \"data\": {\n    \"description\": {\n      \"fr\": \"Adult\"\n"),
     .requests = {"POST " + kSection +
                  R"(price_items {"description":{"fr":"Adult"},"price_cents":-5,)"
                  R"("price_currency":"USD"})"}},
    {.name = "PricesDescriptionFromStdin",
     .args = In("prices", "add", {"--description", "@-", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection + R"(price_items {"description":{"en":"Child \u0026 teen"}})"},
     .stdin_data = "Child & teen"},
    {.name = "SocialAdd",
     .args = In("social", "add", {"--social-network", "instagram", "--username", "@trovik",
                                  "--link-text", "Follow us", "--position", "4", "--lang", "en",
                                  "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection +
                  R"(social_items {"link_text":{"en":"Follow us"},"position":4,)"
                  R"("social_network":"instagram","username":{"en":"@trovik"}})"}},
    {.name = "HoursAddUnderLang",
     .args = In("hours", "add", {"--description", "Monday-Friday", "--time", "9:00-17:00",
                                 "--lang", "fr", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection +
                  R"(opening_time_items {"description":{"fr":"Monday-Friday"},)"
                  R"("time":{"fr":"9:00-17:00"}})"}},
    {.name = "AddNoKindFlagSendsEmptyObject",
     .args = In("badges", "add", {"--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {kAccountRead, "POST " + kSection + "badge_items {}"}},
    {.name = "AddIgnoresStrayWords",
     .args = In("hours", "add", {"stray", "--time", "24/7", "--lang", "en", "--jq", ".id"}),
     .out = Exact("1\n"),
     .requests = {"POST " + kSection + R"(opening_time_items {"time":{"en":"24/7"}})"}},
    {.name = "AddHuman",
     .args = In("prices", "add", {"--price-cents", "1500", "--lang", "en"}),
     .out = Exact("id:           1\n"
                  "position:     1\n"
                  "price_cents:  1500\n"),
     .requests = {"POST " + kSection + R"(price_items {"price_cents":1500})"}},
    {.name = "UpdateLinkText",
     .args = In("links", "update", {"5", "--link-text", "New", "--lang", "en", "--jq",
                                    ".link_text"}),
     .script = kLinks,
     .out = Exact("{\"en\":\"New\"}\n"),
     .requests = {"PATCH " + kSection + R"(link_items/5 {"link_text":{"en":"New"}})"}},
    {.name = "UpdateJSON",
     .args = In("hours", "update", {"3", "--position", "0", "--lang", "en", "--json"}),
     .script = R"({"seed": {"/api/public/screens/42/story_sections/99/opening_time_items": [
                    {"id": 3, "time": {"en": "9-5"}}]}})",
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"id\": 3,\n"
                  "    \"position\": 0,\n"
                  "    \"time\": {\n"
                  "      \"en\": \"9-5\"\n"
                  "    }\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"PATCH " + kSection + R"(opening_time_items/3 {"position":0})"}},
    {.name = "UpdateHuman",
     .args = In("social", "update", {"8", "--social-network", "", "--lang", "en"}),
     .script = R"({"seed": {"/api/public/screens/42/story_sections/99/social_items": [
                    {"id": 8, "social_network": "weibo"}]}})",
     .out = Exact("id:              8\n"
                  "position:        1\n"
                  "social_network:  \n"),
     .requests = {"PATCH " + kSection + R"(social_items/8 {"social_network":""})"}},

    // ---- checks; nothing is sent ----
    // The walk goes by flag name: --icon-type, then --item-type, then --link-type.
    {.name = "LinksIconTypeReportedFirst",
     .args = In("links", "add", {"--link-type", "web", "--icon-type", "emoji", "--lang", "en"}),
     .status = 1,
     .err = Exact("Error: invalid icon type \"emoji\" (valid: media_item, stock_icon, clear)\n")},
    {.name = "LinksItemTypeBeforeLinkType",
     .args = In("links", "add", {"--link-type", "web", "--item-type", "screen", "--lang", "en"}),
     .status = 1,
     .err = Exact("Error: invalid item type \"screen\" (valid: Bundle, Collection, "
                  "CollectionItem, Screen, MediaItem)\n")},
    {.name = "LinksBadLinkType",
     .args = In("links", "update", {"5", "--link-type", "Instagram", "--lang", "en"}),
     .status = 1,
     .err = Exact("Error: invalid link type \"Instagram\" (valid: " + std::string(kLinkTypes) +
                  ")\n")},
    {.name = "SocialBadNetwork",
     .args = In("social", "add", {"--social-network", "myspace", "--lang", "en"}),
     .status = 1,
     .err = Exact("Error: invalid social network \"myspace\" (valid: " +
                  std::string(kSocialNetworks) + ")\n")},
    // A link type that is not a social network is no social network.
    {.name = "SocialRefusesOtherLinkTypes",
     .args = In("social", "add", {"--social-network", "url", "--lang", "en"}),
     .status = 1,
     .err = Prefix("Error: invalid social network \"url\"")},
    {.name = "UpdateNothingAfterLanguage",
     .args = In("badges", "update", {"5"}),
     .status = 1,
     .err = Exact("Error: no fields specified to update\n"),
     .requests = {kAccountRead}},
    {.name = "UpdateRootFlagsDoNotCount",
     .args = In("hours", "update", {"5", "--lang", "en", "--json"}),
     .status = 1,
     .err = Exact("{\"error\":\"no fields specified to update\"}\n")},
    {.name = "AddWithoutScreen",
     .args = {"screens", "sections", "hours", "add", "--time", "x"},
     .status = 1,
     .err = Exact(ScreenMissing("hours"))},
    {.name = "UpdateWithoutSection",
     .args = {"screens", "sections", "prices", "update", "5", "--screen-id", "42",
              "--price-cents", "1"},
     .status = 1,
     .err = Exact(SectionMissing("prices"))},
    {.name = "AddDotDotSection",
     .args = {"screens", "sections", "badges", "add", "--screen-id", "42", "--section-id", "..",
              "--badge-id", "1", "--lang", "en"},
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "UpdateDotDotItem",
     .args = In("badges", "update", {"..", "--badge-id", "1", "--lang", "en"}),
     .status = 1,
     .err = Exact(kBadID)},
    {.name = "UpdateNoItem",
     .args = In("badges", "update", {"--badge-id", "1"}),
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    // Each kind has its own flags only.
    {.name = "FlagOfAnotherKind",
     .args = In("hours", "add", {"--badge-id", "1"}),
     .status = 2,
     .err = Exact("Error: unknown flag: --badge-id\n")},
};

class SectionItemsWrites : public ::testing::TestWithParam<CommandCase> {};
// Several kWrites cases turn on the language. AddNoKindFlagSendsEmptyObject and
// UpdateNothingAfterLanguage pass no --lang and expect kAccountRead before anything else. With
// --lang given, UpdateRootFlagsDoNotCount sends nothing and reports "no fields" as JSON, because
// --lang and --json are not fields. Stray words after add are ignored. Link-flag checks go by flag
// name, and the first bad one is the only one reported.
TEST_P(SectionItemsWrites, Run) { RunCommandCase(GetParam()); }
// Same pattern as the read suite. A kind's flag used under another group (--badge-id under hours)
// fails flag parsing with status 2, not as a value check.
INSTANTIATE_TEST_SUITE_P(Cases, SectionItemsWrites, ::testing::ValuesIn(kWrites), CaseName());

// ---- help ----

using FlagHelps = std::vector<std::pair<std::string, std::string>>;

// Each pair is the flag column as help prints it (name and type) and its help text. These two are
// the only flags expected for list, get, remove and reorder.
const FlagHelps kParentFlags = {{"--screen-id string", "Screen ID (required)"},
                                {"--section-id string", "Section ID (required)"}};

// Shared by the badge, link, price, social and hour flag lists. Media spells out its own
// --position text with an extra sentence, so it does not use this pair.
const std::pair<std::string, std::string> kPositionFlag = {
    "--position int", "Position within the section (0-based; omit to append)"};

// Takes the list by value, so the shared k...Flags constants stay unchanged while the parents are
// appended to a copy.
FlagHelps WithParents(FlagHelps flags) {
  // The parent flags go after the kind's own flags. The lists hold the flags each help case
  // expects, and kParentFlags is always the tail.
  flags.insert(flags.end(), kParentFlags.begin(), kParentFlags.end());
  return flags;
}

// Both badge ids document 0 as "clear", which matches BadgesAdd sending badge_id null for
// --badge-id 0.
const FlagHelps kBadgeFlags = {
    {"--badge-id int",
     "Badge ID (link a single badge; pass 0 to clear). Typically paired with --badge-group-id; "
     "both are independently optional on the badge item."},
    {"--badge-group-id int",
     "Badge group ID (link a whole badge group; pass 0 to clear). Typically paired with "
     "--badge-id; both are independently optional on the badge item."},
    kPositionFlag,
};

// The longest list. --link-type embeds kLinkTypes, so a change to that constant changes both the
// error text and this help text.
const FlagHelps kLinkFlags = {
    {"--link-type string", "Link type (one of: " + std::string(kLinkTypes) + ")"},
    {"--url string",
     "Destination URL (TranslatedString; for link-type=url / phone / email / social)"},
    {"--link-text string", "Display label for the link (TranslatedString)"},
    {"--username string", "Username / handle (TranslatedString; used by social link types)"},
    {"--icon-type string",
     "Icon source (one of: media_item, stock_icon, clear). stock_icon (the default) picks the "
     "icon automatically from --link-type (a globe for url, the network's logo for social types, "
     "...); add --stock-icon <name> to choose a specific stock glyph. clear hides the icon. "
     "media_item uses an uploaded media item, which only the TROVIK web content editor can set: "
     "there is no public endpoint through which the CLI could set its media item ID."},
    {"--stock-icon string",
     "Stock-icon name to use when --icon-type=stock_icon (server-validated against the supported "
     "glyph set; common values include globe, info-circle, map-pin, etc.)."},
    {"--item-type string",
     "Linked-resource type for link-type=internal (one of: Bundle, Collection, CollectionItem, "
     "Screen, MediaItem; on update, pass empty to clear)"},
    {"--item-id int", "Linked-resource ID for link-type=internal"},
    kPositionFlag,
};

// No translated-string flags here. --auto-play has no type column because it is a boolean flag;
// the cases pass it both bare and as --auto-play=false.
const FlagHelps kMediaFlags = {
    {"--media-item-id int", "Media item ID (pass 0 to clear)"},
    {"--position int",
     "Position within the section (0-based; omit to append). Saves a follow-up media reorder "
     "call."},
    {"--auto-play",
     "Auto-play this media item on screen entry (audio/video media items in a media_group "
     "section)"},
    {"--start-time int", "Start playback at this offset in seconds (audio/video media items)"},
};

// Price flags. --price-cents is signed, and PricesAdd sends -5 as given, with no range check
// shown.
const FlagHelps kPriceFlags = {
    {"--price-cents int", "Price in cents"},
    {"--price-currency string", "Price currency code"},
    {"--description string", "Price description"},
    kPositionFlag,
};

// --social-network embeds kSocialNetworks, so it stays in step with the social error text.
// --username and --link-text are wrapped under --lang in the request body.
const FlagHelps kSocialFlags = {
    {"--social-network string", "Social network (one of: " + std::string(kSocialNetworks) + ")"},
    {"--username string", "Username / handle (TranslatedString)"},
    {"--link-text string", "Display label (TranslatedString)"},
    kPositionFlag,
};

// Hour flags. HoursAddUnderLang shows both strings sent as translated strings under "fr", even
// though this help text does not call them TranslatedString.
const FlagHelps kHourFlags = {
    {"--description string", "Hours description"},
    {"--time string", "Time string"},
    kPositionFlag,
};

// Help expectations by command path. Each case gives the usage line, the short help, the flag
// list, and substrings that must appear. The bare links group must list its six verbs in the order
// list, get, add, update, remove, reorder. The reorder example puts the item ids after the parent
// flags, the reverse of In()'s order.
const HelpCase kHelp[] = {
    {.args = {"screens", "sections", "links"},
     .use = "trovik screens sections links [flags]",
     .short_help = "Manage links sub-items",
     .contains = {"Available Commands:\n"
                  "  list        List links\n"
                  "  get         Get a single links item\n"
                  "  add         Add a links item\n"
                  "  update      Update a links item\n"
                  "  remove      Remove a links item\n"
                  "  reorder     Reorder links items within a section\n",
                  "trovik screens sections links "}},
    {.args = {"screens", "sections", "links", "list"},
     .use = "trovik screens sections links list [screen-id] [flags]",
     .short_help = "List links",
     .flags = kParentFlags,
     .contains = {"trovik screens sections links list "}},
    {.args = {"screens", "sections", "links", "get"},
     .use = "trovik screens sections links get <item-id> [flags]",
     .short_help = "Get a single links item",
     .flags = kParentFlags},
    {.args = {"screens", "sections", "links", "remove"},
     .use = "trovik screens sections links remove <item-id> [flags]",
     .short_help = "Remove a links item",
     .flags = kParentFlags},
    {.args = {"screens", "sections", "links", "reorder"},
     .use = "trovik screens sections links reorder <item-id>... [flags]",
     .short_help = "Reorder links items within a section",
     .flags = kParentFlags,
     .contains = {"Examples:\n"
                  "  # Reorder links in a section (IDs in desired order)\n"
                  "  trovik screens sections links reorder --screen-id 42 --section-id 99 7 8 "
                  "9\n"}},
    {.args = {"screens", "sections", "badges", "add"},
     .use = "trovik screens sections badges add [flags]",
     .short_help = "Add a badges item",
     .flags = WithParents(kBadgeFlags),
     .contains = {"--badge-id"}},
    {.args = {"screens", "sections", "badges", "update"},
     .use = "trovik screens sections badges update <item-id> [flags]",
     .short_help = "Update a badges item",
     .flags = WithParents(kBadgeFlags)},
    {.args = {"screens", "sections", "links", "add"},
     .use = "trovik screens sections links add [flags]",
     .short_help = "Add a links item",
     .flags = WithParents(kLinkFlags),
     .contains = {"--username", "--item-type Screen --item-id"}},
    {.args = {"screens", "sections", "links", "update"},
     .use = "trovik screens sections links update <item-id> [flags]",
     .short_help = "Update a links item",
     .flags = WithParents(kLinkFlags)},
    {.args = {"screens", "sections", "media", "add"},
     .use = "trovik screens sections media add [flags]",
     .short_help = "Add a media item",
     .flags = WithParents(kMediaFlags),
     .contains = {"--auto-play"}},
    {.args = {"screens", "sections", "media", "update"},
     .use = "trovik screens sections media update <item-id> [flags]",
     .short_help = "Update a media item",
     .flags = WithParents(kMediaFlags)},
    {.args = {"screens", "sections", "prices", "add"},
     .use = "trovik screens sections prices add [flags]",
     .short_help = "Add a prices item",
     .flags = WithParents(kPriceFlags),
     .contains = {"--price-cents 1500 --price-currency USD"}},
    {.args = {"screens", "sections", "prices", "update"},
     .use = "trovik screens sections prices update <item-id> [flags]",
     .short_help = "Update a prices item",
     .flags = WithParents(kPriceFlags)},
    {.args = {"screens", "sections", "social", "add"},
     .use = "trovik screens sections social add [flags]",
     .short_help = "Add a social item",
     .flags = WithParents(kSocialFlags),
     .contains = {"--social-network instagram"}},
    {.args = {"screens", "sections", "social", "update"},
     .use = "trovik screens sections social update <item-id> [flags]",
     .short_help = "Update a social item",
     .flags = WithParents(kSocialFlags)},
    {.args = {"screens", "sections", "hours", "add"},
     .use = "trovik screens sections hours add [flags]",
     .short_help = "Add a hours item",
     .flags = WithParents(kHourFlags),
     .contains = {"--time"}},
    {.args = {"screens", "sections", "hours", "update"},
     .use = "trovik screens sections hours update <item-id> [flags]",
     .short_help = "Update a hours item",
     .flags = WithParents(kHourFlags)},
};

// The three suites share one shape: a TestWithParam fixture whose Run test hands GetParam() to a
// runner.
class SectionItemsHelp : public ::testing::TestWithParam<HelpCase> {};
// RunHelpCase is given each HelpCase as is; the fields of kHelp entries are what it receives.
TEST_P(SectionItemsHelp, Run) { RunHelpCase(GetParam()); }
// HelpCaseName() names each instantiated test, taking the place of CaseName() because HelpCase
// entries have no .name field.
INSTANTIATE_TEST_SUITE_P(Cases, SectionItemsHelp, ::testing::ValuesIn(kHelp), HelpCaseName());

}  // namespace screens_section_items_cases
}  // namespace
}  // namespace trovik::testing
