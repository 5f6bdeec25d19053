#pragma once

#include <filesystem>
#include <optional>

// Whether this copy of brv came from a Node package manager, which then
// owns its updates.
namespace brv::commands::update {

// True when `executable` contains "node_modules", or when `which brv` names
// a symbolic link (the package managers' global bin entries are links).
bool installed_by_package_manager(const std::optional<std::filesystem::path>& executable);

}  // namespace brv::commands::update
