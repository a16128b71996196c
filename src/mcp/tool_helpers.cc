/*
 * Implements the shared helpers that tool handlers call in a fixed order. RequireIDs,
 * RequireFields, IdArrayParam and OptionalText read arguments, and the first three refuse bad ones
 * by throwing trovik::Error, so the first failing check ends the handler. PageQuery and SetQuery
 * build the query, ClientFor makes the client, and JSONResult, OKResult and ListValue shape the
 * answer. None of these functions keeps state; each works only on what it is passed.
 */
#include "mcp/tool_helpers.h"

#include <optional>

#include "api/values.h"

namespace trovik::mcp {

ToolResult JSONResult(const json::Value& value) {
  // json::Compact throws on values it cannot write, such as NaN. The exception is turned into an
  // error-flagged result here instead of escaping the handler.
  try {
    return TextResult(json::Compact(value));
  } catch (const std::exception& e) {
    return ErrorResult(std::string("serializing result: ") + e.what());
  }
}

ToolResult OKResult() { return TextResult(R"({"ok":true})"); }

json::Value ItemsOrNull(const api::ListResult& list) {
  return list.items ? json::Value(*list.items) : json::Value();
}

// "meta" is always present in the answer, as null when the reply had no paging record. For
// example, no items and no meta gives {"<key>":null,"meta":null}.
json::Value ListValue(std::string_view list_key, const api::ListResult& list) {
  json::Value out = json::Value::object();
  out[std::string(list_key)] = ItemsOrNull(list);
  out["meta"] = list.meta ? list.meta->ToJSON() : json::Value();
  return out;
}

// Zero and negative values are left out so the API applies its own default. PaginationQuery(2, 0)
// gives only page=2.
api::Query PaginationQuery(int64_t page, int64_t per_page) {
  api::Query query;
  if (page > 0) query["page"] = std::to_string(page);
  if (per_page > 0) query["per_page"] = std::to_string(per_page);
  return query;
}

void SetQuery(api::Query& query, std::string_view key, std::string_view value) {
  if (!value.empty()) query[std::string(key)] = std::string(value);
}

// An absent or unreadable page or per_page reads as 0 and is dropped, so this never fails.
api::Query PageQuery(const Arguments& args) {
  return PaginationQuery(args.IntegerOr("page", 0), args.IntegerOr("per_page", 0));
}

std::string RequireID(const Arguments& args, std::string_view name) {
  std::optional<std::string> id = args.NonEmptyString(name);
  if (!id) throw Error(std::string(name) + " is required");
  return std::move(*id);
}

std::vector<std::string> RequireIDs(const Arguments& args, const std::vector<IDParam>& params,
                                    IDCheck check) {
  std::vector<std::string> ids;
  ids.reserve(params.size());
  // kEach throws at the first missing ID. The together modes keep going and only collect the IDs
  // they find.
  for (const IDParam& param : params) {
    std::optional<std::string> id = args.NonEmptyString(param.name);
    if (id) {
      ids.push_back(std::move(*id));
    } else if (check == IDCheck::kEach) {
      throw Error(param.name + " is required");
    }
  }
  // Fewer IDs than params means at least one is missing. The text then names every param, not just
  // the missing ones.
  if (ids.size() < params.size()) {
    // "a is required", "a and b are required", "a, b and c are required" (serial: "a, b, and c
    // are required").
    const bool serial = check == IDCheck::kTogetherSerial && params.size() > 2;
    std::string names;
    for (size_t i = 0; i < params.size(); ++i) {
      // Tracing three names with serial: i=1 gives ", " because 2<3, and i=2 gives ", and ".
      // Without serial, i=2 gives " and ". Two names never get the serial comma because serial
      // needs more than two.
      if (i > 0) names += i + 1 < params.size() ? ", " : serial ? ", and " : " and ";
      names += params[i].name;
    }
    throw Error(names + (params.size() == 1 ? " is required" : " are required"));
  }
  return ids;
}

const json::Value& RequireFields(const Arguments& args) {
  const json::Value* fields = args.Object("fields");
  if (fields == nullptr) throw Error("fields is required and must be an object");
  return *fields;
}

namespace {

// How an ID-array entry of the wrong kind is named in the refusal.
const char* KindName(const json::Value& v) {
  // Strings and numbers are accepted before this is called, so only the other kinds reach it.
  if (v.is_null()) return "<nil>";
  if (v.is_boolean()) return "bool";
  if (v.is_object()) return "object";
  if (v.is_array()) return "array";
  return "unknown";
}

}  // namespace

std::vector<std::string> IdArrayParam(const Arguments& args, std::string_view name,
                                      std::string_view entries) {
  const json::Value* array = args.Array(name);
  // An empty array gets the same refusal as a missing or non-array argument.
  if (array == nullptr || array->empty()) {
    throw Error(std::string(name) + " is required and must be a non-empty array");
  }
  std::vector<std::string> ids;
  ids.reserve(array->size());
  for (const json::Value& entry : *array) {
    if (entry.is_string()) {
      // A string entry is kept unchanged, including the empty string.
      ids.push_back(entry.get<std::string>());
    } else if (entry.is_number()) {
      // A number beyond 64 bits keeps its JSON form, which the reorder call then refuses as
      // not an integer instead of sending a wrapped-around ID.
      const std::optional<int64_t> n = json::TruncateToInt64(entry);
      ids.push_back(n ? std::to_string(*n) : json::Compact(entry));
    } else {
      throw Error(std::string(entries.empty() ? name : entries) +
                  " entries must be strings or numbers, got " +
                  KindName(entry));
    }
  }
  return ids;
}

api::Client ClientFor(const Session& session) {
  try {
    // Only trovik::Error gets the "resolving client" prefix; any other exception passes through as
    // it is.
    return ResolveClient(&session);
  } catch (const Error& e) {
    throw Error("resolving client", e);
  }
}

// An absent argument and an empty or non-text one all give "", so callers cannot tell them apart.
std::string OptionalText(const Arguments& args, std::string_view name) {
  return args.String(name).value_or("");
}

Param IDDeclaration(const IDParam& id) { return StringParam(id.name, id.description).Required(); }

Param PageParam() { return NumberParam("page", "Page number (1-based, default: 1)"); }

Param PerPageParam() {
  return NumberParam("per_page", "Items per page (default: 30, max: 1000)");
}

// The list of distance values is built from api::kBeaconDistances, so the description follows that
// table.
std::string GeofenceSettingsFields() {
  return "gps_settings (radius, angle, altitude_max, altitude_min, geofence_lat, geofence_lng, "
         "geofence_content), beacon_settings (uuid, major, minor, distance [" +
         api::JoinValues(api::kBeaconDistances, " / ") + "], meters, geofence_content)";
}

std::string GeofenceUpdateDescription(std::string_view what, std::string_view keys) {
  return "Update a TROVIK " + std::string(what) + ". Pass any subset of " + std::string(keys) +
         ", and nested gps_settings / beacon_settings. Top-level keys and nested gps_settings / "
         "beacon_settings sub-fields are both merged into the stored record — you can send just "
         "the sub-fields you want to change (e.g. radius alone) and the rest are preserved.";
}

std::string DeleteWithLanguageDescription(std::string_view what, std::string_view whole) {
  return "Delete a TROVIK " + std::string(what) +
         ". Pass `language` to drop only that locale's translations instead of the whole " +
         std::string(whole) + ".";
}

std::string LanguageDescription(std::string_view stays) {
  std::string text = "Optional locale (e.g. 'fr') — drops only that translation";
  // With stays empty, the "itself stays" clause is left out and only the final period is added.
  if (!stays.empty()) text += "; the " + std::string(stays) + " itself stays";
  return text + ".";
}

}  // namespace trovik::mcp
