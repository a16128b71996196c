// The fuzz targets' assertion: a broken property stops the run as a crash, so libFuzzer keeps
// the input that broke it.
#pragma once

#include <cstdlib>

namespace trovik::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace trovik::fuzz
