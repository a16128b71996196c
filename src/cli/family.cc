/*
 * Builds the standard commands of a resource family (list, get, create, update, delete, reorder,
 * appears-in) from a CommandFamily row and the API operations it carries, and puts them into the
 * family's group. Every command passes through NewPathCmd, which fills in the use line and
 * argument check, declares parent flags lazily, and at run time turns parent flags and leading
 * arguments into an ID path (parents outermost, then the item) before calling the command's body.
 * Write commands build a JSON body from a FlagTable whose flags are declared after the command's
 * own build.
 */
#include "cli/family.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/error.h"
#include "cli/body.h"
#include "cli/confirm.h"
#include "cli/flag_table.h"
#include "cli/group_helpers.h"
#include "cli/helpers.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// What a command of the family needs at run time: its commands share one copy, made when the
// group is built, instead of each copying the whole row (texts, operations, queries).
struct FamilyPath {
  std::string noun;
  ParentForm parent_form = ParentForm::kArgs;
  std::vector<Parent> parents;
};
using PathPtr = std::shared_ptr<const FamilyPath>;

PathPtr PathOf(const CommandFamily& f) {
  // Each call makes a new copy; within one command, the build and run closures share it through
  // the pointer.
  return std::make_shared<const FamilyPath>(FamilyPath{f.noun, f.parent_form, f.parents});
}

// How many leading arguments name parents in this scope.
template <class F>
size_t PositionalParents(const F& f, Scope scope) {
  // Under kArgs, every parent is positional in both scopes. Under kFlagsOnItems, parents are
  // positional on parent-scope commands but flags on item commands. The flag forms take none. For
  // example, two kArgs parents make an item-scope get take three arguments.
  switch (f.parent_form) {
    case ParentForm::kArgs:
      return f.parents.size();
    case ParentForm::kFlagsOnItems:
      return scope == Scope::kParents ? f.parents.size() : 0;
    case ParentForm::kFlags:
    case ParentForm::kExclusiveFlags:
      return 0;
  }
  return 0;
}

// Whether the parents are flags in this scope.
template <class F>
bool ParentFlags(const F& f, Scope scope) {
  // kExclusiveFlags does not count here, so RunIDs never reads those flags into the ID path; list
  // declares them as query filters instead.
  return f.parent_form == ParentForm::kFlags ||
         (f.parent_form == ParentForm::kFlagsOnItems && scope == Scope::kItem);
}

// "get" -> "get <quiz-id> <question-id> <answer-id>"; a use with a space is kept as written.
std::string UseLine(const CommandFamily& f, Scope scope, std::string_view use, bool variadic) {
  // A use containing a space is treated as already complete, which keeps a second FillSpec pass
  // from appending the parents again.
  if (use.find(' ') != std::string_view::npos) return std::string(use);
  std::string line(use);
  for (size_t i = 0; i < PositionalParents(f, scope); ++i) line += " <" + f.parents[i].name + ">";
  // For example, verb "reorder", variadic, with one positional parent "quiz-id" and item
  // "question-id", gives "reorder <quiz-id> <question-id>...".
  if (scope == Scope::kItem || variadic) line += " <" + f.item + ">";
  if (variadic) line += "...";
  return line;
}

// The use line, argument check and completion of the command texts, where they leave them unset.
void FillSpec(const CommandFamily& f, Scope scope, std::string_view verb, bool variadic,
              int min_ids, Command::Spec& spec) {
  // An empty use falls back to the verb. NewPathCmd passes an empty verb because each of its
  // callers has already set a use.
  spec.use = UseLine(f, scope, spec.use.empty() ? verb : spec.use, variadic);
  const size_t positional = PositionalParents(f, scope);
  // For example, two positional parents in item scope give ids = 3 and so ExactArgs(3). A variadic
  // reorder with one positional parent and min_ids 1 gives MinimumNArgs(2). With no IDs and not
  // variadic, args stays unset.
  const int ids = static_cast<int>(positional) + (scope == Scope::kItem ? 1 : 0);
  if (!spec.args) {
    if (variadic) {
      spec.args = cmdline::MinimumNArgs(ids + min_ids);
    } else if (ids > 0) {
      spec.args = cmdline::ExactArgs(ids);
    }
  }
  // Completion is attached only when the command actually takes IDs.
  if (!spec.complete && (ids > 0 || variadic)) spec.complete = f.complete;
}

