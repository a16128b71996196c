/*
 * Turns one ToolFamily row into up to seven tools, one per verb in kVerbs whose spec carries a
 * description. For each, CheckSpec refuses contradictions with std::logic_error while the server
 * builds its tools, Declare builds the parameters, and a Made record is bound into the handler.
 * Each call runs Handle, which reads the IDs and the verb's own arguments, runs the optional
 * before step, resolves a fresh client and calls the family's operation through CallAPI with the
 * failure prefix. The family is held once and shared by all its tools.
 */
#include "mcp/tool_family.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace trovik::mcp {
namespace {

enum class Verb { kList, kGet, kCreate, kUpdate, kDelete, kReorder, kAppearsIn };

// What the verbs differ in besides their handler.
struct VerbRow {
  Verb verb;
  // Which ToolSpec of the family this verb reads, e.g. &ToolFamily::remove for kDelete.
  ToolSpec ToolFamily::*spec;
  const char* name_prefix;    // tool name: prefix + noun + suffix
  const char* name_suffix;
  const char* failure_verb;   // failure prefix: verb + " " + noun + suffix
  const char* failure_suffix;
  bool plural;                // the plural noun in the name and the failure
  bool item;                  // the item's ID follows the parents
};

// The order here is the order the tools are added. For names {"screen", "screens"}, list gives
// list_screens and "listing screens", and appears_in gives get_screen_appears_in and "getting
// screen appears_in".
constexpr VerbRow kVerbs[] = {
    {Verb::kList, &ToolFamily::list, "list_", "", "listing", "", true, false},
    {Verb::kGet, &ToolFamily::get, "get_", "", "getting", "", false, true},
    {Verb::kCreate, &ToolFamily::create, "create_", "", "creating", "", false, false},
    {Verb::kUpdate, &ToolFamily::update, "update_", "", "updating", "", false, true},
    {Verb::kDelete, &ToolFamily::remove, "delete_", "", "deleting", "", false, true},
    {Verb::kReorder, &ToolFamily::reorder, "reorder_", "", "reordering", "", true, false},
    {Verb::kAppearsIn, &ToolFamily::appears_in, "get_", "_appears_in", "getting", " appears_in",
     false, true},
};

// One made tool's fixed facts, shared by its handler calls.
struct Made {
  std::shared_ptr<const ToolFamily> family;
  SessionPtr session;
  Verb verb;
  // Points into the ToolFamily that family keeps alive, so it stays valid as long as the Made
  // does.
  const ToolSpec* spec;
  // The parents, then the item where the verb has one: shared by the family's tools.
  std::shared_ptr<const std::vector<IDParam>> id_params;
  std::string failure;             // "getting quiz answer"
};

// "quiz_answer" becomes "quiz answer"; used for the default failure nouns.
std::string Words(std::string name) {
  for (char& c : name) {
    if (c == '_') c = ' ';
  }
  return name;
}

[[noreturn]] void Refuse(const std::string& tool, const std::string& why) {
  throw std::logic_error("tool family row: " + tool + ": " + why);
}

// Each op is tested for being set; the closing return is reached only for a value outside the
// enum.
bool HasOp(const api::FamilyOps& ops, Verb verb) {
  switch (verb) {
    case Verb::kList: return static_cast<bool>(ops.list);
    case Verb::kGet: return static_cast<bool>(ops.get);
    case Verb::kCreate: return static_cast<bool>(ops.create);
    case Verb::kUpdate: return static_cast<bool>(ops.update);
    case Verb::kDelete: return static_cast<bool>(ops.remove);
    case Verb::kReorder: return static_cast<bool>(ops.reorder);
    case Verb::kAppearsIn: return static_cast<bool>(ops.appears_in);
  }
  return false;
}

// The contradictions a row can hold, found before anything is served.
void CheckSpec(const ToolFamily& family, const VerbRow& v, const std::string& tool) {
  const ToolSpec& spec = family.*v.spec;
  const bool writes = v.verb == Verb::kCreate || v.verb == Verb::kUpdate;
  if (!HasOp(family.ops, v.verb)) Refuse(tool, "described but its operation is missing");
  // Create and update must have a fields description and every other verb must not; e.g. a list
  // spec with fields is refused.
  if (writes == spec.fields.empty()) {
    Refuse(tool, writes ? "no description of fields" : "a fields description it cannot use");
  }
  if (!spec.language.empty()) {
    if (v.verb != Verb::kDelete) Refuse(tool, "a language description it cannot use");
    if (!family.ops.delete_takes_language) {
      Refuse(tool, "declares language but its delete operation takes none");
    }
  }
  // Reorder needs an ID array and a non-negative base that its description states, e.g. base 1
  // requires "1-based" in the text; other verbs must leave ids and entries empty and base below
  // zero.
  if (v.verb == Verb::kReorder) {
    if (spec.ids.name.empty() || spec.ids.description.empty()) Refuse(tool, "no ID array");
    if (spec.base < 0) Refuse(tool, "no base");
    if (spec.description.find(std::to_string(spec.base) + "-based") == std::string::npos) {
      Refuse(tool, "the description does not state the base " + std::to_string(spec.base));
    }
  } else if (!spec.ids.name.empty() || spec.base >= 0 || !spec.entries.empty()) {
    Refuse(tool, "an ID array it cannot use");
  }
}

std::vector<Param> Declare(const ToolFamily& family, const VerbRow& v,
                           const std::vector<IDParam>& ids, const std::string& tool) {
  const ToolSpec& spec = family.*v.spec;
  std::vector<Param> params;
  params.reserve(ids.size() + 2);  // the IDs and at most two more (paging)
  for (const IDParam& id : ids) params.push_back(IDDeclaration(id));
  switch (v.verb) {
    case Verb::kList:
      if (family.paged) {
        params.push_back(PageParam());
        params.push_back(PerPageParam());
      }
      break;
    case Verb::kCreate:
    case Verb::kUpdate:
      params.push_back(ObjectParam("fields", spec.fields).Required());
      break;
    case Verb::kDelete:
      if (!spec.language.empty()) params.push_back(StringParam("language", spec.language));
      break;
    case Verb::kReorder:
      params.push_back(ArrayParam(spec.ids.name, spec.ids.description).Required());
      break;
    case Verb::kGet:
    case Verb::kAppearsIn:
      break;
  }
  // describe replaces the description of a declared parameter by name, every match if several
  // share it; naming a parameter the tool lacks is refused.
  for (const IDParam& own : spec.describe) {
    bool found = false;
    for (Param& p : params) {
      if (p.name == own.name) {
        p.description = own.description;
        found = true;
      }
    }
    if (!found) Refuse(tool, "describes " + own.name + ", which it does not have");
  }
  // Checked last, so a description may come from the declaration or from describe.
  for (const Param& p : params) {
    if (p.description.empty()) Refuse(tool, "no description of " + p.name);
  }
  return params;
}

json::Value ListAnswerValue(const api::ListResult& list, const ToolFamily& family,
                            const std::string& tool) {
  // The family's list_key wins over the operation's key; the kItemsOnly answer puts ItemsOrNull of
  // the list under that key, e.g. {"badge_items": ...}.
  const std::string_view key = family.list_key.empty() ? list.key : family.list_key;
  if (key.empty()) throw std::logic_error(tool + ": the list operation carries no key");
  if (family.list_answer == ListAnswer::kWithMeta) return ListValue(key, list);
  json::Value out = json::Value::object();
  out[std::string(key)] = ItemsOrNull(list);
  return out;
}

// Arguments are read and the before step runs before any client exists, so a refusal while reading
// them or from the step ends the call before configuration is read or the API is called.
ToolResult Handle(const Made& made, const std::string& tool, const Arguments& args) {
  const ToolFamily& family = *made.family;
  const api::FamilyOps& ops = family.ops;
  ToolCall call{.args = args, .ids = RequireIDs(args, *made.id_params, family.id_check)};
  const api::IDs ids = call.ids;  // call.ids is const: the span stays valid

  // Only a row with a step of its own pays for a copy of the body it may change.
  const json::Value* body = nullptr;
  // Stays empty unless a before step exists; then body and call.fields both point at it, so the
  // step's changes are what the operation sends.
  json::Value changed;
  if (made.verb == Verb::kCreate || made.verb == Verb::kUpdate) {
    body = &RequireFields(args);
    if (made.spec->before) {
      changed = *body;
      body = &changed;
      call.fields = &changed;
    }
  }
  std::vector<std::string> id_array;
  if (made.verb == Verb::kReorder) id_array = IdArrayParam(args, made.spec->ids.name, made.spec->entries);
  std::string language;
  if (made.verb == Verb::kDelete && !made.spec->language.empty()) {
    language = OptionalText(args, "language");
  }
  api::Query query;
  // call.query is set for every list, paged or not, so a before step can add to the query; an
  // unpaged family leaves it empty.
  if (made.verb == Verb::kList) {
    if (family.paged) query = PageQuery(args);
    call.query = &query;
  }
  if (made.spec->before) made.spec->before(call);

  const api::Client client = ClientFor(*made.session);
  // Each operation runs through CallAPI with made.failure, e.g. "getting quiz answer".
  const auto run = [&](auto&& op) { return CallAPI(made.failure, op); };
  switch (made.verb) {
    case Verb::kList:
      return JSONResult(
          ListAnswerValue(run([&] { return ops.list(client, ids, query); }), family, tool));
    case Verb::kGet:
      return JSONResult(run([&] { return ops.get(client, ids); }));
    case Verb::kCreate:
      return JSONResult(run([&] { return ops.create(client, ids, *body); }));
    case Verb::kUpdate:
      return JSONResult(run([&] { return ops.update(client, ids, *body); }));
    case Verb::kDelete:
      // The result of delete and reorder is not used; the tool answers with OKResult.
      run([&] { ops.remove(client, ids, language); });
      return OKResult();
    case Verb::kReorder:
      run([&] { ops.reorder(client, ids, id_array); });
      return OKResult();
    case Verb::kAppearsIn:
      return JSONResult(run([&] { return ops.appears_in(client, ids); }));
  }
  throw std::logic_error(tool + ": unknown verb");
}

}  // namespace

