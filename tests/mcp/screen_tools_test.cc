// The screen, story section and section sub-item tools through the SDK client against the fake
// platform: their schemas and texts, the requests each tool sends, the section type rules and
// what sets the 36 sub-item tools apart from the other families (unpaged lists answered under
// the kind, nouns with underscores, no language on deletes). The handler steps they share with
// every family are tested in tool_family_test.cc.
#include <string>
#include <vector>

#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Paths for screen 5, its sections, and section 9, which holds the sub-item kinds.
constexpr const char* kScreens = "/api/public/screens";
constexpr const char* kSections = "/api/public/screens/5/story_sections";
constexpr const char* kSection = "/api/public/screens/5/story_sections/9";

// Each helper appends a path or query to its base. For example, Screens("/5") gives
// "/api/public/screens/5".
std::string Screens(const std::string& rest) { return kScreens + rest; }
std::string Sections(const std::string& rest) { return kSections + rest; }
std::string Section(const std::string& rest) { return kSection + rest; }

// Seeds screen 5 with a two-locale title, plus section 9 (text, position 1) and section 10 (menu,
// position 2). Later cases depend on these ids and positions.
class ScreenToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    fake_.Seed(kScreens, json::Parse(R"({"id":5,"name":"Welcome","title":{"en":"Hi","fr":"Salut"}})"));
    fake_.Seed(kSections, json::Parse(R"({"id":9,"type":"text","position":1})"));
    fake_.Seed(kSections, json::Parse(R"({"id":10,"type":"menu","position":2})"));
  }
};

// ---- schemas and texts ----

// The sub-item tools of one row: {list, get, create, update, delete, reorder}.
struct SubItemNames {
  // The field is called remove because delete is a C++ keyword.
  std::string list, get, create, update, remove, reorder;
  // The noun need not match the tool names. The section media row uses media_item, and the opening
  // times row uses opening_time_item.
  std::string singular;  // the noun of the row's descriptions
};

// Six rows of six tools each make the 36 sub-item tools. The schema test loops over all of them.
const std::vector<SubItemNames> kSubItemRows = {
    {"list_badge_items", "get_badge_item", "create_badge_item", "update_badge_item",
     "delete_badge_item", "reorder_badge_items", "badge_item"},
    {"list_link_items", "get_link_item", "create_link_item", "update_link_item",
     "delete_link_item", "reorder_link_items", "link_item"},
    {"list_section_media", "get_section_media", "create_section_media", "update_section_media",
     "delete_section_media", "reorder_section_media", "media_item"},
    {"list_price_items", "get_price_item", "create_price_item", "update_price_item",
     "delete_price_item", "reorder_price_items", "price_item"},
    {"list_social_items", "get_social_item", "create_social_item", "update_social_item",
     "delete_social_item", "reorder_social_items", "social_item"},
    {"list_opening_times", "get_opening_time", "create_opening_time", "update_opening_time",
     "delete_opening_time", "reorder_opening_times", "opening_time_item"},
};

