/*
 * Tests how `brv workers sync` command lines parse into the SyncCommand variant. It covers each
 * subcommand and its flags, the rules tying trigger flags together, usage errors and their kinds,
 * UTF-8 checks, the help listing, and how the reader behaves when matches lack values. Word lists
 * go through a command line scoped to the sync group, and its read hands the matches to
 * sync_commands_from_matches. Expected values are Args built with designated initializers and
 * compared with ==.
 */
#include "commands/workers/sync_args.h"

#include <gtest/gtest.h>

#include "unit/commands/workers/workers_args_test_util.h"

namespace brv::commands::workers {
namespace {

using testing::kLowerWorkerId;
using testing::kUpperWorkerId;

// `brv workers sync …`
const testing::CommandLine& sync_line() {
  // Built once on first use and shared by every test; under("sync") scopes the workers command
  // line to the sync group.
  static const testing::CommandLine line = testing::workers_line().under("sync");
  return line;
}

cli::ParseResult<sync::SyncCommand> read_sync(const std::vector<std::string>& words) {
  // Parses words that follow `brv workers sync` and converts the resulting matches into a
  // SyncCommand.
  return sync_line().read(&sync::sync_commands_from_matches, words);
}

TEST(SyncArgsTest, ReadsEachSubcommand) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    sync::SyncCommand expected;
  };
  // Values are kept as typed: an empty key, a context that isn't JSON and a dotenv path with ".."
  // all pass unchanged. --interval takes a leading plus, zero and the full unsigned 64-bit
  // maximum. Worker ids in either letter case are accepted.
  const std::vector<Case> cases = {
      {"pause", {"pause", "k"}, sync::pause::Args{.key = "k"}},
      {"pause json", {"pause", "k", "--json"}, sync::pause::Args{.key = "k", .output = {.json = true}}},
      {"resume with id", {"resume", "--worker-id", kUpperWorkerId, "k", "--plain"},
       sync::resume::Args{.key = "k", .worker_id = kUpperWorkerId, .output = {.plain = true}}},
      {"empty key", {"pause", ""}, sync::pause::Args{.key = ""}},
      {"trigger", {"trigger", "k"}, sync::trigger::Args{.key = "k"}},
      {"trigger preview local no-dotenv", {"trigger", "k", "--preview", "--local", "--no-dotenv"},
       sync::trigger::Args{.key = "k", .preview = true, .local = true, .no_dotenv = true}},
      {"trigger dotenv as typed", {"trigger", "k", "--preview", "-l", "--dotenv", "env/../.env.local"},
       sync::trigger::Args{.key = "k", .preview = true, .local = true, .dotenv = "env/../.env.local"}},
      {"trigger context not json", {"trigger", "k", "--preview", "-c", "{not json"},
       sync::trigger::Args{.key = "k", .preview = true, .context = "{not json"}},
      {"trigger empty context", {"trigger", "k", "--preview", "--context="},
       sync::trigger::Args{.key = "k", .preview = true, .context = ""}},
      {"status defaults", {"status"}, sync::status::Args{}},
      {"status key interval 0", {"status", "cap", "--interval", "0"},
       sync::status::Args{.capability_key = "cap", .interval = 0}},
      {"status plus sign", {"status", "--interval", "+7"}, sync::status::Args{.interval = 7}},
      {"status no-watch with interval", {"status", "--no-watch", "--interval", "5", "--worker-id", kLowerWorkerId},
       sync::status::Args{.worker_id = kLowerWorkerId, .no_watch = true, .interval = 5}},
      {"status largest interval", {"status", "--interval", "18446744073709551615"},
       sync::status::Args{.interval = 18446744073709551615ULL}},
      {"state get", {"state", "get", "k"}, sync::state::StateCommand(sync::state::get::Args{.key = "k"})},
      {"state get json", {"state", "get", "k", "--json"},
       sync::state::StateCommand(sync::state::get::Args{.key = "k", .json = true})},
      {"state reset upper id", {"state", "reset", "k", "--worker-id", kUpperWorkerId},
       sync::state::StateCommand(sync::state::reset::Args{.worker_id = kUpperWorkerId, .key = "k"})},
      {"dry-run", {"dry-run", "k", "-c", "{\"page\":2}"}, sync::DryRunArgs{.key = "k", .context = "{\"page\":2}"}},
      {"force-run", {"force-run", "--worker-id", kLowerWorkerId, "k"},
       sync::ForceRunArgs{.worker_id = kLowerWorkerId, .key = "k"}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags every failure inside this iteration with the case name.
    SCOPED_TRACE(c.name);
    auto result = read_sync(c.words);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, c.expected);
  }
}

// pause and resume take the same fields, so only the variant tag held tells the two results apart.
TEST(SyncArgsTest, PauseAndResumeAreDistinctAlternatives) {
  auto pause = read_sync({"pause", "k"});
  auto resume = read_sync({"resume", "k"});
  ASSERT_TRUE(pause.ok());
  ASSERT_TRUE(resume.ok());
  EXPECT_TRUE(std::holds_alternative<sync::pause::Args>(*pause));
  EXPECT_TRUE(std::holds_alternative<sync::resume::Args>(*resume));
}

