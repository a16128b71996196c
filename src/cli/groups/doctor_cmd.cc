// trovik doctor: the diagnostic checks of the working directory's setup.
#include "cli/groups/doctor_cmd.h"

#include <exception>
#include <memory>
#include <string>

#include "buildinfo/buildinfo.h"
#include "cli/commands.h"
#include "cli/root.h"
#include "json/json.h"

namespace trovik::cli {

void PrintCheckResults(const RunState& run, const std::vector<doctor::CheckResult>& results,
                       bool any_failed, bool verbose) {
  if (run.printer && run.printer->MachineMode()) {
    try {
      // Through a generic object, like any reply: the printer then orders its keys.
      const json::Value generic =
          json::Parse(json::Compact(doctor::ToJSON(doctor::MarshalResult(results, any_failed))));
      run.printer->PrintOne(generic);
      return;
    } catch (const std::exception&) {
      // Falls through to the human listing.
    }
  }
  doctor::PrintResults(run.out(), results, verbose);
}

CommandPtr NewDoctorCmd(RunState& run) {
  auto verbose = std::make_shared<bool>(false);
  auto cmd = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "doctor",
      .short_help = "Check config, API connectivity, and CLI version",
      .long_help = "doctor runs a series of diagnostic checks and reports pass/fail/skip for each.",
      .example = "  # Run all health checks\n  trovik doctor",
      .run =
          [&run, verbose](cmdline::Command&, const std::vector<std::string>&) {
            auto [results, failed] = doctor::RunChecks(buildinfo::Version(), run.env());
            PrintCheckResults(run, results, failed, *verbose);
            if (failed) throw ErrDoctorChecksFailed();
          },
  });
  cmd->Flags().Bool("verbose", verbose.get(), false, "Show detail for each check").Short('v');
  // Its own hook replaces the root's: only the printer, no account, and the run is not marked
  // as started (a bad --lang or --jq ends with status 2).
  cmd->SetPersistentPreRun([&run](cmdline::Command& c, const std::vector<std::string>&) {
    InitPrinter(run, c);
  });
  return cmd;
}

}  // namespace trovik::cli
