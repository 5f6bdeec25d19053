/*
 * Tests the atomic file writer (write_file_atomically, check_atomic_write, resolve_write_target
 * and write_unique_file) against a real temporary directory. Each test builds files, links or
 * folders under a fresh TempDir and makes the call. It then checks the target's bytes and
 * permission bits, and checks that no name starting with ".tmp" is left behind. Calls that need a
 * failing write or an unprivileged user run in a child through run_in_child or run_unprivileged.
 * Their outcome comes back as an exit status, where 0 means every check held and 10 to 14 name the
 * first check that failed.
 */
#include "platform/atomic_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::platform::atomic_write_test {
namespace {
namespace fs = std::filesystem;
using brv::testing::read_file;
using brv::testing::run_in_child;
using brv::testing::run_unprivileged;
using brv::testing::TempDir;
using brv::testing::write_file;

// Lists the names directly in dir that begin with ".tmp". rfind with position 0 matches only at
// the start, so "a.tmp" is not counted. An empty result is how the tests show that a write renamed
// or removed its temporary file.
std::vector<std::string> temp_files(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".tmp", 0) == 0) out.push_back(name);
  }
  return out;
}

// Masks with 07777 so the result holds only permission bits (with setuid, setgid and sticky) and
// drops the file-type bits, so 0600 compares equal for a regular file. A failing stat is recorded
// as a test failure, and the zeroed struct then yields 0.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(AtomicWriteTest, CreatesPrivateFileWithoutLeftovers) {
  TempDir tmp;
  // With default options a new file is created with mode 0600, whatever mode other tools would
  // give it.
  auto err = write_file_atomically(tmp / "config.json", "{\n  \"a\": 1\n}");
  ASSERT_FALSE(err) << err->text;
  EXPECT_EQ(read_file(tmp / "config.json"), "{\n  \"a\": 1\n}");
  EXPECT_EQ(mode_of(tmp / "config.json"), 0600u);
  EXPECT_TRUE(temp_files(tmp.path()).empty());
}

TEST(AtomicWriteTest, ReplacesExistingContentAndTightensMode) {
  TempDir tmp;
  // 10000 bytes are then replaced by 5: the result must be exactly "short", so no tail of the old
  // content may survive. The 0644 set next must come back as 0600 under default options.
  write_file(tmp / "f", std::string(10000, 'x'));
  ::chmod((tmp / "f").c_str(), 0644);
  ASSERT_FALSE(write_file_atomically(tmp / "f", "short"));
  EXPECT_EQ(read_file(tmp / "f"), "short");
  EXPECT_EQ(mode_of(tmp / "f"), 0600u);
  // Empty content is allowed and leaves an empty file, not a missing one.
  ASSERT_FALSE(write_file_atomically(tmp / "f", ""));
  EXPECT_EQ(read_file(tmp / "f"), "");
}

TEST(AtomicWriteTest, KeepTargetModeKeepsAnExistingFilesPermissions) {
  TempDir tmp;
  write_file(tmp / "workers.json", "old");
  ::chmod((tmp / "workers.json").c_str(), 0640);
  // With keep_target_mode, an existing file keeps its own mode (0640 here) instead of getting
  // create_mode 0666.
  AtomicWriteOptions keep{.create_mode = 0666, .keep_target_mode = true};
  ASSERT_FALSE(write_file_atomically(tmp / "workers.json", "new", keep));
  EXPECT_EQ(read_file(tmp / "workers.json"), "new");
  EXPECT_EQ(mode_of(tmp / "workers.json"), 0640u);

  // A new file has no mode to keep, so it gets create_mode filtered by the umask: 0666 & ~022 =
  // 0644. The old mask is restored at once so later tests are not affected.
  mode_t mask = ::umask(022);
  ASSERT_FALSE(write_file_atomically(tmp / "app.json", "x", keep));
  ::umask(mask);
  EXPECT_EQ(mode_of(tmp / "app.json"), 0644u);
}

