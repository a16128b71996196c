/*
 * Holds the fixed table of language codes the API accepts, with their display names, and answers
 * lookups against it. The table is checked at compile time to be sorted by case-folded code with
 * no duplicates; IsSupportedLanguage depends on that order for a binary search. ValidateLanguage
 * accepts an empty or listed code and otherwise throws, adding a suggestion when SuggestLanguage
 * finds one. SuggestLanguage lower-cases the input's code points and scores each row: a shared
 * base before '-' beats an edit distance of up to 2, and table order breaks ties.
 */
#include "api/languages.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/error.h"
#include "text/ascii.h"
#include "text/format.h"
#include "text/utf8.h"

namespace trovik::api {
namespace {

// A new row goes in folded-code order; SortedAndUnique rejects the build otherwise. Names may
// repeat ("he" and "iw"), codes may not.
constexpr std::array<Language, 164> kLanguages = {{
    {"af", "Afrikaans"},
    {"ak", "Akan"},
    {"alq", "Algonquin"},
    {"am", "Amharic"},
    {"ar", "Arabic"},
    {"as", "Assamese"},
    {"ay", "Aymara"},
    {"az", "Azerbaijani"},
    {"be", "Belarusian"},
    {"bg", "Bulgarian"},
    {"bho", "Bhojpuri"},
    {"bm", "Bambara"},
    {"bn", "Bengali"},
    {"bs", "Bosnian"},
    {"buc", "Kibushi"},
    {"ca", "Catalan"},
    {"ceb", "Cebuano"},
    {"ckb", "Central Kurdish"},
    {"co", "Corsican"},
    {"cs", "Czech"},
    {"cy", "Welsh"},
    {"da", "Danish"},
    {"de", "German"},
    {"doi", "Dogri"},
    {"dv", "Maldivian"},
    {"ee", "Ewe"},
    {"el", "Greek"},
    {"en", "English (US)"},
    {"en-AU", "English (Australian)"},
    {"en-CA", "English (Canadian)"},
    {"en-GB", "English (United Kingdom)"},
    {"en-IN", "English (Indian)"},
    {"en-SG", "English (Singapore)"},
    {"eo", "Esperanto"},
    {"es", "Spanish"},
    {"es-419", "Spanish (Latin America)"},
    {"es-MX", "Spanish (Mexico)"},
    {"es-US", "Spanish (United States)"},
    {"et", "Estonian"},
    {"eu", "Basque"},
    {"fa", "Persian"},
    {"fi", "Finnish"},
    {"fil", "Filipino"},
    {"fj", "Fijian"},
    {"fo", "Faroese"},
    {"fr", "French"},
    {"fr-CA", "French (Canada)"},
    {"fy", "Western Frisian"},
    {"ga", "Irish"},
    {"gd", "Gaelic; Scottish Gaelic"},
    {"gl", "Galician"},
    {"gn", "Guarani"},
    {"gom", "Goan Konkani"},
    {"gu", "Gujarati"},
    {"ha", "Hausa"},
    {"haw", "Hawaiian"},
    {"he", "Hebrew"},
    {"hi", "Hindi"},
    {"hmn", "Hmong; Mong"},
    {"hr", "Croatian"},
    {"ht", "Haitian; Haitian Creole"},
    {"hu", "Hungarian"},
    {"hy", "Armenian"},
    {"id", "Indonesian"},
    {"ig", "Igbo"},
    {"ilo", "Iloko"},
    {"is", "Icelandic"},
    {"it", "Italian"},
    {"iu", "Inuktitut"},
    {"iw", "Hebrew"},
    {"ja", "Japanese"},
    {"jv", "Javanese"},
    {"jw", "Javanese"},
    {"ka", "Georgian"},
    {"kk", "Kazakh"},
    {"km", "Khmer"},
    {"kn", "Kannada"},
    {"ko", "Korean (South Korea)"},
    {"kri", "Krio"},
    {"ku", "Kurdish"},
    {"ky", "Kyrgyz"},
    {"la", "Latin"},
    {"lb", "Luxembourgish; Letzeburgesch"},
    {"lg", "Ganda"},
    {"lkt", "Lakota"},
    {"lld", "Ladin"},
    {"ln", "Lingala"},
    {"lo", "Lao"},
    {"lt", "Lithuanian"},
    {"lus", "Lushai"},
    {"lv", "Latvian"},
    {"mai", "Maithili"},
    {"mg", "Malagasy"},
    {"mi", "M\u0101ori"},
    {"mk", "Macedonian"},
    {"ml", "Malayalam"},
    {"mn", "Mongolian"},
    {"mni-Mtei", "Meitei"},
    {"mr", "Marathi"},
    {"ms", "Malay"},
    {"mt", "Maltese"},
    {"my", "Burmese"},
    {"ne", "Nepali"},
    {"nl", "Dutch"},
    {"no", "Norwegian"},
    {"nso", "Northern Sotho"},
    {"ny", "Chichewa; Chewa; Nyanja"},
    {"oji", "Ojibwa"},
    {"om", "Oromo"},
    {"or", "Oriya"},
    {"pa", "Panjabi; Punjabi"},
    {"pap", "Papiamentu"},
    {"pl", "Polish"},
    {"ps", "Pushto; Pashto"},
    {"pt", "Portuguese (Portugal)"},
    {"pt-BR", "Portuguese (Brazil)"},
    {"qu", "Quechua"},
    {"rm", "Romansh"},
    {"ro", "Romanian"},
    {"ru", "Russian"},
    {"rw", "Kinyarwanda"},
    {"sa", "Sanskrit"},
    {"sd", "Sindhi"},
    {"see", "Seneca"},
    {"si", "Sinhala"},
    {"sk", "Slovak"},
    {"sl", "Slovenian"},
    {"sm", "Samoan"},
    {"sn", "Shona"},
    {"so", "Somali"},
    {"sq", "Albanian"},
    {"sr", "Serbian"},
    {"st", "Sotho, Southern"},
    {"su", "Sundanese"},
    {"sv", "Swedish"},
    {"sw", "Swahili"},
    {"swb", "Shimaore"},
    {"ta", "Tamil"},
    {"te", "Telugu"},
    {"tg", "Tajik"},
    {"th", "Thai"},
    {"ti", "Tigrinya"},
    {"tk", "Turkmen"},
    {"tl", "Tagalog"},
    {"tn", "Tswana"},
    {"to", "Tongan"},
    {"tr", "Turkish"},
    {"ts", "Tsonga"},
    {"tt", "Tatar"},
    {"ug", "Uighur; Uyghur"},
    {"uk", "Ukrainian"},
    {"ur", "Urdu"},
    {"uz", "Uzbek"},
    {"vi", "Vietnamese"},
    {"xh", "Xhosa"},
    {"yi", "Yiddish"},
    {"yo", "Yoruba"},
    {"zh", "Chinese"},
    {"zh-CN", "Chinese (Simplified)"},
    {"zh-Hans", "Chinese (Simplified)"},
    {"zh-Hant", "Chinese (Traditional)"},
    {"zh-HK", "Chinese (Hong Kong)"},
    {"zh-TW", "Chinese (Traditional)"},
    {"zu", "Zulu"},
}};

// Case-insensitive (ASCII) three-way comparison; table codes are ASCII.
constexpr int CompareFolded(std::string_view a, std::string_view b) {
  // Compares up to the shorter length, and on a tie the shorter code sorts first, so "en" comes
  // before "en-AU".
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = text::AsciiLower(a[i]), y = text::AsciiLower(b[i]);
    // Lower-cased bytes compare unsigned, so "zh-Hant" sorts before "zh-HK" ('a' < 'k').
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The binary search in IsSupportedLanguage relies on this order, and the order is the one
// users see in listings and completions.
constexpr bool SortedAndUnique() {
  for (size_t i = 1; i < kLanguages.size(); ++i) {
    // ">= 0" also rejects codes equal after folding, so "zh-cn" next to "zh-CN" would fail the
    // build.
    if (CompareFolded(kLanguages[i - 1].code, kLanguages[i].code) >= 0) return false;
  }
  return true;
}
static_assert(SortedAndUnique(), "language table must be sorted by folded code, codes unique");

// The code points of a text; each byte that is not valid UTF-8 counts as one U+FFFD.
std::u32string DecodeUTF8(std::string_view s) {
  std::u32string out;
  // The byte count is an upper bound on the number of code points.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t rune;
    // DecodeRune reports how many bytes it used; the loop advances by that count and keeps every
    // rune, U+FFFD included.
    i += text::DecodeRune(s, i, &rune);
    out.push_back(rune);
  }
  return out;
}

// Lower-cases code points. Table codes are ASCII, so beside ASCII only the two mappings that
// land in ASCII (dotted capital I and the Kelvin sign) can change a comparison with a code or
// a distance to one; every other letter differs from every code letter in either case.
std::u32string LowerCodePoints(std::string_view s) {
  std::u32string cps = DecodeUTF8(s);
  for (char32_t& c : cps) {
    if (c >= U'A' && c <= U'Z') {
      c += 32;
    } else if (c == 0x0130) {
      c = U'i';
    } else if (c == 0x212A) {
      c = U'k';
    }
  }
  return cps;
}

std::u32string LowerASCII(std::string_view code) {
  std::u32string out;
  out.reserve(code.size());
  // Widened through unsigned char so each ASCII byte maps to the same code point.
  for (char c : code) out.push_back(static_cast<unsigned char>(text::AsciiLower(c)));
  return out;
}

// The part before the first "-", or the whole text.
std::u32string_view Base(std::u32string_view s) { return s.substr(0, s.find(U'-')); }

// Levenshtein distance over code points (insert, delete, substitute, each costing 1), keeping two
// rows of |b|+1 cells; "fre" against "fr" gives 1.
size_t Distance(std::u32string_view a, std::u32string_view b) {
  if (a == b) return 0;
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t substitution = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, substitution});
    }
    // After the swap, prev holds the row just filled, which is why the result is read from prev.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

}  // namespace

