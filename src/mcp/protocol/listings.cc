/*
 * Writes the answers of the three listings as compact JSON, and Listings keeps each answer once
 * written. The tool list is assembled directly as text, with keys placed in byte order by hand.
 * The resource and template lists go through Value trees and json::Compact. Each Listings accessor
 * passes its writer to Kept, which writes only when the slot is empty, under the mutex. A Changed
 * call empties the slot, so the next request writes it again.
 */
#include "mcp/protocol/listings.h"

#include <algorithm>
#include <utility>

#include "json/json.h"

namespace trovik::mcp {

namespace {

const char* TypeName(ParamType type) {
  switch (type) {
    case ParamType::kString: return "string";
    case ParamType::kNumber: return "number";
    case ParamType::kBoolean: return "boolean";
    case ParamType::kObject: return "object";
    case ParamType::kArray: return "array";
  }
  // Reached only for a value outside the enum; such a value is written as "string".
  return "string";
}

const char* BoolText(bool b) { return b ? "true" : "false"; }

// {"additionalProperties":true (objects),"description":...,"items":{"type":"string"} (arrays),
// "type":...}
void AppendParamSchema(std::string& out, const Param& p) {
  out += '{';
  // The keys are written in byte order by hand, and each optional member carries its own comma, so
  // no comma dangles.
  if (p.type == ParamType::kObject) out += R"("additionalProperties":true,)";
  out += R"("description":)";
  json::AppendString(out, p.description);
  if (p.type == ParamType::kArray) out += R"(,"items":{"type":"string"})";
  out += R"(,"type":")";
  out += TypeName(p.type);
  out += R"("})";
}

// {"annotations":{...},"description":... (when there is one),"inputSchema":{"properties":{...
// by name},"required":[... in declaration order],"type":"object"},"name":...}
void AppendToolJson(std::string& out, const Tool& tool) {
  const Annotations& a = tool.annotations;
  out += R"({"annotations":{"destructiveHint":)";
  out += BoolText(a.destructive);
  out += R"(,"idempotentHint":)";
  out += BoolText(a.idempotent);
  out += R"(,"openWorldHint":)";
  out += BoolText(a.open_world);
  out += R"(,"readOnlyHint":)";
  out += BoolText(a.read_only);
  out += '}';
  if (!tool.description.empty()) {
    out += R"(,"description":)";
    json::AppendString(out, tool.description);
  }

  // Properties are sorted through pointers, leaving tool.params in declaration order, which
  // "required" keeps. For example, params declared as b (required) then a give properties
  // {"a":…,"b":…} and "required":["b"].
  std::vector<const Param*> by_name;
  by_name.reserve(tool.params.size());
  for (const Param& p : tool.params) by_name.push_back(&p);
  std::sort(by_name.begin(), by_name.end(),
            [](const Param* x, const Param* y) { return x->name < y->name; });
  out += R"(,"inputSchema":{"properties":{)";
  for (size_t i = 0; i < by_name.size(); ++i) {
    if (i > 0) out += ',';
    json::AppendString(out, by_name[i]->name);
    out += ':';
    AppendParamSchema(out, *by_name[i]);
  }
  // With no required params, an empty array is still written.
  out += R"(},"required":[)";
  bool first = true;
  for (const Param& p : tool.params) {
    if (!p.required) continue;
    if (!first) out += ',';
    first = false;
    json::AppendString(out, p.name);
  }
  out += R"(],"type":"object"},"name":)";
  json::AppendString(out, tool.name);
  out += '}';
}

// The listing entry of a resource or a template: `key` is "uri" or "uriTemplate".
json::Value ResourceJson(const char* key, const std::string& uri, const std::string& name,
                         const std::string& description, const std::string& mime_type) {
  // An empty description or MIME type is left out; the name is written even when empty.
  json::Value out = {{key, uri}, {"name", name}};
  if (!description.empty()) out["description"] = description;
  if (!mime_type.empty()) out["mimeType"] = mime_type;
  return out;
}

}  // namespace

std::string ToolsListText(const std::map<std::string, Tool>& tools) {
  // Sized once, a little over (escapes aside): growing 100 KB by doubling copies it again and
  // again.
  size_t size = 16;
  for (const auto& [name, tool] : tools) {
    // Per tool, the estimate is fixed overhead plus its texts. Each param counts its name twice,
    // once for properties and once for required. For example, tool "echo" with no description and
    // one param "text" described in 10 bytes adds 200+4+48+8+10 = 270. When escapes exceed the
    // estimate, the string simply grows.
    size += 200 + name.size() + tool.description.size();
    for (const Param& p : tool.params) size += 48 + 2 * p.name.size() + p.description.size();
  }
  std::string out;
  out.reserve(size);
  out += R"({"tools":[)";
  bool first = true;
  for (const auto& [name, tool] : tools) {
    if (!first) out += ',';
    first = false;
    AppendToolJson(out, tool);
  }
  out += "]}";
  return out;
}

std::string ResourcesListText(const std::vector<Resource>& resources) {
  json::Value list = json::Value::array();
  for (const Resource& r : resources) {
    list.push_back(ResourceJson("uri", r.uri, r.name, r.description, r.mime_type));
  }
  return json::Compact({{"resources", std::move(list)}});
}

std::string TemplatesListText(const std::vector<ResourceTemplate>& templates) {
  json::Value list = json::Value::array();
  for (const ResourceTemplate& t : templates) {
    list.push_back(ResourceJson("uriTemplate", t.uri_template, t.name, t.description, t.mime_type));
  }
  return json::Compact({{"resourceTemplates", std::move(list)}});
}

const std::string& Listings::Tools(const std::map<std::string, Tool>& tools) const {
  // The returned reference points into tools_, so it is invalidated by the next ToolsChanged, even
  // though the lock is already released.
  return Kept(tools_, [&] { return ToolsListText(tools); });
}

const std::string& Listings::Resources(const std::vector<Resource>& resources) const {
  return Kept(resources_, [&] { return ResourcesListText(resources); });
}

const std::string& Listings::Templates(const std::vector<ResourceTemplate>& templates) const {
  return Kept(templates_, [&] { return TemplatesListText(templates); });
}

}  // namespace trovik::mcp
