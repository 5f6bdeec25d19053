/*
 * Turns each recorded archive link into a copy of its target once the files are on disk.
 * apply_archive_links checks every link in archive order, using lstat walks (walk_without_links)
 * and canonical resolution (ensure_inside_destination). It then hands the link to a fresh Copier
 * that shares the caller's ExtractionBudget. Copier::copy charges the budget for each entry and
 * goes on to copy_directory, which lists a directory and recurses through copy, or to copy_file,
 * which streams one file. RelPath component lists are joined onto the destination only for lstat
 * and messages; the copying itself goes through descriptors opened below a root directory fd.
 */
#include "archive/links.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/core.h>

#include "archive/dir_walk.h"

namespace brv::archive {
namespace {

namespace fs = std::filesystem;

// Only the first `count` components are appended, so `count` must not exceed path.size(). For /d
// with {a, b, c} and count 2 the result is /d/a/b; count 0 gives the destination itself.
fs::path joined(const fs::path& destination, const RelPath& path, std::size_t count) {
  fs::path out = destination;
  for (std::size_t i = 0; i < count; ++i) out /= path[i];
  return out;
}
fs::path joined(const fs::path& destination, const RelPath& path) { return joined(destination, path, path.size()); }

CliError inspect_error(const fs::path& path, int code) {
  return CliError::io(fmt::format("Failed to inspect {}", path.string()), error::ErrorSource::from_errno(code));
}

// lstat(2): 0 and `st` filled, ENOENT when missing, another errno otherwise.
int read_own_metadata(const fs::path& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) == 0) return 0;
  // errno is read right after the failing call, before anything else can overwrite it.
  return errno;
}

// No link may sit on the first `count` names of `path` below the destination.
// A missing component ends the walk: nothing below it exists.
Status walk_without_links(const fs::path& destination, const RelPath& path, std::size_t count,
                          const ArchiveLink& link, ArchiveKind kind) {
  fs::path current = destination;
  for (std::size_t i = 0; i < count; ++i) {
    current /= path[i];
    struct stat st {};
    const int code = read_own_metadata(current, st);
    if (code == ENOENT) return {};
    if (code != 0) return inspect_error(current, code);
    // lstat does not follow the last component, so a link at any step is seen here rather than
    // resolved through.
    if (S_ISLNK(st.st_mode)) return unsafe_link_target_error(link, kind);
  }
  return {};
}

// Copies one link target into the link's place. It holds only references, so everything passed in,
// including the owner of the root fd, must outlive it. Every copied entry, recursion included,
// draws on the one shared budget.
class Copier {
public:
  Copier(const fs::path& destination, int root, const LinkPathSet& links, const ArchiveLink& link,
         ExtractionBudget& budget)
      : destination_(destination), root_(root), links_(links), link_(link), budget_(budget) {}

  Status copy(const RelPath& source, const RelPath& place);

private:
  Status copy_directory(const RelPath& source, const RelPath& place);
  Status copy_file(const RelPath& source, const RelPath& place);

  const fs::path& destination_;
  int root_;
  const LinkPathSet& links_;
  const ArchiveLink& link_;
  ExtractionBudget& budget_;
};

Status Copier::copy(const RelPath& source, const RelPath& place) {
  const fs::path source_path = joined(destination_, source);
  const fs::path place_path = joined(destination_, place);
  const ArchiveKind kind = budget_.kind;

  struct stat st {};
  // This lstat does not follow a link at the target itself, so such a link is refused below. When
  // links are not skipped, a missing target fails here.
  if (const int code = read_own_metadata(source_path, st); code != 0) {
    return CliError::io(fmt::format("Failed to resolve link target for {}", place_path.string()),
                        error::ErrorSource::from_errno(code));
  }
  if (S_ISLNK(st.st_mode)) return unsafe_link_target_error(link_, kind);
  const bool directory = S_ISDIR(st.st_mode);
  // A directory costs no bytes, only an entry; a negative st_size is taken as 0.
  const std::uint64_t size = directory ? 0 : static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  // The byte check comes before the entry check, so a file too large for what is left reports the
  // extraction limit even when entries have also run out. With 100 bytes left, a 150-byte file is
  // refused, while a 100-byte file leaves 0.
  if (budget_.remaining_bytes < size) {
    return error::user_error_with_hint(fmt::format("{} link copies exceed the extraction limit.", kind_label(kind)),
                                std::string(kind_size_hint(kind)));
  }
  if (budget_.remaining_entries == 0) {
    return error::user_error_with_hint(fmt::format("{} link copies exceed the entry limit.", kind_label(kind)),
                                std::string(kind_size_hint(kind)));
  }
  // The budget is charged before copying begins, so a copy that fails afterwards has already been
  // charged. A directory's children are charged one by one as copy recurses into them.
  budget_.remaining_bytes -= size;
  budget_.remaining_entries -= 1;

  if (directory) return copy_directory(source, place);
  // Only regular files and directories are copied; any other file type ends in the user error
  // below.
  if (S_ISREG(st.st_mode)) return copy_file(source, place);
  return CliError::make(CliError::Kind::User, fmt::format("Unsupported link target in {}: {}", kind_label(kind),
                                                          source_path.string()));
}