TEST_F(ScreenToolsTest, ScreenAndSectionSchemasAndTexts) {
  // Looks up tools by name so schemas and descriptions can be checked without relying on list
  // order.
  const auto tools = ToolsByName(Client());
  // Screens and sections use the same shapes as the quiz families: a paged list, a string id, a
  // fields object, and an optional language on delete.
  ExpectToolShapes(tools, {
      {"list_screens", {"page:number", "per_page:number"}},
      {"get_screen", {"id:string*"}},
      {"create_screen", {"fields:object*"}},
      {"update_screen", {"id:string*", "fields:object*"}},
      {"delete_screen", {"id:string*", "language:string"}},
      {"get_screen_appears_in", {"id:string*"}},
      {"list_sections", {"screen_id:string*", "page:number", "per_page:number"}},
      {"get_section", {"screen_id:string*", "id:string*"}},
      {"create_section", {"screen_id:string*", "fields:object*"}},
      {"update_section", {"screen_id:string*", "id:string*", "fields:object*"}},
      {"delete_section", {"screen_id:string*", "id:string*", "language:string"}},
      {"reorder_sections", {"screen_id:string*", "section_ids:array*"}},
  });
  // Compared whole, so any wording change must be copied here.
  EXPECT_EQ(Description(tools, "create_screen"),
            "Create a new TROVIK screen. Required: name, type (one of: story, web, panorama, ar, "
            "kiosk), and primary_language (e.g. \"en\"). The server also requires title and "
            "short_title on the primary language; pass translated fields as locale maps, e.g. "
            "{\"en\": \"…\"}.");
  // Fragments only, in order. The example and the media suffix with its three uses must appear in
  // this sequence.
  ExpectInOrder(ParamDescription(tools, "create_screen", "fields"),
                {"Screen fields.", "name", "type", "primary_language", "title", "short_title",
                 "\"type\": \"story\"", "\"Welcome\"", "none/image/image_and_title/short/tall",
                 "_media_item_id", "cover", "background", "logo"});
  // Update's fields text is a single fixed sentence, unlike create's guide.
  EXPECT_EQ(ParamDescription(tools, "update_screen", "fields"),
            "Arbitrary JSON object of screen fields to update");
  EXPECT_EQ(ParamDescription(tools, "delete_screen", "language"),
            "Optional locale (e.g. 'fr') — drops only that translation; the screen itself stays.");
  EXPECT_EQ(Description(tools, "get_screen_appears_in"),
            "Show every place a screen is referenced (collections, app tabs, badges, linked "
            "items, etc.). Returns the shared appears_in envelope.");
  // The guide lists thirteen types, then names form and custom_widget and the web editor, the two
  // types create refuses. It ends with the key each quiz type needs.
  ExpectInOrder(Description(tools, "create_section"),
                {"Create a new TROVIK story section on a screen.",
                 "Required: type — one of text, single_media, media_group, image_slider, "
                 "link_group, social_group, location, menu, opening_time_group, price_group, "
                 "badge_group, quiz_question, quiz_score.",
                 "form", "custom_widget", "web editor",
                 "For quiz_question include fields.quiz_question_id (the QuizQuestion to embed; "
                 "optional fields.zoomable); for quiz_score include fields.quiz_id (the Quiz "
                 "whose score to show)."});
  ExpectInOrder(ParamDescription(tools, "create_section", "fields"),
                {"Section fields.", "type", "locale maps", "{\"hide\": {\"en\": true}}",
                 "\"type\": \"text\"", "\"About\"", "body"});
  // The update guide names the translated section fields and warns against flat strings.
  ExpectInOrder(Description(tools, "update_section"),
                {"Update an existing TROVIK story section by ID.", "title, body, subtitle, "
                 "description, caption and display_address", "flat string",
                 "{\"hide\": {\"en\": true}}"});
  ExpectInOrder(ParamDescription(tools, "update_section", "fields"),
                {"Section fields to update.", "title, body, subtitle, description, caption and "
                 "display_address", "{\"hide\": {\"en\": true}}"});
  // Same wording pattern as the quiz reorders, with the section noun.
  EXPECT_EQ(ParamDescription(tools, "reorder_sections", "section_ids"),
            "Array of story section IDs (strings or numbers) in the desired order");
}

