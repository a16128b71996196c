// The complete tool list of `trovik mcp serve`: every tool the product has, by name, so that a
// tool missing from its family, an extra one or a misspelt name shows here.
//
// The listings are also pinned byte for byte, as the server writes them to a piped client: the
// result objects of tools/list, resources/list and resources/templates/list are kept in
// testdata/, one line each. After a deliberate change of a tool, a schema or a resource, write
// them anew with TROVIK_UPDATE_GOLDEN=1 and review the diff.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "buildinfo/buildinfo.h"
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {
namespace {

// Every tool of the finished product, sorted by name (byte order), as the server lists them.
const std::vector<std::string> kAllTools = {
    "add_map_route_elevation",
    "configure_project",
    "connect",
    "create_badge", "create_badge_group", "create_badge_item", "create_code", "create_collection",
    "create_collection_item", "create_link_item", "create_linked_item", "create_map",
    "create_map_feature", "create_map_item", "create_map_layer", "create_map_path",
    "create_map_path_node", "create_map_poi", "create_map_route", "create_media",
    "create_opening_time", "create_price_item", "create_project", "create_project_tab",
    "create_quiz", "create_quiz_answer", "create_quiz_question", "create_screen", "create_section",
    "create_section_media", "create_social_item", "create_trigger", "create_uploaded_file",
    "delete_badge", "delete_badge_group", "delete_badge_item", "delete_code", "delete_collection",
    "delete_collection_item", "delete_link_item", "delete_linked_item", "delete_map",
    "delete_map_feature", "delete_map_item", "delete_map_layer", "delete_map_path",
    "delete_map_path_node", "delete_map_poi", "delete_map_route", "delete_media",
    "delete_opening_time", "delete_price_item", "delete_project", "delete_project_tab",
    "delete_quiz", "delete_quiz_answer", "delete_quiz_question", "delete_screen", "delete_section",
    "delete_section_media", "delete_social_item", "delete_trigger", "delete_uploaded_file",
    "duplicate_collection",
    "find_map_path",
    "get_account", "get_badge", "get_badge_appears_in", "get_badge_group",
    "get_badge_group_appears_in", "get_badge_item", "get_code", "get_collection",
    "get_collection_appears_in", "get_collection_item", "get_collection_item_appears_in",
    "get_link_item", "get_linked_item", "get_map", "get_map_appears_in", "get_map_feature",
    "get_map_item", "get_map_layer", "get_map_path", "get_map_path_node", "get_map_poi",
    "get_map_route", "get_media", "get_media_appears_in", "get_opening_time", "get_price_item",
    "get_project", "get_project_tab", "get_project_urls", "get_quiz", "get_quiz_answer",
    "get_quiz_answer_appears_in", "get_quiz_appears_in", "get_quiz_question",
    "get_quiz_question_appears_in", "get_screen", "get_screen_appears_in", "get_section",
    "get_section_media", "get_social_item", "get_trigger", "get_uploaded_file",
    "list_badge_groups", "list_badge_items", "list_badges", "list_codes", "list_collection_items",
    "list_collections", "list_link_items", "list_linked_items", "list_map_features",
    "list_map_items", "list_map_layers", "list_map_path_nodes", "list_map_paths", "list_map_pois",
    "list_map_routes", "list_maps", "list_media", "list_opening_times", "list_price_items",
    "list_project_tabs", "list_projects", "list_quiz_answers", "list_quiz_questions",
    "list_quizzes", "list_screens", "list_section_media", "list_sections", "list_social_items",
    "list_triggers", "list_uploaded_files",
    "reorder_badge_items", "reorder_badges", "reorder_collection_items", "reorder_link_items",
    "reorder_map_layers", "reorder_opening_times", "reorder_price_items", "reorder_project_tabs",
    "reorder_quiz_answers", "reorder_quiz_questions", "reorder_section_media", "reorder_sections",
    "reorder_social_items",
    "run_doctor",
    "split_map_path",
    "update_badge", "update_badge_group", "update_badge_item", "update_code", "update_collection",
    "update_collection_item", "update_link_item", "update_linked_item", "update_map",
    "update_map_feature", "update_map_item", "update_map_layer", "update_map_path",
    "update_map_path_node", "update_map_poi", "update_map_route", "update_media",
    "update_opening_time", "update_price_item", "update_project", "update_project_tab",
    "update_quiz", "update_quiz_answer", "update_quiz_question", "update_screen", "update_section",
    "update_section_media", "update_social_item", "update_trigger", "update_uploaded_file",
};

class ToolListTest : public McpToolsTest {};

TEST_F(ToolListTest, TheServerListsEveryToolOfTheProductSortedByName) {
  ASSERT_EQ(kAllTools.size(), 182u);
  ASSERT_TRUE(std::is_sorted(kAllTools.begin(), kAllTools.end()));
  ASSERT_EQ(std::adjacent_find(kAllTools.begin(), kAllTools.end()), kAllTools.end());

  const json::Value listed = Client().Op("listTools");
  std::vector<std::string> names;
  for (const json::Value& tool : listed["tools"]) names.push_back(tool["name"].get<std::string>());
  EXPECT_EQ(names, kAllTools);
}

const std::string kTestData = kBridgeDir + "/testdata/";

// Where two texts first differ, with a little of each around it (a listing is 110 KB on one
// line, too long to print whole).
std::string FirstDifference(const std::string& got, const std::string& want) {
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t from = at < 60 ? 0 : at - 60;
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(got.size()) +
         " (expected " + std::to_string(want.size()) + ")\n   got: ..." + got.substr(from, 160) +
         "\n  want: ..." + want.substr(from, 160);
}

// The recorded result object of a listing (the file ends with a line break, the object does not).
std::string Golden(const std::string& file) {
  std::string text = trovik::testing::ReadFileBytes(kTestData + file);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string Request(const std::string& id, const std::string& method) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + "\"}\n";
}

TEST(ToolListBytesTest, ListingsAreWrittenByteForByteAsRecorded) {
  const std::string initialize =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n";
  const std::string hello =
      R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{"resources":{"listChanged":false,"subscribe":true},"tools":{"listChanged":true}},"protocolVersion":"2025-06-18","serverInfo":{"name":"TROVIK","version":")" +
      std::string(buildinfo::Version()) + "\"}}}";
  // Each listing is asked twice, under ids of both kinds: the second answer is the same text.
  struct Listing {
    std::string method;
    std::string file;
  } listings[] = {
      {"tools/list", "tools_list.json"},
      {"resources/list", "resources_list.json"},
      {"resources/templates/list", "resource_templates_list.json"},
  };
  std::string input = initialize;
  for (const Listing& l : listings) input += Request("2", l.method) + Request(R"("again")", l.method);

  trovik::testing::TempDir home, work;
  const trovik::testing::RunResult run = trovik::testing::RunTrovik(
      {.args = {"mcp", "serve"}, .env = {{"HOME", home.path()}}, .cwd = work.path(),
       .stdin_data = input});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");

  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(run.out.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 7u) << run.out.substr(0, 500);
  EXPECT_EQ(lines[0], hello);
  const bool update = std::getenv("TROVIK_UPDATE_GOLDEN") != nullptr;
  for (size_t i = 0; i < std::size(listings); ++i) {
    SCOPED_TRACE(listings[i].method);
    const std::string& first = lines[1 + 2 * i];
    const std::string prefix = R"({"jsonrpc":"2.0","id":2,"result":)";
    if (update && first.rfind(prefix, 0) == 0) {
      std::ofstream(kTestData + listings[i].file, std::ios::binary)
          << first.substr(prefix.size(), first.size() - prefix.size() - 1) << "\n";
    }
    const std::string result = Golden(listings[i].file);
    ASSERT_FALSE(result.empty()) << "no recorded listing in " << listings[i].file;
    const std::string want = prefix + result + "}";
    EXPECT_TRUE(first == want) << FirstDifference(first, want);
    const std::string again = R"({"jsonrpc":"2.0","id":"again","result":)" + result + "}";
    EXPECT_TRUE(lines[2 + 2 * i] == again) << FirstDifference(lines[2 + 2 * i], again);
  }
}

}  // namespace
}  // namespace trovik::mcp::testing