Status Copier::copy_directory(const RelPath& source, const RelPath& place) {
  const fs::path place_path = joined(destination_, place);
  struct stat st {};
  const int code = read_own_metadata(place_path, st);
  // A missing place is opened below the root fd with the create flag set. An existing link there
  // is refused, and an existing directory is reused, so the copy merges into what it already
  // holds.
  if (code == ENOENT) {
    if (IoResult<UniqueFd> made = open_dir_below(root_, place, place.size(), true); !made) {
      return CliError::io(fmt::format("Failed to create directory {}", place_path.string()), made.error());
    }
  } else if (code != 0) {
    return inspect_error(place_path, code);
  } else if (S_ISLNK(st.st_mode)) {
    return unsafe_link_target_error(link_, budget_.kind);
  } else if (!S_ISDIR(st.st_mode)) {
    return CliError::make(CliError::Kind::User,
                          fmt::format("Cannot replace file with directory: {}", place_path.string()));
  }

  // The listing is taken whole before anything is copied, so entries this
  // copy adds to the tree are not listed again.
  const fs::path source_path = joined(destination_, source);
  const auto list_failed = [&](int error_code) {
    return CliError::io(fmt::format("Failed to read directory {}", source_path.string()),
                        error::ErrorSource::from_errno(error_code));
  };
  std::vector<std::string> names;
  {
    IoResult<UniqueFd> dir = open_dir_below(root_, source, source.size(), false);
    if (!dir) return CliError::io(fmt::format("Failed to read directory {}", source_path.string()), dir.error());
    // On success fdopendir takes over the descriptor, so it is released from the UniqueFd to avoid
    // a second close. On failure the UniqueFd still owns the descriptor and closes it.
    DIR* stream = ::fdopendir(dir->get());
    if (stream == nullptr) return list_failed(errno);
    (void)dir->release();
    for (;;) {
      // errno is cleared first because readdir returns null both at the end of the listing and on
      // an error. Only a nonzero errno afterwards means a failed read, and the stream is closed in
      // either case.
      errno = 0;
      const struct dirent* item = ::readdir(stream);
      if (item == nullptr) {
        const int read_code = errno;
        ::closedir(stream);
        if (read_code != 0) return list_failed(read_code);
        break;
      }
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      names.push_back(name);
    }
  }

  for (const std::string& name : names) {
    RelPath child = source;
    child.push_back(name);
    if (links_.count(child) != 0) continue;  // that link is copied by its own record
    RelPath child_place = place;
    child_place.push_back(name);
    // Recursion goes through copy, so each child is lstat-checked, refused if it is a link, and
    // charged to the budget.
    BRV_TRY_STATUS(copy(child, child_place));
  }
  return {};
}

Status Copier::copy_file(const RelPath& source, const RelPath& place) {
  const fs::path place_path = joined(destination_, place);
  // This opens the directories down to the parent of `place`, place.size() - 1 components, so
  // `place` must not be empty; apply_archive_links refuses empty link paths before any copy.
  IoResult<UniqueFd> parent = open_dir_below(root_, place, place.size() - 1, true);
  if (!parent) {
    return CliError::io(fmt::format("Failed to create directory {}", place_path.parent_path().string()),
                        parent.error());
  }
  struct stat st {};
  // An existing link at the place is refused. Any other lstat outcome, including an error, lets
  // the file creation go ahead.
  if (read_own_metadata(place_path, st) == 0 && S_ISLNK(st.st_mode)) {
    return unsafe_link_target_error(link_, budget_.kind);
  }

  const auto copy_failed = [&](error::SourcePtr failure) {
    return CliError::io(fmt::format("Failed to copy link target {}", place_path.string()), std::move(failure));
  };
  IoResult<UniqueFd> from = open_file_below(root_, source);
  if (!from) return copy_failed(from.error());
  struct stat source_st {};
  if (::fstat(from->get(), &source_st) != 0) return copy_failed(error::ErrorSource::from_errno(errno));
  // The new file takes its mode from fstat on the opened source descriptor, so the mode belongs to
  // the file actually being read.
  IoResult<UniqueFd> to = create_file_in(parent->get(), place.back(), source_st.st_mode);
  if (!to) return copy_failed(to.error());
  if (IoStatus copied = copy_fd(from->get(), to->get()); !copied) return copy_failed(copied.error());
  return {};
}

}  // namespace

CliError unsafe_link_target_error(const ArchiveLink& link, ArchiveKind kind) {
  return CliError::make(CliError::Kind::User,
                        fmt::format("Unsafe link target in {} archive: {} -> {}", kind_label(kind),
                                    rel_text(link.link_path), rel_text(link.target_path)));
}

