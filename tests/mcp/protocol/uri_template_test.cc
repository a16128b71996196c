/*
 * Checks MatchUriTemplate against a table of template and URI pairs. Each result must equal the
 * expected optional map of variables, and std::nullopt means no match. The cases show that the
 * whole URI must be consumed and that a variable may be empty. Percent escapes decode inside a
 * value, so %2F becomes a slash, yet a literal slash still ends the segment. Malformed escapes
 * stay as written, a template with an unclosed brace matches nothing, and a fixed template needs
 * an exact match, trailing slash included.
 */
#include "mcp/protocol/uri_template.h"

#include <gtest/gtest.h>

namespace trovik::mcp {
namespace {

using Vars = std::map<std::string, std::string>;

TEST(UriTemplateTest, MatchesWholeUrisAndDecodesVariables) {
  struct Case {
    std::string uri_template;
    std::string uri;
    std::optional<Vars> want;
  } cases[] = {
      {"trovik://collections/{id}", "trovik://collections/42", Vars{{"id", "42"}}},
      {"trovik://collections/{id}", "trovik://collections/", Vars{{"id", ""}}},
      {"trovik://collections/{id}", "trovik://collections/a%20b%2Fc", Vars{{"id", "a b/c"}}},
      {"trovik://collections/{id}", "trovik://collections/100%", Vars{{"id", "100%"}}},
      {"trovik://collections/{id}", "trovik://collections/%zz", Vars{{"id", "%zz"}}},
      {"trovik://collections/{id}", "trovik://collections/42/items", std::nullopt},
      {"trovik://collections/{id}", "trovik://collections", std::nullopt},
      {"trovik://collections/{id}", "trovik://screens/42", std::nullopt},
      {"trovik://collections/{id}", "xtrovik://collections/42", std::nullopt},
      {"trovik://maps/{map}/layers/{layer}", "trovik://maps/1/layers/2",
       Vars{{"map", "1"}, {"layer", "2"}}},
      {"trovik://maps/{map}/layers/{layer}", "trovik://maps/1/layers", std::nullopt},
      {"files://{name}.json", "files://report.json", Vars{{"name", "report"}}},
      {"files://{name}.json", "files://report.txt", std::nullopt},
      {"trovik://projects", "trovik://projects", Vars{}},
      {"trovik://projects", "trovik://projects/", std::nullopt},
      {"trovik://broken/{id", "trovik://broken/1", std::nullopt},
  };
  // The streamed template and URI label a failing case, because EXPECT_EQ alone would only print
  // the two optionals.
  for (const Case& c : cases) {
    EXPECT_EQ(MatchUriTemplate(c.uri_template, c.uri), c.want)
        << c.uri_template << " against " << c.uri;
  }
}

}  // namespace
}  // namespace trovik::mcp
