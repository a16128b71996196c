// The endpoint catalogue of screens, sections, sub-items, media, uploaded files, maps, quizzes,
// badges, triggers and codes, checked against the fake platform: the method, the raw request
// target (IDs escaped as one segment each), the body, and which reply key each function reads.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/badges.h"
#include "api/client.h"
#include "api/codes.h"
#include "api/collections.h"
#include "api/errors.h"
#include "api/maps.h"
#include "api/media.h"
#include "api/projects.h"
#include "api/quizzes.h"
#include "api/screens.h"
#include "base/error.h"
#include "json/json.h"
#include "support/fake_platform.h"

namespace {

using trovik::Error;
using trovik::api::Client;
using trovik::api::ListResult;
using trovik::api::Query;
using trovik::testing::FakePlatform;
using trovik::testing::RecordedRequest;
using trovik::testing::Reply;
namespace api = trovik::api;
namespace json = trovik::json;

// Awkward IDs, one per nesting level, so a swapped or unescaped argument shows in the target.
const std::string A = "a/b?c#%";
// In a path segment the space becomes %20 and the plus becomes %2B (EB). In a query value the same
// ID is written b+c%2Bd, as the MapFindPath row expects, so a function that used the wrong
// escaping for a place would show here.
const std::string B = "b c+d";
// Non-ASCII bytes are escaped byte by byte as %XX, and '&', '=' and ';' are escaped too, so this
// ID cannot be mistaken for query or parameter syntax.
const std::string C = "\xC3\xBC&=;";  // ü&=;
// Holds only characters that the targets leave as they are, so its escaped form ED is identical
// and checks that nothing is escaped needlessly.
const std::string D = "~d.e_";
// Expected form of A as one segment: '/' becomes %2F, '?' %3F, '#' %23 and '%' itself %25, so the
// ID cannot split the path, start a query or a fragment.
const std::string EA = "a%2Fb%3Fc%23%25";
const std::string EB = "b%20c%2Bd";
const std::string EC = "%C3%BC%26%3D%3B";
const std::string ED = "~d.e_";

// Every List row passes this query, and each target must end with kEncodedQuery exactly.
const Query kQuery = {{"page", "2"}, {"q", "x y&z"}};
// The query form of kQuery: the space in "x y&z" becomes '+' and '&' becomes %26, so the value
// stays one parameter.
const std::string kEncodedQuery = "?page=2&q=x+y%26z";
// Passed to the Delete functions that take a query; their targets must end in "?language=fr".
const Query kLanguage = {{"language", "fr"}};

// Built on first use as a function-local static, so every Create and Update row passes the same
// value, and the test compares the sent body against it.
const json::Value& Body() {
  static const json::Value body = json::Parse(R"({"name":{"en":"Hall"},"position":3})");
  return body;
}

// Each name here gets an array under it in UniversalReply, so a List function that reads another
// key returns an object naming that other key and its row fails.
const std::vector<std::string> kListKeys = {
    "screens",    "story_sections", "items",          "media_items", "uploaded_files",
    "maps",       "map_layers",     "map_features",   "map_pois",    "map_path_nodes",
    "map_paths",  "map_routes",     "map_items",      "quizzes",     "questions",
    "answers",    "badge_groups",   "badges",         "triggers",    "codes"};
// Singular keys the Get, Create and Update functions unwrap. Each maps to an object naming itself,
// so the result shows exactly which key was read.
const std::vector<std::string> kUnwrapKeys = {
    "screen",   "story_section", "item",          "media_item", "uploaded_file",
    "map",      "map_layer",     "map_feature",   "map_poi",    "map_path_node",
    "map_path", "map_route",     "map_item",      "quiz",       "question",
    "answer",   "badge_group",   "badge",         "trigger",    "code"};

// One reply for every request: each list key holds one object naming that key and each unwrap
// key an object naming itself, so a result shows which key the function read.
json::Value UniversalReply() {
  // Built fresh for each call. The same reply serves every row, so no row can pass by matching a
  // reply made for it alone.
  json::Value reply = json::Value::object();
  // Only "pages" is checked, through Listed; the value 3 is what WantListed expects.
  reply["meta"] = json::Parse(R"({"page":2,"pages":3,"per_page":1,"count":3})");
  // For example the key "maps" holds [{"list":"maps"}], so ListMaps must return that array to
  // match WantListed("maps").
  for (const std::string& key : kListKeys) {
    reply[key] = json::Value::array({json::Value::object({{"list", key}})});
  }
  // For example "map" holds {"unwrapped":"map"}; GetMap matches WantUnwrapped("map") only if it
  // returns the value under "map".
  for (const std::string& key : kUnwrapKeys) reply[key] = json::Value::object({{"unwrapped", key}});
  // A reply holding all these keys at once also shows a function that returns the whole reply
  // instead of one key, because the compact forms then differ.
  return reply;
}

// Reduces a ListResult to its items and the page count from meta. A missing items or meta becomes
// JSON null, so the comparison shows which part was absent.
json::Value Listed(const ListResult& r) {
  // The page count is taken from meta->pages, which UniversalReply sets to 3.
  return json::Value::object({{"items", r.items ? json::Value(*r.items) : json::Value()},
                              {"pages", r.meta ? json::Value(r.meta->pages) : json::Value()}});
}
// Expected Listed form for a List row: the single object stored under that key, and the page count
// 3 from UniversalReply's meta.
json::Value WantListed(const std::string& key) {
  return json::Value::object(
      {{"items", json::Value::array({json::Value::object({{"list", key}})})}, {"pages", 3}});
}
// Expected result of a Get, Create or Update row: the object UniversalReply stores under that key.
json::Value WantUnwrapped(const std::string& key) {
  return json::Value::object({{"unwrapped", key}});
}
// Expected result for functions that return a plain array of objects rather than a ListResult,
// such as ListSectionSubItems and SplitMapPath.
json::Value WantObjects(const std::string& key) {
  return json::Value::array({json::Value::object({{"list", key}})});
}

// One catalogue entry. Every function is run through call, which turns its result into JSON so all
// rows compare the same way against want.
struct Row {
  // Passed to SCOPED_TRACE, so a failure names the row; the SplitMapPath name also turns off the
  // empty-body check.
  std::string name;
  // Runs the function under test against the fixture's client and gives its result as JSON; Delete
  // rows give null.
  std::function<json::Value(const Client&)> call;
  // HTTP method expected on the single recorded request.
  std::string method;
  // Expected raw request target, path plus any query string, compared as an exact string.
  std::string target;
  bool sends_body;  // the caller's Body(), unchanged; otherwise no body bytes at all
  json::Value want;
};

// Short forms for the table.
Row List(std::string name, std::function<ListResult(const Client&)> f, std::string path,
         std::string key) {
  // A List row always sends kQuery, so its target is the path followed by kEncodedQuery; it sends
  // no body and is compared through Listed.
  return {std::move(name), [f](const Client& c) { return Listed(f(c)); }, "GET",
          path + kEncodedQuery, false, WantListed(key)};
}
Row Get(std::string name, std::function<json::Value(const Client&)> f, std::string path,
        std::string key) {
  // A Get row is a GET of the path with no body, expected to return the object under its singular
  // key.
  return {std::move(name), std::move(f), "GET", std::move(path), false, WantUnwrapped(key)};
}
Row Create(std::string name, std::function<json::Value(const Client&)> f, std::string path,
           std::string key) {
  // A Create row is a POST carrying Body() unchanged, expected to return the object under its
  // singular key.
  return {std::move(name), std::move(f), "POST", std::move(path), true, WantUnwrapped(key)};
}
Row Update(std::string name, std::function<json::Value(const Client&)> f, std::string path,
           std::string key) {
  // An Update row is a PATCH carrying Body() unchanged, and is otherwise checked like Create.
  return {std::move(name), std::move(f), "PATCH", std::move(path), true, WantUnwrapped(key)};
}
// Wraps a function that returns nothing. The row then checks only that no error is thrown and what
// the request looked like, with null as the expected result.
Row Delete(std::string name, std::function<void(const Client&)> f, std::string target) {
  // Returns JSON null after running f, so a Delete row compares equal only when want is also null.
  return {std::move(name),
          [f](const Client& c) {
            f(c);
            return json::Value();
          },
          "DELETE", std::move(target), false, json::Value()};
}
// An appears-in row is a GET of path + "/appears_in", and it expects the whole reply back
// unchanged, not a value taken from one key.
Row Where(std::string name, std::function<json::Value(const Client&)> f, std::string path) {
  // UniversalReply() builds a fresh copy, and it equals the one the fake serves because it is
  // built the same way each time.
  return {std::move(name), std::move(f), "GET", path + "/appears_in", false, UniversalReply()};
}

// The table is built by this function because the path prefixes are strings made from the escaped
// IDs.
std::vector<Row> CatalogueRows() {
  // Prefixes for nested resources. A is always the outermost ID and B the next one, so a call that
  // swaps its arguments puts EB where EA is expected.
  const std::string S = "/api/public/screens/" + EA;
  const std::string SS = S + "/story_sections/" + EB;
  // The sub-item kind is used as a path segment; "price_items" here, and the rows below show a
  // kind containing '/' escaped to %2F.
  const std::string SUB = SS + "/price_items";
  const std::string MI = "/api/public/media_items";
  const std::string UF = "/api/public/uploaded_files";
  const std::string M = "/api/public/maps/" + EA;
  const std::string Q = "/api/public/quizzes/" + EA;
  const std::string QQ = Q + "/questions/" + EB;
  const std::string G = "/api/public/badge_groups/" + EA;
  const std::string GB = G + "/badges/" + EB;
  // Some rows depart from the helpers. Rows that pass {} as the language send no query string. The
  // MapFindPath target lists its query keys in alphabetical order with its node IDs query-escaped.
  // AddMapRouteElevation is a PATCH without a body. SplitMapPath builds its own body, so it is
  // marked as sending none.
  return {
      // Screens.
      List("ListScreens", [](auto& c) { return api::ListScreens(c, kQuery); },
           "/api/public/screens", "screens"),
      Get("GetScreen", [](auto& c) { return api::GetScreen(c, A); }, S, "screen"),
      Create("CreateScreen", [](auto& c) { return api::CreateScreen(c, Body()); },
             "/api/public/screens", "screen"),
      Update("UpdateScreen", [](auto& c) { return api::UpdateScreen(c, A, Body()); }, S, "screen"),
      Delete("DeleteScreen", [](auto& c) { api::DeleteScreen(c, A, kLanguage); },
             S + "?language=fr"),
      Where("ScreenAppearsIn", [](auto& c) { return api::ScreenAppearsIn(c, A); }, S),
      // Story sections.
      List("ListStorySections", [](auto& c) { return api::ListStorySections(c, A, kQuery); },
           S + "/story_sections", "story_sections"),
      Get("GetStorySection", [](auto& c) { return api::GetStorySection(c, A, B); }, SS,
          "story_section"),
      Create("CreateStorySection", [](auto& c) { return api::CreateStorySection(c, A, Body()); },
             S + "/story_sections", "story_section"),
      Update("UpdateStorySection",
             [](auto& c) { return api::UpdateStorySection(c, A, B, Body()); }, SS,
             "story_section"),
      Delete("DeleteStorySection", [](auto& c) { api::DeleteStorySection(c, A, B, {}); }, SS),
      // Section sub-items: the kind is a path segment; every kind uses "item" and "items".
      {"ListSectionSubItems",
       [](auto& c) { return json::Value(api::ListSectionSubItems(c, A, B, "price_items")); },
       "GET", SUB, false, WantObjects("items")},
      Get("GetSectionSubItem",
          [](auto& c) { return api::GetSectionSubItem(c, A, B, "price_items", C); },
          SUB + "/" + EC, "item"),
      Create("CreateSectionSubItem",
             [](auto& c) { return api::CreateSectionSubItem(c, A, B, "price_items", Body()); },
             SUB, "item"),
      Update("UpdateSectionSubItem",
             [](auto& c) { return api::UpdateSectionSubItem(c, A, B, "price_items", C, Body()); },
             SUB + "/" + EC, "item"),
      Delete("DeleteSectionSubItem",
             [](auto& c) { api::DeleteSectionSubItem(c, A, B, "price_items", C); },
             SUB + "/" + EC),
      Get("GetSectionSubItem escapes the kind",
          [](auto& c) { return api::GetSectionSubItem(c, A, B, "x/y", C); },
          SS + "/x%2Fy/" + EC, "item"),
      // Media items and uploaded files.
      List("ListMediaItems", [](auto& c) { return api::ListMediaItems(c, kQuery); }, MI,
           "media_items"),
      Get("GetMediaItem", [](auto& c) { return api::GetMediaItem(c, A); }, MI + "/" + EA,
          "media_item"),
      Create("CreateMediaItem", [](auto& c) { return api::CreateMediaItem(c, Body()); }, MI,
             "media_item"),
      Update("UpdateMediaItem", [](auto& c) { return api::UpdateMediaItem(c, A, Body()); },
             MI + "/" + EA, "media_item"),
      Delete("DeleteMediaItem", [](auto& c) { api::DeleteMediaItem(c, A, kLanguage); },
             MI + "/" + EA + "?language=fr"),
      Where("MediaItemAppearsIn", [](auto& c) { return api::MediaItemAppearsIn(c, A); },
            MI + "/" + EA),
      List("ListUploadedFiles", [](auto& c) { return api::ListUploadedFiles(c, kQuery); }, UF,
           "uploaded_files"),
      Get("GetUploadedFile", [](auto& c) { return api::GetUploadedFile(c, A); }, UF + "/" + EA,
          "uploaded_file"),
      Create("CreateUploadedFile", [](auto& c) { return api::CreateUploadedFile(c, Body()); }, UF,
             "uploaded_file"),
      Update("UpdateUploadedFile", [](auto& c) { return api::UpdateUploadedFile(c, A, Body()); },
             UF + "/" + EA, "uploaded_file"),
      Delete("DeleteUploadedFile", [](auto& c) { api::DeleteUploadedFile(c, A); },
             UF + "/" + EA),
      // Maps.
      List("ListMaps", [](auto& c) { return api::ListMaps(c, kQuery); }, "/api/public/maps",
           "maps"),
      Get("GetMap", [](auto& c) { return api::GetMap(c, A); }, M, "map"),
      Create("CreateMap", [](auto& c) { return api::CreateMap(c, Body()); }, "/api/public/maps",
             "map"),
      Update("UpdateMap", [](auto& c) { return api::UpdateMap(c, A, Body()); }, M, "map"),
      Delete("DeleteMap", [](auto& c) { api::DeleteMap(c, A); }, M),
      Where("MapAppearsIn", [](auto& c) { return api::MapAppearsIn(c, A); }, M),
      {"MapFindPath", [](auto& c) { return api::MapFindPath(c, A, B, C, true); }, "GET",
       M + "/find_path?accessible_only=true&end_node_id=%C3%BC%26%3D%3B&start_node_id=b+c%2Bd",
       false, UniversalReply()},
      // Map layers and features.
      List("ListMapLayers", [](auto& c) { return api::ListMapLayers(c, A, kQuery); },
           M + "/layers", "map_layers"),
      Get("GetMapLayer", [](auto& c) { return api::GetMapLayer(c, A, B); }, M + "/layers/" + EB,
          "map_layer"),
      Create("CreateMapLayer", [](auto& c) { return api::CreateMapLayer(c, A, Body()); },
             M + "/layers", "map_layer"),
      Update("UpdateMapLayer", [](auto& c) { return api::UpdateMapLayer(c, A, B, Body()); },
             M + "/layers/" + EB, "map_layer"),
      Delete("DeleteMapLayer", [](auto& c) { api::DeleteMapLayer(c, A, B); },
             M + "/layers/" + EB),
      List("ListMapFeatures", [](auto& c) { return api::ListMapFeatures(c, A, B, kQuery); },
           M + "/layers/" + EB + "/features", "map_features"),
      Get("GetMapFeature", [](auto& c) { return api::GetMapFeature(c, A, B, C); },
          M + "/layers/" + EB + "/features/" + EC, "map_feature"),
      Create("CreateMapFeature", [](auto& c) { return api::CreateMapFeature(c, A, B, Body()); },
             M + "/layers/" + EB + "/features", "map_feature"),
      Update("UpdateMapFeature",
             [](auto& c) { return api::UpdateMapFeature(c, A, B, C, Body()); },
             M + "/layers/" + EB + "/features/" + EC, "map_feature"),
      Delete("DeleteMapFeature", [](auto& c) { api::DeleteMapFeature(c, A, B, C); },
             M + "/layers/" + EB + "/features/" + EC),
      // Points of interest, path nodes and paths.
      List("ListMapPois", [](auto& c) { return api::ListMapPois(c, A, kQuery); }, M + "/pois",
           "map_pois"),
      Get("GetMapPoi", [](auto& c) { return api::GetMapPoi(c, A, B); }, M + "/pois/" + EB,
          "map_poi"),
      Create("CreateMapPoi", [](auto& c) { return api::CreateMapPoi(c, A, Body()); },
             M + "/pois", "map_poi"),
      Update("UpdateMapPoi", [](auto& c) { return api::UpdateMapPoi(c, A, B, Body()); },
             M + "/pois/" + EB, "map_poi"),
      Delete("DeleteMapPoi", [](auto& c) { api::DeleteMapPoi(c, A, B); }, M + "/pois/" + EB),
      List("ListMapPathNodes", [](auto& c) { return api::ListMapPathNodes(c, A, kQuery); },
           M + "/path_nodes", "map_path_nodes"),
      Get("GetMapPathNode", [](auto& c) { return api::GetMapPathNode(c, A, B); },
          M + "/path_nodes/" + EB, "map_path_node"),
      Create("CreateMapPathNode", [](auto& c) { return api::CreateMapPathNode(c, A, Body()); },
             M + "/path_nodes", "map_path_node"),
      Update("UpdateMapPathNode", [](auto& c) { return api::UpdateMapPathNode(c, A, B, Body()); },
             M + "/path_nodes/" + EB, "map_path_node"),
      Delete("DeleteMapPathNode", [](auto& c) { api::DeleteMapPathNode(c, A, B); },
             M + "/path_nodes/" + EB),
      List("ListMapPaths", [](auto& c) { return api::ListMapPaths(c, A, kQuery); },
           M + "/paths", "map_paths"),
      Get("GetMapPath", [](auto& c) { return api::GetMapPath(c, A, B); }, M + "/paths/" + EB,
          "map_path"),
      Create("CreateMapPath", [](auto& c) { return api::CreateMapPath(c, A, Body()); },
             M + "/paths", "map_path"),
      Update("UpdateMapPath", [](auto& c) { return api::UpdateMapPath(c, A, B, Body()); },
             M + "/paths/" + EB, "map_path"),
      Delete("DeleteMapPath", [](auto& c) { api::DeleteMapPath(c, A, B); }, M + "/paths/" + EB),
      // Split: the body is built by the function, checked in SplitMapPath below.
      {"SplitMapPath", [](auto& c) { return json::Value(api::SplitMapPath(c, A, B, "+42")); },
       "POST", M + "/paths/" + EB + "/split", false, WantObjects("map_paths")},
      // Map routes and map items (top level).
      List("ListMapRoutes", [](auto& c) { return api::ListMapRoutes(c, kQuery); },
           "/api/public/map_routes", "map_routes"),
      Get("GetMapRoute", [](auto& c) { return api::GetMapRoute(c, A); },
          "/api/public/map_routes/" + EA, "map_route"),
      Create("CreateMapRoute", [](auto& c) { return api::CreateMapRoute(c, Body()); },
             "/api/public/map_routes", "map_route"),
      Update("UpdateMapRoute", [](auto& c) { return api::UpdateMapRoute(c, A, Body()); },
             "/api/public/map_routes/" + EA, "map_route"),
      Delete("DeleteMapRoute", [](auto& c) { api::DeleteMapRoute(c, A); },
             "/api/public/map_routes/" + EA),
      {"AddMapRouteElevation", [](auto& c) { return api::AddMapRouteElevation(c, A); }, "PATCH",
       "/api/public/map_routes/" + EA + "/add_elevation", false, WantUnwrapped("map_route")},
      List("ListMapItems", [](auto& c) { return api::ListMapItems(c, kQuery); },
           "/api/public/map_items", "map_items"),
      Get("GetMapItem", [](auto& c) { return api::GetMapItem(c, A); },
          "/api/public/map_items/" + EA, "map_item"),
      Create("CreateMapItem", [](auto& c) { return api::CreateMapItem(c, Body()); },
             "/api/public/map_items", "map_item"),
      Update("UpdateMapItem", [](auto& c) { return api::UpdateMapItem(c, A, Body()); },
             "/api/public/map_items/" + EA, "map_item"),
      Delete("DeleteMapItem", [](auto& c) { api::DeleteMapItem(c, A); },
             "/api/public/map_items/" + EA),
      // Quizzes, questions and answers.
      List("ListQuizzes", [](auto& c) { return api::ListQuizzes(c, kQuery); },
           "/api/public/quizzes", "quizzes"),
      Get("GetQuiz", [](auto& c) { return api::GetQuiz(c, A); }, Q, "quiz"),
      Create("CreateQuiz", [](auto& c) { return api::CreateQuiz(c, Body()); },
             "/api/public/quizzes", "quiz"),
      Update("UpdateQuiz", [](auto& c) { return api::UpdateQuiz(c, A, Body()); }, Q, "quiz"),
      Delete("DeleteQuiz", [](auto& c) { api::DeleteQuiz(c, A, kLanguage); }, Q + "?language=fr"),
      Where("QuizAppearsIn", [](auto& c) { return api::QuizAppearsIn(c, A); }, Q),
      List("ListQuizQuestions", [](auto& c) { return api::ListQuizQuestions(c, A, kQuery); },
           Q + "/questions", "questions"),
      Get("GetQuizQuestion", [](auto& c) { return api::GetQuizQuestion(c, A, B); }, QQ,
          "question"),
      Create("CreateQuizQuestion", [](auto& c) { return api::CreateQuizQuestion(c, A, Body()); },
             Q + "/questions", "question"),
      Update("UpdateQuizQuestion",
             [](auto& c) { return api::UpdateQuizQuestion(c, A, B, Body()); }, QQ, "question"),
      Delete("DeleteQuizQuestion", [](auto& c) { api::DeleteQuizQuestion(c, A, B, kLanguage); },
             QQ + "?language=fr"),
      Where("QuizQuestionAppearsIn", [](auto& c) { return api::QuizQuestionAppearsIn(c, A, B); },
            QQ),
      List("ListQuizAnswers", [](auto& c) { return api::ListQuizAnswers(c, A, B, kQuery); },
           QQ + "/answers", "answers"),
      Get("GetQuizAnswer", [](auto& c) { return api::GetQuizAnswer(c, A, B, C); },
          QQ + "/answers/" + EC, "answer"),
      Create("CreateQuizAnswer", [](auto& c) { return api::CreateQuizAnswer(c, A, B, Body()); },
             QQ + "/answers", "answer"),
      Update("UpdateQuizAnswer",
             [](auto& c) { return api::UpdateQuizAnswer(c, A, B, C, Body()); },
             QQ + "/answers/" + EC, "answer"),
      Delete("DeleteQuizAnswer", [](auto& c) { api::DeleteQuizAnswer(c, A, B, C, {}); },
             QQ + "/answers/" + EC),
      Where("QuizAnswerAppearsIn",
            [](auto& c) { return api::QuizAnswerAppearsIn(c, A, B, C); }, QQ + "/answers/" + EC),
      // Badge groups, badges and triggers.
      List("ListBadgeGroups", [](auto& c) { return api::ListBadgeGroups(c, kQuery); },
           "/api/public/badge_groups", "badge_groups"),
      Get("GetBadgeGroup", [](auto& c) { return api::GetBadgeGroup(c, A); }, G, "badge_group"),
      Create("CreateBadgeGroup", [](auto& c) { return api::CreateBadgeGroup(c, Body()); },
             "/api/public/badge_groups", "badge_group"),
      Update("UpdateBadgeGroup", [](auto& c) { return api::UpdateBadgeGroup(c, A, Body()); }, G,
             "badge_group"),
      Delete("DeleteBadgeGroup", [](auto& c) { api::DeleteBadgeGroup(c, A, kLanguage); },
             G + "?language=fr"),
      Where("BadgeGroupAppearsIn", [](auto& c) { return api::BadgeGroupAppearsIn(c, A); }, G),
      List("ListBadges", [](auto& c) { return api::ListBadges(c, A, kQuery); }, G + "/badges",
           "badges"),
      Get("GetBadge", [](auto& c) { return api::GetBadge(c, A, B); }, GB, "badge"),
      Create("CreateBadge", [](auto& c) { return api::CreateBadge(c, A, Body()); }, G + "/badges",
             "badge"),
      Update("UpdateBadge", [](auto& c) { return api::UpdateBadge(c, A, B, Body()); }, GB,
             "badge"),
      Delete("DeleteBadge", [](auto& c) { api::DeleteBadge(c, A, B, kLanguage); },
             GB + "?language=fr"),
      Where("BadgeAppearsIn", [](auto& c) { return api::BadgeAppearsIn(c, A, B); }, GB),
      List("ListTriggers", [](auto& c) { return api::ListTriggers(c, A, B, kQuery); },
           GB + "/triggers", "triggers"),
      Get("GetTrigger", [](auto& c) { return api::GetTrigger(c, A, B, D); },
          GB + "/triggers/" + ED, "trigger"),
      Create("CreateTrigger", [](auto& c) { return api::CreateTrigger(c, A, B, Body()); },
             GB + "/triggers", "trigger"),
      Update("UpdateTrigger", [](auto& c) { return api::UpdateTrigger(c, A, B, D, Body()); },
             GB + "/triggers/" + ED, "trigger"),
      Delete("DeleteTrigger", [](auto& c) { api::DeleteTrigger(c, A, B, D); },
             GB + "/triggers/" + ED),
      // Codes.
      List("ListCodes", [](auto& c) { return api::ListCodes(c, kQuery); }, "/api/public/codes",
           "codes"),
      Get("GetCode", [](auto& c) { return api::GetCode(c, A); }, "/api/public/codes/" + EA,
          "code"),
      Create("CreateCode", [](auto& c) { return api::CreateCode(c, Body()); },
             "/api/public/codes", "code"),
      Update("UpdateCode", [](auto& c) { return api::UpdateCode(c, A, Body()); },
             "/api/public/codes/" + EA, "code"),
      Delete("DeleteCode", [](auto& c) { api::DeleteCode(c, A); }, "/api/public/codes/" + EA),
  };
}

// Each test gets a new fake platform and a client pointed at its URL with a fixed key, so recorded
// requests and registered replies do not carry over between tests.
class CatalogueTest : public ::testing::Test {
 protected:
  FakePlatform fake_;
  Client client_ = api::NewClient(fake_.api_url(), "test-key");
};

TEST_F(CatalogueTest, EveryFunctionSendsItsRequestAndReadsItsKey) {
  // One rule with wildcard method and target answers every row with the same 200 reply.
  fake_.On("*", "**", {Reply::JSON(200, UniversalReply())});
  for (const Row& row : CatalogueRows()) {
    SCOPED_TRACE(row.name);
    // Clearing before each row means Requests() holds only that row's request, so the count check
    // below catches any extra or missing call.
    fake_.ClearRequests();
    json::Value got;
    // An error from one row is reported and the loop moves on, so one broken function does not
    // hide the results for the rest of the table.
    try {
      got = row.call(client_);
    } catch (const Error& e) {
      ADD_FAILURE() << "unexpected error: " << e.what();
      continue;
    }
    // Compared as compact JSON text, so a failure prints both values in full.
    EXPECT_EQ(json::Compact(got), json::Compact(row.want));
    const std::vector<RecordedRequest> seen = fake_.Requests();
    // ASSERT leaves the whole test, not just this row. A row that sends no request or several
    // stops the remaining rows from being checked.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, row.method);
    EXPECT_EQ(seen[0].target, row.target);
    // The body is compared after parsing, so only the JSON value has to match, not its key order
    // or spacing.
    if (row.sends_body) {
      EXPECT_EQ(json::Compact(seen[0].JSONBody()), json::Compact(Body()));
    } else if (row.name != "SplitMapPath") {
      // A row without a body must send zero bytes; even an empty JSON object would fail this
      // check.
      EXPECT_EQ(seen[0].body, "");
    }
  }
}

// ---- body checks ----------------------------------------------------------------------------

struct CheckRow {
  // Printed with the body in the trace, which tells apart several rows for the same function.
  std::string name;
  // Calls the write function with the parsed body and discards its result; only a thrown error or
  // the recorded request matters.
  std::function<void(const Client&, const json::Value&)> call;
  // JSON text, parsed in the test just before the call.
  std::string body;
  // Full expected message of the thrown Error, compared as an exact string.
  std::string error;  // "" when the body must be sent as is
};

// Rows with an empty error show functions that pass the same out-of-range value through unchanged,
// so a check added to the wrong function also makes a row fail.
std::vector<CheckRow> CheckRows() {
  // Latitude 91 is one past the allowed range of -90 to 90.
  const std::string lat91 = R"({"lat":91})";
  // Expected message when a function does check latitude; rows for functions that don't check it
  // expect an empty error instead.
  const std::string latMsg = "lat must be between -90 and 90; got 91";
  return {
      {"CreateScreen", [](auto& c, auto& b) { api::CreateScreen(c, b); }, lat91, latMsg},
      {"UpdateScreen", [](auto& c, auto& b) { api::UpdateScreen(c, "1", b); },
       R"({"settings":{"lng":-181}})", "lng must be between -180 and 180; got -181"},
      // The coordinate check runs before the start-location check.
      {"CreateStorySection", [](auto& c, auto& b) { api::CreateStorySection(c, "1", b); },
       R"({"start_location":150,"lat":95})", "lat must be between -90 and 90; got 95"},
      {"UpdateStorySection", [](auto& c, auto& b) { api::UpdateStorySection(c, "1", "2", b); },
       R"({"start_location":100.5})",
       "start_location must be between 0 and 100 (an image_slider position is a percentage); got "
       "100.5"},
      {"CreateStorySection", [](auto& c, auto& b) { api::CreateStorySection(c, "1", b); },
       R"({"start_location":-1})",
       "start_location must be between 0 and 100 (an image_slider position is a percentage); got "
       "-1"},
      {"UpdateStorySection", [](auto& c, auto& b) { api::UpdateStorySection(c, "1", "2", b); },
       R"({"gps_settings":{"lat":-91}})", "lat must be between -90 and 90; got -91"},
      {"CreateSectionSubItem",
       [](auto& c, auto& b) { api::CreateSectionSubItem(c, "1", "2", "link_items", b); }, lat91,
       ""},
      {"UpdateSectionSubItem",
       [](auto& c, auto& b) { api::UpdateSectionSubItem(c, "1", "2", "link_items", "3", b); },
       lat91, ""},
      {"CreateMediaItem", [](auto& c, auto& b) { api::CreateMediaItem(c, b); },
       R"({"soundtrack_uploaded_file_id":0})",
       "soundtrack_uploaded_file_id must be a positive integer (uploaded file id 0 does not "
       "exist); pass null to clear"},
      {"UpdateMediaItem", [](auto& c, auto& b) { api::UpdateMediaItem(c, "1", b); },
       R"({"soundtrack_uploaded_file_id":-1})",
       "soundtrack_uploaded_file_id must be a positive integer (uploaded file id 0 does not "
       "exist); pass null to clear"},
      {"CreateUploadedFile", [](auto& c, auto& b) { api::CreateUploadedFile(c, b); }, lat91, ""},
      {"CreateMap", [](auto& c, auto& b) { api::CreateMap(c, b); }, lat91, ""},
      {"CreateMapPoi", [](auto& c, auto& b) { api::CreateMapPoi(c, "1", b); },
       R"({"lng":200})", "lng must be between -180 and 180; got 200"},
      {"UpdateMapPoi", [](auto& c, auto& b) { api::UpdateMapPoi(c, "1", "2", b); },
       R"({"gps_settings":{"geofence_lat":-90.5}})",
       "geofence_lat must be between -90 and 90; got -90.5"},
      {"CreateMapPathNode", [](auto& c, auto& b) { api::CreateMapPathNode(c, "1", b); }, lat91,
       latMsg},
      {"UpdateMapPathNode", [](auto& c, auto& b) { api::UpdateMapPathNode(c, "1", "2", b); },
       lat91, latMsg},
      {"CreateMapPath", [](auto& c, auto& b) { api::CreateMapPath(c, "1", b); }, lat91, ""},
      {"CreateMapLayer", [](auto& c, auto& b) { api::CreateMapLayer(c, "1", b); }, lat91, ""},
      {"CreateMapFeature", [](auto& c, auto& b) { api::CreateMapFeature(c, "1", "2", b); }, lat91,
       ""},
      {"CreateMapItem", [](auto& c, auto& b) { api::CreateMapItem(c, b); }, lat91, latMsg},
      {"UpdateMapItem", [](auto& c, auto& b) { api::UpdateMapItem(c, "1", b); }, lat91, latMsg},
      {"CreateMapRoute", [](auto& c, auto& b) { api::CreateMapRoute(c, b); }, lat91, ""},
      {"CreateQuizQuestion", [](auto& c, auto& b) { api::CreateQuizQuestion(c, "1", b); },
       R"({"max_attempts":0})",
       "max_attempts must be >= 1 (number of attempts allowed; there is no unlimited sentinel); "
       "got 0"},
      {"UpdateQuizQuestion", [](auto& c, auto& b) { api::UpdateQuizQuestion(c, "1", "2", b); },
       R"({"max_attempts":0.5})",
       "max_attempts must be >= 1 (number of attempts allowed; there is no unlimited sentinel); "
       "got 0.5"},
      {"CreateQuizAnswer", [](auto& c, auto& b) { api::CreateQuizAnswer(c, "1", "2", b); },
       R"({"max_attempts":0})", ""},
      {"CreateQuiz", [](auto& c, auto& b) { api::CreateQuiz(c, b); }, R"({"max_attempts":0})", ""},
      // Triggers: coordinates first, then the altitude band.
      {"CreateTrigger", [](auto& c, auto& b) { api::CreateTrigger(c, "1", "2", b); },
       R"({"gps_settings":{"lat":95,"altitude_min":100,"altitude_max":50}})",
       "lat must be between -90 and 90; got 95"},
      {"UpdateTrigger", [](auto& c, auto& b) { api::UpdateTrigger(c, "1", "2", "3", b); },
       R"({"gps_settings":{"altitude_min":100,"altitude_max":50}})",
       "altitude_min must be <= altitude_max: an altitude band where min exceeds max is "
       "impossible (got 100 > 50)"},
      {"CreateTrigger", [](auto& c, auto& b) { api::CreateTrigger(c, "1", "2", b); },
       R"({"gps_settings":{"altitude_min":3,"altitude_max":2.5}})",
       "altitude_min must be <= altitude_max: an altitude band where min exceeds max is "
       "impossible (got 3 > 2.5)"},
      {"UpdateTrigger", [](auto& c, auto& b) { api::UpdateTrigger(c, "1", "2", "3", b); },
       R"({"geofence_lng":180.5})", "geofence_lng must be between -180 and 180; got 180.5"},
      {"CreateBadge", [](auto& c, auto& b) { api::CreateBadge(c, "1", b); }, lat91, ""},
      {"CreateBadgeGroup", [](auto& c, auto& b) { api::CreateBadgeGroup(c, b); }, lat91, ""},
      {"CreateCode", [](auto& c, auto& b) { api::CreateCode(c, b); },
       R"({"valid_from":"2026-02-30"})",
       "valid_from must be a date in YYYY-MM-DD format (e.g. 2026-01-31), got \"2026-02-30\""},
      {"UpdateCode", [](auto& c, auto& b) { api::UpdateCode(c, "1", b); },
       R"({"valid_from":"2026-03-01","valid_to":"2026-02-28"})",
       "valid_from must be on or before valid_to: a code with valid_from after valid_to is never "
       "valid (got 2026-03-01 to 2026-02-28)"},
  };
}

// An empty object is enough as the reply, because this test looks only at the error raised or at
// the body sent.
TEST_F(CatalogueTest, WritesRunTheirBodyChecksBeforeSending) {
  fake_.On("*", "**", {Reply::JSON(200, json::Value::object())});
  for (const CheckRow& row : CheckRows()) {
    SCOPED_TRACE(row.name + " " + row.body);
    fake_.ClearRequests();
    // Parsed outside the try, so a bad body literal would fail the test itself rather than count
    // as the function's error.
    const json::Value body = json::Parse(row.body);
    // A function that does not check the field must send exactly one request whose body equals the
    // input.
    if (row.error.empty()) {
      EXPECT_NO_THROW(row.call(client_, body));
      const auto seen = fake_.Requests();
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(json::Compact(seen[0].JSONBody()), json::Compact(body));
      continue;
    }
    // A function that checks the field must throw the exact message. Reaching the next line means
    // nothing was thrown.
    try {
      row.call(client_, body);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), row.error);
    }
    // A refused body must never reach the platform. If the call did not throw, the request it made
    // also fails this check.
    EXPECT_TRUE(fake_.Requests().empty());
  }
}

