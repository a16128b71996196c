#include "text/display_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/hex_digits.h"
#include "text/utf8.h"

namespace trovik::text {
namespace {

// Texts are looked through eight bytes at a time, byte k of the eight in bits 8k..8k+7 of a
// word.
constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of `word` that may start a character to look at: a byte below 0x20,
// DEL, or any byte of 0x80 and above (a character of several bytes, or a byte that is not
// valid UTF-8). A byte above a marked one may be marked too; no candidate is ever missed. Names
// are mostly ASCII without controls, so most words are passed over whole.
uint64_t Candidates(uint64_t word) {
  const uint64_t del = word ^ (0x7f * kOnes);
  return (((word - 0x20 * kOnes) & ~word) | ((del - kOnes) & ~del) | word) & kHighs;
}

// Whether a rune of several bytes (U+0080 and above) is written escaped: the C1 controls
// U+0080..U+009F (some terminals take U+009B as the start of a control sequence); the line and
// paragraph separators and the bidirectional embeddings and overrides U+2028..U+202E, and the
// isolates U+2066..U+2069, which visually reorder the rest of a line or row. The direction marks
// (U+200E, U+200F) and letters of right-to-left scripts are text and stay.
bool IsEscapedRune(char32_t rune) {
  return rune <= 0x9F || (rune >= 0x2028 && rune <= 0x202E) || (rune >= 0x2066 && rune <= 0x2069);
}

// The character at text[i], a candidate: its length when it is written escaped in `place`, else
// 0, with its length in *skip. A byte that is not part of valid UTF-8 (a stray continuation
// byte, a cut-off sequence, an overlong form, a surrogate, 0xF5..0xFF) is a character of its
// own, always escaped: a lone 0x9B is the 8-bit control sequence introducer.
size_t EscapedLength(std::string_view text, size_t i, TextPlace place, size_t* skip) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    *skip = 1;
    if (c == '\t') return place == TextPlace::kLine ? 0 : 1;
    if (c == '\n') return place == TextPlace::kTableCell ? 1 : 0;
    return c < 0x20 || c == 0x7f ? 1 : 0;
  }
  // Most letters of several bytes have a first byte that admits any continuation bytes (C3..DF;
  // E3..EC, EE, EF) and are never escaped: they are passed over without decoding, at half the
  // cost. DecodeRune rules on all the others.
  const size_t left = text.size() - i;
  const auto continues = [&](size_t k) {
    return k < left && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
  };
  if (c >= 0xC3 && c <= 0xDF && continues(1)) {
    *skip = 2;
    return 0;
  }
  if (((c >= 0xE3 && c <= 0xEC) || c == 0xEE || c == 0xEF) && continues(1) && continues(2)) {
    *skip = 3;
    return 0;
  }
  char32_t rune;
  *skip = DecodeRune(text, i, &rune);
  return *skip == 1 || IsEscapedRune(rune) ? *skip : 0;
}

// The eight bytes at `p`, byte k in bits 8k..8k+7.
uint64_t LoadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Whether EscapedLength has to look at a character starting with byte c.
bool IsCandidate(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte >= 0x7f;
}

// Where the first character to escape starts, its length in *length; text.size() when there
// is none.
size_t FindEscape(std::string_view text, TextPlace place, size_t* length) {
  const size_t size = text.size();
  // Where the next character starts: nothing before it is escaped.
  size_t next = 0;
  while (next < size) {
    // The first candidate from `next` on: word by word, the last word ending where the text
    // ends (overlapping the one before it: its bytes before `next` are masked), or byte by
    // byte in a text shorter than a word.
    size_t at = next;
    if (size >= 8) {
      const size_t start = std::min(next, size - 8);
      const uint64_t marked = Candidates(LoadWord(text.data() + start)) &
                              (~uint64_t{0} << 8 * (next - start));
      if (marked == 0) {
        next = start + 8;
        continue;
      }
      at = start + std::countr_zero(marked) / 8;
    } else {
      while (at < size && !IsCandidate(text[at])) ++at;
      if (at == size) return size;
    }
    // Character by character while candidates follow each other (a run of characters of
    // several bytes, say), then word by word again.
    do {
      size_t skip;
      if ((*length = EscapedLength(text, at, place, &skip)) != 0) return at;
      at += skip;
    } while (at < size && IsCandidate(text[at]));
    next = at;
  }
  return size;
}

// Appends the escape of one character that is written escaped, at once.
void AppendEscape(std::string& out, std::string_view character) {
  if (character.size() > 1) {
    char32_t rune;
    DecodeRune(character, 0, &rune);
    // Every escaped rune is below U+10000. A byte that is not valid UTF-8 comes alone and is
    // written below as \xNN.
    const char escape[] = {'\\', 'u', HexDigit(rune >> 12), HexDigit(rune >> 8),
                           HexDigit(rune >> 4), HexDigit(rune)};
    out.append(escape, sizeof escape);
    return;
  }
  const auto c = static_cast<unsigned char>(character[0]);
  const char named = c == '\r' ? 'r' : c == '\t' ? 't' : c == '\n' ? 'n' : '\0';
  if (named != '\0') {
    const char escape[] = {'\\', named};
    out.append(escape, sizeof escape);
  } else {
    const char escape[] = {'\\', 'x', HexDigit(c >> 4), HexDigit(c)};
    out.append(escape, sizeof escape);
  }
}

}  // namespace

void AppendDisplayText(std::string& out, std::string_view text, TextPlace place) {
  for (;;) {
    size_t length = 0;
    const size_t at = FindEscape(text, place, &length);
    out.append(text.substr(0, at));
    if (at == text.size()) return;
    AppendEscape(out, text.substr(at, length));
    text.remove_prefix(at + length);
  }
}

std::string DisplayText(std::string_view text, TextPlace place) {
  std::string out;
  AppendDisplayText(out, text, place);
  return out;
}

bool HasDisplayEscape(std::string_view text, TextPlace place) {
  size_t length = 0;
  return FindEscape(text, place, &length) != text.size();
}

}  // namespace trovik::text
