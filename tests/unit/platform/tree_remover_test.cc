#include "platform/tree_remover.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "support/lock_rules.h"
#include "support/process.h"
#include "support/temp_dir.h"

// Every call of fstatat in this test program passes through here, so that
// a test can act in the moment right after the tree remover looked at an
// entry: while a TreeLookHook exists, it is called with the name looked at.
namespace {
std::atomic<const std::function<void(const char*)>*> g_tree_look_hook{nullptr};
}  // namespace

extern "C" int fstatat(int fd, const char* path, struct stat* st, int flags) noexcept {
  using Fstatat = int (*)(int, const char*, struct stat*, int);
  static const auto next = reinterpret_cast<Fstatat>(::dlsym(RTLD_NEXT, "fstatat"));
  const int result = next(fd, path, st, flags);
  if (const auto* hook = g_tree_look_hook.load()) {
    const int saved = errno;
    (*hook)(path);
    errno = saved;
  }
  return result;
}

namespace brv::platform {
namespace {

// Calls `act` after every fstatat of this process while it exists.
class TreeLookHook {
public:
  explicit TreeLookHook(std::function<void(const char*)> act) : act_(std::move(act)) { g_tree_look_hook.store(&act_); }
  ~TreeLookHook() { g_tree_look_hook.store(nullptr); }
  TreeLookHook(const TreeLookHook&) = delete;
  TreeLookHook& operator=(const TreeLookHook&) = delete;

private:
  std::function<void(const char*)> act_;
};

namespace fs = std::filesystem;

// The name of every level: 300 of them make a path longer than any the
// system accepts.
constexpr const char* kTreeLevelName = "one-level-of-tree";

// Makes `top` holding `depth` directories one inside the other and, at
// the bottom, what makes a removal hard: a file, links to a file and to a
// directory outside the tree, and a directory its owner may not write or
// search holding a file. Built through descriptors, so that a tree deeper
// than any path may be made. False when something could not be made.
bool make_deep_tree(const fs::path& top, int depth, const fs::path& outside) {
  if (::mkdir(top.c_str(), 0755) != 0) return false;
  UniqueFd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; level < depth && dir.valid(); ++level) {
    if (::mkdirat(dir.get(), kTreeLevelName, 0755) != 0) return false;
    dir = UniqueFd(::openat(dir.get(), kTreeLevelName, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!dir.valid()) return false;
  const UniqueFd file(::openat(dir.get(), "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  bool made = file.valid() && ::write(file.get(), "x", 1) == 1;
  made = made && ::symlinkat((outside / "kept.txt").c_str(), dir.get(), "file-link") == 0;
  made = made && ::symlinkat(outside.c_str(), dir.get(), "dir-link") == 0;
  made = made && ::mkdirat(dir.get(), "locked", 0755) == 0;
  const UniqueFd inside(::openat(dir.get(), "locked/inside", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  made = made && inside.valid() && ::fchmodat(dir.get(), "locked", 0500, 0) == 0;
  return made;
}

TEST(TreeRemoverTest, RemovesATreeOfAnyDepthAndOnlyTheLinksLeadingOut) {
  static_assert((std::char_traits<char>::length(kTreeLevelName) + 1) * 300 > PATH_MAX);
  for (int depth : {0, 1, 80, 300}) {
    SCOPED_TRACE(depth);
    testing::TempDir dir;
    const fs::path outside = dir.path() / "outside";
    testing::write_file(outside / "kept.txt", "kept");
    testing::write_file(outside / "sub" / "also.txt", "also");
    const fs::path top = dir.path() / "tree";
    ASSERT_TRUE(make_deep_tree(top, depth, outside));

    EXPECT_TRUE(remove_directory_tree(top.c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
    EXPECT_EQ(testing::read_file(outside / "kept.txt"), "kept");
    EXPECT_EQ(testing::read_file(outside / "sub" / "also.txt"), "also");
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) entries += entry.path().filename() != "outside";
    EXPECT_EQ(entries, 0u);
  }
}

TEST(TreeRemoverTest, ALinkOrAFileGivenAsTheTreeIsUnlinkedItself) {
  testing::TempDir dir;
  testing::write_file(dir.path() / "target" / "kept.txt", "kept");
  fs::create_directory_symlink(dir.path() / "target", dir.path() / "link");
  testing::write_file(dir.path() / "file", "x");

  EXPECT_TRUE(remove_directory_tree((dir.path() / "link").c_str()));
  EXPECT_TRUE(remove_directory_tree((dir.path() / "file").c_str()));
  EXPECT_TRUE(remove_directory_tree((dir.path() / "missing").c_str()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "link")));
  EXPECT_FALSE(fs::exists(dir.path() / "file"));
  EXPECT_EQ(testing::read_file(dir.path() / "target" / "kept.txt"), "kept");
}

// A directory its owner may not write is opened up before it is emptied.
// When it is swapped for a link to a directory outside the tree right
// after the remover looked at it, the outside directory keeps its mode: the
// mode is changed only through the directory itself, never through a name
// that may have become a link. The swap is made from within the remover's
// own look (fstatat, see TreeLookHook), so that it lands in that moment.
TEST(TreeRemoverTest, ALinkSwappedInForADirectoryIsNeverFollowedToChangeAMode) {
  testing::TempDir dir;
  const fs::path outside = dir.path() / "outside";
  fs::create_directory(outside);
  ASSERT_EQ(::chmod(outside.c_str(), 0500), 0);
  const fs::path top = dir.path() / "tree";
  const fs::path victim = top / "victim";
  const fs::path swap = dir.path() / "swap";
  fs::create_directories(victim / "inner");
  ASSERT_EQ(::chmod(victim.c_str(), 0500), 0);
  fs::create_directory_symlink(outside, swap);
  bool swapped = false;
  {
    const TreeLookHook hook([&](const char* name) {
      if (swapped || std::strcmp(name, "victim") != 0) return;
      swapped = ::renameat2(AT_FDCWD, victim.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0;
    });
    (void)remove_directory_tree(top.c_str());
  }
  ASSERT_TRUE(swapped);
  struct stat st {};
  ASSERT_EQ(::lstat(outside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0500u);
  ::chmod(outside.c_str(), 0700);
}

// The entry named as the last is removed after everything else, so that a
// tree that cannot be wholly removed still holds it: here a directory of
// another user (root's) inside a tree of the user removing it. The failure
// names its cause.
TEST(TreeRemoverTest, ATreeThatCannotBeWhollyRemovedKeepsTheEntryNamedLast) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a directory of another user";
  testing::TempDir dir;
  const fs::path top = dir.path() / "tree";
  testing::write_file(top / "mark", "");
  testing::write_file(top / "a" / "f", "x");
  testing::write_file(top / "stuck" / "f", "x");
  for (const fs::path& owned : {dir.path(), top, top / "mark", top / "a", top / "a" / "f"}) {
    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
  }
  // The cause reported is the first refusal, not the leftovers it caused.
  const int status = testing::run_unprivileged([&] {
    const TreeRemoval removal = remove_directory_tree(top.c_str(), "mark");
    if (removal) return 10;
    return removal.error == EACCES ? 0 : 11;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(top / "mark"));
  EXPECT_FALSE(fs::exists(top / "a"));
}

// The exit code of a child of run_with_own_mounts that could not have a
// mount namespace of its own.
constexpr int kNoOwnMountNamespace = 77;

// Writes `text` into the existing file `path`; false when refused.
bool write_tree_test_proc_file(const char* path, const std::string& text) {
  const UniqueFd fd(::open(path, O_WRONLY | O_CLOEXEC));
  return fd.valid() && ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Runs `body` in a forked child with a mount namespace of its own, so that
// what it mounts is seen by no other process and goes away with it: root
// gets one directly, another user inside a user namespace of its own where
// it is root (standing for the user it was). kNoOwnMountNamespace when the
// system grants neither.
int run_with_own_mounts(const std::function<int()>& body) {
  return testing::run_in_child([&] {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kNoOwnMountNamespace;
      (void)write_tree_test_proc_file("/proc/self/setgroups", "deny");
      if (!write_tree_test_proc_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !write_tree_test_proc_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return kNoOwnMountNamespace;
      }
    }
    // Nothing mounted here reaches the namespace the test runs in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoOwnMountNamespace;
    return body();
  });
}

// Everything below `top`, one line each in name order: a directory as
// "name/", a file as "name=contents".
std::string describe_tree_left(const fs::path& top) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fs::relative(it->path(), top).string();
    if (it->is_directory()) lines.push_back(name + "/");
    else lines.push_back(name + "=" + testing::read_file(it->path()));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A folder mounted inside a tree, a file system of its own or a user's
// folder bind-mounted from the tree's own file system, is never entered:
// its files all stay, it stays mounted where it was, everything else of
// the tree goes, and the removal reports that the tree is not wholly
// removed. Where statx is refused, the device still tells a file system of
// its own. Each case runs in a child with mounts of its own.
TEST(TreeRemoverTest, AFolderMountedInsideTheTreeIsLeftUntouched) {
  struct MountKind {
    const char* name;
    bool bind;
    testing::StatxRules statx;
  };
  const MountKind kinds[] = {
      {"tmpfs", false, testing::StatxRules::System},
      {"bind mount", true, testing::StatxRules::System},
      {"tmpfs, statx refused", false, testing::StatxRules::Refused},
  };
  for (const MountKind& kind : kinds) {
    const bool bind = kind.bind;
    for (const char* at : {"mnt", "a/mnt"}) {
      for (const bool by_descriptor : {false, true}) {
        SCOPED_TRACE(std::string(kind.name) + " at " + at + (by_descriptor ? ", by descriptor" : ", by name"));
        testing::TempDir dir;
        const fs::path top = dir.path() / "tree";
        const fs::path mounted = top / at;
        const fs::path users = dir.path() / "users-folder";
        testing::write_file(top / "f", "x");
        testing::write_file(top / "a" / "f", "x");
        testing::write_file(top / "a" / "b" / "c" / "f", "x");
        testing::write_file(top / "z" / "f", "x");
        fs::create_directories(mounted);
        fs::create_directories(users);
        const fs::path report = dir.path() / "report";
        const int status = run_with_own_mounts([&] {
          const int made = bind ? ::mount(users.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr)
                                : ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, nullptr);
          if (made != 0) return kNoOwnMountNamespace;
          testing::write_file(mounted / "keep.txt", "kept");
          testing::write_file(mounted / "sub" / "inner.txt", "inner");
          const testing::ScopedStatxRules statx_rules(kind.statx);
          TreeRemoval removal;
          if (by_descriptor) {
            const UniqueFd fd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            removal = remove_directory_tree_at(fd.get(), top.c_str());
          } else {
            removal = remove_directory_tree(top.c_str());
          }
          std::string text = "error: " + std::string(removal ? "none" : std::strerror(removal.error)) + "\n";
          text += describe_tree_left(top);
          // Only a mount point can be unmounted.
          text += ::umount2(mounted.c_str(), 0) == 0 ? "still mounted\n" : "no longer mounted\n";
          testing::write_file(report, text);
          return 0;
        });
        if (status == kNoOwnMountNamespace) GTEST_SKIP() << "cannot mount in a mount namespace of its own here";
        EXPECT_EQ(status, 0);
        if (status != 0) continue;
        std::string expected = "error: " + std::string(std::strerror(EBUSY)) + "\n";
        if (std::string(at) == "a/mnt") expected += "a/\n";
        expected += std::string(at) + "/\n" + at + "/keep.txt=kept\n" + at + "/sub/\n" + at + "/sub/inner.txt=inner\n";
        expected += "still mounted\n";
        EXPECT_EQ(testing::read_file(report), expected);
      }
    }
  }
}

}  // namespace
}  // namespace brv::platform
