/*
 * Checks how flag values are parsed, stored and reported. Each kind of flag receives inputs and
 * must either hold the expected value text or refuse with an exact message while keeping its
 * previous value. Other tests cover binding to caller variables, list flags that drop their
 * default and then accumulate, Reset, duplicate names, typed reads, value names taken from back
 * quotes in usage, and ParseInt64. Each test declares its own FlagSet, so tests share no state.
 */
#include "cmdline/flags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/error.h"

namespace trovik::cmdline {
namespace {

// One value given to a freshly declared flag of a kind: the value it then holds (as text) or
// the error it gets.
struct ValueCase {
  FlagKind kind;
  std::string input;
  std::string want;  // ValueText after Set, or the error text
  // false means Set must throw, leave changed false and keep the earlier value text.
  bool ok = true;
};

// Declares a single flag 'v' with no bound variable; list kinds start from a non-empty default, so
// a refused input can be seen to leave it intact.
std::unique_ptr<FlagSet> MakeSet(FlagKind kind) {
  auto set = std::make_unique<FlagSet>();
  switch (kind) {
    case FlagKind::kString: set->String("v", nullptr, "", ""); break;
    case FlagKind::kInt: set->Int("v", nullptr, 0, ""); break;
    case FlagKind::kFloat: set->Float("v", nullptr, 0, ""); break;
    case FlagKind::kBool: set->Bool("v", nullptr, false, ""); break;
    case FlagKind::kStringSlice: set->StringSlice("v", nullptr, {"default"}, ""); break;
    case FlagKind::kStringArray: set->StringArray("v", nullptr, {"default"}, ""); break;
    case FlagKind::kIntSlice: set->IntSlice("v", nullptr, {9}, ""); break;
  }
  return set;
}

TEST(FlagValueTest, ParsesOrRefusesEachKind) {
  // Integers accept an optional sign and decimal digits only, leading zeros included, over the
  // whole int64 range. Floats print in short form ('1e6' as '1e+06', '.5' as '0.5'), and underflow
  // gives 0 while overflow is refused. StringSlice reads its input as CSV, so quotes group commas
  // and stray quotes fail with a line and column.
  const ValueCase cases[] = {
      {FlagKind::kString, "-foo", "-foo"},
      {FlagKind::kString, "", ""},
      {FlagKind::kInt, "42", "42"},
      {FlagKind::kInt, "+7", "7"},
      {FlagKind::kInt, "-33", "-33"},
      {FlagKind::kInt, "9223372036854775807", "9223372036854775807"},
      {FlagKind::kInt, "-9223372036854775808", "-9223372036854775808"},
      {FlagKind::kInt, "007", "7"},
      {FlagKind::kInt, "9223372036854775808",
       "invalid argument \"9223372036854775808\" for \"--v\" flag: parsing "
       "\"9223372036854775808\": value out of range",
       false},
      {FlagKind::kInt, "-9223372036854775809",
       "invalid argument \"-9223372036854775809\" for \"--v\" flag: parsing "
       "\"-9223372036854775809\": value out of range",
       false},
      {FlagKind::kInt, "0x10",
       "invalid argument \"0x10\" for \"--v\" flag: parsing \"0x10\": invalid syntax", false},
      {FlagKind::kInt, "1_000",
       "invalid argument \"1_000\" for \"--v\" flag: parsing \"1_000\": invalid syntax", false},
      {FlagKind::kInt, "0o17",
       "invalid argument \"0o17\" for \"--v\" flag: parsing \"0o17\": invalid syntax", false},
      {FlagKind::kInt, "1.5",
       "invalid argument \"1.5\" for \"--v\" flag: parsing \"1.5\": invalid syntax", false},
      {FlagKind::kInt, " 1",
       "invalid argument \" 1\" for \"--v\" flag: parsing \" 1\": invalid syntax", false},
      {FlagKind::kInt, "", "invalid argument \"\" for \"--v\" flag: parsing \"\": invalid syntax",
       false},
      {FlagKind::kInt, "-", "invalid argument \"-\" for \"--v\" flag: parsing \"-\": invalid syntax",
       false},
      {FlagKind::kFloat, "-33.9", "-33.9"},
      {FlagKind::kFloat, ".5", "0.5"},
      {FlagKind::kFloat, "5.", "5"},
      {FlagKind::kFloat, "1e6", "1e+06"},
      {FlagKind::kFloat, "+2.5E-3", "0.0025"},
      {FlagKind::kFloat, "NaN", "NaN"},
      {FlagKind::kFloat, "-inf", "-Inf"},
      {FlagKind::kFloat, "Infinity", "+Inf"},
      {FlagKind::kFloat, "1e-400", "0"},
      {FlagKind::kFloat, "1e400",
       "invalid argument \"1e400\" for \"--v\" flag: parsing \"1e400\": value out of range", false},
      {FlagKind::kFloat, "0x1p3",
       "invalid argument \"0x1p3\" for \"--v\" flag: parsing \"0x1p3\": invalid syntax", false},
      {FlagKind::kFloat, "1e",
       "invalid argument \"1e\" for \"--v\" flag: parsing \"1e\": invalid syntax", false},
      {FlagKind::kFloat, "abc",
       "invalid argument \"abc\" for \"--v\" flag: parsing \"abc\": invalid syntax", false},
      {FlagKind::kBool, "true", "true"},
      {FlagKind::kBool, "F", "false"},
      {FlagKind::kBool, "1", "true"},
      {FlagKind::kBool, "yes",
       "invalid argument \"yes\" for \"--v\" flag: parsing \"yes\": invalid syntax", false},
      {FlagKind::kStringSlice, "a,b", "[a,b]"},
      {FlagKind::kStringSlice, "", "[]"},
      {FlagKind::kStringSlice, " fr, ,es", "[\" fr\",\" \",es]"},
      {FlagKind::kStringSlice, "\"a,b\",c", "[\"a,b\",c]"},
      {FlagKind::kStringSlice, "a\"b",
       "invalid argument \"a\\\"b\" for \"--v\" flag: parse error on line 1, column 2: bare \" in "
       "non-quoted field",
       false},
      {FlagKind::kStringSlice, "\"ab",
       "invalid argument \"\\\"ab\" for \"--v\" flag: parse error on line 1, column 4: extraneous "
       "or missing \" in quoted-field",
       false},
      {FlagKind::kStringArray, "a,b", "[\"a,b\"]"},
      {FlagKind::kIntSlice, "1,-2,+3", "[1,-2,3]"},
      {FlagKind::kIntSlice, "", "[]"},
      {FlagKind::kIntSlice, "1,,2",
       "invalid argument \"1,,2\" for \"--v\" flag: parsing \"\": invalid syntax", false},
      {FlagKind::kIntSlice, "1,0x2",
       "invalid argument \"1,0x2\" for \"--v\" flag: parsing \"0x2\": invalid syntax", false},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.input);
    auto set = MakeSet(c.kind);
    Flag& f = *set->Lookup("v");
    // Taken before Set, so a refused input can be shown to leave the value text as it was.
    const std::string before = f.ValueText();
    if (c.ok) {
      f.Set(c.input);
      EXPECT_EQ(f.ValueText(), c.want);
      // Any accepted Set marks the flag changed, even one with an empty string.
      EXPECT_TRUE(f.changed());
    } else {
      try {
        f.Set(c.input);
        ADD_FAILURE() << "accepted";
      } catch (const Error& e) {
        EXPECT_EQ(e.message(), c.want);
      }
      EXPECT_FALSE(f.changed());
      EXPECT_EQ(f.ValueText(), before);
    }
  }
}

TEST(FlagValueTest, NaNIsStoredAsNaN) {
  double lat = 1;
  FlagSet set;
  // Declaring with default 0 first overwrites lat's 1, then Set stores NaN there; isnan is needed
  // because NaN never compares equal.
  set.Float("lat", &lat, 0, "").Set("nan");
  EXPECT_TRUE(std::isnan(lat));
}

// Check validates without storing: it returns an empty string on success, otherwise the message.
// With a short name, the message names both forms, short first.
TEST(FlagValueTest, ErrorNamesShortAndLongForm) {
  FlagSet set;
  Flag& f = set.Int("per-page", nullptr, 0, "").Short('p');
  EXPECT_EQ(f.Check("x"),
            "invalid argument \"x\" for \"-p, --per-page\" flag: parsing \"x\": invalid syntax");
  EXPECT_EQ(f.Check("3"), "");
}

// The first Set on a list flag discards the default and later Sets append. StringSlice splits on
// commas while StringArray keeps 'a=1,2' whole. Reset restores the default into the bound vector
// and clears changed.
TEST(FlagValueTest, ListsReplaceTheDefaultThenAccumulate) {
  std::vector<std::string> langs;
  std::vector<std::string> colors;
  std::vector<int64_t> ids;
  FlagSet set;
  Flag& l = set.StringSlice("langs", &langs, {"en"}, "");
  Flag& c = set.StringArray("color", &colors, {"x=y"}, "");
  Flag& i = set.IntSlice("ids", &ids, {5}, "");
  EXPECT_EQ(langs, std::vector<std::string>{"en"});
  l.Set("fr,es");
  l.Set("de");
  c.Set("a=1,2");
  c.Set("b=");
  i.Set("1,2");
  i.Set("3");
  EXPECT_EQ(langs, (std::vector<std::string>{"fr", "es", "de"}));
  EXPECT_EQ(colors, (std::vector<std::string>{"a=1,2", "b="}));
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3}));

  l.Reset();
  c.Reset();
  i.Reset();
  EXPECT_EQ(langs, std::vector<std::string>{"en"});
  EXPECT_EQ(colors, std::vector<std::string>{"x=y"});
  EXPECT_EQ(ids, std::vector<int64_t>{5});
  EXPECT_FALSE(l.changed());
}