// --local and --context need --preview, and --dotenv and --no-dotenv need --local. --no-dotenv
// alone reports --local, not --preview. An empty --dotenv is a validation error, and giving both
// dotenv flags is a conflict.
TEST(SyncArgsTest, TriggerRequirementChains) {
  sync_line().expect_usage_errors({
      {"local without preview", {"trigger", "k", "--local"}, cli::ErrorKind::MissingRequiredArgument, "--preview"},
      {"short local without preview", {"trigger", "k", "-l"}, cli::ErrorKind::MissingRequiredArgument, "--preview"},
      {"context without preview", {"trigger", "k", "-c", "{}"}, cli::ErrorKind::MissingRequiredArgument,
       "--preview"},
      {"dotenv without local", {"trigger", "k", "--preview", "--dotenv", ".env"},
       cli::ErrorKind::MissingRequiredArgument, "--local"},
      {"no-dotenv without local", {"trigger", "k", "--preview", "--no-dotenv"},
       cli::ErrorKind::MissingRequiredArgument, "--local"},
      {"no-dotenv without local or preview", {"trigger", "k", "--no-dotenv"},
       cli::ErrorKind::MissingRequiredArgument, "--local"},
      {"dotenv and no-dotenv", {"trigger", "k", "--preview", "--local", "--dotenv", "x", "--no-dotenv"},
       cli::ErrorKind::ArgumentConflict, ""},
      {"empty dotenv", {"trigger", "k", "--preview", "--local", "--dotenv="}, cli::ErrorKind::ValueValidation,
       "--dotenv <DOTENV>"},
      {"trigger json and plain", {"trigger", "k", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
      {"trigger without key", {"trigger", "--preview"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
      {"trigger second key", {"trigger", "a", "b"}, cli::ErrorKind::UnknownArgument, ""},
  });
}

// --interval rejects a minus sign, a fraction, empty text, two plus signs and 2^64, the last
// reported as too large. state get refuses --plain, and state reset refuses --yes and --json. sync
// or state with no subcommand shows help, which names a subcommand.
TEST(SyncArgsTest, UsageErrors) {
  sync_line().expect_usage_errors({
      {"pause without key", {"pause"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
      {"resume without key", {"resume", "--json"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
      {"pause both modes", {"pause", "k", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
      {"status both modes", {"status", "--plain", "--json"}, cli::ErrorKind::ArgumentConflict, ""},
      {"status second key", {"status", "a", "b"}, cli::ErrorKind::UnknownArgument, ""},
      {"worker name", {"pause", "k", "--worker-id", "my-worker"}, cli::ErrorKind::ValueValidation,
       "Invalid worker ID `my-worker`. " + testing::kWorkerIdRefusal},
      {"compact worker id", {"status", "--worker-id", "0a1b2c3d000040008000000000000abcd"},
       cli::ErrorKind::ValueValidation, ""},
      {"negative interval", {"status", "--interval=-1"}, cli::ErrorKind::ValueValidation,
       "invalid digit found in string"},
      {"fraction interval", {"status", "--interval", "1.5"}, cli::ErrorKind::ValueValidation, ""},
      {"empty interval", {"status", "--interval="}, cli::ErrorKind::ValueValidation, ""},
      {"two plus signs", {"status", "--interval", "++1"}, cli::ErrorKind::ValueValidation, ""},
      {"interval too large", {"status", "--interval", "18446744073709551616"}, cli::ErrorKind::ValueValidation,
       "number too large to fit in target type"},
      {"state get plain", {"state", "get", "k", "--plain"}, cli::ErrorKind::UnknownArgument, "--plain"},
      {"state reset yes", {"state", "reset", "k", "--yes"}, cli::ErrorKind::UnknownArgument, "--yes"},
      {"state reset json", {"state", "reset", "k", "--json"}, cli::ErrorKind::UnknownArgument, "--json"},
      {"state get without key", {"state", "get"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
      {"state get second key", {"state", "get", "a", "b"}, cli::ErrorKind::UnknownArgument, ""},
      {"force-run context", {"force-run", "k", "--context", "{}"}, cli::ErrorKind::UnknownArgument, "--context"},
      {"dry-run without key", {"dry-run"}, cli::ErrorKind::MissingRequiredArgument, "<KEY>"},
      {"sync alone", {}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, "pause"},
      {"state alone", {"state"}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, "reset"},
  });
}

// Key, context and status capability key must be valid UTF-8. --dotenv is a path, so the same raw
// non-UTF-8 byte passes through to it.
TEST(SyncArgsTest, TextOnlyFieldsRefuseInvalidUtf8ButDotenvPassesRaw) {
  const std::string raw = "env\xff.file";
  sync_line().expect_usage_errors({
      {"raw key", {"pause", raw}, cli::ErrorKind::InvalidUtf8, ""},
      {"raw context", {"trigger", "k", "--preview", "-c", raw}, cli::ErrorKind::InvalidUtf8, ""},
      {"raw capability key", {"status", raw}, cli::ErrorKind::InvalidUtf8, ""},
  });
  auto result = read_sync({"trigger", "k", "--preview", "--local", "--dotenv", raw});
  ASSERT_TRUE(result.ok()) << result.error().text();
  const auto& trigger = std::get<sync::trigger::Args>(*result);
  ASSERT_TRUE(trigger.dotenv.has_value());
  // native() gives the path's bytes exactly as typed.
  EXPECT_EQ(trigger.dotenv->native(), raw);
}

TEST(SyncArgsTest, HiddenCommandsAndHelp) {
  const cli::Command root = testing::workers_root();
  const std::string group = *cli::render_help_at(root, {"workers", "sync"}, cli::HelpMode::Long);
  for (const char* listed : {"pause", "resume", "trigger", "state", "status"}) {
    EXPECT_NE(group.find(std::string("  ") + listed), std::string::npos) << listed;
  }
  // dry-run and force-run are hidden from the group's help, but each keeps its own help text,
  // checked below.
  EXPECT_EQ(group.find("dry-run"), std::string::npos);
  EXPECT_EQ(group.find("force-run"), std::string::npos);

  const std::string dry_run = testing::workers_line().stop_text({"sync", "dry-run", "--help"});
  // rfind at position 0 checks that the help starts with this about line.
  EXPECT_EQ(dry_run.rfind("Execute a syncable capability without writing to the target\n", 0), 0u) << dry_run;

  for (std::vector<std::string> path : std::vector<std::vector<std::string>>{
           {"sync", "pause"},
           {"sync", "resume"},
           {"sync", "trigger"},
           {"sync", "status"},
           {"sync", "state", "get"},
           {"sync", "state", "reset"},
           {"sync", "dry-run"},
           {"sync", "force-run"},
       }) {
    SCOPED_TRACE(path.back());
    // Every subcommand's long help, hidden ones included, ends with the standard environment
    // section.
    testing::workers_line().expect_long_help_epilogue(path, testing::kStandardEnvSection);
  }
}

TEST(SyncArgsTest, IntervalDefaultIsDeclaredToTheParser) {
  const cli::Command root = testing::workers_root();
  const cli::Arg* interval = root.find({"workers", "sync", "status"})->find_arg("interval");
  ASSERT_NE(interval, nullptr);
  // The default is declared on the parser's argument as the text "2".
  EXPECT_EQ(interval->default_value(), std::optional<std::string>("2"));
}

TEST(SyncArgsTest, ReaderFallbacksNameTheMissingId) {
  // Matches that define the ids but hold no values, as a reader might see
  // them if definitions and readers disagreed.
  cli::Matches trigger;
  for (const char* id : {"key", "worker_id", "preview", "context", "local", "dotenv", "no_dotenv", "json", "plain"}) {
    trigger.define(id);
  }
  auto missing_key = cli::read_args<sync::trigger::Args>(trigger);
  ASSERT_FALSE(missing_key.ok());
  // With no values, the reader names the first required id it lacks, here key.
  EXPECT_EQ(missing_key.error().message(), "the following required argument was not provided: key");

  trigger.entry("key").values.emplace_back(std::string("k"));
  trigger.entry("preview").values.emplace_back(true);
  trigger.entry("local").values.emplace_back(false);
  // A flag without a value reads as not given.
  auto unset_flags = cli::read_args<sync::trigger::Args>(trigger);
  ASSERT_TRUE(unset_flags.ok()) << unset_flags.error().message();
  EXPECT_TRUE(unset_flags->preview);
  // no_dotenv and json are defined but hold no value, so both read as false.
  EXPECT_FALSE(unset_flags->no_dotenv);
  EXPECT_FALSE(unset_flags->output.json);

  cli::Matches status;
  for (const char* id : {"worker_id", "capability_key", "json", "plain", "no_watch", "interval"}) status.define(id);
  for (const char* id : {"json", "plain", "no_watch"}) status.entry(id).values.emplace_back(false);
  auto missing_interval = cli::read_args<sync::status::Args>(status);
  ASSERT_FALSE(missing_interval.ok());
  // No default is applied to these hand-built matches, so reading status fails and names interval.
  EXPECT_EQ(missing_interval.error().message(), "the following required argument was not provided: interval");

  // Empty matches hold no subcommand, so the conversion fails rather than picking one.
  auto no_subcommand = sync::sync_commands_from_matches(cli::Matches());
  ASSERT_FALSE(no_subcommand.ok());
  EXPECT_EQ(no_subcommand.error().message(), "a subcommand is required but one was not provided");
}

}  // namespace
}  // namespace brv::commands::workers