// ---- reorders -------------------------------------------------------------------------------

struct ReorderRow {
  // Traced on each row, since the refusal loop runs without a trace of its own.
  std::string name;
  std::function<void(const Client&, const std::vector<std::string>&)> call;
  // Every reorder is a POST to a path ending in "/update_positions".
  std::string target;
  // The word the error messages use for one ID, as in "invalid badge id".
  std::string noun;
  // Position given to the first ID in the list, either 0 or 1 depending on the resource; the next
  // IDs count up from it.
  int base;
};

std::vector<ReorderRow> ReorderRows() {
  return {
      {"ReorderProjectTabs", [](auto& c, auto& ids) { api::ReorderProjectTabs(c, A, ids); },
       "/api/public/projects/" + EA + "/tabs/update_positions", "tab", 0},
      {"ReorderCollectionItems",
       [](auto& c, auto& ids) { api::ReorderCollectionItems(c, A, ids); },
       "/api/public/collections/" + EA + "/collection_items/update_positions", "collection item",
       1},
      {"ReorderStorySections", [](auto& c, auto& ids) { api::ReorderStorySections(c, A, ids); },
       "/api/public/screens/" + EA + "/story_sections/update_positions", "section", 1},
      {"ReorderSectionSubItems",
       [](auto& c, auto& ids) { api::ReorderSectionSubItems(c, A, B, "social_items", ids); },
       "/api/public/screens/" + EA + "/story_sections/" + EB + "/social_items/update_positions",
       "sub-item", 1},
      {"ReorderMapLayers", [](auto& c, auto& ids) { api::ReorderMapLayers(c, A, ids); },
       "/api/public/maps/" + EA + "/layers/update_positions", "map layer", 1},
      {"ReorderQuizQuestions", [](auto& c, auto& ids) { api::ReorderQuizQuestions(c, A, ids); },
       "/api/public/quizzes/" + EA + "/questions/update_positions", "question", 0},
      {"ReorderQuizAnswers",
       [](auto& c, auto& ids) { api::ReorderQuizAnswers(c, A, B, ids); },
       "/api/public/quizzes/" + EA + "/questions/" + EB + "/answers/update_positions", "answer",
       0},
      {"ReorderBadges", [](auto& c, auto& ids) { api::ReorderBadges(c, A, ids); },
       "/api/public/badge_groups/" + EA + "/badges/update_positions", "badge", 0},
  };
}

