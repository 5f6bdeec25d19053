/*
 * Tests the checks made before a worker's source is recovered into a directory, and the install
 * that follows. check_source_recovery_destination refuses workers config paths that leave the
 * project or name no file, check_download_destination accepts only new or empty real directories
 * other than the working directory, and install_worker_source writes a checked archive into the
 * destination and rewrites the workers config with the given settings. Each test uses its own
 * temporary directories, so failures can be shown to leave nothing behind.
 */
#include "commands/workers/source_recovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "config/project_file.h"
#include "error/cli_error.h"
#include "unit/archive/archive_fixture.h"

namespace brv::commands::workers {
namespace {

using brv::testing::gzip;
using brv::testing::RawTar;
using brv::testing::read_file;
using brv::testing::TempDir;
using brv::testing::write_file;
namespace fs = std::filesystem;

constexpr const char* kNotEmpty = "Download destination must be a new or empty directory, not a symlink.";

// Runs a body with the working directory changed, restoring it afterwards.
class InDirectory {
public:
  // The previous directory is captured before changing, and the destructor restores it, so an
  // assertion that returns early still leaves later tests in the original directory.
  explicit InDirectory(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(saved_); }

private:
  fs::path saved_;
};

// Directory iteration order is unspecified, so names are sorted before being compared.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SourceRecoveryTest, ConfigPathsMustStayInTheProject) {
  TempDir dir;
  const fs::path dest = dir.path() / "out";
  for (const char* ok : {"custom.json", "./cfg/workers.json", "cfg/app.json"}) {
    SCOPED_TRACE(ok);
    EXPECT_TRUE(check_source_recovery_destination(dest, fs::path(ok), false));
  }
  EXPECT_TRUE(check_source_recovery_destination(dest, std::nullopt, false));
  // Each refused value climbs out with "..", is absolute, or names no file: ".", "cfg/..",
  // "cfg/.", a trailing slash and the empty path.
  for (const char* bad : {"../workers.json", "/tmp/w.json", ".", "cfg/..", "cfg/.", "cfg/", ""}) {
    SCOPED_TRACE(bad);
    // Refused before the destination is looked at: it is a file here.
    write_file(dest, "x");
    auto status = check_source_recovery_destination(dest, fs::path(bad), false);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), "Source recovery requires a project-relative workers config path.");
    EXPECT_EQ(status.error().hint(), "Use --workers-config-file custom.json (without .. or an absolute path).");
    fs::remove(dest);
  }
}

TEST(SourceRecoveryTest, DestinationsThatAreNotNewOrEmptyAreRefused) {
  TempDir dir;
  fs::create_directory(dir.path() / "empty");
  fs::create_directory(dir.path() / "full");
  write_file(dir.path() / "full" / "a", "a");
  write_file(dir.path() / "file", "x");
  fs::create_directory_symlink(dir.path() / "empty", dir.path() / "link");

  // A missing destination is accepted even when its parent is missing too.
  EXPECT_TRUE(check_download_destination(dir.path() / "missing" / "deeper", std::nullopt, false));
  EXPECT_TRUE(check_download_destination(dir.path() / "empty", std::nullopt, false));
  // Passing the directory's only entry as the second argument lets the otherwise refused "full"
  // directory through.
  EXPECT_TRUE(check_download_destination(dir.path() / "full", dir.path() / "full" / "a", false));
  // A populated directory, a regular file and a symlink to an empty directory all get the same
  // message and hint.
  for (const char* bad : {"full", "file", "link"}) {
    SCOPED_TRACE(bad);
    auto status = check_download_destination(dir.path() / bad, std::nullopt, false);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), kNotEmpty);
    EXPECT_EQ(status.error().hint(), "Choose an empty directory with --dir.");
  }

  // The working directory becomes "empty", which is accepted by path above, so the refusal of "."
  // below comes only from it being the current directory.
  InDirectory cwd(dir.path() / "empty");
  auto status = check_download_destination(".", std::nullopt, false);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Cannot replace the current working directory.");
  EXPECT_EQ(status.error().hint(), "Choose a separate new or empty directory with --dir.");
  // Through the link too; and not when the caller recovers into it on purpose.
  EXPECT_FALSE(check_download_destination(dir.path() / "link", std::nullopt, false));
  EXPECT_TRUE(check_download_destination(".", std::nullopt, true));
}

