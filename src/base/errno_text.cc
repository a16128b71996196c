/*
 * Puts strerror's text in message style by lowering its first capital, but only when the next
 * character is not a capital too.
 */
#include "base/errno_text.h"

#include <cstring>

namespace trovik {

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  const auto upper = [&](size_t i) { return i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; };
  if (upper(0) && !upper(1)) text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace trovik
