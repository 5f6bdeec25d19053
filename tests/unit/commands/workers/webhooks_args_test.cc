/*
 * Checks how `brv workers webhooks` words become a WebhooksCommand: each case is read through the
 * shared workers command line with webhooks_commands_from_matches, then compared with the expected
 * record. Valid forms cover list and its ls alias, and the verification enable and disable pair.
 * Usage errors come back with their error kind. Further checks cover each command's long-help
 * environment section and that the key argument carries a completer.
 */
#include "commands/workers/webhooks_args.h"

#include <gtest/gtest.h>

#include "unit/commands/workers/workers_args_test_util.h"

namespace brv::commands::workers {
namespace {

using testing::kLowerWorkerId;
using testing::kUpperWorkerId;

namespace verification = webhooks::verification;
using webhooks::VerificationCommand;
using webhooks::WebhooksCommand;

// Each case names itself so SCOPED_TRACE shows which word list failed.
TEST(WebhooksArgsTest, ReadsEachSubcommand) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    WebhooksCommand expected;
  };
  const std::vector<Case> cases = {
      {"list", {"webhooks", "list"}, webhooks::list::Args{}},
      {"ls with a name, unchecked", {"webhooks", "ls", "my-worker", "--json"},
       webhooks::list::Args{.worker_id = "my-worker", .output = {.json = true}}},
      {"enable", {"webhooks", "verification", "enable", "hook"},
       VerificationCommand(verification::Enable{{.key = "hook"}})},
      {"disable with id", {"webhooks", "verification", "disable", "--worker-id", kUpperWorkerId, "hook", "--plain"},
       VerificationCommand(verification::Disable{{.key = "hook", .worker_id = kUpperWorkerId, .output = {.plain = true}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The words follow the `workers` prefix that workers_line holds; the result is the webhooks
    // variant, not the whole WorkersCommand.
    auto result = testing::workers_line().read_subcommand(&webhooks::webhooks_commands_from_matches, c.words);
    // On failure, the parser's error text is printed so the case shows why it was refused.
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, c.expected);
  }
}

// Enable and disable hold the same args record type, so the same words must give equal values;
// only the variant alternative tells them apart.
TEST(WebhooksArgsTest, EnableAndDisableShareTheRecord) {
  // The key comes before --worker-id here, the opposite order to the disable case above.
  auto read = [](const char* which) {
    return testing::workers_line().read_subcommand(
        &webhooks::webhooks_commands_from_matches,
        {"webhooks", "verification", which, "hook", "--worker-id", kLowerWorkerId});
  };
  auto enable = read("enable");
  auto disable = read("disable");
  ASSERT_TRUE(enable.ok());
  ASSERT_TRUE(disable.ok());
  const auto& on = std::get<VerificationCommand>(*enable);
  const auto& off = std::get<VerificationCommand>(*disable);
  ASSERT_TRUE(std::holds_alternative<verification::Enable>(on));
  ASSERT_TRUE(std::holds_alternative<verification::Disable>(off));
  // Comparing across the two alternatives compiles only because both wrap one record type.
  EXPECT_EQ(std::get<verification::Enable>(on).args, std::get<verification::Disable>(off).args);
}

// The list command rejects the option form of the worker ID and takes a positional one instead.
// Verification rejects a positional worker ID after the key. Text that is not a UUID gets the
// shared refusal hint.
TEST(WebhooksArgsTest, UsageErrors) {
  testing::workers_line().expect_usage_errors({
          {"list option form", {"webhooks", "list", "--worker-id", kLowerWorkerId}, cli::ErrorKind::UnknownArgument,
           "--worker-id"},
          {"list both modes", {"webhooks", "list", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
          {"positional worker id", {"webhooks", "verification", "enable", "hook", kLowerWorkerId},
           cli::ErrorKind::UnknownArgument, ""},
          {"both modes", {"webhooks", "verification", "enable", "--json", "--plain", "hook"},
           cli::ErrorKind::ArgumentConflict, ""},
          {"without key", {"webhooks", "verification", "disable"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
          {"bad worker id", {"webhooks", "verification", "disable", "hook", "--worker-id", "my-worker"},
           cli::ErrorKind::ValueValidation, testing::kWorkerIdRefusal},
          {"group alone", {"webhooks"}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, "verification"},
          {"verification alone", {"webhooks", "verification"}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand,
           "enable"},
      });
}

// The list command's section names BRIVEL_API_BASE_URL for non-login API requests, where enable
// and disable show the standard section with BRIVEL_BASE_URL.
TEST(WebhooksArgsTest, EpilogueRowsPerCommand) {
  const std::string list_rows =
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_BASE_URL         Base URL for non-login API requests (default varies by --env)\n"
      "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
      "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
      "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of "
      "the OS keychain\n"
      "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)";
  testing::workers_line().expect_long_help_epilogue({"webhooks", "list"}, list_rows);
  testing::workers_line().expect_long_help_epilogue({"webhooks", "verification", "enable"},
                                                    testing::kStandardEnvSection);
  testing::workers_line().expect_long_help_epilogue({"webhooks", "verification", "disable"},
                                                    testing::kStandardEnvSection);
}

// Only checks that a completer is attached to key, not what it offers.
TEST(WebhooksArgsTest, KeyCarriesTheCachedKeysCompleter) {
  const cli::Command root = testing::workers_root();
  for (const char* which : {"enable", "disable"}) {
    const cli::Arg* key = root.find({"workers", "webhooks", "verification", which})->find_arg("key");
    ASSERT_NE(key, nullptr);
    // The completer is tested through its bool conversion, so any non-empty callable passes.
    EXPECT_TRUE(static_cast<bool>(key->completer())) << which;
  }
}

}  // namespace
}  // namespace brv::commands::workers
