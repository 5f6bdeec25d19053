#include "commands/skills/skill_install.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "error/cli_error.h"
#include "output/error_render.h"
#include "platform/temp_directory.h"
#include "platform/unique_fd.h"
#include "support/captured_file.h"
#include "support/child_wait.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/lock_rules.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

StagingDirectory staged_with(const fs::path& parent, const std::string& content) {
  auto staging = create_staging_directory(parent);
  EXPECT_TRUE(staging);
  EXPECT_EQ(staging->path().filename().string().rfind(".brv-skill-", 0), 0u);
  EXPECT_EQ(staging->path().filename().string().size(), std::string(".brv-skill-").size() + 6);
  EXPECT_EQ(staging->content(), staging->path() / "skill");
  write_file(staging->content() / "SKILL.md", content);
  return std::move(*staging);
}

// Runs, in a child, the install with --force of a staged skill whose
// SKILL.md says "new" over `target` in `parent`, its renames made by
// `rename`; the child's exit status (11 when the install returned).
int install_in_child(const fs::path& parent, const fs::path& target, const SkillRename& rename) {
  return brv::testing::run_in_child([&] {
    auto staging = create_staging_directory(parent);
    if (!staging) return 10;
    write_file(staging->content() / "SKILL.md", "new");
    (void)install_downloaded_skill(std::move(*staging), target, true, rename);
    return 11;
  });
}

TEST(SkillInstallTest, InstallsWhereNothingIsAndReplacesOnlyWithForce) {
  TempDir dir;
  const fs::path target = dir.path() / "my-skill";
  ASSERT_TRUE(install_downloaded_skill(staged_with(dir.path(), "new"), target, false));
  EXPECT_EQ(read_file(target / "SKILL.md"), "new");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"my-skill"});

  Status refused = install_downloaded_skill(staged_with(dir.path(), "newer"), target, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "`" + target.string() + "` already exists.");
  EXPECT_EQ(*refused.error().hint(), "Pass --force to replace the existing skill directory.");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"my-skill"});

  ASSERT_TRUE(install_downloaded_skill(staged_with(dir.path(), "newer"), target, true));
  EXPECT_EQ(read_file(target / "SKILL.md"), "newer");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"my-skill"});

  // A plain file in the way counts as existing and is replaced like a directory.
  const fs::path file_target = dir.path() / "plain";
  write_file(file_target, "x");
  ASSERT_FALSE(install_downloaded_skill(staged_with(dir.path(), "a"), file_target, false));
  ASSERT_TRUE(install_downloaded_skill(staged_with(dir.path(), "a"), file_target, true));
  EXPECT_EQ(read_file(file_target / "SKILL.md"), "a");
}

TEST(SkillInstallTest, AFailedFinalMoveRestoresThePreviousCopyOrNamesIt) {
  TempDir dir;
  const fs::path target = dir.path() / "my-skill";
  write_file(target / "SKILL.md", "old");

  // The move into place fails, the restore works.
  const SkillRename fail_move_in = [&](const fs::path& from, const fs::path& to) -> std::error_code {
    const std::string staging = from.parent_path().filename().string();
    if (to == target && staging.rfind(".brv-skill-", 0) == 0 && staging.rfind(".brv-skill-backup-", 0) != 0) {
      return std::make_error_code(std::errc::permission_denied);
    }
    return rename_path(from, to);
  };
  Status restored = install_downloaded_skill(staged_with(dir.path(), "new"), target, true, fail_move_in);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().message(), "Failed to move the downloaded skill into " + target.string());
  EXPECT_EQ(read_file(target / "SKILL.md"), "old");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"my-skill"});

  // Both the move and the restore fail: the previous copy stays in the backup.
  const SkillRename fail_both = [&](const fs::path& from, const fs::path& to) -> std::error_code {
    if (to == target) return std::make_error_code(std::errc::permission_denied);
    return rename_path(from, to);
  };
  Status preserved = install_downloaded_skill(staged_with(dir.path(), "new"), target, true, fail_both);
  ASSERT_FALSE(preserved);
  const std::string prefix = "Failed to move the downloaded skill into " + target.string() +
                             "; the previous copy is preserved at ";
  ASSERT_EQ(preserved.error().message().rfind(prefix, 0), 0u) << preserved.error().message();
  const fs::path previous = preserved.error().message().substr(prefix.size());
  EXPECT_EQ(previous.filename(), "previous");
  EXPECT_EQ(previous.parent_path().filename().string().rfind(".brv-skill-backup-", 0), 0u);
  EXPECT_EQ(read_file(previous / "SKILL.md"), "old");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(entries_of(dir.path()).size(), 1u);  // only the backup directory
}

