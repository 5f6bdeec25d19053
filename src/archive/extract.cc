/*
 * Extracts a sanitized archive in up to two passes over its stored tar stream, then creates its
 * links. When the destination exists, the links' parents, places and targets are first confirmed
 * inside the canonical destination. A first Pass then runs LinkCheck on every entry, so nothing is
 * written before all checks pass. The writing Pass creates directories and files through
 * descriptors opened below the root and collects directory times, which are set after everything
 * is written. Finally apply_archive_links works on a copy of the archive's budget, and the entry
 * count is returned.
 */
#include "archive/extract.h"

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

#include "archive/dir_walk.h"
#include "archive/links.h"
#include "archive/tar_stream.h"
#include "platform/unique_fd.h"

namespace brv::archive {
namespace {

namespace fs = std::filesystem;

// The path of a sanitized entry as names. The checking pass wrote only plain
// names joined by "/"; anything else is refused all the same.
std::optional<RelPath> entry_names(const std::string& path) {
  std::optional<RelPath> names = safe_relative(split_path(path));
  // An empty name list, meaning the root itself or only "." parts, is refused, so no entry targets
  // the root.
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
    // Each pass rewinds the shared descriptor to offset 0. The writing pass depends on this after
    // the checking pass has read through the stream.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      return CliError::io(fmt::format("Failed to rewind sanitized {} archive", kind_label(archive_.kind)),
                          error::ErrorSource::from_errno(errno));
    }
    platform::FdSource source(fd);
    std::unique_ptr<TarReader> reader = TarReader::open(source);
    for (;;) {
      TarEntry entry;
      const TarReader::Step step = reader->next(entry);
      if (step == TarReader::Step::End) return {};
      if (step != TarReader::Step::Entry) return fail(reader->failure());
      std::optional<RelPath> names = entry_names(entry.path);
      // Only files and directories with plain-name paths are accepted; anything else fails the
      // whole pass.
      if (!names || (entry.type != TarEntryType::File && entry.type != TarEntryType::Directory)) {
        return fail(error::ErrorSource::make(fmt::format("unexpected entry {}", entry.path)));
      }
      // Callback errors are wrapped with the pass's message, such as "Failed to safely extract
      // ...".
      if (IoStatus done = each(*reader, entry, *names); !done) return fail(done.error());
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

  IoStatus check(const RelPath& names) {
    std::string prefix;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!prefix.empty()) prefix += '/';
      prefix += names[i];
      // Prefixes already proven to be real directories are cached, so entries sharing a/b stat it
      // only once.
      if (real_directories_.count(prefix) != 0) continue;
      struct stat st {};
      // AT_SYMLINK_NOFOLLOW makes fstatat describe a link itself rather than what it points to.
      if (::fstatat(root_, prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return {};  // missing (or unreadable): the writing pass creates or reports it
      }
      if (S_ISLNK(st.st_mode)) {
        return error::ErrorSource::make(
            fmt::format("{}: refusing to write through the symbolic link {}", rel_text(names), prefix));
      }
      // The walk stops at a non-directory without caching it; no deeper component can be reached
      // through it.
      if (!S_ISDIR(st.st_mode)) return {};
      real_directories_.insert(prefix);
    }
    return {};
  }

private:
  int root_;
  std::set<std::string> real_directories_;
};

IoStatus set_mtime(int fd, std::int64_t mtime) {
  // Access and modification times both get mtime with zero nanoseconds.
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(mtime);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (::futimens(fd, times) != 0) return error::ErrorSource::from_errno(errno);
  return {};
}

IoStatus make_directory(int root, const RelPath& names, std::uint32_t mode) {
  // names is never empty (entry_names refuses that), so size()-1 is the parent's depth; missing
  // parents are created.
  BRV_TRY(const UniqueFd parent, open_dir_below(root, names, names.size() - 1, true));
  // Kept writable for its owner so that its entries can follow.
  if (::mkdirat(parent.get(), names.back().c_str(), static_cast<mode_t>((mode & 0777) | 0700)) != 0 &&
      errno != EEXIST) {
    return error::ErrorSource::make(rel_text(names), error::ErrorSource::from_errno(errno));
  }
  // Reopening without create, following no link, proves that the name is a real directory. A file
  // or link accepted through EEXIST fails here.
  BRV_TRY_STATUS(open_dir_below(parent.get(), RelPath{names.back()}, 1, false));
  return {};
}