// A view of the static table, valid for the whole run, in folded-code order.
std::span<const Language> SupportedLanguages() { return kLanguages; }

bool IsSupportedLanguage(std::string_view code) {
  // Codes are unique with letter case ignored, so the folded search finds the one candidate.
  const auto it = std::lower_bound(
      kLanguages.begin(), kLanguages.end(), code,
      [](const Language& row, std::string_view c) { return CompareFolded(row.code, c) < 0; });
  // The final comparison is exact: "EN" lands on the "en" row but fails it, so only the table's
  // own casing is accepted.
  return it != kLanguages.end() && it->code == code;
}

void ValidateLanguage(std::string_view code) {
  // An empty code passes without a lookup.
  if (code.empty() || IsSupportedLanguage(code)) return;
  const std::string suggestion = internal::SuggestLanguage(code);
  if (!suggestion.empty()) {
    throw Error(text::Sprintf(
        "unsupported language %q. Did you mean %q? Run `trovik config languages` for the full "
        "list",
        code, suggestion));
  }
  throw Error(text::Sprintf(
      "unsupported language %q. Run `trovik config languages` for the full list", code));
}

std::unordered_set<std::string> LanguageCodeSet() {
  std::unordered_set<std::string> codes;
  codes.reserve(kLanguages.size());
  // Codes are unique, so the set holds one entry per row.
  for (const Language& row : kLanguages) codes.emplace(row.code);
  return codes;
}