// Makes `depth` directories one inside the other below `top`, through
// descriptors (one open at a time).
bool make_deep_skill(const fs::path& top, int depth) {
  platform::UniqueFd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; level < depth && dir.valid(); ++level) {
    if (::mkdirat(dir.get(), "d", 0755) != 0) return false;
    dir = platform::UniqueFd(::openat(dir.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  return dir.valid();
}

// The previous copy is removed however deep it is, with no more open files
// allowed than usual: nothing of it is left beside the new skill.
TEST(SkillInstallTest, ReplacingADeepSkillLeavesNothingOfTheOldCopy) {
  TempDir dir;
  const fs::path target = dir.path() / "my-skill";
  write_file(target / "SKILL.md", "old");
  ASSERT_TRUE(make_deep_skill(target, 1500));
  const int status = brv::testing::run_in_child([&] {
    struct rlimit limit {1024, 1024};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    auto staging = create_staging_directory(dir.path());
    if (!staging) return 11;
    write_file(staging->content() / "SKILL.md", "new");
    return install_downloaded_skill(std::move(*staging), target, true) ? 0 : 12;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(target / "SKILL.md"), "new");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"my-skill"});
}

// A staged skill holding SKILL.md "new" in `parent`, for a test that runs
// the descriptors out next. The sanitizer build checks a type the first
// time it meets it through a pipe, which it could not make then: the
// cause's text is made once here, before they run out.
std::optional<StagingDirectory> stage_skill_before_descriptors_run_out(const fs::path& parent) {
  auto staging = create_staging_directory(parent);
  if (!staging) return std::nullopt;
  write_file(staging->content() / "SKILL.md", "new");
  (void)platform::SystemError::from_errno(EMFILE).shown_source();
  return std::move(*staging);
}

// A previous copy that cannot be removed once the new skill is in place is
// an error naming it, not a quiet success; the new skill stays installed.
TEST(SkillInstallTest, APreviousCopyThatCannotBeRemovedIsReported) {
  TempDir dir;
  const fs::path target = dir.path() / "my-skill";
  write_file(target / "SKILL.md", "old");
  const fs::path report = dir.path().parent_path() / (dir.path().filename().string() + "-report");
  const int status = brv::testing::run_in_child([&] {
    std::optional<StagingDirectory> staging = stage_skill_before_descriptors_run_out(dir.path());
    if (!staging) return 10;
    // Once the new skill is in place, no descriptor is left to open: the
    // previous copy can then not be removed.
    std::vector<int> taken;
    const SkillRename then_no_descriptors = [&](const fs::path& from, const fs::path& to) {
      const std::error_code ec = rename_path(from, to);
      if (!ec && to == target) {
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) taken.push_back(fd);
      }
      return ec;
    };
    Status installed = install_downloaded_skill(std::move(*staging), target, true, then_no_descriptors);
    for (int fd : taken) ::close(fd);
    if (installed) return 11;
    const error::ErrorSource* cause = installed.error().source();
    if (cause == nullptr || !cause->shown_always()) return 12;
    write_file(report, installed.error().message() + "\n" + installed.error().hint().value_or("") + "\n" +
                           cause->text());
    return 0;
  });
  ASSERT_EQ(status, 0);
  const std::string text = read_file(report);
  fs::remove(report);
  EXPECT_EQ(read_file(target / "SKILL.md"), "new");
  const std::vector<std::string> names = entries_of(dir.path());
  ASSERT_EQ(names.size(), 2u);
  const fs::path backup = dir.path() / names[0];
  EXPECT_EQ(names[0].rfind(".brv-skill-backup-", 0), 0u) << names[0];
  EXPECT_EQ(read_file(backup / "previous" / "SKILL.md"), "old");
  EXPECT_EQ(text, "Failed to remove the previous copy of the skill at " + backup.string() +
                      "\nThe downloaded skill is installed at " + target.string() + "; remove " + backup.string() +
                      " yourself.\n" + platform::SystemError::from_errno(EMFILE).text);
}

// A backup directory that cannot be made (here no descriptor is left to
// open it) stops the replacement with the system's reason, shown without
// --verbose: the existing skill stays as it was and no backup is left.
TEST(SkillInstallTest, ABackupDirectoryThatCannotBeMadeIsReportedWithItsCause) {
  TempDir dir;
  const fs::path target = dir.path() / "my-skill";
  write_file(target / "SKILL.md", "old");
  const fs::path report = dir.path().parent_path() / (dir.path().filename().string() + "-backup-report");
  const int status = brv::testing::run_in_child([&] {
    std::optional<StagingDirectory> staging = stage_skill_before_descriptors_run_out(dir.path());
    if (!staging) return 10;
    std::vector<int> taken;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) taken.push_back(fd);
    Status installed = install_downloaded_skill(std::move(*staging), target, true);
    for (int fd : taken) ::close(fd);
    if (installed) return 11;
    brv::testing::CapturedFile shown;
    output::StyledStream stream(output::ColorStream(shown.fd(), output::ColorKind::Strip), false);
    output::render_cli_error_to(stream, installed.error(), false);
    write_file(report, shown.contents());
    return 0;
  });
  ASSERT_EQ(status, 0);
  const std::string text = read_file(report);
  fs::remove(report);
  EXPECT_EQ(text, "error: Failed to create a backup directory in " + dir.path().string() + "\n  caused by: " +
                      platform::SystemError::from_errno(EMFILE).text + "\n");
  EXPECT_EQ(read_file(target / "SKILL.md"), "old");
  for (const std::string& name : entries_of(dir.path())) {
    EXPECT_NE(name.rfind(".brv-skill-backup-", 0), 0u) << name;
  }
}