// Each reorder turns string IDs into integers and numbers them in list order. Any bad or repeated
// ID in the list means the call sends nothing.
TEST_F(CatalogueTest, ReordersCountFromTheirBaseAndRefuseBadListsBeforeSending) {
  fake_.On("*", "**", {Reply::JSON(200, json::Value::object())});
  for (const ReorderRow& row : ReorderRows()) {
    SCOPED_TRACE(row.name);
    fake_.ClearRequests();
    // "+20" has a leading plus and must be accepted as the integer 20, as the expected body shows.
    ASSERT_NO_THROW(row.call(client_, {"30", "10", "+20"}));
    auto seen = fake_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, row.target);
    // For example with base 1 the body is [{id 30, position 1}, {id 10, position 2}, {id 20,
    // position 3}]; with base 0 the positions are 0, 1 and 2.
    const int b = row.base;
    EXPECT_EQ(json::Compact(seen[0].JSONBody()),
              json::Compact(json::Value::object(
                  {{"positions", json::Value::array({
                                     json::Value::object({{"id", 30}, {"position", b}}),
                                     json::Value::object({{"id", 10}, {"position", b + 1}}),
                                     json::Value::object({{"id", 20}, {"position", b + 2}}),
                                 })}})));

    // Each refusal holds a valid ID before the bad one, so the whole list must be checked before
    // sending. A space inside the ID and a value too large for an integer are both refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{"1", "x"}, "invalid " + row.noun + " id \"x\": must be an integer"},
        {{"1", " 2"}, "invalid " + row.noun + " id \" 2\": must be an integer"},
        {{"99999999999999999999"},
         "invalid " + row.noun + " id \"99999999999999999999\": must be an integer"},
        {{"12", "7", "012"},
         "duplicate " + row.noun + " id \"012\" in reorder list: each id may appear only once"},
    };
    // Clearing here leaves out the successful request above, so the check after the loop sees only
    // what the refused calls sent.
    fake_.ClearRequests();
    for (const auto& [ids, message] : refusals) {
      try {
        row.call(client_, ids);
        ADD_FAILURE() << "no error for " << message;
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), message);
      }
    }
    // One check after all refusals: any of them sending a request fails it.
    EXPECT_TRUE(fake_.Requests().empty());
  }
}

