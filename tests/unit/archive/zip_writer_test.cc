/*
 * Writes three entries through ZipWriter into an anonymous file, checks the raw bytes of the first
 * local header, then reads every entry back with ZipReader, including the reader's size limit. A
 * second test writes the same input twice and expects identical bytes. A third gives the reader
 * plain text, which open refuses, and then an archive with overwritten compressed data, where open
 * succeeds and extract reports Damaged. Each test owns a ZipFixture, whose temporary directory
 * outlives the descriptor it lends to the writer and the reader.
 */
#include "archive/zip_writer.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include "archive/zip_reader.h"
#include "platform/anonymous_file.h"
#include "platform/byte_stream.h"
#include "support/temp_dir.h"

namespace brv::archive {
namespace {

// Reads a little-endian 16-bit field, low byte first, so the bytes 0x50, 0x4b at offset 0 give
// 0x4b50.
std::uint16_t le16(const std::string& b, std::size_t at) {
  // Each byte is cast to unsigned char before the OR, so a byte such as 0xff does not sign-extend
  // to -1 and fill the high bits.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
// The high half is widened to uint32 before the shift, so the 16-bit value is not shifted past its
// width; at offset 0 the halves 0x4b50 and 0x0403 give the ZIP local-header signature 0x04034b50.
std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | (std::uint32_t{le16(b, at + 2)} << 16); }

// Members initialise in declaration order, so dir exists before file asks for its path, and file
// is destroyed before dir.
struct ZipFixture {
  testing::TempDir dir;
  platform::AnonymousFile file = platform::create_anonymous_file(dir.path());
};

TEST(ZipWriterTest, WritesTheFixedLayoutAndReadsBack) {
  ZipFixture z;
  ASSERT_TRUE(z.file.ok());
  ZipWriter writer(z.file.fd.get(), 6);
  const std::string big(200000, 'x');
  platform::TextSource a("alpha\n"), b(big), empty("");
  ASSERT_TRUE(writer.add_file("a.txt", a));
  ASSERT_TRUE(writer.add_file("docs/b.md", b));
  ASSERT_TRUE(writer.add_file("dir/empty", empty));
  ASSERT_TRUE(writer.finish());
  const std::string bytes = testing::read_descriptor(z.file.fd.get());

  // The first local header: version 20, no flags, Deflate, 1980-01-01 00:00, no extra field.
  EXPECT_EQ(le32(bytes, 0), 0x04034b50u);
  EXPECT_EQ(le16(bytes, 4), 20);
  EXPECT_EQ(le16(bytes, 6), 0);
  EXPECT_EQ(le16(bytes, 8), 8);
  EXPECT_EQ(le16(bytes, 10), 0);
  EXPECT_EQ(le16(bytes, 12), 0x21);
  EXPECT_EQ(le16(bytes, 28), 0);
  // The name starts at offset 30, right after the fixed header, because the extra-field length
  // read at offset 28 is 0.
  EXPECT_EQ(bytes.substr(30, 5), "a.txt");

  auto reader = ZipReader::open(z.file.fd.get());
  ASSERT_TRUE(reader) << reader.error()->text();
  ASSERT_EQ(reader->entries().size(), 3u);
  const std::vector<std::string> names = {"a.txt", "docs/b.md", "dir/empty"};
  const std::vector<std::string> contents = {"alpha\n", big, ""};
  for (std::size_t i = 0; i < 3; ++i) {
    const ZipEntryInfo& entry = reader->entries()[i];
    EXPECT_EQ(entry.name, names[i]);
    EXPECT_EQ(entry.method, 8);
    EXPECT_EQ(entry.external_attributes, 0u);
    EXPECT_FALSE(zip_entry_is_special(entry));
    platform::StringSink sink;
    // The limit 1 << 20 is 1048576 bytes, above the largest entry of 200000, so every entry here
    // extracts whole.
    ASSERT_TRUE(reader->extract(entry, sink, 1 << 20));
    EXPECT_EQ(sink.bytes(), contents[i]);
  }
  // The 200000-byte entry must shrink below 2000 bytes, so it was really compressed and not
  // stored.
  EXPECT_LT(reader->entries()[1].compressed, 2000u);

  // The reader holds an entry to its limit, whatever its header says.
  platform::StringSink limited;
  // Extracting the 200000-byte entry with a limit of 1000 fails with Kind::Limit rather than
  // writing a truncated result.
  auto over = reader->extract(reader->entries()[1], limited, 1000);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, ZipReadFailure::Kind::Limit);
}

// Two rounds use fresh fixtures and writers; any byte that depended on the file or the moment of
// writing would differ between them.
TEST(ZipWriterTest, TheSameFilesGiveTheSameBytes) {
  std::string first;
  for (int round = 0; round < 2; ++round) {
    ZipFixture z;
    ZipWriter writer(z.file.fd.get());
    platform::TextSource a("same");
    ASSERT_TRUE(writer.add_file("a", a));
    ASSERT_TRUE(writer.finish());
    const std::string bytes = testing::read_descriptor(z.file.fd.get());
    if (round == 0) first = bytes;
    else EXPECT_EQ(bytes, first);
  }
}

TEST(ZipReaderTest, RefusesWhatIsNotAZipOrIsDamaged) {
  ZipFixture z;
  // Thirty-one bytes of text with no ZIP structure at all.
  ASSERT_EQ(::write(z.file.fd.get(), "not a zip at all, just text....", 31), 31);
  EXPECT_FALSE(ZipReader::open(z.file.fd.get()));

  ZipFixture d;
  ZipWriter writer(d.file.fd.get());
  const std::string text(5000, 'q');
  platform::TextSource a(text);
  ASSERT_TRUE(writer.add_file("a", a));
  ASSERT_TRUE(writer.finish());
  // Corrupt the compressed data.
  ASSERT_EQ(::pwrite(d.file.fd.get(), "\xff\xff\xff\xff", 4, 32), 4);
  // Offset 32 is past the 30-byte header and the one-byte name "a", so the four bytes written
  // above land inside the compressed stream while the directory stays intact; open still succeeds
  // and only extract meets the damage.
  auto reader = ZipReader::open(d.file.fd.get());
  ASSERT_TRUE(reader);
  platform::StringSink sink;
  auto damaged = reader->extract(reader->entries()[0], sink, 1 << 20);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().kind, ZipReadFailure::Kind::Damaged);
}

}  // namespace
}  // namespace brv::archive