// A download killed right as its skill is moved into place leaves the
// whole skill at the target and a staging directory that still carries
// its mark, which the next download there sweeps.
TEST(SkillInstallTest, ARunKilledAsTheSkillMovesInLeavesOnlyWhatTheNextDownloadSweeps) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  TempDir dir;
  const fs::path target = dir.path() / "my-skill";
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "killed before the rename" : "killed after the rename");
    fs::remove_all(target);
    const int status = install_in_child(dir.path(), target, [&](const fs::path& from, const fs::path& to) {
      if (!before) (void)rename_path(from, to);
      ::raise(SIGKILL);
      return std::error_code();
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    EXPECT_EQ(fs::exists(target), !before);
    auto next = create_staging_directory(dir.path());
    ASSERT_TRUE(next);
    std::vector<std::string> expected = {next->path().filename().string()};
    if (!before) expected.push_back("my-skill");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries_of(dir.path()), expected);
  }
}

// A handled signal anywhere in a replacement with --force leaves a whole
// skill at the target, the previous copy or the new one, and nothing
// hidden beside it: the signal waits across the two moves, and comes once
// the new copy is in place.
TEST(SkillInstallTest, ASignalDuringAReplacementLeavesAWholeSkillInPlace) {
  brv::testing::keep_core_dumps_off();
  const struct {
    int renames_before_signal;  // how many moves are made before the signal comes
  } moments[] = {{1}, {2}};
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& moment : moments) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after move " + std::to_string(moment.renames_before_signal));
      TempDir dir;
      const fs::path target = dir.path() / "my-skill";
      write_file(target / "SKILL.md", "old");
      int renames = 0;
      const int status = install_in_child(dir.path(), target, [&](const fs::path& from, const fs::path& to) {
        const std::error_code ec = rename_path(from, to);
        if (++renames == moment.renames_before_signal) ::raise(sig);
        return ec;
      });
      EXPECT_EQ(status, 128 + sig);
      EXPECT_EQ(read_file(target / "SKILL.md"), "new");
      EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"my-skill"});
    }
  }
}

// A download killed outright after its backup directory was made leaves
// it: the next download sweeps it while it holds nothing but its mark, and
// names the previous copy it holds otherwise. A live download's backup is
// neither swept nor named.
TEST(SkillInstallTest, ABackupLeftByAKilledDownloadIsSweptWhenEmptyAndNamedWhenItHoldsACopy) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  const struct {
    const char* name;
    bool moved_aside;  // killed once the previous copy is in the backup
  } cases[] = {{"killed before the previous copy moved", false}, {"killed between the moves", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path target = dir.path() / "my-skill";
    write_file(target / "SKILL.md", "old");
    const int status = install_in_child(dir.path(), target, [&](const fs::path& from, const fs::path& to) {
      if (c.moved_aside) (void)rename_path(from, to);
      ::raise(SIGKILL);
      return std::error_code();
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    std::string backup;
    for (const std::string& name : entries_of(dir.path())) {
      if (name.rfind(kBackupPrefix, 0) == 0) backup = name;
    }
    ASSERT_FALSE(backup.empty()) << "no backup directory was left";
    auto next = create_staging_directory(dir.path());
    ASSERT_TRUE(next);
    EXPECT_EQ(fs::exists(dir.path() / backup), c.moved_aside);
    const std::vector<fs::path> named = preserved_skill_copies(dir.path());
    if (c.moved_aside) {
      EXPECT_EQ(named, std::vector<fs::path>{dir.path() / backup / "previous"});
      EXPECT_EQ(read_file(dir.path() / backup / "previous" / "SKILL.md"), "old");
    } else {
      EXPECT_EQ(named, std::vector<fs::path>{});
      EXPECT_EQ(read_file(target / "SKILL.md"), "old");
    }
  }

  // A live download's backup, still empty or holding the previous copy.
  TempDir dir;
  auto live = platform::TempDirectory::create_kept(dir.path(), kBackupPrefix);
  ASSERT_TRUE(live);
  // Its lock is held through the object: another descriptor's lock waits.
  (void)create_staging_directory(dir.path());
  EXPECT_TRUE(fs::exists(live->path())) << "a live backup was swept";
  write_file(live->path() / "previous" / "SKILL.md", "old");
  EXPECT_EQ(preserved_skill_copies(dir.path()), std::vector<fs::path>{});
}

TEST(SkillInstallTest, AttachmentFileNamesStayInsideTheDirectory) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"notes.txt", "notes.txt"},
      {"dir\\sub\\file.txt", "file.txt"},
      {"a/b/c.md", "c.md"},
      {"dir/", std::nullopt},
      {"   ", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"x/..", std::nullopt},
      {"skill.MD", std::nullopt},
      {"docs\\SKILL.md", std::nullopt},
      {"  spaced.txt  ", "spaced.txt"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(attachment_file_name(name), expected) << name;
}

}  // namespace
}  // namespace brv::commands::skills
