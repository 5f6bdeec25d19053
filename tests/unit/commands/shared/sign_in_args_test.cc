/*
 * Tests the argument structs and help output for the sign-in commands. sign_in_tree attaches each
 * augment to its command. The read template parses words, optionally with environment variables,
 * then runs a matches reader at the command named by the first word. One helper therefore serves
 * login, logout, whoami, tokens and auth. The tests cover flags, subcommands and environment
 * fallbacks, and help that hides some entries. Long help ends with an environment-variable list
 * that short help omits, and auth and tokens need a subcommand.
 */
#include "commands/shared/sign_in_args.h"

#include <gtest/gtest.h>

#include "cli/help.h"
#include "support/command_line.h"

namespace brv::commands::shared {
namespace {

cli::Command sign_in_tree() {
  return cli::Command("brv")
      .version("0.23.35")
      .subcommand(auth_args_augment(cli::Command("auth").about("Inspect authentication credentials")))
      .subcommand(login_args_augment(cli::Command("login").about("Log in to Brivel")))
      .subcommand(tokens_args_augment(cli::Command("tokens").about("Manage internal connection API tokens")))
      .subcommand(logout_args_augment(cli::Command("logout").about("Log out of Brivel")))
      .subcommand(whoami_args_augment(cli::Command("whoami").about("Show the authenticated Brivel user")));
}

// On a failed parse or read it records the failure and returns a default T, so later expectations
// compare against an empty value instead of reading a missing one.
template <typename T>
T read(cli::ParseResult<T> (*reader)(const cli::Matches&), std::initializer_list<std::string> words,
       std::map<std::string, std::string> env = {}) {
  cli::Command root = sign_in_tree();
  auto parsed = testing::CommandLine(root).parse(words, std::move(env));
  EXPECT_TRUE(parsed.ok()) << testing::stop_text(parsed);
  if (!parsed.ok()) return T{};
  auto result = reader(testing::matches_at(*parsed, {*words.begin()}));
  EXPECT_TRUE(result.ok());
  return result.ok() ? *result : T{};
}

const std::string kKeyring =
    "Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the OS keychain";

TEST(SignInArgsTest, Login) {
  EXPECT_EQ(read(&login_args_from_matches, {"login"}), (LoginArgs{false, std::nullopt}));
  EXPECT_EQ(read(&login_args_from_matches, {"login", "--no-browser"}), (LoginArgs{true, std::nullopt}));
  // poll is accepted as a subcommand and combines with --no-browser, yet the help check below
  // shows the word does not appear in login's long help.
  EXPECT_EQ(read(&login_args_from_matches, {"login", "poll"}), (LoginArgs{false, LoginCommand::Poll}));
  EXPECT_EQ(read(&login_args_from_matches, {"login", "--no-browser", "poll"}), (LoginArgs{true, LoginCommand::Poll}));

  cli::Command root = sign_in_tree();
  std::string help = *cli::render_help_at(root, {"login"}, cli::HelpMode::Long);
  EXPECT_NE(help.find("--no-browser  Skip the browser and use the two-step login flow instead"), std::string::npos);
  EXPECT_EQ(help.find("poll"), std::string::npos) << help;
  EXPECT_NE(help.find("  BRIVEL_BASE_URL             Base URL for login requests (default varies by --env)\n"),
            std::string::npos);
}

TEST(SignInArgsTest, LogoutHiddenFlag) {
  // --all-environments parses to true, though the check below shows it is left out of long help.
  EXPECT_EQ(read(&logout_args_from_matches, {"logout", "--all-environments"}), (LogoutArgs{true}));
  EXPECT_EQ(read(&logout_args_from_matches, {"logout"}), (LogoutArgs{false}));
  cli::Command root = sign_in_tree();
  std::string help = *cli::render_help_at(root, {"logout"}, cli::HelpMode::Long);
  EXPECT_EQ(help.find("all-environments"), std::string::npos) << help;
  // The padding after BRIVEL_ENV differs from the auth list, so the column width follows each
  // command's own variable list.
  EXPECT_NE(help.find("\x1b[1;4mEnvironment Variables:\x1b[0m\n"
                      "  BRIVEL_ENV             Environment to target: local, dev, stg, prod (same as --env)\n"),
            std::string::npos)
      << help;
}

TEST(SignInArgsTest, Whoami) {
  // brivel_version comes from --brivel-version, otherwise from BRIVEL_API_VERSION, and the option
  // wins when both are set.
  EXPECT_EQ(read(&whoami_args_from_matches, {"whoami", "--json"}), (whoami::Args{.output = {.json = true}, .brivel_version = std::nullopt}));
  EXPECT_EQ(read(&whoami_args_from_matches, {"whoami"}, {{"BRIVEL_API_VERSION", "2025-09-03"}}),
            (whoami::Args{.output = {}, .brivel_version = "2025-09-03"}));
  EXPECT_EQ(read(&whoami_args_from_matches, {"whoami", "--brivel-version", "v2"}, {{"BRIVEL_API_VERSION", "v1"}}),
            (whoami::Args{.output = {}, .brivel_version = "v2"}));

  cli::Command root = sign_in_tree();
  auto both = testing::CommandLine(root).parse({"whoami", "--plain", "--json"});
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().message(), "the argument '--plain' cannot be used with '--json'");
  auto no_value = testing::CommandLine(root).parse({"whoami", "--brivel-version"});
  ASSERT_FALSE(no_value.ok());
  EXPECT_EQ(no_value.error().kind(), cli::ErrorKind::MissingValue);
}

TEST(SignInArgsTest, TokensRotate) {
  using Rotate = tokens::rotate::Args;
  // std::get throws if the tokens command read is not rotate, so each call also checks which
  // subcommand was parsed.
  auto rotate = [](std::initializer_list<std::string> words, std::map<std::string, std::string> env = {}) {
    tokens::Args args = read(&tokens_command_from_matches, words, std::move(env));
    return std::get<Rotate>(args.command);
  };
  EXPECT_EQ(rotate({"tokens", "rotate"}), Rotate{});
  // A --client-id on the command line wins over BRIVEL_CLIENT_ID.
  EXPECT_EQ(rotate({"tokens", "rotate", "--client-id", "cli"}, {{"BRIVEL_CLIENT_ID", "env"}}).client_id, "cli");
  // With no options, the client ID, private-key path and key ID come from BRIVEL_CLIENT_ID,
  // BRIVEL_PRIVATE_KEY_PATH and BRIVEL_KEY_ID, and the remaining fields stay at their defaults.
  Rotate from_env = rotate({"tokens", "rotate"}, {{"BRIVEL_CLIENT_ID", "c"},
                                                  {"BRIVEL_PRIVATE_KEY_PATH", "/k.pem"},
                                                  {"BRIVEL_KEY_ID", "k1"}});
  EXPECT_EQ(from_env, (Rotate{"c", std::filesystem::path("/k.pem"), "k1", std::nullopt, false, false}));
  EXPECT_EQ(rotate({"tokens", "rotate", "--token-file", "t.txt", "--plain"}).token_file, std::filesystem::path("t.txt"));

  cli::Command root = sign_in_tree();
  auto both = testing::CommandLine(root).parse({"tokens", "rotate", "--json", "--plain"});
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().kind(), cli::ErrorKind::ArgumentConflict);
  // The conflict error's text carries rotate's usage line, with --client-id and --private-key
  // shown ahead of [OPTIONS].
  EXPECT_NE(both.error().text().find("Usage: brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]\n"),
            std::string::npos)
      << both.error().text();

