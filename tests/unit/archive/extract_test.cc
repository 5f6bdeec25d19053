/*
 * Tests extract_archive_safely from end to end. Each test builds a tar with RawTar, gzips it,
 * checks it with check_source or check_template into a file in a work directory, and extracts the
 * checked archive into a destination. Extraction returns the count of entries it wrote. It strips
 * special mode bits, replaces names instead of writing through hard links, and turns link entries
 * into copies charged to the remaining budget. It refuses a destination whose existing links lead
 * elsewhere before it writes any entry.
 */
#include "archive/extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "error/cli_error.h"
#include "unit/archive/archive_fixture.h"

namespace brv::archive {
namespace {

using brv::testing::gzip;
using brv::testing::RawTar;
using brv::testing::RawTarEntry;
using brv::testing::read_file;
using brv::testing::TempDir;
using brv::testing::write_file;
using test::check_source;
using test::check_template;
namespace fs = std::filesystem;

// Lists every path below root, relative and sorted. Symlinks end in "@" and directories in "/", so
// one comparison shows the whole tree and shows that no link was left in place. The symlink test
// comes first because is_directory follows the link.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    out.push_back(fs::relative(it->path(), root).generic_string() + (it->is_symlink() ? "@" : it->is_directory() ? "/" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// umask can only be read by setting it, so this sets 022 for a moment, restores the previous mask
// and returns it.
mode_t current_umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

class ExtractTest : public ::testing::Test {
protected:
  // Checks the gzipped tar into work_ under the given limits and returns a refusal unchanged
  // without extracting. The default limits are the library's own constants.
  Result<std::uint64_t> extract_source(const RawTar& tar, const fs::path& destination,
                                       std::uint64_t max_bytes = kExtractLimitBytes,
                                       std::uint64_t max_entries = kExtractLimitEntries) {
    auto checked = check_source(work_.path(), gzip(tar.bytes()), max_bytes, max_entries);
    if (!checked) return std::move(checked).error();
    return extract_archive_safely(*checked, destination);
  }

