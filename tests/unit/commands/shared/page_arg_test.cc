/*
 * Checks parse_page_arg, which turns a bare ID or a page link into the lowercase dashed ID, and
 * page_value_parser, which reports a refusal through the command-line parser.
 */
#include "commands/shared/page_arg.h"

#include <gtest/gtest.h>

#include "support/command_line.h"

namespace brv::commands::shared {
namespace {

TEST(PageArgTest, IdsAndLinks) {
  struct Case {
    std::string value;
    std::string expected;
  };
  // Upper case is folded and dashes are placed at 8-4-4-4-12, so
  // "0123456789ABCDEF0123456789ABCDEF" becomes "01234567-89ab-cdef-0123-456789abcdef". The same ID
  // comes out of a link carrying that ID in its last path segment.
  const Case cases[] = {
      {"0123456789ABCDEF0123456789ABCDEF", "01234567-89ab-cdef-0123-456789abcdef"},
      {"01234567-89AB-CDEF-0123-456789ABCDEF", "01234567-89ab-cdef-0123-456789abcdef"},
      // A link opening another page over a database view names that page.
      {"https://www.brivel.com/acme/Tasks-0123456789abcdef0123456789abcdef?v=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa&"
       "p=fedcba9876543210fedcba9876543210",
       "fedcba98-7654-3210-fedc-ba9876543210"},
      // An invalid `p` is ignored; the link's own page is taken.
      {"https://www.brivel.com/acme/Tasks-0123456789abcdef0123456789abcdef?p=nope",
       "01234567-89ab-cdef-0123-456789abcdef"},
      // The fragment (a block) is dropped.
      {"https://www.brivel.com/Page-0123456789abcdef0123456789abcdef#ffffffffffffffffffffffffffffffff",
       "01234567-89ab-cdef-0123-456789abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto parsed = parse_page_arg(c.value);
    ASSERT_TRUE(parsed.ok()) << parsed.error().reason;
    EXPECT_EQ(parsed.value(), c.expected);
  }
}

TEST(PageArgTest, RefusalNamesTheArgument) {
  cli::Command root =
      cli::Command("brv").arg(cli::Arg::option("parent").value_name("PAGE").value_parser(page_value_parser()));
  auto parsed = testing::CommandLine(root).parse({"--parent", "my notes"});
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().exit_code(), 2);
  // The parser puts the argument and its value name ahead of the refusal reason, and reports it as
  // a usage error with exit code 2.
  EXPECT_EQ(parsed.error().message(),
            "invalid value 'my notes' for '--parent <PAGE>': Invalid page `my notes`. Expected a Brivel page ID or a "
            "link to a Brivel page.");
}

}  // namespace
}  // namespace brv::commands::shared
