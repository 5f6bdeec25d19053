/*
 * Tests verify_sha256_checksum, which compares the SHA-256 of an open archive with the first
 * whitespace-separated token of a checksum text. The helper writes "abc" to a temporary file and
 * leaves its descriptor at the end, so every passing case also shows that hashing starts from the
 * beginning of the file.
 */
#include "commands/update/checksum.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/unique_fd.h"
#include "support/temp_dir.h"

namespace brv::commands::update {
namespace {

// SHA-256 of "abc".
constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// The file "abc", open; its position is at the end, which the check ignores.
platform::UniqueFd abc_file(const testing::TempDir& tmp) {
  testing::write_file(tmp / "a.tar.gz", "abc");
  platform::UniqueFd fd(::open((tmp / "a.tar.gz").c_str(), O_RDONLY | O_CLOEXEC));
  ::lseek(fd.get(), 0, SEEK_END);
  return fd;
}

TEST(VerifySha256ChecksumTest, ReadsTheFirstTokenInAnyCase) {
  testing::TempDir tmp;
  const platform::UniqueFd archive = abc_file(tmp);
  std::string upper = kAbc;
  // An upper-case copy of the hash shows the comparison ignores case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::string> texts;
  texts.emplace_back(kAbc);
  // Leading blank lines and spaces are skipped, and the file name after the hash is ignored.
  texts.push_back(std::string("\n  ").append(upper).append("  a.tar.gz\n"));
  // A tab ends the token too, and whatever follows it is ignored.
  texts.push_back(std::string(kAbc).append("\tjunk"));
  for (const std::string& text : texts) {
    EXPECT_TRUE(verify_sha256_checksum(archive.get(), "a.tar.gz", text).ok()) << text;
  }
}

TEST(VerifySha256ChecksumTest, ReportsFormatAndMismatch) {
  testing::TempDir tmp;
  const platform::UniqueFd archive = abc_file(tmp);
  // Text of only whitespace has no token, which gives a User error about the format.
  Status empty = verify_sha256_checksum(archive.get(), "a.tar.gz", " \n\t");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message(), "Invalid checksum file format");
  EXPECT_EQ(empty.error().kind(), CliError::Kind::User);

  // A token that does not match is reported lowercased next to the computed hash, and the error
  // gives exit code 1.
  Status wrong = verify_sha256_checksum(archive.get(), "a.tar.gz", "00FF");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().message(),
            "Checksum verification failed for a.tar.gz (expected 00ff, got "
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad)");
  EXPECT_EQ(error::exit_code(wrong.error()), 1);
}

}  // namespace
}  // namespace brv::commands::update
