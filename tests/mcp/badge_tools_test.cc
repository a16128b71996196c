// The badge group and badge tools through the SDK client against the fake platform: their
// schemas and texts, the requests each tool sends and the rules of these families (the handler
// steps they share are tested in tool_family_test.cc).
#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// The group tools work under this path; the paths for a single group are built from it with Path,
// as in "/2" or "/2/appears_in".
constexpr const char* kGroups = "/api/public/badge_groups";
// The badge tools nest under a group, and this path fixes that group to id 2, the one seeded in
// SetUp, so only badge_group_id "2" reaches seeded badges.
constexpr const char* kBadges = "/api/public/badge_groups/2/badges";

class BadgeToolsTest : public McpToolsTest {
 protected:
  // Seeds the fake with group 2 and its badges 31 and 32 at positions 0 and 1; the expected texts
  // in the tests below repeat these objects, so changing a seed means changing those texts too.
  void SetUp() override {
    McpToolsTest::SetUp();
    fake_.Seed(kGroups, json::Parse(R"({"id":2,"name":"Explorers","position":0,"title":{"en":"Explorers","fr":"Explorateurs"}})"));
    fake_.Seed(kBadges, json::Parse(R"({"id":31,"name":"First Steps","position":0,"title":{"en":"First","fr":"Premier"}})"));
    // Badge 32 is seeded without a title, which is why its expected text in the update case
    // carries only id, name and position.
    fake_.Seed(kBadges, json::Parse(R"({"id":32,"name":"Marathon","position":1})"));
  }
};

TEST_F(BadgeToolsTest, ToolsAndTheirTexts) {
  const auto tools = ToolsByName(Client());
  // Each entry gives a tool's arguments in order as name:type, with a star on the required ones;
  // only the two delete tools take a language.
  ExpectToolShapes(tools, {
      {"list_badge_groups", {"page:number", "per_page:number"}},
      {"get_badge_group", {"id:string*"}},
      {"create_badge_group", {"fields:object*"}},
      {"update_badge_group", {"id:string*", "fields:object*"}},
      {"delete_badge_group", {"id:string*", "language:string"}},
      {"get_badge_group_appears_in", {"id:string*"}},
      {"list_badges", {"badge_group_id:string*", "page:number", "per_page:number"}},
      {"get_badge", {"badge_group_id:string*", "id:string*"}},
      {"create_badge", {"badge_group_id:string*", "fields:object*"}},
      {"update_badge", {"badge_group_id:string*", "id:string*", "fields:object*"}},
      {"delete_badge", {"badge_group_id:string*", "id:string*", "language:string"}},
      {"reorder_badges", {"badge_group_id:string*", "badge_ids:array*"}},
      {"get_badge_appears_in", {"badge_group_id:string*", "id:string*"}},
  });

  // This text and the three below are compared whole, so any change to a tool's wording must be
  // copied here word for word.
  EXPECT_EQ(Description(tools, "get_badge_group_appears_in"),
            "Show every place a badge group is referenced (the projects and screens that "
            "reference it). The screens that surface the group via a badge_group section "
            "\u2014 which link the group's badges, not the group directly \u2014 are folded into "
            "the screens list.");
  EXPECT_EQ(Description(tools, "delete_badge_group"),
            "Delete a TROVIK badge group by ID. Pass `language` to drop only that locale's "
            "translations instead of the whole badge group.");
  EXPECT_EQ(ParamDescription(tools, "delete_badge_group", "language"),
            "Optional locale (e.g. 'fr') \u2014 drops only that translation; the badge group "
            "itself stays.");
  EXPECT_EQ(ParamDescription(tools, "create_badge_group", "fields"),
            "Badge group fields: name (string, required), primary_language (e.g. \"en\", "
            "required), title / short_title (locale maps), badge_group_media_item_id (int), "
            "track_progress (bool)");
  EXPECT_EQ(ParamDescription(tools, "create_badge", "fields"),
            "Badge fields. Example: {\"name\": \"First Steps\", \"title\": {\"en\": \"First "
            "Steps\"}, \"earned_link_type\": \"Screen\", \"earned_link_id\": 7}");
  EXPECT_EQ(ParamDescription(tools, "reorder_badges", "badge_ids"),
            "Array of badge IDs (strings or numbers) in the desired order");

  // Only the listed fragments are checked, each after the one before it, so the guide may gain
  // wording between them but may not reorder these terms.
  ExpectInOrder(Description(tools, "create_badge_group"),
                {"Create a new TROVIK badge group.", "name", "primary_language", "\"en\"",
                 "title", "short_title", "primary language", "locale maps",
                 "\"primary_language\": \"en\"", "\"title\": {\"en\": ",
                 "\"short_title\": {\"en\": ", "badge_group_media_item_id", "image media item",
                 "track_progress (boolean)"});
  ExpectInOrder(Description(tools, "update_badge_group"),
                {"Update an existing TROVIK badge group by ID.", "title", "short_title",
                 "locale maps", "primary_language", "title + short_title",
                 "track_progress is a boolean", "badge_group_media_item_id (integer or null)",
                 "cover image", "null clears it"});
  // Both badge guides join the link targets as they stand.
  const std::vector<std::string> translated = {
      "title", "short_title", "subtitle", "earned_link_label", "earned_title", "earned_body",
      "unearned_link_label", "unearned_title", "unearned_body"};
  // The create guide names the locale maps before the translated fields, while the update guide
  // names them after; each vector follows its own guide's order.
  std::vector<std::string> create = {"Create a badge in a TROVIK badge group.", "name",
                                     "locale maps"};
  create.insert(create.end(), translated.begin(), translated.end());
  // After the translated fields come the earned and unearned link targets, whose type is one of
  // Collection, Screen or CollectionItem.
  create.insert(create.end(),
                {"unearned and an earned state", "Collection / Screen / CollectionItem",
                 "earned_link_type", "earned_link_id", "unearned_link_type", "unearned_link_id",
                 "position", "visible_on_badge_list (boolean", "badge_media_item_id",
                 "image media item"});
  ExpectInOrder(Description(tools, "create_badge"), create);
  std::vector<std::string> update = {"Update a TROVIK badge."};
  update.insert(update.end(), translated.begin(), translated.end());
  update.insert(update.end(),
                {"locale maps", "visible_on_badge_list is a boolean",
                 "(Collection / Screen / CollectionItem)", "link id (integer or null)",
                 "null on both the type and the id clears the link", "position (integer)",
                 "badge_media_item_id (integer or null", "null clears it"});
  ExpectInOrder(Description(tools, "update_badge"), update);
}

