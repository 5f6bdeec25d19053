/*
 * Lists a staged node_modules tree depth first and checks every symbolic link it meets. It uses an
 * explicit stack of directory listings instead of recursion. Each frame holds one directory's
 * entries and a cursor. A subdirectory pushes a new frame, while files and accepted links are
 * recorded relative to root. The first error of any kind stops the whole listing.
 */
#include "commands/workers/deploy/staged_dependencies.h"

#include <system_error>

#include "commands/shared/deploy/source_entries.h"
#include "package_manager/fs_helpers.h"
#include "source_tree/directory_listing.h"

namespace brv::commands::workers::deploy {

using source_tree::DirectoryListing;
using shared::deploy::is_within;
using source_tree::list_directory;
namespace fs = std::filesystem;
using package_manager::error_source;

namespace {

CliError outside_bundle(const fs::path& entry) {
  return error::user_error_with_hint("Dependency link " + entry.string() + " points outside the production bundle.",
                                     "Use dependencies that can be installed inside a standalone project.");
}

// The listing of `directory` with the listing's failures as errors.
Result<std::vector<fs::directory_entry>> read_entries(const fs::path& directory) {
  DirectoryListing listing = list_directory(directory);
  // An Entry failure leaves the switch and gets the message that names no directory.
  switch (listing.failure) {
    case DirectoryListing::Failure::None:
      return std::move(listing.entries);
    case DirectoryListing::Failure::Open:
      return CliError::io("Failed to read directory " + directory.string(), listing.error);
    case DirectoryListing::Failure::Entry:
      break;
  }
  return CliError::io("Failed to read directory entry", listing.error);
}

// Refuses a link that leads out of `root` or stores an absolute target.
Status check_link(const fs::path& root, const fs::path& link) {
  std::error_code ec;
  // canonical resolves the whole chain of links and needs the target to exist, so a dangling link
  // fails here as an I/O error rather than as being outside the bundle.
  const fs::path target = fs::canonical(link, ec);
  if (ec) return CliError::io("Failed to resolve dependency link " + link.string(), error_source(ec));
  // The root is made canonical as well, so both sides compare without relative or linked
  // components. It is resolved again for every link.
  const fs::path canonical_root = fs::canonical(root, ec);
  if (ec) return CliError::io("Failed to resolve production dependency directory", error_source(ec));
  if (!is_within(target, canonical_root)) return outside_bundle(link);
  const fs::path stored = fs::read_symlink(link, ec);
  if (ec) return CliError::io("Failed to read dependency link", error_source(ec));
  // A stored absolute target is refused even when it currently resolves inside root.
  if (stored.is_absolute()) return outside_bundle(link);
  return {};
}

// A directory being listed: its entries and the next one to look at.
struct StagedFrame {
  std::vector<fs::directory_entry> entries;
  std::size_t next = 0;
};

}  // namespace

Result<std::vector<std::string>> list_staged_dependencies(const fs::path& root, const fs::path& start) {
  std::vector<std::string> listed;
  std::vector<StagedFrame> open;
  BRV_TRY(std::vector<fs::directory_entry> top, read_entries(start));
  open.push_back(StagedFrame{std::move(top)});
  while (!open.empty()) {
    StagedFrame& frame = open.back();
    if (frame.next == frame.entries.size()) {
      open.pop_back();
      continue;
    }
    // The entry is copied and not referenced, because the push below can reallocate `open` and
    // invalidate `frame` and its entries.
    const fs::directory_entry entry = frame.entries[frame.next++];
    std::error_code ec;
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) return CliError::io("Failed to read directory entry", error_source(ec));
    // For example, root/a/b/index.js gives "a/b/index.js", and generic_string keeps "/"
    // separators.
    const std::string path = entry.path().lexically_relative(root).generic_string();
    if (fs::is_symlink(status)) {
      BRV_TRY_STATUS(check_link(root, entry.path()));
      listed.push_back(path);
    } else if (fs::is_directory(status)) {
      BRV_TRY(std::vector<fs::directory_entry> inner, read_entries(entry.path()));
      open.push_back(StagedFrame{std::move(inner)});  // `frame` is not used after this
    } else {
      // Regular files and any other non-directory, non-link types are listed as they are.
      listed.push_back(path);
    }
  }
  return listed;
}

}  // namespace brv::commands::workers::deploy
