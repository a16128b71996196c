/*
 * Builds a run's state over the process streams or caller-given ones, and gives command bodies
 * checked access to the printer and client, the write language and warnings. The getters throw
 * rather than dereference an empty optional, so a command reached without the pre-run hook fails
 * with an error.
 */
#include "cli/state.h"

#include <utility>

#include "cli/args.h"
#include "text/display_text.h"

namespace trovik::cli {

RunState::RunState()
    : read_at_path(ReadAtPathSource),
      out_(&StdOut()),
      err_(&StdErr()),
      env_(config::ProcessEnv()) {}

// own_out_ and own_err_ are declared before out_ and err_, so they are built first and the
// pointers taken from them are valid.
RunState::RunState(std::ostream& out, std::ostream& err, config::Env env)
    : read_at_path(ReadAtPathSource),
      own_out_(std::in_place, out),
      own_err_(std::in_place, err),
      out_(&*own_out_),
      err_(&*own_err_),
      env_(std::move(env)) {}

const output::Printer& RunState::Printer() const {
  if (!printer) throw Error("internal error: the command ran without a printer");
  return *printer;
}

const api::Client& RunState::Client() const {
  if (!client) throw Error("internal error: the command ran without an API client");
  return *client;
}

std::string RunState::ContentLanguage() const {
  if (!flags.lang.empty()) return flags.lang;
  if (client) return client->DefaultContentLanguage();
  return "en";
}

void RunState::Warn(std::string_view text) const {
  err_->Write("warning: " + text::DisplayText(text) + "\n");
  err_->Flush();
}

ReportedFailure ErrConfigValidationFailed() { return ReportedFailure("config validation failed"); }

ReportedFailure ErrDoctorChecksFailed() { return ReportedFailure("doctor checks failed"); }

}  // namespace trovik::cli
