#pragma once

#include <filesystem>

namespace brv::platform {

// Creates `dir` and its missing parents as private directories (mode 0700;
// the umask can only take bits away). An existing directory (a link to one
// included) is no error. Returns 0 or the errno of the failure.
int create_private_dirs(const std::filesystem::path& dir);

}  // namespace brv::platform