// Declares the parent flags of the scope, marked as handled outside any flag table.
void DeclareParentFlags(const FamilyPath& f, Scope scope, Command& command) {
  if (!ParentFlags(f, scope)) return;
  for (const Parent& p : f.parents) {
    // Declared with an empty default, so RunIDs can read an empty value as "not given".
    MarkHandled(command.Flags().String(p.name, nullptr, "", p.help));
    if (p.complete) command.RegisterFlagCompletion(p.name, p.complete);
  }
}

// The IDs of a run (parents outermost first, then the item) and the arguments after them.
// Throws the message of the first empty parent flag.
std::vector<std::string> RunIDs(const FamilyPath& f, Scope scope, const Command& command,
                                const Args& args, Args& rest) {
  std::vector<std::string> ids;
  if (ParentFlags(f, scope)) {
    for (const Parent& p : f.parents) {
      // The flag is dereferenced without a check, which relies on DeclareParentFlags having
      // declared it in this scope's build.
      const std::string& value = command.LookupFlag(p.name)->GetString();
      if (value.empty()) {
        // A parent's own missing-message takes precedence over the generic "--<name> is required".
        throw Error(p.missing.empty() ? "--" + p.name + " is required" : p.missing);
      }
      ids.push_back(value);
    }
  }
  size_t taken = PositionalParents(f, scope) + (scope == Scope::kItem ? 1 : 0);
  // Clamped so that a shorter argument list leaves rest empty instead of reading past the end.
  taken = std::min(taken, args.size());
  ids.insert(ids.end(), args.begin(), args.begin() + static_cast<long>(taken));
  rest.assign(args.begin() + static_cast<long>(taken), args.end());
  // Refused before the run's first request, the account read of a write included.
  for (const std::string& id : ids) api::CheckPathSegment(id);
  return ids;
}

// Adds `extra` (the flags or query of a command) to the command's lazy build, before the command's
// own build, so a command declares its flags only when a command line reaches it.
void BuildFirst(Command::Spec& spec, std::function<void(Command&)> extra) {
  // The extra step runs first, then the command's own build. When a build is wrapped twice, the
  // last wrapper runs first: a kFlags list declares parent flags, then its query, then its own
  // flags.
  spec.build = [extra = std::move(extra), own = std::move(spec.build)](Command& self) {
    extra(self);
    if (own) own(self);
  };
}

// Wording with {id}, {language} and the parents' names filled in.
std::string FillWording(std::string_view wording, const FamilyPath& f, api::IDs ids,
                        std::string_view language) {
  std::string out;
  size_t i = 0;
  // For example, "Removed {language} translations from quiz {id}." with ids {"7"} and language
  // "fr" gives "Removed fr translations from quiz 7.". An unknown name such as {x} is kept with
  // its braces, and a "{" with no later "}" stops the scan and leaves the rest unchanged.
  while (i < wording.size()) {
    const size_t open = wording.find('{', i);
    const size_t close = open == std::string_view::npos ? open : wording.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(wording, i, open - i);
    const std::string_view name = wording.substr(open + 1, close - open - 1);
    std::optional<std::string_view> value;
    if (name == "id") value = ids.back();
    if (name == "language") value = language;
    // A parent name matches only at indexes before the last ID, so the item's own ID is never
    // filled in as a parent.
    for (size_t p = 0; p < f.parents.size() && p + 1 < ids.size(); ++p) {
      if (name == f.parents[p].name) value = ids[p];
    }
    if (value) {
      out += *value;
    } else {
      out.append(wording, open, close - open + 1);
    }
    i = close + 1;
  }
  out.append(wording, i);
  return out;
}

// A std::logic_error rather than a user Error, because it is raised while building a command from
// a row that lacks the operation.
[[noreturn]] void NoOperation(const CommandFamily& f, const char* op) {
  throw std::logic_error("the " + f.noun + " family has no " + op + " operation");
}

