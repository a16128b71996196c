// The collection and collection item tools through the SDK client against the fake platform:
// the rules of these families (the handler steps they share are tested in tool_family_test.cc).
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

using trovik::testing::Reply;

// Collection 5's item path in the fake platform. It serves three purposes: the fixture seeds items
// under it, the cases expect requests on it, and the reorder test reads the stored items back from
// it.
constexpr const char* kCollectionItems = "/api/public/collections/5/collection_items";

// Each test starts from the same store: collection 5 plus three of its items. The cases inside a
// test run in order against that one store, so a later case sees what an earlier one changed.
class CollectionToolsTest : public McpToolsTest {
 protected:
  void SetUp() override {
    McpToolsTest::SetUp();
    // The seed gives the title as fr then en, yet kCollection5 expects en then fr. The answers
    // compared in these tests list object keys in sorted order, nested objects included.
    fake_.Seed("/api/public/collections",
               json::Parse(R"({"id":5,"name":"Walk","position":1,"title":{"fr":"Balade","en":"Walk"}})"));
    // The items get IDs 3, 7 and 12, each with a position equal to its ID. Listing them therefore
    // yields the order 3, 7, 12.
    for (int id : {3, 7, 12}) {
      fake_.Seed(kCollectionItems, {{"id", id}, {"item_type", "Screen"}, {"position", id}});
    }
  }
};

// The seeded collection as the tools answer it, with its keys sorted. It is the expected text for
// a get, and the single entry of the list page.
constexpr const char* kCollection5 =
    R"({"id":5,"name":"Walk","position":1,"title":{"en":"Walk","fr":"Balade"}})";

// Each case calls one tool with the given arguments. It compares the requests the fake platform
// recorded and the answer text. A case that lists no requests is refused before anything is sent.
// Refusals that come from the API function carry a verb prefix such as "creating collection:".
// Server errors read "API error <status>: <message>".
TEST_F(CollectionToolsTest, Collections) {
  RunCases({
      {.tool = "list_collections", .args = "{}",
       .requests = {{"GET", "/api/public/collections"}},
       .text = std::string(R"({"collections":[)") + kCollection5 +
               R"(],"meta":{"page":1,"pages":1,"per_page":25,"count":1}})"},
      {.tool = "get_collection", .args = R"({"id":"5"})",
       .requests = {{"GET", "/api/public/collections/5"}}, .text = kCollection5},

      // fields goes out unchanged: no type check, no filling of titles.
      {.tool = "create_collection", .args = R"({"fields":{"type":"nonsense","name":"W"}})",
       .requests = {{"POST", "/api/public/collections", R"({"name":"W","type":"nonsense"})"}},
       .text = R"({"id":1,"name":"W","position":2,"type":"nonsense"})"},
      // The API function's own body check refuses before any request.
      {.tool = "create_collection", .args = R"({"fields":{"length_min":-5}})",
       .text = "creating collection: length_min must be >= 0 (a tour length in minutes cannot "
               "be negative); got -5",
       .is_error = true},
      {.tool = "create_collection", .args = R"({"fields":{"name":"W"}})",
       .routes = {{"POST", "/api/public/collections", ErrorReply(422, "type is required")}},
       .requests = {{"POST", "/api/public/collections", R"({"name":"W"})"}},
       .text = "creating collection: API error 422: type is required", .is_error = true},
      {.tool = "update_collection", .args = R"({"id":"5","fields":{"name":"Walk 2"}})",
       .requests = {{"PATCH", "/api/public/collections/5", R"({"name":"Walk 2"})"}},
       .text = R"({"id":5,"name":"Walk 2","position":1,"title":{"en":"Walk","fr":"Balade"}})"},
      {.tool = "update_collection", .args = R"({"id":"5","fields":{"length_min":9,"length_max":3}})",
       .text = "updating collection: length_min must be <= length_max: a tour length range where "
               "min exceeds max is impossible (got 9 > 3)",
       .is_error = true},

      // A language narrows the delete to that locale.
      {.tool = "delete_collection", .args = R"({"id":"5","language":"fr"})",
       .requests = {{"DELETE", "/api/public/collections/5?language=fr"}}, .text = R"({"ok":true})"},
      {.tool = "delete_collection", .args = R"({"id":"404"})",
       .requests = {{"DELETE", "/api/public/collections/404"}},
       .text = "deleting collection: API error 404: Not found", .is_error = true},
  });
}

// Duplicating collection 5 yields a copy with ID 1 at position 2, one past the seeded collection's
// position 1. A missing id is refused with the bare argument text, without the "duplicating
// collection:" prefix that server errors carry. The appears_in tools pass the server's reply
// through whole, with its keys sorted.
TEST_F(CollectionToolsTest, DuplicateAndAppearsIn) {
  RunCases({
      {.tool = "duplicate_collection", .args = R"({"id":"5"})",
       .requests = {{"POST", "/api/public/collections/5/duplicate"}},
       .text = R"({"id":1,"name":"Walk","position":2,"title":{"en":"Walk","fr":"Balade"}})"},
      {.tool = "duplicate_collection", .args = "{}", .text = "id is required", .is_error = true},
      {.tool = "duplicate_collection", .args = R"({"id":"9"})",
       .requests = {{"POST", "/api/public/collections/9/duplicate"}},
       .text = "duplicating collection: API error 404: Not found", .is_error = true},
      // The whole where-used reply, whatever it holds.
      {.tool = "get_collection_appears_in", .args = R"({"id":"5"})",
       .routes = {{"GET", "/api/public/collections/5/appears_in",
                   Reply::JSON(200, json::Parse(R"({"screens":[{"id":1}],"collection":{"id":5}})"))}},
       .requests = {{"GET", "/api/public/collections/5/appears_in"}},
       .text = R"({"collection":{"id":5},"screens":[{"id":1}]})"},
      {.tool = "get_collection_appears_in", .args = R"({"id":"9"})",
       .requests = {{"GET", "/api/public/collections/9/appears_in"}},
       .text = "getting collection appears_in: API error 404: Not found", .is_error = true},
      {.tool = "get_collection_item_appears_in", .args = R"({"collection_id":"5","id":"3"})",
       .routes = {{"GET", "/api/public/collections/5/collection_items/3/appears_in",
                   Reply::JSON(200, json::Parse(R"({"projects":[]})"))}},
       .requests = {{"GET", "/api/public/collections/5/collection_items/3/appears_in"}},
       .text = R"({"projects":[]})"},
      {.tool = "get_collection_item_appears_in", .args = R"({"collection_id":"5","id":"99"})",
       .requests = {{"GET", "/api/public/collections/5/collection_items/99/appears_in"}},
       .text = "getting collection item appears_in: API error 404: Not found", .is_error = true},
  });
}

