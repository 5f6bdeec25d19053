#pragma once

#include <filesystem>
#include <vector>

#include "error/error_source.h"

// A directory's entries read whole, so that walks over deep trees keep no
// descriptor open per level.
namespace brv::commands::workers::deploy {

struct DirectoryListing {
  enum class Failure {
    None,
    Open,   // the directory could not be opened
    Entry,  // reading the next entry failed
  };

  std::vector<std::filesystem::directory_entry> entries;  // in the order the file system lists them
  Failure failure = Failure::None;
  error::SourcePtr error;  // set with a failure

  bool ok() const { return failure == Failure::None; }
};

DirectoryListing list_directory(const std::filesystem::path& directory);

}  // namespace brv::commands::workers::deploy
