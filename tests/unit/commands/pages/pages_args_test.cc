/*
 * Tests the argument side of the pages command group. pages_command_augment adds the subcommands
 * to a `pages` command, pages_command_from_matches turns parsed words into a PagesCommand variant,
 * and parse_page_parent reads the `--parent` value. One shared CommandLine helper feeds word lists
 * through the group. It checks either the typed result, the usage-error kind and text, or the help
 * text printed when parsing stops. The last two tests check that pages_after_help ends every help
 * screen, and how its columns are laid out.
 */
#include "commands/pages/pages_tree.h"

#include <gtest/gtest.h>

#include "cli/epilogue.h"
#include "commands/pages/page_parent.h"
#include "support/command_line.h"

namespace brv::commands::pages {
namespace {

using cli::ErrorKind;

// A function-local static, so the command tree is built once on first call and reused by every
// test below.
const testing::CommandLine& pages_line() {
  static const testing::CommandLine line(
      cli::Command("brv").subcommand(pages_command_augment(cli::Command("pages").about("Manage pages"))), {"pages"});
  return line;
}

// Shorthand for the expected PageParent in the tables below.
PageParent parent(PageParentKind kind, std::string id) { return PageParent{.kind = kind, .id = std::move(id)}; }

// Each row gives the words after `pages`, the expected args, and optional environment values. The
// version option wins over the version variable in the environment, which is only used when the
// option is absent.
TEST(PagesArgsTest, ReadsEachSubcommand) {
  pages_line().expect_reads<decltype(&pages_command_from_matches), PagesCommand>(
      &pages_command_from_matches,
      {
          {{"trash", "p1"}, TrashArgs{.page_id = "p1"}},
          {{"trash", "https://x.example/Page-1", "--yes", "--brivel-version", "2025-01-01"},
           TrashArgs{.page_id = "https://x.example/Page-1", .yes = true, .brivel_version = "2025-01-01"}},
          {{"get", "p1"}, GetArgs{.page_id = "p1"}},
          {{"get", "p1", "--json"}, GetArgs{.page_id = "p1", .json = true}},
          {{"get", "p1"}, GetArgs{.page_id = "p1", .brivel_version = "from-env"}, {{"BRIVEL_API_VERSION", "from-env"}}},
          {{"get", "p1", "--brivel-version", "opt"}, GetArgs{.page_id = "p1", .brivel_version = "opt"},
           {{"BRIVEL_API_VERSION", "from-env"}}},
          {{"create"}, CreateArgs{}},
          {{"create", "--parent", "page:abc", "--content", "# T", "--plain"},
           CreateArgs{.parent = parent(PageParentKind::Page, "abc"), .content = "# T", .output = {.plain = true}}},
          {{"create", "--parent", " Data_Source : 1234 "}, CreateArgs{.parent = parent(PageParentKind::DataSource, "1234")}},
          {{"create", "--parent", "DATABASE:x", "--json"},
           CreateArgs{.parent = parent(PageParentKind::Database, "x"), .output = {.json = true}}},
          {{"create", "--parent", "page:a:b"}, CreateArgs{.parent = parent(PageParentKind::Page, "a:b")}},
          {{"edit", "p1", "--content", "body", "--allow-deleting-content"},
           UpdateArgs{.page_id = "p1", .content = "body", .allow_deleting_content = true}},
          // The hidden alias reads as `edit`.
          {{"update", "p1", "--content", "body", "--json"},
           UpdateArgs{.page_id = "p1", .content = "body", .output = {.json = true}}},
      });
}

// The kind is matched without regard to case, and an underscore is accepted where the listed form
// has a hyphen. Blanks around kind and id are trimmed. Only the first colon splits kind from id,
// so `page:a:b` has id `a:b` and `PAGE:: ` has id `:`.
TEST(PagesArgsTest, PageParents) {
  struct Case {
    std::string value;
    std::optional<PageParent> expected;  // none: refused with `reason`
    std::string reason;
  };
  // Every refusal reason ends with this list of accepted forms.
  const std::string forms = " Use one of: `page:<id>`, `database:<id>`, `data-source:<id>`.";
  const std::vector<Case> cases = {
      {"page:abc", parent(PageParentKind::Page, "abc"), ""},
      {" Data_Source : 1234 ", parent(PageParentKind::DataSource, "1234"), ""},
      {"data_source:\u00a0\u30001\u2003", parent(PageParentKind::DataSource, "1"), ""},  // Unicode white space trimmed
      {"DATABASE:x", parent(PageParentKind::Database, "x"), ""},
      {"page:a:b", parent(PageParentKind::Page, "a:b"), ""},
      {"PAGE:: ", parent(PageParentKind::Page, ":"), ""},
      {"1234", std::nullopt, "Invalid parent." + forms},
      {"", std::nullopt, "Invalid parent." + forms},
      {"page:", std::nullopt, "Parent id cannot be empty." + forms},
      {"page:   ", std::nullopt, "Parent id cannot be empty." + forms},
      {"block:", std::nullopt, "Parent id cannot be empty." + forms},  // the ID is checked first
      {"block:1", std::nullopt, "Unsupported parent kind." + forms},
      {":1", std::nullopt, "Unsupported parent kind." + forms},
      {"data source:1", std::nullopt, "Unsupported parent kind." + forms},  // a space is no hyphen
      {"d\u00c4tabase:1", std::nullopt, "Unsupported parent kind." + forms},  // only ASCII letters are lowered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // ParsedArg holds either the parent or an error with a reason; ok() decides which side the
    // test may read.
    ids::ParsedArg<PageParent> parsed = parse_page_parent(c.value);
    if (c.expected) {
      ASSERT_TRUE(parsed.ok()) << parsed.error().reason;
      EXPECT_EQ(*parsed, *c.expected);
    } else {
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(parsed.error().reason, c.reason);
    }
  }
}

// Each row names the case, the words, the expected ErrorKind and the expected text. For some rows
// the text is only part of the message, and an empty string checks the kind alone.
TEST(PagesArgsTest, UsageErrors) {
  pages_line().expect_usage_errors({
      {"bad parent", {"create", "--parent", "1234"}, ErrorKind::ValueValidation,
       "invalid value '1234' for '--parent <PARENT>': Invalid parent. Use one of: `page:<id>`, `database:<id>`, "
       "`data-source:<id>`."},
      {"empty parent id", {"create", "--parent", "block:"}, ErrorKind::ValueValidation,
       "Parent id cannot be empty. Use one of: `page:<id>`, `database:<id>`, `data-source:<id>`."},
      {"parent kind with a space", {"create", "--parent", "data source:1"}, ErrorKind::ValueValidation,
       "Unsupported parent kind."},
      {"get has no plain", {"get", "x", "--plain"}, ErrorKind::UnknownArgument, "--plain"},
      {"trash has no json", {"trash", "x", "--json"}, ErrorKind::UnknownArgument, "--json"},
      {"create both modes", {"create", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"edit both modes", {"edit", "x", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"get without id", {"get"}, ErrorKind::MissingRequiredArgument, "<PAGE_ID>"},
      {"content twice", {"create", "--content", "a", "--content", "b"}, ErrorKind::ArgumentRepeated, ""},
      {"unknown subcommand", {"move"}, ErrorKind::InvalidSubcommand, ""},
      {"content not UTF-8", {"create", "--content", "a\xff"}, ErrorKind::InvalidUtf8, ""},
      {"bare group", {}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
  });
}

// For each subcommand path, with both -h and --help, the output must end with a blank line, the
// after-help text and one line feed.
TEST(PagesArgsTest, EveryHelpEndsWithTheAfterHelp) {
  const std::string after = pages_after_help();
  for (const testing::Words& path :
       std::vector<testing::Words>{{}, {"trash"}, {"get"}, {"create"}, {"edit"}, {"update"}}) {
    for (const char* flag : {"-h", "--help"}) {
      testing::Words words = path;
      words.push_back(flag);
      SCOPED_TRACE(testing::joined(words));
      EXPECT_TRUE(testing::ends_with(pages_line().stop_text(words), "\n\n" + after + "\n"));
    }
  }
  // With no words the group also stops and shows help. This output must end with the after-help
  // text too, but without the blank-line check.
  const std::string bare = pages_line().stop_text({});
  EXPECT_TRUE(testing::ends_with(bare, after + "\n")) << bare;
  // `update` is accepted, never listed.
  const testing::Words listed = testing::help_section(pages_line().stop_text({"--help"}), "Commands");
  EXPECT_EQ(listed, (testing::Words{"trash", "get", "create", "edit", "help"}));
}

// Checks the after-help layout: it opens with the Scope heading, has an Environment Variables
// section starting with EDITOR, ends with a closing parenthesis, and contains the example create
// command.
TEST(PagesArgsTest, AfterHelpColumns) {
  const std::string after = pages_after_help();
  EXPECT_EQ(after.rfind("\x1b[1;4mScope:\x1b[0m\n", 0), 0u);
  EXPECT_NE(after.find("\n\n\x1b[1;4mEnvironment Variables:\x1b[0m\n  EDITOR                      Editor opened"),
            std::string::npos);
  EXPECT_EQ(after.back(), ')');
  std::size_t editor_comments = 0;
  std::size_t pos = 0;
  // Each `# opens $EDITOR` comment must start 77 characters into its line, so both examples align
  // in one column. When no line feed comes before the match, rfind returns npos, and npos + 1
  // wraps to 0, the start of the text.
  while ((pos = after.find("# opens $EDITOR", pos)) != std::string::npos) {
    const std::size_t line_start = after.rfind('\n', pos) + 1;
    EXPECT_EQ(pos - line_start, 77u);
    ++editor_comments;
    // Step past this match so the next find moves on.
    ++pos;
  }
  // Exactly two such aligned comments must exist.
  EXPECT_EQ(editor_comments, 2u);
  EXPECT_NE(after.find("  brv pages create --content '# Title\\n\\nBody'\n"), std::string::npos);
}

}  // namespace
}  // namespace brv::commands::pages
