// The text of an errno value as trovik's messages write it: the system's words, starting in
// lower case like every other message, unless the first word is an acronym.
//
//   throw Error("open " + path + ": " + ErrnoText(errno));  // "open x: no such file or directory"
#pragma once

#include <string>

namespace trovik {

// strerror's text with its first letter lowered when the second is not a capital too:
// "no such file or directory", "unknown error 99999", but "RFS specific error".
std::string ErrnoText(int err);

}  // namespace trovik
