/*
 * Parses the whole `brv workers` tree: every command's words become the expected WorkersCommand
 * alternative, and each misuse fails with its error kind and exit code 2. Hand-built Matches
 * exercise the readers' fallbacks when a subcommand is missing or unknown. The help tests check
 * the order of listed commands, which ones are hidden, where the environment section appears, and
 * whole texts against golden files. All reading and help goes through the shared workers_line, so
 * these tests see the tree exactly as workers_root builds it.
 */
#include "commands/workers/workers_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/help.h"
#include "support/golden.h"
#include "unit/commands/workers/workers_args_test_util.h"

namespace brv::commands::workers {
namespace {

// Short local names for the shared IDs and refusal hint; the run ID is its own UUID, so worker and
// run IDs are told apart.
const std::string kId = testing::kLowerWorkerId;
const std::string kUpperId = testing::kUpperWorkerId;
const std::string kRunId = "11112222-3333-4444-5555-666677778888";
const std::string kWorkerHint = testing::kWorkerIdRefusal;

// Reads words after `workers` into the full command variant.
cli::ParseResult<WorkersCommand> read(const std::vector<std::string>& words) {
  return testing::workers_line().read(&workers_commands_from_matches, words);
}

// Builds the pagination record the runs list cases expect; a null cursor means none was given.
shared::PaginationArgs page(std::uint64_t size, std::optional<std::string> cursor = std::nullopt) {
  return shared::PaginationArgs{size, std::move(cursor)};
}

// Aliases read as their main commands (rm, ls, ui, init). Positionals may sit before or after
// options, upper-case IDs are kept as typed, and defaults fill every unset field.
TEST(WorkersTreeTest, ReadsEveryCommand) {
  struct Case {
    std::vector<std::string> words;
    WorkersCommand expected;
  };
  const std::vector<Case> cases = {
      {{"availability"}, availability::Args{false, false}},
      {{"availability", "--json"}, availability::Args{true, false}},
      {{"create"}, create::Args{std::nullopt, false, false}},
      {{"create", "--name", "my first worker"}, create::Args{"my first worker", false, false}},
      {{"create", "--name=", "--plain"}, create::Args{"", false, true}},
      {{"delete"}, delete_::Args{std::nullopt, false, false, false}},
      {{"rm", kId, "--yes"}, delete_::Args{kId, true, false, false}},
      {{"delete", "--json", kUpperId}, delete_::Args{kUpperId, false, true, false}},
      {{"deploy"}, deploy::Args{std::nullopt, false, false, false, false, false}},
      {{"deploy", "--name", "w", "--local-build", "--no-git", "--yes", "--json"},
       deploy::Args{"w", true, true, true, true, false}},
      {{"deploy", "--name", "", "--plain"}, deploy::Args{"", false, false, false, false, true}},
      {{"download", "--dir", "out"}, download::Args{std::nullopt, "out", false, false}},
      {{"download", "--dir", "out", kUpperId}, download::Args{kUpperId, "out", false, false}},
      {{"download", kUpperId, "--dir", "out", "--json"}, download::Args{kUpperId, "out", true, false}},
      {{"env", "ls", "--plain"}, shared::EnvCommand(shared::env::list::Args{std::nullopt, false, true})},
      {{"exec", "sync"}, exec::Args{"sync", std::nullopt, false, false, std::nullopt, std::nullopt, false}},
      {{"exec", "k", "-d", "{\"a\": [1, 2]}", "-l"},
       exec::Args{"k", "{\"a\": [1, 2]}", false, true, std::nullopt, std::nullopt, false}},
      {{"exec", "--stream", "--worker-id", kUpperId, "--dotenv", "missing/.env.prod", "k", "--data", "not json"},
       exec::Args{"k", "not json", true, false, kUpperId, "missing/.env.prod", false}},
      {{"exec", "--no-dotenv", "k"}, exec::Args{"k", std::nullopt, false, false, std::nullopt, std::nullopt, true}},
      {{"get"}, get::Args{std::nullopt, false, false}},
      {{"get", kUpperId, "--plain"}, get::Args{kUpperId, false, true}},
      {{"get", "--json", kId}, get::Args{kId, true, false}},
      {{"rename", "New name"}, rename::Args{"New name", std::nullopt, false, false}},
      {{"rename", "--worker-id", kId, "n", "--json"}, rename::Args{"n", kId, true, false}},
      {{"rename", "n", "--worker-id", kUpperId}, rename::Args{"n", kUpperId, false, false}},
      {{"list"}, list::Args{false, false}},
      {{"ls", "--plain"}, list::Args{false, true}},
      {{"runs", "list"}, runs::RunsCommand(runs::list::Args{std::nullopt, page(100), false, false})},
      {{"runs", "ls", kUpperId, "--page-size", "100", "--cursor", "abc"},
       runs::RunsCommand(runs::list::Args{kUpperId, page(100, "abc"), false, false})},
      {{"runs", "list", "--page-size", "+7", "--json"},
       runs::RunsCommand(runs::list::Args{std::nullopt, page(7), true, false})},
      {{"runs", "list", "--page-size=1", "--plain", kId},
       runs::RunsCommand(runs::list::Args{kId, page(1), false, true})},
      {{"runs", "logs", kRunId}, runs::RunsCommand(runs::logs::Args{std::nullopt, kRunId, false, false})},
      {{"runs", "logs", "--worker-id", kUpperId, "AAAABBBB-3333-4444-5555-666677778888", "--plain"},
       runs::RunsCommand(runs::logs::Args{kUpperId, "AAAABBBB-3333-4444-5555-666677778888", false, true})},
      {{"usage"}, usage::Args{std::nullopt, false, false, false}},
      {{"usage", "--all", "--json"}, usage::Args{std::nullopt, true, true, false}},
      {{"usage", kUpperId, "--plain"}, usage::Args{kUpperId, false, false, true}},
      {{"tui"}, Tui{}},
      {{"ui"}, Tui{}},
      {{"customblocks", "quickstart", "kanban"},
       custom_block::CustomBlocksCommand(custom_block::quickstart::Args{"kanban", std::nullopt, std::nullopt, false,
                                                                        false})},
      {{"customblocks", "dev", "--", "-x"},
       custom_block::CustomBlocksCommand(custom_block::dev::Args{std::nullopt, std::nullopt, false, {"-x"}})},
      {{"customblocks", "make", "--key", "k"},
       custom_block::CustomBlocksCommand(
           custom_block::make::Args{std::nullopt, "k", std::nullopt, std::nullopt, false, false})},
      {{"customblocks", "sample", kId, "--schema-only"},
       custom_block::CustomBlocksCommand(custom_block::sample::Args{
           kId, 10, true, false, {}, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt})},
      {{"capabilities", "ls", kUpperId},
       capabilities::CapabilitiesCommand(capabilities::list::Args{kUpperId, false, false})},
      {{"databases", "detach", "tasks"},
       databases::DatabasesCommand(
           databases::detach::Args{"tasks", std::nullopt, std::nullopt, false, false, false})},
      {{"new"}, new_::Args{}},
      {{"init", "dir", "--git"}, new_::Args{"dir", false, true, false, false, false, std::nullopt, false}},
      {{"oauth", "show-redirect-url"}, oauth::OauthCommand(oauth::show_redirect_url::Args{})},
      {{"oauth", "token", "k", "--plain"}, oauth::OauthCommand(oauth::token::Args{std::nullopt, "k", false, true})},
      {{"sync", "trigger", "k", "--preview", "-c", "{}"},
       sync::SyncCommand(sync::trigger::Args{"k", std::nullopt, true, "{}", false, std::nullopt, false, false, false})},
      {{"sync", "state", "reset", "k"},
       sync::SyncCommand(sync::state::StateCommand(sync::state::reset::Args{std::nullopt, "k"}))},
      {{"sync", "dry-run", "k"}, sync::SyncCommand(sync::DryRunArgs{"k", std::nullopt, std::nullopt})},
      {{"sync", "force-run", "k"}, sync::SyncCommand(sync::ForceRunArgs{std::nullopt, "k"})},
      {{"webhooks", "ls", "name"}, webhooks::WebhooksCommand(webhooks::list::Args{"name", false, false})},
      {{"webhooks", "verification", "disable", "k"},
       webhooks::WebhooksCommand(webhooks::VerificationCommand(
           webhooks::verification::Disable{{"k", std::nullopt, false, false}}))},
  };
  // The trace joins the words, so a failing case shows the command line that caused it.
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& w : c.words) trace += w + " ";
    SCOPED_TRACE(trace);
    auto result = read(c.words);
    ASSERT_TRUE(result.ok()) << result.error().text();
    // Comparing the variant index first reports a wrong command type apart from wrong field
    // values.
    EXPECT_EQ(result->index(), c.expected.index());
    EXPECT_TRUE(*result == c.expected);
  }
}

