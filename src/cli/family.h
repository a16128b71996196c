// A resource family's commands made from one row: list, get, delete (or remove), reorder and
// appears-in, at any depth and for each of the three ways a family names its parents. Its
// create and update are the row, its flag table (flag_table.h) and its own rules
// (NewFamilyCreateCmd, NewFamilyUpdateCmd); odd commands are written beside the row with the
// same parent handling (NewFamilyCmd). A new family is a row plus its own rules:
//
//   CommandPtr NewQuizAnswersCmd(RunState& run) {
//     const CommandFamily answers = {
//         .noun = "answer",
//         .parents = {{.name = "quiz-id"}, {.name = "question-id"}},  // outermost first
//         .item = "answer-id",
//         .ops = api::QuizAnswerOps(),  // api/families.h
//         .complete = CompleteQuizIDs,
//         .group = {.use = "answers", .short_help = "Manage a quiz question's answers"},
//         .list = {.spec = {.short_help = "List answers for a question"},
//                  .query = ListQuery().Paging().Search("Search query (matches answer_text)"),
//                  .columns = {"id", "position", "correct", "answer_text"}},
//         .get = {.short_help = "Get a single answer"},
//         .remove = {.spec = {.use = "remove", .short_help = "Remove an answer (or ...)"}},
//         .reorder = {.spec = {.short_help = "Reorder answers within a question"}},
//         .appears_in = {.short_help = "Show every place an answer is referenced"},
//     };
//     return NewFamilyGroup(run, answers, {.writes = Commands(
//         NewFamilyCreateCmd(run, answers, {.use = "add", .short_help = "Add an answer"},
//                            kAnswerFlags, {.resolve_language = true}),
//         NewFamilyUpdateCmd(run, answers, {.short_help = "Update an answer"}, kAnswerFlags,
//                            {.nothing = NoFieldsToUpdate("--correct")}))});
//   }                              // "add <quiz-id> <question-id>" ... "update ... <answer-id>"
//
//   // Another command of the family: the use line, argument count, completion and parent flags
//   // come from the row; the run gets the IDs (the parents, then the item for Scope::kItem).
//   CommandPtr NewPathsSplitCmd(RunState& run, const CommandFamily& paths) {
//     return NewFamilyCmd(paths, Scope::kItem, {.use = "split", ...},
//         [&run](Command& command, api::IDs ids, const Args&) {
//           const auto [map_id, path_id] = NamedIDs<2>(ids);   // named, not picked by position
//           ... api::SplitMapPath(run.Client(), map_id, path_id, node) ...
//         });
//   }
//
// Each command's texts are a cmdline::Command::Spec. Its use is the verb alone (the generator
// appends the positional ID placeholders: "get <quiz-id> <question-id> <answer-id>") or a whole
// use line (it has a space); the argument check and completion are filled in unless the texts
// set them; the run is always the generator's. A command's build runs when a command line first
// reaches the command: that is where a generated command is adjusted (SetRun, SetArgs, ...).
// A verb is made when the family has its operation (ops), except for NewFamilyGroup's parts.
//
// Parent forms (ParentForm), checked in this order before anything is sent:
//   kArgs           the parents are the leading arguments, outermost first.
//   kFlags          the parents are text flags, each refused when empty, outermost first:
//                   "--map-id is required" (or the parent's own `missing` text).
//   kFlagsOnItems   positional on list, create and reorder; flags on the item commands.
//   kExclusiveFlags two alternative parents that are not part of the path: list sends the one
//                   given as a query filter (both: "only one of --a or --b may be set"); create
//                   requires one (CheckExclusiveParents: the generated create checks it
//                   first; the create's flag table declares the two flags); the item commands
//                   take the item ID alone.
// IDs "", "." and ".." are refused before any request (a write's account read included). A
// family with parent flags, whose delete names them in its reply:
//
//   const CommandFamily features = {
//       .noun = "feature",
//       .parent_form = ParentForm::kFlags,
//       .parents = {{.name = "map-id", .help = "Map ID (required)"},
//                   {.name = "layer-id", .help = "Layer ID (required)"}},
//       ...
//       .remove = {.spec = {.short_help = "Delete a feature"}, .names_parents = true},
//   };  // delete <id> --map-id 7 --layer-id 9: {"deleted": true, "id": ..., "layer_id": "9", ...}
//
// Deletes: the language is the root --lang when given and not empty, and only for families
// whose delete takes one (ops.delete_takes_language). The human line is a wording with the
// placeholders {id}, {language} and each parent's name ("Removed section {id} from screen
// {screen-id}."); defaults: "Deleted." /
// "Deleted {language} translations." for "delete", "Removed." / "Removed {language}
// translations from <noun> {id}." for "remove". The machine modes print {"deleted": true,
// "id": ...} plus "language" when one was given, plus the parents ("screen_id": ...) when the
// row names them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "api/family.h"
#include "cli/body.h"
#include "cli/list_flags.h"
#include "cli/state.h"
#include "cmdline/command.h"
#include "json/json.h"
#include "output/printer.h"

