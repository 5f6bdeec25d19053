// Opening the import's CSV file: the header record, the API errors of a file
// that cannot be read, and a file larger than the reader's buffer.

#include "commands/ravo/rows_import/csv_open.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brv::commands::ravo::rows_import {
namespace {

TEST(CsvOpen, ReadsTheHeaderRecordOfAFile) {
  brv::testing::TempDir dir;
  // The header record ends in CRLF and has a quoted field containing a comma. The data row has
  // more fields than the header, which does not matter because only the header record is read.
  brv::testing::write_file(dir / "in.csv", "Email,\"Full, Name\"\r\nx,1,2\n");
  auto headers = read_csv_headers(dir / "in.csv");
  ASSERT_TRUE(headers) << headers.error().message();
  EXPECT_EQ(*headers, (std::vector<std::string>{"Email", "Full, Name"}));

  // An empty file succeeds with no headers instead of failing, so callers must handle an empty
  // list.
  brv::testing::write_file(dir / "empty.csv", "");
  auto none = read_csv_headers(dir / "empty.csv");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(CsvOpen, FailuresAreApiErrors) {
  brv::testing::TempDir dir;
  const auto missing = dir / "missing.csv";
  auto opened = open_csv_reader(missing);
  ASSERT_FALSE(opened);
  // Read failures are Api errors with no hint. A missing file reports the operating system's error
  // text and number.
  EXPECT_EQ(opened.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(opened.error().message(),
            "Failed to read CSV " + missing.string() + ": No such file or directory (os error 2)");
  EXPECT_FALSE(opened.error().hint());

  auto directory = open_csv_reader(dir.path());
  ASSERT_FALSE(directory);
  // A directory is refused by its file type, not by a failed read.
  EXPECT_EQ(directory.error().message(), "Failed to read CSV " + dir.path().string() + ": not a regular file");

  const auto fifo = dir / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto from_fifo = open_csv_reader(fifo);  // must not wait for a writer
  ASSERT_FALSE(from_fifo);
  EXPECT_EQ(from_fifo.error().message(), "Failed to read CSV " + fifo.string() + ": not a regular file");

  // The second field holds bytes that are not valid UTF-8. Field numbers in the message count from
  // 1.
  brv::testing::write_file(dir / "bad.csv", "a,\xC0\x80\n");
  auto headers = read_csv_headers(dir / "bad.csv");
  ASSERT_FALSE(headers);
  EXPECT_EQ(headers.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(headers.error().message(), "Failed to read CSV headers: field 2 is not valid UTF-8");

  // read_csv_headers reports a missing file with the same message as open_csv_reader.
  auto headers_missing = read_csv_headers(missing);
  ASSERT_FALSE(headers_missing);
  EXPECT_EQ(headers_missing.error().message(),
            "Failed to read CSV " + missing.string() + ": No such file or directory (os error 2)");
}

TEST(CsvOpen, ReadsAFileLargerThanTheBuffer) {
  brv::testing::TempDir dir;
  std::string text = "id,text\n";
  // Each record has a quoted field that spans a newline and contains a non-ASCII letter. With a
  // 1000-byte buffer, records and multibyte characters therefore cross buffer boundaries.
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + ",\"line " + std::to_string(i) + "\nü\"\n";
  brv::testing::write_file(dir / "big.csv", text);
  csv::CsvLimits limits;
  limits.buffer_size = 1000;
  auto reader = open_csv_reader(dir / "big.csv", limits);
  ASSERT_TRUE(reader);
  csv::CsvRecord record;
  int count = 0;
  while (reader->next(record) == csv::CsvNext::Record) ++count;
  EXPECT_FALSE(reader->failed());
  // 5000 data rows plus the header record make 5001 records.
  EXPECT_EQ(count, 5001);
  // The record passed to next() is left empty once the reader reports no further record.
  EXPECT_EQ(record.size(), 0u);
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import
