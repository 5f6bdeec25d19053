#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "error/error_source.h"

// A directory's entries read whole, so that walks over deep trees keep no
// descriptor open per level.
namespace brv::source_tree {

struct DirectoryListing {
  enum class Failure {
    None,
    Open,   // the directory could not be opened
    Entry,  // reading the next entry failed
  };

  std::vector<std::filesystem::directory_entry> entries;  // in the order asked for
  Failure failure = Failure::None;
  error::SourcePtr error;  // set with a failure

  bool ok() const { return failure == Failure::None; }
};

enum class ListingOrder {
  AsListed,   // the order the file system lists them
  ByteOrder,  // ascending byte order of the names: the same on every file system
};

DirectoryListing list_directory(const std::filesystem::path& directory, ListingOrder order = ListingOrder::AsListed);

// The names of the listing's entries (their last path component, as stored), in its order.
std::vector<std::string> entry_names(const DirectoryListing& listing);

}  // namespace brv::source_tree
