/*
 * Reads every entry of one directory into memory before returning, and reports a failure to open
 * apart from a failure while reading.
 */
#include "source_tree/directory_listing.h"

#include <algorithm>
#include <system_error>

#include "package_manager/fs_helpers.h"

namespace brv::source_tree {
namespace fs = std::filesystem;

DirectoryListing list_directory(const fs::path& directory, ListingOrder order) {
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
    // increment with an error code stops the loop on a failing read instead of throwing; the
    // entries read before it stay in the listing.
    it.increment(ec);
    if (ec) break;
  }
  if (ec) {
    listing.failure = DirectoryListing::Failure::Entry;
    listing.error = package_manager::error_source(ec);
    return listing;
  }
  if (order == ListingOrder::ByteOrder) {
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                // Compares the raw stored names, so capitals sort before lower case: README comes
                // before main.c.
                return a.path().filename().native() < b.path().filename().native();
              });
  }
  return listing;
}

std::vector<std::string> entry_names(const DirectoryListing& listing) {
  std::vector<std::string> names;
  names.reserve(listing.entries.size());
  for (const fs::directory_entry& entry : listing.entries) names.push_back(entry.path().filename().native());
  return names;
}

}  // namespace brv::source_tree
