/*
 * Checks the `skills` command-line tree. skills_command_augment adds download, upload and create
 * subcommands to a hidden `skills` command, and skills_command_from_matches turns parsed matches
 * into a SkillsCommand. Every case goes through one shared CommandLine that puts `skills` before
 * its words, and checks parsed values, usage errors and help text.
 */
#include "commands/skills/skills_tree.h"

#include <gtest/gtest.h>

#include "support/command_line.h"

namespace brv::commands::skills {
namespace {

using cli::ErrorKind;

// Both constants name the same ID: bare 32 hex digits, and the 8-4-4-4-12 dashed form that parsing
// produces.
const std::string kDigits = "0123456789abcdef0123456789abcdef";
const std::string kDashed = "01234567-89ab-cdef-0123-456789abcdef";

// Built once as a function-local static and shared by every test in this file.
const testing::CommandLine& skills_line() {
  static const testing::CommandLine line(
      cli::Command("brv").subcommand(skills_command_augment(cli::Command("skills").about("Manage skills (alpha)").hide())),
      {"skills"});
  return line;
}

// Page and database arguments given as bare digits, dashed, or as a link with a query all parse to
// kDashed. BRIVEL_API_VERSION fills brivel_version, and --brivel-version overrides it.
TEST(SkillsArgsTest, ReadsEachSubcommand) {
  skills_line().expect_reads<decltype(&skills_command_from_matches), SkillsCommand>(
      &skills_command_from_matches,
      {
          {{"download", kDigits}, download::Args{.page = kDashed}},
          {{"download", "https://app.example.com/ws/My-Skill-" + kDigits + "?v=1"}, download::Args{.page = kDashed}},
          {{"download", kDashed, "./skills", "--force"},
           download::Args{.page = kDashed, .directory = "./skills", .force = true}},
          {{"download", kDashed}, download::Args{.page = kDashed, .brivel_version = "env"},
           {{"BRIVEL_API_VERSION", "env"}}},
          {{"download", kDashed, "--brivel-version", "opt"}, download::Args{.page = kDashed, .brivel_version = "opt"},
           {{"BRIVEL_API_VERSION", "env"}}},
          {{"upload"}, upload::Args{}},
          {{"upload", "./my-skill", "--page", kDigits, "--allow-deleting-content", "--json"},
           upload::Args{.directory = "./my-skill", .page = kDashed, .allow_deleting_content = true, .output = {.json = true}}},
          {{"create", kDigits}, create::Args{.db = kDashed}},
          {{"create", "https://app.example.com/ws/" + kDigits, "dir", "--plain"},
           create::Args{.db = kDashed, .directory = "dir", .output = {.plain = true}}},
      });
}

// --json and --plain conflict on upload and create. download has no --json at all. An argument
// that is not UTF-8 is refused, and a bare `skills` shows help.
TEST(SkillsArgsTest, UsageErrors) {
  skills_line().expect_usage_errors({
      {"download without page", {"download"}, ErrorKind::MissingRequiredArgument, "<PAGE>"},
      {"create without database", {"create"}, ErrorKind::MissingRequiredArgument, "<DATABASE>"},
      {"bad page", {"download", "nope"}, ErrorKind::ValueValidation,
       "Invalid page `nope`. Expected a Brivel page ID or a link to a Brivel page. Hint: Copy the page link from "
       "Brivel with \"Copy link\"."},
      {"bad upload page", {"upload", "--page", "nope"}, ErrorKind::ValueValidation, "Invalid page `nope`."},
      {"bad database", {"create", "nope"}, ErrorKind::ValueValidation,
       "Invalid database `nope`. Expected a Brivel data source ID or a link to a Brivel database. Hint: Copy the "
       "database link from Brivel, or run `brv datasources resolve <database-id>` to look up its data source ID."},
      {"upload both modes", {"upload", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"create both modes", {"create", kDigits, "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"download has no json", {"download", kDigits, "--json"}, ErrorKind::UnknownArgument, "--json"},
      {"page not UTF-8", {"download", "a\xff"}, ErrorKind::InvalidUtf8, ""},
      {"bare group", {}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
  });
}

// The after-help must end the help text of the group and of each subcommand, for both -h and
// --help, followed by exactly one newline.
TEST(SkillsArgsTest, EveryHelpEndsWithTheAfterHelp) {
  const std::string after = skills_after_help();
  for (const testing::Words& path : std::vector<testing::Words>{{}, {"download"}, {"upload"}, {"create"}}) {
    for (const char* flag : {"-h", "--help"}) {
      testing::Words words = path;
      words.push_back(flag);
      SCOPED_TRACE(testing::joined(words));
      EXPECT_TRUE(testing::ends_with(skills_line().stop_text(words), "\n\n" + after + "\n"));
    }
  }
  // No words at all, meaning a bare `skills`, also ends with the after-help.
  EXPECT_TRUE(testing::ends_with(skills_line().stop_text({}), "\n\n" + after + "\n"));
  // 27 lines; the comment of the last example at column 78.
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 26);
  const std::size_t comment = after.find("# skill directory defaults to .");
  ASSERT_NE(comment, std::string::npos);
  // The offset from the character after the preceding newline is zero-based, so 77 places the
  // comment at column 78.
  EXPECT_EQ(comment - (after.rfind('\n', comment) + 1), 77u);
}

}  // namespace
}  // namespace brv::commands::skills