// The seeded group 2 as the tools hand it back; its keys are in alphabetical order, as they are in
// every expected object in these tests.
constexpr const char* kGroup2 =
    R"({"id":2,"name":"Explorers","position":0,"title":{"en":"Explorers","fr":"Explorateurs"}})";

// A numeric id such as 12 is refused as missing rather than turned into text, and a fields value
// holding JSON text is refused rather than parsed; only the string language "fr" adds a query,
// while the number 3 and the empty string add none.
TEST_F(BadgeToolsTest, BadgeGroups) {
  // The cases run in order against the same fake, so one case sees the writes of those before it:
  // the group created with id 1 is removed by the delete that passes language 3, and the last
  // case, deleting id 1 again, gets the fake's 404. A page of 0 and a per_page of -1 add no query
  // to the list request.
  RunCases({
      {.tool = "list_badge_groups", .args = R"({"page":0,"per_page":-1})",
       .requests = {{"GET", kGroups}},
       .text = std::string(R"({"badge_groups":[)") + kGroup2 +
               R"(],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})"},
      {.tool = "get_badge_group", .args = R"({"id":12})", .text = "id is required",
       .is_error = true},
      {.tool = "get_badge_group", .args = R"({"id":"2"})",
       .requests = {{"GET", Path(kGroups, "/2")}}, .text = kGroup2},
      {.tool = "create_badge_group", .args = R"({"fields":"{\"name\":\"x\"}"})",
       .text = kFieldsError, .is_error = true},
      // Nothing is added to a group: no default title, no default progress tracking.
      {.tool = "create_badge_group", .args = R"({"fields":{}})",
       .requests = {{"POST", kGroups, "{}"}}, .text = R"({"id":1,"position":2})"},
      {.tool = "update_badge_group", .args = "{}", .text = "id is required", .is_error = true},
      {.tool = "update_badge_group", .args = R"({"id":"2","fields":{"track_progress":true}})",
       .requests = {{"PATCH", Path(kGroups, "/2"), R"({"track_progress":true})"}},
       .text = R"({"id":2,"name":"Explorers","position":0,"title":{"en":"Explorers","fr":"Explorateurs"},"track_progress":true})"},
      {.tool = "delete_badge_group", .args = R"({"id":"2","language":"fr"})",
       .requests = {{"DELETE", Path(kGroups, "/2?language=fr")}}, .text = kOK},
      {.tool = "delete_badge_group", .args = R"({"id":"1","language":3})",
       .requests = {{"DELETE", Path(kGroups, "/1")}}, .text = kOK},
      {.tool = "delete_badge_group", .args = R"({"id":"1","language":""})",
       .requests = {{"DELETE", Path(kGroups, "/1")}},
       .text = "deleting badge group: API error 404: Not found", .is_error = true},
  });
}

