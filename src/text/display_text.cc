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

// The high bit of each byte of `word` that may start a character to escape: a byte below 0x20,
// DEL, or C2 or E2, the first bytes of the escaped runes of several bytes (C2 and E2 differ
// only in bit 0x20). A byte above a marked one may be marked too; no candidate is ever missed.
// Names rarely hold one, so most words are passed over whole.
uint64_t Candidates(uint64_t word) {
  const uint64_t del = word ^ (0x7f * kOnes);
  const uint64_t c2_e2 = (word | (0x20 * kOnes)) ^ (0xE2 * kOnes);
  return (((word - 0x20 * kOnes) & ~word) | ((del - kOnes) & ~del) |
          ((c2_e2 - kOnes) & ~c2_e2)) &
         kHighs;
}

// The length of the character at text[i] when it is written escaped in `place`, else 0. The
// escaped runes of several bytes: the C1 controls U+0080..U+009F (C2 80..C2 9F; some terminals
// take U+009B as the start of a control sequence); the line and paragraph separators and the
// bidirectional embeddings and overrides U+2028..U+202E (E2 80 A8..E2 80 AE), and the isolates
// U+2066..U+2069 (E2 81 A6..E2 81 A9), which visually reorder the rest of a line or row. The
// direction marks (U+200E, U+200F) and letters of right-to-left scripts are text and stay.
size_t EscapedLength(std::string_view text, size_t i, TextPlace place) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c >= 0x80) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (c == 0xC2) return i + 1 < text.size() && byte(1) >= 0x80 && byte(1) <= 0x9F ? 2 : 0;
    if (c != 0xE2 || i + 2 >= text.size()) return 0;
    return (byte(1) == 0x80 && byte(2) >= 0xA8 && byte(2) <= 0xAE) ||
                   (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9)
               ? 3
               : 0;
  }
  if (c == '\t') return place == TextPlace::kLine ? 0 : 1;
  if (c == '\n') return place == TextPlace::kTableCell ? 1 : 0;
  return c < 0x20 || c == 0x7f ? 1 : 0;
}

// The eight bytes at `p`, byte k in bits 8k..8k+7.
uint64_t LoadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Where the first character to escape starts, its length in *length; text.size() when there
// is none.
size_t FindEscape(std::string_view text, TextPlace place, size_t* length) {
  const size_t size = text.size();
  if (size < 8) {
    for (size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if ((c < 0x20 || c == 0x7f || (c | 0x20) == 0xE2) &&
          (*length = EscapedLength(text, i, place)) != 0) {
        return i;
      }
    }
    return size;
  }
  // Word by word; the last word ends where the text ends, overlapping the one before it, whose
  // bytes hold nothing to escape (else the scan would have stopped there).
  for (size_t i = 0;; i += 8) {
    const size_t start = std::min(i, size - 8);
    // A rune that starts in this word may end in the next: EscapedLength reads on.
    for (uint64_t marked = Candidates(LoadWord(text.data() + start)); marked != 0;
         marked &= marked - 1) {
      const size_t at = start + std::countr_zero(marked) / 8;
      if ((*length = EscapedLength(text, at, place)) != 0) return at;
    }
    if (start + 8 == size) return size;
  }
}

// Appends the escape of one character that is written escaped, at once.
void AppendEscape(std::string& out, std::string_view character) {
  if (character.size() > 1) {
    char32_t rune;
    DecodeRune(character, 0, &rune);
    // Every escaped rune is below U+10000.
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

bool HasDisplayEscape(std::string_view text, TextPlace place) {
  size_t length = 0;
  return FindEscape(text, place, &length) != text.size();
}

}  // namespace trovik::text
