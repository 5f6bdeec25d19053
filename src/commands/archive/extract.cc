/*
 * Extracts an already sanitized tar archive into a destination directory. If the destination
 * exists, every recorded link is first checked to stay inside it. A read-only Pass with LinkCheck
 * then refuses any entry whose path crosses a symbolic link already in the tree, and nothing is
 * written until that whole pass succeeds. A second Pass creates directories and files relative to
 * a descriptor opened on the canonical destination, and directory times are applied once it ends.
 * Links from archive.links are made last under the archive's budget, and the entry count is
 * returned.
 */
#include "commands/archive/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "commands/archive/dir_walk.h"
#include "commands/archive/links.h"
#include "commands/archive/tar_stream.h"

namespace brv::commands::archive {
namespace {

namespace fs = std::filesystem;

// The path of a sanitized entry as names. The checking pass wrote only plain
// names joined by "/"; anything else is refused all the same.
std::optional<RelPath> entry_names(const std::string& path) {
  std::optional<RelPath> names = safe_relative(split_path(path));
  // An empty name list is refused because make_directory and write_file need a last name to create
  // and a parent made of the names before it.
  if (!names || names->empty()) return std::nullopt;
  return names;
}

// One pass over the sanitized archive, from its start.
class Pass {
public:
  Pass(const SanitizedArchive& archive, std::string failure_message)
      : archive_(archive), message_(std::move(failure_message)) {}

  // Calls `each` for every entry; stops at the first error.
  template <typename Each>
  Status run(Each&& each) {
    const int fd = archive_.sanitized_file.fd();
    // Every Pass shares one descriptor, so each must seek back to 0 after the previous pass read
    // it to the end.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      return CliError::io(fmt::format("Failed to rewind sanitized {} archive", kind_label(archive_.kind)),
                          error::ErrorSource::from_errno(errno));
    }
    FdSource source(fd);
    std::unique_ptr<TarReader> reader = TarReader::open(source);
    for (;;) {
      TarEntry entry;
      const TarReader::Step step = reader->next(entry);
      if (step == TarReader::Step::End) return {};
      // Any step other than Entry or End ends the pass with the reader's own failure.
      if (step != TarReader::Step::Entry) return fail(reader->failure());
      std::optional<RelPath> names = entry_names(entry.path);
      // Only files and directories are written here; links are made later from archive.links, and
      // any other entry type is an error.
      if (!names || (entry.type != TarEntryType::File && entry.type != TarEntryType::Directory)) {
        return fail(error::ErrorSource::make(fmt::format("unexpected entry {}", entry.path)));
      }
      if (auto failure = each(*reader, entry, *names)) return fail(failure);
    }
  }

  CliError fail(error::SourcePtr source) const { return CliError::io(message_, std::move(source)); }

private:
  const SanitizedArchive& archive_;
  std::string message_;
};

// Before anything is written: no entry may meet a symbolic link already in
// the tree, on the way to its place or at its place.
class LinkCheck {
public:
  explicit LinkCheck(int root) : root_(root) {}

  error::SourcePtr check(const RelPath& names) {
    std::string prefix;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!prefix.empty()) prefix += '/';
      prefix += names[i];
      // Prefixes already found to be real directories are not checked again. After "a/b/c", the
      // path "a/b/d" needs an fstatat only for "a/b/d".
      if (real_directories_.count(prefix) != 0) continue;
      struct stat st {};
      if (::fstatat(root_, prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return nullptr;  // missing (or unreadable): the writing pass creates or reports it
      }
      if (S_ISLNK(st.st_mode)) {
        return error::ErrorSource::make(
            fmt::format("{}: refusing to write through the symbolic link {}", rel_text(names), prefix));
      }
      // A non-directory that is not a link ends the check for this path. Any clash with it is left
      // to the writing pass.
      if (!S_ISDIR(st.st_mode)) return nullptr;
      real_directories_.insert(prefix);
    }
    return nullptr;
  }

private:
  int root_;
  std::set<std::string> real_directories_;
};

// Sets both the access time and the modification time to the archive's whole-second mtime.
error::SourcePtr set_mtime(int fd, std::int64_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(mtime);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (::futimens(fd, times) != 0) return error::ErrorSource::from_errno(errno);
  return nullptr;
}

error::SourcePtr make_directory(int root, const RelPath& names, std::uint32_t mode) {
  UniqueFd parent;
  // Opens the parent, made of the first size-1 names, below root; for "a/b/c" that is "a/b".
  if (auto failure = open_dir_below(root, names, names.size() - 1, true, parent)) return failure;
  // Kept writable for its owner so that its entries can follow.
  if (::mkdirat(parent.get(), names.back().c_str(), static_cast<mode_t>((mode & 0777) | 0700)) != 0 &&
      errno != EEXIST) {
    return error::ErrorSource::make(rel_text(names), error::ErrorSource::from_errno(errno));
  }
  UniqueFd made;
  // The directory, whether new or already there, is opened once more through open_dir_below.
  return open_dir_below(parent.get(), RelPath{names.back()}, 1, false, made);
}