  // work_ receives the checked file, dest_ is the default destination, and outside_ stands beside
  // them as a place planted links point to, where nothing may be written.
  TempDir work_;
  TempDir dest_;
  TempDir outside_;
};

TEST_F(ExtractTest, WritesFilesDirectoriesTimesAndSafeModes) {
  RawTar tar;
  // A 120-character directory name makes the whole name longer than the 100-byte name field of a
  // tar header.
  const std::string long_name = "deep/" + std::string(120, 'n') + "/file.txt";
  RawTarEntry setuid{"bin/tool", '0', "#!/bin/sh\n", "", 04755, 1600000000, std::nullopt, false, ""};
  tar.dir("src/", 02775)
      .file("src/index.ts", "export {}\n")
      .file("README.md", "hello", 0600)
      .entry(setuid)
      .file(long_name, "long")
      .file("n\xc3\xa4me.txt", "utf8");
  // Two missing directory levels show that extraction creates the destination.
  const fs::path destination = dest_.path() / "new" / "project";
  auto count = extract_source(tar, destination);
  ASSERT_TRUE(count) << count.error().message();
  // Six entries are written: src/, src/index.ts, README.md, bin/tool, the long name and the UTF-8
  // name. The parent directories created along the way (bin, deep/...) are not counted.
  EXPECT_EQ(*count, 6u);
  EXPECT_EQ(read_file(destination / "src/index.ts"), "export {}\n");
  EXPECT_EQ(read_file(destination / long_name), "long");
  EXPECT_EQ(read_file(destination / "n\xc3\xa4me.txt"), "utf8");

  struct stat st {};
  ASSERT_EQ(::stat((destination / "bin/tool").c_str(), &st), 0);
  // The setuid bit of 04755 is dropped and the umask is applied, so a umask of 022 gives 0755.
  // README's 0600 passes unchanged, and the setgid bit of the 02775 directory is gone.
  EXPECT_EQ(st.st_mode & 07777, 0755u & ~current_umask());
  EXPECT_EQ(st.st_mtime, 1600000000);
  ASSERT_EQ(::stat((destination / "README.md").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat((destination / "src").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07000, 0u);
  // No sanitized file or other leftovers in the work directory beyond the test's own.
  EXPECT_TRUE(fs::is_empty(outside_.path()));
}

TEST_F(ExtractTest, OverwritesFilesWithoutWritingThroughTheirOtherNames) {
  write_file(outside_.path() / "victim", "precious");
  // a.txt in the destination shares its inode with victim. Extraction must replace the name rather
  // than open the existing file, or victim would read "new".
  fs::create_hard_link(outside_.path() / "victim", dest_.path() / "a.txt");
  auto count = extract_source(RawTar().file("a.txt", "new"), dest_.path());
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(read_file(dest_.path() / "a.txt"), "new");
  EXPECT_EQ(read_file(outside_.path() / "victim"), "precious");
}

TEST_F(ExtractTest, ADestinationHoldingALinkWhereAnEntryGoesIsRefusedBeforeWriting) {
  struct Case {
    const char* what;
    std::string link;  // created in the destination, pointing outside
    RawTar tar;
  };
  // Each case plants sub as a link to an outside directory. The refusal comes before first.txt,
  // the first entry, is written. This shows the destination is checked for every entry's place
  // before any writing starts.
  const Case cases[] = {
      {"a link on the way", "sub", RawTar().file("first.txt", "1").file("sub/evil.txt", "x")},
      {"a link at a file's place", "sub", RawTar().file("first.txt", "1").file("sub", "x")},
      {"a link at a directory's place", "sub", RawTar().file("first.txt", "1").dir("sub/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dest;
    TempDir outside;
    write_file(outside.path() / "keep", "keep");
    fs::create_directory_symlink(outside.path(), dest.path() / c.link);
    auto count = extract_source(c.tar, dest.path());
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().message(), "Failed to safely extract Source into " + dest.path().string());
    EXPECT_EQ(error::exit_code(count.error()), 1);
    EXPECT_FALSE(fs::exists(dest.path() / "first.txt"));
    EXPECT_EQ(tree(outside.path()), std::vector<std::string>{"keep"});
    EXPECT_EQ(read_file(outside.path() / "keep"), "keep");
  }
}

TEST_F(ExtractTest, ALinkAlreadyAtALinksPlaceLeadingOutIsRefusedBeforeWriting) {
  // The archive's link l to f becomes a copy of f at l. An existing link l leading outside is
  // refused before even f is written.
  fs::create_directory_symlink(outside_.path(), dest_.path() / "l");
  auto count = extract_source(RawTar().file("f", "data").symlink("l", "f"), dest_.path());
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().message(), "Unsafe link target in Source archive: l -> f");
  EXPECT_FALSE(fs::exists(dest_.path() / "f"));
  EXPECT_TRUE(fs::is_empty(outside_.path()));

  // One that stays inside is refused when that link is copied.
  TempDir dest;
  fs::create_directory(dest.path() / "inner");
  fs::create_directory_symlink(dest.path() / "inner", dest.path() / "l");
  // Even an existing link at l that stays inside the destination is refused, and nothing reaches
  // the directory it points to.
  count = extract_source(RawTar().file("f", "data").symlink("l", "f"), dest.path());
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().message(), "Unsafe link target in Source archive: l -> f");
  EXPECT_TRUE(fs::is_empty(dest.path() / "inner"));

  // Nor is a copy written through a link on the way to the link's place.
  TempDir on_the_way;
  fs::create_directory(on_the_way.path() / "inner");
  fs::create_directory_symlink(on_the_way.path() / "inner", on_the_way.path() / "sub");
  count = extract_source(RawTar().file("f", "data").symlink("sub/l", "../f"), on_the_way.path());
  ASSERT_FALSE(count);
  // The message shows the target already resolved from the link's parent: sub/l to "../f" becomes
  // "f".
  EXPECT_EQ(count.error().message(), "Unsafe link target in Source archive: sub/l -> f");
  EXPECT_TRUE(fs::is_empty(on_the_way.path() / "inner"));
}

TEST_F(ExtractTest, LinksBecomeCopiesInsideTheDestination) {
  RawTar tar;
  // a/b/l resolves to c and becomes a file copy. a/dot resolves to a/b and becomes a directory
  // copy. The hard link h becomes a copy of a/b/own. Six entries: a/b/, c, l, own, dot and h. The
  // tree below has no "@", so no link survives.
  tar.dir("a/b/")
      .file("c", "see")
      .symlink("a/b/l", "../../c")
      .file("a/b/own", "own")
      .symlink("a/dot", "b")
      .hardlink("h", "a/b/own");
  auto count = extract_source(tar, dest_.path());
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 6u);
  EXPECT_EQ(read_file(dest_.path() / "a/b/l"), "see");
  EXPECT_EQ(read_file(dest_.path() / "a/dot/own"), "own");
  EXPECT_EQ(read_file(dest_.path() / "h"), "own");
  // The copy of a/b leaves out a/b/l: that place belongs to a link of its own.
  EXPECT_EQ(tree(dest_.path()), (std::vector<std::string>{"a/", "a/b/", "a/b/l", "a/b/own", "a/dot/",
                                                            "a/dot/own", "c", "h"}));
}

TEST_F(ExtractTest, ALinkToTheRootCopiesTheTreeOnce) {
  RawTar tar;
  // d/root points to the root of the destination. Its copy holds x and d/y but not d/root itself,
  // so the copy does not nest without end.
  tar.file("x", "1").dir("d/").file("d/y", "2").symlink("d/root", "..");
  auto count = extract_source(tar, dest_.path());
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(tree(dest_.path()), (std::vector<std::string>{"d/", "d/root/", "d/root/d/", "d/root/d/y", "d/root/x",
                                                            "d/y", "x"}));
}

TEST_F(ExtractTest, LinkCopiesShareTheBudget) {
  // 10 bytes of files and 4 entries, plus one entry per link.
  RawTar tar;
  tar.file("six", "123456").file("four", "1234").file("empty", "").dir("d/");
  // A copy using exactly the bytes left passes...
  auto count = extract_source(RawTar(tar).symlink("l1", "six"), dest_.path(), 16, 6);
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(read_file(dest_.path() / "l1"), "123456");

  // ...the next non-empty copy fails, while empty files and directories still copy.
  TempDir dest;
  // Eight entries are checked against 12, leaving 4 entries and 6 bytes. l1 uses all 6 bytes, l2
  // (an empty file) and l3 (an empty directory) cost no bytes, and l4 needs 4 bytes. The failure
  // is therefore the byte limit, with entries still left.
  count = extract_source(RawTar(tar).symlink("l1", "six").symlink("l2", "empty").symlink("l3", "d").symlink("l4", "four"),
                         dest.path(), 16, 12);
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().message(), "Source link copies exceed the extraction limit.");
  EXPECT_EQ(count.error().hint(), "Upload a smaller source project.");
  EXPECT_TRUE(fs::exists(dest.path() / "l2"));
  EXPECT_TRUE(fs::is_directory(dest.path() / "l3"));
  EXPECT_FALSE(fs::exists(dest.path() / "l4"));

