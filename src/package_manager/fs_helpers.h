#pragma once

#include <filesystem>
#include <system_error>

#include "error/error_source.h"

namespace brv::package_manager {

// The error of a failed file-system call as the source of a CliError.
error::SourcePtr error_source(const std::error_code& code);

// Whether something exists at `path`: its metadata can be read, a link
// followed.
bool path_exists(const std::filesystem::path& path);

// Whether `path` lies inside `base` (or is `base`): `base` is a prefix of
// `path`, component by component. Both are expected in canonical form.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace brv::package_manager