namespace internal {

std::string SuggestLanguage(std::string_view input) {
  const std::u32string lowered = LowerCodePoints(input);
  const std::u32string_view base = Base(lowered);

  struct Scored {
    std::string_view code;
    size_t score;  // 0 for the same base, else distance + 1; lower is better
  };
  std::vector<Scored> candidates;
  for (const Language& row : kLanguages) {
    const std::u32string code = LowerASCII(row.code);
    // A match with case ignored returns at once with the table's casing: "EN" gives "en".
    if (code == lowered) return std::string(row.code);
    // A shared base scores 0: for "pt-PT", both "pt" and "pt-BR" score 0.
    if (Base(code) == base) {
      candidates.push_back({row.code, 0});
      continue;
    }
    // The distance is over whole texts. For "fre", "fr" scores 2 (distance 1) and "de", "fi" and
    // "fy" score 3, so "fr" is suggested.
    const size_t distance = Distance(lowered, code);
    if (distance <= 2) candidates.push_back({row.code, distance + 1});
  }
  if (candidates.empty()) return "";
  // The sort is stable, so equal scores keep table order; for "pt-PT" that picks "pt" over
  // "pt-BR".
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Scored& a, const Scored& b) { return a.score < b.score; });
  return std::string(candidates.front().code);
}

size_t Levenshtein(std::string_view a, std::string_view b) {
  // Texts that are byte-for-byte equal return 0 without decoding; otherwise both are compared as
  // code points.
  if (a == b) return 0;
  return Distance(DecodeUTF8(a), DecodeUTF8(b));
}

}  // namespace internal
}  // namespace trovik::api
