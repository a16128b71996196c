// The tool list as the SDK client sees it, checked against short shape tables, so that each
// family's test states the schemas of its own tools:
//
//   const auto tools = ToolsByName(Client());
//   ExpectToolShapes(tools, {
//       {"get_quiz", {"id:string*"}},                      // "name:type", "*" when required
//       {"list_quizzes", {"page:number", "per_page:number"}},
//   });
//   ExpectInOrder(Description(tools, "create_quiz"), {"Create", "name", "primary_language"});
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "json/json.h"
#include "mcp/sdk_harness.h"

namespace trovik::mcp::testing {

// One tool: its parameters in declaration order ("name:type", a trailing "*" for required ones).
struct ToolShape {
  std::string name;
  std::vector<std::string> params;
};

// The listed tools by name.
inline std::map<std::string, json::Value> ToolsByName(SdkClient& client) {
  std::map<std::string, json::Value> tools;
  const json::Value listed = client.Op("listTools");
  for (const json::Value& tool : listed["tools"]) {
    tools[tool["name"].get<std::string>()] = tool;
  }
  return tools;
}

inline std::string Description(const std::map<std::string, json::Value>& tools,
                               const std::string& tool) {
  const auto it = tools.find(tool);
  return it == tools.end() ? "" : it->second.value("description", "");
}

inline std::string ParamDescription(const std::map<std::string, json::Value>& tools,
                                    const std::string& tool, const std::string& param) {
  const auto it = tools.find(tool);
  if (it == tools.end()) return "";
  const json::Value& properties = it->second["inputSchema"]["properties"];
  return properties.contains(param) ? properties[param].value("description", "") : "";
}

// Each expected tool is listed with exactly these parameters, each with a description, the
// required ones named in "required" in declaration order, and the annotations every tool
// carries.
inline void ExpectToolShapes(const std::map<std::string, json::Value>& tools,
                             const std::vector<ToolShape>& expected) {
  for (const ToolShape& shape : expected) {
    SCOPED_TRACE(shape.name);
    const auto it = tools.find(shape.name);
    if (it == tools.end()) {
      ADD_FAILURE() << "not listed";
      continue;
    }
    const json::Value& tool = it->second;
    EXPECT_EQ(json::Compact(tool["annotations"]),
              R"({"destructiveHint":true,"idempotentHint":false,"openWorldHint":true,"readOnlyHint":false})");
    EXPECT_FALSE(tool.value("description", "").empty());
    const json::Value& schema = tool["inputSchema"];
    EXPECT_EQ(schema["type"], "object");
    json::Value required = json::Value::array();
    std::set<std::string> declared;
    for (const std::string& p : shape.params) {
      const size_t colon = p.find(':');
      const std::string name = p.substr(0, colon);
      std::string type = p.substr(colon + 1);
      if (type.back() == '*') {
        type.pop_back();
        required.push_back(name);
      }
      declared.insert(name);
      const json::Value& property = schema["properties"][name];
      json::Value want = {{"type", type}, {"description", property.value("description", "")}};
      // Shapes every mainstream host accepts: arrays declare their items, objects are free-form
      // without an empty property map.
      if (type == "array") want["items"] = {{"type", "string"}};
      if (type == "object") want["additionalProperties"] = true;
      EXPECT_EQ(property, want) << name;
      EXPECT_FALSE(property.value("description", "").empty()) << name;
    }
    EXPECT_EQ(schema["properties"].size(), declared.size());
    EXPECT_EQ(schema["required"], required);
  }
}

// Each word found in text after the one before it; fails at the first missing or out of order.
inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& words) {
  size_t at = 0;
  for (const std::string& w : words) {
    const size_t found = text.find(w, at);
    ASSERT_NE(found, std::string::npos) << "\"" << w << "\" missing or out of order in: " << text;
    at = found + w.size();
  }
}

}  // namespace trovik::mcp::testing
