/*
 * Table-driven tests of argument parsing for the workers capabilities and oauth subcommand groups.
 * Each case feeds a word list through the shared workers command line. The result is either the
 * typed Args the matches convert to, or a cli error whose kind and text are compared. Other checks
 * require each subcommand's long help to end with the standard environment section. They also
 * require the plain-output flag help to use different wording for token and for start.
 */
#include <gtest/gtest.h>

#include "commands/workers/capabilities_args.h"
#include "commands/workers/oauth_args.h"
#include "unit/commands/workers/workers_args_test_util.h"

namespace brv::commands::workers {
namespace {

using testing::kLowerWorkerId;
using testing::kUpperWorkerId;

TEST(CapabilitiesArgsTest, ReadsList) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    capabilities::list::Args expected;
  };
  // The worker ID of list is positional and optional. Upper- and lower-case IDs are kept exactly
  // as typed, it may follow an option, and "ls" reads as list.
  const std::vector<Case> cases = {
      {"no id", {"capabilities", "list"}, {}},
      {"ls upper id kept", {"capabilities", "ls", kUpperWorkerId, "--plain"},
       {.worker_id = kUpperWorkerId, .output = {.plain = true}}},
      {"json", {"capabilities", "list", "--json", kLowerWorkerId}, {.worker_id = kLowerWorkerId, .output = {.json = true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // read_subcommand parses the words and passes the matches to the given converter. std::get
    // then requires the list alternative of the returned variant.
    auto result = testing::workers_line().read_subcommand(&capabilities::capabilities_commands_from_matches, c.words);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(std::get<capabilities::list::Args>(*result), c.expected);
  }
}

TEST(CapabilitiesArgsTest, UsageErrors) {
  // Each row gives a name, the words, the expected error kind and an expected text. A worker name
  // and a link containing an ID are both refused as values. --worker-id is not an option of list.
  // --json and --plain conflict. The bare group shows help that mentions list.
  testing::workers_line().expect_usage_errors({
          {"worker name", {"capabilities", "list", "my-worker"}, cli::ErrorKind::ValueValidation,
           "Invalid worker ID `my-worker`. " + testing::kWorkerIdRefusal},
          {"link", {"capabilities", "list", "https://www.brivel.com/" + kLowerWorkerId},
           cli::ErrorKind::ValueValidation, ""},
          {"option form", {"capabilities", "list", "--worker-id", kLowerWorkerId}, cli::ErrorKind::UnknownArgument,
           "--worker-id"},
          {"both modes", {"capabilities", "list", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
          {"group alone", {"capabilities"}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, "list"},
      });
  // The long help of list must end with the standard environment section, so changing that
  // section's text affects this check too.
  testing::workers_line().expect_long_help_epilogue({"capabilities", "list"}, testing::kStandardEnvSection);
}

TEST(OauthArgsTest, ReadsEachSubcommand) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    oauth::OauthCommand expected;
  };
  // For start the worker ID is an option and the key is positional, so the ID may come before or
  // after "gh". The option's value is kept in upper case.
  const std::vector<Case> cases = {
      {"show-redirect-url", {"oauth", "show-redirect-url"}, oauth::show_redirect_url::Args{}},
      {"start id after key", {"oauth", "start", "gh", "--worker-id", kUpperWorkerId},
       oauth::start::Args{.worker_id = kUpperWorkerId, .key = "gh"}},
      {"start id before key", {"oauth", "start", "--worker-id", kUpperWorkerId, "gh"},
       oauth::start::Args{.worker_id = kUpperWorkerId, .key = "gh"}},
      {"token plain", {"oauth", "token", "gh", "--plain"}, oauth::token::Args{.key = "gh", .output = {.plain = true}}},
      {"token json", {"oauth", "token", "--json", "gh"}, oauth::token::Args{.key = "gh", .output = {.json = true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = testing::workers_line().read_subcommand(&oauth::oauth_commands_from_matches, c.words);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, c.expected);
  }
}

TEST(OauthArgsTest, UsageErrors) {
  // start and token require <KEY>. A positional worker ID takes the key's slot, so "gh" becomes an
  // unknown argument. On token, --worker-id is checked like the positional ID. show-redirect-url
  // takes no positional.
  testing::workers_line().expect_usage_errors({
          {"start without key", {"oauth", "start"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
          {"token without key", {"oauth", "token", "--json"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
          {"positional worker id", {"oauth", "start", kLowerWorkerId, "gh"}, cli::ErrorKind::UnknownArgument,
           "'gh'"},
          {"token both modes", {"oauth", "token", "gh", "--plain", "--json"}, cli::ErrorKind::ArgumentConflict, ""},
          {"bad worker id", {"oauth", "token", "gh", "--worker-id", "my-worker"}, cli::ErrorKind::ValueValidation,
           testing::kWorkerIdRefusal},
          {"redirect url argument", {"oauth", "show-redirect-url", "x"}, cli::ErrorKind::UnknownArgument, "'x'"},
          {"group alone", {"oauth"}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, "show-redirect-url"},
      });
}

TEST(OauthArgsTest, HelpTexts) {
  // Every oauth subcommand's long help must end with the standard environment section.
  for (const char* sub : {"show-redirect-url", "start", "token"}) {
    SCOPED_TRACE(sub);
    testing::workers_line().expect_long_help_epilogue({"oauth", sub}, testing::kStandardEnvSection);
  }
  // The same plain flag is described differently per command: token prints only the token, while
  // start prints tab-separated values.
  const std::string token = testing::workers_line().stop_text({"oauth", "token", "-h"});
  EXPECT_NE(token.find("Output as plain text (just the token, for piping)"), std::string::npos) << token;
  const std::string start = testing::workers_line().stop_text({"oauth", "start", "-h"});
  EXPECT_NE(start.find("Output as tab-separated values with no headers"), std::string::npos) << start;
}

}  // namespace
}  // namespace brv::commands::workers
