// statx as other systems answer it, for tests: BRV_TEST_STATX_RULES chooses
// ("unborn": the file system keeps no birth times, so the answer never has
// one; "refused": every call refused with EPERM, as container profiles
// written before the call existed do); unset or anything else, the
// system's own. Linked and preloaded as the flock of flock_rules.cc is.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "rules_log.h"

extern "C" int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) {
  const char* rules = std::getenv("BRV_TEST_STATX_RULES");
  if (rules != nullptr && std::strcmp(rules, "refused") == 0) {
    brv_shim::note_rule("statx", rules);
    errno = EPERM;
    return -1;
  }
  const long done = ::syscall(SYS_statx, dirfd, path, flags, mask, buffer);
  if (done == 0 && rules != nullptr && std::strcmp(rules, "unborn") == 0) {
    brv_shim::note_rule("statx", rules);
    buffer->stx_mask &= ~static_cast<unsigned int>(STATX_BTIME);
    std::memset(&buffer->stx_btime, 0, sizeof buffer->stx_btime);
  }
  return static_cast<int>(done);
}
