// The config command group (commands.h: NewConfigCmd) and the region detector its init calls.
#pragma once

#include "doctor/region.h"

namespace trovik::cli {

// The region detection `config init` runs when neither --region nor --api-url is given:
// doctor::DetectAPIURL. Test programs replace it (before the command runs) to probe local
// servers instead of the regional hosts.
doctor::RegionDetector& RegionDetectorHook();

}  // namespace trovik::cli
