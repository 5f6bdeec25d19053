#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brv::package_manager::test {

// Builds files under `root`, one entry each:
//   "a/b/"         a directory
//   "a/f"          an empty file
//   "a/f=content"  a file with that content
//   "a/l->target"  a symbolic link to `target`, taken as written
// Missing parent directories are created.
inline void make_tree(const std::filesystem::path& root, const std::vector<std::string>& entries) {
  namespace fs = std::filesystem;
  for (const std::string& entry : entries) {
    if (entry.ends_with("/")) {
      fs::create_directories(root / entry);
      continue;
    }
    const auto arrow = entry.find("->");
    const auto equals = entry.find('=');
    if (arrow != std::string::npos && (equals == std::string::npos || arrow < equals)) {
      const fs::path link = root / entry.substr(0, arrow);
      fs::create_directories(link.parent_path());
      fs::create_symlink(entry.substr(arrow + 2), link);
      continue;
    }
    if (equals == std::string::npos) {
      brv::testing::write_file(root / entry, "");
    } else {
      brv::testing::write_file(root / entry.substr(0, equals), entry.substr(equals + 1));
    }
  }
}

}  // namespace brv::package_manager::test
