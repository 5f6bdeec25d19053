/*
 * Reads a directory's entries into memory in one pass, recording a failure to open or to step as a
 * Failure plus an error source instead of throwing.
 */
#include "commands/workers/deploy/directory_listing.h"

#include <system_error>

#include "package_manager/fs_helpers.h"

namespace brv::commands::workers::deploy {
namespace fs = std::filesystem;

DirectoryListing list_directory(const fs::path& directory) {
  DirectoryListing listing;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) {
    listing.failure = DirectoryListing::Failure::Open;
    listing.error = package_manager::error_source(ec);
    return listing;
  }
  while (it != fs::directory_iterator()) {
    listing.entries.push_back(*it);
    // A failed step keeps the entries read so far, so a partial listing comes back marked Entry.
    it.increment(ec);
    if (ec) break;
  }
  if (ec) {
    listing.failure = DirectoryListing::Failure::Entry;
    listing.error = package_manager::error_source(ec);
  }
  return listing;
}

}  // namespace brv::commands::workers::deploy