class SourceInstallTest : public ::testing::Test {
protected:
  // The tar is gzipped and checked in the work directory first, and any error is returned
  // unchanged; the fixed environment, base URL, workspace and worker id let tests see those values
  // written into the installed workers config.
  Status install(const RawTar& tar, const fs::path& dir, const fs::path& config_path = "workers.json") {
    auto checked = archive::test::check_source(work_.path(), gzip(tar.bytes()));
    if (!checked) return std::move(checked).error();
    config::WorkersLocalConfig config;
    config.environment = config::Environment::Dev;
    config.base_url = "https://example.test";
    config.workspace_id = "ws";
    config.worker_id = "wk";
    return install_worker_source(*checked, dir, config_path, config, false);
  }

  TempDir work_;
  TempDir dir_;
};

TEST_F(SourceInstallTest, ANewDestinationBecomesTheStagedProject) {
  RawTar tar;
  tar.file("package.json", "{}").file("workers.json", "{\"old\":true}").file("src/index.ts", "x");
  const fs::path dest = dir_.path() / "a" / "b" / "out";
  auto status = install(tar, dest);
  ASSERT_TRUE(status) << status.error().message();
  // Loading the installed workers.json gives the settings passed in, not the archive's
  // {"old":true}.
  EXPECT_EQ(names_in(dest), (std::vector<std::string>{"package.json", "src", "workers.json"}));
  auto config = config::load_workers_json(dest / "workers.json");
  ASSERT_TRUE(config);
  ASSERT_TRUE(config->has_value());
  EXPECT_EQ((*config)->worker_id, "wk");
  EXPECT_EQ((*config)->workspace_id, "ws");
  EXPECT_EQ((*config)->base_url, "https://example.test");
  EXPECT_EQ((*config)->environment, config::Environment::Dev);
  // Both missing parents are created, and the parent holds only "out", so no staging directory is
  // left beside it.
  EXPECT_EQ(names_in(dest.parent_path()), std::vector<std::string>{"out"});
}

TEST_F(SourceInstallTest, AnEmptyDestinationReceivesTheEntriesAndKeepsNoStaging) {
  fs::create_directory(dir_.path() / "out");
  // The cfg directory for the config path cfg/app.json is created even though the archive has
  // none.
  auto status = install(RawTar().file("a", "1").dir("d/").file("d/b", "2"), dir_.path() / "out", "cfg/app.json");
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ(names_in(dir_.path() / "out"), (std::vector<std::string>{"a", "cfg", "d"}));
  EXPECT_EQ(names_in(dir_.path() / "out" / "cfg"), std::vector<std::string>{"app.json"});
  EXPECT_EQ(read_file(dir_.path() / "out" / "d" / "b"), "2");
}

TEST_F(SourceInstallTest, AFailedExtractionLeavesNoDestinationAndNoStaging) {
  // The symlink's target is not in the archive, so extraction fails, and the temporary directory
  // must still be empty afterwards.
  auto status = install(RawTar().file("a", "1").symlink("l", "missing"), dir_.path() / "out");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message().rfind("Failed to resolve link target for ", 0), 0u);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(SourceInstallTest, AConfigDirectoryThatIsAFileInTheSourceFails) {
  // The archive holds a regular file where the config path needs a directory, so creating cfg
  // fails and nothing is left in the destination's parent.
  auto status = install(RawTar().file("cfg", "not a directory"), dir_.path() / "out", "cfg/app.json");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to create workers config directory");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

}  // namespace
}  // namespace brv::commands::workers
