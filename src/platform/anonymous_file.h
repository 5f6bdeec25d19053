#pragma once

// Temporary files without a name. A file holding the user's data (a
// snapshot, an archive, a download) is reached only through its descriptor,
// so no way the process can end — Ctrl+C, SIGTERM, SIGHUP, kill -9 — leaves
// it behind, and nothing has to be cleaned up.

#include <filesystem>

#include "platform/system_error.h"
#include "platform/unique_fd.h"

namespace brv::platform {

struct AnonymousFile {
  UniqueFd fd;        // open for reading and writing; invalid on failure
  SystemError error;  // why, when `fd` is invalid

  bool ok() const { return fd.valid(); }
};

// A new empty file in `directory` (on its file system), private to its owner
// (mode 0600 before the umask), that has no name: made with O_TMPFILE, or,
// where the file system does not offer that, created exclusively under a
// random name that is removed at once.
AnonymousFile create_anonymous_file(const std::filesystem::path& directory);

}  // namespace brv::platform