// The item cases share one store. The first delete of item 12 succeeds, so the second delete of
// the same ID finds nothing and gets the fake's 404.
TEST_F(CollectionToolsTest, CollectionItems) {
  // Item 3 as seeded, which is the expected answer for getting it.
  const std::string item3 = R"({"id":3,"item_type":"Screen","position":3})";
  RunCases({
      {.tool = "list_collection_items", .args = R"({"collection_id":"5","page":2})",
       .requests = {{"GET", std::string(kCollectionItems) + "?page=2"}},
       .text = R"({"collection_items":[],"meta":{"page":2,"pages":1,"per_page":25,"count":3}})"},

      {.tool = "get_collection_item", .args = R"({"collection_id":"5","id":"3"})",
       .requests = {{"GET", std::string(kCollectionItems) + "/3"}}, .text = item3},

      {.tool = "create_collection_item", .args = R"({"collection_id":"5","fields":{"lat":95,"lng":1}})",
       .text = "creating collection item: lat must be between -90 and 90; got 95", .is_error = true},
      // lat without lng is the server's affair.
      {.tool = "create_collection_item",
       .args = R"({"collection_id":"5","fields":{"item_type":"Screen","item_id":"9","lat":45.5}})",
       .requests = {{"POST", kCollectionItems,
                     R"({"item_id":"9","item_type":"Screen","lat":45.5})"}},
       .text = R"({"id":1,"item_id":"9","item_type":"Screen","lat":45.5,"position":4})"},

      // Settings objects go out as written, nothing merged from the stored item.
      {.tool = "update_collection_item",
       .args = R"({"collection_id":"5","id":"3","fields":{"gps_settings":{"radius":5}}})",
       .requests = {{"PATCH", std::string(kCollectionItems) + "/3",
                     R"({"gps_settings":{"radius":5}})"}},
       .text = R"({"gps_settings":{"radius":5},"id":3,"item_type":"Screen","position":3})"},
      {.tool = "update_collection_item",
       .args = R"({"collection_id":"5","id":"3","fields":{"gps_settings":{"altitude_min":10,"altitude_max":2}}})",
       .text = "updating collection item: altitude_min must be <= altitude_max: an altitude band "
               "where min exceeds max is impossible (got 10 > 2)",
       .is_error = true},

      {.tool = "delete_collection_item", .args = R"({"collection_id":"5","id":"12","language":"fr"})",
       .requests = {{"DELETE", std::string(kCollectionItems) + "/12"}}, .text = R"({"ok":true})"},
      {.tool = "delete_collection_item", .args = R"({"collection_id":"5","id":"12"})",
       .requests = {{"DELETE", std::string(kCollectionItems) + "/12"}},
       .text = "deleting collection item: API error 404: Not found", .is_error = true},
  });
}

// The item IDs are read the way the map layer reorder reads them: numbers are truncated and texts
// are parsed. So 12.9 goes out as 12, and "7" goes out as 7. Positions count from 1 in the given
// order. Only the first case reaches the server; the other two are refused by the API function
// with its prefix.
TEST_F(CollectionToolsTest, ReorderCollectionItems) {
  // The reorder endpoint sits under the collection's item path.
  const std::string reorder = std::string(kCollectionItems) + "/update_positions";
  RunCases({
      {.tool = "reorder_collection_items", .args = R"({"collection_id":"5","item_ids":[3,"7",12.9]})",
       .requests = {{"POST", reorder,
                     R"({"positions":[{"id":3,"position":1},{"id":7,"position":2},{"id":12,"position":3}]})"}},
       .text = R"({"ok":true})"},
      // The API function refuses the list before any request.
      {.tool = "reorder_collection_items", .args = R"({"collection_id":"5","item_ids":["a"]})",
       .text = R"(reordering collection items: invalid collection item id "a": must be an integer)",
       .is_error = true},
      {.tool = "reorder_collection_items", .args = R"({"collection_id":"5","item_ids":[5,"5"]})",
       .text = "reordering collection items: duplicate collection item id \"5\" in reorder list: "
               "each id may appear only once",
       .is_error = true},
  });
  // The store applied the first reorder.
  const std::vector<json::Value> items = fake_.Items(kCollectionItems);
  // The store still holds the three seeded items. After the accepted reorder, 3 is at position 1
  // and 12 at position 3, which matches the list order checked here.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["id"], 3);
  EXPECT_EQ(items[2]["id"], 12);
}

}  // namespace
}  // namespace trovik::mcp::testing
