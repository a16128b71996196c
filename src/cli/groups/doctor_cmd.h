// The doctor command (commands.h: NewDoctorCmd) and the report it shares with config validate.
#pragma once

#include <vector>

#include "cli/state.h"
#include "doctor/checks.h"

namespace trovik::cli {

// In the machine modes the run's JSON form ({"any_failed", "checks"}) through the printer, as a
// generic object; for people, and whenever that printing fails, doctor::PrintResults on
// standard output.
void PrintCheckResults(const RunState& run, const std::vector<doctor::CheckResult>& results,
                       bool any_failed, bool verbose);

}  // namespace trovik::cli