namespace trovik::cli {

class FlagTable;

using Args = std::vector<std::string>;
using CommandPtr = std::unique_ptr<cmdline::Command>;

enum class ParentForm : uint8_t { kArgs, kFlags, kFlagsOnItems, kExclusiveFlags };

// One enclosing resource of a family.
struct Parent {
  // "quiz-id": the placeholder <quiz-id>, the flag --quiz-id, the deletion key "quiz_id".
  std::string name;
  std::string help;     // the flag's help (flag forms; a list filter's help for kExclusiveFlags)
  std::string missing;  // the message when the flag is empty; "" means "--<name> is required"
  cmdline::Completer complete;  // completes the flag's value (flag forms)
};

// Which IDs a command takes: the parents (list, create, reorder) or the parents and the item.
enum class Scope : uint8_t { kParents, kItem };

struct ListCommand {
  cmdline::Command::Spec spec;
  ListQuery query;          // the flags and query of the list (parent filters are added)
  output::Columns columns;  // empty: the table takes its columns from the items
};

struct DeleteCommand {
  cmdline::Command::Spec spec;  // use "delete" (the default) or "remove"
  std::string done;             // the human line without a language ("" = the default)
  std::string done_language;    // ... with one
  bool names_parents = false;   // the machine object also holds the parents' IDs
};

struct ReorderCommand {
  cmdline::Command::Spec spec;
  int min_ids = 1;  // IDs to order at the least (after the positional parents)
};

struct CommandFamily {
  std::string noun;        // "collection item": default texts of delete and appears-in
  std::string group_word;  // a top-level family's group name, for appears-in examples
  ParentForm parent_form = ParentForm::kArgs;
  std::vector<Parent> parents;  // outermost first
  std::string item = "id";      // the placeholder of the item's ID
  api::FamilyOps ops;
  cmdline::Completer complete;   // completes the positional IDs
  cmdline::Command::Spec group;  // the group command
  ListCommand list;
  cmdline::Command::Spec get;
  DeleteCommand remove;
  ReorderCommand reorder;
  cmdline::Command::Spec appears_in;  // no texts on a top-level family: NewAppearsInCmd's
};

// Which replies WithFixedReplies passes through its fix.
enum class FixedReplies : uint8_t {
  kReads,           // the objects list and get read
  kReadsAndWrites,  // ... and the objects create and update answer
};

// The operations with the objects they answer completed in place by fix, for a family whose
// replies the command line completes before printing them (a media item's source, a route's
// parent key, a project's languages):
//   .ops = WithFixedReplies(api::MapRouteOps(), FillRouteParent, FixedReplies::kReadsAndWrites)
api::FamilyOps WithFixedReplies(api::FamilyOps ops, void (*fix)(json::Value& object),
                                FixedReplies which);

// The commands a group adds besides the generated ones.
struct FamilyParts {
  std::vector<CommandPtr> writes;  // after get (create, update, ...)
  std::vector<CommandPtr> more;    // after delete and reorder (duplicate, urls, ...)
  std::vector<CommandPtr> groups;  // last (the sub-groups)
};

// A list of commands from the arguments (a braced list cannot hold move-only values).
template <class... C>
std::vector<CommandPtr> Commands(C... commands) {
  std::vector<CommandPtr> out;
  (out.push_back(std::move(commands)), ...);
  return out;
}

// A command made by `make` only when a command line first reaches it (running it, its help,
// completing below it); until then help and completion show it from `listed` (use, aliases,
// short text), which must match what make returns. Big sub-groups are added this way so that a
// run pays only for the groups it walks through.
//   parts.groups.push_back(LazyCommand({.use = "sections", .short_help = "Manage story sections"},
//                                      run, NewSectionsCmd));
CommandPtr LazyCommand(cmdline::Command::Spec listed, std::function<CommandPtr()> make);
// The same for a group constructor that takes the run.
CommandPtr LazyCommand(cmdline::Command::Spec listed, RunState& run, CommandPtr (*make)(RunState&));

// The group of the row with its commands: list, get, parts.writes, delete, reorder, parts.more,
// appears-in, parts.groups (each generated one that the family has).
CommandPtr NewFamilyGroup(RunState& run, const CommandFamily& family, FamilyParts parts = {});

// The generated commands one by one.
CommandPtr NewFamilyListCmd(RunState& run, const CommandFamily& family);
CommandPtr NewFamilyGetCmd(RunState& run, const CommandFamily& family);
CommandPtr NewFamilyDeleteCmd(RunState& run, const CommandFamily& family);
CommandPtr NewFamilyReorderCmd(RunState& run, const CommandFamily& family);
CommandPtr NewFamilyAppearsInCmd(RunState& run, const CommandFamily& family);

// A command of the family in the given scope: the texts' use line, argument check, completion
// and parent flags as the row says; the run checks the parent flags, then calls fn with the IDs
// (outermost first, the item last for Scope::kItem) and the arguments after them.
using FamilyRun = std::function<void(cmdline::Command& command, api::IDs ids, const Args& rest)>;
CommandPtr NewFamilyCmd(const CommandFamily& family, Scope scope, cmdline::Command::Spec spec,
                        FamilyRun fn);

// A command of the family that calls op with the IDs and prints the object it returns (get,
// appears-in, duplicate, ...).
CommandPtr NewFamilyObjectCmd(RunState& run, const CommandFamily& family, Scope scope,
                              cmdline::Command::Spec spec, api::ObjectOp op);

// The finish of a write's rules (CreateRules, UpdateRules) that only checks the built body:
//   {.finish = BodyCheck(RequireDistinctEnds)}
using FinishRule = std::function<void(const cmdline::Command& command, json::Value& body)>;
inline FinishRule BodyCheck(void (*check)(const json::Value& body)) {
  return [check](const cmdline::Command&, json::Value& body) { check(body); };
}

// A create of the family from a flag table (create verb): declares the flags (after the
// command's own build, whose flags kDeclaredElsewhere rows may claim). The run checks, in this
// order and before anything is sent: the parent flags; for ParentForm::kExclusiveFlags, that
// one parent is given (CheckExclusiveParents, required); rules.not_empty; rules.not_blank;
// rules.before. It then asks for the content language (every run with rules.resolve_language,
// else only when the body files text under it), builds the body (FlagTable::AddCreateFields,
// then the given flags in rules.order), calls rules.finish, calls ops.create with the parents'
// IDs and prints what rules.then makes of the object it returns (the object itself without
// rules.then). The table must have static storage.
//
//   NewFamilyCreateCmd(run, maps, {.short_help = "Create a new map"}, kMapFlags,
//                      {.not_empty = {"name"}});        // "--name is required"
struct CreateRules {
  // Text flags refused when empty, first and in this order: "--<flag> is required". (A flag
  // that must be given at all, empty or not, is a row's must_be_set: flag_table.h.)
  std::vector<std::string_view> not_empty;
  // Text flags refused when empty or blank, next: "--<flag> must not be empty".
  std::vector<std::string_view> not_blank;
  // The other checks of the flags, before the content language is asked for.
  std::function<void(const cmdline::Command& command)> before;
  // Ask for the content language on every run, right after `before`, whatever the flags.
  bool resolve_language = false;
  // The order of the walk over the given flags.
  WalkOrder order = WalkOrder::kFlagName;
  // Completes the built body: keys several flags make, defaults that depend on another flag,
  // checks of the whole body (BodyCheck).
  FinishRule finish;
  // What the command prints, made from the created object (after a follow-up request, a note
  // on standard error, ...); parents are the IDs the create was sent with.
  std::function<json::Value(const cmdline::Command& command, api::IDs parents,
                            const json::Value& body, json::Value created)>
      then;
};
CommandPtr NewFamilyCreateCmd(RunState& run, const CommandFamily& family,
                              cmdline::Command::Spec spec, const FlagTable& flags,
                              CreateRules rules);

// An update of the family that sends the given flags of a flag table (update verb): declares
// them (after the command's own build, whose flags kDeclaredElsewhere rows may claim); the run
// calls rules.before, walks the given flags into the body (in rules.order), calls rules.finish,
// refuses a body without fields with rules.nothing, lays the stored settings blocks under it
// (rules.keep_stored_settings), then calls ops.update with the IDs and prints the object it
// returns. The table must have static storage. Translated fields are filed under the run's
// content language, asked for only when one is sent (or, with rules.resolve_language, on every
// run before the body is built).
//
//   NewFamilyUpdateCmd(run, pois, {.short_help = "Update a POI"}, kPoiFlags, {});
//   NewFamilyUpdateCmd(run, badges, {.short_help = "Update a badge"}, kBadgeFlags,
//                      {.nothing = NoFieldsToUpdate("--name")});
struct UpdateRules {
  // The message of an update that would send no field.
  std::string nothing = kNoFieldsToUpdate;
  // Checks of the flags before the body is built (ranges, flags that exclude each other).
  std::function<void(const cmdline::Command& command)> before;
  // Resolve the content language on every run, right after `before`, whatever the flags (for
  // groups whose writes always file under it; it may cost the account request).
  bool resolve_language = false;
  // The order of the walk over the given flags.
  WalkOrder order = WalkOrder::kFlagName;
  // Completes the walked body: keys several flags make, checks of the whole body (fields that
  // depend on each other: BodyCheck).
  FinishRule finish;
  // The platform replaces a settings block ("gps_settings", "beacon_settings") whole: a body
  // holding one is sent with the stored keys the user did not give, read once with ops.get
  // (MergeStoredSettingsBlocks).
  bool keep_stored_settings = false;
};
CommandPtr NewFamilyUpdateCmd(RunState& run, const CommandFamily& family,
                              cmdline::Command::Spec spec, const FlagTable& flags,
                              UpdateRules rules);

// The IDs of a run by name, for a call outside the family's operations; throws
// std::logic_error when the row gives another number of IDs:
//   const auto [map_id, path_id] = NamedIDs<2>(ids);
template <size_t N>
std::array<std::string_view, N> NamedIDs(api::IDs ids) {
  if (ids.size() != N) {
    throw std::logic_error("the command has " + std::to_string(ids.size()) + " IDs, not " +
                           std::to_string(N));
  }
  std::array<std::string_view, N> named;
  std::copy(ids.begin(), ids.end(), named.begin());
  return named;
}

// For ParentForm::kExclusiveFlags: the name of the one parent flag given non-empty ("" when none
// is and required is false). Throws "--<a> or --<b> is required" when none is and required,
// then "only one of --<a> or --<b> may be set" when both are.
std::string CheckExclusiveParents(const CommandFamily& family, const cmdline::Command& command,
                                  bool required);

// The "appears-in <id>" command of a top-level family: exactly one argument, completed by
// completer (none: the layer's default), texts made from the noun and the group's name; prints
// the object the operation returns.
//   NewAppearsInCmd(run, "collection", "collections", api::CollectionAppearsIn,
//                   CompleteCollectionIDs)
using AppearsInFunc = std::function<json::Value(const api::Client& client, std::string_view id)>;
CommandPtr NewAppearsInCmd(RunState& run, std::string_view noun, std::string_view group_word,
                           AppearsInFunc operation, cmdline::Completer completer = nullptr);

// The language of a delete with --lang: the root flag when given on this run, else "".
std::string DeleteLanguage(const RunState& run, const cmdline::Command& command);

}  // namespace trovik::cli
