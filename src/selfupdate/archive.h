// Reading one executable out of a release archive held in memory, through libarchive.
//
// libarchive is loaded with dlopen on the first extraction (only `update` pays for it), with
// the function types taken from its headers.
//
// Only a regular file entry counts: directories, symbolic and hard links, devices and the like
// are passed over whatever their name, and nothing is written anywhere (the caller gets the
// bytes), so no entry name can reach outside the target folder.
//
//   std::string exe = ExtractRegularFile(archive_bytes, ArchiveFormat::kTarGz, "trovik",
//                                        128 << 20);
//
// Failures (trovik::Error):
//   "invalid archive: <cause>"                  not a gzip-compressed tar (or zip), or broken
//   "binary "trovik" not found in the release archive"
//   "the "trovik" entry of the release archive is larger than the 128 MiB limit"
//   "loading libarchive: <cause>"               the library is missing
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trovik::selfupdate {

enum class ArchiveFormat { kTarGz, kZip };

// The bytes of the first regular file entry, in archive order, whose last path element ("/"
// separated) is exactly name.
std::string ExtractRegularFile(std::string_view archive, ArchiveFormat format,
                               std::string_view name, size_t max_bytes);

}  // namespace trovik::selfupdate