IoStatus write_file(int root, TarReader& reader, const TarEntry& entry, const RelPath& names) {
  BRV_TRY(const UniqueFd parent, open_dir_below(root, names, names.size() - 1, true));
  // An existing file at the name is replaced, not written through.
  BRV_TRY(const UniqueFd file, create_file_in(parent.get(), names.back(), entry.mode));
  BRV_TRY_STATUS(reader.read_data([&](std::string_view data) -> IoStatus {
    if (IoStatus written = platform::write_all(file.get(), data); !written) {
      return error::ErrorSource::make(rel_text(names), written.error());
    }
    return {};
  }));
  // The time is set after the data, since writing would change it.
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
  // The checks run only for an existing destination; a new one holds no links an entry could meet.
  if (fs::exists(destination, ec)) {
    const fs::path canonical = fs::canonical(destination, ec);
    if (ec) return canonicalize_failed(ec);
    for (const ArchiveLink& link : archive.links) {
      // An empty link path has no parent to check and is refused.
      if (link.link_path.empty()) return unsafe_link_target_error(link, archive.kind);
      const RelPath parent(link.link_path.begin(), link.link_path.end() - 1);
      BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, parent, link, archive.kind));
      BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, link.link_path, link, archive.kind));
      BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, link.target_path, link, archive.kind));
    }
    IoResult<UniqueFd> root = open_root(canonical.string());
    if (!root) return CliError::io(extract_failed, root.error());
    LinkCheck check(root->get());
    // The checking pass only stats paths; its callback never touches the reader.
    BRV_TRY_STATUS(Pass(archive, extract_failed).run([&](TarReader&, const TarEntry&, const RelPath& names) {
      return check.check(names);
    }));
  }

  // create_directories does nothing when the destination already exists.
  fs::create_directories(destination, ec);
  if (ec) return CliError::io(extract_failed, error::ErrorSource::from_errno(ec.value()));
  fs::path canonical = fs::canonical(destination, ec);
  if (ec) return canonicalize_failed(ec);
  IoResult<UniqueFd> opened_root = open_root(canonical.string());
  if (!opened_root) return CliError::io(extract_failed, opened_root.error());
  const UniqueFd root = std::move(opened_root).value();

  // Directory times are set last: writing their entries changes them.
  std::vector<std::pair<RelPath, std::int64_t>> directories;
  BRV_TRY_STATUS(Pass(archive, extract_failed)
                     .run([&](TarReader& reader, const TarEntry& entry, const RelPath& names) -> IoStatus {
                       if (entry.type == TarEntryType::Directory) {
                         BRV_TRY_STATUS(make_directory(root.get(), names, entry.mode));
                         directories.emplace_back(names, entry.mtime);
                         return {};
                       }
                       return write_file(root.get(), reader, entry, names);
                     }));
  // Open or time failures are ignored here. In reverse order, a directory listed twice ends with
  // its first entry's time.
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    if (IoResult<UniqueFd> dir = open_dir_below(root.get(), it->first, it->first.size(), false)) {
      (void)set_mtime(dir->get(), it->second);
    }
  }

  // Canonicalized again after writing, for the inside checks of the link step.
  canonical = fs::canonical(destination, ec);
  if (ec) return canonicalize_failed(ec);
  // The budget is copied because the archive is const and apply_archive_links draws on it.
  ExtractionBudget budget = archive.budget;
  BRV_TRY_STATUS(apply_archive_links(destination, canonical, archive.links, budget, archive.unsafe_links));
  return archive.entry_count;
}

}  // namespace brv::archive
