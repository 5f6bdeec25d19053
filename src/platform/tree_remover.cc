#include "platform/tree_remover.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The walk holds no stack of open directories, so no depth is too deep: the
// tree is taken apart from its top. Each directory just below the top is
// emptied, its files unlinked and its own directories moved up to the top
// under fresh names, and then removed; the top is read again until nothing
// is left. Every directory moves at most once, so the walk ends. A
// directory of another mount than the top's (a mount point) is never
// opened, moved or changed: it stays in the directory that holds it, which
// stays too (though it may have been moved up to the top itself).

namespace brv::platform {
namespace {

// The layout of a Linux directory entry as getdents64 returns it (glibc
// declares no wrapper): inode (8 bytes), offset (8), record length (2),
// type (1), then the name ending in NUL.
constexpr std::size_t kTreeDirentLengthAt = 16;
constexpr std::size_t kTreeDirentNameAt = 19;
constexpr std::size_t kTreeReadBuffer = 4096;

bool is_tree_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls `visit` with the name of every entry of the open directory `fd`
// but "." and "..", reading it from its start. False when reading fails.
template <class Visit>
bool visit_tree_entries(int fd, Visit visit) {
  alignas(8) char buffer[kTreeReadBuffer];
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    for (long offset = 0; offset < n;) {
      unsigned short length = 0;
      std::memcpy(&length, buffer + offset + kTreeDirentLengthAt, sizeof length);
      const char* name = buffer + offset + kTreeDirentNameAt;
      offset += length;
      if (!is_tree_dot_entry(name)) visit(name);
    }
  }
}

// Writes the decimal digits of `value` at `out`; the end of what it wrote.
char* put_tree_digits(char* out, unsigned long value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// Where a directory lies: its device and, where the system tells it, its
// mount. A folder bind-mounted from the same file system has the device of
// what is around it, but a mount of its own.
struct TreePlace {
  dev_t device = 0;
  std::uint64_t mount = 0;
  bool mount_known = false;
};

// Looks up where the entry `name` of `dir_fd` lies, not following a link
// (`flags` AT_EMPTY_PATH with an empty name: `dir_fd` itself). False when
// it cannot be looked at.
bool look_up_tree_place(int dir_fd, const char* name, int flags, TreePlace& place) {
  struct statx sx {};
  if (::statx(dir_fd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &sx) == 0) {
    place.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    place.mount = sx.stx_mnt_id;
    place.mount_known = (sx.stx_mask & STATX_MNT_ID) != 0;
    return true;
  }
  // Where statx is refused (a container's profile may), the device alone
  // tells: a folder bind-mounted from the tree's own file system is then
  // not told apart.
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, flags | AT_SYMLINK_NOFOLLOW) != 0) return false;
  place = TreePlace{st.st_dev, 0, false};
  return true;
}

// What one removal carries along: where its top lies, the serial of the
// next fresh name and the system error of the first step that failed (0:
// none yet). Later failures are mostly that first one's consequences (a
// directory left non-empty), so the first is the cause worth reporting.
struct TreeWalk {
  TreePlace top;
  bool top_known = false;  // false until the top is open
  unsigned long serial = 0;
  int error = 0;
  // Notes `code` unless a failure was noted already; false, for returning.
  bool fail(int code) {
    if (error == 0) error = code;
    return false;
  }
  // Takes where the top, open as `top_fd`, lies; false when it cannot.
  bool settle_top(int top_fd) {
    top_known = look_up_tree_place(top_fd, "", AT_EMPTY_PATH, top);
    return top_known;
  }
  // Whether the entry `name` of `dir_fd` (see look_up_tree_place) is seen
  // to lie on another device or mount than the top. One that cannot be
  // looked at is not: the step that follows fails on it by itself.
  bool elsewhere(int dir_fd, const char* name, int flags) const {
    TreePlace place;
    if (!top_known || !look_up_tree_place(dir_fd, name, flags, place)) return false;
    return place.device != top.device || (place.mount_known && top.mount_known && place.mount != top.mount);
  }
};

