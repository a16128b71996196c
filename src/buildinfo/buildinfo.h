// Facts fixed when the program is built.
#pragma once

#include <string_view>

namespace trovik::buildinfo {

// The program's version ("0.10.50"); set with the TROVIK_VERSION CMake cache variable.
std::string_view Version();

}  // namespace trovik::buildinfo
