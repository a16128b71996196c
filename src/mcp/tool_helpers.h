// The conventions every tool family follows, written once.
//
// A handler checks its arguments in declaration order and stops at the first failure, then
// resolves a client and makes one API call, and answers one text content. Failures are thrown
// as trovik::Error; the server turns a thrown error into an error-flagged result holding its
// text, so a handler reads as a straight line:
//
//   .handler = [session](const Arguments& args) {
//     const std::string id = RequireID(args, "id");           // "id is required"
//     const json::Value& fields = RequireFields(args);         // "fields is required and ..."
//     return JSONResult(WithClient(*session, "updating project", [&](const api::Client& c) {
//       return api::UpdateProject(c, id, fields);              // "updating project: <cause>"
//     }));
//   }
//
// Nothing is sent before every check has passed, because the client is only made by
// WithClient. The lenient integer and boolean readers are Arguments::IntegerOr and
// Arguments::BooleanOr (arguments.h).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "base/error.h"
#include "json/json.h"
#include "mcp/protocol/arguments.h"
#include "mcp/protocol/server.h"
#include "mcp/session.h"

namespace trovik::mcp {

// ---- Results ----

// One unflagged text content holding the compact JSON of value (generic objects sorted by key,
// records in their declared order, HTML escaping on). A value that cannot be written (NaN, an
// infinity) gives the error-flagged "serializing result: <cause>".
ToolResult JSONResult(const json::Value& value);

// The fixed answer of deletes and reorders, whatever the API replied: {"ok":true}.
ToolResult OKResult();

// The items of a list reply, or null when the reply carried no list.
json::Value ItemsOrNull(const api::ListResult& list);

// The value of a list tool or list resource: {list_key: the items or null, "meta": the paging
// record or null}.
json::Value ListValue(std::string_view list_key, const api::ListResult& list);

// ---- Queries ----

// "page" and "per_page" in decimal, each only when above 0; empty (no query at all) when
// neither is.
api::Query PaginationQuery(int64_t page, int64_t per_page);

// Sets key to value when value is not empty; an empty value leaves the query as it was.
void SetQuery(api::Query& query, std::string_view key, std::string_view value);

// PaginationQuery of the call's "page" and "per_page", read leniently (2, 2.9 and "2" are 2;
// anything else is 0).
api::Query PageQuery(const Arguments& args);

// ---- Argument checks (each throws trovik::Error with the text the assistant sees) ----

// An ID parameter of a tool: a required JSON text.
struct IDParam {
  std::string name;
  std::string description;
};

// How a tool answers a missing ID.
enum class IDCheck {
  kEach,      // the first missing one in declaration order: "quiz_id is required"
  kTogether,  // any missing one: one text naming them all, "badge_group_id, badge_id and id
              // are required" ("map_id is required" when there is one)
  kTogetherSerial,  // as kTogether, with a comma before the "and" of three or more names:
                    // "map_id, layer_id, and id are required"
};

// A required ID: a JSON text of at least one character, neither trimmed nor checked further.
// Anything else fails "<name> is required".
std::string RequireID(const Arguments& args, std::string_view name);

// The IDs of params in their order, each as RequireID reads it; a missing one fails as check
// says.
std::vector<std::string> RequireIDs(const Arguments& args, const std::vector<IDParam>& params,
                                    IDCheck check = IDCheck::kEach);

// The "fields" argument, which must be a JSON object (an empty one passes); anything else, null
// and absence included, fails "fields is required and must be an object". The object is handed
// to the API as the request body exactly as received.
const json::Value& RequireFields(const Arguments& args);

// The argument `name` as a non-empty JSON array of IDs, as texts in array order: a text is
// taken unchanged (the empty text too), a number is truncated toward zero and written in
// decimal (3.9 gives "3"). Fails "<name> is required and must be a non-empty array", or
// "<entries> entries must be strings or numbers, got <kind>" at the first other entry (kind
// "<nil>" for null, "bool", "object", "array"; entries is the name unless given). Repeated IDs
// stay; the API call refuses them.
std::vector<std::string> IdArrayParam(const Arguments& args, std::string_view name,
                                      std::string_view entries = {});

// An optional text: the JSON text unchanged, anything else the empty text.
std::string OptionalText(const Arguments& args, std::string_view name);

// ---- Declarations ----

// The required string parameter of an ID.
Param IDDeclaration(const IDParam& id);

// The optional paging parameters every list tool declares last, in this order.
Param PageParam();     // "page": "Page number (1-based, default: 1)"
Param PerPageParam();  // "per_page": "Items per page (default: 30, max: 1000)"

// The members of the geofence blocks, for the `fields` descriptions of the tools that take
// them: "gps_settings (radius, angle, ..., geofence_content), beacon_settings (uuid, major,
// minor, distance [near / immediate / far / distance], meters, geofence_content)".
std::string GeofenceSettingsFields();

// A GPS block for the examples of those create descriptions:
// "gps_settings": {"radius": 25, "geofence_lat": 40.71, "geofence_lng": -74.0}
inline constexpr std::string_view kGPSSettingsExample =
    R"("gps_settings": {"radius": 25, "geofence_lat": 40.71, "geofence_lng": -74.0})";

// The update description of a resource with geofence blocks, whose blocks the server merges
// key by key: "Update a TROVIK <what>. Pass any subset of <keys>, and nested gps_settings /
// beacon_settings. Top-level keys and nested ... sub-fields are both merged into the stored
// record — ...".
std::string GeofenceUpdateDescription(std::string_view what, std::string_view keys);

// The texts of a delete tool that can drop one locale's translations instead of the whole item:
//   DeleteWithLanguageDescription("quiz by ID", "quiz") == "Delete a TROVIK quiz by ID. Pass
//     `language` to drop only that locale's translations instead of the whole quiz."
//   LanguageDescription() == "Optional locale (e.g. 'fr') — drops only that translation."
//   LanguageDescription("quiz") == "Optional locale (e.g. 'fr') — drops only that translation;
//     the quiz itself stays."
std::string DeleteWithLanguageDescription(std::string_view what, std::string_view whole);
std::string LanguageDescription(std::string_view stays = {});

// ---- The API call ----

// A fresh client for one call or read: ResolveClient with the session, its failure prefixed
// "resolving client: ".
// Make it during the call, so it holds the account as it stands then. Its requests stop once
// the call is cancelled because they are made on the worker's thread, whose cancel check is the
// call's (CancelScope); a request made on a thread of the handler's own belongs to no call
// and would go on.
api::Client ClientFor(const Session& session);

// Runs op() and returns what it returns; a failure is thrown again as "<what>: <cause>"
// ("getting project: API error 404: not found").
template <class Op>
auto CallAPI(std::string_view what, Op&& op) {
  try {
    return std::forward<Op>(op)();
  } catch (const Error& e) {
    throw Error(what, e);
  } catch (const std::exception& e) {
    throw Error(std::string(what) + ": " + e.what());
  }
}

// The usual one-call handler body: ClientFor(session), then CallAPI(what, op(client)).
template <class Op>
auto WithClient(const Session& session, std::string_view what, Op&& op) {
  const api::Client client = ClientFor(session);
  return CallAPI(what, [&] { return std::forward<Op>(op)(client); });
}

}  // namespace trovik::mcp