// Every row must produce the same six shapes and the noun-driven texts. Only the rows with value
// lists or translated fields get longer descriptions, checked after the loop.
TEST_F(ScreenToolsTest, SubItemSchemasAndTextsComeFromTheirRows) {
  const auto tools = ToolsByName(Client());
  for (const SubItemNames& row : kSubItemRows) {
    // Labels a failure with the row's list tool.
    SCOPED_TRACE(row.list);
    // Sub-item lists take no page or per_page, and sub-item deletes take no language. The other
    // families have both.
    ExpectToolShapes(tools, {
        {row.list, {"screen_id:string*", "section_id:string*"}},
        {row.get, {"screen_id:string*", "section_id:string*", "id:string*"}},
        {row.create, {"screen_id:string*", "section_id:string*", "fields:object*"}},
        {row.update, {"screen_id:string*", "section_id:string*", "id:string*", "fields:object*"}},
        {row.remove, {"screen_id:string*", "section_id:string*", "id:string*"}},
        {row.reorder, {"screen_id:string*", "section_id:string*", "item_ids:array*"}},
    });
    // Built from singular. For example, the price row gives "The price_item ID".
    EXPECT_EQ(ParamDescription(tools, row.get, "id"), "The " + row.singular + " ID");
    EXPECT_EQ(ParamDescription(tools, row.remove, "section_id"), "The section ID");
    EXPECT_EQ(Description(tools, row.get),
              "Get a single " + row.singular + " from a TROVIK story section.");
    EXPECT_EQ(Description(tools, row.remove),
              "Delete a " + row.singular + " from a TROVIK story section.");
    EXPECT_EQ(ParamDescription(tools, row.reorder, "item_ids"),
              "Array of item IDs (strings or numbers) in the desired order");
  }

  // Rows without translated fields or values: one sentence each.
  EXPECT_EQ(Description(tools, "create_badge_item"),
            "Create a new badge_item in a TROVIK story section.");
  EXPECT_EQ(ParamDescription(tools, "create_badge_item", "fields"),
            "JSON object of badge_item fields to set.");
  EXPECT_EQ(Description(tools, "list_section_media"),
            "List all section media attachments for a TROVIK story section.");
  // Unlike the quiz families, sub-item positions start at 1.
  EXPECT_EQ(Description(tools, "reorder_section_media"),
            "Reorder section media attachments within a TROVIK story section. Pass item IDs in "
            "the desired order; positions are 1-based.");
  EXPECT_EQ(Description(tools, "list_opening_times"),
            "List all opening_time_items for a TROVIK story section.");
  // The price row's only translated field is description, which is named in the text.
  EXPECT_EQ(Description(tools, "update_price_item"),
            "Update an existing price_item in a TROVIK story section. Translated fields "
            "(description) are locale maps keyed by language code, e.g. {\"en\": \"…\"} — not "
            "flat strings.");
  // The value lists as they stand, then the translated fields.
  EXPECT_EQ(ParamDescription(tools, "update_link_item", "fields"),
            "JSON object of link_item fields to update. link_type (one of: twitter, whatsapp, "
            "wechat, facebook, instagram, pinterest, youtube, vimeo, linkedin, tiktok, weibo, "
            "bluesky, internal, url, email, phone, live_tours, settings, badges, favourites, "
            "download, app_rating, search); icon_type (one of: media_item, stock_icon, clear); "
            "for link_type=internal set item_type (one of: Bundle, Collection, CollectionItem, "
            "Screen, MediaItem) and item_id — both null to clear the link. Translated fields "
            "(link_text, url, username) are locale maps keyed by language code, e.g. {\"en\": "
            "\"…\"} — not flat strings.");
  // The social row has a single value list and two translated fields.
  EXPECT_EQ(ParamDescription(tools, "create_social_item", "fields"),
            "JSON object of social_item fields to set. social_network (one of: twitter, "
            "whatsapp, wechat, facebook, instagram, pinterest, youtube, vimeo, linkedin, tiktok, "
            "weibo, bluesky). Translated fields (username, link_text) are locale maps keyed by "
            "language code, e.g. {\"en\": \"…\"} — not flat strings.");
  // The opening times row has no value list and two translated fields.
  EXPECT_EQ(Description(tools, "create_opening_time"),
            "Create a new opening_time_item in a TROVIK story section. Translated fields "
            "(description, time) are locale maps keyed by language code, e.g. {\"en\": \"…\"} — "
            "not flat strings.");
}

// ---- screens ----

constexpr const char* kScreen5 =
    R"({"id":5,"name":"Welcome","position":1,"title":{"en":"Hi","fr":"Salut"}})";

