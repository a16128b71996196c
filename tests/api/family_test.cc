// FamilyOps bound to real endpoint functions of every depth: the IDs reach the path in order,
// the rest of the arguments pass through, the list key travels with the list, and a wrong
// number of IDs is refused before anything is sent.
#include "api/family.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/collections.h"
#include "api/families.h"
#include "api/maps.h"
#include "api/quizzes.h"
#include "json/json.h"
#include "support/fake_platform.h"

namespace {

namespace api = trovik::api;
namespace json = trovik::json;
using trovik::testing::FakePlatform;

// A three-level family bound from the quiz answer functions; BindIDs spreads the ID vector over a
// function's ID parameters, and delete_takes_language comes from DeleteQuizAnswer.
const api::FamilyOps kAnswers = {
    .list = api::BindIDs(api::ListQuizAnswers),
    .get = api::BindIDs(api::GetQuizAnswer),
    .create = api::BindIDs(api::CreateQuizAnswer),
    .update = api::BindIDs(api::UpdateQuizAnswer),
    .remove = api::BindDelete(api::DeleteQuizAnswer),
    .reorder = api::BindIDs(api::ReorderQuizAnswers),
    .appears_in = api::BindIDs(api::QuizAnswerAppearsIn),
    .delete_takes_language = api::DeleteTakesLanguage(api::DeleteQuizAnswer),
};

// A top-level family with only the operations this file calls; the rest stay unset.
const api::FamilyOps kCollections = {
    .list = api::BindIDs(api::ListCollections),
    .get = api::BindIDs(api::GetCollection),
    .remove = api::BindDelete(api::DeleteCollection),
};

class FamilyTest : public ::testing::Test {
 protected:
  // Every request gets 200 and an empty object, so each call succeeds and only the sent method and
  // target matter.
  void SetUp() override { fake.On("*", "**", {trovik::testing::Reply::JSON(200, json::Value::object())}); }

  FakePlatform fake;
  api::Client client = api::NewClient(fake.api_url(), "key");

  // Method and target of each recorded request, in sending order.
  std::vector<std::string> Targets() {
    std::vector<std::string> out;
    for (const auto& r : fake.Requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
};

TEST_F(FamilyTest, ThreeLevelsReachThePathOutermostFirst) {
  // Parent IDs, quiz then question; "q/1" shows each ID is escaped as one segment (q%2F1).
  const std::vector<std::string> parents = {"q/1", "7"};
  const std::vector<std::string> item = {"q/1", "7", "9"};
  const json::Value body = json::Parse(R"({"text":{"en":"Yes"}})");

  // The list key travels with the result.
  const api::ListResult list = kAnswers.list(client, parents, {{"page", "2"}});
  EXPECT_EQ(list.key, "answers");
  kAnswers.create(client, parents, body);
  kAnswers.get(client, item);
  kAnswers.update(client, item, body);
  kAnswers.appears_in(client, item);
  // Reorder takes only the parents; the item IDs go in the body.
  kAnswers.reorder(client, parents, {"9", "8"});
  // With a language the delete adds ?language=fr; with an empty one it adds no query.
  kAnswers.remove(client, item, "fr");
  kAnswers.remove(client, item, "");

  const std::string base = "/api/public/quizzes/q%2F1/questions/7/answers";
  EXPECT_EQ(Targets(), (std::vector<std::string>{
                           "GET " + base + "?page=2",
                           "POST " + base,
                           "GET " + base + "/9",
                           "PATCH " + base + "/9",
                           "GET " + base + "/9/appears_in",
                           "POST " + base + "/update_positions",
                           "DELETE " + base + "/9?language=fr",
                           "DELETE " + base + "/9",
                       }));
  EXPECT_TRUE(kAnswers.delete_takes_language);
}

TEST_F(FamilyTest, TopLevelFamilyTakesNoParents) {
  // A top-level family takes an empty ID vector for its list, and one ID for its items.
  const api::ListResult list = kCollections.list(client, {}, {});
  EXPECT_EQ(list.key, "collections");
  const std::vector<std::string> id = {"5"};
  kCollections.remove(client, id, "de");
  EXPECT_EQ(Targets(), (std::vector<std::string>{"GET /api/public/collections",
                                                 "DELETE /api/public/collections/5?language=de"}));
}

TEST_F(FamilyTest, DeleteWithoutQueryIgnoresTheLanguage) {
  // DeleteMapLayer takes no query, so the bound delete drops the language: the target has no
  // ?language=fr.
  const api::DeleteOp remove = api::BindDelete(api::DeleteMapLayer);
  EXPECT_FALSE(api::DeleteTakesLanguage(api::DeleteMapLayer));
  const std::vector<std::string> ids = {"3", "4"};
  remove(client, ids, "fr");
  EXPECT_EQ(Targets(), (std::vector<std::string>{"DELETE /api/public/maps/3/layers/4"}));
}

TEST_F(FamilyTest, WrongNumberOfIDsIsAProgrammingErrorAndSendsNothing) {
  // One ID where the item needs three and the list two: both throw logic_error before any request.
  const std::vector<std::string> one = {"1"};
  EXPECT_THROW(kAnswers.get(client, one), std::logic_error);
  EXPECT_THROW(kAnswers.list(client, one, {}), std::logic_error);
  EXPECT_TRUE(fake.Requests().empty());
}

// The sub-item kind picks the path segment and is not one of the IDs; the list is the one
// unpaged reply, keyed "items".
TEST_F(FamilyTest, SectionSubItemOpsPutTheKindInThePath) {
  // The kind becomes the segment after the section; the IDs are screen, section and item.
  const api::FamilyOps& prices = api::SectionSubItemOps("price_items");
  const std::vector<std::string> parents = {"4", "5"};
  const std::vector<std::string> item = {"4", "5", "6"};
  // The page query is not sent: the expected target has no ?page=2.
  EXPECT_EQ(prices.list(client, parents, {{"page", "2"}}).key, "items");
  prices.get(client, item);
  // The language is dropped, as this family's delete_takes_language is false.
  prices.remove(client, item, "fr");
  prices.reorder(client, parents, {"6"});
  const std::string base = "/api/public/screens/4/story_sections/5/price_items";
  EXPECT_EQ(Targets(), (std::vector<std::string>{"GET " + base, "GET " + base + "/6",
                                                 "DELETE " + base + "/6",
                                                 "POST " + base + "/update_positions"}));
  EXPECT_FALSE(prices.delete_takes_language);
  // A kind the table does not know throws logic_error.
  EXPECT_THROW(api::SectionSubItemOps("pricing"), std::logic_error);
}

TEST_F(FamilyTest, ProjectDeleteFilesItsLanguage) {
  const std::vector<std::string> id = {"8"};
  api::ProjectOps().remove(client, id, "fr");
  ASSERT_EQ(Targets().size(), 1u);
  // rfind at position 0 is a starts-with test; the exact form of the language in the target is not
  // checked, only that "fr" appears.
  EXPECT_EQ(Targets()[0].rfind("DELETE /api/public/projects/8", 0), 0u) << Targets()[0];
  EXPECT_NE(Targets()[0].find("fr"), std::string::npos) << Targets()[0];
  EXPECT_TRUE(api::ProjectOps().delete_takes_language);
}

}  // namespace