// ---- departures from the verb shapes --------------------------------------------------------

TEST_F(CatalogueTest, ListSectionSubItemsKeepsOnlyObjectsAndReadsOddRepliesAsEmpty) {
  // The sub-item kind "media_items" appears in the path only; the reply is still read from
  // "items".
  const std::string path = "/api/public/screens/1/story_sections/2/media_items";
  // Only object entries of the "items" array are kept, in their order, and meta is not read. A
  // missing key, a non-array value, null or an empty body all read as an empty list rather than an
  // error.
  const std::vector<std::pair<Reply, std::string>> cases = {
      {Reply::Text(200, R"({"items":[{"id":1},null,"x",3,[],{"id":2}],"meta":{"pages":9}})",
                   "application/json"),
       R"([{"id":1},{"id":2}])"},
      {Reply::JSON(200, json::Parse(R"({"other":[{"id":1}]})")), "[]"},
      {Reply::JSON(200, json::Parse(R"({"items":{"id":1}})")), "[]"},
      {Reply::JSON(200, json::Parse(R"({"items":null})")), "[]"},
      {Reply::Empty(200), "[]"},
  };
  for (const auto& [reply, want] : cases) {
    // Traces the reply body, so a failure names the case.
    SCOPED_TRACE(want + " from " + reply.body);
    // Each case registers its own reply for the path before the call is made.
    fake_.On("GET", path, {reply});
    EXPECT_EQ(json::Compact(json::Value(api::ListSectionSubItems(client_, "1", "2", "media_items"))),
              want);
  }
  // A non-2xx reply is not read as an empty list: it must come out as an APIError.
  fake_.On("GET", path, {Reply::JSON(500, json::Parse(R"({"errors":[{"code":1,"message":"boom"}]})"))});
  try {
    api::ListSectionSubItems(client_, "1", "2", "media_items");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // As<APIError>() returns null when the error is of another kind, so this assert stops before
    // the status is read.
    ASSERT_NE(e.As<api::APIError>(), nullptr) << e.what();
    EXPECT_EQ(e.As<api::APIError>()->status_code, 500);
  }
}

