// Flag tables: the rows declare the flags of create and update and build their bodies; and,
// on the real command tree, every flag of a content command comes from a row or is marked as
// handled by hand, and every row declares a flag somewhere.
#include "cli/flag_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <span>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/root.h"
#include "config/env.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

constexpr std::array<std::string_view, 2> kShapes = {"round", "square"};

json::Value Doubled(const cmdline::Flag& flag) {
  if (flag.GetInt() < 0) throw Error("--size must not be negative");
  return flag.GetInt() * 2;
}

constexpr FlagRow kRows[] = {
    {.flag = "kind",
     .help = "Kind (required; one of: %s)",
     .use = RowUse::kByHand,
     .only = RowOnly::kCreate,
     .values = kShapes,
     .complete = true,
     .must_be_set = true},
    {.flag = "name", .help = "Name", .update_help = "New name", .use = RowUse::kByHandOnCreate},
    {.flag = "title", .help = "Title", .form = BodyForm::kTranslated},
    {.flag = "hidden", .kind = RowKind::kBool, .help = "Hidden", .form = BodyForm::kTranslated},
    {.flag = "visible", .kind = RowKind::kBool, .def = "true", .help = "Visible"},
    {.flag = "attempts", .kind = RowKind::kInt, .def = "1", .help = "Attempts"},
    {.flag = "size",
     .kind = RowKind::kInt,
     .help = "Size",
     .form = BodyForm::kCustom,
     .key = "box.size",
     .convert = Doubled},
    {.flag = "extra-json", .help = "Extra", .form = BodyForm::kJSON, .only = RowOnly::kUpdate},
};
const FlagTable kTable({kRows});

// A command of the table for the verb, with the given flags set; returns the body the verb's
// walks build (create: its own rows first) or the error.
std::string BodyOf(const FlagTable& table, WriteVerb verb,
                   const std::vector<std::pair<std::string, std::string>>& given,
                   WalkOrder order = WalkOrder::kFlagName) {
  Command command(Command::Spec{.use = "x"});
  table.Declare(command, verb);
  for (const auto& [name, value] : given) command.SetFlag(name, value);
  json::Value body = json::Value::object();
  try {
    if (verb == WriteVerb::kCreate) table.AddCreateFields(command, "fr", body);
    table.AddGiven(command, verb, "fr", body, order);
  } catch (const Error& e) {
    return "error: " + e.message();
  }
  return json::Compact(body);
}

std::string Body(WriteVerb verb, const std::vector<std::pair<std::string, std::string>>& given) {
  return BodyOf(kTable, verb, given);
}

TEST(FlagTable, DeclaresEachVerbsFlags) {
  Command create(Command::Spec{.use = "create"});
  kTable.Declare(create, WriteVerb::kCreate);
  Command update(Command::Spec{.use = "update"});
  kTable.Declare(update, WriteVerb::kUpdate);

  EXPECT_EQ(create.LookupFlag("kind")->usage(), "Kind (required; one of: round, square)");
  EXPECT_TRUE(create.LookupFlag("kind")->required());
  ASSERT_TRUE(create.LookupFlag("kind")->completer());
  EXPECT_EQ(create.LookupFlag("kind")->completer()(create, {}, "").candidates,
            (std::vector<std::string>{"round", "square"}));
  EXPECT_EQ(update.LookupFlag("kind"), nullptr);
  EXPECT_EQ(create.LookupFlag("extra-json"), nullptr);

  EXPECT_EQ(create.LookupFlag("name")->usage(), "Name");
  EXPECT_EQ(update.LookupFlag("name")->usage(), "New name");
  EXPECT_EQ(update.LookupFlag("title")->usage(), "Title");
  EXPECT_TRUE(FlagValues(update).Bool("visible"));
  EXPECT_EQ(FlagValues(update).Int("attempts"), 1);
  for (const cmdline::Flag* f : update.LocalFlags()) {
    if (f->name() != "help") {
      EXPECT_EQ(f->tag(), kFlagFromRow) << f->name();
    }
  }
}