// Screen cases share state with the seeded screen 5 and section rows.
TEST_F(ScreenToolsTest, Screens) {
  // Paging values are sent as given, page before per_page, with no maximum. An empty reply gives
  // null meta and screens. The padded id " 5 " is escaped to %205%20 and gets 404. lat 91 is
  // refused before any request. The 204 route still answers kOK. Only the string "fr" adds a
  // language query.
  RunCases({
      {.tool = "list_screens", .args = R"({"page":"2","per_page":5000})",
       .requests = {{"GET", Screens("?page=2&per_page=5000")}},
       .text = R"({"meta":{"page":2,"pages":1,"per_page":5000,"count":1},"screens":[]})"},
      // Without arguments: the API's first page at its own size.
      {.tool = "list_screens", .requests = {{"GET", kScreens}},
       .text = std::string(R"({"meta":{"page":1,"pages":1,"per_page":25,"count":1},"screens":[)") +
               kScreen5 + "]}"},
      {.tool = "list_screens", .args = "{}",
       .routes = {{"GET", kScreens, Reply::JSON(200, json::Value::object())}},
       .requests = {{"GET", kScreens}}, .text = R"({"meta":null,"screens":null})"},
      {.tool = "get_screen", .args = R"({"id":5})", .text = "id is required", .is_error = true},
      {.tool = "get_screen", .args = R"({"id":"5"})", .requests = {{"GET", Screens("/5")}},
       .text = kScreen5},
      // An ID is passed on as given, spaces included, as one path segment.
      {.tool = "get_screen", .args = R"({"id":" 5 "})", .requests = {{"GET", Screens("/%205%20")}},
       .text = "getting screen: API error 404: Not found", .is_error = true},
      {.tool = "create_screen", .args = R"({"fields":["name"]})", .text = kFieldsError,
       .is_error = true},
      // The server judges what the body lacks.
      {.tool = "create_screen", .args = R"({"fields":{"type":"story"}})",
       .routes = {{"POST", kScreens, ErrorReply(422, "Name can't be blank")}},
       .requests = {{"POST", kScreens, R"({"type":"story"})"}},
       .text = "creating screen: API error 422: Name can't be blank", .is_error = true},
      // The coordinate check runs before anything is sent.
      {.tool = "update_screen", .args = R"({"id":"5","fields":{"lat":91}})",
       .text = "updating screen: lat must be between -90 and 90; got 91", .is_error = true},
      {.tool = "update_screen", .args = "{}", .text = "id is required", .is_error = true},
      {.tool = "update_screen", .args = R"({"id":"5","fields":{}})",
       .requests = {{"PATCH", Screens("/5"), "{}"}}, .text = kScreen5},
      {.tool = "get_screen_appears_in", .args = R"({"id":"5"})",
       .routes = {{"GET", Screens("/5/appears_in"),
                   Reply::JSON(200, json::Parse(R"({"collections":[{"id":1}],"x":2})"))}},
       .requests = {{"GET", Screens("/5/appears_in")}}, .text = R"({"collections":[{"id":1}],"x":2})"},
      {.tool = "get_screen_appears_in", .args = R"({"id":"6"})",
       .requests = {{"GET", Screens("/6/appears_in")}},
       .text = "getting screen appears_in: API error 404: Not found", .is_error = true},
      // A language that is no text, or empty, deletes the whole screen.
      {.tool = "delete_screen", .args = R"({"id":"5","language":5})",
       .routes = {{"DELETE", Screens("/5"), Reply::Empty(204)}},
       .requests = {{"DELETE", Screens("/5")}}, .text = kOK},
      {.tool = "delete_screen", .args = R"({"id":"5","language":""})",
       .requests = {{"DELETE", Screens("/5")}}, .text = kOK},
      {.tool = "delete_screen", .args = R"({"id":"5","language":"fr"})",
       .requests = {{"DELETE", Screens("/5?language=fr")}}, .text = kOK},
  });
}

// ---- story sections ----

TEST_F(ScreenToolsTest, Sections) {
  // screen_id is checked first. Two sections with per_page 1 give pages 2. A reply without a list
  // gives story_sections null, unlike sub-item lists, which answer []. start_location 101 is
  // refused before sending. update passes type "form" through, because the refusals belong to
  // create only.
  RunCases({
      {.tool = "list_sections", .args = R"({"page":1})", .text = "screen_id is required",
       .is_error = true},
      {.tool = "list_sections", .args = R"({"screen_id":"5","per_page":1})",
       .requests = {{"GET", Sections("?per_page=1")}},
       .text = R"({"meta":{"page":1,"pages":2,"per_page":1,"count":2},"story_sections":[{"id":9,"position":1,"type":"text"}]})"},
      {.tool = "list_sections", .args = R"({"screen_id":"6"})",
       .routes = {{"GET", "/api/public/screens/6/story_sections",
                   Reply::JSON(200, json::Parse(R"({"meta":{"page":1,"pages":0,"per_page":25,"count":0}})"))}},
       .requests = {{"GET", "/api/public/screens/6/story_sections"}},
       .text = R"({"meta":{"page":1,"pages":0,"per_page":25,"count":0},"story_sections":null})"},
      {.tool = "get_section", .args = R"({"screen_id":"5"})", .text = "id is required",
       .is_error = true},
      {.tool = "get_section", .args = R"({"screen_id":"5","id":"9"})",
       .requests = {{"GET", Sections("/9")}}, .text = R"({"id":9,"position":1,"type":"text"})"},
      {.tool = "get_section", .args = R"({"screen_id":"5","id":"8"})",
       .requests = {{"GET", Sections("/8")}},
       .text = "getting section: API error 404: Not found", .is_error = true},
      {.tool = "update_section", .args = R"({"screen_id":"5","id":"9","fields":{"start_location":101}})",
       .text = "updating section: start_location must be between 0 and 100 (an image_slider "
               "position is a percentage); got 101",
       .is_error = true},
      // The type rules are create's alone.
      {.tool = "update_section", .args = R"({"screen_id":"5","id":"9","fields":{"type":"form"}})",
       .requests = {{"PATCH", Sections("/9"), R"({"type":"form"})"}},
       .text = R"({"id":9,"position":1,"type":"form"})"},
      {.tool = "delete_section", .args = R"({"screen_id":"5","id":"10","language":"fr"})",
       .requests = {{"DELETE", Sections("/10?language=fr")}}, .text = kOK},
      {.tool = "delete_section", .args = R"({"screen_id":"5","id":"10","language":5})",
       .requests = {{"DELETE", Sections("/10")}}, .text = kOK},
  });
}

