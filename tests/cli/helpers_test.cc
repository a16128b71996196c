// The shared command helpers: body values, list flags, output of deletes and reorders, checks,
// geofence settings and value completion.
#include "cli/helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>

#include "cli/body.h"
#include "cli/confirm.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/root.h"
#include "config/env.h"
#include "support/error_of.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

using testing::ErrorOf;

// ---- SetOptionalIntField ----

TEST(SetOptionalIntField, StoresIntegersAndRefusesTheRest) {
  // Each case says what the body must hold afterwards and which error must come out; an empty
  // want_error means the call must succeed. Every failing case also expects "{}", so a refused
  // value writes nothing to the body.
  struct Case {
    const char* text;
    const char* want_body;  // compact JSON
    const char* want_error;
  };
  // The second argument names the flag in messages ("--position") while the third is the body key
  // ("pos"). Empty text adds no key. The accepted range ends at 9223372036854775807, and one more
  // is refused. A leading "+" is accepted, but spaces, hex, underscores and decimals are not.
  const Case cases[] = {
      {"12", R"({"pos":12})", ""},
      {"", "{}", ""},
      {"0", R"({"pos":0})", ""},
      {"-3", R"({"pos":-3})", ""},
      {"+7", R"({"pos":7})", ""},
      {"9223372036854775807", R"({"pos":9223372036854775807})", ""},
      {"1.5", "{}", R"(invalid --position "1.5": must be an integer)"},
      {"12a", "{}", R"(invalid --position "12a": must be an integer)"},
      {" 1", "{}", R"(invalid --position " 1": must be an integer)"},
      {"0x10", "{}", R"(invalid --position "0x10": must be an integer)"},
      {"1_000", "{}", R"(invalid --position "1_000": must be an integer)"},
      {"9223372036854775808", "{}",
       R"(invalid --position "9223372036854775808": must be an integer)"},
      {"\n", "{}", R"(invalid --position "\n": must be an integer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    json::Value body = json::Value::object();
    // ErrorOf gives the thrown error's message, and the cases expect "" from it when the call
    // succeeds.
    EXPECT_EQ(ErrorOf([&] { SetOptionalIntField(body, "position", "pos", c.text); }), c.want_error);
    EXPECT_EQ(json::Compact(body), c.want_body);
  }
}

// Only zero and negatives become null; 5 stays a number. For text, only the empty string becomes
// null, so a single character is kept.
TEST(NilIf, NullClearsOnlyTheEmptyAndTheNonPositive) {
  EXPECT_EQ(NilIfNotPositive(5), json::Value(5));
  EXPECT_TRUE(NilIfNotPositive(0).is_null());
  EXPECT_TRUE(NilIfNotPositive(-1).is_null());
  EXPECT_EQ(NilIfEmpty("x"), json::Value("x"));
  EXPECT_TRUE(NilIfEmpty("").is_null());
}

// ---- ParseJSONFlag ----

TEST(ParseJSONFlag, AnyJSONValueOrNothing) {
  // A want of "-" stands for an empty optional. A non-empty error_prefix marks a case that must
  // fail, and its want is then unused.
  struct Case {
    const char* text;
    const char* want;  // compact JSON of the value, "-" for no value
    const char* error_prefix;
  };
  // An empty text and the literal null, padded or not, both give no value. Whitespace alone is
  // refused as invalid JSON. So are two values in a row and single-quoted keys.
  const Case cases[] = {
      {"", "-", ""},
      {"null", "-", ""},
      {" null ", "-", ""},
      {R"({"a":1})", R"({"a":1})", ""},
      {R"( [1, "x", true] )", R"([1,"x",true])", ""},
      {"\"text\"", "\"text\"", ""},
      {"2.5", "2.5", ""},
      {"false", "false", ""},
      {"[1,", "", "--settings-json: invalid JSON: "},
      {"{} {}", "", "--settings-json: invalid JSON: "},
      {"{'a':1}", "", "--settings-json: invalid JSON: "},
      {"   ", "", "--settings-json: invalid JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<json::Value> got;
    const std::string error = ErrorOf([&] { got = ParseJSONFlag("settings-json", c.text); });
    // Only the prefix is pinned because the rest is the parser's own wording. The size check then
    // proves that some parser message follows the prefix.
    if (*c.error_prefix != '\0') {
      EXPECT_TRUE(error.starts_with(c.error_prefix)) << error;
      EXPECT_GT(error.size(), std::string_view(c.error_prefix).size()) << "no parser message";
      continue;
    }
    EXPECT_EQ(error, "");
    // An empty optional is compared as "-", matching the cases' convention.
    EXPECT_EQ(got ? json::Compact(*got) : "-", c.want);
  }
  // Numbers keep their value: 1 and the double 1 are the same number.
  EXPECT_EQ(ParseJSONFlag("x", R"({"a":1})")->at("a").get<double>(), 1.0);
}

// ---- List flags ----

TEST(ParseStringSliceCSV, SplitsTrimsAndDropsEmptyParts) {
  // Each case lists the parts expected, in order, after splitting on commas.
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  // Parts are trimmed of spaces, tabs, line breaks and no-break spaces, and then empty parts are
  // dropped. Quotes get no special treatment, so a quoted comma still splits.
  const Case cases[] = {
      {" a, ,b ,", {"a", "b"}},
      {"", {}},
      {",", {}},
      {" , ,", {}},
      {"a", {"a"}},
      {"a,,b", {"a", "b"}},
      {"two words, c", {"two words", "c"}},
      {"\"a,b\"", {"\"a", "b\""}},  // no quoting
      {"\t x\n,\xC2\xA0y\xC2\xA0", {"x", "y"}},  // tabs, line breaks, no-break spaces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseStringSliceCSV(c.text), c.want);
  }
}

// Unlike ParseStringSliceCSV, entries are not split on commas: "a, c" stays one entry. Blank
// entries vanish, and the rest keep their input order.
TEST(SanitizeStringSlice, TrimsAndDropsEmptyEntriesInOrder) {
  EXPECT_EQ(SanitizeStringSlice({" b ", "", "  ", "a", "a, c"}),
            (std::vector<std::string>{"b", "a", "a, c"}));
  EXPECT_EQ(SanitizeStringSlice({"", " "}), std::vector<std::string>{});
  EXPECT_EQ(SanitizeStringSlice({}), std::vector<std::string>{});
}

// ---- Enumerations ----

TEST(ValidateEnum, ExactCaseSensitiveMembers) {
  // The valid list in each error message follows this array's order.
  static constexpr std::array<std::string_view, 3> kModes = {"self_guided", "guided", "auto_play"};
  struct Case {
    const char* label;
    const char* value;
    const char* want;
  };
  // An empty value passes as "not given". Matching is exact, so "Guided" and "guided " both fail.
  // The label is printed as passed, and the value is quoted with its quote and line break escaped.
  const Case cases[] = {
      {"tour mode", "", ""},
      {"tour mode", "guided", ""},
      {"tour mode", "Guided",
       R"(invalid tour mode "Guided" (valid: self_guided, guided, auto_play))"},
      {"--mode", "guided ", R"(invalid --mode "guided " (valid: self_guided, guided, auto_play))"},
      {"tour mode", "a\"b\n",
       R"(invalid tour mode "a\"b\n" (valid: self_guided, guided, auto_play))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ErrorOf([&] { ValidateEnum(c.label, c.value, kModes); }), c.want);
  }
}

// Both validators accept the empty value and match case-sensitively. Their messages list the
// allowed values, off, gps, beacon and near, immediate, far, distance, in that order.
TEST(ValidateGeofence, ModesAndBeaconDistances) {
  EXPECT_EQ(ErrorOf([] { ValidateGeofenceMode(""); }), "");
  EXPECT_EQ(ErrorOf([] { ValidateGeofenceMode("beacon"); }), "");
  EXPECT_EQ(ErrorOf([] { ValidateGeofenceMode("GPS"); }),
            R"(invalid geofence mode "GPS" (valid: off, gps, beacon))");
  EXPECT_EQ(ErrorOf([] { ValidateBeaconDistance(""); }), "");
  EXPECT_EQ(ErrorOf([] { ValidateBeaconDistance("distance"); }), "");
  EXPECT_EQ(ErrorOf([] { ValidateBeaconDistance("Far"); }),
            R"(invalid beacon distance "Far" (valid: near, immediate, far, distance))");
}

// ---- Coordinates and altitude ----

// A command with the coordinate flags, its variables and a parse of one command line.
struct CoordinateCommand {
  // These are the variables the flags write into; each starts at 0, as do the flags' defaults.
  double lat = 0, lng = 0, geofence_lat = 0, geofence_lng = 0;
  int64_t altitude_min = 0, altitude_max = 0;
  Command command{Command::Spec{.use = "add"}};

  explicit CoordinateCommand(const std::vector<std::string>& args) {
    auto& f = command.Flags();
    f.Float("lat", &lat, 0, "");
    f.Float("lng", &lng, 0, "");
    f.Float("geofence-lat", &geofence_lat, 0, "");
    f.Float("geofence-lng", &geofence_lng, 0, "");
    f.Int("altitude-min", &altitude_min, 0, "");
    f.Int("altitude-max", &altitude_max, 0, "");
    // The run does nothing. Execute is only there to parse the arguments, so the command knows
    // which flags were given, which the validators read.
    command.SetRun([](Command&, const std::vector<std::string>&) {});
    command.Execute(args, Discard(), Discard());
  }
};

TEST(ValidateCoordinates, RangesApplyOnlyToGivenFlags) {
  struct Case {
    std::vector<std::string> args;
    const char* want;
  };
  // The bounds are inclusive, so 90 and -180 pass. NaN and infinities are refused. Values print in
  // short form, so 1e6 shows as 1e+06. When both flags are out of range, latitude is reported
  // first whatever the argument order.
  const Case cases[] = {
      {{}, ""},
      {{"--lat", "90", "--lng", "-180"}, ""},
      {{"--lat=-90", "--lng=180"}, ""},
      {{"--lat", "90.0001"}, "--lat must be between -90 and 90; got 90.0001"},
      {{"--lat", "-91.5"}, "--lat must be between -90 and 90; got -91.5"},
      {{"--lng", "180.5"}, "--lng must be between -180 and 180; got 180.5"},
      {{"--lat", "NaN"}, "--lat must be between -90 and 90; got NaN"},
      {{"--lng", "-Inf"}, "--lng must be between -180 and 180; got -Inf"},
      {{"--lat", "1e6"}, "--lat must be between -90 and 90; got 1e+06"},
      // Both wrong: the latitude is reported first.
      {{"--lng", "200", "--lat", "100"}, "--lat must be between -90 and 90; got 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CoordinateCommand cc(c.args);
    EXPECT_EQ(ErrorOf([&] { ValidateLatLng(cc.command, cc.lat, cc.lng); }), c.want);
  }

  // A flag that was not given is not checked, whatever its variable holds.
  CoordinateCommand unset({"--lng", "10"});
  // --lat was not given, so the out-of-range 500 passed for it is never checked.
  EXPECT_EQ(ErrorOf([&] { ValidateLatLng(unset.command, 500, unset.lng); }), "");
}

TEST(ValidateCoordinates, GeofenceCentre) {
  // --lat 100 is out of range, yet this check looks only at the geofence pair.
  CoordinateCommand ok({"--geofence-lat", "45", "--geofence-lng", "-170", "--lat", "100"});
  EXPECT_EQ(ErrorOf([&] { ValidateGeofenceLatLng(ok.command, ok.geofence_lat, ok.geofence_lng); }),
            "");
  // Only --geofence-lng was given, so only it is checked and reported.
  CoordinateCommand bad({"--geofence-lng", "181"});
  EXPECT_EQ(
      ErrorOf([&] { ValidateGeofenceLatLng(bad.command, bad.geofence_lat, bad.geofence_lng); }),
      "--geofence-lng must be between -180 and 180; got 181");
}

TEST(ValidateCoordinates, SingleFlagWithOwnBounds) {
  CoordinateCommand cc({"--lat", "5"});
  // The caller's bounds, 0 and 4.5, appear in the message in place of the usual ±90.
  EXPECT_EQ(ErrorOf([&] { ValidateCoordinateFlag(cc.command, "lat", cc.lat, 0, 4.5); }),
            "--lat must be between 0 and 4.5; got 5");
  // --lng was not given on this command line, so 1e9 is ignored.
  EXPECT_EQ(ErrorOf([&] { ValidateCoordinateFlag(cc.command, "lng", 1e9, 0, 1); }), "");
}

TEST(ValidateLatLngTogether, BothHalvesOrNeither) {
  const char* kHalf =
      "--lat and --lng must be set together: a coordinate needs both halves (a half-set pair "
      "stores a pin at an incomplete location)";
  struct Case {
    std::vector<std::string> args;
    const char* want;
  };
  // A pair counts only as --lat with --lng, so a geofence half doesn't complete it. A half given
  // as 0 still counts as given.
  const Case cases[] = {
      {{}, ""},
      {{"--lat", "1", "--lng", "2"}, ""},
      {{"--lat", "0"}, kHalf},
      {{"--lng", "0"}, kHalf},
      {{"--lat", "1", "--geofence-lng", "2"}, kHalf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CoordinateCommand cc(c.args);
    EXPECT_EQ(ErrorOf([&] { ValidateLatLngTogether(cc.command); }), c.want);
  }
}

TEST(ValidateAltitudeBand, MinimumNotAboveMaximumWhenBothGiven) {
  struct Case {
    std::vector<std::string> args;
    const char* want;
  };
  // Equal bounds and a negative minimum pass. The two values are compared only when both flags are
  // given, so 11 against an unset maximum passes.
  const Case cases[] = {
      {{"--altitude-min", "10", "--altitude-max", "10"}, ""},
      {{"--altitude-min", "-5", "--altitude-max", "10"}, ""},
      {{"--altitude-min", "11", "--altitude-max", "10"},
       "--altitude-min must be <= --altitude-max: an altitude band where min exceeds max is "
       "impossible (got 11 > 10)"},
      {{"--altitude-min", "11"}, ""},  // the maximum's default of 0 is not compared
      {{"--altitude-max", "-3"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CoordinateCommand cc(c.args);
    EXPECT_EQ(ErrorOf([&] { ValidateAltitudeBand(cc.command, cc.altitude_min, cc.altitude_max); }),
              c.want);
  }
}

// ---- Geofence settings ----

TEST(MergeGPSSettings, UpdatesOverlayTheStoredObject) {
  struct Case {
    const char* name;
    const char* stored;
    const char* updates;
    const char* want;
  };
  // Top-level keys of the updates replace the stored ones, and everything else is kept. A null
  // update is stored as null rather than removing the key. A stored value that is not an object is
  // ignored and the updates are taken alone. Nested objects are replaced whole, not merged.
  const Case cases[] = {
      {"new radius keeps the rest", R"({"radius":50,"geofence_lat":1.5,"geofence_content":true})",
       R"({"radius":75})", R"({"geofence_content":true,"geofence_lat":1.5,"radius":75})"},
      {"null clears one key", R"({"distance":"near","uuid":"u"})", R"({"distance":null})",
       R"({"distance":null,"uuid":"u"})"},
      {"nothing stored", "null", R"({"radius":5})", R"({"radius":5})"},
      {"stored value of another kind", R"("x")", R"({"radius":5})", R"({"radius":5})"},
      {"stored list", "[1,2]", R"({"major":1})", R"({"major":1})"},
      {"no updates", R"({"radius":5})", "{}", R"({"radius":5})"},
      {"nested values are replaced whole", R"({"a":{"x":1,"y":2}})", R"({"a":{"x":3}})",
       R"({"a":{"x":3}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json::Value stored = json::Parse(c.stored);
    const json::Value updates = json::Parse(c.updates);
    // The copies let the test show that the merge returns a new value and leaves both inputs as
    // they were.
    const json::Value stored_before = stored, updates_before = updates;
    EXPECT_EQ(json::Compact(MergeGPSSettings(stored, updates)), c.want);
    EXPECT_EQ(stored, stored_before);
    EXPECT_EQ(updates, updates_before);
  }
}

// ---- Output ----

enum class Mode { kHuman, kJSON, kQuiet, kJQ };

// A run in one output mode whose printer was made as the pre-run hook makes it.
struct OutputRun {
  // out and err are declared before run because run is built from references to them; members are
  // built in declaration order.
  std::ostringstream out, err;
  RunState run{out, err, config::FixedEnv({})};

  // kHuman sets none of the output flags. kJQ sets only the jq expression, whose default "."
  // passes the whole value through.
  explicit OutputRun(Mode mode, const char* jq = ".") {
    run.flags.json = mode == Mode::kJSON;
    run.flags.quiet = mode == Mode::kQuiet;
    if (mode == Mode::kJQ) run.flags.jq = jq;
    Command command(Command::Spec{.use = "delete"});
    InitPrinter(run, command);
  }
};

TEST(PrintDeletion, SentenceForPeopleObjectForMachines) {
  struct Case {
    Mode mode;
    const char* jq;
    const char* extra;
    const char* out;
  };
  // Human mode prints the formatted sentence. JSON wraps the object in a pretty-printed data/meta
  // envelope with meta null. Quiet prints the bare object. jq output is compact. Members of the
  // extra object join deleted and id, and an extra "null" adds none.
  const Case cases[] = {
      {Mode::kHuman, ".", R"({"language":"fr"})", "Deleted 42 (fr).\n"},
      {Mode::kJSON, ".", R"({"language":"fr"})",
       "{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"42\",\n    \"language\": \"fr\"\n"
       "  },\n  \"meta\": null\n}\n"},
      {Mode::kQuiet, ".", "null", "{\n  \"deleted\": true,\n  \"id\": \"42\"\n}\n"},
      {Mode::kJQ, ".id", "null", "\"42\"\n"},
      // An extra member replaces one of the same name.
      {Mode::kJQ, ".", R"({"id":"42/fr","deleted":"partly"})",
       "{\"deleted\":\"partly\",\"id\":\"42/fr\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    OutputRun r(c.mode, c.jq);
    PrintDeletion(r.run, "42", json::Parse(c.extra), "Deleted %s (%s).", "42", "fr");
    EXPECT_EQ(r.out.str(), c.out);
    // No mode writes anything to the error stream.
    EXPECT_EQ(r.err.str(), "");
  }
}

TEST(PrintReorder, IDsAsTextsInTheGivenOrder) {
  struct Case {
    Mode mode;
    const char* out;
  };
  // The ids come out as strings in the order given (3, 1, 2), not sorted. Human mode prints only a
  // fixed sentence.
  const Case cases[] = {
      {Mode::kHuman, "Reordered.\n"},
      {Mode::kQuiet, "{\n  \"ids\": [\n    \"3\",\n    \"1\",\n    \"2\"\n  ],\n"
                     "  \"reordered\": true\n}\n"},
      {Mode::kJSON, "{\n  \"data\": {\n    \"ids\": [\n      \"3\",\n      \"1\",\n      \"2\"\n"
                    "    ],\n    \"reordered\": true\n  },\n  \"meta\": null\n}\n"},
  };
  for (const Case& c : cases) {
    OutputRun r(c.mode);
    PrintReorder(r.run, {"3", "1", "2"});
    EXPECT_EQ(r.out.str(), c.out);
  }
}

TEST(PrintHumanConfirmation, OnlyForPeopleWithOneLineBreak) {
  {
    OutputRun r(Mode::kHuman);
    PrintHumanConfirmation(r.run, "Added %s to collection %d.", "screen 7", 3);
    // A text that already ends in a line break gets no second one; otherwise one is added.
    PrintHumanConfirmation(r.run, "Two lines\nend\n");
    // With no arguments the text is still treated as a format, so "%%" prints as a single "%".
    PrintHumanConfirmation(r.run, "100%% done");
    EXPECT_EQ(r.out.str(), "Added screen 7 to collection 3.\nTwo lines\nend\n100% done\n");
  }
  // Every machine-readable mode stays silent, so these confirmations never mix into parsable
  // output.
  for (Mode mode : {Mode::kJSON, Mode::kQuiet, Mode::kJQ}) {
    OutputRun r(mode);
    PrintHumanConfirmation(r.run, "Done.");
    EXPECT_EQ(r.out.str(), "");
  }
}

// ---- Command building ----

TEST(RegisterEnumFlag, OffersTheValuesInOrderWithoutFiles) {
  Command command(Command::Spec{.use = "add"});
  command.Flags().String("type", nullptr, "", "");
  // The candidates come in the order of api::kCollectionTypes, and the directive turns off file
  // completion.
  RegisterEnumFlag(command, "type", api::kCollectionTypes);
  const cmdline::Flag* flag = command.LookupFlag("type");
  ASSERT_TRUE(flag->completer());
  const cmdline::Completions got = flag->completer()(command, {}, "");
  EXPECT_EQ(got.candidates,
            (std::vector<std::string>{"list", "tour", "organization", "menu", "search"}));
  EXPECT_EQ(got.directive & cmdline::kDirectiveNoFileComp, cmdline::kDirectiveNoFileComp);

  // A second registration and an unknown flag are ignored.
  RegisterEnumFlag(command, "type", std::vector<std::string>{"other"});
  // Neither call throws or changes anything: the first completer is kept, so there are still 5
  // candidates.
  RegisterEnumFlag(command, "nope", std::vector<std::string>{"x"});
  EXPECT_EQ(flag->completer()(command, {}, "").candidates.size(), 5u);
}

TEST(NewAppearsInCmd, NamesTheNounAndGroupInItsTexts) {
  std::ostringstream out, err;
  RunState run(out, err, config::FixedEnv({}));
  // The noun fills the short text and example comments, and the group fills the example command
  // lines. Built with nullptr last, the command has no completer.
  auto cmd = NewAppearsInCmd(run, "media item", "media", nullptr);
  EXPECT_EQ(cmd->spec().use, "appears-in <id>");
  EXPECT_EQ(cmd->Short(), "Show every place this media item is referenced");
  EXPECT_EQ(cmd->spec().example,
            "  # Show all collections, screens, app tabs, badges, etc. that reference this media "
            "item\n  trovik media appears-in 42\n\n  # Pull just one slice (e.g. the linking "
            "collections)\n  trovik media appears-in 42 --jq '.collections'\n\n  # Count how "
            "many screens reference it\n  trovik media appears-in 42 --jq '.screens | length'");
  EXPECT_FALSE(cmd->completer());
  // The argument check accepts exactly one id, and its message gives the count received.
  EXPECT_EQ(ErrorOf([&] { cmd->spec().args(*cmd, {"1", "2"}); }), "accepts 1 arg(s), received 2");
}

}  // namespace
}  // namespace trovik::cli
