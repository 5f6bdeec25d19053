#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/process.h"

namespace brv::platform {
namespace {

using brv::testing::run_in_child;

// What the descriptor `fd` of this process is open on.
std::filesystem::path descriptor_target(int fd) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
}

// Each descriptor closed at start is held on /dev/null, so the next file
// opened gets a higher number; an output stays unwritable, as it was when
// closed, and an input reads as empty.
TEST(StandardDescriptorsTest, AClosedDescriptorIsHeldAsItWas) {
  for (const int fd : {0, 1, 2}) {
    const int status = run_in_child([fd] {
      ::close(fd);
      hold_closed_standard_descriptors();
      if (::fcntl(fd, F_GETFD) == -1) return 10;
      if (descriptor_target(fd) != "/dev/null") return 11;
      if (::open("/dev/null", O_RDONLY) <= 2) return 12;
      char byte = 0;
      if (fd == STDIN_FILENO) return ::read(fd, &byte, 1) == 0 ? 0 : 13;
      errno = 0;
      if (::write(fd, "x", 1) != -1) return 14;
      return errno == EBADF ? 0 : 15;
    });
    EXPECT_EQ(status, 0) << "descriptor " << fd;
  }
}

TEST(StandardDescriptorsTest, AnOpenOutputIsLeftAsItIs) {
  const int status = run_in_child([] {
    int ends[2];
    if (::pipe(ends) != 0) return 10;
    if (::dup2(ends[1], STDOUT_FILENO) < 0) return 11;
    hold_closed_standard_descriptors();
    if (::write(STDOUT_FILENO, "x", 1) != 1) return 12;
    char byte = 0;
    return ::read(ends[0], &byte, 1) == 1 && byte == 'x' ? 0 : 13;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace brv::platform