TEST(FlagTable, WalksWhatEachVerbSends) {
  // Nothing given sends nothing, defaults included.
  EXPECT_EQ(Body(WriteVerb::kUpdate, {}), "{}");
  // Create builds name and kind itself; update walks name.
  EXPECT_EQ(Body(WriteVerb::kCreate, {{"kind", "round"}, {"name", "n"}, {"title", ""}}),
            R"({"title":{"fr":""}})");
  EXPECT_EQ(Body(WriteVerb::kUpdate, {{"name", ""}, {"visible", "false"}, {"hidden", "true"}}),
            R"({"hidden":{"fr":true},"name":"","visible":false})");
  EXPECT_EQ(Body(WriteVerb::kUpdate, {{"size", "4"}, {"attempts", "1"}}),
            R"({"attempts":1,"box":{"size":8}})");
  // The first failure by flag name wins.
  EXPECT_EQ(Body(WriteVerb::kUpdate, {{"size", "-1"}, {"extra-json", "{"}}),
            Body(WriteVerb::kUpdate, {{"extra-json", "{"}}));
  EXPECT_EQ(Body(WriteVerb::kUpdate, {{"size", "-1"}, {"name", "x"}}),
            "error: --size must not be negative");
}

TEST(FlagTable, TableOrderFailsAtTheFirstRow) {
  // By name extra-json sorts first; in the table size comes first.
  EXPECT_EQ(BodyOf(kTable, WriteVerb::kUpdate, {{"extra-json", "{"}, {"size", "-1"}},
                   WalkOrder::kTable),
            "error: --size must not be negative");
}

// What create sends of rows that say their own create behaviour: the names of a titled resource
// fall back on each other, the primary language on the content language, a description is left
// out when empty, and a layer is checked by create's own converter.
constexpr FlagRow kCreateRows[] = {
    {.flag = "name", .help = "Name", .create = OnCreate::kAlways, .fallback = "title"},
    {.flag = "title",
     .help = "Title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "short-title",
     .help = "Short title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "primary-language",
     .help = "Primary language",
     .create = OnCreate::kAlways,
     .fallback = kContentLanguage},
    {.flag = "description",
     .help = "Description",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "map-layer-id",
     .help = "Layer",
     .form = BodyForm::kCustom,
     .convert = [](const cmdline::Flag& flag) -> json::Value { return flag.GetString(); },
     .create_convert = [](const cmdline::Flag& flag) -> json::Value {
       return "created " + flag.GetString();
     },
     .create = OnCreate::kWhenNotEmpty},
};
const FlagTable kCreateTable({kCreateRows});

TEST(FlagTable, CreateSendsWhatEachRowSays) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> given;
    const char* want;
  };
  const Case cases[] = {
      {{{"title", "T"}},
       R"({"name":"T","primary_language":"fr","short_title":{"fr":"T"},"title":{"fr":"T"}})"},
      {{{"name", "N"}},
       R"({"name":"N","primary_language":"fr","short_title":{"fr":"N"},"title":{"fr":"N"}})"},
      // The short title takes the title, not the name.
      {{{"name", "N"}, {"title", "T"}, {"primary-language", "de"}},
       R"({"name":"N","primary_language":"de","short_title":{"fr":"T"},"title":{"fr":"T"}})"},
      {{{"name", "N"}, {"short-title", "S"}},
       R"({"name":"N","primary_language":"fr","short_title":{"fr":"S"},"title":{"fr":"N"}})"},
      // Blanks are a name like any other.
      {{{"name", "   "}},
       R"({"name":"   ","primary_language":"fr","short_title":{"fr":"   "},)"
       R"("title":{"fr":"   "}})"},
      // Two names that fall back on each other and are both empty end the chain.
      {{},
       R"({"name":"","primary_language":"fr","short_title":{"fr":""},"title":{"fr":""}})"},
      // Given or not, an empty description and layer stay out; the layer is create's own.
      {{{"name", "N"}, {"description", ""}, {"map-layer-id", ""}},
       R"({"name":"N","primary_language":"fr","short_title":{"fr":"N"},"title":{"fr":"N"}})"},
      {{{"name", "N"}, {"description", " "}, {"map-layer-id", "4"}},
       R"({"description":{"fr":" "},"map_layer_id":"created 4","name":"N",)"
       R"("primary_language":"fr","short_title":{"fr":"N"},"title":{"fr":"N"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(BodyOf(kCreateTable, WriteVerb::kCreate, c.given), c.want);
  }
}

