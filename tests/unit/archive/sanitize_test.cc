/*
 * Tests check_source and check_template. They read a gzipped tar, refuse unsafe entries (paths,
 * link targets, entry types, non-UTF-8 names, sizes and counts over the limits) and keep a checked
 * file in the given directory. On success they return the entry count, the sorted top-level names,
 * the links resolved as relative paths, and the remaining byte and entry budget. On a refusal the
 * error has exit code 1 and nothing stays in the directory. The Source form refuses what the
 * Template form accepts after mapping, such as an absolute path or a pax global header.
 */
#include "archive/sanitize.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "unit/archive/archive_fixture.h"
#include "error/cli_error.h"

namespace brv::archive {
namespace {

using brv::testing::gzip;
using brv::testing::gzip_with_zeros;
using brv::testing::RawTar;
using brv::testing::RawTarEntry;
using brv::testing::TempDir;
using test::check_source;
using test::check_template;
namespace fs = std::filesystem;

// Counts the directory's direct children, to show that a failed check leaves no file behind.
std::size_t files_below(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
  return n;
}

// A pax global header as `git archive` writes it first: a 'g' header and its records.
RawTar& pax_global_header(RawTar& tar, const std::string& name = "pax_global_header") {
  // Writes a 'g' header declaring 26 bytes of data, then one 512-byte block with those 26 bytes
  // and zero fill.
  return tar.raw(brv::testing::tar_header(RawTarEntry{name, 'g', "", "", 0644, 0, 26, false, ""}, 26))
      .raw(std::string("22 comment=0123456789ab\n\0\0\0\0\0\0", 26) + std::string(512 - 26, '\0'));
}

std::string with_global_header_first() {
  RawTar tar;
  return pax_global_header(tar).file("package.json", "{}").bytes();
}

// A global header after an entry and under another name, to show the refusal does not depend on
// position or on the usual name.
std::string with_global_header_between() {
  RawTar tar;
  tar.file("package.json", "{}");
  return pax_global_header(tar, "later/globals").file("index.js", "x").bytes();
}

TEST(SanitizeTest, HostileArchivesAreRefusedWithTheirMessages) {
  struct Case {
    const char* what;
    bool template_form;
    std::string tar;
    std::string message;
    std::optional<std::string> subdirectory = std::nullopt;
  };
  // A template message shows the mapped path ("../evil"), while a source message shows the stored
  // text. Template link names are shown relative to the subdirectory, and a hard link's target is
  // shown as stored. An invalid UTF-8 byte is shown as U+FFFD. The escape sequence in the
  // control-character case is removed from the shown path, leaving "a/../../red". The size case
  // declares one byte over kExtractLimitBytes in its header.
  const Case cases[] = {
      {"parent in a template", true, RawTar().dir("repo-main/").file("repo-main/../evil", "x").bytes(),
       "Unsafe path in Template archive: ../evil"},
      {"parent in a source", false, RawTar().file("x/../../evil", "x").bytes(),
       "Unsafe path in Source archive: x/../../evil"},
      {"absolute source path", false, RawTar().file("/etc/passwd", "x").bytes(),
       "Unsafe path in Source archive: /etc/passwd"},
      {"symlink above the root", false, RawTar().symlink("a/b/l", "../../../c").bytes(),
       "Unsafe link target in Source archive: a/b/l -> ../../../c"},
      {"absolute symlink", false, RawTar().symlink("a/b/l", "/etc").bytes(),
       "Unsafe link target in Source archive: a/b/l -> /etc"},
      {"symlink without a target", false, RawTar().symlink("l", "").bytes(), "Source archive link 'l' has no target."},
      {"link in the root's place", false, RawTar().symlink("./", "a").bytes(), "Unsafe link target in Source archive: ./ -> a"},
      {"hard link above the root", false, RawTar().file("f", "x").hardlink("l", "../f").bytes(),
       "Unsafe link target in Source archive: l -> ../f"},
      {"absolute hard link", false, RawTar().hardlink("l", "/etc/passwd").bytes(),
       "Unsafe link target in Source archive: l -> /etc/passwd"},
      {"hard link out of the subdirectory", true,
       RawTar().file("repo/other/secret", "s").hardlink("repo/apps/x/l", "repo/other/secret").bytes(),
       "Unsafe link target in Template archive: l -> repo/other/secret", "apps/x"},
      {"symlink out of the subdirectory", true, RawTar().symlink("repo/apps/x/l", "../../other").bytes(),
       "Unsafe link target in Template archive: l -> ../../other", "apps/x"},
      {"fifo", false, RawTar().fifo("pipe").bytes(), "Unsupported entry type in Source archive: pipe"},
      {"device", false, RawTar().char_device("dev/null").bytes(),
       "Unsupported entry type in Source archive: dev/null"},
      // A pax global header is an entry type a source archive never holds.
      {"pax global header first", false, with_global_header_first(),
       "Unsupported entry type in Source archive: pax_global_header"},
      {"pax global header between entries", false, with_global_header_between(),
       "Unsupported entry type in Source archive: later/globals"},
      {"not UTF-8", false, RawTar().file("\xff/x", "x").bytes(), "Source path is not valid UTF-8: \xEF\xBF\xBD/x"},
      {"control characters in a shown path", false, RawTar().file("a/../../\x1b[31mred", "x").bytes(),
       "Unsafe path in Source archive: a/../../red"},
      {"declared sizes over the limit", false,
       RawTar().entry(RawTarEntry{"big", '0', "", "", 0644, 0, kExtractLimitBytes + 1, false, ""}).bytes(false),
       "Source contents exceed the 512 MiB extraction limit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto result = c.template_form ? check_template(dir.path(), gzip(c.tar), c.subdirectory)
                                  : check_source(dir.path(), gzip(c.tar));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(error::exit_code(result.error()), 1);
    // The sanitized file went with the failure (the download with the helper).
    EXPECT_EQ(files_below(dir.path()), 0u);
  }
}

TEST(SanitizeTest, EntryAndByteLimits) {
  TempDir dir;
  // Exactly the limits pass; one more fails with the kind's hint.
  RawTar exact;
  // 600 + 400 bytes and 3 entries (a, b, d/), which fill the limits of 1000 bytes and 3 entries
  // exactly.
  exact.file("a", std::string(600, 'a')).file("b", std::string(400, 'b')).dir("d/");
  auto ok = check_source(dir.path(), gzip(exact.bytes()), 1000, 3);
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->entry_count, 3u);
  EXPECT_EQ(ok->budget.remaining_bytes, 0u);
  EXPECT_EQ(ok->budget.remaining_entries, 0u);

  auto over_bytes = check_source(dir.path(), gzip(RawTar(exact).file("c", "c").bytes()), 1000, 10);
  ASSERT_FALSE(over_bytes);
  // 1001 bytes against a 1000-byte limit. The limit is shown in whole MiB, so 1000 bytes reads as
  // 0 MiB.
  EXPECT_EQ(over_bytes.error().message(), "Source contents exceed the 0 MiB extraction limit.");
  EXPECT_EQ(over_bytes.error().hint(), "Upload a smaller source project.");

  // A link has no data but counts as an entry, so 4 entries pass the 3-entry limit.
  auto over_entries = check_source(dir.path(), gzip(RawTar(exact).symlink("l", "a").bytes()), 1000, 3);
  ASSERT_FALSE(over_entries);
  EXPECT_EQ(over_entries.error().message(), "Source contains more than 3 entries.");
  EXPECT_EQ(over_entries.error().hint(), "Upload a smaller source project.");
}

TEST(SanitizeTest, OneHundredThousandAndOneEntries) {
  TempDir dir;
  brv::testing::GzipBuilder gz;
  RawTarEntry entry;
  // 100,001 empty files with no data blocks, one more than the default entry limit shown in the
  // message.
  for (int i = 0; i < 100'001; ++i) {
    entry.name = "f" + std::to_string(i);
    gz.append(brv::testing::tar_header(entry, 0));
  }
  // Two zero blocks end the tar.
  gz.append_zeros(1024);
  auto result = check_source(dir.path(), gz.finish());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Source contains more than 100000 entries.");
}

TEST(SanitizeTest, AZeroBombIsCutAtOneGibibyte) {
  TempDir dir;
  const std::string tar = RawTar().file("a", "hello").bytes();
  const auto started = std::chrono::steady_clock::now();
  // The zeros after the tar decompress past kDecompressedLimitBytes. The check stops at that cap
  // and reports the 1024 MiB limit, and the time bound shows the read ends there.
  auto result = check_source(dir.path(), gzip_with_zeros(tar, kDecompressedLimitBytes + 4096));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Source contents exceed the 1024 MiB extraction limit.");
  EXPECT_EQ(result.error().hint(), "Upload a smaller source project.");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));  // generous: CI may be loaded

