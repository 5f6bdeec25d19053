/*
 * Writes an installed dependency tree into a tar archive without recursion. InstalledTreeWriter
 * keeps a stack of listed directories and visits one entry at a time, resolving each path to its
 * canonical form. A directory reached a second time becomes a relative symlink to its first copy.
 * The caller's StoredDirectories map holds those first copies across calls, and
 * relative_link_target builds the link text from the two archive names.
 */
#include "commands/workers/deploy/installed_dependencies.h"

#include <system_error>
#include <vector>

#include "package_manager/fs_helpers.h"
#include "source_tree/directory_listing.h"
#include "source_tree/path_entry.h"

namespace brv::commands::workers::deploy {

using source_tree::DirectoryListing;
using source_tree::LinkPolicy;
using source_tree::add_path_entry;
using source_tree::list_directory;
namespace fs = std::filesystem;
using package_manager::error_source;

namespace {

// Splits on '/' and drops empty parts, so "a//b/" gives {a, b} and an empty name gives none.
std::vector<std::string_view> components(std::string_view name) {
  std::vector<std::string_view> parts;
  while (!name.empty()) {
    const std::size_t slash = name.find('/');
    std::string_view part = name.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    name.remove_prefix(slash + 1);
  }
  return parts;
}

// A stored directory whose entries are being added.
struct ListingFrame {
  std::vector<fs::directory_entry> entries;
  // Index of the next entry to visit; the frame is popped once it reaches entries.size().
  std::size_t next = 0;
  std::string name;
};

class InstalledTreeWriter {
public:
  InstalledTreeWriter(archive::TarWriter& writer, StoredDirectories& stored) : writer_(writer), stored_(stored) {}

  Status run(const fs::path& path, const std::string& name) {
    BRV_TRY_STATUS(visit(path, name));
    while (!open_.empty()) {
      ListingFrame& frame = open_.back();
      // Frames are popped only here, once all their entries are visited, so a directory's
      // descendants all come before its next sibling (depth first).
      if (frame.next == frame.entries.size()) {
        open_.pop_back();
        continue;
      }
      const fs::path child = frame.entries[frame.next++].path();
      const std::string child_name = frame.name + "/" + child.filename().string();
      BRV_TRY_STATUS(visit(child, child_name));  // may grow open_: `frame` is not used after this
    }
    return {};
  }

private:
  Status visit(const fs::path& path, const std::string& name) {
    std::error_code ec;
    // Canonical paths key stored_, so different link routes into the same directory map to one
    // entry; a dangling link fails here.
    fs::path canonical = fs::canonical(path, ec);
    if (ec) return CliError::io("Failed to resolve installed dependency " + path.string(), error_source(ec));
    const bool directory = fs::is_directory(canonical, ec);
    if (ec) return error::write_output_error(error_source(ec));
    if (!directory) return added(add_path_entry(writer_, name, canonical, LinkPolicy::Follow));

    // Already stored: link to the first copy instead of descending again, which also ends cycles
    // such as a package that links to one of its ancestors.
    if (auto first = stored_.find(canonical); first != stored_.end()) {
      return added(writer_.add_symlink(name, relative_link_target(name, first->second)));
    }
    // Recorded before listing, so a link inside this directory back to itself is found by the
    // lookup above.
    stored_.emplace(canonical, name);
    BRV_TRY_STATUS(added(add_path_entry(writer_, name, canonical, LinkPolicy::Follow)));
    DirectoryListing listing = list_directory(canonical);
    if (!listing.ok()) return error::write_output_error(listing.error);
    open_.push_back(ListingFrame{std::move(listing.entries), 0, name});
    return {};
  }

  static Status added(IoStatus status) {
    if (!status) return error::write_output_error(std::move(status).error());
    return {};
  }

  archive::TarWriter& writer_;
  StoredDirectories& stored_;
  std::vector<ListingFrame> open_;
};

}  // namespace

std::string relative_link_target(std::string_view name, std::string_view target_name) {
  std::vector<std::string_view> parent = components(name);
  // The link sits in name's parent, so counting starts there; e.g. "node_modules/x/node_modules/y"
  // to "node_modules/.store/y" shares only "node_modules", giving "../../.store/y".
  if (!parent.empty()) parent.pop_back();
  const std::vector<std::string_view> target = components(target_name);
  std::size_t shared = 0;
  while (shared < parent.size() && shared < target.size() && parent[shared] == target[shared]) ++shared;

  std::string out;
  auto append = [&out](std::string_view part) {
    if (!out.empty()) out += '/';
    out.append(part);
  };
  for (std::size_t i = shared; i < parent.size(); ++i) append("..");
  for (std::size_t i = shared; i < target.size(); ++i) append(target[i]);
  return out.empty() ? "." : out;
}

Status add_installed_dependency(archive::TarWriter& writer, const fs::path& path, const std::string& name,
                                StoredDirectories& stored) {
  return InstalledTreeWriter(writer, stored).run(path, name);
}

}  // namespace brv::commands::workers::deploy
