/*
 * Joins a value list with the separator only between neighbours; an empty list gives an empty
 * string.
 */
#include "api/values.h"

namespace trovik::api {

std::string JoinValues(ValueList values, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += separator;
    out += values[i];
  }
  return out;
}

}  // namespace trovik::api
