/*
 * Tests check_quickstart_destination. It walks up from a destination to the first path that exists
 * and accepts it only if that path is a directory, with symlinks followed. The test builds files,
 * directories and links, checks the message and hint of each refusal, and then checks that the
 * walk created nothing.
 */
#include "commands/workers/custom_block/quickstart_destination.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace brv::commands::workers::custom_block {
namespace {

namespace fs = std::filesystem;

// One message covers every case where the first existing path is not a directory, whether it is a
// file, a link to a file or a dangling link.
constexpr const char* kNotADirectory = "Destination contains a non-directory or dangling symlink.";

TEST(QuickstartDestinationTest, TheFirstExistingPathMustBeAWritableDirectory) {
  brv::testing::TempDir base;
  fs::create_directories(base / "empty");
  brv::testing::write_file(base / "file", "x");
  // One link points nowhere, one points to a directory and one points to a file. Each is tested
  // both as the destination and as a step on the way.
  fs::create_symlink(base / "missing", base / "dangling");
  fs::create_symlink(base / "empty", base / "to_dir");
  fs::create_symlink(base / "file", base / "to_file");

  struct Case {
    const char* name;
    fs::path destination;
    std::optional<std::string> error;  // none: accepted
  };
  // Missing levels below an existing directory are fine, including below a link to a directory.
  // Below a regular file, the file is the first existing path, so the destination is refused.
  const std::vector<Case> cases = {
      {"existing_empty_directory", base / "empty", std::nullopt},
      {"three_levels_down", base / "a" / "b" / "c", std::nullopt},
      {"link_to_directory", base / "to_dir" / "new", std::nullopt},
      {"regular_file", base / "file", kNotADirectory},
      {"below_a_regular_file", base / "file" / "a" / "b", kNotADirectory},
      {"dangling_link", base / "dangling", kNotADirectory},
      {"link_to_file", base / "to_file", kNotADirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = check_quickstart_destination(c.destination);
    if (!c.error) {
      EXPECT_TRUE(status) << status.error().message();
      continue;
    }
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), *c.error);
    EXPECT_EQ(status.error().hint(), "Choose a destination beneath an existing writable directory.");
    EXPECT_EQ(error::exit_code(status.error()), 1);
  }
  // Nothing was created, and no probe was left behind.
  EXPECT_FALSE(fs::exists(base / "a"));
  EXPECT_TRUE(fs::is_empty(base / "empty"));
  // The listing must equal exactly the five entries made above, so any leftover file or directory
  // fails the test.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(base.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "empty", "file", "to_dir", "to_file"}));
}

TEST(QuickstartDestinationTest, AWalkThatFindsNothingHasNoParent) {
  // A single relative name that does not exist leaves the walk nothing to check, and that case
  // gets its own message and hint.
  const Status status = check_quickstart_destination("no-such-quickstart-destination-9f3a");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "No existing destination parent.");
  EXPECT_EQ(status.error().hint(), "Choose an existing writable parent directory.");
}

}  // namespace
}  // namespace brv::commands::workers::custom_block