TEST(FlagTable, UpdateSendsOnlyTheGivenFlagsOfCreateRows) {
  EXPECT_EQ(BodyOf(kCreateTable, WriteVerb::kUpdate, {{"title", ""}, {"map-layer-id", "4"}}),
            R"({"map_layer_id":"4","title":{"fr":""}})");
}

TEST(FlagTable, CreateUsesTheLanguageOnlyWhenItFilesTextUnderIt) {
  Command create(Command::Spec{.use = "create"});
  kTable.Declare(create, WriteVerb::kCreate);
  EXPECT_FALSE(kTable.UsesLanguage(create, WriteVerb::kCreate));
  create.SetFlag("title", "");
  EXPECT_TRUE(kTable.UsesLanguage(create, WriteVerb::kCreate));

  Command names(Command::Spec{.use = "create"});
  kCreateTable.Declare(names, WriteVerb::kCreate);
  EXPECT_TRUE(kCreateTable.UsesLanguage(names, WriteVerb::kCreate));  // the title, always
  Command update(Command::Spec{.use = "update"});
  kCreateTable.Declare(update, WriteVerb::kUpdate);
  update.SetFlag("name", "N");
  EXPECT_FALSE(kCreateTable.UsesLanguage(update, WriteVerb::kUpdate));
}

// Rows whose create behaviour contradicts itself, one table each.
constexpr FlagRow kContradictoryRows[] = {
    {.flag = "name", .use = RowUse::kByHand, .create = OnCreate::kAlways},
    {.flag = "name", .create = OnCreate::kWhenGiven, .fallback = kContentLanguage},
    {.flag = "name", .create = OnCreate::kAlways, .fallback = "title"},  // no such row
    {.flag = "visible", .kind = RowKind::kBool, .create = OnCreate::kWhenNotEmpty},
    {.flag = "name", .create_convert = Doubled},  // not BodyForm::kCustom
};
const FlagTable kContradictory[] = {
    FlagTable({std::span(kContradictoryRows).subspan(0, 1)}),
    FlagTable({std::span(kContradictoryRows).subspan(1, 1)}),
    FlagTable({std::span(kContradictoryRows).subspan(2, 1)}),
    FlagTable({std::span(kContradictoryRows).subspan(3, 1)}),
    FlagTable({std::span(kContradictoryRows).subspan(4, 1)}),
};

TEST(FlagTable, ContradictoryCreateRowsAreRefusedWhenACreateDeclaresThem) {
  for (const FlagTable& table : kContradictory) {
    Command create(Command::Spec{.use = "create"});
    EXPECT_THROW(table.Declare(create, WriteVerb::kCreate), std::logic_error);
    Command update(Command::Spec{.use = "update"});
    EXPECT_NO_THROW(table.Declare(update, WriteVerb::kUpdate));
  }
}

constexpr FlagRow kElsewhereRows[] = {
    {.flag = "when", .kind = RowKind::kDeclaredElsewhere, .form = BodyForm::kTextOrNull}};
const FlagTable kElsewhere({kElsewhereRows});