// Each component of `base` must match the component at the same step of `path`, so /dx is not
// within /d even though its text starts with /d. The empty component that std::filesystem yields
// for a trailing separator is skipped, and extra components in `path` are allowed.
bool path_within(const fs::path& path, const fs::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

Status ensure_inside_destination(const fs::path& destination, const fs::path& canonical, const RelPath& path,
                                 const ArchiveLink& link, ArchiveKind kind) {
  // The walk starts at the full path and moves up one component while lstat reports it missing.
  // The first existing component is resolved with fs::canonical, following every link, and must
  // land inside `canonical`. For a/b/c where only a exists, as a link to /etc, a resolves to /etc
  // and is refused.
  std::size_t count = path.size();
  for (;;) {
    const fs::path current = joined(destination, path, count);
    struct stat st {};
    const int code = read_own_metadata(current, st);
    if (code == ENOENT) {
      if (count == 0) return {};
      --count;
      // The destination itself is never resolved here: reaching zero components ends the walk with
      // success.
      if (count == 0) return {};
      continue;
    }
    if (code != 0) return inspect_error(current, code);
    std::error_code ec;
    const fs::path resolved = fs::canonical(current, ec);
    // A resolution error, such as a dangling link, is reported as an unsafe link target, not as an
    // I/O failure.
    if (ec || !path_within(resolved, canonical)) return unsafe_link_target_error(link, kind);
    return {};
  }
}

Status copy_link_target(const fs::path& destination, const RelPath& source, const RelPath& place,
                        const LinkPathSet& links, const ArchiveLink& link, ExtractionBudget& budget) {
  // The root fd is opened from `destination` as given and stays open until the copy returns, since
  // the Copier only borrows it.
  IoResult<UniqueFd> root = open_root(destination.string());
  if (!root) return CliError::io(fmt::format("Failed to inspect {}", destination.string()), root.error());
  return Copier(destination, root->get(), links, link, budget).copy(source, place);
}

Status apply_archive_links(const fs::path& destination, const fs::path& canonical,
                           const std::vector<ArchiveLink>& links, ExtractionBudget& budget, UnsafeLinks unsafe_links) {
  // With no links nothing is opened, so a destination that cannot be inspected goes unreported.
  if (links.empty()) return {};
  LinkPathSet set;
  for (const ArchiveLink& link : links) set.insert(link.link_path);

  // Unlike copy_link_target, this opens the root fd from the canonical path.
  IoResult<UniqueFd> root = open_root(canonical.string());
  if (!root) return CliError::io(fmt::format("Failed to inspect {}", destination.string()), root.error());
  const ArchiveKind kind = budget.kind;
  // The checks that prove a link safe to copy; a failure is the link's refusal.
  auto check = [&](const ArchiveLink& link) -> Status {
    // An empty link path would make end() - 1 and size() - 1 below invalid and would stand for the
    // root, so it is refused first.
    if (link.link_path.empty()) return unsafe_link_target_error(link, kind);
    const RelPath parent(link.link_path.begin(), link.link_path.end() - 1);
    // The parent, the place and the target are each resolved through their nearest existing
    // ancestor and must land inside the canonical destination.
    BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, parent, link, kind));
    BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, link.link_path, link, kind));
    BRV_TRY_STATUS(ensure_inside_destination(destination, canonical, link.target_path, link, kind));
    // Neither the target nor the way to the link's place may pass through a
    // link already in the tree.
    BRV_TRY_STATUS(walk_without_links(destination, link.target_path, link.target_path.size(), link, kind));
    // The place's own last component is left out here; an existing link there is refused later by
    // copy_file or copy_directory.
    BRV_TRY_STATUS(walk_without_links(destination, link.link_path, link.link_path.size() - 1, link, kind));
    // The target is compared against every recorded link path, not only those already copied. So a
    // target at or below any link of the archive is refused whatever the archive order.
    for (const RelPath& other : set) {
      if (rel_starts_with(link.target_path, other)) return unsafe_link_target_error(link, kind);
    }
    return {};
  };
  const bool skip = unsafe_links == UnsafeLinks::Skip;
  for (const ArchiveLink& link : links) {
    Status checked = check(link);
    if (!checked) {
      // In skip mode only user errors, the refusals, pass a link over; I/O failures still end the
      // whole run.
      if (skip && checked.error().is(CliError::Kind::User)) continue;
      return checked;
    }
    if (skip) {
      // A target that does not exist (yet) leaves the link out.
      struct stat st {};
      if (read_own_metadata(joined(destination, link.target_path, link.target_path.size()), st) == ENOENT) continue;
    }
    // Links are handled in archive order on the same tree, so copies made for earlier links are
    // already present when later links are checked and copied.
    BRV_TRY_STATUS(Copier(destination, root->get(), set, link, budget).copy(link.target_path, link.link_path));
  }
  return {};
}

}  // namespace brv::archive