TEST(AtomicWriteTest, WritesThroughSymlinkAndKeepsTheLink) {
  TempDir tmp;
  fs::create_directories(tmp / "real");
  fs::create_directories(tmp / "links");
  write_file(tmp / "real" / "config.json", "old");
  // A relative link, reached through a chain with an absolute link.
  fs::create_symlink("../real/config.json", tmp / "links" / "rel");
  // The chain is links/config.json, then the absolute path of links/rel, then
  // "../real/config.json" read from links/. Both an absolute and a relative hop are resolved
  // before the write.
  fs::create_symlink(tmp / "links" / "rel", tmp / "links" / "config.json");

  // The bytes land in the file the chain ends at, and both links stay links. Temporary files are
  // checked in both folders, so one left beside either the link or the real file is caught.
  ASSERT_FALSE(write_file_atomically(tmp / "links" / "config.json", "new"));
  EXPECT_TRUE(fs::is_symlink(tmp / "links" / "config.json"));
  EXPECT_TRUE(fs::is_symlink(tmp / "links" / "rel"));
  EXPECT_EQ(read_file(tmp / "real" / "config.json"), "new");
  EXPECT_TRUE(temp_files(tmp / "real").empty());
  EXPECT_TRUE(temp_files(tmp / "links").empty());
}

TEST(AtomicWriteTest, DanglingLinkCreatesTheFileItNames) {
  TempDir tmp;
  fs::create_directories(tmp / "elsewhere");
  // A dangling relative link is read from the link's own folder, so the write creates
  // elsewhere/state.json and leaves the link in place.
  fs::create_symlink("elsewhere/state.json", tmp / "state.json");
  ASSERT_FALSE(write_file_atomically(tmp / "state.json", "made"));
  EXPECT_TRUE(fs::is_symlink(tmp / "state.json"));
  EXPECT_EQ(read_file(tmp / "elsewhere" / "state.json"), "made");

  fs::create_symlink(tmp / "elsewhere" / "abs.json", tmp / "abs-link");
  ASSERT_FALSE(write_file_atomically(tmp / "abs-link", "abs"));
  EXPECT_EQ(read_file(tmp / "elsewhere" / "abs.json"), "abs");
}

// Project files: a link is written through only when it leads to an
// existing file inside the directory holding it.
TEST(AtomicWriteTest, ConfinedLinksStayInsideTheirDirectory) {
  // One link text per case, each set up in a fresh TempDir. Refused cases must leave every file as
  // it was.
  struct Case {
    std::string name;
    std::string link;       // the link's text, from project/
    bool written;           // the write goes through
    std::string written_to; // relative to the temp dir, when written
  };
  // Only the first two cases end at an existing file inside project/. The ".." case still counts
  // as inside because it ends in sub/. Dangling links are refused even when they point inside, and
  // "." points at a folder, not a file.
  const std::vector<Case> cases = {
      {"inside", "sub/real.json", true, "project/sub/real.json"},
      {"inside through ..", "sub/../sub/real.json", true, "project/sub/real.json"},
      {"outside", "../victim.json", false, ""},
      {"outside, absolute", "/etc/hostname", false, ""},
      {"dangling inside", "sub/missing.json", false, ""},
      {"dangling outside", "../elsewhere/new.json", false, ""},
      {"to the directory itself", ".", false, ""},
  };
  // confine_target_link is what limits which links are followed. keep_target_mode keeps
  // real.json's mode when it is written.
  const AtomicWriteOptions confined{.create_mode = 0644, .keep_target_mode = true, .follow_target_link = true,
                                    .confine_target_link = true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    fs::create_directories(tmp / "project" / "sub");
    fs::create_directories(tmp / "elsewhere");
    write_file(tmp / "project" / "sub" / "real.json", "old");
    write_file(tmp / "victim.json", "victim");
    const fs::path link = tmp / "project" / "workers.json";
    // The link text is relative and is read from project/, where the link lives.
    fs::create_symlink(c.link, link);
    const auto failure = write_file_atomically(link, "new", confined);
    EXPECT_TRUE(fs::is_symlink(link));
    if (c.written) {
      EXPECT_FALSE(failure) << failure->text;
      EXPECT_EQ(read_file(tmp / c.written_to), "new");
      continue;
    }
    // A refusal reports ELOOP with a message that begins with the link's own path. Then nothing
    // outside or inside is changed, and nothing is created in elsewhere/ or sub/.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, ELOOP);
    EXPECT_EQ(failure->text.rfind(link.string() + " is a symbolic link", 0), 0u) << failure->text;
    EXPECT_EQ(read_file(tmp / "victim.json"), "victim");
    EXPECT_EQ(read_file(tmp / "project" / "sub" / "real.json"), "old");
    EXPECT_FALSE(fs::exists(tmp / "project" / "sub" / "missing.json"));
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
    EXPECT_TRUE(temp_files(tmp / "project").empty());
  }
  // A plain file is written as usual, and a new one is created.
  TempDir tmp;
  // Confinement applies only to links: a plain path that does not exist yet is created as usual.
  ASSERT_FALSE(write_file_atomically(tmp / "plain.json", "made", confined));
  EXPECT_EQ(read_file(tmp / "plain.json"), "made");
}