// Every case must fail; the message is compared only where given, and the kind and exit code are
// always checked.
TEST(WorkersTreeTest, UsageErrors) {
  using K = cli::ErrorKind;
  struct Case {
    std::vector<std::string> words;
    K kind;
    std::string message;  // empty: not checked
  };
  // A hyphen-free form is refused wherever a worker ID is read.
  const std::string compact = "0a1b2c3d000040008000000000000abcd";
  const std::vector<Case> cases = {
      // Groups without a subcommand print their help as a usage error.
      {{}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"runs"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"env"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"customblocks"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"capabilities"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"databases"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"oauth"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"sync"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"sync", "state"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"webhooks"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"webhooks", "verification"}, K::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"runs", "--json"}, K::UnknownArgument, ""},
      {{"frobnicate"}, K::InvalidSubcommand, ""},
      // The worker-ID check, positional and option forms.
      {{"get", "not-a-uuid"}, K::ValueValidation,
       "invalid value 'not-a-uuid' for '[WORKER_ID]': Invalid worker ID `not-a-uuid`. " + kWorkerHint},
      {{"get", compact}, K::ValueValidation, ""},
      {{"get", " " + kId}, K::ValueValidation, ""},
      {{"delete", "https://www.brivel.com/workers/" + kId}, K::ValueValidation, ""},
      {{"usage", "my-worker"}, K::ValueValidation, ""},
      {{"download", "my worker", "--dir", "out"}, K::ValueValidation, ""},
      {{"runs", "list", compact}, K::ValueValidation, ""},
      {{"rename", "n", "--worker-id", "my-worker"}, K::ValueValidation,
       "invalid value 'my-worker' for '--worker-id <WORKER_ID>': Invalid worker ID `my-worker`. " + kWorkerHint},
      {{"exec", "k", "--worker-id", compact}, K::ValueValidation, ""},
      {{"runs", "logs", "--worker-id", "x", kRunId}, K::ValueValidation, ""},
      {{"runs", "logs", "run-1"}, K::ValueValidation,
       "invalid value 'run-1' for '<RUN_ID>': Invalid run ID `run-1`. Expected a UUID. Hint: Run `brv workers runs "
       "list <worker-id>` to look up the correct run ID."},
      // Output modes exclude each other everywhere.
      {{"list", "--json", "--plain"}, K::ArgumentConflict, "the argument '--json' cannot be used with '--plain'"},
      {{"availability", "--plain", "--json"}, K::ArgumentConflict,
       "the argument '--plain' cannot be used with '--json'"},
      {{"get", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"create", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"rename", "n", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"delete", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"deploy", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"usage", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"download", "--dir", "o", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"runs", "list", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"runs", "logs", kRunId, "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"capabilities", "list", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"webhooks", "list", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"oauth", "start", "k", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"databases", "list", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"sync", "status", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"customblocks", "make", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"customblocks", "quickstart", "t", "--json", "--plain"}, K::ArgumentConflict, ""},
      // Other relations.
      {{"usage", kId, "--all"}, K::ArgumentConflict, ""},
      {{"usage", "--all", kId}, K::ArgumentConflict, ""},
      {{"exec", "k", "--dotenv", ".env", "--no-dotenv"}, K::ArgumentConflict, ""},
      {{"new", "--git", "--no-git"}, K::ArgumentConflict, ""},
      {{"databases", "detach", "k", "--data-source", kId}, K::ArgumentConflict, ""},
      {{"databases", "detach"}, K::MissingRequiredArgument, ""},
      {{"sync", "trigger", "k", "--local"}, K::MissingRequiredArgument, ""},
      {{"sync", "trigger", "k", "--preview", "--no-dotenv"}, K::MissingRequiredArgument, ""},
      {{"customblocks", "sample", kId, "--schema-only", "--row-only"}, K::ArgumentConflict, ""},
      {{"customblocks", "dev", "--port", "0"}, K::ValueValidation, ""},
      {{"customblocks", "dev", "dir", "extra"}, K::UnknownArgument, ""},
      // Missing and unexpected arguments.
      {{"delete", "-y"}, K::UnknownArgument, ""},
      {{"deploy", "-y"}, K::UnknownArgument, ""},
      {{"create", "name"}, K::UnknownArgument, ""},
      {{"create", "--name"}, K::MissingValue, ""},
      {{"deploy", "--name"}, K::MissingValue, ""},
      {{"rename"}, K::MissingRequiredArgument, ""},
      {{"rename", "--worker-id", kId}, K::MissingRequiredArgument, ""},
      {{"rename", "n", kId}, K::UnknownArgument, ""},
      {{"exec"}, K::MissingRequiredArgument, ""},
      {{"exec", "a", "b"}, K::UnknownArgument, ""},
      {{"download", kId}, K::MissingRequiredArgument, ""},
      {{"download", kId, "out"}, K::UnknownArgument, ""},
      {{"runs", "list", "--worker-id", kId}, K::UnknownArgument, ""},
      {{"runs", "logs"}, K::MissingRequiredArgument, ""},
      {{"runs", "logs", "--worker-id", kId}, K::MissingRequiredArgument, ""},
      {{"runs", "logs", kId, kRunId}, K::UnknownArgument, ""},
      {{"tui", "extra"}, K::UnknownArgument, ""},
      {{"tui", "--json"}, K::UnknownArgument, ""},
      // Page size.
      {{"runs", "list", "--page-size", "101"}, K::ValueValidation,
       "invalid value '101' for '--page-size <PAGE_SIZE>': page size must be between 1 and 100"},
      {{"runs", "list", "--page-size", "0"}, K::ValueValidation, ""},
      {{"runs", "list", "--page-size=-1"}, K::ValueValidation,
       "invalid value '-1' for '--page-size <PAGE_SIZE>': page size must be a positive integer"},
      {{"runs", "list", "--page-size=abc"}, K::ValueValidation, ""},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& w : c.words) trace += w + " ";
    SCOPED_TRACE(trace);
    auto result = read(c.words);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), c.kind) << result.error().text();
    // Every usage error exits with 2, whatever its kind.
    EXPECT_EQ(result.error().exit_code(), 2);
    if (!c.message.empty()) {
      EXPECT_EQ(result.error().message(), c.message);
    }
  }
}