CommandPtr NewPathCmd(const PathPtr& path, const CommandFamily& family, Scope scope,
                      Command::Spec spec, FamilyRun fn) {
  FillSpec(family, scope, "", false, 0, spec);
  if (ParentFlags(family, scope)) {
    // The path is captured so the parent flags are declared only when the command is built, using
    // the same copy the run closure reads.
    BuildFirst(spec, [path, scope](Command& self) { DeclareParentFlags(*path, scope, self); });
  }
  spec.run = [path, scope, fn = std::move(fn)](Command& command, const Args& args) {
    Args rest;
    // The body receives the ID path plus only the arguments left after the IDs; reorder uses these
    // remaining arguments as its list of IDs.
    const std::vector<std::string> ids = RunIDs(*path, scope, command, args, rest);
    fn(command, ids, rest);
  };
  return std::make_unique<Command>(std::move(spec));
}

std::string ExclusiveParents(const FamilyPath& f, const Command& command, bool required) {
  // Only two-parent families are accepted; any other count throws when the command runs.
  if (f.parents.size() != 2) {
    throw std::logic_error("exclusive parents of the " + f.noun + " family are not two");
  }
  const std::string& a = f.parents[0].name;
  const std::string& b = f.parents[1].name;
  const bool has_a = !command.LookupFlag(a)->GetString().empty();
  const bool has_b = !command.LookupFlag(b)->GetString().empty();
  // Returns the name of the single flag that is set, or "" only when neither is set and the parent
  // is not required.
  if (!has_a && !has_b) {
    if (!required) return "";
    throw Error(text::Sprintf("--%s or --%s is required", a, b));
  }
  if (has_a && has_b) throw Error(text::Sprintf("only one of --%s or --%s may be set", a, b));
  return has_a ? a : b;
}

// The table's flags declared on a write command after its own build, so that a row can claim a
// flag the command declares itself (one whose help is made at run time).
void DeclareAfterOwnBuild(Command::Spec& spec, const FlagTable& flags, WriteVerb verb) {
  // The table is captured by reference, so the FlagTable must outlive every command built with it.
  spec.build = [&flags, verb, own = std::move(spec.build)](Command& self) {
    if (own) own(self);
    flags.Declare(self, verb);
  };
}

// The content language of a write: asked for on every run when the family always files under
// it, else only when the body files text under it; "" otherwise.
std::string WriteLanguage(const RunState& run, const FlagTable& flags, const Command& command,
                          WriteVerb verb, bool always) {
  if (always || flags.UsesLanguage(command, verb)) return run.ContentLanguage();
  return "";
}

}  // namespace

// Wraps each operation that is present so that fix runs on every object it returns: each list item
// and the get reply, and unless the choice is kReads, the create and update replies as well.
// Missing operations stay missing, and remove, reorder and appears_in are never wrapped.
api::FamilyOps WithFixedReplies(api::FamilyOps ops, void (*fix)(json::Value& object),
                                FixedReplies which) {
  if (ops.list) {
    ops.list = [list = std::move(ops.list), fix](const api::Client& client, api::IDs ids,
                                                 const api::Query& query) {
      api::ListResult result = list(client, ids, query);
      // A list result without items is passed through unchanged.
      if (result.items) {
        for (json::Value& object : *result.items) fix(object);
      }
      return result;
    };
  }
  if (ops.get) {
    ops.get = [get = std::move(ops.get), fix](const api::Client& client, api::IDs ids) {
      json::Value object = get(client, ids);
      fix(object);
      return object;
    };
  }
  if (which == FixedReplies::kReads) return ops;
  for (api::WriteOp* write : {&ops.create, &ops.update}) {
    if (!*write) continue;
    *write = [op = std::move(*write), fix](const api::Client& client, api::IDs ids,
                                           const json::Value& body) {
      json::Value object = op(client, ids, body);
      fix(object);
      return object;
    };
  }
  return ops;
}

CommandPtr NewFamilyCmd(const CommandFamily& family, Scope scope, Command::Spec spec,
                        FamilyRun fn) {
  // Checked when the tree is built, because UseLine needs a verb to start from.
  if (spec.use.empty()) {
    throw std::logic_error("a command of the " + family.noun + " family needs a use");
  }
  return NewPathCmd(PathOf(family), family, scope, std::move(spec), std::move(fn));
}

