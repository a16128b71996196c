/*
 * Pins the supported-language table and the helpers built on it: the exact list and order of
 * codes, the English display names, the case-sensitive membership checks, and the error text that
 * ValidateLanguage throws along with its nearest-code suggestion. Several expected suggestions
 * depend on table order and on internal::Levenshtein counting decoded code points, so reordering
 * rows or changing how distance is measured can shift more than one case at once.
 */
#include "api/languages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace trovik::api {
namespace {

// Joining every code with commas turns the table into one string, so a single comparison catches
// an added, dropped, renamed or reordered row. The separate size check of 164 reports a count
// mismatch plainly.
TEST(SupportedLanguagesTest, CodesInTableOrder) {
  std::string codes;
  for (const Language& row : SupportedLanguages()) {
    if (!codes.empty()) codes += ",";
    codes += row.code;
  }
  EXPECT_EQ(SupportedLanguages().size(), 164u);
  EXPECT_EQ(codes,
            "af,ak,alq,am,ar,as,ay,az,be,bg,bho,bm,bn,bs,buc,ca,ceb,ckb,co,cs,cy,da,de,doi,dv,"
            "ee,el,en,en-AU,en-CA,en-GB,en-IN,en-SG,eo,es,es-419,es-MX,es-US,et,eu,fa,fi,fil,"
            "fj,fo,fr,fr-CA,fy,ga,gd,gl,gn,gom,gu,ha,haw,he,hi,hmn,hr,ht,hu,hy,id,ig,ilo,is,it,"
            "iu,iw,ja,jv,jw,ka,kk,km,kn,ko,kri,ku,ky,la,lb,lg,lkt,lld,ln,lo,lt,lus,lv,mai,mg,mi,"
            "mk,ml,mn,mni-Mtei,mr,ms,mt,my,ne,nl,no,nso,ny,oji,om,or,pa,pap,pl,ps,pt,pt-BR,qu,"
            "rm,ro,ru,rw,sa,sd,see,si,sk,sl,sm,sn,so,sq,sr,st,su,sv,sw,swb,ta,te,tg,th,ti,tk,tl,"
            "tn,to,tr,ts,tt,ug,uk,ur,uz,vi,xh,yi,yo,zh,zh-CN,zh-Hans,zh-Hant,zh-HK,zh-TW,zu");
}

TEST(SupportedLanguagesTest, NamesAreEnglishAndASCIIExceptMaori) {
  std::map<std::string_view, std::string_view> names;
  for (const Language& row : SupportedLanguages()) {
    EXPECT_FALSE(row.name.empty()) << row.code;
    // Only the mi row is exempt, because its name holds a non-ASCII letter. Every other name byte
    // must lie in 0x20 to 0x7F, so control characters and any multibyte UTF-8 sequence fail.
    if (row.code != "mi") {
      for (char c : row.name) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << row.code;
      for (char c : row.name) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << row.code;
    }
    names[row.code] = row.name;
  }
  EXPECT_EQ(names["mi"], "M\u0101ori");
  EXPECT_EQ(names["en"], "English (US)");
  EXPECT_EQ(names["gd"], "Gaelic; Scottish Gaelic");
  EXPECT_EQ(names["st"], "Sotho, Southern");
  EXPECT_EQ(names["zh-Hans"], "Chinese (Simplified)");
  EXPECT_EQ(names["zh-TW"], "Chinese (Traditional)");
  // The test compares the iw and he entries with each other rather than with a literal, so it
  // requires the two codes to share one name whatever that wording is.
  EXPECT_EQ(names["iw"], names["he"]);
  EXPECT_EQ(names["de"], "German");
}

TEST(IsSupportedLanguageTest, ExactCaseOnly) {
  for (const char* code : {"af", "en", "en-GB", "es-419", "mni-Mtei", "zh-Hant", "zh-HK", "zu"}) {
    EXPECT_TRUE(IsSupportedLanguage(code)) << code;
  }
  // Membership is byte-exact. Upper case, a lower-cased region, a dangling hyphen, a trailing
  // space and the empty string are all rejected, even where a case-insensitive match exists.
  for (const char* code : {"", "EN", "en-gb", "zh-hk", "e", "aa", "zz", "en-", "en-GB "}) {
    EXPECT_FALSE(IsSupportedLanguage(code)) << code;
  }
}

// A size of 164 equal to the table's means the set lost nothing to duplicates. Its lookups are as
// case-sensitive as IsSupportedLanguage.
TEST(LanguageCodeSetTest, HoldsEveryCodeAsWritten) {
  const auto codes = LanguageCodeSet();
  EXPECT_EQ(codes.size(), 164u);
  EXPECT_TRUE(codes.contains("en-GB"));
  EXPECT_TRUE(codes.contains("mni-Mtei"));
  EXPECT_FALSE(codes.contains("en-gb"));
}

// Returns the Error's message, or an empty string when ValidateLanguage does not throw, so every
// case is a single string comparison.
std::string ValidationError(const std::string& code) {
  try {
    ValidateLanguage(code);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// Each expected message is built from the same frame: the input quoted with escapes, an optional
// Did you mean clause with the suggested code, then the fixed hint about listing languages.
TEST(ValidateLanguageTest, MessagesAndSuggestions) {
  const std::string tail = "Run `trovik config languages` for the full list";
  struct Case {
    std::string input;
    std::string quoted;      // the input as the message quotes it
    std::string suggestion;  // "" for the message without one
  };
  const Case cases[] = {
      {"EN", R"("EN")", "en"},
      {"zh-tw", R"("zh-tw")", "zh-TW"},  // a match ignoring case wins before other candidates
      {"EN-gb", R"("EN-gb")", "en-GB"},
      {"en-US", R"("en-US")", "en"},     // every en row scores 0; "en" stands first
      {"mni", R"("mni")", "mni-Mtei"},   // same base beats "mai", "mi", "mn" one edit away
      {"jp", R"("jp")", "ja"},           // ja, jv, jw at distance 1: table order decides
      {"e", R"("e")", "be"},             // the first code at distance 1
      {"eng", R"("eng")", "en"},
      {"fre", R"("fre")", "fr"},
      {"pt_br", R"("pt_br")", "pt-BR"},  // "_" is no base separator
      {"english", R"("english")", ""},
      {"german", R"("german")", ""},
      {"chinese", R"("chinese")", ""},
      {"\xC4\xB0t", "\"\xC4\xB0t\"", "it"},  // dotted capital I lowers to i: a case match
      {"k\xff", R"("k\xff")", "ka"},         // an invalid byte counts as one character
      {"say \"hi\"\n", R"("say \"hi\"\n")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    if (c.suggestion.empty()) {
      EXPECT_EQ(ValidationError(c.input), "unsupported language " + c.quoted + ". " + tail);
    } else {
      EXPECT_EQ(ValidationError(c.input), "unsupported language " + c.quoted +
                                              ". Did you mean \"" + c.suggestion + "\"? " + tail);
    }
  }
  // ValidateLanguage accepts the empty code even though IsSupportedLanguage rejects it, so an
  // unset language passes validation.
  for (const char* ok : {"", "en", "en-GB", "es-419", "mni-Mtei", "zh-Hant"}) {
    EXPECT_EQ(ValidationError(ok), "") << ok;
  }
}

// Distance is counted in decoded code points, not bytes. The two-byte i with macron is one edit
// from plain i, and each invalid byte decodes to the replacement character, so two different
// invalid bytes are at distance 0. Swapping two letters costs two substitutions, and kitten to
// sitting costs 3.
TEST(LevenshteinTest, CountsCodePoints) {
  struct Case {
    const char* a;
    const char* b;
    size_t want;
  };
  const Case cases[] = {
      {"", "", 0},           {"", "abc", 3},        {"abc", "", 3},
      {"kitten", "sitting", 3}, {"ab", "ba", 2},    // no transposition
      {"m\u012B", "mi", 1},  // i with macron: one code point, one edit
      {"\xff\xfe", "ab", 2}, {"\xff", "\xfe", 0},   // both decode to U+FFFD
      {"\u00e9t\u00e9", "ete", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(internal::Levenshtein(c.a, c.b), c.want);
  }
}

}  // namespace
}  // namespace trovik::api
