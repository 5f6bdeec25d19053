/*
 * Tests GzipSource, which reads gzip data from a file descriptor and yields decompressed bytes up
 * to a cap. It is read through a helper until it returns 0. The test shows three cases: a full
 * stream ends normally, a capped one stops at exactly the cap and reports reached_cap, and a
 * damaged trailer makes a read fail.
 */
#include "archive/gzip_source.h"

#include <gtest/gtest.h>

#include "support/raw_tar.h"
#include "unit/archive/archive_fixture.h"

namespace brv::archive {
namespace {

using brv::testing::TempDir;

// Reads everything; returns the byte count, or -1 on a failure.
long long drain(GzipSource& source) {
  // A 100,000-byte buffer; each read fills part of it, and 0 marks the end.
  std::vector<char> buffer(100'000);
  long long total = 0;
  for (;;) {
    const IoResult<std::size_t> got = source.read(buffer);
    if (!got) return -1;
    if (*got == 0) return total;
    total += static_cast<long long>(*got);
  }
}

TEST(GzipSourceTest, CapsTheStreamAndChecksTheTrailer) {
  TempDir dir;
  // The repeated-block zeros decompress to the right length and CRC.
  const std::string gz = brv::testing::gzip_with_zeros("abc", 5 * kMiB + 3);
  ArchiveFile file = test::archive_file(dir.path(), gz);

  // GzipSource reads from the descriptor's current offset, so each source needs it rewound to the
  // start.
  ASSERT_EQ(::lseek(file.fd(), 0, SEEK_SET), 0);
  GzipSource whole(file.fd(), 100 * kMiB);
  // "abc" plus 5 MiB + 3 zeros gives 5 MiB + 6 bytes, under the 100 MiB cap.
  EXPECT_EQ(drain(whole), static_cast<long long>(5 * kMiB + 6));
  EXPECT_FALSE(whole.reached_cap());

  ASSERT_EQ(::lseek(file.fd(), 0, SEEK_SET), 0);
  GzipSource capped(file.fd(), kMiB);
  // The capped source yields exactly 1 MiB and reports reaching the cap instead of failing.
  EXPECT_EQ(drain(capped), static_cast<long long>(kMiB));
  EXPECT_TRUE(capped.reached_cap());

  std::string bad = gz;
  // In the gzip trailer, the last 8 bytes are the CRC-32 and then the length. This flips a bit in
  // the CRC's last byte.
  bad[bad.size() - 5] = static_cast<char>(bad[bad.size() - 5] ^ 1);
  ArchiveFile bad_file = test::archive_file(dir.path(), bad);
  ASSERT_EQ(::lseek(bad_file.fd(), 0, SEEK_SET), 0);
  GzipSource broken(bad_file.fd(), 100 * kMiB);
  EXPECT_EQ(drain(broken), -1);
}

}  // namespace
}  // namespace brv::archive
