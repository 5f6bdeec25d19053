/*
 * Tests page-size parsing and the pagination options that pagination_args_augment adds to a
 * command. The edge table pins parse_page_size. A leading plus and leading zeros are accepted.
 * Numbers outside 1 to 100 are refused as out of range, even up to the largest 64-bit value. Text
 * that is not a plain digit string, or is too long for 64 bits, is refused as not an integer. The
 * helpers build a list command, parse words and read PaginationArgs back, covering defaults, usage
 * errors and the order of options in help.
 */
#include "commands/shared/pagination.h"

#include <gtest/gtest.h>

#include "cli/help.h"
#include "support/command_line.h"

namespace brv::commands::shared::pagination_test {
namespace {

constexpr const char* kNotInteger = "page size must be a positive integer";
constexpr const char* kOutOfRange = "page size must be between 1 and 100";

TEST(PageSizeParserTest, EdgeTable) {
  struct Case {
    std::string value;
    std::optional<std::uint64_t> size;  // none: refused with `message`
    const char* message;
  };
  // "18446744073709551615" is the largest unsigned 64-bit value, so it still parses and falls to
  // the range check. The 25-digit value overflows and is reported as not an integer.
  const Case cases[] = {
      {"1", 1, nullptr},
      {"100", 100, nullptr},
      {"+20", 20, nullptr},
      {"0050", 50, nullptr},
      {"0", std::nullopt, kOutOfRange},
      {"101", std::nullopt, kOutOfRange},
      {"9223372036854775807", std::nullopt, kOutOfRange},
      {"18446744073709551615", std::nullopt, kOutOfRange},
      {"1234567890123456789012345", std::nullopt, kNotInteger},
      {"-5", std::nullopt, kNotInteger},
      {"1e2", std::nullopt, kNotInteger},
      {" 5", std::nullopt, kNotInteger},
      {"", std::nullopt, kNotInteger},
      {"+", std::nullopt, kNotInteger},
      {"-", std::nullopt, kNotInteger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value '" + c.value + "'");
    auto parsed = parse_page_size(c.value);
    if (c.size) {
      ASSERT_TRUE(parsed.ok()) << parsed.error().reason;
      EXPECT_EQ(parsed.value(), *c.size);
    } else {
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(parsed.error().reason, c.message);
    }
  }
}

cli::Command runs_list() {
  return cli::Command("brv").subcommand(
      pagination_args_augment(cli::Command("list").arg(cli::Arg::positional("worker_id")))
          .arg(cli::Arg::flag("json"))
          .arg(cli::Arg::flag("plain")));
}

// On a failed parse or read it records a test failure and returns an empty PaginationArgs, so the
// caller's comparison fails instead of reading a missing value.
PaginationArgs read(std::initializer_list<std::string> words) {
  cli::Command root = runs_list();
  auto parsed = testing::CommandLine(root).parse(words);
  EXPECT_TRUE(parsed.ok()) << testing::stop_text(parsed);
  if (!parsed.ok()) return {};
  auto args = pagination_args_from_matches(testing::matches_at(*parsed, {"list"}));
  EXPECT_TRUE(args.ok());
  return args.ok() ? *args : PaginationArgs{};
}

TEST(PaginationArgsTest, ReadsDefaultsAndGivenValues) {
  // With no options the page size defaults to 100 and the cursor is absent. An empty --cursor is
  // kept as an empty string rather than treated as absent.
  EXPECT_EQ(read({"list"}), (PaginationArgs{100, std::nullopt}));
  EXPECT_EQ(read({"list", "w", "--page-size", "25", "--cursor", "abc"}), (PaginationArgs{25, "abc"}));
  EXPECT_EQ(read({"list", "--cursor", ""}), (PaginationArgs{100, ""}));
  EXPECT_EQ(read({"list", "--page-size=+7"}), (PaginationArgs{7, std::nullopt}));
}

TEST(PaginationArgsTest, RefusedValuesAreUsageErrors) {
  cli::Command root = runs_list();
  auto zero = testing::CommandLine(root).parse({"list", "--page-size", "0"});
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().exit_code(), 2);
  EXPECT_EQ(zero.error().message(),
            "invalid value '0' for '--page-size <PAGE_SIZE>': page size must be between 1 and 100");

  auto missing = testing::CommandLine(root).parse({"list", "--cursor"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind(), cli::ErrorKind::MissingValue);
}

TEST(PaginationArgsTest, HelpShowsOptionsInOrderWithDefault) {
  cli::Command root = runs_list();
  std::string help = *cli::render_help_at(root, {"list"}, cli::HelpMode::Short);
  auto size = help.find("--page-size <PAGE_SIZE>  Number of results to return per page [default: 100]");
  auto cursor = help.find("--cursor <CURSOR>        Cursor to resume pagination from");
  ASSERT_NE(size, std::string::npos) << help;
  ASSERT_NE(cursor, std::string::npos) << help;
  // The augment runs before json and plain are declared, and help lists --page-size, then
  // --cursor, then --json in that order.
  EXPECT_LT(size, cursor);
  EXPECT_LT(cursor, help.find("--json"));
}

}  // namespace
}  // namespace brv::commands::shared::pagination_test
