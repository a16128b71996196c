// A resource family's MCP tools, generated from one row.
//
// Most tool families are alike: list, get, create, update, delete, reorder and appears-in over
// one API family, each handler the same straight line (IDs, fields, ID array, language, client,
// paging, one call, one answer). A family describes itself once as a ToolFamily; AddToolFamily
// makes its tools, names and parameters included, from that description:
//
//   void RegisterQuizAnswerTools(Server& server, const SessionPtr& session) {
//     AddToolFamily(server, session, {
//         .ops = api::QuizAnswerOps(),                       // api/families.h
//         .names = {"quiz_answer", "quiz_answers"},        // list_quiz_answers, get_quiz_answer...
//         .parents = {{"quiz_id", "The parent quiz ID"},
//                     {"question_id", "The parent question ID"}},
//         .item = {"id", "The answer ID"},
//         .list = {.description = "List the answers for a TROVIK quiz question, in display order."},
//         .get = {.description = "Get a single TROVIK quiz answer by ID."},
//         .create = {.description = "Create an answer on ...", .fields = "Answer fields: ..."},
//         .update = {.description = "Update a TROVIK quiz answer. ...",
//                    .fields = "Answer fields to update"},
//         .remove = {.description = "Delete a TROVIK quiz answer. ...",
//                    .language = "Optional locale (e.g. 'fr') — drops only that translation."},
//         .reorder = {.description = "Reorder the answers ...; positions are 0-based (...).",
//                     .ids = {"answer_ids", "Array of answer IDs (strings or numbers) in the ..."},
//                     .base = 0},
//         .appears_in = {.description = "Show every place a quiz answer is referenced ..."},
//     });
//   }
//
// That registers seven tools. A tool whose description is empty is not made, so a family
// without reorder simply leaves .reorder out. Each tool's parameters, in declaration order:
//
//   list_<plural>               parents..., page, per_page (not when .paged is false)
//   get_<singular>              parents..., item
//   create_<singular>           parents..., fields
//   update_<singular>           parents..., item, fields
//   delete_<singular>           parents..., item, language (only when .remove.language is set)
//   reorder_<plural>            parents..., the ID array (.reorder.ids)
//   get_<singular>_appears_in   parents..., item
//
// Every handler runs these steps in order; the first failure is the tool's error result:
//   1. the tool's IDs, each a non-empty JSON text: "<name> is required" for the first missing one
//      (IDCheck::kEach), or one text naming them all (IDCheck::kTogether:
//      "project_id and id are required"; IDCheck::kTogetherSerial: "map_id, layer_id, and id
//      are required");
//   2. create and update: "fields is required and must be an object" (RequireFields);
//   3. reorder: the ID array (IdArrayParam); delete: `language`, a non-empty text or nothing;
//      list: the query from page and per_page (paged families only; reading them never fails);
//   4. the tool's `before` step, when it has one (odd rules: see below);
//   5. the client ("resolving client: ...");
//   6. the one operation of ops; a failure is "<verb> <noun>: <cause>" ("listing quiz answers:
//      ...", "getting quiz answer appears_in: ..."; the nouns are .words, or ToolSpec::failure
//      replaces the whole prefix);
//   7. the answer: list {"<key>": items or null, "meta": paging or null} (the key is the one
//      the list endpoint carries in ListResult::key, or the row's list_key where the answer
//      names the items otherwise; ListAnswer::kItemsOnly leaves out "meta");
//      get, create, update and appears-in the returned value ("null" for an empty reply);
//      delete and reorder {"ok":true}.
//
// Odd tools. A rule of one tool goes into its `before` step (a default key added to the body,
// a repoint pair, exclusive filters); a different schema into its `adjust` hook, run on the
// made Tool before it is added (a further parameter, another handler wrapped around the made
// one):
//
//   .update = {.description = "...", .fields = "Linked item fields to update",
//              .before = [](ToolCall& call) {
//                if (call.fields->contains("item_type") != call.fields->contains("item_id")) {
//                  throw Error("item_type and item_id must be set together ...");
//                }
//              }},
//   .list = {.description = "...",
//            .before = [](ToolCall& call) { SetQuery(*call.query, "tag", ...); },
//            .adjust = [](Tool& tool) { tool.params.push_back(StringParam("tag", "...")); }},
//
// A tool that shares nothing with the steps above is written by hand beside the row, with
// IDDeclaration, RequireIDs and the other helpers of tool_helpers.h.
//
// Rows that contradict themselves are programming errors, thrown as std::logic_error while the
// tools are registered (`trovik mcp serve` registers them on the first request that needs one
// and answers that request with the error, so every test that lists the tools shows it): a
// described tool without its operation, a create or update without a fields description, a
// delete with `language` whose operation ignores languages, a reorder without its ID array or
// base, or whose description does not say "<base>-based", a `describe` entry naming no
// parameter of its tool, and a text given to a tool that has no use for it (a fields
// description on a get, ...).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "api/endpoint.h"
#include "api/family.h"
#include "json/json.h"
#include "mcp/protocol/arguments.h"
#include "mcp/protocol/server.h"
#include "mcp/session.h"
#include "mcp/tool_helpers.h"