  // Trailing zeros below the cap are read and pass.
  auto fine = check_source(dir.path(), gzip_with_zeros(tar, 3 * kMiB + 7));
  ASSERT_TRUE(fine) << fine.error().message();
  EXPECT_EQ(fine->entry_count, 1u);
}

TEST(SanitizeTest, BrokenGzipStreams) {
  TempDir dir;
  std::string data;
  // A 200,000-byte entry gives the stream a data section, so cutting it at half its length lands
  // inside that entry.
  for (int i = 0; i < 200'000; ++i) data += static_cast<char>((i * 7919) % 251);
  const std::string gz = gzip(RawTar().file("data.bin", data).bytes());

  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  std::string bad_crc = gz;
  // The trailer's last 8 bytes hold the CRC-32 and then the length. The first edit damages the
  // CRC's first byte, and the second damages a byte of the length.
  bad_crc[bad_crc.size() - 8] = static_cast<char>(bad_crc[bad_crc.size() - 8] ^ 0x55);
  std::string bad_length = gz;
  bad_length[bad_length.size() - 2] = static_cast<char>(bad_length[bad_length.size() - 2] ^ 0x01);
  const Case cases[] = {
      {"wrong CRC", bad_crc, "Failed to validate Source gzip trailer"},
      {"wrong length", bad_length, "Failed to validate Source gzip trailer"},
      {"trailer missing", gz.substr(0, gz.size() - 8), "Failed to validate Source gzip trailer"},
      {"cut in the data", gz.substr(0, gz.size() / 2), "Failed to prepare Source entry data.bin"},
      {"cut in the header", gz.substr(0, 12), "Failed to read Source archive entry"},
      {"not gzip", RawTar().file("a", "b").bytes(), "Failed to read Source archive entry"},
      {"empty file", "", "Failed to read Source archive entry"},
      {"gzip of text", gzip("hello, this is not a tar archive at all"), "Failed to read Source archive entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = check_source(dir.path(), c.bytes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.message);
    // Every broken stream is an Io error and carries its cause as the source.
    EXPECT_EQ(result.error().kind(), CliError::Kind::Io);
    EXPECT_NE(result.error().source(), nullptr);
  }
}

TEST(SanitizeTest, TemplateMappingNamesAndLinks) {
  TempDir dir;
  RawTar tar;
  // The directories repo-main/ and apps/templates/x/ also map to empty paths. README.md is above
  // the subdirectory, and xy does not match x. That leaves 4 entries: package.json, src/index.ts,
  // src/link and hard.
  pax_global_header(tar)  // mapped to an empty path: skipped
      .dir("repo-main/")
      .file("repo-main/README.md", "readme")
      .dir("repo-main/apps/templates/x/")
      .file("repo-main/apps/templates/x/package.json", "{}")
      .file("repo-main/apps/templates/x/src/index.ts", "code")
      .file("repo-main/apps/templates/xy/other", "no")
      .symlink("repo-main/apps/templates/x/src/link", "../package.json")
      .hardlink("repo-main/apps/templates/x/hard", "repo-main/apps/templates/x/src/index.ts");
  auto result = check_template(dir.path(), gzip(tar.bytes()), std::string("apps/templates/x"));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->entry_count, 4u);
  EXPECT_EQ(result->top_level_names, (std::vector<std::string>{"hard", "package.json", "src"}));
  // The symlink resolves from src to package.json. The hard link's target goes through the same
  // prefix strip, giving src/index.ts.
  EXPECT_EQ(result->links, (std::vector<ArchiveLink>{{{"src", "link"}, {"package.json"}},
                                                     {{"hard"}, {"src", "index.ts"}}}));
  // "{}" and "code" make 6 bytes. Links cost no bytes.
  EXPECT_EQ(result->budget.remaining_bytes, kExtractLimitBytes - 6);
  EXPECT_EQ(result->budget.remaining_entries, kExtractLimitEntries - 4);
  EXPECT_EQ(result->budget.kind, ArchiveKind::Template);

  // Without a subdirectory the global header maps to an empty path too.
  RawTar whole;
  // Each one-part name, pax_global_header or repo-main/, loses its only part and is skipped, so
  // only package.json is counted.
  pax_global_header(whole).dir("repo-main/").file("repo-main/package.json", "{}");
  auto unpacked = check_template(dir.path(), gzip(whole.bytes()));
  ASSERT_TRUE(unpacked) << unpacked.error().message();
  EXPECT_EQ(unpacked->top_level_names, std::vector<std::string>{"package.json"});
  EXPECT_EQ(unpacked->entry_count, 1u);

  // Without a subdirectory, an absolute entry loses its root.
  auto absolute = check_template(dir.path(), gzip(RawTar().file("/etc/passwd", "x").bytes()));
  ASSERT_TRUE(absolute) << absolute.error().message();
  EXPECT_EQ(absolute->top_level_names, std::vector<std::string>{"etc"});
}

TEST(SanitizeTest, EmptyArchivesAndCurrentDirectoryNames) {
  TempDir dir;
  // A tar holding only its end blocks and a tar of zero bytes both check as empty. This differs
  // from an empty input that is not gzip at all, which fails.
  for (const std::string& tar : {RawTar().bytes(), std::string()}) {
    auto empty = check_source(dir.path(), gzip(tar));
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_EQ(empty->entry_count, 0u);
    EXPECT_TRUE(empty->top_level_names.empty());
    EXPECT_TRUE(empty->links.empty());
  }
  // "./" is an entry, and "./a/b" keeps its leading "." part, so both have "." as their top-level
  // name. The names are listed once each, giving "." and "c" for 3 entries.
  auto dotted = check_source(dir.path(), gzip(RawTar().dir("./").file("./a/b", "x").file("c", "").bytes()));
  ASSERT_TRUE(dotted) << dotted.error().message();
  EXPECT_EQ(dotted->entry_count, 3u);
  EXPECT_EQ(dotted->top_level_names, (std::vector<std::string>{".", "c"}));
}

}  // namespace
}  // namespace brv::archive