TEST(FlagTable, ARowForAFlagDeclaredElsewhereNeedsTheFlag) {
  const FlagTable& table = kElsewhere;
  Command without(Command::Spec{.use = "without"});
  EXPECT_THROW(table.Declare(without, WriteVerb::kCreate), std::logic_error);

  Command with(Command::Spec{.use = "with"});
  cmdline::Flag& when = with.Flags().String("when", nullptr, "", "When (made at run time)");
  table.Declare(with, WriteVerb::kCreate);
  EXPECT_EQ(when.tag(), kFlagFromRow);
  with.SetFlag("when", "");
  json::Value body = json::Value::object();
  table.AddGiven(with, WriteVerb::kCreate, "en", body);
  EXPECT_EQ(json::Compact(body), R"({"when":null})");
}

TEST(FlagValues, UnknownFlagsAreProgrammingErrors) {
  Command command(Command::Spec{.use = "x"});
  kTable.Declare(command, WriteVerb::kUpdate);
  const FlagValues f(command);
  EXPECT_EQ(f.Text("name"), "");
  EXPECT_FALSE(f.Given("name"));
  EXPECT_THROW(f.Text("nmae"), std::logic_error);
  EXPECT_THROW(f.Int("name"), Error);  // another kind
}

// ---- The real tree ----

// Every command below the root, built.
void Walk(Command& command, const std::function<void(Command&)>& fn) {
  fn(command);
  for (const auto& child : command.Commands()) Walk(*child, fn);
}

TEST(FlagTablesOnTheRealTree, EveryContentFlagHasARowOrIsHandledByHand) {
  std::ostringstream out, err;
  RunState run(out, err, config::FixedEnv({}));
  std::unique_ptr<Command> root = NewRootCmd(run);
  std::vector<std::string> unaccounted;
  std::set<std::string> from_rows;
  for (const auto& top : root->Commands()) {
    if (top->GroupID() != "content") continue;
    // Building a command declares its rows; a row naming no declared flag throws here.
    Walk(*top, [&](Command& command) {
      for (const auto& flag : command.Flags().flags()) {
        if (flag->tag() == kFlagFromRow) from_rows.insert(flag->name());
        if (flag->tag() == 0 && flag->name() != "help") {
          unaccounted.push_back(command.CommandPath() + " --" + flag->name());
        }
      }
    });
  }
  EXPECT_EQ(unaccounted, std::vector<std::string>{})
      << "declare these flags through a flag table row, or MarkHandled them";

  // A row no command declares is a leftover (or a typo of a flag the command has by hand).
  for (const FlagTable* table : FlagTable::AllTables()) {
    // This file's own.
    if (table == &kTable || table == &kElsewhere || table == &kCreateTable) continue;
    if (std::any_of(std::begin(kContradictory), std::end(kContradictory),
                    [table](const FlagTable& own) { return &own == table; })) {
      continue;
    }
    table->ForEachRow([&](const FlagRow& row) {
      EXPECT_TRUE(from_rows.contains(std::string(row.flag))) << "row --" << row.flag;
    });
  }
}

TEST(FlagTablesOnTheRealTree, TranslatedRowsMakeTheNameWarningQuiet) {
  // The root's --name warning is derived from the rows: a translated row counts, a plain one
  // (--name itself) does not.
  EXPECT_TRUE(IsTranslatableFlag("trovik-directory-tips"));
  EXPECT_TRUE(IsTranslatableFlag("app-name"));
  EXPECT_FALSE(IsTranslatableFlag("subdomain"));
  // Rows the run builds itself count by their form too: the media transcription filed under the
  // language does, the Polly voice translated on the server does not.
  EXPECT_TRUE(IsTranslatableFlag("timecoded-transcription"));
  EXPECT_FALSE(IsTranslatableFlag("polly-voice-id"));
  for (const FlagTable* table : FlagTable::AllTables()) {
    table->ForEachRow([](const FlagRow& row) {
      if (row.form == BodyForm::kTranslated) {
        EXPECT_TRUE(IsTranslatableFlag(row.flag)) << row.flag;
      }
    });
  }
}

}  // namespace
}  // namespace trovik::cli
