/*
 * Returns the version text fixed at compile time, "dev" unless defined.
 */
#include "buildinfo/buildinfo.h"

#ifndef TROVIK_VERSION
#define TROVIK_VERSION "dev"
#endif

namespace trovik::buildinfo {

std::string_view Version() { return TROVIK_VERSION; }

}  // namespace trovik::buildinfo
