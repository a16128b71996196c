#include "mcp/protocol/uri_template.h"

#include <vector>

#include "text/hex.h"

namespace trovik::mcp {
namespace {

struct Part {
  bool variable;
  std::string_view text;  // literal text, or the variable's name
};

// Splits a template into literals and variables; std::nullopt for an unclosed "{".
std::optional<std::vector<Part>> Split(std::string_view t) {
  std::vector<Part> parts;
  while (!t.empty()) {
    const size_t open = t.find('{');
    if (open == std::string_view::npos) {
      parts.push_back({false, t});
      break;
    }
    if (open > 0) parts.push_back({false, t.substr(0, open)});
    const size_t close = t.find('}', open);
    if (close == std::string_view::npos) return std::nullopt;
    parts.push_back({true, t.substr(open + 1, close - open - 1)});
    t.remove_prefix(close + 1);
  }
  return parts;
}

}  // namespace

std::optional<std::map<std::string, std::string>> MatchUriTemplate(std::string_view uri_template,
                                                                   std::string_view uri) {
  const auto parts = Split(uri_template);
  if (!parts) return std::nullopt;
  std::map<std::string, std::string> variables;
  std::string_view rest = uri;
  for (size_t i = 0; i < parts->size(); ++i) {
    const Part& part = (*parts)[i];
    if (!part.variable) {
      if (rest.substr(0, part.text.size()) != part.text) return std::nullopt;
      rest.remove_prefix(part.text.size());
      continue;
    }
    // A variable never spans a "/". When a literal follows, the variable ends where that literal
    // first appears within the segment ("{id}.json" splits "42.json" into 42 and ".json").
    size_t end = rest.find('/');
    if (end == std::string_view::npos) end = rest.size();
    if (i + 1 < parts->size() && !(*parts)[i + 1].variable) {
      const size_t literal = rest.find((*parts)[i + 1].text);
      if (literal == std::string_view::npos || literal > end) return std::nullopt;
      end = literal;
    }
    variables[std::string(part.text)] = text::PercentDecode(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  if (!rest.empty()) return std::nullopt;
  return variables;
}

}  // namespace trovik::mcp