// The tool first asks for the group's own references, then lists the group's badges from page 1
// and asks each badge in turn, folding their screens into the group's list: screen 10 comes from
// both the group and badge 31 but is listed once, and badge 31 adds screen 11.
TEST_F(BadgeToolsTest, GroupAppearsInFoldsInTheScreensOfItsBadges) {
  const std::string group = Path(kGroups, "/2/appears_in");
  const std::string badge31 = Path(kBadges, "/31/appears_in");
  const std::string badge32 = Path(kBadges, "/32/appears_in");
  fake_.On("GET", group,
           {Reply::JSON(200, json::Parse(R"({"projects":[{"id":1}],"screens":[{"id":10,"name":"Hall"}]})"))});
  fake_.On("GET", badge31,
           {Reply::JSON(200, json::Parse(R"({"screens":[{"id":10,"name":"Hall"},{"id":11,"name":"Wing"}]})"))});
  // One badge's failure leaves its screens out; the call still succeeds.
  fake_.On("GET", badge32, {ErrorReply(500, "down")});
  // The expected requests fix the order: the group, then the badge listing, then badge 31 before
  // badge 32.
  RunCases({
      {.tool = "get_badge_group_appears_in", .args = R"({"id":"2"})",
       .requests = {{"GET", group}, {"GET", Path(kBadges, "?page=1")}, {"GET", badge31},
                    {"GET", badge32}},
       .text = R"({"projects":[{"id":1}],"screens":[{"id":10,"name":"Hall"},{"id":11,"name":"Wing"}]})"},
  });
  // When the badges cannot be listed the group's own answer stands.
  fake_.On("GET", kBadges, {ErrorReply(500, "down")});
  // Once the listing fails no badge is asked, and for group 9 not even the listing is requested,
  // because the failure of the group's own lookup ends the call first.
  RunCases({
      {.tool = "get_badge_group_appears_in", .args = R"({"id":"2"})",
       .requests = {{"GET", group}, {"GET", Path(kBadges, "?page=1")}},
       .text = R"({"projects":[{"id":1}],"screens":[{"id":10,"name":"Hall"}]})"},
      // Only the group's own lookup can fail the call.
      {.tool = "get_badge_group_appears_in", .args = R"({"id":"9"})",
       .requests = {{"GET", Path(kGroups, "/9/appears_in")}},
       .text = "getting badge group appears_in: API error 404: Not found", .is_error = true},
  });
  // A skipped lookup is no warning on the server's standard error: the assistant gets the
  // answer, and nobody reads that stream.
  EXPECT_EQ(Client().Close(), "");
}

// Badge 31 as the tools return it: the seeded object with its keys in alphabetical order.
constexpr const char* kBadge31 =
    R"({"id":31,"name":"First Steps","position":0,"title":{"en":"First","fr":"Premier"}})";

TEST_F(BadgeToolsTest, Badges) {
  // The page of -1 is dropped, while a per_page given as the string "1" is sent as per_page=1;
  // with two seeded badges and one per page, the meta reports 2 pages and the first page holds
  // badge 31. A missing badge_group_id is reported before the badge id, and an update with empty
  // fields is sent as "{}". Badge 32's appears_in has no route of its own, so the fake's 404
  // reaches the assistant behind the "getting badge appears_in:" prefix.
  RunCases({
      {.tool = "list_badges", .args = R"({"badge_group_id":"2","page":-1,"per_page":"1"})",
       .requests = {{"GET", Path(kBadges, "?per_page=1")}},
       .text = std::string(R"({"badges":[)") + kBadge31 +
               R"(],"meta":{"page":1,"pages":2,"per_page":1,"count":2}})"},
      {.tool = "get_badge", .args = "{}", .text = "badge_group_id is required", .is_error = true},
      {.tool = "get_badge", .args = R"({"badge_group_id":"2","id":31})", .text = "id is required",
       .is_error = true},
      {.tool = "get_badge", .args = R"({"badge_group_id":"2","id":"31"})",
       .requests = {{"GET", Path(kBadges, "/31")}}, .text = kBadge31},
      // Nothing is added to an update.
      {.tool = "update_badge", .args = R"({"badge_group_id":"2","id":"32","fields":{}})",
       .requests = {{"PATCH", Path(kBadges, "/32"), "{}"}},
       .text = R"({"id":32,"name":"Marathon","position":1})"},
      {.tool = "delete_badge", .args = R"({"badge_group_id":"2","id":"31","language":"fr"})",
       .requests = {{"DELETE", Path(kBadges, "/31?language=fr")}}, .text = kOK},
      {.tool = "delete_badge", .args = R"({"badge_group_id":"2","id":"32","language":""})",
       .requests = {{"DELETE", Path(kBadges, "/32")}}, .text = kOK},
      {.tool = "get_badge_appears_in", .args = R"({"badge_group_id":"2","id":"31"})",
       .routes = {{"GET", Path(kBadges, "/31/appears_in"),
                   Reply::JSON(200, json::Parse(R"({"screens":[{"id":4}]})"))}},
       .requests = {{"GET", Path(kBadges, "/31/appears_in")}}, .text = R"({"screens":[{"id":4}]})"},
      {.tool = "get_badge_appears_in", .args = R"({"badge_group_id":"2","id":"32"})",
       .requests = {{"GET", Path(kBadges, "/32/appears_in")}},
       .text = "getting badge appears_in: API error 404: Not found", .is_error = true},
  });
}

