/*
 * Tests the shared value parsers, each taking text and returning either a value or a refusal with
 * a reason. The run helper folds both outcomes into one variant, so each table states the expected
 * value or the exact reason side by side. The tables cover the two limit parsers, sort specs,
 * durations, non-empty text, and page and join-target IDs. The last test wires parse_sort_spec
 * into an option through as_value_parser to show how a refusal reaches the user.
 */
#include "commands/shared/value_parsers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

#include "cli/parser.h"
#include "commands/shared/value_adapters.h"
#include "support/command_line.h"

namespace brv::commands::shared {
namespace {

// A value, or the refusal's text.
template <typename T>
std::variant<T, std::string> run(ids::ParsedArg<T> (*parser)(std::string_view), std::string_view text) {
  // The parser is a plain function pointer, so T is deduced from the ParsedArg type it returns.
  auto parsed = parser(text);
  if (!parsed) return parsed.error().reason;
  return parsed.value();
}

// Both limit parsers share these reasons: the number is parsed first, and only then is its range
// checked.
constexpr const char* kEmptyInt = "cannot parse integer from empty string";
constexpr const char* kBadDigit = "invalid digit found in string";
constexpr const char* kTooLarge = "number too large to fit in target type";

TEST(LimitParsersTest, EdgeTable) {
  using Out = std::variant<std::uint64_t, std::string>;
  struct Case {
    std::string value;
    Out positive;
    Out sample;
  };
  // parse_positive_limit refuses only 0, so "18446744073709551615" is accepted. parse_sample_limit
  // caps at 50, so "51" passes one parser and is refused by the other. One past the 64-bit maximum
  // overflows in both and gives the too-large reason, not a range reason.
  const Case cases[] = {
      {"0", std::string("limit must be at least 1"), std::string("limit must be between 1 and 50")},
      {"1", std::uint64_t{1}, std::uint64_t{1}},
      {"+7", std::uint64_t{7}, std::uint64_t{7}},
      {"50", std::uint64_t{50}, std::uint64_t{50}},
      {"51", std::uint64_t{51}, std::string("limit must be between 1 and 50")},
      {"007", std::uint64_t{7}, std::uint64_t{7}},
      {"", std::string(kEmptyInt), std::string(kEmptyInt)},
      {"-1", std::string(kBadDigit), std::string(kBadDigit)},
      {"+", std::string(kBadDigit), std::string(kBadDigit)},
      {"-", std::string(kBadDigit), std::string(kBadDigit)},
      {"++1", std::string(kBadDigit), std::string(kBadDigit)},
      {" 5", std::string(kBadDigit), std::string(kBadDigit)},
      {"5 ", std::string(kBadDigit), std::string(kBadDigit)},
      {"1e2", std::string(kBadDigit), std::string(kBadDigit)},
      {"18446744073709551615", std::uint64_t{18446744073709551615ULL}, std::string("limit must be between 1 and 50")},
      {"18446744073709551616", std::string(kTooLarge), std::string(kTooLarge)},
      {"99999999999999999999", std::string(kTooLarge), std::string(kTooLarge)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value '" + c.value + "'");
    EXPECT_EQ(run(&parse_positive_limit, c.value), c.positive);
    EXPECT_EQ(run(&parse_sample_limit, c.value), c.sample);
  }
}

TEST(SortSpecParserTest, EdgeTable) {
  using Out = std::variant<SortSpec, std::string>;
  auto refused = [](std::string value, std::string word) -> Out {
    return "invalid sort `" + value + "`: expected `<property>` or `<property> asc|desc`, got direction `" + word +
           "`. Quote property names with spaces, for example: `\"Due Date desc\"`.";
  };
  const std::string empty = "sort cannot be empty. Use `<property>` or `<property> asc|desc`.";
  struct Case {
    std::string value;
    Out expected;
  };
  // A single word is a property sorted ascending. With two or more words, the last must be asc,
  // desc, ascending or descending in any case, so "Due Date" is refused with direction "Date".
  // Inner spacing of the property is kept, and the refusal quotes the value untrimmed.
  const Case cases[] = {
      {"name", SortSpec{"name", false}},
      {"name asc", SortSpec{"name", false}},
      {"name Descending", SortSpec{"name", true}},
      {"name ASCENDING", SortSpec{"name", false}},
      {"  name   DESC  ", SortSpec{"name", true}},
      {"Due Date desc", SortSpec{"Due Date", true}},
      {"Due  Date\tdesc", SortSpec{"Due  Date", true}},
      {"Due Date", refused("Due Date", "Date")},
      {"name up", refused("name up", "up")},
      {"  name up ", refused("  name up ", "up")},
      {"   ", empty},
      {"", empty},
      // Non-breaking and ideographic spaces are white space too.
      {"name\xc2\xa0" "desc", SortSpec{"name", true}},
      {"\xe3\x80\x80name\xe3\x80\x80", SortSpec{"name", false}},
      {"Café desc", SortSpec{"Café", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value '" + c.value + "'");
    EXPECT_EQ(run(&parse_sort_spec, c.value), c.expected);
  }
}

TEST(DurationParserTest, EdgeTable) {
  using Out = std::variant<std::chrono::seconds, std::string>;
  auto invalid = [](std::string value) -> Out {
    return "invalid duration '" + value + "'; use a positive number with an optional s, m, or h suffix";
  };
  auto too_long = [](std::string value) -> Out {
    return "duration '" + value + "' is too long; the maximum is 720h";
  };
  struct Case {
    std::string value;
    Out expected;
  };
  // With no suffix the number is in seconds; m multiplies it by 60 and h by 3600. The result may
  // not exceed 2592000 seconds (720h). "18446744073709551615h" is a valid number too large once
  // scaled and is reported as too long, while a number past 64 bits is invalid.
  const Case cases[] = {
      {"90", std::chrono::seconds(90)},
      {"90s", std::chrono::seconds(90)},
      {"10m", std::chrono::seconds(600)},
      {"1h", std::chrono::seconds(3600)},
      {"+2m", std::chrono::seconds(120)},
      {"720h", std::chrono::seconds(2592000)},
      {"43200m", std::chrono::seconds(2592000)},
      {"2592000", std::chrono::seconds(2592000)},
      {"2592000s", std::chrono::seconds(2592000)},
      {"721h", too_long("721h")},
      {"43201m", too_long("43201m")},
      {"2592001", too_long("2592001")},
      {"18446744073709551615h", too_long("18446744073709551615h")},
      {"18446744073709551616", invalid("18446744073709551616")},
      {"0s", invalid("0s")},
      {"0", invalid("0")},
      {"h", invalid("h")},
      {"1.5h", invalid("1.5h")},
      {"1H", invalid("1H")},
      {"1h30m", invalid("1h30m")},
      {"-5m", invalid("-5m")},
      {" 5m", invalid(" 5m")},
      {"5 m", invalid("5 m")},
      {"1d", invalid("1d")},
      {"", invalid("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value '" + c.value + "'");
    EXPECT_EQ(run(&parse_duration, c.value), c.expected);
  }
}

TEST(NonEmptyParserTest, TrimsAndRefusesBlank) {
  // Trimming also removes the non-breaking space, so text made only of white space is empty after
  // trimming and is refused.
  auto ok = [](std::string_view text) { return parse_non_empty(text); };
  EXPECT_EQ(ok("  Due Date \t").value(), "Due Date");
  EXPECT_EQ(ok("x").value(), "x");
  for (const char* blank : {"", "   ", "\t\n", "\xc2\xa0"}) {
    auto parsed = ok(blank);
    ASSERT_FALSE(parsed.ok()) << blank;
    EXPECT_EQ(parsed.error().reason, "value cannot be empty");
  }
}

TEST(IdParsersTest, PageIdAndJoinTarget) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  const std::string dashed = "01234567-89ab-cdef-0123-456789abcdef";
  // Both parsers accept the same ID forms. From a link they take the link's own page ID even when
  // p holds a valid ID, unlike parse_page_arg.
  for (auto* parser : {&parse_page_id, &parse_join_target}) {
    EXPECT_EQ(parser(id).value(), dashed);
    EXPECT_EQ(parser("0123456789ABCDEF0123456789ABCDEF").value(), dashed);
    EXPECT_EQ(parser("https://www.brivel.com/acme/My-Page-" + id + "?p=ffffffffffffffffffffffffffffffff").value(),
              dashed);
  }
  auto page = parse_page_id("my page");
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().reason,
            "Invalid page `my page`. Expected a Brivel page ID or a link to a Brivel page. Hint: Copy the page link "
            "from Brivel with \"Copy link\".");
  // The refusal quotes the join target with its surrounding spaces, as given.
  auto target = parse_join_target(" orders ");
  ASSERT_FALSE(target.ok());
  EXPECT_EQ(target.error().reason,
            "Invalid join target ` orders `. Expected an Ravo table ID, Brivel database ID, data source ID, or "
            "Brivel database link.");
}

// A refusal reaches the user as the parser's invalid-value usage error, which
// names the argument and quotes the value as typed.
TEST(ValueParserAdapterTest, RefusalIsUsageErrorNamingArgument) {
  cli::Command root = cli::Command("brv").arg(
      cli::Arg::option("sort").value_name("SPEC").multiple().value_parser(as_value_parser(&parse_sort_spec)));
  auto ok = testing::CommandLine(root).parse({"--sort", "Due Date desc", "--sort", "name"});
  ASSERT_TRUE(ok.ok()) << testing::stop_text(ok);
  // multiple() lets --sort repeat, and get_many returns the parsed SortSpec values in command-line
  // order.
  EXPECT_EQ(ok->get_many<SortSpec>("sort"), (std::vector<SortSpec>{{"Due Date", true}, {"name", false}}));

  auto bad = testing::CommandLine(root).parse({"--sort", "name up"});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().exit_code(), 2);
  EXPECT_EQ(bad.error().kind(), cli::ErrorKind::ValueValidation);
  EXPECT_EQ(bad.error().message(),
            "invalid value 'name up' for '--sort <SPEC>': invalid sort `name up`: expected `<property>` or "
            "`<property> asc|desc`, got direction `up`. Quote property names with spaces, for example: `\"Due Date "
            "desc\"`.");
}

}  // namespace
}  // namespace brv::commands::shared
