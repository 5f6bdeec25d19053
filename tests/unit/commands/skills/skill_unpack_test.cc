/*
 * Checks unpack_skill_archive, which extracts a ZIP read from a file descriptor into a staging
 * directory. An entry is skipped with a warning when its path could leave the directory, when it
 * is not a regular file, when it would replace the top-level SKILL.md, or when it maps to a file
 * another entry already wrote. A link planted inside the staging directory makes the whole unpack
 * fail. Archives are built with ZipWriter into an anonymous file, and mark_as_symlink patches one
 * entry's central directory record after finish().
 */
#include "commands/skills/skill_unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/zip_writer.h"
#include "error/cli_error.h"
#include "platform/anonymous_file.h"
#include "platform/byte_stream.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// Marks the central directory entry of `name` as a Unix symbolic link.
void mark_as_symlink(int fd, const std::string& name) {
  // Scans the whole archive for central directory headers, which start with the signature
  // "PK\x01\x02".
  const std::string bytes = testing::read_descriptor(fd);
  // `at + 46 < size` keeps the fixed 46-byte header inside the buffer before its fields are read.
  for (std::size_t at = 0; at + 46 < bytes.size(); ++at) {
    if (bytes.compare(at, 4, "PK\x01\x02") != 0) continue;
    // Bytes 28 and 29 hold the little-endian file name length, and the name itself starts at
    // offset 46.
    const std::size_t length = static_cast<unsigned char>(bytes[at + 28]) | (static_cast<unsigned char>(bytes[at + 29]) << 8);
    // Both the bytes and the length must match, so a longer name that merely starts with `name` is
    // left alone.
    if (bytes.compare(at + 46, length, name) != 0 || length != name.size()) continue;
    // "Version made by" is version 20 with host 3, which is Unix, so readers take the high 16 bits
    // of the external attributes as a file mode.
    const unsigned char made_by[2] = {20, 3};
    // The symlink file type with 0777 permissions, placed in the high half of the attributes.
    const std::uint32_t attributes = (0120777u << 16);
    unsigned char attr_bytes[4];
    for (int i = 0; i < 4; ++i) attr_bytes[i] = static_cast<unsigned char>((attributes >> (8 * i)) & 0xFF);
    // pwrite patches the version-made-by field at offset 4 and the external attributes at offset
    // 38. Only the central directory record changes; the local header stays as written.
    ASSERT_EQ(::pwrite(fd, made_by, 2, static_cast<off_t>(at + 4)), 2);
    ASSERT_EQ(::pwrite(fd, attr_bytes, 4, static_cast<off_t>(at + 38)), 4);
  }
}

// Backslashes count as separators, so "a\\..\\..\\x" is unsafe and "docs\\b.md" lands at
// docs/b.md, which makes the later "docs/b.md" a collision. "./c.txt" lands at c.txt, "keep/"
// makes a directory, and only the top-level SKILL.md is protected. Warnings appear in archive
// order.
TEST(SkillUnpackTest, UnsafeAndCollidingEntriesAreSkippedAndNothingLeavesTheStagingDirectory) {
  testing::TempDir dir;
  const fs::path staging = dir.path() / "stage";
  fs::create_directories(staging);
  testing::write_file(staging / "SKILL.md", "keep");
  platform::AnonymousFile zip = platform::create_anonymous_file(dir.path());
  archive::ZipWriter writer(zip.fd.get());
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"../evil.txt", "e"},     {"/abs", "e"},           {"a\\..\\..\\x", "e"}, {"link", "../../outside"},
      {"SKILL.md", "replaced"}, {"docs/SKILL.md", "ok"}, {"docs\\b.md", "b"},  {"docs/b.md", "second"},
      {"keep/", ""},            {"./c.txt", "c"},
  };
  for (const auto& [name, content] : entries) {
    platform::TextSource source(content);
    ASSERT_TRUE(writer.add_file(name, source)) << name;
  }
  ASSERT_TRUE(writer.finish());
  mark_as_symlink(zip.fd.get(), "link");

  testing::TestContext t;
  // Skipped entries are only warnings; the unpack as a whole still succeeds.
  ASSERT_TRUE(unpack_skill_archive(t.ctx(), zip.fd.get(), "skill-files.zip", staging)) << t.err();
  EXPECT_EQ(t.err(),
            "warning: Skipping archive entry `../evil.txt`: its path is unsafe.\n"
            "warning: Skipping archive entry `/abs`: its path is unsafe.\n"
            "warning: Skipping archive entry `a\\..\\..\\x`: its path is unsafe.\n"
            "warning: Skipping archive entry `link`: it is not a regular file.\n"
            "warning: Skipping archive entry `SKILL.md`: it would overwrite SKILL.md.\n"
            "warning: Skipping archive entry `docs/b.md`: `" + (staging / "docs" / "b.md").string() +
            "` was already written by another attachment.\n");
  EXPECT_EQ(read_file(staging / "SKILL.md"), "keep");
  EXPECT_EQ(read_file(staging / "docs" / "SKILL.md"), "ok");
  EXPECT_EQ(read_file(staging / "docs" / "b.md"), "b");
  EXPECT_EQ(read_file(staging / "c.txt"), "c");
  EXPECT_TRUE(fs::is_directory(staging / "keep"));
  EXPECT_FALSE(fs::exists(staging / "link"));
  EXPECT_FALSE(fs::exists(dir.path() / "evil.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
  // Listing the temp directory shows that only "stage" exists, so no entry escaped and the
  // anonymous archive left no named file.
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(dir.path())) top.push_back(entry.path().filename().string());
  EXPECT_EQ(top, std::vector<std::string>{"stage"});
}

// Here staging/docs is a symlink to a directory outside the staging directory. Creating docs must
// fail with the path in the message, and nothing may appear in the outside directory.
TEST(SkillUnpackTest, ALinkPlantedInTheStagingDirectoryIsNeverWrittenThrough) {
  testing::TempDir dir;
  const fs::path staging = dir.path() / "stage";
  fs::create_directories(staging);
  fs::create_directories(dir.path() / "outside");
  fs::create_directory_symlink(dir.path() / "outside", staging / "docs");
  platform::AnonymousFile zip = platform::create_anonymous_file(dir.path());
  archive::ZipWriter writer(zip.fd.get());
  platform::TextSource source("x");
  ASSERT_TRUE(writer.add_file("docs/new.txt", source));
  ASSERT_TRUE(writer.finish());
  testing::TestContext t;
  Status status = unpack_skill_archive(t.ctx(), zip.fd.get(), "skill-files.zip", staging);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to create " + (staging / "docs").string());
  EXPECT_FALSE(fs::exists(dir.path() / "outside" / "new.txt"));
}

// Twenty-four bytes that are not a ZIP. The message starts with the display name that was passed
// in, and the exit code is 1.
TEST(SkillUnpackTest, NotAZipIsAProcessError) {
  testing::TempDir dir;
  platform::AnonymousFile zip = platform::create_anonymous_file(dir.path());
  ASSERT_EQ(::write(zip.fd.get(), "<html>nope</html>.......", 24), 24);
  testing::TestContext t;
  Status status = unpack_skill_archive(t.ctx(), zip.fd.get(), "skill-files.zip", dir.path());
  ASSERT_FALSE(status);
  // rfind with position 0 is used as a starts-with check.
  EXPECT_EQ(status.error().message().rfind("Failed to process skill-files.zip: ", 0), 0u);
  EXPECT_EQ(exit_code(status.error()), 1);
}

}  // namespace
}  // namespace brv::commands::skills