TEST(WorkersTreeTest, ReaderFallbacks) {
  // Empty Matches stand in for a line with no subcommand, so each reader must fall back to its own
  // error.
  cli::Matches none;
  auto missing = workers_commands_from_matches(none);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "a subcommand is required but one was not provided");
  EXPECT_EQ(runs::runs_commands_from_matches(none).error().message(),
            "a subcommand is required but one was not provided");

  cli::Matches unknown;
  // An unknown name that the parser itself would reject still gets a readable error from the
  // reader.
  unknown.set_subcommand("bogus", cli::Matches());
  EXPECT_EQ(workers_commands_from_matches(unknown).error().message(), "the subcommand 'bogus' wasn't recognized");
  cli::Matches unknown_run;
  unknown_run.set_subcommand("bogus", cli::Matches());
  EXPECT_EQ(runs::runs_commands_from_matches(unknown_run).error().message(),
            "the subcommand 'bogus' wasn't recognized");

  // A record reader's own fallback is passed on unchanged.
  cli::Matches rename_line;
  cli::Matches rename_args;
  // Defining the IDs without values leaves name unset, so the rename reader's own missing-argument
  // error must come back unchanged.
  for (const char* id : {"name", "worker_id", "json", "plain"}) rename_args.define(id);
  rename_line.set_subcommand("rename", std::move(rename_args));
  EXPECT_EQ(workers_commands_from_matches(rename_line).error().message(),
            "the following required argument was not provided: name");
}