CommandPtr NewFamilyObjectCmd(RunState& run, const CommandFamily& family, Scope scope,
                              Command::Spec spec, api::ObjectOp op) {
  return NewFamilyCmd(family, scope, std::move(spec),
                      [&run, op = std::move(op)](Command&, api::IDs ids, const Args&) {
                        run.Printer().PrintOne(op(run.Client(), ids));
                      });
}

CommandPtr NewFamilyCreateCmd(RunState& run, const CommandFamily& family, Command::Spec spec,
                              const FlagTable& flags, CreateRules rules) {
  // A missing operation fails when the command is built, not when it is run.
  if (!family.ops.create) NoOperation(family, "create");
  if (spec.use.empty()) spec.use = "create";
  DeclareAfterOwnBuild(spec, flags, WriteVerb::kCreate);
  const PathPtr path = PathOf(family);
  return NewPathCmd(
      path, family, Scope::kParents, std::move(spec),
      [&run, &flags, path, rules = std::move(rules), create = family.ops.create](
          Command& command, api::IDs parents, const Args&) {
        if (path->parent_form == ParentForm::kExclusiveFlags) {
          // Called only for its checks: exactly one of the two flags must be set. The returned
          // name is discarded.
          ExclusiveParents(*path, command, /*required=*/true);
        }
        const FlagValues f(command);
        // The not-empty and not-blank rules run before any hook or request.
        for (std::string_view flag : rules.not_empty) RequireNotEmpty(flag, f.Text(flag));
        for (std::string_view flag : rules.not_blank) RequireNotBlank(flag, f.Text(flag));
        if (rules.before) rules.before(command);
        // Resolved before the body is built, because the table files translated fields under this
        // language.
        const std::string language =
            WriteLanguage(run, flags, command, WriteVerb::kCreate, rules.resolve_language);
        json::Value body = json::Value::object();
        flags.AddCreateFields(command, language, body);
        // Create fields come first, then every given flag in the rule's order; finish sees the
        // full body and can still change it.
        flags.AddGiven(command, WriteVerb::kCreate, language, body, rules.order);
        if (rules.finish) rules.finish(command, body);
        json::Value created = create(run.Client(), parents, body);
        // The then hook may replace the reply, for example with a follow-up result, before it is
        // printed.
        if (rules.then) created = rules.then(command, parents, body, std::move(created));
        run.Printer().PrintOne(created);
      });
}

CommandPtr NewFamilyUpdateCmd(RunState& run, const CommandFamily& family, Command::Spec spec,
                              const FlagTable& flags, UpdateRules rules) {
  if (!family.ops.update) NoOperation(family, "update");
  // keeping stored settings reads the object first, so it needs a get operation as well.
  if (rules.keep_stored_settings && !family.ops.get) NoOperation(family, "get");
  if (spec.use.empty()) spec.use = "update";
  DeclareAfterOwnBuild(spec, flags, WriteVerb::kUpdate);
  return NewFamilyCmd(
      family, Scope::kItem, std::move(spec),
      [&run, &flags, rules = std::move(rules), update = family.ops.update, get = family.ops.get](
          Command& command, api::IDs ids, const Args&) {
        if (rules.before) rules.before(command);
        const std::string language =
            WriteLanguage(run, flags, command, WriteVerb::kUpdate, rules.resolve_language);
        json::Value body = json::Value::object();
        flags.AddGiven(command, WriteVerb::kUpdate, language, body, rules.order);
        if (rules.finish) rules.finish(command, body);
        // Checked after finish, so fields that finish adds count toward the requirement.
        RequireFields(body, rules.nothing);
        if (rules.keep_stored_settings) {
          // The stored object is passed as a callback rather than fetched up front.
          MergeStoredSettingsBlocks(body, [&] { return get(run.Client(), ids); });
        }
        run.Printer().PrintOne(update(run.Client(), ids, body));
      });
}