// Two links that name each other make a loop that never reaches a file.
TEST(AtomicWriteTest, ResolveStopsAfterFortyLinks) {
  TempDir tmp;
  fs::create_symlink("b", tmp / "a");
  fs::create_symlink("a", tmp / "b");
  // A loop: canonical fails, the walk stops after 40 links on a link path.
  fs::path resolved = resolve_write_target(tmp / "a");
  // Either link name is accepted: the test requires only that the walk stops and returns a path of
  // the loop.
  EXPECT_TRUE(resolved == tmp / "a" || resolved == tmp / "b") << resolved;
  // A relative name that does not exist is returned unchanged.
  EXPECT_EQ(resolve_write_target("plain-name"), fs::path("plain-name"));
}

TEST(AtomicWriteTest, MissingDirectoryFailsWithSystemError) {
  TempDir tmp;
  // With no parent folder the error is ENOENT. Its text is the system message plus "(os error N)"
  // with no path, and the folder is not created.
  auto err = write_file_atomically(tmp / "missing" / "f", "x");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, ENOENT);
  EXPECT_EQ(err->text, "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(tmp / "missing"));
}

TEST(AtomicWriteTest, UniqueFilesAreNewPrivateAndKept) {
  TempDir tmp;
  // Umask 0277 would remove the owner's write bit, so a 0600 result shows the mode is set
  // explicitly. Both calls run before the mask is restored.
  const mode_t old_mask = ::umask(0277);  // the mode is set whatever the umask
  fs::path first;
  fs::path second;
  const auto first_error = write_unique_file(tmp.path(), "tok.new-", "secret", first);
  const auto second_error = write_unique_file(tmp.path(), "tok.new-", "other", second);
  ::umask(old_mask);
  ASSERT_FALSE(first_error);
  ASSERT_FALSE(second_error);
  EXPECT_NE(first, second);
  for (const auto& [path, bytes] : {std::pair{first, "secret"}, std::pair{second, "other"}}) {
    EXPECT_EQ(path.parent_path(), tmp.path());
    const std::string name = path.filename().string();
    EXPECT_EQ(name.rfind("tok.new-", 0), 0u) << name;
    // The name is the prefix plus exactly six more characters, so two calls in a row must still
    // give different names.
    EXPECT_EQ(name.size(), std::string("tok.new-").size() + 6) << name;
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(read_file(path), bytes);
  }

  fs::path missing;
  // On failure the out path stays empty and the missing folder is not created.
  const auto failed = write_unique_file(tmp / "missing", "tok.new-", "secret", missing);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, ENOENT);
  EXPECT_TRUE(missing.empty());
  EXPECT_FALSE(fs::exists(tmp / "missing"));
}

TEST(AtomicWriteTest, TargetThatIsADirectoryFailsAtRenameAndLeavesNoTemp) {
  TempDir tmp;
  // A folder stands where the file should go, and it holds a file. The rename fails, the temporary
  // file must be removed, and the folder's contents must stay as they were.
  fs::create_directories(tmp / "config.json");
  write_file(tmp / "config.json" / "inside", "keep");
  auto err = write_file_atomically(tmp / "config.json", "x");
  ASSERT_TRUE(err);
  EXPECT_TRUE(temp_files(tmp.path()).empty());
  EXPECT_EQ(read_file(tmp / "config.json" / "inside"), "keep");
}