// Renders help for the command at path below `workers`, in short or long form.
std::string help(const std::vector<std::string>& path, cli::HelpMode mode) {
  return testing::workers_line().help_at(path, mode);
}

// Long help ends with the section followed by a newline, so ends_with needs that newline too.
const std::string kStandardEnv = testing::kStandardEnvSection + "\n";

TEST(WorkersTreeTest, HelpListsCommandsInOrderWithoutHiddenOnes) {
  std::string text = help({}, cli::HelpMode::Short);
  // The order is the tree's own, not alphabetical: new follows download and tui sits just before
  // help.
  EXPECT_EQ(testing::help_section(text, "Commands"),
            (std::vector<std::string>{"availability", "capabilities", "create", "databases", "delete", "deploy",
                                      "download", "new", "env", "exec", "get", "oauth", "rename", "list", "runs",
                                      "sync", "usage", "webhooks", "tui", "help"}));
  // The customblocks, init and ui commands are hidden from the listing but still read.
  EXPECT_EQ(text.find("customblocks"), std::string::npos);
  // Listed commands keep their aliases in the description column.
  EXPECT_NE(text.find("delete        Delete a worker [aliases: rm]"), std::string::npos) << text;
  EXPECT_EQ(text.find("init"), std::string::npos);
  // The leading space stops " ui" matching inside a longer word in the text.
  EXPECT_EQ(text.find(" ui"), std::string::npos);
  EXPECT_EQ(testing::help_section(help({"runs"}, cli::HelpMode::Short), "Commands"),
            (std::vector<std::string>{"list", "logs", "help"}));
}

