#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "error/result.h"

// The node_modules of a clean production install, as a bundle lists it.
namespace brv::commands::workers::deploy {

// The paths of every file and accepted link below `start`, relative to
// `root` with "/" separators (names byte for byte), depth first in the
// order the file system lists them. Directories themselves are not listed,
// so empty ones stay out. A link is listed, never entered; it is accepted
// only when it resolves inside the canonical `root` and its stored target
// is relative. The first call has the staged node_modules as both `root`
// and `start`.
//
// Errors: I/O errors "Failed to read directory <directory>", "Failed to
// read directory entry", "Failed to resolve dependency link <entry path>",
// "Failed to resolve production dependency directory", "Failed to read
// dependency link"; the user error "Dependency link <entry path> points
// outside the production bundle." with its hint.
Result<std::vector<std::string>> list_staged_dependencies(const std::filesystem::path& root,
                                                         const std::filesystem::path& start);

}  // namespace brv::commands::workers::deploy
