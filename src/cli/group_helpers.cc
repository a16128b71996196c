#include "cli/group_helpers.h"

#include <utility>

#include "cli/helpers.h"

namespace trovik::cli {

using cmdline::Command;

std::optional<output::Meta> OutputMeta(const std::optional<api::PaginationMeta>& meta) {
  if (!meta) return std::nullopt;
  return output::Meta{
      .page = meta->Page, .pages = meta->Pages, .per_page = meta->PerPage, .count = meta->Count};
}

void PrintListResult(const RunState& run, const output::Columns& columns,
                     const api::ListResult& result) {
  run.Printer().PrintList(columns, result.items, OutputMeta(result.meta));
}

std::unique_ptr<Command> NewListCmd(RunState& run, Command::Spec spec, const ListQuery& query,
                                    output::Columns columns, ListOp op) {
  auto command = std::make_unique<Command>(std::move(spec));
  query.Declare(*command);
  command->SetRun([&run, query, columns = std::move(columns), op = std::move(op)](
                      Command& c, const Args& args) {
    PrintListResult(run, columns, op(run.Client(), args, query.Build(c)));
  });
  return command;
}

std::unique_ptr<Command> NewObjectCmd(RunState& run, Command::Spec spec, ObjectOp op) {
  auto command = std::make_unique<Command>(std::move(spec));
  command->SetRun([&run, op = std::move(op)](Command&, const Args& args) {
    run.Printer().PrintOne(op(run.Client(), args));
  });
  return command;
}

std::string DeleteLanguage(const RunState& run, const Command& command) {
  return command.Changed("lang") ? run.flags.lang : std::string();
}

std::unique_ptr<Command> NewDeleteWithLangCmd(RunState& run, Command::Spec spec,
                                              DeleteWithLangOp op) {
  auto command = std::make_unique<Command>(std::move(spec));
  command->SetRun([&run, op = std::move(op)](Command& c, const Args& args) {
    const std::string& id = args.at(0);
    const std::string language = DeleteLanguage(run, c);
    op(run.Client(), id, language);
    if (language.empty()) {
      PrintDeletion(run, id, nullptr, "Deleted.");
    } else {
      json::Value extra = json::Value::object();
      extra["language"] = language;
      PrintDeletion(run, id, extra, "Deleted %s translations.", language);
    }
  });
  return command;
}

std::unique_ptr<Command> NewRemoveCmd(RunState& run, Command::Spec spec, VoidOp op,
                                      std::string human_line) {
  auto command = std::make_unique<Command>(std::move(spec));
  command->SetRun([&run, op = std::move(op), human_line = std::move(human_line)](
                      Command&, const Args& args) {
    op(run.Client(), args);
    PrintDeletion(run, args.back(), nullptr, "%s", human_line);
  });
  return command;
}

std::unique_ptr<Command> NewReorderCmd(RunState& run, Command::Spec spec, ReorderOp op) {
  if (!spec.args) spec.args = cmdline::MinimumNArgs(2);
  auto command = std::make_unique<Command>(std::move(spec));
  command->SetRun([&run, op = std::move(op)](Command&, const Args& args) {
    const std::vector<std::string> ids(args.begin() + 1, args.end());
    op(run.Client(), args.at(0), ids);
    PrintReorder(run, ids);
  });
  return command;
}

}  // namespace trovik::cli
