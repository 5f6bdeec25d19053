#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brv::output {

// Where one entry of a downloaded template archive goes below the target
// directory. The archive's top-level folder is dropped, repeated "/" and "."
// components disappear, and with a template subdirectory the path is taken
// relative to it. None when the entry is skipped: it lies outside the
// subdirectory, it is absolute, or it has a ".." component.
std::optional<std::filesystem::path> template_entry_relative_path(std::string_view entry_path,
                                                                  const std::optional<std::string>& subdirectory);

}  // namespace brv::output
