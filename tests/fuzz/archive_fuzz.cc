// Runs the checking pass and the safe extraction over arbitrary tar bytes
// (compressed here, so that the input reaches the tar reader rather than
// stopping at the gzip checks), in both mappings, with small limits, into a
// destination that sometimes already holds a link to a directory outside it.
// Whatever the archive holds, nothing may appear outside the destination and
// the extraction itself never creates a link.
//
// The first input byte chooses the variant:
//   bit 0: Template mapping (with the subdirectory "t" when bit 1 is set)
//   bit 2: the destination holds "out" -> the outside directory
//   bit 3: the raw input is used as the gzip file itself

#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/extract.h"
#include "archive/sanitize.h"

namespace {

namespace fs = std::filesystem;
using namespace brv::archive;

std::string gzip(const std::uint8_t* data, std::size_t size) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, size) + 64, '\0');
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

const fs::path& base() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "brv-archive-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) abort();
    return fs::path(pattern);
  }();
  return path;
}

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "archive fuzz: %s\n", what);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  ++data;
  --size;

  const fs::path root = base() / "run";
  const fs::path work = root / "work";
  const fs::path dest = root / "dest";
  const fs::path outside = root / "outside";
  fs::remove_all(root);
  fs::create_directories(work);
  fs::create_directories(dest);
  fs::create_directories(outside);
  if (flags & 4) fs::create_directory_symlink(outside, dest / "out");

  const std::string bytes = (flags & 8) ? std::string(reinterpret_cast<const char*>(data), size) : gzip(data, size);
  {
    auto file = ArchiveFile::create(work);
    must(static_cast<bool>(file), "cannot create the input file");
    must(::write(file->fd(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "short write");

    constexpr std::uint64_t kBytes = 1 << 20;
    constexpr std::uint64_t kEntries = 64;
    auto checked = (flags & 1)
                       ? unpack_template_archive(*file, (flags & 2) ? std::optional<std::string>("t") : std::nullopt,
                                                 kBytes, kEntries, ArchiveKind::Template)
                       : unpack_source_archive(*file, kBytes, kEntries, ArchiveKind::Source);
    if (checked) {
      must(checked->entry_count <= kEntries, "entry limit passed");
      for (const ArchiveLink& link : checked->links) {
        must(!link.link_path.empty(), "a link at the root");
        for (const auto& name : link.link_path) must(name != ".." && name != "." && !name.empty(), "bad link path");
        for (const auto& name : link.target_path) must(name != ".." && name != "." && !name.empty(), "bad target");
      }
      (void)extract_archive_safely(*checked, dest);
    }
  }

  must(fs::is_empty(outside), "something was written outside the destination");
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dest, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink()) {
      must(it->path() == dest / "out" && (flags & 4), "extraction created a link");
      it.disable_recursion_pending();
    }
  }
  for (const auto& entry : fs::directory_iterator(work)) {
    (void)entry;
    must(false, "a temporary file was left behind");
  }
  return 0;
}
