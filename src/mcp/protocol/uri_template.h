// Matching of concrete resource URIs against URI templates such as "trovik://screens/{id}".
//
// Templates use the simple form of RFC 6570: literal text and {name} variables. A variable
// matches any run of characters up to the next "/" (an empty run too, so a reader can answer
// its own "ID is required" message instead of "resource not found"); percent-escapes in the
// matched text are decoded.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace trovik::mcp {

// The variables of `uri` when it matches `uri_template` as a whole, else std::nullopt.
std::optional<std::map<std::string, std::string>> MatchUriTemplate(std::string_view uri_template,
                                                                   std::string_view uri);

}  // namespace trovik::mcp