// The node ID is parsed and checked before sending. The reply must hold an array under
// "map_paths", which is filtered to its objects.
TEST_F(CatalogueTest, SplitMapPathChecksTheNodeAndTheReplyShape) {
  const std::string path = "/api/public/maps/1/paths/2/split";
  // The null in the reply array is dropped from the result, leaving the two objects.
  fake_.On("POST", path,
           {Reply::JSON(200, json::Parse(R"({"map_paths":[{"id":3},null,{"id":4}]})"))});
  // "+007" is accepted as an integer with a leading sign and zeros.
  EXPECT_EQ(json::Compact(json::Value(api::SplitMapPath(client_, "1", "2", "+007"))),
            R"([{"id":3},{"id":4}])");
  ASSERT_EQ(fake_.Requests().size(), 1u);
  // The raw body carries the parsed number 7, not the string as given.
  EXPECT_EQ(fake_.Requests()[0].body, R"({"node_id":7})");

  // Refused before anything is sent.
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"0", "node_id must be a positive integer (got 0)"},
      {"-3", "node_id must be a positive integer (got -3)"},
      {"7a", "invalid node_id \"7a\": must be an integer"},
      {"", "invalid node_id \"\": must be an integer"},
      {"1.0", "invalid node_id \"1.0\": must be an integer"},
      {"9223372036854775808", "invalid node_id \"9223372036854775808\": must be an integer"},
  };
  // Clears the successful split above, so the check after the loop sees only the refused calls.
  fake_.ClearRequests();
  // Zero and negative numbers get the "positive" message. Text, the empty string, a decimal and a
  // value just above the signed 64-bit maximum get the "must be an integer" message.
  for (const auto& [node, message] : refusals) {
    SCOPED_TRACE(node);
    try {
      api::SplitMapPath(client_, "1", "2", node);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // No refused node ID may reach the platform.
  EXPECT_TRUE(fake_.Requests().empty());

  // A reply without a list under "map_paths" is an error, not an empty split.
  for (const Reply& reply : {Reply::JSON(200, json::Parse(R"({"map_path":{"id":3}})")),
                             Reply::JSON(200, json::Parse(R"({"map_paths":{"id":3}})")),
                             Reply::Empty(200)}) {
    // Traced by body, and the empty reply traces as an empty string.
    SCOPED_TRACE(reply.body);
    // A reply with the wrong key, an object in place of the array, or no body at all must each
    // raise the shape error; none reads as an empty result.
    fake_.On("POST", path, {reply});
    try {
      api::SplitMapPath(client_, "1", "2", "5");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // The same message for each of the three shapes.
      EXPECT_EQ(std::string(e.what()),
                "split: unexpected response shape (missing or invalid map_paths field)");
    }
  }
  // An API failure of the split comes back unchanged.
  fake_.On("POST", path, {Reply::JSON(422, json::Parse(R"({"errors":[{"code":7,"message":"no"}]})"))});
  // A 422 reply from the split must surface as an API error.
  try {
    api::SplitMapPath(client_, "1", "2", "5");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // As<APIError>() returning &e shows that the thrown error is itself the API error and not a
    // wrapper around it.
    ASSERT_NE(e.As<api::APIError>(), nullptr);
    EXPECT_EQ(e.As<api::APIError>(), &e);
  }
}

// Both node parameters are always sent, even when empty, while accessible_only is left out when
// false. Query keys come out in alphabetical order whatever the argument order.
TEST_F(CatalogueTest, MapFindPathAlwaysSendsBothNodesAndAccessibleOnlyWhenSet) {
  // The '*' stands where the map ID goes; both calls below use map "m".
  fake_.On("GET", "/api/public/maps/*/find_path", {Reply::JSON(200, json::Parse(R"({"path":[1,2]})"))});
  // The reply is returned whole, not unwrapped from a key.
  EXPECT_EQ(json::Compact(api::MapFindPath(client_, "m", "", "", false)), R"({"path":[1,2]})");
  api::MapFindPath(client_, "m", "4", "9", true);
  const auto seen = fake_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  // Empty node IDs still appear as "end_node_id=" and "start_node_id=" with empty values.
  EXPECT_EQ(seen[0].target, "/api/public/maps/m/find_path?end_node_id=&start_node_id=");
  EXPECT_EQ(seen[1].target,
            "/api/public/maps/m/find_path?accessible_only=true&end_node_id=9&start_node_id=4");
}

// The PATCH carries no body bytes but still declares a JSON content type; the result is the object
// under "map_route".
TEST_F(CatalogueTest, AddMapRouteElevationSendsNoBodyButAJSONContentType) {
  fake_.On("PATCH", "**", {Reply::JSON(200, json::Parse(R"({"map_route":{"id":5}})"))});
  EXPECT_EQ(json::Compact(api::AddMapRouteElevation(client_, "5")), R"({"id":5})");
  const auto seen = fake_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "");
  // value_or("") makes a missing header fail the comparison instead of throwing.
  EXPECT_EQ(seen[0].Header("Content-Type").value_or(""), "application/json");
}

