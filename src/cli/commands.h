// The command groups below the root, one constructor each, in the order the root adds them.
//
// Each constructor returns its group (or leaf) command with every sub-command attached; the
// group has no run or argument check of its own (EnforceSubcommandArgs gives it one) and is
// not put into a help group (the root does that). Command bodies capture `run` and read the
// printer, client and global flags from it once the root's pre-run hook has filled them in.
#pragma once

#include <memory>

#include "cli/state.h"
#include "cmdline/command.h"

namespace trovik::cli {

using CommandPtr = std::unique_ptr<cmdline::Command>;

// ---- Content commands ----
CommandPtr NewCollectionsCmd(RunState& run);     // collections (with items)
CommandPtr NewScreensCmd(RunState& run);         // screens (with sections and sub-items)
CommandPtr NewQuizzesCmd(RunState& run);         // quizzes (with questions and answers)
CommandPtr NewBadgeGroupsCmd(RunState& run);     // badge-groups (with badges and triggers)
CommandPtr NewMediaCmd(RunState& run);           // media
CommandPtr NewUploadedFilesCmd(RunState& run);   // uploaded-files (alias files)
CommandPtr NewProjectsCmd(RunState& run);        // projects (with urls, tabs, linked-items)
CommandPtr NewCodesCmd(RunState& run);           // codes
CommandPtr NewAccountCmd(RunState& run);         // account (account_cmd.cc)
CommandPtr NewMapsCmd(RunState& run);            // maps (with layers, POIs, paths, features)
CommandPtr NewMapRoutesCmd(RunState& run);       // map-routes
CommandPtr NewMapItemsCmd(RunState& run);        // map-items

// ---- Tooling commands ----
CommandPtr NewConfigCmd(RunState& run);          // config (init, show, validate, languages)
CommandPtr NewSetupCmd(RunState& run);           // setup claude
CommandPtr NewSkillCmd(RunState& run);           // skill
CommandPtr NewMCPCmd(RunState& run);             // mcp serve
CommandPtr NewDoctorCmd(RunState& run);          // doctor (its own pre-run hook: InitPrinter only)
CommandPtr NewUpdateCmd(RunState& run);          // update
CommandPtr NewCompletionCmd(RunState& run);      // completion scripts

}  // namespace trovik::cli
