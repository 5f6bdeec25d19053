// The apps command line read into its records: every command, the
// relations between arguments, the value checks and the help texts.
#include "commands/apps/apps_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/help.h"
#include "support/command_line.h"

namespace brv::commands::apps {
namespace {

using testing::ReadCase;
using testing::UsageCase;
using Kind = cli::ErrorKind;
using std::chrono::seconds;
namespace runs = workflows::runs;

// The canonical hyphenated lower-case form; read cases show that run IDs and worker IDs keep
// exactly what was typed.
const std::string kId = "0a1b2c3d-0000-4000-8000-00000000abcd";
// The same ID upper-cased. It is accepted wherever it is tried; --attempt lower-cases it to kId,
// while the other ID arguments keep its case.
const std::string kUpperId = "0A1B2C3D-0000-4000-8000-00000000ABCD";
// The nil UUID passes the same checks as other well-formed IDs in link, setup and runs get.
const std::string kNilId = "00000000-0000-0000-0000-000000000000";
// The same hex digits without hyphens. Every ID check tried here rejects it, so the hyphenated
// form is required.
const std::string kCompactId = "0a1b2c3d00004000800000000000abcd";
// One character too long. link rejects it, so trailing characters after a valid ID are not
// ignored.
const std::string kLongId = kId + "0";
// An install link that ends in the compact ID. link rejects it with the app hint instead of
// pulling the ID out of the link.
const std::string kAppLink = "https://www.brivel.com/apps/" + kCompactId;

// Each hint is the tail of an ID validation message, after "Invalid <kind> ID `<value>`. ". Most
// usage cases match only this tail, so rewording a hint affects many cases.
const std::string kWorkerHint =
    "Expected a UUID. Hint: Pass the worker ID, not the worker name. Run `brv workers list` to look up the correct ID.";
// The run hint serves the positional run ID of get and logs; the attempt hint is used only for
// --attempt.
const std::string kRunHint =
    "Expected a UUID. Hint: Run `brv apps workflows runs list` to look up the correct run ID.";
const std::string kAttemptHint =
    "Expected a UUID. Hint: Copy the attempt run ID from `brv apps workflows runs get` or `runs logs` output.";
const std::string kAppHint =
    "Expected a UUID. Hint: Copy the app ID from the app's `app.json`, or from its install link.";
const std::string kWorkspaceHint = "Expected a UUID. Hint: Copy the workspace ID from your Brivel workspace settings.";

// `brv` > `apps` with the whole apps tree, as the root builds it.
cli::Command apps_root() {
  // The apps command gets its about text, subcommand_required and arg_required_else_help here,
  // before apps_commands_augment adds the tree below it. That is why a bare `apps` fails with
  // DisplayHelpOnMissingArgumentOrSubcommand, as the first usage case shows.
  return cli::Command("brv").subcommand(apps_commands_augment(
      cli::Command("apps").about("Manage apps (experimental)").subcommand_required().arg_required_else_help()));
}

const testing::CommandLine& apps_line() {
  // Built once and shared: expect_reads, expect_usage_errors and help_at all run through it, with
  // {"apps"} put before each test's words.
  static const testing::CommandLine line(apps_root(), {"apps"});
  return line;
}

// OutputFlags is brace-initialised by position, json first and then plain, so reordering its
// fields would swap these two helpers.
output::OutputFlags json() { return {true, false}; }
output::OutputFlags plain() { return {false, true}; }
// The default of 100 matches a list read with no --page-size: the case with --page-size 100 equals
// runs::list::Args{.status} with the default pagination.
shared::PaginationArgs page(std::uint64_t size = 100, std::optional<std::string> cursor = std::nullopt) {
  return {size, std::move(cursor)};
}

// Wraps a workflows command in an AppsCommand so that read cases compare whole records.
AppsCommand flows(workflows::WorkflowsCommand command) { return AppsCommand(std::move(command)); }
// Run commands nest two levels deep: a RunsCommand inside a WorkflowsCommand inside an
// AppsCommand.
AppsCommand workflow_runs(runs::RunsCommand command) {
  return AppsCommand(workflows::WorkflowsCommand(std::move(command)));
}

// Each case pairs the words after `apps` with the record they must read to. init is a hidden alias
// of new. An empty directory, name or cursor stays an empty string rather than being absent.
// --template=t reads the same as --template t, and ls is an alias of list.
TEST(AppsTreeTest, ReadsEveryCommand) {
  // --timeout reads a positive count with an optional s, m or h suffix into seconds: 10m gives
  // 600, +90s gives 90 and a bare 5 gives 5. 720h gives 720 × 3600 = 2592000, the largest value
  // accepted. --page-size accepts a leading + or 0, so +5 and 05 both read as 5.
  const std::vector<ReadCase<AppsCommand>> cases = {
      // new, also as its hidden alias
      {{"new"}, new_::Args{}},
      {{"new", "x"}, new_::Args{.directory = "x", .project = {}}},
      {{"init", "x"}, new_::Args{.directory = "x", .project = {}}},
      {{"new", ""}, new_::Args{.directory = "", .project = {}}},
      {{"new", "dir", "--force", "--git", "--install", "--pnpm", "--template", "apps-default"},
       new_::Args{.directory = "dir", .project = {.force = true, .git = true, .install = true}, .pnpm = true,
                  .template_ = "apps-default"}},
      {{"new", "--no-git", "--no-install", "--template=t"},
       new_::Args{.project = {.no_git = true, .no_install = true}, .template_ = "t"}},
      {{"new", "--pnpm"}, new_::Args{.project = {}, .pnpm = true}},
      // link: IDs as typed, the nil UUID included
      {{"link", kUpperId}, link::Args{kUpperId, std::nullopt}},
      {{"link", kNilId}, link::Args{kNilId, std::nullopt}},
      {{"link", "--workspace-id", kUpperId, kId}, link::Args{kId, kUpperId}},
      // deploy
      {{"deploy"}, deploy::Args{}},
      {{"deploy", "--name", "", "--description", "d", "--no-git", "--json"},
       deploy::Args{"", "d", true, json()}},
      {{"deploy", "--name", "My app", "--plain"}, deploy::Args{"My app", std::nullopt, false, plain()}},
      // setup
      {{"setup"}, setup::Args{}},
      {{"setup", "--worker-id", kUpperId, "--plain"}, setup::Args{kUpperId, plain()}},
      {{"setup", "--worker-id", kNilId, "--json"}, setup::Args{kNilId, json()}},
      // env: the shared records
      {{"env", "list"}, AppsCommand(shared::EnvCommand(shared::env::list::Args{}))},
      {{"env", "set", "A=1", "--worker-id", kId},
       AppsCommand(shared::EnvCommand(shared::env::set::Args{kId, {"A=1"}}))},
      {{"env", "pull", "--no-file"},
       AppsCommand(shared::EnvCommand(shared::env::pull::Args{.no_file = true}))},
      // workflows
      {{"workflows", "list"}, flows(workflows::list::Args{})},
      {{"workflows", "ls", "--worker-id", kUpperId, "--json"}, flows(workflows::list::Args{kUpperId, json()})},
      {{"workflows", "get", "daily"}, flows(workflows::get::Args{"daily", std::nullopt, {}})},
      {{"workflows", "get", "daily", "--worker-id", kId, "--plain"},
       flows(workflows::get::Args{"daily", kId, plain()})},
      {{"workflows", "pause", "daily"}, flows(workflows::Pause{{"daily", std::nullopt, {}}})},
      {{"workflows", "pause", "daily", "--json"}, flows(workflows::Pause{{"daily", std::nullopt, json()}})},
      {{"workflows", "resume", "daily", "--worker-id", kUpperId},
       flows(workflows::Resume{{"daily", kUpperId, {}}})},
      {{"workflows", "trigger", "k"}, flows(workflows::trigger::Args{.workflow_key = "k"})},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "10m"},
       flows(workflows::trigger::Args{.workflow_key = "k", .wait = true, .timeout = seconds(600)})},
      {{"workflows", "trigger", "k", "--timeout", "+90s", "--wait"},
       flows(workflows::trigger::Args{.workflow_key = "k", .wait = true, .timeout = seconds(90)})},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "5"},
       flows(workflows::trigger::Args{.workflow_key = "k", .wait = true, .timeout = seconds(5)})},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "720h"},
       flows(workflows::trigger::Args{.workflow_key = "k", .wait = true, .timeout = seconds(2592000)})},
      {{"workflows", "trigger", "k", "-d", "{\"a\":1}", "--worker-id", kId, "--plain"},
       flows(workflows::trigger::Args{.workflow_key = "k", .data = "{\"a\":1}", .worker_id = kId, .output = plain()})},
      {{"workflows", "trigger", "k", "--data", "not json", "--json"},
       flows(workflows::trigger::Args{.workflow_key = "k", .data = "not json", .output = json()})},
      // workflows runs
      {{"workflows", "runs", "list"}, workflow_runs(runs::list::Args{})},
      {{"workflows", "runs", "ls", "daily", "--status", "cancelled", "--page-size", "+5", "--cursor", "c1",
        "--plain"},
       workflow_runs(runs::list::Args{"daily", runs::WorkflowRunStatus::Cancelled, std::nullopt, page(5, "c1"),
                                      plain()})},
      {{"workflows", "runs", "list", "--status", "running", "--page-size", "1", "--worker-id", kUpperId},
       workflow_runs(runs::list::Args{std::nullopt, runs::WorkflowRunStatus::Running, kUpperId, page(1), {}})},
      {{"workflows", "runs", "list", "--status", "waiting", "--page-size", "100"},
       workflow_runs(runs::list::Args{.status = runs::WorkflowRunStatus::Waiting})},
      {{"workflows", "runs", "list", "--status", "success", "--page-size", "05"},
       workflow_runs(runs::list::Args{.status = runs::WorkflowRunStatus::Success, .pagination = page(5)})},
      {{"workflows", "runs", "list", "--status", "error", "--json"},
       workflow_runs(runs::list::Args{.status = runs::WorkflowRunStatus::Error, .output = json()})},
      // The run ID keeps its case; the attempt run ID is lower-cased.
      {{"workflows", "runs", "get", kUpperId, "--attempt", kUpperId},
       workflow_runs(runs::get::Args{kUpperId, std::nullopt, kId, {}})},
      {{"workflows", "runs", "get", kNilId, "--worker-id", kUpperId, "--json"},
       workflow_runs(runs::get::Args{kNilId, kUpperId, std::nullopt, json()})},
      {{"workflows", "runs", "logs", kId, "-f", "--plain"},
       workflow_runs(runs::logs::Args{kId, std::nullopt, true, std::nullopt, plain()})},
      {{"workflows", "runs", "logs", kId, "--follow", "--worker-id", kId},
       workflow_runs(runs::logs::Args{kId, kId, true, std::nullopt, {}})},
      {{"workflows", "runs", "logs", kUpperId, "--attempt", kUpperId, "--json"},
       workflow_runs(runs::logs::Args{kUpperId, std::nullopt, false, kId, json()})},
      {{"workflows", "runs", "attempts", kId, "--worker-id", kId, "--page-size", "100", "--cursor", ""},
       workflow_runs(runs::attempts::Args{kId, kId, page(100, ""), {}})},
      {{"workflows", "runs", "attempts", kUpperId, "--plain"},
       workflow_runs(runs::attempts::Args{kUpperId, std::nullopt, page(), plain()})},
      {{"workflows", "runs", "cancel", kId}, workflow_runs(runs::cancel::Args{kId, std::nullopt, false, {}})},
      {{"workflows", "runs", "cancel", kId, "--yes", "--json"},
       workflow_runs(runs::cancel::Args{kId, std::nullopt, true, json()})},
  };
  // apps_commands_from_matches is the reader under test; expect_reads parses each case through
  // apps_line and compares the result with the expected record.
  apps_line().expect_reads(&apps_commands_from_matches, cases);
}

