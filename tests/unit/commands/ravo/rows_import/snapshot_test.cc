#include "commands/ravo/rows_import/snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace brv::commands::ravo::rows_import {
namespace {

namespace fs = std::filesystem;
using brv::testing::TempDir;
using brv::testing::write_file;

constexpr std::uint64_t kSmallCap = 1024 * 1024;

// The copy's records as the import's passes read them, one line each, fields
// joined by commas.
std::string read_back(const CsvSnapshot& snapshot) {
  csv::CsvReader reader = snapshot.reader();
  csv::CsvRecord record;
  std::string text;
  while (reader.next(record) == csv::CsvNext::Record) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0) text += ',';
      text += record[i];
    }
    text += '\n';
  }
  EXPECT_FALSE(reader.failed());
  return text;
}

// The copy has no name in the temporary directory, yet reads back whole,
// as often as asked, while the snapshot lives.
TEST(CsvSnapshotTest, TheCopyHasNoNameAndReadsBack) {
  TempDir dir;
  fs::create_directory(dir / "tmp");
  write_file(dir / "in.csv", "id,name\n1,a\n");
  auto snapshot = snapshot_csv_file(dir / "in.csv", dir / "tmp");
  ASSERT_TRUE(snapshot.ok()) << snapshot.error().message();
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  write_file(dir / "in.csv", "changed\n");
  EXPECT_EQ(read_back(*snapshot), "id,name\n1,a\n");
  EXPECT_EQ(read_back(*snapshot), "id,name\n1,a\n");
}

// An endless input stops at the cap with an error, leaving nothing behind;
// an input of exactly the cap is taken, and so is a pipe.
TEST(CsvSnapshotTest, EndlessInputsStopAtTheCap) {
  TempDir dir;
  fs::create_directory(dir / "tmp");
  auto zero = snapshot_csv_file("/dev/zero", dir / "tmp", kSmallCap);
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().kind(), CliError::Kind::User);
  EXPECT_EQ(zero.error().message(), "CSV /dev/zero is larger than 1 MiB");
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));

  write_file(dir / "full.csv", std::string(kSmallCap, 'x'));
  auto full = snapshot_csv_file(dir / "full.csv", dir / "tmp", kSmallCap);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(read_back(*full), std::string(kSmallCap, 'x') + "\n");
  write_file(dir / "over.csv", std::string(kSmallCap + 1, 'x'));
  auto over = snapshot_csv_file(dir / "over.csv", dir / "tmp", kSmallCap);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message(), "CSV " + (dir / "over.csv").string() + " is larger than 1 MiB");

  const fs::path fifo = dir / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { write_file(fifo, "id\n1\n"); });
  auto piped = snapshot_csv_file(fifo, dir / "tmp", kSmallCap);
  writer.join();
  ASSERT_TRUE(piped.ok());
  EXPECT_EQ(read_back(*piped), "id\n1\n");
  EXPECT_EQ(snapshot_csv_file(fifo.string() + ".none", dir / "tmp").error().message(),
            "Failed to open CSV " + fifo.string() + ".none");
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import