  std::string short_help = *cli::render_help_at(root, {"tokens", "rotate"}, cli::HelpMode::Short);
  EXPECT_NE(short_help.find("Usage: brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]\n"),
            std::string::npos);
  EXPECT_NE(short_help.find("--token-file <PATH>   Read the current token from this file and replace it with the "
                            "new one\n"),
            std::string::npos)
      << short_help;
  // Short help shows only the first paragraph of --token-file's description; the second paragraph
  // appears only in long help, indented under the first.
  EXPECT_EQ(short_help.find("Without it, the current token"), std::string::npos);
  std::string long_help = *cli::render_help_at(root, {"tokens", "rotate"}, cli::HelpMode::Long);
  EXPECT_NE(long_help.find("Read the current token from this file and replace it with the new one\n\n"
                           "          Without it, the current token comes from BRIVEL_API_TOKEN and the new one is "
                           "printed to stdout.\n"),
            std::string::npos)
      << long_help;
  EXPECT_NE(long_help.find("  BRIVEL_PRIVATE_KEY_PATH     Path to the PEM private key (same as --private-key)"),
            std::string::npos);
}

TEST(SignInArgsTest, AuthAndTokensNeedSubcommand) {
  cli::Command root = sign_in_tree();
  // Naming auth or tokens alone makes the parser show help and fail with exit code 2 instead of
  // running the group.
  for (const char* group : {"auth", "tokens"}) {
    SCOPED_TRACE(group);
    auto parsed = testing::CommandLine(root).parse({group});
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
    EXPECT_EQ(parsed.error().exit_code(), 2);
  }
  auth::Args auth = read(&auth_command_from_matches, {"auth", "token", "--plain"});
  EXPECT_EQ(std::get<AuthTokenArgs>(auth.command), (AuthTokenArgs{.output = {.plain = true}}));
}

TEST(SignInArgsTest, AuthLongHelpEndsWithEnvironmentList) {
  const std::string epilogue =
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_BASE_URL         Base URL for non-login API requests (default varies by --env)\n"
      "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
      "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
      "  BRIVEL_KEYRING              " + kKeyring + "\n"
      "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n";
  cli::Command root = sign_in_tree();
  // The group and its token leaf both end long help with the same list, compared as the exact tail
  // of the text, while their short help has no such section.
  for (auto path : {std::vector<std::string>{"auth"}, std::vector<std::string>{"auth", "token"}}) {
    SCOPED_TRACE(path.back());
    std::string long_help = *cli::render_help_at(root, path, cli::HelpMode::Long);
    ASSERT_GE(long_help.size(), epilogue.size());
    EXPECT_EQ(long_help.substr(long_help.size() - epilogue.size()), epilogue);
    std::string short_help = *cli::render_help_at(root, path, cli::HelpMode::Short);
    EXPECT_EQ(short_help.find("Environment Variables:"), std::string::npos);
  }
}

}  // namespace
}  // namespace brv::commands::shared
