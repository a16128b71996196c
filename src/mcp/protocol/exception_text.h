// The text of the exception being handled, whatever was thrown: handlers and registrations may
// throw anything, and what they threw is answered to the client as text.
//
//   try {
//     result = tool.handler(args, call);
//   } catch (...) {
//     result = ErrorResult(CurrentExceptionText("tool " + tool.name + " failed"));
//   }
//
// Call it only inside a catch block. Nothing here fails: an exception that is not a
// std::exception gives `fallback`.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace trovik::mcp {

// what() of the std::exception being handled, else `fallback`.
inline std::string CurrentExceptionText(std::string_view fallback) {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return std::string(fallback);
  }
}

}  // namespace trovik::mcp
