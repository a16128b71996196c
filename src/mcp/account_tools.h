// The account, connection and diagnostic tools (tool_families.h: RegisterConfigTools,
// RegisterAccountTools, RegisterDoctorTools) and the region detector `connect` and
// `configure_project` call.
#pragma once

#include "doctor/region.h"

namespace trovik::mcp {

// The region detection of `connect` and `configure_project` without api_url:
// doctor::DetectAPIURL. Test programs replace it before serving, to probe local servers instead
// of the regional hosts.
doctor::RegionDetector& RegionDetectorHook();

}  // namespace trovik::mcp
