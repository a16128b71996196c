// List query flags: declaration and the query of a run.
#include "cli/list_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovik::cli {
namespace {

using cmdline::Command;

// Builds the query that one run would send. It declares the query's flags on a fresh "list"
// command, sets each given (flag name, value) pair as if typed, and asks the query to turn the
// command's flag state into an api::Query.
api::Query QueryOf(const ListQuery& query,
                   const std::vector<std::pair<std::string, std::string>>& given) {
  Command command(Command::Spec{.use = "list"});
  // Declare runs before SetFlag so that the flags being set are the ones this query declared.
  query.Declare(command);
  for (const auto& [name, value] : given) command.SetFlag(name, value);
  return query.Build(command);
}

// A shared query with every kind of part: paging, search, sorting, a "tags" filter and an
// "include-archived" switch. Most tests below build against it.
const ListQuery kFull = ListQuery().Paging().Search().Sort().Filter("tags", "Tags").Switch(
    "include-archived", "Archived");

// With no flag set, Build adds no key at all, not even a default.
TEST(ListQuery, NothingGivenIsAnEmptyQuery) { EXPECT_TRUE(QueryOf(kFull, {}).empty()); }

TEST(ListQuery, EachFlagUnderItsRule) {
  // Hyphenated flag names become underscored keys: per-page is sent as per_page and
  // include-archived as include_archived. The direction "desc" is sent upper-cased as "DESC", and
  // a per_page of 1000 passes unchanged.
  const api::Query want = {{"page", "3"},
                           {"per_page", "1000"},
                           {"q", "old town"},
                           {"sort_field", "name"},
                           {"sort_direction", "DESC"},
                           {"tags", "live, museum"},
                           {"include_archived", "false"}};
  EXPECT_EQ(QueryOf(kFull, {{"page", "3"},
                            {"per-page", "1000"},
                            {"q", "old town"},
                            {"sort-field", "name"},
                            {"sort-direction", "desc"},
                            {"tags", "live, museum"},
                            {"include-archived", "false"}}),
            want);
}

// Page 0 and per-page -5 are dropped as non-positive, and every empty string is dropped. The
// switch is not given here, so it is absent too.
TEST(ListQuery, ZeroNegativeAndEmptyValuesAreLeftOut) {
  EXPECT_TRUE(QueryOf(kFull, {{"page", "0"},
                              {"per-page", "-5"},
                              {"q", ""},
                              {"sort-field", ""},
                              {"sort-direction", ""},
                              {"tags", ""}})
                  .empty());
}

// "Sideways" is upper-cased to "SIDEWAYS" and sent, so Build does not restrict the direction to
// asc or desc.
TEST(ListQuery, SortDirectionUpperCasedNotChecked) {
  EXPECT_EQ(QueryOf(kFull, {{"sort-direction", "Sideways"}}),
            (api::Query{{"sort_direction", "SIDEWAYS"}}));
}

// The switch is sent whenever it is given, with "true" here as with "false" above; only an unset
// switch is left out.
TEST(ListQuery, SwitchSentWhenGivenEvenTrue) {
  EXPECT_EQ(QueryOf(kFull, {{"include-archived", "true"}}),
            (api::Query{{"include_archived", "true"}}));
}

TEST(ListQuery, FilterWithItsOwnKey) {
  // The third argument of Filter names the query key, so the flag layer-id is sent as
  // map_layer_id.
  const ListQuery query = ListQuery().Filter("layer-id", "Layer", "map_layer_id");
  EXPECT_EQ(QueryOf(query, {{"layer-id", "7"}}), (api::Query{{"map_layer_id", "7"}}));
}

// Declare adds only the flags of the parts that were called: paging and search here, so sort-field
// and tags are absent. Paging's help argument becomes the usage of per-page, while page keeps
// "Page number"; Search's argument becomes the usage of q.
TEST(ListQuery, DeclaresOnlyTheDescribedFlagsWithTheirHelp) {
  Command command(Command::Spec{.use = "list"});
  ListQuery()
      .Paging("Results per page (max 1000)")
      .Search("Search query (matches name)")
      .Declare(command);
  ASSERT_NE(command.Flags().Lookup("page"), nullptr);
  EXPECT_EQ(command.Flags().Lookup("page")->usage(), "Page number");
  EXPECT_EQ(command.Flags().Lookup("per-page")->usage(), "Results per page (max 1000)");
  EXPECT_EQ(command.Flags().Lookup("q")->usage(), "Search query (matches name)");
  // Lookup gives nullptr for a flag that was never declared.
  EXPECT_EQ(command.Flags().Lookup("sort-field"), nullptr);
  EXPECT_EQ(command.Flags().Lookup("tags"), nullptr);

  // Sort() with no argument declares its default usage texts for both sort flags.
  Command sorted(Command::Spec{.use = "list"});
  ListQuery().Sort().Declare(sorted);
  EXPECT_EQ(sorted.Flags().Lookup("sort-field")->usage(),
            "Field to sort by (one of: id, name, created_at, updated_at)");
  EXPECT_EQ(sorted.Flags().Lookup("sort-direction")->usage(), "Sort direction (asc / desc)");
}

}  // namespace
}  // namespace trovik::cli
