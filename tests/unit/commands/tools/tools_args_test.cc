#include "commands/tools/tools_tree.h"

#include <gtest/gtest.h>

#include "support/command_line.h"

namespace brv::commands::tools {
namespace {

using cli::ErrorKind;

// `tools` as the root builds it: a subcommand is required, help when bare.
const testing::CommandLine& tools_line() {
  static const testing::CommandLine line(
      cli::Command("brv").subcommand(tools_commands_augment(cli::Command("tools")
                                                                .about("Call Brivel agent tools")
                                                                .subcommand_required()
                                                                .arg_required_else_help()
                                                                .hide())),
      {"tools"});
  return line;
}

TEST(ToolsArgsTest, ReadsEachSubcommand) {
  tools_line().expect_reads<decltype(&tools_commands_from_matches), ToolsCommand>(
      &tools_commands_from_matches,
      {
          {{"call", "echo", "-d", "{\"a\":1}"}, CallArgs{.name = "echo", .data = "{\"a\":1}"}},
          {{"call", "echo", "--data", "-"}, CallArgs{.name = "echo", .data = "-"}},
          {{"call", "echo"}, CallArgs{.name = "echo"}},
          {{"call", "echo", "--help", "--json"}, CallArgs{.name = "echo", .help = true, .json = true}},
          {{"call", "echo", "-h"}, CallArgs{.name = "echo", .help = true}},
          // --help alone reaches the command, which prints the help of `tools call`.
          {{"call", "--help"}, CallArgs{.help = true}},
          {{"call", "-h"}, CallArgs{.help = true}},
          {{"list"}, ListArgs{}},
          {{"ls", "--json"}, ListArgs{.output = {.json = true}}},
          {{"list", "--plain"}, ListArgs{.output = {.plain = true}}},
      });
}

TEST(ToolsArgsTest, UsageErrors) {
  tools_line().expect_usage_errors({
      {"json without help", {"call", "t", "--json"}, ErrorKind::MissingRequiredArgument, "--help"},
      {"json without name", {"call", "--help", "--json"}, ErrorKind::MissingRequiredArgument, "[NAME]"},
      {"json alone", {"call", "--json"}, ErrorKind::MissingRequiredArgument, ""},
      {"data without name", {"call", "-d", "{}"}, ErrorKind::MissingRequiredArgument, "[NAME]"},
      {"data with help", {"call", "t", "-d", "{}", "-h"}, ErrorKind::ArgumentConflict, ""},
      {"help with data", {"call", "t", "--help", "--data", "{}"}, ErrorKind::ArgumentConflict, ""},
      {"list both modes", {"list", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"unknown subcommand", {"describe", "t"}, ErrorKind::InvalidSubcommand, ""},
      {"bare call", {"call"}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {"bare group", {}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
  });
}

TEST(ToolsArgsTest, CallHelpForms) {
  const std::string usage =
      "Usage: brv tools call <NAME> [--data <DATA>]\n"
      "       brv tools call <NAME> --help [--json]\n";
  // Bare `tools call`: its help as a usage error, with both usage lines and the after-help.
  auto bare = tools_line().parse({"call"});
  ASSERT_FALSE(bare.ok());
  EXPECT_EQ(bare.error().stream(), cli::Stream::Stderr);
  EXPECT_EQ(bare.error().exit_code(), 2);
  EXPECT_NE(bare.error().text().find(usage), std::string::npos) << bare.error().text();
  EXPECT_TRUE(testing::ends_with(bare.error().text(), "\n\n" + tools_after_help() + "\n"));
  // The long help the command prints itself.
  const std::string long_help = tools_line().help_at({"call"}, cli::HelpMode::Long);
  EXPECT_NE(long_help.find(usage), std::string::npos) << long_help;
  EXPECT_TRUE(testing::ends_with(long_help, "\n\n" + tools_after_help() + "\n"));
  // `tools help call` still answers through the group.
  EXPECT_NE(tools_line().stop_text({"help", "call"}).find(usage), std::string::npos);
  for (const char* flag : {"-h", "--help"}) {
    EXPECT_TRUE(testing::ends_with(tools_line().stop_text({"list", flag}), "\n\n" + tools_after_help() + "\n"));
  }
}

}  // namespace
}  // namespace brv::commands::tools
