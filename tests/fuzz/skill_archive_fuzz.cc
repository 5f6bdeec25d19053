// Runs the zip reader and the unpacking of a skill's attachments archive
// over arbitrary input, into a staging directory beside an "outside"
// directory. Whatever the archive holds:
//  - an entry the reader copies out yields exactly its recorded size, and
//    never more than the limit it is given;
//  - nothing appears outside the staging directory, the unpacking creates
//    no link, and the SKILL.md written before it (as a download does) stays
//    as it was.
//
// The first input byte chooses the variant:
//   bit 0: the rest is the zip file itself; otherwise the rest lists entries
//          that are written here as a well-formed zip (right sizes and
//          CRC-32s), so that hostile names and attributes reach the
//          unpacking rather than stopping at the checksum checks
//   bit 1: the staging directory holds "out" -> the outside directory
//
// Entry list: entries separated by NUL bytes, each one byte of kind
// (bit 0 deflated, bit 1 made on Unix, bits 2-3: 0 a regular file, 1 a
// directory, 2 a symbolic link, 3 a FIFO; other bits unused, so that the
// byte need not be NUL), then the name up to a \x01 byte, then the content.

#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_reader.h"
#include "commands/context.h"
#include "commands/skills/skill_unpack.h"
#include "config/env.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/terminal_probe.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "skill archive fuzz: %s %s\n", what, detail.c_str());
  abort();
}

const fs::path& base() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "brv-skill-archive-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) abort();
    return fs::path(pattern);
  }();
  return path;
}

class NoCredentials final : public brv::platform::CredentialStore {
public:
  brv::Result<std::optional<std::string>> load_token(std::string_view) override { return std::optional<std::string>(); }
  brv::Status store_token(std::string_view, std::string_view) override { return {}; }
  brv::Status delete_token(std::string_view) override { return {}; }
};

// Counts what it is given.
class CountingSink final : public brv::platform::ByteSink {
public:
  brv::IoStatus write(std::string_view bytes) override {
    total += bytes.size();
    return {};
  }
  std::uint64_t total = 0;
};

void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::string raw_deflate(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// A well-formed zip of the listed entries.
std::string zip_of(std::string_view list) {
  static constexpr std::uint32_t kTypes[] = {S_IFREG, S_IFDIR, S_IFLNK, S_IFIFO};
  std::string body;
  std::string directory;
  std::uint32_t count = 0;
  while (!list.empty() && count < 64) {
    const std::size_t end = list.find('\0');
    std::string_view piece = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (piece.empty()) continue;
    const auto kind = static_cast<unsigned char>(piece[0]);
    piece.remove_prefix(1);
    const std::size_t split = piece.find('\x01');
    const std::string_view name = piece.substr(0, split);
    const std::string_view content = split == std::string_view::npos ? std::string_view() : piece.substr(split + 1);
    const bool deflated = kind & 1;
    const std::string stored = deflated ? raw_deflate(content) : std::string(content);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    const std::uint32_t offset = static_cast<std::uint32_t>(body.size());
    const std::uint32_t method = deflated ? 8 : 0;

    put32(body, 0x04034b50);
    put16(body, 20);
    put16(body, 0);
    put16(body, method);
    put32(body, 0);
    put32(body, crc);
    put32(body, static_cast<std::uint32_t>(stored.size()));
    put32(body, static_cast<std::uint32_t>(content.size()));
    put16(body, static_cast<std::uint32_t>(name.size()));
    put16(body, 0);
    body += name;
    body += stored;

    put32(directory, 0x02014b50);
    put16(directory, (kind & 2) ? (3u << 8) | 20 : 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, method);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, static_cast<std::uint32_t>(stored.size()));
    put32(directory, static_cast<std::uint32_t>(content.size()));
    put16(directory, static_cast<std::uint32_t>(name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, (kTypes[(kind >> 2) & 3] | 0644u) << 16);
    put32(directory, offset);
    directory += name;
    ++count;
  }
  std::string out = body + directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, count);
  put16(out, count);
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, static_cast<std::uint32_t>(body.size()));
  put16(out, 0);
  return out;
}

// Every path below `dir` (links not followed), or a failure when one is a
// link other than `allowed_link`.
void check_tree(const fs::path& dir, const fs::path& allowed_link) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status) && it->path() != allowed_link) fail("the unpacking created a link:", it->path());
    if (!fs::is_symlink(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
      fail("the unpacking created something other than a file or directory:", it->path());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string bytes = (flags & 1) ? std::string(rest) : zip_of(rest);

  const int fd = ::memfd_create("skill-archive", MFD_CLOEXEC);
  if (fd < 0) abort();
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();

  // The reader alone, under a small limit.
  if (auto reader = brv::archive::ZipReader::open(fd)) {
    constexpr std::uint64_t kLimit = 64 * 1024;
    for (const brv::archive::ZipEntryInfo& entry : reader->entries()) {
      CountingSink sink;
      auto copied = reader->extract(entry, sink, kLimit);
      if (sink.total > kLimit) fail("an entry yielded more than the limit");
      if (copied && sink.total != entry.size) fail("an entry yielded other than its recorded size");
    }
  }

  // The unpacking, next to a directory it must never reach.
  const fs::path root = base() / "run";
  const fs::path staging = root / "staging";
  const fs::path outside = root / "outside";
  fs::remove_all(root);
  fs::create_directories(staging);
  fs::create_directories(outside);
  const fs::path link = staging / "out";
  if (flags & 2) fs::create_directory_symlink(outside, link);
  constexpr std::string_view kSkillMd = "---\nname: fuzz\n---\n";
  {
    std::FILE* skill_md = std::fopen((staging / "SKILL.md").c_str(), "w");
    if (skill_md == nullptr) abort();
    std::fwrite(kSkillMd.data(), 1, kSkillMd.size(), skill_md);
    std::fclose(skill_md);
  }

  brv::config::MapEnv env;
  brv::platform::FakeClock clock;
  brv::platform::FixedTerminalProbe terminals(false, false, false);
  NoCredentials credentials;
  std::FILE* null_out = std::fopen("/dev/null", "w");
  if (null_out == nullptr) abort();
  const brv::commands::Host host{env, clock, terminals, credentials, -1, null_out, ::fileno(null_out)};
  {
    brv::commands::Context ctx(host);
    (void)brv::commands::skills::unpack_skill_archive(ctx, fd, "attachments.zip", staging);
  }
  std::fclose(null_out);
  ::close(fd);

  if (!fs::is_empty(outside)) fail("something was written outside the staging directory");
  if (!fs::is_regular_file(fs::symlink_status(staging / "SKILL.md")) ||
      fs::file_size(staging / "SKILL.md") != kSkillMd.size()) {
    fail("an entry replaced SKILL.md");
  }
  for (const auto& item : fs::directory_iterator(root)) {
    if (item.path() != staging && item.path() != outside) fail("something appeared beside the staging directory:", item.path());
  }
  check_tree(staging, link);
  return 0;
}
