#include "output/table.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "support/captured_file.h"

namespace brv::output {
namespace {

// Standard error of a listing, without colours.
struct Stderr {
  testing::CapturedFile file;
  ColorStream stream{file.fd(), ColorKind::Strip};
};

Listing tools() {
  return Listing{{"FUNCTION", "ACCESS", "DESCRIPTION"},
                 {{"search", "read", "Find pages"}, {"create_database", "write", "Make a database"}}};
}

TEST(TableTest, ColumnsPaddedToWidestCellHeaderIncluded) {
  EXPECT_EQ(format_table(tools()),
            "FUNCTION         ACCESS  DESCRIPTION\n"
            "search           read    Find pages\n"
            "create_database  write   Make a database\n");
}

TEST(TableTest, HeaderSetsTheWidthWhenCellsAreShorter) {
  Listing listing{{"FUNCTION", "ACCESS", "DESCRIPTION"}, {{"a", "read", ""}}};
  EXPECT_EQ(format_table(listing),
            "FUNCTION  ACCESS  DESCRIPTION\n"
            "a         read    \n");
}

TEST(TableTest, WidthsAreInBytes) {
  // "é" is two bytes: the column is as wide as "né" counted in bytes (3).
  Listing listing{{"ID", "NAME"}, {{"n\xC3\xA9", "x"}, {"a", "y"}}};
  EXPECT_EQ(format_table(listing), "ID   NAME\nn\xC3\xA9  x\na    y\n");
}

TEST(TableTest, CharacterPaddingFillsByteWidthsWithCharacters) {
  // The NAME column is 9 bytes wide (the first name is 9 bytes, 6 characters):
  // every cell is filled up to 9 characters, so the rows line up on screen.
  Listing listing{{"ID", "NAME", "BY"}, {{"abc", "caf\xC3\xA9 \xE2\x98\x95", "x"}, {"a", "plain", "y"}},
                  CellPadding::Characters};
  EXPECT_EQ(format_table(listing),
            "ID   NAME       BY\n"
            "abc  caf\xC3\xA9 \xE2\x98\x95     x\n"
            "a    plain      y\n");
}

TEST(TableTest, CharacterPaddingNeverCutsAndLeavesTheLastColumnUnpadded) {
  Listing listing{{"ID", "UPDATED BY"}, {{"1", "\xC3\xA9\xC3\xA9"}, {"22", "-"}}, CellPadding::Characters};
  EXPECT_EQ(format_table(listing), "ID  UPDATED BY\n1   \xC3\xA9\xC3\xA9\n22  -\n");
}

TEST(TableTest, PlainIsTabSeparatedWithoutHeader) {
  EXPECT_EQ(format_plain(tools()), "search\tread\tFind pages\ncreate_database\twrite\tMake a database\n");
}

TEST(TableTest, ServerTextIsSanitizedInEveryForm) {
  // An escape sequence and a tab inside a cell: the whole sequence goes, the
  // tab becomes a space, so neither colours the terminal nor splits the row.
  Listing listing{{"ID", "NAME"}, {{"1", "\x1b[31mred\x1b[0m\tname"}, {"2", "ok"}}};
  EXPECT_EQ(format_table(listing), "ID  NAME\n1   red name\n2   ok\n");
  EXPECT_EQ(format_plain(listing), "1\tred name\n2\tok\n");
}

// A stream standing in for standard output: a temp file read back.
std::string read_back(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) out.append(buf, n);
  return out;
}

TEST(TableTest, PrintListingWritesTheModesForm) {
  for (OutputMode mode : {OutputMode::Table, OutputMode::Plain}) {
    std::FILE* file = std::tmpfile();
    {
      StdoutLock lock(file);
      Stderr err;
      ASSERT_TRUE(print_listing(lock, err.stream, mode, tools(), "No tools found in this workspace."));
      EXPECT_EQ(err.file.contents(), "");
    }
    EXPECT_EQ(read_back(file), mode == OutputMode::Table ? format_table(tools()) : format_plain(tools()));
    std::fclose(file);
  }
}

TEST(TableTest, EmptyPlainListingPrintsNothing) {
  std::FILE* file = std::tmpfile();
  Stderr err;
  {
    StdoutLock lock(file);
    ASSERT_TRUE(print_listing(lock, err.stream, OutputMode::Plain, Listing{{"ID"}, {}},
                              "No file uploads found for this integration."));
  }
  EXPECT_EQ(read_back(file), "");
  EXPECT_EQ(err.file.contents(), "");
  std::fclose(file);
}

TEST(TableTest, EmptyTableListingSaysSoOnStandardError) {
  std::FILE* file = std::tmpfile();
  Stderr err;
  {
    StdoutLock lock(file);
    ASSERT_TRUE(print_listing(lock, err.stream, OutputMode::Table, Listing{{"ID"}, {}},
                              "No file uploads found for this integration."));
  }
  EXPECT_EQ(read_back(file), "");
  EXPECT_EQ(err.file.contents(), "No file uploads found for this integration.\n");
  std::fclose(file);
}

TEST(TableTest, WriteFailureIsFailedToWriteOutput) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  Status status;
  {
    StdoutLock lock(full);
    Stderr err;
    status = print_listing(lock, err.stream, OutputMode::Plain, tools(), "none");
  }
  std::fclose(full);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(), "Failed to write output");
  ASSERT_NE(status.error().source(), nullptr);
  EXPECT_EQ(status.error().source()->text(), "No space left on device (os error 28)");
}

}  // namespace
}  // namespace brv::output