// client_ is replaced before RunCases, so every case and the final call use the client without an
// account.
TEST_F(ScreenToolsTest, CreateSectionRefusesWhatTheToolsCannotAuthor) {
  // No account: the refusals come before the client, and nothing is sent.
  client_ = std::make_unique<SdkClient>(
      SdkClient::Options{.cwd = work_.path(), .env = {{"HOME", home_.path()}}});
  // The exact refusal text for form sections, which create returns without resolving a client.
  const std::string form =
      "section type \"form\" needs a form_id (a CRM form), which the MCP tools cannot author "
      "yet; build form sections in the platform's web editor";
  const std::string widget =
      "section type \"custom_widget\" needs a custom_widget_id, which the MCP tools cannot "
      "author yet; build custom_widget sections in the platform's web editor";
  // screen_id, fields, the type rules and the reorder shape checks all fail before client
  // resolution.
  RunCases({
      {.tool = "create_section", .args = "{}", .text = "screen_id is required", .is_error = true},
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":null})",
       .text = kFieldsError, .is_error = true},
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":{"type":"form"}})",
       .text = form, .is_error = true},
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":{"type":"custom_widget"}})",
       .text = widget, .is_error = true},
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":{"type":"quiz_question"}})",
       .text = "quiz_question sections require fields.quiz_question_id (the QuizQuestion to "
               "embed)",
       .is_error = true},
      {.tool = "create_section",
       .args = R"({"screen_id":"5","fields":{"type":"quiz_score","quiz_question_id":5}})",
       .text = "quiz_score sections require fields.quiz_id (the Quiz whose score to show)",
       .is_error = true},
      {.tool = "reorder_sections", .args = R"({"screen_id":"5","section_ids":"3,4"})",
       .text = "section_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_sections", .args = R"({"screen_id":"5","section_ids":[1,true]})",
       .text = "section_ids entries must be strings or numbers, got bool", .is_error = true},
  });
  // "Form" differs only in case, so it passes the type check and fails at client resolution. This
  // shows the type check is an exact, case-sensitive match.
  const ToolAnswer passed = Client().Call(
      "create_section", json::Parse(R"({"screen_id":"5","fields":{"type":"Form"}})"));
  EXPECT_TRUE(passed.is_error);
  EXPECT_EQ(passed.text.rfind("resolving client: no TROVIK account configured.", 0), 0u)
      << passed.text;
  // No case in this test reached the fake.
  EXPECT_TRUE(fake_.Requests().empty());
}

