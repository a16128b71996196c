// The versions the tests expect trovik to report and compare: the one this build reports, taken
// from the program library the tests link, so that a new release version in CMakeLists.txt
// changes no test and recompiles none; and fixed release versions older and newer than any
// version trovik is built with, for what `update` and the doctor do with either.
//
//   RunTrovik({.args = {"--version"}}).out == "trovik " + BuiltVersion() + "\n"
//   RunTrovik({.args = {"--version"}, .binary = kSeamsDev}).out == "trovik " + DevVersion() + "\n"
//   "Update available: " + BuiltVersion() + " → " + kNewerRelease
//
// A build folder configured with a development version (-DTROVIK_VERSION=0.10.50-dev) fails the
// tests that expect a release: such a build has a folder of its own.
#pragma once

#include <string>

#include "buildinfo/buildinfo.h"

namespace trovik::testing {

// The version trovik, trovik_seams and the tests themselves were built with.
inline std::string BuiltVersion() { return std::string(buildinfo::Version()); }

// What trovik_seams_dev (kSeamsDev) reports: this build's version as a development version.
inline std::string DevVersion() { return BuiltVersion() + "-dev"; }

// Release versions before and after any that trovik has been or will be built with.
inline const std::string kOlderRelease = "0.0.1";
inline const std::string kNewerRelease = "99.0.0";

}  // namespace trovik::testing
