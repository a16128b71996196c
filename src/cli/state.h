// The state of one command-line run: the root's global flags, the run's one Printer and one
// API Client, and the streams everything writes to.
//
// runCLI makes one RunState and hands it to every command group constructor; command bodies capture
// it by reference and read it. The root's pre-run hook fills it in before any body runs. A run
// of a family's command (family.h) writes through the family's bound operations:
//
//   NewFamilyCmd(family, Scope::kItem, {.use = "rename", ...},
//       [&run, update = family.ops.update](cmdline::Command& command, api::IDs ids,
//                                          const Args&) {
//         json::Value body = json::Value::object();
//         body["title"] = Translated(run.ContentLanguage(), FlagValues(command).Text("title"));
//         run.Printer().PrintOne(update(run.Client(), ids, body));
//       });
//
// A RunState is written once by the pre-run hook and then only read; a command line is one
// sequential flow, so nothing here is locked.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "api/client.h"
#include "api/upload.h"
#include "base/error.h"
#include "base/output.h"
#include "config/env.h"
#include "output/printer.h"

namespace trovik::cli {

// Values of the root's global flags, bound when the root command is built.
struct RootFlags {
  std::string lang;       // --lang: content language of writes, pluck language of reads
  bool json = false;      // --json
  bool quiet = false;     // --quiet
  std::string jq;         // --jq (the expression as typed)
  bool raw = false;       // --raw, -r
  bool progress = false;  // --progress: upload progress on standard error
  bool debug = false;     // --debug: dump HTTP exchanges on standard error
};

class RunState {
 public:
  // A run on the process's streams and environment.
  RunState();
  // A run on the given streams and environment (tests).
  RunState(std::ostream& out, std::ostream& err, config::Env env);

  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  RootFlags flags;

  // Where command output, warnings and the final error go: as channels (plain text), or as
  // std::ostreams for formatted output (made on first use; see base/output.h).
  Output& output() const { return *out_; }
  Output& errors() const { return *err_; }
  std::ostream& out() const { return out_->Stream(); }
  std::ostream& err() const { return err_->Stream(); }
  // The environment that account resolution reads.
  const config::Env& env() const { return env_; }
  // Reads the source of an "@" flag value: standard input for "-", else the named file.
  // Replaceable for tests.
  std::function<std::string(const std::string& path)> read_at_path;
  // The clock of an upload's status polling: the real one unless a test replaces it, so that
  // a run can wait out the polling limits without waiting.
  api::UploadClock upload_clock;

  // Set first thing by the root's pre-run hook: from here on a failure ends the run with
  // status 1 instead of 2.
  bool command_started = false;

  // The run's printer, made by InitPrinter; absent before it (failures are then printed as
  // plain "Error: ..." lines).
  std::optional<output::Printer> printer;
  // The run's API client, made by the root's pre-run hook for commands that need an account.
  std::optional<api::Client> client;

  // The printer and client; a command body may rely on them (calling either where the hook did
  // not make it is a programming error and throws).
  const output::Printer& Printer() const;
  const api::Client& Client() const;

  // True when none of --json, --quiet and --jq was given: confirmations for people are printed
  // only then; the machine modes print objects through the printer instead.
  bool HumanMode() const { return !flags.json && !flags.quiet && flags.jq.empty(); }

  // The language under which a write files its translated fields: --lang when given, else the
  // account's default content language (asked once per run), else "en" when the run has no
  // client. A failed account lookup other than a 4xx answer is thrown.
  std::string ContentLanguage() const;

  // Writes "warning: <text>\n" on standard error, the text shown as text::DisplayText shows
  // it: a warning may quote the server (an API error's message, a raw body) or a file, so
  // callers pass plain text and never escape it themselves.
  void Warn(std::string_view text) const;

 private:
  // The test constructor's channels over the given streams.
  std::optional<StreamOutput> own_out_, own_err_;
  Output* out_;
  Output* err_;
  config::Env env_;
};

// Failures whose command has already printed its own report: the run ends with status 1 and
// nothing more is written. Recognised anywhere in an error's chain.
class ReportedFailure : public Error {
 public:
  using Error::Error;
  TROVIK_ERROR_CLONE(ReportedFailure)
};

// "config validation failed" (config validate) and "doctor checks failed" (doctor).
ReportedFailure ErrConfigValidationFailed();
ReportedFailure ErrDoctorChecksFailed();

}  // namespace trovik::cli