// Gives the owner of the directory `name` of `parent_fd` read, write and
// search permission on it where some is missing. The mode is changed
// through a descriptor of the directory itself, opened without following
// links, so that a link swapped in for it after it was looked at is never
// followed. The descriptor is an O_PATH one, which needs no permission on
// the directory (one its owner may not read cannot be opened for reading);
// fchmod refuses such a descriptor, so its entry in /proc, which names
// exactly that directory, is changed instead; without /proc, a descriptor
// opened for reading is used. A directory of another mount keeps its mode.
void open_up_tree_mode(int parent_fd, const char* name, const TreeWalk& walk) {
  const int fd = ::openat(parent_fd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  const bool nothing_to_do = ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IRWXU) == S_IRWXU ||
                             walk.elsewhere(fd, "", AT_EMPTY_PATH);
  const mode_t mode = (st.st_mode & 07777) | S_IRWXU;
  static constexpr char kProcFd[] = "/proc/self/fd/";
  char proc[48];
  std::memcpy(proc, kProcFd, sizeof kProcFd - 1);
  *put_tree_digits(proc + sizeof kProcFd - 1, static_cast<unsigned long>(fd)) = '\0';
  const bool changed = nothing_to_do || ::chmod(proc, mode) == 0;
  ::close(fd);
  if (changed) return;
  const int readable = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (readable < 0) return;
  struct stat opened {};
  if (::fstat(readable, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
    (void)::fchmod(readable, mode);
  }
  ::close(readable);
}

// Whether the entry `name` of `parent_fd` is a directory (not a link to
// one) of the tree's own mount; its owner is given read, write and search
// permission on it where some is missing, so that it can be read, emptied
// and moved. A directory of another mount (a mount point) is not the
// tree's to take apart: it is left as it is and EBUSY, what removing it
// would give, is noted in `walk`.
bool open_up_tree_directory(int parent_fd, const char* name, TreeWalk& walk) {
  struct stat st {};
  if (::fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (walk.elsewhere(parent_fd, name, 0)) return walk.fail(EBUSY);
  if ((st.st_mode & S_IRWXU) != S_IRWXU) open_up_tree_mode(parent_fd, name, walk);
  return true;
}

// Writes ".brv-rm-<serial>" into `out`, which holds at least 32 bytes.
void tree_serial_name(char* out, unsigned long serial) {
  static constexpr char kStem[] = ".brv-rm-";
  std::memcpy(out, kStem, sizeof kStem - 1);
  *put_tree_digits(out + sizeof kStem - 1, serial) = '\0';
}

// Moves the directory `name` of `dir_fd` to the top of the tree, `top_fd`,
// under a name no entry there has.
bool move_to_tree_top(int dir_fd, const char* name, int top_fd, TreeWalk& walk) {
  char fresh[32];
  for (int attempt = 0; attempt < 1000; ++attempt) {
    tree_serial_name(fresh, walk.serial++);
    if (::renameat2(dir_fd, name, top_fd, fresh, RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return walk.fail(errno);
    // A file system without exclusive renames: a free name is looked for
    // first.
    struct stat st {};
    if (::fstatat(top_fd, fresh, &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    return ::renameat(dir_fd, name, top_fd, fresh) == 0 || walk.fail(errno);
  }
  return walk.fail(EEXIST);
}

// Unlinks the entry `name` of `dir_fd`. Gone: it is no longer there; Kept:
// it is a directory (errno EISDIR); Failed: anything else (noted in `walk`).
enum class TreeUnlink { Gone, Kept, Failed };
TreeUnlink unlink_tree_entry(int dir_fd, const char* name, TreeWalk& walk) {
  if (::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return TreeUnlink::Gone;
  // EPERM is what some systems say for unlink on a directory.
  if (errno == EISDIR || errno == EPERM) return TreeUnlink::Kept;
  walk.fail(errno);
  return TreeUnlink::Failed;
}

// What taking one entry of the top apart did: removed it, changed what lies
// below it without removing it yet, or nothing.
enum class TreeStep { Removed, Changed, Stuck };

// Takes the entry `name` of the top `top_fd` apart: a file or link is
// unlinked; a directory is emptied (its directories moved up to the top)
// and removed.
TreeStep take_tree_entry_apart(int top_fd, const char* name, TreeWalk& walk) {
  const TreeUnlink unlinked = unlink_tree_entry(top_fd, name, walk);
  if (unlinked == TreeUnlink::Gone) return TreeStep::Removed;
  if (unlinked == TreeUnlink::Failed) return TreeStep::Stuck;
  const int refused = errno;  // EISDIR, or EPERM: a directory, or a file that may not go
  if (!open_up_tree_directory(top_fd, name, walk)) {
    walk.fail(refused);
    return TreeStep::Stuck;
  }
  const int fd = ::openat(top_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    walk.fail(errno);
    return TreeStep::Stuck;
  }
  // What was opened is checked again: a mount made meanwhile is not entered.
  if (walk.elsewhere(fd, "", AT_EMPTY_PATH)) {
    ::close(fd);
    walk.fail(EBUSY);
    return TreeStep::Stuck;
  }
  bool changed = false;
  // Entries are read again from the start after a pass that changed some,
  // since changes move the others about.
  for (bool pass_changed = true; pass_changed;) {
    pass_changed = false;
    const bool read = visit_tree_entries(fd, [&](const char* entry) {
      const TreeUnlink step = unlink_tree_entry(fd, entry, walk);
      bool done = step == TreeUnlink::Gone;
      if (step == TreeUnlink::Kept) {
        const int refused = errno;
        done = open_up_tree_directory(fd, entry, walk) ? move_to_tree_top(fd, entry, top_fd, walk) : walk.fail(refused);
      }
      pass_changed = pass_changed || done;
    });
    changed = changed || pass_changed;
    if (!read) {
      walk.fail(errno);
      break;
    }
  }
  ::close(fd);
  if (::unlinkat(top_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return TreeStep::Removed;
  walk.fail(errno);
  return changed ? TreeStep::Changed : TreeStep::Stuck;
}

// Takes apart every entry of the top `top_fd` but the one named `spared`
// (none when null), until nothing more changes.
void empty_tree_top(int top_fd, const char* spared, TreeWalk& walk) {
  for (bool progress = true; progress;) {
    progress = false;
    const bool read = visit_tree_entries(top_fd, [&](const char* name) {
      if (spared != nullptr && std::strcmp(name, spared) == 0) return;
      progress = take_tree_entry_apart(top_fd, name, walk) != TreeStep::Stuck || progress;
    });
    if (!read) {
      walk.fail(errno);
      break;
    }
  }
}

// Empties the open directory `top` (the entry named `last` only once
// nothing else is left, see remove_directory_tree); false when something
// other than `last` is left, so that the top must stay as it is. Failures
// on the way are noted in `walk`; the top's own removal tells whether they
// left anything.
bool empty_tree(int top, const char* last, TreeWalk& walk) {
  empty_tree_top(top, last, walk);
  if (last == nullptr) return true;
  bool others = false;
  const bool read = visit_tree_entries(top, [&](const char* name) { others = others || std::strcmp(name, last) != 0; });
  if (!read || others) return walk.fail(read ? ENOTEMPTY : errno);
  if (take_tree_entry_apart(top, last, walk) == TreeStep::Changed) empty_tree_top(top, nullptr, walk);
  return true;
}

}  // namespace

TreeRemoval remove_directory_tree(const char* path, const char* last) {
  TreeWalk walk;
  const TreeUnlink unlinked = unlink_tree_entry(AT_FDCWD, path, walk);
  if (unlinked != TreeUnlink::Kept) return {walk.error};
  const int refused = errno;  // EISDIR, or EPERM: a directory, or a file that may not go
  if (!open_up_tree_directory(AT_FDCWD, path, walk)) return {refused};
  const int top = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (top < 0) return {errno};
  if (!walk.settle_top(top)) {
    const int code = errno;
    ::close(top);
    return {code};
  }
  const bool emptied = empty_tree(top, last, walk);
  ::close(top);
  if (!emptied) return {walk.error};
  if (::rmdir(path) == 0 || errno == ENOENT) return {};
  walk.fail(errno);
  return {walk.error};
}

TreeRemoval remove_directory_tree_at(int dir_fd, const char* path, const char* last) {
  TreeWalk walk;
  struct stat top {};
  if (::fstat(dir_fd, &top) != 0) return {errno};
  if (!S_ISDIR(top.st_mode)) return {ENOTDIR};
  if ((top.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(dir_fd, (top.st_mode & 07777) | S_IRWXU) != 0) return {errno};
  if (!walk.settle_top(dir_fd)) return {errno};
  if (!empty_tree(dir_fd, last, walk)) return {walk.error};
  // rmdir takes only an empty directory: a name that came to stand for
  // another one with something in it keeps it.
  struct stat named {};
  if (::lstat(path, &named) != 0) return {errno == ENOENT ? walk.error : errno};
  if (named.st_dev != top.st_dev || named.st_ino != top.st_ino) return {walk.error};
  if (::rmdir(path) == 0 || errno == ENOENT) return {};
  walk.fail(errno);
  return {walk.error};
}

}  // namespace brv::platform
