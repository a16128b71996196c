// Request bodies from the given flags: value forms, nested blocks, walk order and the first
// failure.
#include "cli/body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// A command with one flag of every kind the forms read.
class Bench {
 public:
  Bench() : command_(Command::Spec{.use = "update"}) {
    cmdline::FlagSet& f = command_.Flags();
    f.String("name", nullptr, "", "");
    f.String("title", nullptr, "", "");
    f.String("colour", nullptr, "", "");
    f.String("item-number", nullptr, "", "");
    f.String("tags", nullptr, "", "");
    f.String("settings-json", nullptr, "", "");
    f.String("kiosk-json", nullptr, "", "");
    f.Int("position", nullptr, 0, "");
    f.Int("logo-media-item-id", nullptr, 0, "");
    f.Float("lat", nullptr, 0, "");
    f.Bool("enabled", nullptr, false, "");
    f.StringSlice("languages", nullptr, {}, "");
    f.IntSlice("badge-group-ids", nullptr, {}, "");
    f.Int("radius", nullptr, 0, "");
    f.String("uuid", nullptr, "", "");
    f.String("distance", nullptr, "", "");
  }

  // Sets the flags as given, then builds the body; returns its compact JSON or the error text.
  std::string Build(const std::vector<std::pair<std::string, std::string>>& given,
                    std::span<const BodyField> fields, WalkOrder order = WalkOrder::kFlagName) {
    for (const auto& [name, value] : given) command_.SetFlag(name, value);
    json::Value body = json::Value::object();
    try {
      AddGivenFields(command_, fields, "fr", body, order);
    } catch (const Error& e) {
      return "error: " + e.message();
    }
    return json::Compact(body);
  }

 private:
  Command command_;
};

constexpr BodyField kFields[] = {
    {"name"},
    {"title", BodyForm::kTranslated},
    {"colour", BodyForm::kTextOrNull, "map_pin_colour"},
    {"item-number", BodyForm::kIntegerText},
    {"tags", BodyForm::kCSV},
    {"settings-json", BodyForm::kJSON, "settings"},
    {"kiosk-json", BodyForm::kStrictJSON, "kiosk_settings"},
    {"position"},
    {"logo-media-item-id", BodyForm::kReference},
    {"lat"},
    {"enabled"},
    {"languages", BodyForm::kCleanList, "additional_language_codes"},
    {"badge-group-ids"},
    {"radius", BodyForm::kPlain, "gps_settings.radius"},
    {"uuid", BodyForm::kPlain, "beacon_settings.uuid"},
    {"distance", BodyForm::kTextOrNull, "beacon_settings.distance"},
    {"not-a-flag-here"},
};

TEST(AddGivenFields, NothingGivenSendsNothing) { EXPECT_EQ(Bench().Build({}, kFields), "{}"); }

