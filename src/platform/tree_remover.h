#pragma once

// Removing a directory with everything in it, also from a signal handler.

namespace brv::platform {

// What remove_directory_tree did: true when nothing of the tree is left;
// otherwise `error` is the system error (errno) of the first step that
// failed, the cause to report.
struct TreeRemoval {
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

// Removes `path` with everything below it, however deeply nested, never
// following a link: a link is removed itself and what it leads to stays.
// Never descends into another file system: a directory mounted in the tree
// (a file system, or a folder bind-mounted there) stays in its directory
// with everything in it, neither emptied, moved nor changed; everything
// else that can go goes, and the removal fails (EBUSY where nothing failed
// before).
// Directories without read, write or search permission for their owner are
// opened up first: each is opened without following links (a link swapped
// in for it is never followed) and its mode changed through that
// descriptor. Uses only calls a signal handler may make, allocates nothing
// and holds at most three descriptors at a time. A `path` that is not a
// directory is unlinked. When `last` is given, the entry of that name at
// the top of `path` is removed only after everything else, so that a tree
// that cannot be wholly removed keeps it (a staging directory's mark).
[[nodiscard]] TreeRemoval remove_directory_tree(const char* path, const char* last = nullptr);

// The same for the directory open as `dir_fd` (for reading), whose name is
// `path`: what is removed is what is inside that directory, whatever `path`
// names meanwhile. The name goes last, and only while it names that
// directory: one moved away meanwhile stays where it went, empty, and what
// took its name stays too.
[[nodiscard]] TreeRemoval remove_directory_tree_at(int dir_fd, const char* path, const char* last = nullptr);

}  // namespace brv::platform
