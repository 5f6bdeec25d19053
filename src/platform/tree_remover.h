#pragma once

// Removing a directory with everything in it, also from a signal handler.

namespace brv::platform {

// Removes `path` with everything below it, however deeply nested, never
// following a link: a link is removed itself and what it leads to stays.
// Directories without read, write or search permission for their owner are
// opened up first. Uses only calls a signal handler may make, allocates
// nothing and holds two descriptors at a time. A `path` that is not a
// directory is unlinked. Returns false when something could not be removed.
bool remove_directory_tree(const char* path);

}  // namespace brv::platform