TEST_F(BadgeToolsTest, ANewBadgeIsOnTheBadgeListUnlessTheFieldsSayOtherwise) {
  // The default fills only a missing key: empty fields gain visible_on_badge_list true, an
  // explicit false is kept, and an explicit null is sent as null rather than replaced.
  RunCases({
      {.tool = "create_badge", .args = R"({"badge_group_id":"2","fields":{}})",
       .requests = {{"POST", kBadges, R"({"visible_on_badge_list":true})"}},
       .text = R"({"id":1,"position":3,"visible_on_badge_list":true})"},
      {.tool = "create_badge", .args = R"({"badge_group_id":"2","fields":{"name":"B","visible_on_badge_list":false}})",
       .requests = {{"POST", kBadges, R"({"name":"B","visible_on_badge_list":false})"}},
       .text = R"({"id":2,"name":"B","position":4,"visible_on_badge_list":false})"},
      {.tool = "create_badge", .args = R"({"badge_group_id":"2","fields":{"visible_on_badge_list":null}})",
       .routes = {{"POST", kBadges, ErrorReply(422, "name can't be blank")}},
       .requests = {{"POST", kBadges, R"({"visible_on_badge_list":null})"}},
       .text = "creating badge: API error 422: name can't be blank", .is_error = true},
      // The argument checks come before the default.
      {.tool = "create_badge", .args = R"({"fields":{}})", .text = "badge_group_id is required",
       .is_error = true},
      {.tool = "create_badge", .args = R"({"badge_group_id":"2","fields":[]})",
       .text = kFieldsError, .is_error = true},
  });
}

TEST_F(BadgeToolsTest, ReorderBadgesFromPositionZero) {
  const std::string reorder = Path(kBadges, "/update_positions");
  // The ids [32, "31", 3.9] become positions 0, 1 and 2 for ids 32, 31 and 3: the string "31" is
  // read as an integer and 3.9 is cut to 3. Because "5" and 5 count as one id, duplicates are
  // judged after that conversion. The messages for an empty list, a string, or a bool entry carry
  // no "reordering badges:" prefix, unlike those for "x" and for a duplicate.
  RunCases({
      {.tool = "reorder_badges", .args = R"({"badge_group_id":"2","badge_ids":[32,"31",3.9]})",
       .requests = {{"POST", reorder,
                     R"({"positions":[{"id":32,"position":0},{"id":31,"position":1},{"id":3,"position":2}]})"}},
       .text = kOK},
      {.tool = "reorder_badges", .args = R"({"badge_group_id":"2","badge_ids":[]})",
       .text = "badge_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_badges", .args = R"({"badge_group_id":"2","badge_ids":"31,32"})",
       .text = "badge_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_badges", .args = R"({"badge_group_id":"2","badge_ids":[31,true]})",
       .text = "badge_ids entries must be strings or numbers, got bool", .is_error = true},
      {.tool = "reorder_badges", .args = R"({"badge_group_id":"2","badge_ids":["x"]})",
       .text = R"(reordering badges: invalid badge id "x": must be an integer)", .is_error = true},
      {.tool = "reorder_badges", .args = R"({"badge_group_id":"2","badge_ids":["5",5]})",
       .text = "reordering badges: duplicate badge id \"5\" in reorder list: each id may appear "
               "only once",
       .is_error = true},
  });
  // The fake still holds exactly the two seeded badges, now with 32 first, so the first case's
  // positions were applied and the unknown id 3 created no badge.
  const std::vector<json::Value> badges = fake_.Items(kBadges);
  ASSERT_EQ(badges.size(), 2u);
  EXPECT_EQ(badges[0]["id"], 32);
}

}  // namespace
}  // namespace trovik::mcp::testing
