// The badge commands: `badge-groups` (badge_groups.cc) with its `badges` sub-group (badges.cc),
// whose `triggers` sub-group (triggers.cc) manages the conditions that earn a badge.
// NewBadgeGroupsCmd itself is declared with the other groups in commands.h.
#pragma once

#include "cli/commands.h"
#include "cli/state.h"

namespace trovik::cli {

CommandPtr NewBadgesCmd(RunState& run);    // badge-groups badges ...
CommandPtr NewTriggersCmd(RunState& run);  // badge-groups badges triggers ...

}  // namespace trovik::cli