// Conflict messages name the argument typed first, so both orders are listed. An empty --template
// value counts as missing. --timeout without --wait fails as a missing required argument whose
// message lists --wait.
TEST(AppsTreeTest, UsageErrors) {
  // Each case gives words, the expected error kind and, when present, text the message must
  // contain. 2592001 is one second past 720h. Only lower-case s, m or h suffixes are accepted.
  // Status values are case-sensitive and spelled cancelled. 18446744073709551615, the largest
  // unsigned 64-bit value, parses and then fails the 1 to 100 range. One more overflows and fails
  // as not a positive integer, as does 2.5.
  const std::vector<UsageCase> cases = {
      // Groups without a subcommand print their help as a usage error.
      {{}, Kind::DisplayHelpOnMissingArgumentOrSubcommand},
      {{"env"}, Kind::DisplayHelpOnMissingArgumentOrSubcommand},
      {{"workflows"}, Kind::DisplayHelpOnMissingArgumentOrSubcommand},
      {{"workflows", "runs"}, Kind::DisplayHelpOnMissingArgumentOrSubcommand},
      {{"frobnicate"}, Kind::InvalidSubcommand},
      {{"workflows", "start"}, Kind::InvalidSubcommand},
      {{"workflows", "runs", "delete"}, Kind::InvalidSubcommand},
      // new
      {{"new", "--git", "--no-git"}, Kind::ArgumentConflict, "the argument '--git' cannot be used with '--no-git'"},
      {{"new", "--no-git", "--git"}, Kind::ArgumentConflict, "the argument '--no-git' cannot be used with '--git'"},
      {{"new", "--install", "--no-install"}, Kind::ArgumentConflict},
      {{"new", "--no-install", "--install"}, Kind::ArgumentConflict},
      {{"new", "--pnpm", "--no-install"}, Kind::ArgumentConflict,
       "the argument '--pnpm' cannot be used with '--no-install'"},
      {{"new", "--no-install", "--pnpm"}, Kind::ArgumentConflict,
       "the argument '--no-install' cannot be used with '--pnpm'"},
      {{"new", "--template", ""}, Kind::MissingValue,
       "a value is required for '--template <TEMPLATE>' but none was supplied"},
      {{"new", "--template="}, Kind::MissingValue},
      {{"new", "--template"}, Kind::MissingValue},
      {{"new", "a", "b"}, Kind::UnknownArgument},
      // link
      {{"link"}, Kind::MissingRequiredArgument, "<APP_ID>"},
      {{"link", "abc"}, Kind::ValueValidation, "invalid value 'abc' for '<APP_ID>': Invalid app ID `abc`. " + kAppHint},
      {{"link", kCompactId}, Kind::ValueValidation, kAppHint},
      {{"link", kAppLink}, Kind::ValueValidation, kAppHint},
      {{"link", kLongId}, Kind::ValueValidation, kAppHint},
      {{"link", kId, "--workspace-id", "My workspace"}, Kind::ValueValidation,
       "invalid value 'My workspace' for '--workspace-id <WORKSPACE_ID>': Invalid workspace ID `My workspace`. " +
           kWorkspaceHint},
      // deploy, setup
      {{"deploy", "--json", "--plain"}, Kind::ArgumentConflict},
      {{"deploy", "--name"}, Kind::MissingValue},
      {{"setup", "--json", "--plain"}, Kind::ArgumentConflict},
      {{"setup", "--worker-id", "my-worker"}, Kind::ValueValidation,
       "invalid value 'my-worker' for '--worker-id <WORKER_ID>': Invalid worker ID `my-worker`. " + kWorkerHint},
      {{"setup", kId}, Kind::UnknownArgument},
      // workflows
      {{"workflows", "get"}, Kind::MissingRequiredArgument, "<WORKFLOW_KEY>"},
      {{"workflows", "pause"}, Kind::MissingRequiredArgument, "<WORKFLOW_KEY>"},
      {{"workflows", "resume"}, Kind::MissingRequiredArgument, "<WORKFLOW_KEY>"},
      {{"workflows", "trigger"}, Kind::MissingRequiredArgument, "<WORKFLOW_KEY>"},
      {{"workflows", "list", "k"}, Kind::UnknownArgument},
      {{"workflows", "list", "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "get", "k", "--plain", "--json"}, Kind::ArgumentConflict},
      {{"workflows", "pause", "k", "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "resume", "k", "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "trigger", "k", "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "get", "k", "--worker-id", kCompactId}, Kind::ValueValidation, kWorkerHint},
      {{"workflows", "trigger", "k", "--worker-id", "w"}, Kind::ValueValidation, kWorkerHint},
      {{"workflows", "trigger", "k", "--timeout", "5"}, Kind::MissingRequiredArgument, "  --wait\n"},
      {{"workflows", "trigger", "k", "--timeout", "10m"}, Kind::MissingRequiredArgument, "  --wait\n"},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "721h"}, Kind::ValueValidation,
       "invalid value '721h' for '--timeout <TIMEOUT>': duration '721h' is too long; the maximum is 720h"},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "2592001"}, Kind::ValueValidation,
       "duration '2592001' is too long; the maximum is 720h"},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "0"}, Kind::ValueValidation,
       "invalid duration '0'; use a positive number with an optional s, m, or h suffix"},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "1d"}, Kind::ValueValidation, "invalid duration '1d'"},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "h"}, Kind::ValueValidation, "invalid duration 'h'"},
      {{"workflows", "trigger", "k", "--wait", "--timeout", "10M"}, Kind::ValueValidation, "invalid duration"},
      {{"workflows", "trigger", "k", "-d"}, Kind::MissingValue},
      // workflows runs
      {{"workflows", "runs", "list", "--status", "Cancelled"}, Kind::InvalidValue,
       "[possible values: running, waiting, success, error, cancelled]"},
      {{"workflows", "runs", "list", "--status", "canceled"}, Kind::InvalidValue,
       "[possible values: running, waiting, success, error, cancelled]"},
      {{"workflows", "runs", "list", "--status", "RUNNING"}, Kind::InvalidValue},
      {{"workflows", "runs", "list", "--page-size", "101"}, Kind::ValueValidation,
       "invalid value '101' for '--page-size <PAGE_SIZE>': page size must be between 1 and 100"},
      {{"workflows", "runs", "list", "--page-size", "0"}, Kind::ValueValidation,
       "page size must be between 1 and 100"},
      {{"workflows", "runs", "list", "--page-size", "18446744073709551615"}, Kind::ValueValidation,
       "page size must be between 1 and 100"},
      {{"workflows", "runs", "list", "--page-size", "18446744073709551616"}, Kind::ValueValidation,
       "invalid value '18446744073709551616' for '--page-size <PAGE_SIZE>': page size must be a positive integer"},
      {{"workflows", "runs", "attempts", kId, "--page-size", "2.5"}, Kind::ValueValidation,
       "page size must be a positive integer"},
      {{"workflows", "runs", "list", "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "runs", "get"}, Kind::MissingRequiredArgument, "<RUN_ID>"},
      {{"workflows", "runs", "get", kCompactId}, Kind::ValueValidation,
       "invalid value '" + kCompactId + "' for '<RUN_ID>': Invalid workflow run ID `" + kCompactId + "`. " + kRunHint},
      {{"workflows", "runs", "logs", "https://www.brivel.com/runs/" + kCompactId}, Kind::ValueValidation, kRunHint},
      {{"workflows", "runs", "get", kId, "--attempt", "latest"}, Kind::ValueValidation,
       "invalid value 'latest' for '--attempt <ATTEMPT_RUN_ID>': Invalid attempt run ID `latest`. " + kAttemptHint},
      {{"workflows", "runs", "cancel", kId, "--worker-id", "w"}, Kind::ValueValidation, kWorkerHint},
      {{"workflows", "runs", "get", kId, "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "runs", "logs", kId, "--plain", "--json"}, Kind::ArgumentConflict},
      {{"workflows", "runs", "attempts", kId, "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "runs", "cancel", kId, "--json", "--plain"}, Kind::ArgumentConflict},
      {{"workflows", "runs", "logs", kId, "-f", "--json"}, Kind::ArgumentConflict,
       "the argument '--follow' cannot be used with '--json'"},
      {{"workflows", "runs", "logs", kId, "--json", "--follow"}, Kind::ArgumentConflict},
      {{"workflows", "runs", "logs", kId, "--follow", "--attempt", kId}, Kind::ArgumentConflict,
       "the argument '--follow' cannot be used with '--attempt <ATTEMPT_RUN_ID>'"},
      {{"workflows", "runs", "attempts", kId, "--attempt", kId}, Kind::UnknownArgument},
      {{"workflows", "runs", "attempts", kId, "--status", "running"}, Kind::UnknownArgument},
      {{"workflows", "runs", "get", kId, "-f"}, Kind::UnknownArgument},
      {{"workflows", "runs", "cancel", kId, "-y"}, Kind::UnknownArgument},
  };
  apps_line().expect_usage_errors(cases);
}

// Renders the help of the command at path below apps; the default short mode is what -h prints.
std::string help(const testing::Words& path, cli::HelpMode mode = cli::HelpMode::Short) {
  return apps_line().help_at(path, mode);
}

TEST(AppsTreeTest, GroupListings) {
  // Subcommands are listed in the order they were added, with help last. init, the hidden alias of
  // new, appears nowhere in this help, as the next line checks.
  EXPECT_EQ(testing::help_section(help({}), "Commands"),
            (testing::Words{"new", "link", "deploy", "setup", "env", "workflows", "help"}));
  EXPECT_EQ(help({}).find("init"), std::string::npos);
  EXPECT_EQ(testing::help_section(help({"workflows"}), "Commands"),
            (testing::Words{"list", "get", "pause", "resume", "trigger", "runs", "help"}));
  // Names are padded to the widest sibling plus two spaces: trigger has seven letters, so list is
  // followed by five spaces. Visible aliases come after the description.
  EXPECT_NE(help({"workflows"}).find("  list     List deployed workflows [aliases: ls]\n"), std::string::npos);
  // The pause description uses a typographic apostrophe (U+2019) while get uses a plain one; each
  // is matched exactly.
  EXPECT_NE(help({"workflows"}).find("Pause a workflow\u2019s triggers, including manual triggers\n"),
            std::string::npos);
  EXPECT_NE(help({"workflows"}).find("Show a workflow's triggers and manual input\n"), std::string::npos);
  EXPECT_EQ(testing::help_section(help({"workflows", "runs"}), "Commands"),
            (testing::Words{"list", "get", "logs", "attempts", "cancel", "help"}));
  // Under runs the widest name is attempts, with eight letters, so list is followed by six spaces.
  EXPECT_NE(help({"workflows", "runs"}).find("  list      List workflow runs [aliases: ls]\n"), std::string::npos);
}

// The after-help texts are no long-help epilogues: -h shows them as --help does.
TEST(AppsTreeTest, AfterHelpInShortAndLongHelp) {
  // The block shared by most leaves: the heading, then variables in name order, indented two
  // spaces, with descriptions starting at index 30.
  const std::string env_list =
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
      "  BRIVEL_APPS_CONFIG_FILE     Path to app.json config file (same as --apps-config-file)\n"
      "  BRIVEL_BASE_URL             Base URL for workers requests (default varies by --env)\n"
      "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
      "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of "
      "the OS keychain\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n";
  // Shared by pause and resume, which print the same note; a blank line separates it from the
  // environment block.
  const std::string pause_note =
      "\nPausing blocks new runs, including manual triggers; resuming allows new runs again. Trigger deliveries "
      "received while paused are dropped, not replayed. Existing runs, including runs waiting for input or timers, "
      "continue normally.\n\n";
  struct Case {
    testing::Words path;
    std::string tail;
  };
  // Each tail is what follows the Print help line: a blank line, any note for the command, then
  // its environment rows. new lists one variable with a narrower name column, so the padding is
  // set per block, not fixed.
  const std::vector<Case> cases = {
      {{"new"},
       "\n\x1b[1;4mEnvironment Variables:\x1b[0m\n"
       "  BRIVEL_COOKBOOK_BRANCH  brivel-cookbook branch containing the app template (default: main)\n"},
      {{"link"},
       "\n\x1b[1;4mEnvironment Variables:\x1b[0m\n"
       "  BRIVEL_APPS_CONFIG_FILE     Path to app.json config file (same as --apps-config-file)\n"
       "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
       "  BRIVEL_HOME                 Override the CLI state root for config and cached workspaces\n"
       "  BRIVEL_WORKSPACE_ID         Workspace ID to link (overridden by --workspace-id)\n"
       "  XDG_CONFIG_HOME             XDG base directory for config and cached workspaces (fallback)\n"},
      {{"deploy"}, "\n" + env_list},
      {{"setup"}, "\n" + env_list},
      {{"workflows", "list"}, "\n" + env_list},
      {{"workflows", "get"},
       "\nHuman output lists the manual input fields; use --json for the raw JSON Schema.\n\n" + env_list},
      {{"workflows", "pause"}, pause_note + env_list},
      {{"workflows", "resume"}, pause_note + env_list},
      {{"workflows", "trigger"},
       "\nWith --wait, the command exits 0 when the run succeeds, 6 when it fails or is cancelled, 7 when it is "
       "waiting for input, an event, or a timer, and 8 when --timeout elapses first. Waiting or timing out does not "
       "cancel the run; pass its run ID to `brv apps workflows runs get` to check it later.\n\n" +
           env_list},
      {{"workflows", "runs", "list"}, "\n" + env_list},
      {{"workflows", "runs", "get"}, "\n" + env_list},
      {{"workflows", "runs", "logs"},
       "\nWith --follow, the command streams new output and keeps following while the run waits for input, an "
       "event, or a timer. It stops once the run reaches a final status. Human output prints a header when a new "
       "attempt starts; plain output contains only raw logs. Status notices go to stderr in both modes.\n\n" +
           env_list},
      {{"workflows", "runs", "attempts"}, "\n" + env_list},
      {{"workflows", "runs", "cancel"}, "\n" + env_list},
  };
  // One loop covers every leaf; SCOPED_TRACE names the path in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::joined(c.path));
    const std::string short_help = help(c.path);
    // Print help is the last option row, so the after-help text must follow it directly with
    // nothing in between.
    EXPECT_TRUE(testing::ends_with(short_help, "Print help\n" + c.tail)) << short_help;
    // Long help equal to short help shows that these texts are printed in both modes, and that no
    // argument has its own long-only help.
    EXPECT_EQ(help(c.path, cli::HelpMode::Long), short_help);
  }
  // The groups have none.
  for (const testing::Words& group :
       {testing::Words{}, testing::Words{"workflows"}, testing::Words{"workflows", "runs"}}) {
    // The empty path is the apps group itself; neither it nor its subgroups print an environment
    // block.
    EXPECT_EQ(help(group).find("Environment Variables:"), std::string::npos);
  }
}

TEST(AppsTreeTest, ArgumentHelp) {
  // `resume` is built from the pause record.
  EXPECT_NE(help({"workflows", "resume"}).find("  <WORKFLOW_KEY>  Workflow key to pause or resume\n"),
            std::string::npos);
  // Usage puts [OPTIONS] before the required positional, and -f is shown together with --follow.
  const std::string logs = help({"workflows", "runs", "logs"});
  EXPECT_NE(logs.find("Usage: brv apps workflows runs logs [OPTIONS] <RUN_ID>\n"), std::string::npos) << logs;
  EXPECT_NE(logs.find("  -f, --follow  "), std::string::npos) << logs;
  EXPECT_NE(logs.find("Output raw logs without the attempt header\n"), std::string::npos);
  EXPECT_NE(logs.find("--attempt <ATTEMPT_RUN_ID>"), std::string::npos);
  // The status choices are listed in the same order that the InvalidValue errors print them.
  EXPECT_NE(help({"workflows", "runs", "list"}).find("[possible values: running, waiting, success, error, cancelled]"),
            std::string::npos);
  EXPECT_NE(help({"workflows", "trigger"}).find("  -d, --data <DATA>  "), std::string::npos);
}

// Every completable argument carries its hook; the hooks offer nothing yet
// and never take part in parsing.
TEST(AppsTreeTest, CompletionHooks) {
  // find walks from the test root, so this path starts at apps, and the steps below are taken
  // relative to it.
  const cli::Command& apps = *apps_line().root().find({"apps"});
  struct Hooked {
    testing::Words path;
    std::string id;
  };
  // Each entry names a leaf below apps and the id of one of its arguments; runs get and runs logs
  // appear twice, once for run_id and once for attempt.
  for (const Hooked& h : std::vector<Hooked>{{{"link"}, "workspace_id"},
                                             {{"workflows", "get"}, "workflow_key"},
                                             {{"workflows", "pause"}, "workflow_key"},
                                             {{"workflows", "resume"}, "workflow_key"},
                                             {{"workflows", "trigger"}, "workflow_key"},
                                             {{"workflows", "runs", "list"}, "workflow_key"},
                                             {{"workflows", "runs", "get"}, "run_id"},
                                             {{"workflows", "runs", "get"}, "attempt"},
                                             {{"workflows", "runs", "logs"}, "run_id"},
                                             {{"workflows", "runs", "logs"}, "attempt"},
                                             {{"workflows", "runs", "attempts"}, "run_id"},
                                             {{"workflows", "runs", "cancel"}, "run_id"}}) {
    SCOPED_TRACE(testing::joined(h.path) + " " + h.id);
    const cli::Command* command = &apps;
    // find_subcommand is applied one word at a time from apps, so multi-word paths such as
    // workflows runs get reach the leaf.
    for (const std::string& step : h.path) command = command->find_subcommand(step);
    ASSERT_NE(command, nullptr);
    const cli::Arg* arg = command->find_arg(h.id);
    ASSERT_NE(arg, nullptr);
    // The assertion stops the case before an unset completer would be called.
    ASSERT_TRUE(static_cast<bool>(arg->completer()));
    // Called with the prefix "0", each hook returns an empty list.
    EXPECT_TRUE(arg->completer()("0").empty());
  }
}

}  // namespace
}  // namespace brv::commands::apps
