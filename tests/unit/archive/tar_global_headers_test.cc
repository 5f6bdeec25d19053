#include "archive/tar_global_headers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/raw_tar.h"

namespace brv::archive {
namespace {

using brv::testing::RawTar;
using brv::testing::RawTarEntry;

// Each global header's name and the number of entries before it.
std::vector<std::pair<std::string, std::uint64_t>> scanned(const std::string& bytes, std::size_t chunk) {
  TarGlobalHeaderScanner scanner;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) scanner.feed(std::string_view(bytes).substr(at, chunk));
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const TarGlobalHeader& header : scanner.pending()) out.emplace_back(header.path, header.entries_before);
  return out;
}

RawTar& global(RawTar& tar, const std::string& name, const RawTarEntry& shape = {}) {
  RawTarEntry entry = shape;
  entry.name = name;
  entry.type = 'g';
  entry.data = "18 comment=abcde\n";
  return tar.entry(entry);
}

// Extension headers (long names, pax records) and data of any length are
// passed over; only global headers are kept, with their place in the stream.
TEST(TarGlobalHeaderScannerTest, FindsGlobalHeadersBetweenEntriesAtAnyChunkSize) {
  RawTar tar;
  global(tar, "pax_global_header");
  tar.file(std::string(150, 'n'), std::string(1000, 'd'));  // a GNU long name
  tar.pax({{"path", "from/pax"}}).file("short", "x");
  RawTarEntry prefixed;
  prefixed.prefix = "in/prefix";
  global(tar, "second", prefixed);
  tar.dir("d/").file("last", std::string(512, 'z'));
  global(tar, "trailing");
  const std::vector<std::pair<std::string, std::uint64_t>> expected = {
      {"pax_global_header", 0}, {"in/prefix/second", 2}, {"trailing", 4}};
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{512}, std::size_t{100000}}) {
    EXPECT_EQ(scanned(tar.bytes(), chunk), expected) << chunk;
  }
}

TEST(TarGlobalHeaderScannerTest, NothingAfterTheEndOfTheArchive) {
  RawTar tar;
  tar.file("a", "x");
  std::string bytes = tar.bytes();
  RawTar after;
  global(after, "after_the_end");
  bytes += after.bytes();
  EXPECT_TRUE(scanned(bytes, 512).empty());
}

}  // namespace
}  // namespace brv::archive