error::SourcePtr write_file(int root, TarReader& reader, const TarEntry& entry, const RelPath& names) {
  UniqueFd parent;
  if (auto failure = open_dir_below(root, names, names.size() - 1, true, parent)) return failure;
  UniqueFd file;
  if (auto failure = create_file_in(parent.get(), names.back(), entry.mode, file)) return failure;
  auto failure = reader.read_data([&](std::string_view data) -> error::SourcePtr {
    // write may store only part of the buffer or be interrupted. The loop moves past what was
    // written and retries on EINTR until the piece is empty.
    while (!data.empty()) {
      const ssize_t n = ::write(file.get(), data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return error::ErrorSource::make(rel_text(names), error::ErrorSource::from_errno(errno));
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return nullptr;
  });
  if (failure) return failure;
  // The time is set after the data, since writing the data would change it.
  return set_mtime(file.get(), entry.mtime);
}

}  // namespace

Result<std::uint64_t> extract_archive_safely(const SanitizedArchive& archive, const fs::path& destination) {
  const std::string_view label = kind_label(archive.kind);
  const std::string shown = destination.string();
  const auto canonicalize_failed = [&](const std::error_code& ec) {
    return CliError::io(fmt::format("Failed to canonicalize {}", shown), error::ErrorSource::from_errno(ec.value()));
  };
  const std::string extract_failed = fmt::format("Failed to safely extract {} into {}", label, shown);

  std::error_code ec;
  // The link and symlink checks run only on a tree that already exists. A destination that is
  // created here starts with no links.
  if (fs::exists(destination, ec)) {
    const fs::path canonical = fs::canonical(destination, ec);
    if (ec) return canonicalize_failed(ec);
    for (const ArchiveLink& link : archive.links) {
      // An empty link path is refused before the parent is formed from end() - 1, which needs at
      // least one name.
      if (link.link_path.empty()) return unsafe_link_target_error(link, archive.kind);
      // For each link, its parent directory, the link itself and its target must all resolve
      // inside the destination.
      const RelPath parent(link.link_path.begin(), link.link_path.end() - 1);
      BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, parent, link, archive.kind));
      BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, link.link_path, link, archive.kind));
      BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, link.target_path, link, archive.kind));
    }
    UniqueFd root;
    if (auto failure = open_root(canonical.string(), root)) return CliError::io(extract_failed, failure);
    LinkCheck check(root.get());
    BRV_TRY_STATUS(Pass(archive, extract_failed).run([&](TarReader&, const TarEntry&, const RelPath& names) {
      return check.check(names);
    }));
  }

  // create_directories also succeeds when the destination is already there.
  fs::create_directories(destination, ec);
  if (ec) return CliError::io(extract_failed, error::ErrorSource::from_errno(ec.value()));
  fs::path canonical = fs::canonical(destination, ec);
  if (ec) return canonicalize_failed(ec);
  UniqueFd root;
  if (auto failure = open_root(canonical.string(), root)) return CliError::io(extract_failed, failure);

  // Directory times are set last: writing their entries changes them.
  std::vector<std::pair<RelPath, std::int64_t>> directories;
  BRV_TRY_STATUS(Pass(archive, extract_failed)
                     .run([&](TarReader& reader, const TarEntry& entry, const RelPath& names) -> error::SourcePtr {
                       if (entry.type == TarEntryType::Directory) {
                         if (auto failure = make_directory(root.get(), names, entry.mode)) return failure;
                         directories.emplace_back(names, entry.mtime);
                         return nullptr;
                       }
                       return write_file(root.get(), reader, entry, names);
                     }));
  // Directories are visited in reverse archive order. If one cannot be opened or its time cannot
  // be set, that failure is ignored and extraction still succeeds.
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    UniqueFd dir;
    if (open_dir_below(root.get(), it->first, it->first.size(), false, dir) == nullptr) {
      (void)set_mtime(dir.get(), it->second);
    }
  }

  // The destination is canonicalized again after writing, and links are made only after every file
  // and directory is in place.
  canonical = fs::canonical(destination, ec);
  if (ec) return canonicalize_failed(ec);
  // The budget is copied out of the const archive so that apply_archive_links gets a budget of its
  // own.
  ExtractionBudget budget = archive.budget;
  BRV_TRY_STATUS(apply_archive_links(destination, canonical, archive.links, budget, archive.unsafe_links));
  return archive.entry_count;
}

}  // namespace brv::commands::archive