// Declaring writes the default into the bound variable at once, replacing 'stale' and 99. A second
// flag with a name already taken throws, whatever its kind.
TEST(FlagValueTest, DeclaringStoresTheDefaultAndRefusesDuplicates) {
  std::string name = "stale";
  int64_t page = 99;
  FlagSet set;
  set.String("name", &name, "", "");
  set.Int("page", &page, 1, "");
  EXPECT_EQ(name, "");
  EXPECT_EQ(page, 1);
  EXPECT_THROW(set.Bool("page", nullptr, false, ""), Error);
}

// Typed getters throw when the flag's kind differs, and the message names both kinds.
TEST(FlagValueTest, TypedReadsCheckTheKind) {
  FlagSet set;
  Flag& f = set.Int("page", nullptr, 3, "");
  EXPECT_EQ(f.GetInt(), 3);
  try {
    f.GetString();
    ADD_FAILURE() << "read an integer flag as text";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "flag --page is an integer flag, not a text flag");
  }
}

// ValueName is the text inside the first pair of back quotes in usage, else a name from the type
// (empty for bool). UsageWithoutQuotes removes only that pair, so a later quoted '`--jq`' keeps
// its quotes.
TEST(FlagValueTest, ValueNameComesFromBackQuotesOrType) {
  FlagSet set;
  Flag& lang = set.String("lang", nullptr, "", "Language `code` for content (so `--jq` works)");
  Flag& page = set.Int("page", nullptr, 0, "Page number");
  Flag& json = set.Bool("json", nullptr, false, "Output as JSON");
  Flag& tags = set.StringSlice("tags", nullptr, {}, "Tags");
  Flag& odd = set.String("odd", nullptr, "", "One ` quote");
  EXPECT_EQ(lang.ValueName(), "code");
  EXPECT_EQ(lang.UsageWithoutQuotes(), "Language code for content (so `--jq` works)");
  EXPECT_EQ(page.ValueName(), "int");
  EXPECT_EQ(json.ValueName(), "");
  EXPECT_EQ(tags.ValueName(), "strings");
  // A single back quote makes no pair, so the type name is used and the usage stays as written.
  EXPECT_EQ(odd.ValueName(), "string");
  EXPECT_EQ(odd.UsageWithoutQuotes(), "One ` quote");
}

// On bad syntax or overflow ParseInt64 returns false and leaves the output as it was, so v still
// holds -12 after the failed calls.
TEST(ParseInt64Test, AcceptsSignAndDecimalDigitsOnly) {
  int64_t v = 0;
  EXPECT_TRUE(ParseInt64("-12", &v));
  EXPECT_EQ(v, -12);
  EXPECT_FALSE(ParseInt64("12a", &v));
  EXPECT_FALSE(ParseInt64("0x1", &v));
  EXPECT_FALSE(ParseInt64("18446744073709551616", &v));
  EXPECT_EQ(v, -12);
}

}  // namespace
}  // namespace trovik::cmdline