// Created sections get positions 3 to 6 after the two seeded ones, one for each successful create.
TEST_F(ScreenToolsTest, CreateSectionSendsEveryOtherTypeUnchanged) {
  // A trailing space and a numeric type both bypass the type rules. quiz_question_id: null
  // satisfies the key check. A body without a type reaches the server and returns its 422.
  RunCases({
      // Exact matches only: other spellings, other kinds and no type at all go to the server.
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":{"type":"Form"}})",
       .requests = {{"POST", kSections, R"({"type":"Form"})"}},
       .text = R"({"id":1,"position":3,"type":"Form"})"},
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":{"type":7}})",
       .requests = {{"POST", kSections, R"({"type":7})"}},
       .text = R"({"id":2,"position":4,"type":7})"},
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":{"type":"quiz_score "}})",
       .requests = {{"POST", kSections, R"({"type":"quiz_score "})"}},
       .text = R"({"id":3,"position":5,"type":"quiz_score "})"},
      // The key a quiz section needs counts whatever its value.
      {.tool = "create_section",
       .args = R"({"screen_id":"5","fields":{"type":"quiz_question","quiz_question_id":null}})",
       .requests = {{"POST", kSections, R"({"quiz_question_id":null,"type":"quiz_question"})"}},
       .text = R"({"id":4,"position":6,"quiz_question_id":null,"type":"quiz_question"})"},
      {.tool = "create_section", .args = R"({"screen_id":"5","fields":{"title":{"en":"x"}}})",
       .routes = {{"POST", kSections, ErrorReply(422, "Type can't be blank")}},
       .requests = {{"POST", kSections, R"({"title":{"en":"x"}})"}},
       .text = "creating section: API error 422: Type can't be blank", .is_error = true},
  });
}

// Sections are positioned from 1. For example, [10,"9",5.7] becomes 10, 9 and 5 at positions 1, 2
// and 3.
TEST_F(ScreenToolsTest, ReorderSections) {
  // "7" and "07" parse to the same integer, so the second spelling is reported as a duplicate.
  RunCases({
      {.tool = "reorder_sections", .args = R"({"screen_id":"5","section_ids":[10,"9",5.7]})",
       .requests = {{"POST", Sections("/update_positions"),
                     R"({"positions":[{"id":10,"position":1},{"id":9,"position":2},{"id":5,"position":3}]})"}},
       .text = kOK},
      {.tool = "reorder_sections", .args = R"({"screen_id":"5","section_ids":["7","07"]})",
       .text = "reordering sections: duplicate section id \"07\" in reorder list: each id may "
               "appear only once",
       .is_error = true},
      {.tool = "reorder_sections", .args = R"({"screen_id":"5","section_ids":["a"]})",
       .text = "reordering sections: invalid section id \"a\": must be an integer",
       .is_error = true},
  });
  // After the one successful reorder, section 10 is first in the fake.
  EXPECT_EQ(fake_.Items(kSections)[0]["id"], 10);
}

// ---- section sub-items ----

