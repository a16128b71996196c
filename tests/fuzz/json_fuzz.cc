// The reply reader and the JSON writer: any input either fails with a short, clean error or
// parses to a value whose written form (compact and indented alike) reads back to the same
// value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "check.h"
#include "json/json.h"

namespace {

using trovik::fuzz::Check;

// A parse error quotes at most an excerpt of the input, so its text stays this short whatever
// the input's size.
constexpr size_t kMaxErrorBytes = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trovik;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json::Value value;
  try {
    value = json::Parse(text);
  } catch (const Error& e) {
    Check(e.message().size() <= kMaxErrorBytes);
    return 0;
  }
  std::string compact, indented;
  try {
    compact = json::Compact(value);
    indented = json::Indented(value);
  } catch (const Error&) {
    return 0;  // NaN or an infinity (a number literal beyond the double range) is refused
  }
  // What is written reads back as the same value (-0 reads back as the integer 0, equal to
  // it), and writing that again changes nothing further.
  const json::Value back = json::Parse(compact);
  Check(back == value && json::Parse(indented) == value);
  const std::string again = json::Compact(back);
  Check(json::Compact(json::Parse(again)) == again);
  Check(json::Write(value, {.escape_html = false}).size() <= compact.size());
  return 0;
}
