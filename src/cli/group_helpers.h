// Makers of the commands every resource group has in the same shape: list, get (and the other
// "call one operation, print the object" commands), delete with --lang, remove, reorder.
//
// Each maker takes the command's Spec (use line, help texts, examples, argument check,
// completer) and fills in its run. Operations receive the run's client and the positional
// arguments; ArgsOp adapts an endpoint function taking one or two IDs:
//
//   group->AddCommand(NewListCmd(run,
//       {.use = "list", .short_help = "List collections", .example = ...},
//       ListQuery().Paging().Search().Sort().Filter("tags", kTagsHelp),
//       {"id", "name", "title"},
//       [](const api::Client& c, const Args&, const api::Query& q) {
//         return api::ListCollections(c, q);
//       }));
//   group->AddCommand(NewObjectCmd(run,
//       {.use = "get <id>", .short_help = "Get a collection", .args = cmdline::ExactArgs(1),
//        .complete = CompleteCollectionIDs},
//       ArgsOp(api::GetCollection)));
//   group->AddCommand(NewDeleteWithLangCmd(run, {...},
//       [](const api::Client& c, const std::string& id, const std::string& lang) {
//         api::DeleteCollection(c, id, api::LanguageQuery(lang));
//       }));
//   items->AddCommand(NewRemoveCmd(run, {...}, ArgsVoidOp(api::DeleteCollectionItem)));
//   items->AddCommand(NewReorderCmd(run, {...}, api::ReorderCollectionItems));
//
// The where-used "appears-in <id>" command of a group is NewAppearsInCmd (helpers.h); one taking
// more IDs is a NewObjectCmd.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "cli/list_flags.h"
#include "cli/state.h"
#include "cmdline/command.h"
#include "json/json.h"
#include "output/paging.h"
#include "output/printer.h"

namespace trovik::cli {

using Args = std::vector<std::string>;

// An operation on the run's client with the command's positional arguments.
using ObjectOp = std::function<json::Value(const api::Client& client, const Args& args)>;
using VoidOp = std::function<void(const api::Client& client, const Args& args)>;
using ListOp = std::function<api::ListResult(const api::Client& client, const Args& args,
                                             const api::Query& query)>;

// Adapts an endpoint function that takes the client and one or two ID texts (the first
// arguments, in order) to an ObjectOp or a VoidOp.
template <class F>
ObjectOp ArgsOp(F fn) {
  return [fn](const api::Client& client, const Args& args) -> json::Value {
    if constexpr (std::is_invocable_v<F, const api::Client&, std::string_view>) {
      return fn(client, args.at(0));
    } else {
      return fn(client, args.at(0), args.at(1));
    }
  };
}
template <class F>
VoidOp ArgsVoidOp(F fn) {
  return [fn](const api::Client& client, const Args& args) {
    if constexpr (std::is_invocable_v<F, const api::Client&, std::string_view>) {
      fn(client, args.at(0));
    } else {
      fn(client, args.at(0), args.at(1));
    }
  };
}

// The paging meta of a reply as the printer takes it (absent stays absent).
std::optional<output::Meta> OutputMeta(const std::optional<api::PaginationMeta>& meta);

// Prints a list reply as a table of columns (or in the machine modes) with its paging meta; an
// absent list of items prints as an empty one.
void PrintListResult(const RunState& run, const output::Columns& columns,
                     const api::ListResult& result);

// A list command: declares the query flags on it; the run builds the query from the given
// flags, calls op and prints the reply with PrintListResult.
std::unique_ptr<cmdline::Command> NewListCmd(RunState& run, cmdline::Command::Spec spec,
                                             const ListQuery& query, output::Columns columns,
                                             ListOp op);

// A command that calls op with its arguments and prints the object it returns, without paging
// data (get, duplicate, appears-in with several IDs).
std::unique_ptr<cmdline::Command> NewObjectCmd(RunState& run, cmdline::Command::Spec spec,
                                               ObjectOp op);

// A delete of one resource, whole or only one locale's translations: the language is the root
// --lang when given on this run and not empty. op gets the first argument and the language
// ("" for a whole delete). Prints "Deleted." or "Deleted <lang> translations."; in the machine
// modes {"deleted": true, "id": "<id>"} plus "language" when one was given.
using DeleteWithLangOp = std::function<void(const api::Client& client, const std::string& id,
                                            const std::string& language)>;
std::unique_ptr<cmdline::Command> NewDeleteWithLangCmd(RunState& run, cmdline::Command::Spec spec,
                                                       DeleteWithLangOp op);

// The language of a delete with --lang: the root flag when given on this run, else "".
std::string DeleteLanguage(const RunState& run, const cmdline::Command& command);

// A delete without --lang (remove an item of a parent): calls op with the arguments and prints
// the deletion of the LAST argument (the item's ID) with the human line (default "Removed.").
std::unique_ptr<cmdline::Command> NewRemoveCmd(RunState& run, cmdline::Command::Spec spec,
                                               VoidOp op, std::string human_line = "Removed.");

// A reorder "<parent-id> <id>...": at least two arguments unless spec sets its own check; op
// gets the parent ID and the IDs in the order typed; prints PrintReorder of those IDs.
using ReorderOp = std::function<void(const api::Client& client, std::string_view parent_id,
                                     const std::vector<std::string>& ids)>;
std::unique_ptr<cmdline::Command> NewReorderCmd(RunState& run, cmdline::Command::Spec spec,
                                                ReorderOp op);

}  // namespace trovik::cli
