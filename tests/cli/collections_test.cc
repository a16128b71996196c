// Checks of the collections group that need no server: pin colours, the map test behind the
// pinless-stop note, and the help texts the group builds from its value lists.
#include "cli/groups/collections.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/error.h"
#include "cli/completers.h"
#include "cli/root.h"
#include "config/env.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// Accepted: empty, lowercase "default", and exactly 3 or 6 hex digits in either case with at most
// one leading "#". The refused list covers 4 and 7 digits, colour names, other spellings of
// default, non-hex digits, a bare or doubled "#", and surrounding whitespace.
TEST(ValidateMapPinColour, HexCodesAndDefault) {
  for (const char* ok : {"", "#ABC", "abcdef", "FF6600", "default", "#a1B2c3", "123"}) {
    SCOPED_TRACE(ok);
    EXPECT_NO_THROW(ValidateMapPinColour(ok));
  }
  for (const char* bad : {"#ABCD", "red", "Default", "#GGGGGG", "#", "##ABC", "ABC\n", " ABC",
                          "#FF66001", "DEFAULT"}) {
    SCOPED_TRACE(bad);
    try {
      ValidateMapPinColour(bad);
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      // The message shows the refused value through %q and names both accepted hex spellings.
      EXPECT_EQ(e.message(), text::Sprintf("invalid map pin colour %q (must be a CSS hex code like "
                                           "\"#FF0000\" or \"FF0000\", or \"default\" to reset)",
                                           bad));
    }
  }
}

// True only when map_view_enabled is the boolean true or initial_layout is exactly "map"; either
// alone is enough, so a false flag with the map layout still shows the map, while strings,
// numbers, another case, null and non-object values all give false.
TEST(CollectionShowsMap, OnlyATrueFlagOrTheMapLayout) {
  struct Case {
    const char* collection;
    bool want;
  };
  const Case cases[] = {
      {R"({"map_view_enabled": true})", true},
      {R"({"initial_layout": "map"})", true},
      {R"({"map_view_enabled": false, "initial_layout": "map"})", true},
      {R"({"map_view_enabled": "true"})", false},
      {R"({"map_view_enabled": 1})", false},
      {R"({"initial_layout": "Map"})", false},
      {R"({"initial_layout": "default"})", false},
      {R"({"map_view_enabled": null})", false},
      {R"({})", false},
      {R"(null)", false},
      {R"([true])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection);
    EXPECT_EQ(CollectionShowsMap(json::Parse(c.collection)), c.want);
  }
}

// The help of a flag as the tree declares it.
class CollectionsTree : public ::testing::Test {
 protected:
  // The real root command with an empty environment; the tests only inspect the tree and run
  // nothing.
  CollectionsTree() : run_(out_, err_, config::FixedEnv({})), root_(NewRootCmd(run_)) {}

  // Walks child names from the root; there is no break, so with two children of one name the last
  // one wins.
  Command& CommandAt(const std::vector<std::string>& path) {
    Command* c = root_.get();
    for (const std::string& word : path) {
      Command* next = nullptr;
      for (const auto& child : c->Commands()) {
        if (child->Name() == word) next = child.get();
      }
      // Throws instead of returning null so that a wrong path fails the test naming the missing
      // word.
      if (next == nullptr) throw Error("no command " + word);
      c = next;
    }
    return *c;
  }

  const cmdline::Flag& FlagOf(const std::vector<std::string>& path, std::string_view flag) {
    const cmdline::Flag* f = CommandAt(path).Flags().Lookup(flag);
    if (f == nullptr) throw Error("no flag " + std::string(flag));
    return *f;
  }

  // Members are built in declaration order: the streams before run_, which writes to them, and
  // run_ before root_, which is built from it.
  std::ostringstream out_, err_;
  RunState run_;
  std::unique_ptr<Command> root_;
};

// Where a flag exists on both commands, create's help adds "Same flag is available on 'collections
// update'." and update's does not; the other rows pin texts built from each flag's list of values.
TEST_F(CollectionsTree, HelpTextsDifferBetweenCreateAndUpdate) {
  struct Case {
    const char* command;
    const char* flag;
    const char* help;
  };
  const Case cases[] = {
      {"create", "type",
       "Collection type (required; one of: list, tour, organization, menu, search)"},
      {"create", "list-layout",
       "How child items render (one of: wide, grid, list). Same flag is available on "
       "'collections update'."},
      {"update", "list-layout", "How child items render (one of: wide, grid, list)"},
      {"create", "audio-mode",
       "How a stop's audio behaves vs. audio already playing (one of: replace, skip, queue; "
       "server default is replace). Same flag is available on 'collections update'."},
      {"update", "audio-mode",
       "How a stop's audio behaves vs. audio already playing (one of: replace, skip, queue; "
       "server default is replace)"},
      {"create", "initial-layout",
       "Initial view a collection opens to (one of: default, map). Independent of "
       "--map-view-enabled. With 'map', set --lat/--lng on every stop or the tour opens to a "
       "blank map. Same flag is available on 'collections update'."},
      {"update", "map-view-enabled",
       "Enable the map view for the collection (tour map). Each stop then needs coordinates "
       "(--lat/--lng on the collection item) or the map renders empty."},
      {"create", "logo-media-item-id",
       "Logo media item ID. Same flag is available on 'collections update'."},
      {"update", "header-layout",
       "Collection header layout (one of: none, image, image_and_title, short, tall)."},
      {"create", "tour-subtype",
       "Tour difficulty/grade (--type tour; one of: grade_1, grade_2, grade_3, grade_4, grade_5)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " --" + c.flag);
    EXPECT_EQ(FlagOf({"collections", c.command}, c.flag).usage(), c.help);
  }
}

TEST_F(CollectionsTree, ItemFlagTexts) {
  EXPECT_EQ(FlagOf({"collections", "items", "add"}, "item-type").usage(),
            "Item type (required; one of: Collection, Screen, CollectionItem)");
  EXPECT_EQ(FlagOf({"collections", "items", "update"}, "geofence").usage(),
            "Geofence mode (one of: off, gps, beacon). Without also setting --radius and ensuring "
            "lat/lng exist, switching mode alone does nothing.");
  EXPECT_EQ(FlagOf({"collections", "items", "add"}, "beacon-distance").usage(),
            "Beacon distance mode, one of: near, immediate, far, distance "
            "(beacon_settings.distance)");
  // Required is a property of the flag itself, checked apart from the "(required; ...)" wording of
  // its help.
  EXPECT_TRUE(FlagOf({"collections", "items", "add"}, "item-id").required());
  EXPECT_TRUE(FlagOf({"collections", "create"}, "type").required());
}

// The expected order is exact, and items has to come last because its children are read through
// back() below.
TEST_F(CollectionsTree, CommandsInOrder) {
  std::vector<std::string> names;
  Command* group = nullptr;
  for (const auto& child : root_->Commands()) {
    if (child->Name() == "collections") group = child.get();
  }
  ASSERT_NE(group, nullptr);
  for (const auto& child : group->Commands()) names.emplace_back(child->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"list", "get", "create", "update", "delete",
                                             "duplicate", "appears-in", "items"}));
  names.clear();
  for (const auto& child : group->Commands().back()->Commands()) names.emplace_back(child->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"list", "get", "add", "update", "remove", "reorder",
                                             "appears-in"}));
  // ValidateTree must accept the whole real tree, not just this group.
  EXPECT_NO_THROW(cmdline::ValidateTree(*root_));
}