TEST(AddGivenFields, EveryFormOfAGivenFlag) {
  struct Case {
    const char* flag;
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {"name", "", R"({"name":""})"},
      {"name", "A <b>", R"({"name":"A \u003cb\u003e"})"},
      {"title", "", R"({"title":{"fr":""}})"},
      {"title", "Ville", R"({"title":{"fr":"Ville"}})"},
      {"colour", "", R"({"map_pin_colour":null})"},
      {"colour", "#fff", R"({"map_pin_colour":"#fff"})"},
      {"item-number", "", "{}"},
      {"item-number", "-3", R"({"item_number":-3})"},
      {"item-number", "1A", R"(error: invalid --item-number "1A": must be an integer)"},
      {"tags", " a, ,b,", R"({"tags":["a","b"]})"},
      {"tags", "", R"({"tags":[]})"},
      {"settings-json", "", "{}"},
      {"settings-json", "null", "{}"},
      {"settings-json", R"({"a":1})", R"({"settings":{"a":1}})"},
      {"settings-json", "[1,", "error: --settings-json: invalid JSON: "},
      {"kiosk-json", "null", R"({"kiosk_settings":null})"},
      {"kiosk-json", "[1]", R"({"kiosk_settings":[1]})"},
      {"kiosk-json", "", "error: --kiosk-json: invalid JSON: "},
      {"position", "0", R"({"position":0})"},
      {"position", "-2", R"({"position":-2})"},
      {"logo-media-item-id", "12", R"({"logo_media_item_id":12})"},
      {"logo-media-item-id", "0", R"({"logo_media_item_id":null})"},
      {"logo-media-item-id", "-3", R"({"logo_media_item_id":null})"},
      {"lat", "-33.9", R"({"lat":-33.9})"},
      {"lat", "2", R"({"lat":2})"},
      {"enabled", "false", R"({"enabled":false})"},
      {"enabled", "true", R"({"enabled":true})"},
      {"languages", " fr, ,es ", R"({"additional_language_codes":["fr","es"]})"},
      {"languages", "", R"({"additional_language_codes":[]})"},
      {"badge-group-ids", "3,1", R"({"badge_group_ids":[3,1]})"},
      {"radius", "5", R"({"gps_settings":{"radius":5}})"},
      {"distance", "", R"({"beacon_settings":{"distance":null}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + "=" + c.value);
    const std::string got = Bench().Build({{c.flag, c.value}}, kFields);
    if (std::string_view(c.want).starts_with("error: ") &&
        std::string_view(c.want).ends_with(": ")) {
      EXPECT_TRUE(got.starts_with(c.want)) << got;  // the reader's own message follows
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(AddGivenFields, NestedBlocksShareOneObject) {
  EXPECT_EQ(Bench().Build({{"uuid", "U"}, {"distance", "far"}, {"radius", "9"}, {"position", "1"}},
                  kFields),
            R"({"beacon_settings":{"distance":"far","uuid":"U"},"gps_settings":{"radius":9},)"
            R"("position":1})");
}

TEST(AddGivenFields, FlagsOutsideTheTableAreSkipped) {
  constexpr BodyField kOnlyName[] = {{"name"}};
  EXPECT_EQ(Bench().Build({{"name", "N"}, {"position", "4"}, {"title", "T"}}, kOnlyName),
            R"({"name":"N"})");
}

// Name order: item-number < kiosk-json < settings-json. Table order follows the rows.
TEST(AddGivenFields, FirstFailureInWalkOrder) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"settings-json", "{"}, {"kiosk-json", ""}, {"item-number", "x"}};
  EXPECT_EQ(Bench().Build(bad, kFields), R"(error: invalid --item-number "x": must be an integer)");

  constexpr BodyField kJSONFirst[] = {{"settings-json", BodyForm::kJSON},
                                      {"kiosk-json", BodyForm::kStrictJSON},
                                      {"item-number", BodyForm::kIntegerText}};
  EXPECT_TRUE(
      Bench().Build(bad, kJSONFirst, WalkOrder::kTable).starts_with("error: --settings-json: "));
}

TEST(BodyKey, DefaultsToFlagNameWithUnderscores) {
  EXPECT_EQ(BodyKey({"cover-image-media-item-id"}), "cover_image_media_item_id");
  EXPECT_EQ(BodyKey({"introduction-audio-media-item-id", BodyForm::kReference,
                     "audio_preview_media_item_id"}),
            "audio_preview_media_item_id");
}

TEST(SetBodyKey, MakesMissingBlocksAndReplacesNonObjects) {
  json::Value body = json::Parse(R"({"a":1,"gps_settings":"x"})");
  SetBodyKey(body, "gps_settings.radius", 3);
  SetBodyKey(body, "beacon_settings.uuid", "U");
  SetBodyKey(body, "a", nullptr);
  EXPECT_EQ(json::Compact(body),
            R"({"a":null,"beacon_settings":{"uuid":"U"},"gps_settings":{"radius":3}})");
}

TEST(AddCreateNames, EachNameFallsBackOnAnother) {
  struct Case {
    CreateNames names;
    const char* want;
  };
  const Case cases[] = {
      {{"", "T", "", ""},
       R"({"name":"T","primary_language":"fr","short_title":{"fr":"T"},"title":{"fr":"T"}})"},
      {{"N", "", "", ""},
       R"({"name":"N","primary_language":"fr","short_title":{"fr":"N"},"title":{"fr":"N"}})"},
      {{"N", "T", "", "de"},  // the short title takes the title, not the name
       R"({"name":"N","primary_language":"de","short_title":{"fr":"T"},"title":{"fr":"T"}})"},
      {{"N", "", "S", ""},
       R"({"name":"N","primary_language":"fr","short_title":{"fr":"S"},"title":{"fr":"N"}})"},
      {{"   ", "", "", ""},  // blanks are a name like any other
       R"({"name":"   ","primary_language":"fr","short_title":{"fr":"   "},)"
       R"("title":{"fr":"   "}})"},
  };
  for (const Case& c : cases) {
    json::Value body = json::Value::object();
    AddCreateNames(body, "fr", c.names);
    EXPECT_EQ(json::Compact(body), c.want);
  }
}

TEST(RequireFields, EmptyBodyFailsWithTheMessage) {
  EXPECT_EQ(NoFieldsToUpdate("--name"),
            "no fields to update; pass at least one flag (e.g. --name)");
  try {
    RequireFields(json::Value::object(), "no fields specified to update");
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "no fields specified to update");
  }
  EXPECT_NO_THROW(RequireFields(json::Parse(R"({"a":null})"), "x"));
}

TEST(AnyFlagChanged, OnlyGivenFlagsCount) {
  Command command(Command::Spec{.use = "create"});
  command.Flags().String("a", nullptr, "", "");
  command.Flags().Int("b", nullptr, 0, "");
  constexpr std::string_view kNames[] = {"a", "b", "missing"};
  EXPECT_FALSE(AnyFlagChanged(command, kNames));
  command.SetFlag("b", "0");
  EXPECT_TRUE(AnyFlagChanged(command, kNames));
}

}  // namespace
}  // namespace trovik::cli
