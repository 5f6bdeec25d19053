#pragma once

// Helpers of the source-packing tests: project trees on disk (with and
// without a real Git repository) and a reader that takes an archive apart
// again with the archive library.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "support/temp_dir.h"

namespace brv::commands::shared::deploy::test {

namespace fs = std::filesystem;

// One entry read back from an archive.
struct ReadEntry {
  std::string name;
  char type = '?';  // 'f' file, 'd' directory, 'l' symbolic link
  std::uint32_t mode = 0;
  std::int64_t size = 0;
  std::int64_t mtime = 0;
  std::int64_t uid = -1;
  std::int64_t gid = -1;
  std::string uname;
  std::string gname;
  std::string content;
  std::string link_target;
};

// The entries of a gzip-compressed tar archive, in order. Fails the test
// when the archive cannot be read.
inline std::vector<ReadEntry> read_tar_gz(const std::string& bytes) {
  std::vector<ReadEntry> entries;
  struct archive* a = archive_read_new();
  archive_read_support_filter_gzip(a);
  archive_read_support_format_gnutar(a);
  if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) {
    ADD_FAILURE() << "cannot open archive: " << archive_error_string(a);
    archive_read_free(a);
    return entries;
  }
  struct archive_entry* e = nullptr;
  int rc;
  while ((rc = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
    ReadEntry entry;
    entry.name = archive_entry_pathname(e);
    const auto type = archive_entry_filetype(e);
    entry.type = type == AE_IFREG ? 'f' : type == AE_IFDIR ? 'd' : type == AE_IFLNK ? 'l' : '?';
    entry.mode = archive_entry_perm(e);
    entry.size = archive_entry_size(e);
    entry.mtime = archive_entry_mtime(e);
    entry.uid = archive_entry_uid(e);
    entry.gid = archive_entry_gid(e);
    entry.uname = archive_entry_uname(e) ? archive_entry_uname(e) : "";
    entry.gname = archive_entry_gname(e) ? archive_entry_gname(e) : "";
    if (archive_entry_symlink(e)) entry.link_target = archive_entry_symlink(e);
    char buffer[8192];
    la_ssize_t n;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) entry.content.append(buffer, static_cast<std::size_t>(n));
    entries.push_back(std::move(entry));
  }
  if (rc != ARCHIVE_EOF) ADD_FAILURE() << "archive read failed: " << archive_error_string(a);
  archive_read_free(a);
  return entries;
}

// The names of `entries`, in order.
inline std::vector<std::string> names_of(const std::vector<ReadEntry>& entries) {
  std::vector<std::string> names;
  for (const ReadEntry& e : entries) names.push_back(e.name);
  return names;
}

inline std::vector<std::string> sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// The uncompressed content of a gzip stream; empty on failure (test failed).
inline std::string gunzip(const std::string& bytes) {
  z_stream s{};
  if (inflateInit2(&s, 15 + 16) != Z_OK) return {};
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buffer[65536];
  int rc;
  do {
    s.next_out = reinterpret_cast<Bytef*>(buffer);
    s.avail_out = sizeof buffer;
    rc = inflate(&s, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - s.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&s);
  EXPECT_EQ(rc, Z_STREAM_END) << "gzip stream does not end properly";
  EXPECT_EQ(s.avail_in, 0u) << "bytes after the gzip stream";
  return out;
}

// A project directory in a fresh temp directory.
class Project {
public:
  Project() : dir_(tmp_ / "project") { fs::create_directories(dir_); }

  const fs::path& dir() const { return dir_; }
  // A place beside the project (outside it).
  fs::path outside(const std::string& name) const { return tmp_.path() / name; }

  void file(const std::string& path, const std::string& content = "x") const {
    brv::testing::write_file(dir_ / path, content);
  }
  void files(const std::vector<std::string>& paths) const {
    for (const std::string& p : paths) file(p, "content of " + p);
  }
  void directory(const std::string& path) const { fs::create_directories(dir_ / path); }
  // A symbolic link at `path` whose stored target is `target`, as given.
  void link(const std::string& path, const std::string& target) const {
    if (fs::path(path).has_parent_path()) fs::create_directories((dir_ / path).parent_path());
    fs::create_symlink(target, dir_ / path);
  }

  // Runs git in the project; fails the test when it fails.
  void git(std::vector<std::string> args) const {
    platform::SpawnOptions options;
    options.argv = {"git"};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.cwd = dir_;
    options.stdin_mode = platform::Stdio::Null;
    options.stdout_mode = platform::Stdio::Pipe;
    options.stderr_mode = platform::Stdio::Pipe;
    auto out = platform::run(options);
    ASSERT_TRUE(out && out->started()) << "git could not be run";
    ASSERT_TRUE(out->status.success()) << "git " << args.front() << " failed: " << out->stderr_text;
  }
  void git_init() const { git({"init", "-q"}); }

private:
  brv::testing::TempDir tmp_;
  fs::path dir_;
};

}  // namespace brv::commands::shared::deploy::test