// Positional IDs complete from the cache of collection IDs; list and create take none.
TEST_F(CollectionsTree, PositionalIDsCompleteCollectionIDs) {
  using CompleterFn = cmdline::Completions (*)(Command&, const std::vector<std::string>&,
                                               std::string_view);
  // Every command under collections whose positional arguments are collection IDs, the items
  // subcommands included.
  const std::vector<std::vector<std::string>> completing = {
      {"get"},          {"update"},          {"delete"},         {"duplicate"},
      {"appears-in"},   {"items", "list"},   {"items", "get"},   {"items", "add"},
      {"items", "update"}, {"items", "remove"}, {"items", "reorder"}, {"items", "appears-in"}};
  for (std::vector<std::string> path : completing) {
    // path is a copy, so the prefix is added here and the list above stays short.
    path.insert(path.begin(), "collections");
    SCOPED_TRACE(path.back());
    const cmdline::Completer& completer = CommandAt(path).completer();
    ASSERT_TRUE(completer);
    // target yields a pointer only when the completer holds a plain function pointer of exactly
    // CompleterFn's type, so this fails for a lambda even if it calls CompleteCollectionIDs.
    const CompleterFn* fn = completer.target<CompleterFn>();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(*fn, &CompleteCollectionIDs);
  }
  EXPECT_FALSE(CommandAt({"collections", "list"}).completer());
  EXPECT_FALSE(CommandAt({"collections", "create"}).completer());
}

}  // namespace
}  // namespace trovik::cli
