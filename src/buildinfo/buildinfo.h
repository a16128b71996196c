// Facts fixed when the program is built.
//
//   std::string line = "trovik " + std::string(buildinfo::Version());  // "trovik 0.10.50"
//
// Nothing here fails.
#pragma once

#include <string_view>

namespace trovik::buildinfo {

// The program's version ("0.10.50"): the release version set in CMakeLists.txt
// (TROVIK_RELEASE_VERSION), unless the build folder overrides it with the TROVIK_VERSION cache
// variable (-DTROVIK_VERSION=0.10.50-dev).
std::string_view Version();

}  // namespace trovik::buildinfo
