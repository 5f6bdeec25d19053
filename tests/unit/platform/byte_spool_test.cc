#include "platform/byte_spool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "output/error_render.h"
#include "support/captured_file.h"
#include "support/temp_dir.h"

namespace brv::platform {
namespace {

// Uneven appends over a small limit: the file only ever takes whole
// multiples of the limit (the rest stays held, less than the limit), and
// every byte reads back in order from anywhere, across the line between
// the file and memory.
TEST(ByteSpoolTest, FileTakesWholeMultiplesOfTheLimitAndEverythingReadsBack) {
  brv::testing::TempDir dir;
  constexpr std::size_t kLimit = 4096;
  ByteSpool spool(dir.path(), kLimit);
  std::string expected;
  for (std::size_t piece : {100u, 4000u, 5000u, 1u, 13000u, 4096u, 777u, 9000u}) {
    std::string bytes(piece, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + expected.size() % 23 + (&c - bytes.data()) % 3);
    ASSERT_TRUE(spool.append(bytes));
    expected += bytes;
    ASSERT_EQ(spool.size(), expected.size());
    EXPECT_EQ(spool.file_size() % kLimit, 0u);
    EXPECT_LT(spool.held().size(), kLimit);
    EXPECT_EQ(spool.file_size() + spool.held().size(), expected.size());
  }
  ASSERT_GE(spool.file_descriptor(), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(::lseek(spool.file_descriptor(), 0, SEEK_END)), spool.file_size());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the file has no name

  std::string whole(expected.size(), '\0');
  ASSERT_TRUE(spool.read(0, whole.size(), whole.data()));
  EXPECT_TRUE(whole == expected);
  // A stretch that starts in the file and ends in memory.
  const std::uint64_t from = spool.file_size() - 10;
  std::string across(spool.held().size() + 10, '\0');
  ASSERT_TRUE(spool.read(from, across.size(), across.data()));
  EXPECT_EQ(across, expected.substr(static_cast<std::size_t>(from)));
}

// While it lives, no file of this process may grow past `bytes`, and a
// write past it fails (as on a full disk) instead of raising SIGXFSZ.
class SpoolFileSizeCap {
public:
  explicit SpoolFileSizeCap(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit capped = old_limit_;
    capped.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~SpoolFileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  SpoolFileSizeCap(const SpoolFileSizeCap&) = delete;
  SpoolFileSizeCap& operator=(const SpoolFileSizeCap&) = delete;

private:
  rlimit old_limit_{};
  void (*old_handler_)(int);
};

// The error as a run without --verbose shows it.
std::string spool_error_shown(const Status& status) {
  if (status) return "no error";
  brv::testing::CapturedFile file;
  output::StyledStream stream(output::ColorStream(file.fd(), output::ColorKind::Strip), false);
  output::render_cli_error_to(stream, status.error(), false);
  return file.contents();
}

// A spool that cannot keep its bytes says why, without --verbose too: its
// directory is not there, or its file may not grow (a full disk).
TEST(ByteSpoolTest, AFailureNamesItsCause) {
  brv::testing::TempDir dir;
  ByteSpool missing(dir / "missing", 4);
  const Status not_made = missing.append("0123456789");
  ByteSpool capped(dir.path(), 4);
  Status not_written;
  {
    SpoolFileSizeCap cap(4096);
    not_written = capped.append(std::string(8192, 'x'));
  }
  EXPECT_EQ(spool_error_shown(not_made),
            "error: Failed to create a temporary file\n  caused by: No such file or directory (os error 2)\n");
  EXPECT_EQ(spool_error_shown(not_written),
            "error: Failed to write a temporary file\n  caused by: File too large (os error 27)\n");
}

}  // namespace
}  // namespace brv::platform
