#include "cli/help.h"

#include <gtest/gtest.h>

#include "cli/epilogue.h"
#include "sample_tree.h"
#include "support/command_line.h"

namespace brv::cli {
namespace {

using testing::sample_tree;

using brv::testing::help_at;

const char* const kGlobalRows =
    "  -v, --verbose                                    Show full error details including source chains\n"
    "      --workers-config-file <WORKERS_CONFIG_FILE>  Path to workers.json config file [env: "
    "BRIVEL_WORKERS_CONFIG_FILE]\n";

TEST(Help, RootShortHelpLeavesOutHiddenItemsAndTheEpilogue) {
  Command tree = sample_tree();
  EXPECT_EQ(help_at(tree, {}, HelpMode::Short),
            std::string("Brivel CLI (Beta)\n"
                        "\n"
                        "Usage: brv [OPTIONS] <COMMAND>\n"
                        "\n"
                        "Commands:\n"
                        "  whoami   Show the authenticated Brivel user\n"
                        "  tokens   Manage internal connection API tokens\n"
                        "  workers  Manage workers (Beta)\n"
                        "  help     Print this message or the help of the given subcommand(s)\n"
                        "\n"
                        "Options:\n") +
                kGlobalRows +
                "  -h, --help                                       Print help (see more with '--help')\n"
                "  -V, --version                                    Print version\n");
}

TEST(Help, RootLongHelpEndsWithTheEpilogue) {
  Command tree = sample_tree();
  EXPECT_EQ(help_at(tree, {}, HelpMode::Long),
            std::string("Brivel CLI (Beta)\n"
                        "\n"
                        "Usage: brv [OPTIONS] <COMMAND>\n"
                        "\n"
                        "Commands:\n"
                        "  whoami   Show the authenticated Brivel user\n"
                        "  tokens   Manage internal connection API tokens\n"
                        "  workers  Manage workers (Beta)\n"
                        "  help     Print this message or the help of the given subcommand(s)\n"
                        "\n"
                        "Options:\n") +
                kGlobalRows +
                "  -h, --help                                       Print help (see a summary with '-h')\n"
                "  -V, --version                                    Print version\n"
                "\n"
                "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
                "  NO_COLOR                    Disable color and automatic terminal hyperlinks\n"
                "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n");
}

TEST(Help, GroupListsAliasesAndNoLongHelpPointer) {
  Command tree = sample_tree();
  EXPECT_EQ(help_at(tree, {"workers", "env"}, HelpMode::Short),
            std::string("Manage worker environment variables\n"
                        "\n"
                        "Usage: brv workers env [OPTIONS] <COMMAND>\n"
                        "\n"
                        "Commands:\n"
                        "  set    Set one or more environment variables for a worker\n"
                        "  list   List environment variables for a worker [aliases: ls]\n"
                        "  unset  Unset an environment variable for a worker [aliases: delete, rm]\n"
                        "  pull   Pull remote environment variables into a local .env file\n"
                        "  help   Print this message or the help of the given subcommand(s)\n"
                        "\n"
                        "Options:\n") +
                kGlobalRows +
                "  -h, --help                                       Print help\n"
                "  -V, --version                                    Print version\n");
  // Without long texts the long help is the short help.
  EXPECT_EQ(help_at(tree, {"workers", "env"}, HelpMode::Long), help_at(tree, {"workers", "env"}, HelpMode::Short));
}

TEST(Help, PositionalsDefaultsAndThePassThrough) {
  Command tree = sample_tree();
  const std::string body =
      "Run a local dev shell for the custom blocks in a worker\n"
      "\n"
      "Usage: brv workers customblocks dev [OPTIONS] [PATH] [-- <PASSTHROUGH>...]\n"
      "\n"
      "Arguments:\n"
      "  [PATH]            Path to the worker directory [default: .]\n"
      "  [PASSTHROUGH]...  Extra arguments\n"
      "\n"
      "Options:\n"
      "      --port <PORT>                                Port\n"
      "      --json                                       Output startup details as JSON\n" +
      std::string(kGlobalRows);
  EXPECT_EQ(help_at(tree, {"workers", "customblocks", "dev"}, HelpMode::Short),
            body +
                "  -h, --help                                       Print help (see more with '--help')\n"
                "  -V, --version                                    Print version\n");
  EXPECT_EQ(help_at(tree, {"workers", "customblocks", "dev"}, HelpMode::Long),
            body +
                "  -h, --help                                       Print help (see a summary with '-h')\n"
                "  -V, --version                                    Print version\n"
                "\n"
                "With --json, read the startup record from stdout.\n");
}

TEST(Help, LongArgumentHelpUsesOneBlockPerArgument) {
  Command tree = sample_tree();
  EXPECT_EQ(help_at(tree, {"tokens", "rotate"}, HelpMode::Short),
            std::string("Exchange an internal connection's API token for a new one\n"
                        "\n"
                        "Usage: brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]\n"
                        "\n"
                        "Options:\n"
                        "      --client-id <ID>                             The client ID [env: BRIVEL_CLIENT_ID]\n"
                        "      --token-file <PATH>                          Read the current token from this file\n") +
                kGlobalRows +
                "  -h, --help                                       Print help (see more with '--help')\n"
                "  -V, --version                                    Print version\n");
  EXPECT_EQ(help_at(tree, {"tokens", "rotate"}, HelpMode::Long),
            "Exchange an internal connection's API token for a new one\n"
            "\n"
            "Usage: brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]\n"
            "\n"
            "Options:\n"
            "      --client-id <ID>\n"
            "          The client ID [env: BRIVEL_CLIENT_ID]\n"
            "\n"
            "      --token-file <PATH>\n"
            "          Read the current token from this file\n"
            "\n"
            "          Without it, the token comes from BRIVEL_API_TOKEN.\n"
            "\n"
            "  -v, --verbose\n"
            "          Show full error details including source chains\n"
            "\n"
            "      --workers-config-file <WORKERS_CONFIG_FILE>\n"
            "          Path to workers.json config file [env: BRIVEL_WORKERS_CONFIG_FILE]\n"
            "\n"
            "  -h, --help\n"
            "          Print help (see a summary with '-h')\n"
            "\n"
            "  -V, --version\n"
            "          Print version\n");
}

TEST(Help, DisabledHelpFlagAndTwoLineUsage) {
  Command tree = sample_tree();
  EXPECT_EQ(help_at(tree, {"tools", "call"}, HelpMode::Short),
            std::string("Call an agent tool\n"
                        "\n"
                        "Usage: brv tools call <NAME> [--data <DATA>]\n"
                        "       brv tools call <NAME> --help\n"
                        "\n"
                        "Arguments:\n"
                        "  [NAME]  Tool name\n"
                        "\n"
                        "Options:\n"
                        "  -d, --data <DATA>                                JSON object input\n"
                        "  -h, --help                                       Show the tool's details\n") +
                kGlobalRows + "  -V, --version                                    Print version\n");
}

TEST(Help, UsageLines) {
  Command tree = sample_tree();
  auto usage = [&](std::initializer_list<std::string_view> path) {
    CommandChain chain{&tree};
    for (std::string_view step : path) chain.push_back(chain.back()->find_subcommand(step));
    return render_usage(chain);
  };
  EXPECT_EQ(usage({"workers", "customblocks", "quickstart"}),
            "brv workers customblocks quickstart [OPTIONS] <TEMPLATE> [DIRECTORY]");
  EXPECT_EQ(usage({"workers", "env", "set"}), "brv workers env set [OPTIONS] <VARS>...");
  EXPECT_EQ(usage({"workers", "databases"}), "brv workers databases [OPTIONS] <COMMAND>");
  Command bare = Command("login").arg(Arg::option("name").required()).subcommand(Command("poll"));
  EXPECT_EQ(render_usage({&bare}), "login --name <NAME> [COMMAND]");
}

TEST(Help, HiddenCommandsHaveTheirOwnHelp) {
  Command tree = sample_tree();
  std::string text = help_at(tree, {"workers", "customblocks"}, HelpMode::Short);
  EXPECT_EQ(text.rfind("Manage custom blocks\n\nUsage: brv workers customblocks [OPTIONS] <COMMAND>\n", 0), 0u) << text;
  EXPECT_EQ(render_help_at(tree, {"workers", "nope"}, HelpMode::Short), std::nullopt);
}

TEST(Epilogue, EnvironmentSectionBytes) {
  std::string text = env_section("Environment Variables:",
                                 {{"BRIVEL_API_TOKEN", "API token for authentication (overrides keychain)"},
                                  {"BRIVEL_WORKERS_CONFIG_FILE", "Path to workers.json config file"}},
                                 28);
  EXPECT_EQ(text,
            "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
            "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
            "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file");
  // Descriptions start at column 31 for width 28 (and 26 for width 23).
  std::size_t row = text.find("  BRIVEL_API_TOKEN");
  EXPECT_EQ(text.find("API token", row) - row, 30u);
  std::string narrow = env_section("Environment Variables:", {{"BRIVEL_ENV", "Environment"}}, 23);
  EXPECT_EQ(narrow, "\x1b[1;4mEnvironment Variables:\x1b[0m\n  BRIVEL_ENV             Environment");
  EXPECT_EQ(narrow.substr(narrow.find("  BRIVEL_ENV")).find("Environment"), 25u);
  // A name as wide as the field runs into its description, as a padded field does.
  EXPECT_EQ(env_section("H", {{"ABCD", "x"}}, 4), "\x1b[1;4mH\x1b[0m\n  ABCDx");
}

TEST(Epilogue, TextSectionsAndJoining) {
  std::string text = join_sections({text_section("Alpha Access:", {"Enable it:", "", "  brv experiments enable ravo"}),
                                    text_section("Output:", {"Data goes to stdout."})});
  EXPECT_EQ(text,
            "\x1b[1;4mAlpha Access:\x1b[0m\n"
            "  Enable it:\n"
            "\n"
            "    brv experiments enable ravo\n"
            "\n"
            "\x1b[1;4mOutput:\x1b[0m\n"
            "  Data goes to stdout.");
}

}  // namespace
}  // namespace brv::cli