TEST(WorkersTreeTest, EnvironmentSectionOnlyInLongHelp) {
  // Each of these commands shows the section in long help only.
  for (auto path : std::vector<std::vector<std::string>>{{"availability"},
                                                          {"list"},
                                                          {"get"},
                                                          {"rename"},
                                                          {"delete"},
                                                          {"usage"},
                                                          {"download"},
                                                          {"runs", "list"},
                                                          {"runs", "logs"}}) {
    SCOPED_TRACE(path.back());
    EXPECT_TRUE(testing::ends_with(help(path, cli::HelpMode::Long), kStandardEnv));
    EXPECT_EQ(help(path, cli::HelpMode::Short).find("Environment Variables"), std::string::npos);
  }
  // These never show it, not even in long help: the runs group and the root list no variables at
  // all.
  for (auto path : std::vector<std::vector<std::string>>{{"create"}, {"deploy"}, {"exec"}, {"tui"}, {"runs"}, {}}) {
    EXPECT_EQ(help(path, cli::HelpMode::Long).find("Environment Variables"), std::string::npos);
  }
}

// Whole help texts, byte for byte, kept in tests/golden/workers/help/.
TEST(WorkersTreeTest, HelpGoldens) {
  struct Case {
    std::vector<std::string> path;
    cli::HelpMode mode;
    std::string golden;
  };
  // Each case pairs a path and a help mode with its golden file name; availability is kept in both
  // modes.
  for (const Case& c : {Case{{"get"}, cli::HelpMode::Long, "get.long"},
                        Case{{"availability"}, cli::HelpMode::Short, "availability.short"},
                        Case{{"availability"}, cli::HelpMode::Long, "availability.long"},
                        Case{{"exec"}, cli::HelpMode::Long, "exec.long"},
                        Case{{"download"}, cli::HelpMode::Short, "download.short"},
                        Case{{"runs", "list"}, cli::HelpMode::Short, "runs_list.short"}}) {
    // The whole help text must match the golden file byte for byte.
    test::expect_matches_golden("golden/workers/help/" + c.golden + ".golden", help(c.path, c.mode), c.golden);
  }
}

}  // namespace
}  // namespace brv::commands::workers