CommandPtr NewFamilyListCmd(RunState& run, const CommandFamily& family) {
  if (!family.ops.list) NoOperation(family, "list");
  ListQuery query;
  if (family.parent_form == ParentForm::kExclusiveFlags) {
    // Each exclusive parent becomes a list filter flag, declared ahead of the family's own query
    // flags.
    for (const Parent& p : family.parents) query.Filter(p.name, p.help);
  }
  query.Add(family.list.query);
  Command::Spec spec = family.list.spec;
  if (spec.use.empty()) spec.use = "list";
  BuildFirst(spec, [query](Command& self) { query.Declare(self); });
  std::optional<output::Columns> columns;
  // With no configured columns, PrintListResult receives nullopt rather than an empty set.
  if (!family.list.columns.empty()) columns = family.list.columns;
  const PathPtr path = PathOf(family);
  return NewPathCmd(
      path, family, Scope::kParents, std::move(spec),
      [&run, path, query, columns, list = family.ops.list](Command& command, api::IDs ids,
                                                           const Args&) {
        if (path->parent_form == ParentForm::kExclusiveFlags) {
          // Not required: a list with neither flag set is allowed, but setting both is an error.
          ExclusiveParents(*path, command, /*required=*/false);
        }
        PrintListResult(run, columns, list(run.Client(), ids, query.Build(command)));
      });
}

CommandPtr NewFamilyGetCmd(RunState& run, const CommandFamily& family) {
  if (!family.ops.get) NoOperation(family, "get");
  Command::Spec spec = family.get;
  if (spec.use.empty()) spec.use = "get";
  return NewFamilyObjectCmd(run, family, Scope::kItem, std::move(spec), family.ops.get);
}

CommandPtr NewFamilyDeleteCmd(RunState& run, const CommandFamily& family) {
  if (!family.ops.remove) NoOperation(family, "delete");
  Command::Spec spec = family.remove.spec;
  if (spec.use.empty()) spec.use = "delete";
  const bool removing = spec.use.starts_with("remove");
  std::string done = family.remove.done;
  // A use starting with "remove" switches to the remove wording. For example, "remove" gives
  // "Removed." and, with a language, "Removed {language} translations from <noun> {id}.".
  if (done.empty()) done = removing ? "Removed." : "Deleted.";
  std::string done_language = family.remove.done_language;
  if (done_language.empty()) {
    done_language = removing ? "Removed {language} translations from " + family.noun + " {id}."
                             : "Deleted {language} translations.";
  }
  const PathPtr path = PathOf(family);
  return NewPathCmd(
      path, family, Scope::kItem, std::move(spec),
      [&run, path, done, done_language, remove = family.ops.remove,
       takes_language = family.ops.delete_takes_language,
       names_parents = family.remove.names_parents](Command& command, api::IDs ids,
                                                    const Args&) {
        // A language is sent only when the family's delete takes one and --lang was explicitly
        // given.
        const std::string language = takes_language ? DeleteLanguage(run, command) : std::string();
        remove(run.Client(), ids, language);
        json::Value extra = json::Value::object();
        if (!language.empty()) extra["language"] = language;
        if (names_parents) {
          // For example, ids {"3","9"} with one parent and names_parents set add the parent ID "3"
          // to extra under FlagKey of the parent's name; the item ID is never included.
          for (size_t p = 0; p + 1 < ids.size() && p < path->parents.size(); ++p) {
            extra[FlagKey(path->parents[p].name)] = ids[p];
          }
        }
        const std::string line =
            FillWording(language.empty() ? done : done_language, *path, ids, language);
        PrintDeletion(run, ids.back(), extra, "%s", line);
      });
}

CommandPtr NewFamilyReorderCmd(RunState& run, const CommandFamily& family) {
  if (!family.ops.reorder) NoOperation(family, "reorder");
  Command::Spec spec = family.reorder.spec;
  FillSpec(family, Scope::kParents, "reorder", true, family.reorder.min_ids, spec);
  return NewFamilyCmd(
      family, Scope::kParents, std::move(spec),
      [&run, reorder = family.ops.reorder](Command&, api::IDs parents, const Args& ids) {
        reorder(run.Client(), parents, ids);
        PrintReorder(run, ids);
      });
}

