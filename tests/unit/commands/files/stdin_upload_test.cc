/*
 * Checks stdin_file_name, which gives the name of the file an open descriptor refers to, or no
 * name. The helper writes a file into a fresh temporary directory, opens it read-only, asks for
 * the name and closes the descriptor before returning.
 */
#include "commands/files/stdin_upload.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace brv::commands::files {
namespace {

// The name a descriptor open on `name` in a fresh directory is known by.
std::optional<std::string> name_behind_descriptor(const std::string& name) {
  testing::TempDir dir;
  testing::write_file(dir / name, "x");
  const int fd = ::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC);
  // This uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
  // returning void, and this helper returns the name.
  EXPECT_GE(fd, 0) << name;
  std::optional<std::string> found = stdin_file_name(fd);
  ::close(fd);
  return found;
}

TEST(StdinFileNameTest, TakesTheLinkedFilesNameUnlessItLooksLikeNoFile) {
  EXPECT_EQ(name_behind_descriptor("photo.png"), "photo.png");
  EXPECT_EQ(name_behind_descriptor("résumé.pdf"), "résumé.pdf");
  for (const char* refused : {"stdin", "a:b", "[x]", "\xff.bin"}) {
    EXPECT_EQ(name_behind_descriptor(refused), std::nullopt) << refused;
  }
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_EQ(stdin_file_name(pipe_fds[0]), std::nullopt);  // "pipe:[N]"
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace brv::commands::files
