#pragma once

#include <filesystem>

#include "error/result.h"

// Whether a quickstart can later write its project at a destination: the
// first path that exists on the way up from it (the destination itself when
// it exists) must be a writable directory. Nothing is created but one probe
// file, which is gone again when the check returns.
namespace brv::commands::workers::custom_block {

// `destination` is absolute. The walk looks each path up without following
// a link at its end; a missing path (or one below a non-directory) moves on
// to its parent. The path found must be a directory or a link to one, in
// which a new file ".tmpXXXXXX" is created exclusively and the ten bytes
// "quickstart" written to it.
//   user "No existing destination parent." hint "Choose an existing writable parent directory."
//   I/O  "Cannot inspect destination parent" with the lookup error
//   user "Destination contains a non-directory or dangling symlink."
//        hint "Choose a destination beneath an existing writable directory."
//   I/O  "Destination is not writable" with the probe's error
Status check_quickstart_destination(const std::filesystem::path& destination);

}  // namespace brv::commands::workers::custom_block
