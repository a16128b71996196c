// Request bodies: the value form of a given flag, nested blocks, and the value rules.
#include "cli/body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/error.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// A command with one flag of every kind the forms read.
class Bench {
 public:
  // Every flag is registered with no bound variable and empty help; its kind is the one its form
  // reads, so item-number is a string flag even though the body gets an integer.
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

  // Sets the flags as given and adds each as its field of kFields describes it, in the given
  // order; returns the body's compact JSON or the error text.
  std::string Build(const std::vector<std::pair<std::string, std::string>>& given);

 private:
  Command command_;
};

// Rows name the flag, then the form (the default when left out) and the body key; a dotted key
// such as "gps_settings.radius" nests the value, and a row without a key gets BodyKey's default,
// e.g. item-number becomes item_number.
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
};

// Each given name needs a row in kFields and a flag on the bench; the flag is set before
// AddFlagField reads it, and "fr" is the language translated forms file the text under.
std::string Bench::Build(const std::vector<std::pair<std::string, std::string>>& given) {
  json::Value body = json::Value::object();
  try {
    for (const auto& [name, value] : given) {
      command_.SetFlag(name, value);
      const auto field = std::find_if(std::begin(kFields), std::end(kFields),
                                      [&](const BodyField& f) { return f.flag == name; });
      AddFlagField(*command_.LookupFlag(name), *field, "fr", body);
    }
  } catch (const Error& e) {
    return "error: " + e.message();
  }
  return json::Compact(body);
}

TEST(AddFlagField, EveryFormOfAGivenFlag) {
  struct Case {
    const char* flag;
    const char* value;
    const char* want;
  };
  // Empty input tells the forms apart: kIntegerText and kJSON add nothing, kTextOrNull sends null,
  // kTranslated and the plain string send "", the list forms send [] and kStrictJSON fails. kJSON
  // also drops "null", kReference turns 0 or below into null, and the compact output escapes "<"
  // and ">".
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
    // A fresh Bench per case, so a flag set by one case is not still marked as changed in the
    // next.
    const std::string got = Bench().Build({{c.flag, c.value}});
    // A want that starts with "error: " and ends in ": " asks for a prefix match only.
    if (std::string_view(c.want).starts_with("error: ") &&
        std::string_view(c.want).ends_with(": ")) {
      EXPECT_TRUE(got.starts_with(c.want)) << got;  // the reader's own message follows
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(AddFlagField, NestedBlocksShareOneObject) {
  // uuid and distance land in one beacon_settings object; the compact output lists keys in sorted
  // order, not in the order given.
  EXPECT_EQ(Bench().Build({{"uuid", "U"}, {"distance", "far"}, {"radius", "9"}, {"position", "1"}}),
            R"({"beacon_settings":{"distance":"far","uuid":"U"},"gps_settings":{"radius":9},)"
            R"("position":1})");
}

// A failing field leaves the body as it was.
TEST(AddFlagField, AFailureAddsNothing) {
  // position was added before item-number failed, and Build returns only the error text.
  EXPECT_EQ(Bench().Build({{"position", "1"}, {"item-number", "x"}}),
            R"(error: invalid --item-number "x": must be an integer)");
  // Here a strict-JSON failure at the dotted key "b.c" must not leave even an empty "b" object
  // behind.
  Command command(Command::Spec{.use = "update"});
  command.Flags().String("kiosk-json", nullptr, "", "");
  command.SetFlag("kiosk-json", "[1,");
  json::Value body = json::Parse(R"({"a":1})");
  EXPECT_THROW(AddFlagField(*command.LookupFlag("kiosk-json"),
                            {"kiosk-json", BodyForm::kStrictJSON, "b.c"}, "fr", body),
               Error);
  EXPECT_EQ(json::Compact(body), R"({"a":1})");
}

TEST(BodyKey, DefaultsToFlagNameWithUnderscores) {
  EXPECT_EQ(BodyKey({"cover-image-media-item-id"}), "cover_image_media_item_id");
  EXPECT_EQ(BodyKey({"introduction-audio-media-item-id", BodyForm::kReference,
                     "audio_preview_media_item_id"}),
            "audio_preview_media_item_id");
}

// "gps_settings" holds a string and is replaced by an object, the missing "beacon_settings" is
// created, and nullptr stores a JSON null over the 1.
TEST(SetBodyKey, MakesMissingBlocksAndReplacesNonObjects) {
  json::Value body = json::Parse(R"({"a":1,"gps_settings":"x"})");
  SetBodyKey(body, "gps_settings.radius", 3);
  SetBodyKey(body, "beacon_settings.uuid", "U");
  SetBodyKey(body, "a", nullptr);
  EXPECT_EQ(json::Compact(body),
            R"({"a":null,"beacon_settings":{"uuid":"U"},"gps_settings":{"radius":3}})");
}

// Only when both are empty does it throw.
TEST(RequireNameOrTitle, EitherIsEnough) {
  EXPECT_NO_THROW(RequireNameOrTitle("N", ""));
  EXPECT_NO_THROW(RequireNameOrTitle("", "T"));
  EXPECT_NO_THROW(RequireNameOrTitle(" ", ""));  // blanks count as given
  try {
    RequireNameOrTitle("", "");
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "either --name or --title is required");
  }
}

// RequireFields throws the given message only for an object with no keys; a key holding null still
// counts as a field.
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

// Only flags set on the command line count, even when set to the default "0"; a name with no such
// flag is passed over instead of failing.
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