void AddToolFamily(Server& server, const SessionPtr& session, ToolFamily family) {
  if (family.words.singular.empty()) family.words.singular = Words(family.names.singular);
  if (family.words.plural.empty()) family.words.plural = Words(family.names.plural);
  const auto shared = std::make_shared<const ToolFamily>(std::move(family));
  // The IDs the tools read, listed once for the whole family.
  const std::shared_ptr<const std::vector<IDParam>> parents(shared, &shared->parents);
  std::vector<IDParam> parents_and_item = shared->parents;
  parents_and_item.push_back(shared->item);
  const auto with_item = std::make_shared<const std::vector<IDParam>>(std::move(parents_and_item));

  for (const VerbRow& v : kVerbs) {
    const ToolSpec& spec = (*shared).*v.spec;
    // A verb whose description is empty makes no tool and is not checked.
    if (spec.description.empty()) continue;
    const Nouns& names = shared->names;
    const Nouns& words = shared->words;
    std::string name =
        v.name_prefix + (v.plural ? names.plural : names.singular) + v.name_suffix;
    CheckSpec(*shared, v, name);

    Made made{.family = shared, .session = session, .verb = v.verb, .spec = &spec};
    made.id_params = v.item ? with_item : parents;
    // A spec's own failure text wins over the derived one.
    made.failure = !spec.failure.empty()
                       ? spec.failure
                       : std::string(v.failure_verb) + " " +
                             (v.plural ? words.plural : words.singular) + v.failure_suffix;

    Tool tool{
        .name = name,
        .description = spec.description,
        .params = Declare(*shared, v, *made.id_params, name),
        .handler = [made = std::move(made), name](const Arguments& args) {
          return Handle(made, name, args);
        },
    };
    // adjust may change the finished tool, parameters included, after Declare's checks.
    if (spec.adjust) spec.adjust(tool);
    server.AddTool(std::move(tool));
  }
}

}  // namespace trovik::mcp