CommandPtr NewFamilyAppearsInCmd(RunState& run, const CommandFamily& family) {
  if (!family.ops.appears_in) NoOperation(family, "appears-in");
  // A parentless family with no appears-in help of its own gets the generic command with built-in
  // examples, and its single ID is wrapped as a one-element ID path.
  if (family.appears_in.short_help.empty() && family.parents.empty()) {
    return NewAppearsInCmd(
        run, family.noun, family.group_word,
        [op = family.ops.appears_in](const api::Client& client, std::string_view id) {
          const std::string ids[] = {std::string(id)};
          return op(client, ids);
        },
        family.complete);
  }
  Command::Spec spec = family.appears_in;
  if (spec.use.empty()) spec.use = "appears-in";
  return NewFamilyObjectCmd(run, family, Scope::kItem, std::move(spec), family.ops.appears_in);
}

CommandPtr NewFamilyGroup(RunState& run, const CommandFamily& family, FamilyParts parts) {
  // Subcommands are added in this fixed order: list, get, writes, delete, reorder, more,
  // appears-in, then the nested groups.
  auto group = std::make_unique<Command>(family.group);
  const auto add_all = [&group](std::vector<CommandPtr>& commands) {
    for (CommandPtr& c : commands) group->AddCommand(std::move(c));
  };
  if (family.ops.list) group->AddCommand(NewFamilyListCmd(run, family));
  if (family.ops.get) group->AddCommand(NewFamilyGetCmd(run, family));
  add_all(parts.writes);
  if (family.ops.remove) group->AddCommand(NewFamilyDeleteCmd(run, family));
  if (family.ops.reorder) group->AddCommand(NewFamilyReorderCmd(run, family));
  add_all(parts.more);
  if (family.ops.appears_in) group->AddCommand(NewFamilyAppearsInCmd(run, family));
  add_all(parts.groups);
  return group;
}

CommandPtr LazyCommand(Command::Spec listed, std::function<CommandPtr()> make) {
  // make runs only when a command line reaches this command; TakeOver then swaps in the full
  // command built by make.
  listed.build = [make = std::move(make)](Command& self) { self.TakeOver(make()); };
  return std::make_unique<Command>(std::move(listed));
}

CommandPtr LazyCommand(Command::Spec listed, RunState& run, CommandPtr (*make)(RunState&)) {
  // run is captured by reference and must outlive the command.
  return LazyCommand(std::move(listed), [&run, make] { return make(run); });
}

std::string CheckExclusiveParents(const CommandFamily& family, const Command& command,
                                  bool required) {
  // Builds a temporary path from the row, so callers outside the family commands get the same
  // check and the same messages.
  return ExclusiveParents(FamilyPath{family.noun, family.parent_form, family.parents}, command,
                          required);
}

CommandPtr NewAppearsInCmd(RunState& run, std::string_view noun, std::string_view group_word,
                           AppearsInFunc operation, cmdline::Completer completer) {
  const std::string n(noun), g(group_word);
  // Takes exactly one ID and prints the object the operation returns for it.
  return std::make_unique<Command>(Command::Spec{
      .use = "appears-in <id>",
      .short_help = "Show every place this " + n + " is referenced",
      .example = "  # Show all collections, screens, app tabs, badges, etc. that reference this " +
                 n + "\n  trovik " + g +
                 " appears-in 42\n\n  # Pull just one slice (e.g. the linking collections)\n"
                 "  trovik " +
                 g +
                 " appears-in 42 --jq '.collections'\n\n  # Count how many screens reference it\n"
                 "  trovik " +
                 g + " appears-in 42 --jq '.screens | length'",
      .args = cmdline::ExactArgs(1),
      .run = [&run, operation = std::move(operation)](
                 Command&,
                 const Args& args) { run.Printer().PrintOne(operation(run.Client(), args[0])); },
      .complete = std::move(completer),
  });
}

std::string DeleteLanguage(const RunState& run, const Command& command) {
  // Only an explicit --lang counts; a lang value the user did not set still yields "", so the
  // whole object is deleted rather than one translation.
  return command.Changed("lang") ? run.flags.lang : std::string();
}

}  // namespace trovik::cli
