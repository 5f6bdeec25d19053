/*
 * Tests parsing of the workers "new" subcommand into new_::Args, and its help output. A table of
 * word lists is read through the shared workers command line and compared with the expected
 * record. A second table lists inputs that must fail with a given error kind and text. The help
 * tests check the closing sections of the long help with exact column padding, that short help
 * leaves them out, and that the hidden "init" alias and the template completer are wired into the
 * command tree.
 */
#include "commands/workers/new_args.h"

#include <gtest/gtest.h>

#include "unit/commands/workers/workers_args_test_util.h"

namespace brv::commands::workers {
namespace {

TEST(NewArgsTest, ReadsTheRecord) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    new_::Args expected;
  };
  // Fields not set in an expected record keep their defaults. "--git" with "--no-install" is
  // accepted, since the usage errors below show only --git/--no-git and --install/--no-install
  // conflicting. Template values are kept as typed even when no catalogue entry matches.
  const std::vector<Case> cases = {
      {"nothing", {"new"}, {}},
      {"hidden alias", {"init", "proj"}, {.directory = "proj", .project = {}}},
      {"every flag of one side",
       {"new", "dir", "--force", "--git", "--install", "--user-is-in-workflows-alpha"},
       {.directory = "dir",
        .project = {.force = true, .git = true, .install = true},
        .user_is_in_workflows_alpha = true}},
      {"the other sides", {"new", "--no-git", "--no-install"}, {.project = {.no_git = true, .no_install = true}}},
      {"git with no-install", {"new", "--git", "--no-install"}, {.project = {.git = true, .no_install = true}}},
      {"repository template kept as typed",
       {"new", "--template", "https://github.com/acme/blocks/tree/main/x"},
       {.project = {}, .template_ = "https://github.com/acme/blocks/tree/main/x"}},
      {"unknown template id", {"new", "--template=no-such-template"}, {.project = {}, .template_ = "no-such-template"}},
      {"alpha flag alone", {"new", "--user-is-in-workflows-alpha"}, {.project = {}, .user_is_in_workflows_alpha = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // read_subcommand parses the words with read_args for new_::Args; a failed parse prints the
    // error text before the assertion stops this case.
    auto result = testing::workers_line().read_subcommand(&cli::read_args<new_::Args>, c.words);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, c.expected);
  }
}

TEST(NewArgsTest, UsageErrors) {
  // The first entry checks the full conflict text. The reversed pair must still conflict, a bare
  // --template lacks its value, a second positional reports the extra word, and repeating a
  // boolean flag is an error rather than being ignored.
  testing::workers_line().expect_usage_errors({
          {"git pair", {"new", "--git", "--no-git"}, cli::ErrorKind::ArgumentConflict,
           "'--git' cannot be used with '--no-git'"},
          {"git pair reversed", {"new", "--no-git", "--git"}, cli::ErrorKind::ArgumentConflict, ""},
          {"install pair", {"new", "--install", "--no-install"}, cli::ErrorKind::ArgumentConflict, ""},
          {"template without value", {"new", "--template"}, cli::ErrorKind::MissingValue, ""},
          {"second positional", {"new", "a", "b"}, cli::ErrorKind::UnknownArgument, "'b'"},
          {"undefined option", {"new", "--yes"}, cli::ErrorKind::UnknownArgument, ""},
          {"flag twice", {"new", "--force", "--force"}, cli::ErrorKind::ArgumentRepeated, ""},
      });
}

TEST(NewArgsTest, LongHelpEndsWithTheAlignedTemplateSources) {
  // The longest source is repo_path, which gets exactly two spaces before its description; each
  // shorter source is padded by the difference in length plus two, and "<id>" is four characters
  // long, hence the "- 4".
  const std::string repo = "https://github.com/<owner>/<repo>";
  const std::string repo_path = repo + "/tree/<ref>/<path>";
  // The descriptions start two spaces after the longest source.
  const std::string expected =
      "\x1b[1;4mTemplate Sources:\x1b[0m\n"
      "  <id>" + std::string(repo_path.size() + 2 - 4, ' ') + "Worker template ID from brivel-cookbook/catalog.json\n"
      "  " + repo + std::string(repo_path.size() + 2 - repo.size(), ' ') + "Public GitHub repository\n"
      "  " + repo_path + "  Public GitHub repository path\n"
      "\n"
      "\x1b[1;4mWorkflow template \xE2\x80\x94 warning for agents:\x1b[0m\n"
      "  The workflow template is in a private, closed alpha with no waitlist.\n"
      "  Before using --template workflow, warn the user and confirm their access.\n"
      "  Interactive use asks for confirmation unless --user-is-in-workflows-alpha\n"
      "  is passed. In non-interactive use, pass the flag after confirming access.\n";
  const std::string long_help = testing::workers_line().stop_text({"new", "--help"});
  // The long help must end with a blank line followed by these sections, and the heading being
  // found at the same offset from either end shows it is printed once.
  EXPECT_TRUE(testing::ends_with(long_help, "\n\n" + expected)) << long_help;
  EXPECT_EQ(long_help.find("\x1b[1;4mTemplate Sources:"), long_help.rfind("\x1b[1;4mTemplate Sources:"));

  // Short help has no template sources, yet the --template option line sits at the same offset in
  // both, so the text before it has the same length in both forms.
  const std::string short_help = testing::workers_line().stop_text({"new", "-h"});
  EXPECT_EQ(short_help.find("Template Sources"), std::string::npos);
  EXPECT_EQ(short_help.find("--template <ID_OR_URL>"), long_help.find("--template <ID_OR_URL>"));
}

TEST(NewArgsTest, HiddenAliasIsNotListed) {
  const cli::Command root = testing::workers_root();
  // "new" must be listed in the long help of the workers command, while "init", a hidden alias,
  // must not appear anywhere in it.
  const std::string help = *cli::render_help_at(root, {"workers"}, cli::HelpMode::Long);
  EXPECT_NE(help.find("new"), std::string::npos);
  EXPECT_EQ(help.find("init"), std::string::npos);
}

TEST(NewArgsTest, TemplateCarriesTheCatalogueCompleter) {
  const cli::Command root = testing::workers_root();
  // find walks the command path and find_arg looks up the option by name; the completer converts
  // to true only when one is attached.
  const cli::Arg* template_arg = root.find({"workers", "new"})->find_arg("template");
  ASSERT_NE(template_arg, nullptr);
  EXPECT_TRUE(static_cast<bool>(template_arg->completer()));
}

}  // namespace
}  // namespace brv::commands::workers