namespace trovik::mcp {

// A family's noun, once and many: {"quiz_question", "quiz_questions"}.
struct Nouns {
  std::string singular;
  std::string plural;
};

// How a list tool answers (step 7).
enum class ListAnswer {
  kWithMeta,   // {"<key>": items or null, "meta": paging or null}
  kItemsOnly,  // {"<key>": items or null}
};

// What a handler has read when the tool's `before` step runs. The step may refuse the call by
// throwing trovik::Error (its text is the answer), and may change the body or the query.
struct ToolCall {
  const Arguments& args;
  const std::vector<std::string> ids;  // the tool's IDs, outermost parent first, the item last
  json::Value* fields = nullptr;       // create and update: the body that will be sent
  api::Query* query = nullptr;         // list: the query that will be sent
};

using BeforeStep = std::function<void(ToolCall& call)>;
using ToolAdjust = std::function<void(Tool& tool)>;

// One generated tool. Only description is needed; the tool is made when it is not empty.
struct ToolSpec {
  std::string description;
  std::string fields = {};             // create and update: the description of `fields`
  std::string language = {};           // delete: the description of `language`; empty: none
  IDParam ids = {};                    // reorder: the ID array ("answer_ids", "Array of ...")
  int base = -1;                       // reorder: the first position the API gives (0 or 1)
  std::string entries = {};            // reorder: what the refusal of a bad entry calls the
                                       // array ("array entries must be ..."); default: its name
  std::vector<IDParam> describe = {};  // parameter descriptions of this tool that differ from
                                       // the row's ({"id", "The item ID"})
  std::string failure = {};            // the failure prefix, when not "<verb> <noun>"
  BeforeStep before = {};              // step 4
  ToolAdjust adjust = {};              // the made tool, before it is added
};

struct ToolFamily {
  api::FamilyOps ops;
  Nouns names;       // tool names: list_<plural>, get_<singular>, ...
  Nouns words = {};  // nouns of the failure texts; default: names with "_" as " " ("quiz
                     // questions"); {"map POI", "map POIs"} where they differ
  std::vector<IDParam> parents = {};  // outermost first, as the operations take them
  IDParam item = {"id", ""};          // the item's ID parameter (get, update, delete, appears-in)
  IDCheck id_check = IDCheck::kEach;
  bool paged = true;  // list declares page and per_page; otherwise it sends no query
  ListAnswer list_answer = ListAnswer::kWithMeta;
  std::string list_key = {};  // the key of the list answer; default: the reply's own list key

  ToolSpec list, get, create, update, remove, reorder, appears_in;
};

// Adds the family's tools to the server, each handler holding the session and one shared copy
// of the row. Throws std::logic_error for a row that contradicts itself (see above).
void AddToolFamily(Server& server, const SessionPtr& session, ToolFamily family);

}  // namespace trovik::mcp