TEST_F(ScreenToolsTest, SubItemsOfEveryRowReachTheirKind) {
  // One row's tool each, on the row's own path; the list answers under the kind, whatever the
  // tool is called.
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"list_badge_items", "badge_items"}, {"list_link_items", "link_items"},
      {"list_section_media", "media_items"}, {"list_price_items", "price_items"},
      {"list_social_items", "social_items"}, {"list_opening_times", "opening_time_items"}};
  // Each kind is seeded and then listed with page 2. The request carries no query, and the reply
  // holds only the kind's array, with no meta.
  for (const auto& [tool, kind] : kinds) {
    fake_.Seed(Section("/" + kind), json::Parse(R"({"id":3,"position":1})"));
    RunCase({.tool = tool, .args = R"({"screen_id":"5","section_id":"9","page":2})",
             .requests = {{"GET", Section("/" + kind)}},
             .text = R"({")" + kind + R"(":[{"id":3,"position":1}]})"});
  }
  // One case per remaining verb, each on a different row. Created items get position 2 after the
  // one seeded item of their kind.
  RunCases({
      // The other five verbs, across the rows.
      {.tool = "get_badge_item", .args = R"({"screen_id":"5","section_id":"9","id":"3"})",
       .requests = {{"GET", Section("/badge_items/3")}}, .text = R"({"id":3,"position":1})"},
      {.tool = "create_link_item",
       .args = R"({"screen_id":"5","section_id":"9","fields":{"link_type":"url","url":{"en":"https://x.test"}}})",
       .requests = {{"POST", Section("/link_items"), R"({"link_type":"url","url":{"en":"https://x.test"}})"}},
       .text = R"({"id":1,"link_type":"url","position":2,"url":{"en":"https://x.test"}})"},
      {.tool = "create_section_media", .args = R"({"screen_id":"5","section_id":"9","fields":{}})",
       .requests = {{"POST", Section("/media_items"), "{}"}}, .text = R"({"id":2,"position":2})"},
      {.tool = "update_price_item",
       .args = R"({"screen_id":"5","section_id":"9","id":"3","fields":{"price":"5"}})",
       .requests = {{"PATCH", Section("/price_items/3"), R"({"price":"5"})"}},
       .text = R"({"id":3,"position":1,"price":"5"})"},
      // No language on a sub-item delete: one given is ignored.
      {.tool = "delete_social_item",
       .args = R"({"screen_id":"5","section_id":"9","id":"3","language":"fr"})",
       .requests = {{"DELETE", Section("/social_items/3")}}, .text = kOK},
      {.tool = "reorder_opening_times",
       .args = R"({"screen_id":"5","section_id":"9","item_ids":["3"]})",
       .requests = {{"POST", Section("/opening_time_items/update_positions"),
                     R"({"positions":[{"id":3,"position":1}]})"}},
       .text = kOK},
  });
}

// Sub-item argument checks, reorder checks and API failures.
TEST_F(ScreenToolsTest, SubItemChecksAndFailures) {
  // A numeric screen_id counts as missing. A blank " " passes the screen_id check, so section_id
  // is reported instead. 3.2 counts as 3 and duplicates "3". Positions start at 1. Error nouns
  // keep their underscores. A list reply whose list is null answers an empty array.
  RunCases({
      {.tool = "list_link_items", .text = "screen_id is required", .is_error = true},
      {.tool = "list_link_items", .args = R"({"screen_id":5,"section_id":"9"})",
       .text = "screen_id is required", .is_error = true},
      {.tool = "get_link_item", .args = R"({"screen_id":" ","id":"3"})",
       .text = "section_id is required", .is_error = true},
      {.tool = "update_link_item", .args = R"({"screen_id":"5","section_id":"9","fields":{}})",
       .text = "id is required", .is_error = true},
      {.tool = "update_price_item", .args = R"({"screen_id":"5","section_id":"9","id":"3","fields":null})",
       .text = kFieldsError, .is_error = true},
      {.tool = "reorder_link_items", .args = R"({"screen_id":"5","section_id":"9","item_ids":[]})",
       .text = "item_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_link_items", .args = R"({"screen_id":"5","section_id":"9","item_ids":[3,true]})",
       .text = "item_ids entries must be strings or numbers, got bool", .is_error = true},
      // Refused by the reorder check after the client is made, still before any request.
      {.tool = "reorder_link_items", .args = R"({"screen_id":"5","section_id":"9","item_ids":["3",3.2]})",
       .text = "reordering link_items: duplicate sub-item id \"3\" in reorder list: each id may "
               "appear only once",
       .is_error = true},
      {.tool = "reorder_link_items", .args = R"({"screen_id":"5","section_id":"9","item_ids":["x"]})",
       .text = "reordering link_items: invalid sub-item id \"x\": must be an integer",
       .is_error = true},
      {.tool = "reorder_link_items", .args = R"({"screen_id":"5","section_id":"9","item_ids":[3,"7",5.9]})",
       .requests = {{"POST", Section("/link_items/update_positions"),
                     R"({"positions":[{"id":3,"position":1},{"id":7,"position":2},{"id":5,"position":3}]})"}},
       .text = kOK},
      // The nouns keep their underscores: the kind for lists and reorders, the item otherwise.
      {.tool = "list_opening_times", .args = R"({"screen_id":"5","section_id":"9"})",
       .routes = {{"GET", Section("/opening_time_items"), ErrorReply(500, "boom")}},
       .requests = {{"GET", Section("/opening_time_items")}},
       .text = "listing opening_time_items: API error 500: boom", .is_error = true},
      {.tool = "get_opening_time", .args = R"({"screen_id":"5","section_id":"9","id":"8"})",
       .requests = {{"GET", Section("/opening_time_items/8")}},
       .text = "getting opening_time_item: API error 404: Not found", .is_error = true},
      {.tool = "delete_section_media", .args = R"({"screen_id":"5","section_id":"9","id":"8"})",
       .requests = {{"DELETE", Section("/media_items/8")}},
       .text = "deleting media_item: API error 404: Not found", .is_error = true},
      // A reply without a list answers an empty one, never null.
      {.tool = "list_section_media", .args = R"({"screen_id":"5","section_id":"9"})",
       .routes = {{"GET", Section("/media_items"), Reply::JSON(200, json::Parse(R"({"items":null})"))}},
       .requests = {{"GET", Section("/media_items")}}, .text = R"({"media_items":[]})"},
  });
}

}  // namespace
}  // namespace trovik::mcp::testing
