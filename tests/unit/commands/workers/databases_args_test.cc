/*
 * Tests how the `workers databases` subcommands (attach, detach, and list with its alias ls) read
 * their arguments. Each test reaches the group by extending the shared workers line with
 * "databases". It then either compares the parsed DatabasesCommand with an expected one or checks
 * the usage error it yields. The database argument is checked for normalisation: bare, upper-case
 * dashed, compact and link spellings all come out as one lower-case dashed ID. Help output is
 * checked for the ls alias and for the standard environment section on each subcommand.
 */
#include "commands/workers/databases_args.h"

#include <gtest/gtest.h>

#include "unit/commands/workers/workers_args_test_util.h"

namespace brv::commands::workers::databases_args_test {
namespace {

using testing::kLowerWorkerId;
using testing::kUpperWorkerId;

// The same 32 hex digits spelled three ways; every accepted spelling of a database is expected to
// parse to kCanonical, the lower-case 8-4-4-4-12 form.
const std::string kDigits = "1f2e3d4c5b6a47988796a5b4c3d2e1f0";
const std::string kCanonical = "1f2e3d4c-5b6a-4798-8796-a5b4c3d2e1f0";
const std::string kUpperDashed = "1F2E3D4C-5B6A-4798-8796-A5B4C3D2E1F0";

// `brv workers databases …`
const testing::CommandLine& databases_line() {
  // A function-local static, so the line is built on first use and then shared by every test.
  static const testing::CommandLine line = testing::workers_line().under("databases");
  return line;
}

// Parses `words` as if typed after `brv workers databases`, with databases_commands_from_matches
// turning the matches into a DatabasesCommand.
cli::ParseResult<databases::DatabasesCommand> read_databases(const std::vector<std::string>& words) {
  return databases_line().read(&databases::databases_commands_from_matches, words);
}

TEST(DatabasesArgsTest, ReadsEachSubcommand) {
  using databases::attach::Args;
  // A link whose last path segment is a title, a hyphen and the 32 digits; the cases expect the
  // digits after the final hyphen to become the ID.
  const std::string link = "https://www.brivel.com/acme/Task-Board-" + kDigits;
  struct Case {
    const char* name;
    std::vector<std::string> words;
    databases::DatabasesCommand expected;
  };
  // Attach accepts the ID bare, upper-case, compact or inside a link, even one followed by extra
  // slashes, a query and a fragment, and its options may come before the positionals. Detach takes
  // either a positional key or a link through --data-source. List takes a positional worker ID and
  // is also reached as ls.
  const std::vector<Case> cases = {
      {"attach bare", {"attach", "tasks", kCanonical}, Args{.database_key = "tasks", .database = kCanonical}},
      {"attach titled link", {"attach", "tasks", link}, Args{.database_key = "tasks", .database = kCanonical}},
      {"attach link with query, fragment and slashes", {"attach", "tasks", link + "//?v=abc#frag"},
       Args{.database_key = "tasks", .database = kCanonical}},
      {"attach upper dashed", {"attach", "tasks", kUpperDashed}, Args{.database_key = "tasks", .database = kCanonical}},
      {"attach compact", {"attach", "tasks", kDigits}, Args{.database_key = "tasks", .database = kCanonical}},
      {"attach everything", {"attach", "--worker-id", kUpperWorkerId, "tasks", kCanonical, "--yes", "--json"},
       Args{.database_key = "tasks",
            .database = kCanonical,
            .worker_id = kUpperWorkerId,
            .yes = true,
            .output = {.json = true}}},
      {"detach by key", {"detach", "tasks"}, databases::detach::Args{.database_key = "tasks"}},
      {"detach by data source link", {"detach", "--data-source", link, "--yes", "--plain"},
       databases::detach::Args{.data_source = kCanonical, .yes = true, .output = {.plain = true}}},
      {"detach with worker", {"detach", "tasks", "--worker-id", kLowerWorkerId},
       databases::detach::Args{.database_key = "tasks", .worker_id = kLowerWorkerId}},
      {"list", {"list"}, databases::list::Args{}},
      {"ls with id", {"ls", kUpperWorkerId, "--json"},
       databases::list::Args{.worker_id = kUpperWorkerId, .output = {.json = true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = read_databases(c.words);
    // An assert rather than an expect, so a failed result is never dereferenced on the next line.
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, c.expected);
  }
}

TEST(DatabasesArgsTest, UsageErrors) {
  // Appended after the "Invalid database" sentence whenever a value is neither an ID nor a usable
  // link.
  const std::string database_refusal =
      "Expected a Brivel data source ID or a link to a Brivel database. Hint: Copy the database link from Brivel, or "
      "run `brv datasources resolve <database-id>` to look up its data source ID.";
  // The 16 digits after "Board-" are too few for an ID, and "Board" glued to the 32 digits has no
  // hyphen to split on, so both links are refused. Detach needs exactly one of a key and
  // --data-source, in either order. --json and --plain exclude each other on every subcommand.
  // List has no --worker-id or --yes, --yes has no -y form, and a bare group asks for a
  // subcommand.
  std::vector<testing::UsageCase> cases = {
      {"attach without database", {"attach", "tasks"}, cli::ErrorKind::MissingRequiredArgument, "<DATABASE>"},
      {"attach without anything", {"attach"}, cli::ErrorKind::MissingRequiredArgument, "<DATABASE_KEY>"},
      {"attach worker name as database", {"attach", "tasks", "my-worker"}, cli::ErrorKind::ValueValidation,
       "Invalid database `my-worker`. " + database_refusal},
      {"attach short trailing digits", {"attach", "tasks", "https://www.brivel.com/Board-1f2e3d4c5b6a4798"},
       cli::ErrorKind::ValueValidation, ""},
      {"attach title without hyphen", {"attach", "tasks", "https://www.brivel.com/Board" + kDigits},
       cli::ErrorKind::ValueValidation, ""},
      {"detach with neither", {"detach"}, cli::ErrorKind::MissingRequiredArgument, "[DATABASE_KEY]"},
      {"detach with only flags", {"detach", "--yes"}, cli::ErrorKind::MissingRequiredArgument, "[DATABASE_KEY]"},
      {"detach with both", {"detach", "tasks", "--data-source", kCanonical}, cli::ErrorKind::ArgumentConflict,
       "--data-source <DATABASE>"},
      {"detach with both reversed", {"detach", "--data-source", kCanonical, "tasks"},
       cli::ErrorKind::ArgumentConflict, ""},
      {"detach bad data source", {"detach", "--data-source", "nope"}, cli::ErrorKind::ValueValidation,
       "invalid value 'nope' for '--data-source <DATABASE>'"},
      {"attach both modes", {"attach", "tasks", kCanonical, "--json", "--plain"}, cli::ErrorKind::ArgumentConflict,
       ""},
      {"detach both modes", {"detach", "tasks", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
      {"list both modes", {"list", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
      {"list worker name", {"list", "my-worker"}, cli::ErrorKind::ValueValidation,
       "Invalid worker ID `my-worker`. " + testing::kWorkerIdRefusal},
      {"attach bad worker id", {"attach", "tasks", kCanonical, "--worker-id", kDigits},
       cli::ErrorKind::ValueValidation, ""},
      {"list worker option", {"list", "--worker-id", kLowerWorkerId}, cli::ErrorKind::UnknownArgument, "--worker-id"},
      {"list yes", {"list", "--yes"}, cli::ErrorKind::UnknownArgument, "--yes"},
      {"database option", {"detach", "--database", kCanonical}, cli::ErrorKind::UnknownArgument, "--database"},
      {"yes short form", {"attach", "tasks", kCanonical, "-y"}, cli::ErrorKind::UnknownArgument, "-y"},
      {"group alone", {}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, "attach"},
  };
  // Runs each case under the databases line and checks its error kind and text.
  databases_line().expect_usage_errors(cases);
}

TEST(DatabasesArgsTest, HelpShowsAliasAndEnvironmentSection) {
  const cli::Command root = testing::workers_root();
  // Short help of the group itself, where the ls alias of list is listed.
  const std::string group = *cli::render_help_at(root, {"workers", "databases"}, cli::HelpMode::Short);
  EXPECT_NE(group.find("[aliases: ls]"), std::string::npos) << group;
  for (const char* sub : {"attach", "detach", "list"}) {
    SCOPED_TRACE(sub);
    // The long help of each subcommand must end with the standard environment section.
    testing::workers_line().expect_long_help_epilogue({"databases", sub}, testing::kStandardEnvSection);
  }
}

}  // namespace
}  // namespace brv::commands::workers::databases_args_test
