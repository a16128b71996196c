// The build version of trovik_seams_dev: a development build, which `update` refuses to
// replace and whose version the doctor does not look up.
#include "buildinfo/buildinfo.h"

namespace trovik::buildinfo {

std::string_view Version() { return "0.10.50-dev"; }

}  // namespace trovik::buildinfo
