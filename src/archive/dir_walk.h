#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "archive/entry_path.h"
#include "error/io_result.h"
#include "platform/unique_fd.h"

// File-system steps below an extraction root that never follow a symbolic
// link: every directory on the way is opened relative to its parent with
// O_NOFOLLOW, so a link placed in the tree (before or during the work) is
// refused instead of being written through.
namespace brv::archive {

using platform::UniqueFd;

// Opens the directory `root` itself (links in its own path followed: it is
// the caller's choice).
IoResult<UniqueFd> open_root(const std::string& root);

// Opens the directory at the first `count` names of `path` below `root`.
// Each must be a real directory; with `create`, missing ones are made with
// mode 0777 less the umask.
IoResult<UniqueFd> open_dir_below(int root, const RelPath& path, std::size_t count, bool create);

// Creates (or replaces) the regular file `name` in the directory `dir` and
// opens it for writing. An existing file is unlinked first, so that its other
// names, if any, keep their contents; an existing link is refused, an existing
// directory fails. Permission bits are `mode` & 0777, less the umask.
IoResult<UniqueFd> create_file_in(int dir, const std::string& name, unsigned mode);

// Opens the regular file at `path` below `root` for reading, following no link.
IoResult<UniqueFd> open_file_below(int root, const RelPath& path);

// Copies everything `from` still holds into `to`.
IoStatus copy_fd(int from, int to);

}  // namespace brv::archive
