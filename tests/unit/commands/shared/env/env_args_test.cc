/*
 * Tests the argument layer of the worker env commands. env_tree mounts env_commands_augment under
 * brv workers env, and env_line shares one CommandLine that supplies those two words as a prefix,
 * so each case gives only the words after it. ReadsEachSubcommand checks that
 * env_commands_from_matches turns matches into the right EnvCommand variant, with defaults filled
 * in. UsageErrors checks the error kind, exit code 2 and some messages. HelpTexts checks the
 * subcommand list, the pull argument lines and the long-help epilogue.
 */
#include "commands/shared/env/env_args.h"

#include <gtest/gtest.h>

#include "cli/help.h"
#include "support/command_line.h"

namespace brv::commands::shared {
namespace {

// The same UUID in upper and lower case. Both are accepted, and the "list upper id" case expects
// kUpperId back unchanged, so validation ignores case and does not normalise the id.
const std::string kUpperId = "0A1B2C3D-0000-4000-8000-00000000ABCD";
const std::string kLowerId = "0a1b2c3d-0000-4000-8000-00000000abcd";

cli::Command env_tree() {
  return cli::Command("brv").subcommand(
      cli::Command("workers").subcommand(env_commands_augment(cli::Command("env"))
                                             .about("Manage worker environment variables")
                                             .subcommand_required()
                                             .arg_required_else_help()));
}

// `brv workers env …`
const testing::CommandLine& env_line() {
  // Built on first use and reused by every case, including across tests.
  static const testing::CommandLine line(env_tree(), {"workers", "env"});
  return line;
}

TEST(EnvCommandArgsTest, ReadsEachSubcommand) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    EnvCommand expected;
  };
  // Args fields are positional. list holds (id, json, plain); pull holds (id, file, no_file, yes);
  // push holds (id, file, yes, then a flag recording that --file was passed).
  const std::vector<Case> cases = {
      {"set pairs", {"set", "A=1", "B=2"}, env::set::Args{std::nullopt, {"A=1", "B=2"}}},
      {"set with id", {"set", "--worker-id", kLowerId, "NOEQUALS"}, env::set::Args{kLowerId, {"NOEQUALS"}}},
      {"list", {"list"}, env::list::Args{std::nullopt, false, false}},
      {"ls plain", {"ls", "--plain"}, env::list::Args{std::nullopt, false, true}},
      {"list upper id", {"list", kUpperId, "--json"}, env::list::Args{kUpperId, true, false}},
      {"rm", {"rm", "KEY"}, env::unset::Args{std::nullopt, "KEY"}},
      {"delete", {"delete", "KEY"}, env::unset::Args{std::nullopt, "KEY"}},
      {"unset id first", {"unset", "--worker-id", kLowerId, "KEY"}, env::unset::Args{kLowerId, "KEY"}},
      {"unset id last", {"unset", "KEY", "--worker-id", kLowerId}, env::unset::Args{kLowerId, "KEY"}},
      {"pull", {"pull"}, env::pull::Args{std::nullopt, ".env", false, false}},
      {"pull no file", {"pull", "--no-file"}, env::pull::Args{std::nullopt, ".env", true, false}},
      {"pull file yes", {"pull", kLowerId, "--file", "x.env", "--yes"}, env::pull::Args{kLowerId, "x.env", false, true}},
      {"push", {"push"}, env::push::Args{std::nullopt, ".env", false}},
      {"push file", {"push", "--file", "prod.env", "--yes"}, env::push::Args{std::nullopt, "prod.env", true, true}},
      {"push names the default", {"push", "--file", ".env"}, env::push::Args{std::nullopt, ".env", false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = env_line().read(&env_commands_from_matches, c.words);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, c.expected);
  }
}

TEST(EnvCommandArgsTest, UsageErrors) {
  // This hint is appended to every worker-id validation message.
  const std::string worker_message = "Expected a UUID. Hint: Pass the worker ID, not the worker name. Run `brv "
                                     "workers list` to look up the correct ID.";
  struct Case {
    const char* name;
    std::vector<std::string> words;
    cli::ErrorKind kind;
    std::string message;  // empty: not checked
  };
  const std::vector<Case> cases = {
      {"set without pair", {"set"}, cli::ErrorKind::MissingRequiredArgument, ""},
      {"unset without key", {"unset"}, cli::ErrorKind::MissingRequiredArgument, ""},
      {"list both modes", {"list", kLowerId, "--json", "--plain"}, cli::ErrorKind::ArgumentConflict,
       "the argument '--json' cannot be used with '--plain'"},
      {"pull no-file and file", {"pull", "--no-file", "--file", "other.env"}, cli::ErrorKind::ArgumentConflict, ""},
      {"pull bare file name", {"pull", "prod.env"}, cli::ErrorKind::ValueValidation,
       "invalid value 'prod.env' for '[WORKER_ID]': Invalid worker ID `prod.env`. " + worker_message},
      {"compact id", {"list", "0a1b2c3d000040008000000000000abcd"}, cli::ErrorKind::ValueValidation, ""},
      {"id with space", {"list", " " + kLowerId}, cli::ErrorKind::ValueValidation, ""},
      {"id as link", {"list", "https://www.brivel.com/" + kLowerId}, cli::ErrorKind::ValueValidation, ""},
      {"env alone", {}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {"unknown", {"show"}, cli::ErrorKind::InvalidSubcommand, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = env_line().parse(c.words);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), c.kind) << parsed.error().text();
    // Every case here exits with 2, whatever its error kind.
    EXPECT_EQ(parsed.error().exit_code(), 2);
    if (!c.message.empty()) {
      EXPECT_EQ(parsed.error().message(), c.message);
    }
  }
}

TEST(EnvCommandArgsTest, HelpTexts) {
  cli::Command root = env_tree();
  std::string group = *cli::render_help_at(root, {"workers", "env"}, cli::HelpMode::Short);
  // Aliases appear in brackets after the description, and names are padded to the longest one,
  // "unset", plus two spaces.
  EXPECT_NE(group.find("  set    Set one or more environment variables for a worker\n"
                       "  list   List environment variables for a worker [aliases: ls]\n"
                       "  unset  Unset an environment variable for a worker [aliases: delete, rm]\n"
                       "  pull   Pull remote environment variables into a local .env file\n"
                       "  push   Push local .env file to remote environment variables\n"),
            std::string::npos)
      << group;

  std::string long_help = *cli::render_help_at(root, {"workers", "env", "pull"}, cli::HelpMode::Long);
  // The heading is wrapped in ANSI bold-underline and reset sequences.
  const std::string epilogue =
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
      "  BRIVEL_BASE_URL             Base URL for workers requests (default varies by --env)\n"
      "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
      "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of "
      "the OS keychain\n"
      "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)";
  // workers_env_long_help returns the epilogue alone, without a trailing newline.
  EXPECT_EQ(workers_env_long_help(), epilogue);
  // This guard keeps the substr start below from underflowing when the help text is shorter than
  // the epilogue.
  ASSERT_GE(long_help.size(), epilogue.size() + 1);
  // The epilogue must end the long help, followed by exactly one newline.
  EXPECT_EQ(long_help.substr(long_help.size() - epilogue.size() - 1), epilogue + "\n");
  EXPECT_NE(long_help.find("[WORKER_ID]  The ID of the worker (reads from workers.json if omitted)"),
            std::string::npos)
      << long_help;
  EXPECT_NE(long_help.find("--file <FILE>  Path to the .env file to write [default: .env]"), std::string::npos);

  std::string short_help = *cli::render_help_at(root, {"workers", "env", "pull"}, cli::HelpMode::Short);
  // Short help leaves the epilogue out.
  EXPECT_EQ(short_help.find("Environment Variables:"), std::string::npos);
}

}  // namespace
}  // namespace brv::commands::shared