// ---- value functions ------------------------------------------------------------------------

TEST(PageTypesForScreenType, PicksTheListByExactScreenType) {
  // The match is exact and case-sensitive. "ar" leaves out NA, "web" and "kiosk" leave out UNITY,
  // and any other type, including "AR" and the empty string, gets all five.
  const std::vector<std::pair<std::string, std::vector<std::string_view>>> cases = {
      {"ar", {"URL", "HTML", "ZIP", "UNITY"}},
      {"web", {"URL", "HTML", "ZIP", "NA"}},
      {"kiosk", {"URL", "HTML", "ZIP", "NA"}},
      {"AR", {"URL", "HTML", "ZIP", "NA", "UNITY"}},
      {"story", {"URL", "HTML", "ZIP", "NA", "UNITY"}},
      {"", {"URL", "HTML", "ZIP", "NA", "UNITY"}},
  };
  for (const auto& [type, want] : cases) {
    // The ValueList is copied into a vector of string_view so the comparison shows both lists in
    // full.
    const api::ValueList got = api::PageTypesForScreenType(type);
    EXPECT_EQ(std::vector<std::string_view>(got.begin(), got.end()), want) << type;
  }
}

// Only an object can count as referenced. It does when any member's value is non-empty.
TEST(MediaItemIsReferenced, CountsOnlyNonEmptyValues) {
  // Empty arrays, empty objects, empty strings and null count as empty. Numbers (even 0), false,
  // non-empty strings and objects with members (even null ones) count as references. A null or
  // array reply is never referenced.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"screens":[],"collections":null})", false},
      {R"({"screens":[{"id":1}],"collections":null})", true},
      {R"({"a":{},"b":"","c":[]})", false},
      {R"({"a":{"x":null}})", true},
      {R"({"name":"x"})", true},
      {R"({"count":0})", true},
      {R"({"flag":false})", true},
      {R"({})", false},
      {R"(null)", false},
      {R"([1])", false},
  };
  for (const auto& [reply, want] : cases) {
    // The reply text is streamed on failure, so the failing case is named.
    EXPECT_EQ(api::MediaItemIsReferenced(json::Parse(reply)), want) << reply;
  }
}

}  // namespace
