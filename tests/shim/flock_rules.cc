// flock as other file systems take it, for tests: BRV_TEST_LOCK_RULES
// chooses the rules ("nfs": an exclusive lock only on a descriptor open for
// writing, a shared one only on one open for reading, EBADF otherwise, as
// an NFS client without local locks emulates flock by a whole-file
// byte-range lock; "none": every lock refused with ENOLCK); unset or
// anything else, the system's own. Linked into the unit test program, where
// its flock takes the place of the C library's, and built into a library to
// preload into brv (LD_PRELOAD) for the end-to-end tests.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "rules_log.h"

extern "C" int flock(int fd, int operation) {
  const char* rules = std::getenv("BRV_TEST_LOCK_RULES");
  const int kind = operation & ~LOCK_NB;
  if (rules != nullptr && kind != LOCK_UN) {
    if (std::strcmp(rules, "none") == 0) {
      brv_shim::note_rule("flock", rules);
      errno = ENOLCK;
      return -1;
    }
    if (std::strcmp(rules, "nfs") == 0) {
      brv_shim::note_rule("flock", rules);
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0) return -1;
      const int access = flags & O_ACCMODE;
      if ((kind == LOCK_EX && access == O_RDONLY) || (kind == LOCK_SH && access == O_WRONLY)) {
        errno = EBADF;
        return -1;
      }
    }
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