// Setting 0755 on the temp folder lets the unprivileged child reach ro/. The 0555 on ro/ denies
// creating the temporary file, which must give EACCES (12 otherwise) and not success (11).
TEST(AtomicWriteTest, UnwritableDirectoryLeavesNothingBehind) {
  TempDir tmp;
  ::chmod(tmp.path().c_str(), 0755);
  fs::create_directories(tmp / "ro");
  write_file(tmp / "ro" / "config.json", "old");
  ::chmod((tmp / "ro" / "config.json").c_str(), 0644);
  ::chmod((tmp / "ro").c_str(), 0555);
  // Root writes anywhere: the write runs as an unprivileged user.
  int status = run_unprivileged([&] {
    auto err = write_file_atomically(tmp / "ro" / "config.json", "new");
    if (!err) return 11;
    if (err->code != EACCES) return 12;
    return 0;
  });
  ::chmod((tmp / "ro").c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(tmp / "ro" / "config.json"), "old");
  EXPECT_TRUE(temp_files(tmp / "ro").empty());
}

TEST(AtomicWriteTest, FailedWriteNamesTheTempFileAndRemovesIt) {
  TempDir tmp;
  write_file(tmp / "big.json", "old");
  // The child takes the size limit and the ignored signal, so the test runner's own limits stay
  // unchanged.
  int status = run_in_child([&] {
    // A file size limit makes the write itself fail part-way.
    ::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes against 1 MiB of content: the write fails part-way. Because SIGXFSZ is ignored it
    // returns EFBIG instead of killing the child.
    struct rlimit limit {4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    auto err = write_file_atomically(tmp / "big.json", std::string(1 << 20, 'n'));
    if (!err) return 11;
    if (err->code != EFBIG) return 12;
    // The message names the temporary file: the folder, then "/.tmp", then six characters, checked
    // by the size test that follows.
    std::string expected_prefix = "File too large (os error 27) at path " + tmp.path().string() + "/.tmp";
    if (err->text.rfind(expected_prefix, 0) != 0) return 13;
    if (err->text.size() != expected_prefix.size() + 6) return 14;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The failed write leaves the old content in place and removes its temporary file.
  EXPECT_EQ(read_file(tmp / "big.json"), "old");
  EXPECT_TRUE(temp_files(tmp.path()).empty());
}

// The writer is killed mid-write four times. After each kill the 4 MiB target must be whole and
// hold a single letter: the old 'a' or the complete 'b' or 'c'.
TEST(AtomicWriteTest, KillDuringWriteLeavesOldOrNewFileWhole) {
  TempDir tmp;
  const std::size_t size = 4u << 20;
  const fs::path target = tmp / "cache.json";
  write_file(target, std::string(size, 'a'));
  int caught_mid_write = 0;
  for (int round = 0; round < 4; ++round) {
    // The child loops forever, switching between 'b' and 'c' content, and only ends when SIGKILL
    // arrives.
    pid_t pid = ::fork();
    if (pid == 0) {
      std::string b(size, 'b'), c(size, 'c');
      for (int i = 0;; ++i) (void)write_file_atomically(target, i % 2 ? c : b);
    }
    // Kill the writer as soon as a temporary file shows up.
    bool seen = false;
    // Polls up to 20000 times at 50 µs (about one second plus the scan time) for a temporary file,
    // the sign that a write is under way.
    for (int i = 0; i < 20000 && !seen; ++i) {
      seen = !temp_files(tmp.path()).empty();
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Odd rounds wait longer before the kill (300 µs in round 1, 900 µs in round 3), so the kill
    // can land later in a write.
    if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (seen) ++caught_mid_write;

    std::string content = read_file(target);
    // A short or mixed file would mean the target was written in place; only a whole rename may
    // show.
    ASSERT_EQ(content.size(), size) << "round " << round;
    char first = content.front();
    EXPECT_TRUE(first == 'a' || first == 'b' || first == 'c');
    EXPECT_EQ(content.find_first_not_of(first), std::string::npos) << "round " << round << ": mixed content";
    // A killed writer cannot remove its temporary file, so the test clears it before the next
    // round's poll.
    for (const auto& name : temp_files(tmp.path())) fs::remove(tmp / name);
  }
  // At least one round must have been killed while a temporary file existed, or the test proved
  // nothing about mid-write kills.
  EXPECT_GT(caught_mid_write, 0);
}

// The check before a step that cannot be undone tries the write's own first
// step: where the write would fail before its bytes, the check fails with
// the same system error; where it would succeed, the check passes. Either
// way nothing is left behind and nothing is changed.
TEST(AtomicWriteTest, TheCheckForeseesTheWriteAndLeavesNothing) {
  // existing.json is a file, so "existing.json/f.json" gives ENOTDIR. dir.json is a folder
  // (EISDIR), and project/out.json leaves its folder (ELOOP under confinement).
  TempDir tmp;
  write_file(tmp / "existing.json", "old");
  write_file(tmp / "outside.json", "keep");
  fs::create_directories(tmp / "project");
  fs::create_directories(tmp / "dir.json");
  fs::create_symlink("../outside.json", tmp / "project" / "out.json");
  AtomicWriteOptions confined;
  confined.confine_target_link = true;
  struct Case {
    fs::path target;
    int code;  // 0: the write goes through
  } cases[] = {
      {tmp / "new.json", 0},
      {tmp / "existing.json", 0},
      {tmp / "missing" / "f.json", ENOENT},
      {tmp / "existing.json" / "f.json", ENOTDIR},
      {tmp / "dir.json", EISDIR},
      {tmp / "project" / "out.json", ELOOP},
  };
  for (const Case& c : cases) {
    const auto checked = check_atomic_write(c.target, confined);
    // A null result counts as code 0, matching the cases that should go through.
    EXPECT_EQ(checked ? checked->code : 0, c.code) << c.target;
    // After each check, new.json is still absent, existing.json is unchanged, and no temporary
    // file is left in any of the three folders.
    EXPECT_FALSE(fs::exists(tmp / "new.json"));
    EXPECT_EQ(read_file(tmp / "existing.json"), "old");
    for (const fs::path& dir : {tmp.path(), tmp / "project", tmp / "dir.json"}) {
      EXPECT_TRUE(temp_files(dir).empty()) << c.target;
    }
    // Passing cases are not written here, so new.json stays absent for the checks that follow. For
    // each failing case the real write must fail with the same code and the same text.
    if (!checked) continue;
    const auto written = write_file_atomically(c.target, "new", confined);
    ASSERT_TRUE(written) << c.target;
    EXPECT_EQ(written->code, checked->code) << c.target;
    EXPECT_EQ(written->text, checked->text) << c.target;
  }
  EXPECT_EQ(read_file(tmp / "outside.json"), "keep");
  // Once the loop is over, new.json is checked and written for real, and both calls succeed.
  EXPECT_FALSE(check_atomic_write(tmp / "new.json", confined));
  EXPECT_FALSE(write_file_atomically(tmp / "new.json", "new", confined));
}

// A folder the user may not write to is found out by the check, run as an
// ordinary user (root writes anywhere).
TEST(AtomicWriteTest, TheCheckFindsAFolderTheUserMayNotWrite) {
  TempDir tmp;
  ::chmod(tmp.path().c_str(), 0755);
  fs::create_directories(tmp / "ro");
  ::chmod((tmp / "ro").c_str(), 0555);
  // Run as an ordinary user because root may write to a 0555 folder. The text must be the bare
  // system message.
  const int status = run_unprivileged([&] {
    const auto err = check_atomic_write(tmp / "ro" / "app.json");
    if (!err) return 11;
    if (err->code != EACCES || err->text != "Permission denied (os error 13)") return 12;
    return 0;
  });
  ::chmod((tmp / "ro").c_str(), 0755);
  EXPECT_EQ(status, 0);
  // The check created nothing, not even a temporary file, in the read-only folder.
  EXPECT_TRUE(fs::is_empty(tmp / "ro"));
}

// A pipe named by a path has no file to replace: with the option it is
// written in place; without it the write fails and the pipe stays empty.
TEST(AtomicWriteTest, StreamsAreWrittenInPlaceOnRequest) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // This names the pipe's write end by path, so the writer meets something that is not a regular
  // file.
  const fs::path named = "/proc/self/fd/" + std::to_string(fds[1]);
  AtomicWriteOptions options;
  options.write_streams_in_place = true;
  // With write_streams_in_place the bytes go into the pipe. Without it the call returns an error
  // and "lost" never reaches the pipe.
  EXPECT_FALSE(write_file_atomically(named, "through", options));
  EXPECT_TRUE(write_file_atomically(named, "lost"));
  ::close(fds[1]);
  // The write end is closed first, so the read returns what is buffered and cannot block waiting
  // for more.
  std::string got(64, '\0');
  const ssize_t n = ::read(fds[0], got.data(), got.size());
  ::close(fds[0]);
  ASSERT_GE(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, "through");
}

}  // namespace
}  // namespace brv::platform::atomic_write_test