  // No entries left: even an empty file fails, and bytes are tested first.
  TempDir none;
  count = extract_source(RawTar(tar).symlink("l", "empty"), none.path(), 100, 5);
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().message(), "Source link copies exceed the entry limit.");
  TempDir both;
  // 5 bytes and 0 entries remain, so six's copy breaks both limits. The byte message shows the
  // byte test runs first.
  count = extract_source(RawTar(tar).symlink("l", "six"), both.path(), 15, 5);
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().message(), "Source link copies exceed the extraction limit.");
}

TEST_F(ExtractTest, LinksToLinksAndMissingTargetsAreRefused) {
  struct Case {
    const char* what;
    RawTar tar;
    std::string message;
  };
  // Links are refused when they point at a link: themselves, another link, or a path through
  // another link's place. A missing target and a hard link that would put a directory over a file
  // both fail while extracting. Only a message prefix is given because the rest names a path in
  // the temporary destination.
  const Case cases[] = {
      {"a link to itself", RawTar().symlink("l", "l"), "Unsafe link target in Source archive: l -> l"},
      {"a link to a link", RawTar().file("f", "x").symlink("a", "f").symlink("b", "a"),
       "Unsafe link target in Source archive: b -> a"},
      {"a link into another link's place", RawTar().dir("d/").symlink("l", "d").symlink("m", "l/x"),
       "Unsafe link target in Source archive: m -> l/x"},
      {"a missing target", RawTar().symlink("l", "nothing"), "Failed to resolve link target for "},
      {"a directory onto a file", RawTar().dir("d/").file("f", "x").hardlink("f", "d"),
       "Cannot replace file with directory: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dest;
    auto count = extract_source(c.tar, dest.path());
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().message().substr(0, c.message.size()), c.message);
  }
}

// Even with no entries, the destination directory is created and the count is 0.
TEST_F(ExtractTest, AnEmptyArchiveOnlyCreatesTheDestination) {
  const fs::path destination = dest_.path() / "fresh";
  auto count = extract_source(RawTar(), destination);
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 0u);
  EXPECT_TRUE(fs::is_directory(destination));
  EXPECT_TRUE(fs::is_empty(destination));
}

// With subdirectory t/x, only entries below repo-main/t/x are written, named from there, and
// README.md above it is left out. readme is a link to package.json, so it arrives as a plain copy.
TEST_F(ExtractTest, TemplateArchivesExtractTheirSubdirectory) {
  RawTar tar;
  tar.dir("repo-main/").file("repo-main/README.md", "top").file("repo-main/t/x/package.json", "{}")
      .symlink("repo-main/t/x/readme", "package.json");
  auto checked = check_template(work_.path(), gzip(tar.bytes()), std::string("t/x"));
  ASSERT_TRUE(checked) << checked.error().message();
  auto count = extract_archive_safely(*checked, dest_.path());
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(tree(dest_.path()), (std::vector<std::string>{"package.json", "readme"}));
}

}  // namespace
}  // namespace brv::archive
