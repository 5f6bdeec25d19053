/*
 * Tests how the `brv files` command group reads its command line, using a shared CommandLine
 * helper wrapped around a root command with the group attached. One test maps word lists, with
 * optional environment variables, to the argument struct each subcommand yields. One maps bad
 * input to the parser's error kind. One checks the text printed after help on every help path.
 * BRIVEL_API_VERSION fills `brivel_version` when the option is absent, an empty value counts as
 * unset, and `--brivel-version` wins over the variable.
 */
#include "commands/files/files_tree.h"

#include <gtest/gtest.h>

#include "support/command_line.h"

namespace brv::commands::files {
namespace {

using cli::ErrorKind;

const testing::CommandLine& files_line() {
  // Built once on first use and shared by every test in this file.
  static const testing::CommandLine line(
      cli::Command("brv").subcommand(files_command_augment(cli::Command("files").about("Manage file uploads (beta)"))),
      {"files"});
  return line;
}

TEST(FilesArgsTest, ReadsEachSubcommand) {
  // Each entry gives the words after the group, the struct expected back, and optionally
  // environment variables set for that read.
  files_line().expect_reads<decltype(&files_command_from_matches), FilesCommand>(
      &files_command_from_matches,
      {
          {{"create"}, CreateArgs{}},
          // No option of `create` excludes another but the output modes.
          {{"create", "--external-url", "https://example.com/a.png", "--filename", "b.png", "--content-type",
            "image/png", "--json"},
           CreateArgs{.filename = "b.png",
                      .content_type = "image/png",
                      .external_url = "https://example.com/a.png",
                      .output = {.json = true}}},
          {{"create", "--plain"}, CreateArgs{.output = {.plain = true}, .brivel_version = "env"},
           {{"BRIVEL_API_VERSION", "env"}}},
          {{"get", "u1", "--brivel-version", "opt"}, GetArgs{.upload_id = "u1", .brivel_version = "opt"},
           {{"BRIVEL_API_VERSION", "env"}}},
          {{"get", "u1", "--plain"}, GetArgs{.upload_id = "u1", .output = {.plain = true}}},
          {{"list"}, ListArgs{}},
          {{"ls", "--json"}, ListArgs{.output = {.json = true}}},
          {{"list"}, ListArgs{.brivel_version = "env"}, {{"BRIVEL_API_VERSION", "env"}}},
          {{"list"}, ListArgs{}, {{"BRIVEL_API_VERSION", ""}}},  // empty counts as unset
      });
}

TEST(FilesArgsTest, UsageErrors) {
  // Each entry is a label, the words, the expected error kind and text the error must name, such
  // as "<UPLOAD_ID>", or "" when none is checked. Any two of --json and --plain conflict on every
  // subcommand, and the bare group is reported as a request for help.
  files_line().expect_usage_errors({
      {"create both modes", {"create", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"get both modes", {"get", "u", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"list both modes", {"ls", "--plain", "--json"}, ErrorKind::ArgumentConflict, ""},
      {"get without id", {"get"}, ErrorKind::MissingRequiredArgument, "<UPLOAD_ID>"},
      {"filename twice", {"create", "--filename", "a", "--filename", "b"}, ErrorKind::ArgumentRepeated, ""},
      {"unknown option", {"list", "--all"}, ErrorKind::UnknownArgument, "--all"},
      {"unknown subcommand", {"delete"}, ErrorKind::InvalidSubcommand, ""},
      {"bare group", {}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
  });
}

TEST(FilesArgsTest, AfterHelps) {
  const std::string files_after = files_after_help();
  const std::string list_after = list_after_help();
  struct Case {
    testing::Words path;
    // A reference is enough because both strings live until the end of the test.
    const std::string& after;
  };
  for (const Case& c : {Case{{}, files_after}, Case{{"create"}, files_after}, Case{{"get"}, files_after},
                        Case{{"list"}, list_after}, Case{{"ls"}, list_after}}) {
    for (const char* flag : {"-h", "--help"}) {
      testing::Words words = c.path;
      words.push_back(flag);
      SCOPED_TRACE(testing::joined(words));
      // After-help text always follows a blank line and ends the output with one newline.
      EXPECT_TRUE(testing::ends_with(files_line().stop_text(words), "\n\n" + c.after + "\n"));
    }
  }
  // The bare group, which stops to show help, and the `help create` form both end with the group's
  // after-help too.
  EXPECT_TRUE(testing::ends_with(files_line().stop_text({}), "\n\n" + files_after + "\n"));
  EXPECT_TRUE(testing::ends_with(files_line().stop_text({"help", "create"}), "\n\n" + files_after + "\n"));
  EXPECT_NE(files_after.find("\n  brv files create --external-url https://example.com/"), std::string::npos);
  EXPECT_NE(files_after.find("/photo.png\n"), std::string::npos);
  // The expected headings carry bold-underline escape codes, so this text is compared before any
  // colour stripping.
  EXPECT_EQ(list_after,
            "\x1b[1;4mPagination:\x1b[0m\n"
            "  `brv files list` currently returns only the first page of results.\n"
            "  Follow-up pagination flags and auto-pagination are not implemented yet.\n"
            "\n"
            "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
            "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"
            "  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups used to resolve the latest version\n"
            "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
            "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
            "  BRIVEL_HOME                 Override the CLI state root for cache and config");
  const std::string group_help = files_line().stop_text({"--help"});
  // The group's help lists `list` with its `ls` alias.
  EXPECT_NE(group_help.find("  list    List file uploads [aliases: ls]\n"), std::string::npos) << group_help;
}

}  // namespace
}  // namespace brv::commands::files
