/*
 * Drives parse over the shared sample tree with an argv and a fixed environment map and checks
 * both ways it can end. When parsing stops, the ParseOutcome carries a kind, a stream, an exit
 * code and the whole text; help and version go to stdout with 0, everything else to stderr with 2,
 * and exact texts are rebuilt here with usage_error and value_error. When parsing succeeds, a
 * per-case check reads the Matches, walking nested subcommand matches with sub. Further tests
 * cover the lenient first-word scan, stand-alone error builders, typed readers and their aborts on
 * mismatched access, external subcommands, non-empty options, and edits to a built tree.
 */
#include "cli/parser.h"

#include <gtest/gtest.h>

#include <functional>

#include "cli/help.h"
#include "sample_tree.h"
#include "support/command_line.h"

namespace brv::cli {
namespace {

using brv::testing::env_of;
using testing::sample_tree;

// A UUID-shaped id in mixed case that the worker-id value parser accepts; value_parser_keeps_text
// checks the matches return it in that same case.
const char* const kUuid = "0A1b2c3d-0000-4000-8000-00000000abcd";

// `brv` followed by the words.
constexpr auto* line = &brv::testing::brv_argv;

// Builds the exact text of an error that shows usage. Context lines go between the message and the
// blank line, each ending in its own newline, so usage_error("m", "u") is "error: m\n\nUsage:
// u\n\nFor more information, try '--help'.\n".
std::string usage_error(const std::string& message, const std::string& usage, const std::string& context = "") {
  return "error: " + message + "\n" + context + "\nUsage: " + usage + "\n\nFor more information, try '--help'.\n";
}

// Same frame as usage_error but without a Usage line, the form the value errors in the table use.
std::string value_error(const std::string& message, const std::string& context = "") {
  return "error: " + message + "\n" + context + "\nFor more information, try '--help'.\n";
}

// ---------------------------------------------------------------------------
// Command lines that stop the parse: stream, exit code and the exact text.

struct OutcomeCase {
  const char* name;
  std::vector<std::string> argv;
  // Passed through env_of, so only these variables are seen and the process environment cannot
  // change a case.
  std::map<std::string, std::string> env;
  ErrorKind kind;
  // Help texts are left empty and checked elsewhere, against render_help_at.
  std::string text;  // exact; empty to skip
};

class OutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTest, StopsWithOutcome) {
  const OutcomeCase& c = GetParam();
  Command tree = sample_tree();
  auto result = parse(tree, c.argv, env_of(c.env));
  ASSERT_FALSE(result.ok()) << c.name;
  const ParseOutcome& outcome = result.error();
  EXPECT_EQ(outcome.kind(), c.kind) << outcome.text();
  // DisplayHelpOnMissingArgumentOrSubcommand is not in this pair: help shown because words are
  // missing goes to stderr with exit code 2.
  bool to_stdout = c.kind == ErrorKind::DisplayHelp || c.kind == ErrorKind::DisplayVersion;
  EXPECT_EQ(outcome.stream(), to_stdout ? Stream::Stdout : Stream::Stderr);
  EXPECT_EQ(outcome.exit_code(), to_stdout ? 0 : 2);
  if (!c.text.empty()) {
    EXPECT_EQ(outcome.text(), c.text);
  }
}

// The root requires a subcommand, so its usage ends in <COMMAND>.
const std::string kRootUsage = "brv [OPTIONS] <COMMAND>";
// The part after "--" is the pass-through positional of customblocks dev.
const std::string kDevUsage = "brv workers customblocks dev [OPTIONS] [PATH] [-- <PASSTHROUGH>...]";

// Several rows turn on word order: the first of --help and an unknown word decides the outcome,
// and a conflict names the two flags in the order given. Others pin rules the parser keeps: "-1"
// looks like an option, so --port is left without a value; a global given at the root and again at
// depth counts as repeated; an environment value is checked against the value list like a typed
// one; an explicit --file conflicts with --no-file although its default does not; and after "--"
// at the root, "whoami" is a stray word, not a subcommand.
INSTANTIATE_TEST_SUITE_P(
    Table, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"version_root", line({"-V"}), {}, ErrorKind::DisplayVersion, "brv 0.23.35\n"},
        OutcomeCase{"version_long_in_group", line({"workers", "--version"}), {}, ErrorKind::DisplayVersion,
                    "brv 0.23.35\n"},
        OutcomeCase{"version_depth_4", line({"workers", "sync", "state", "get", "-V"}), {},
                    ErrorKind::DisplayVersion, "brv 0.23.35\n"},
        OutcomeCase{"version_in_help_disabled_command", line({"tools", "call", "-V"}), {},
                    ErrorKind::DisplayVersion, "brv 0.23.35\n"},
        OutcomeCase{"short_help", line({"-h"}), {}, ErrorKind::DisplayHelp, ""},
        OutcomeCase{"long_help", line({"--help"}), {}, ErrorKind::DisplayHelp, ""},
        OutcomeCase{"help_subcommand", line({"help", "workers", "env"}), {}, ErrorKind::DisplayHelp, ""},
        OutcomeCase{"help_subcommand_unknown", line({"help", "bogus"}), {}, ErrorKind::InvalidSubcommand,
                    usage_error("unrecognized subcommand 'bogus'", kRootUsage)},
        OutcomeCase{"no_arguments_prints_help_as_error", line({}), {},
                    ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
        OutcomeCase{"group_without_arguments", line({"workers", "sync"}), {},
                    ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
        OutcomeCase{"root_flag_only_needs_subcommand", line({"-v"}), {}, ErrorKind::MissingSubcommand,
                    usage_error("'brv' requires a subcommand but one was not provided", kRootUsage,
                                "  [subcommands: whoami, tokens, workers]\n")},
        OutcomeCase{"group_with_global_needs_subcommand", line({"workers", "-v"}), {},
                    ErrorKind::MissingSubcommand, ""},
        OutcomeCase{"unknown_subcommand", line({"bogus"}), {}, ErrorKind::InvalidSubcommand,
                    usage_error("unrecognized subcommand 'bogus'", kRootUsage)},
        OutcomeCase{"unknown_subcommand_in_group", line({"workers", "bogus"}), {}, ErrorKind::InvalidSubcommand,
                    usage_error("unrecognized subcommand 'bogus'", "brv workers [OPTIONS] <COMMAND>")},
        OutcomeCase{"unknown_long_option", line({"whoami", "--bogus"}), {}, ErrorKind::UnknownArgument,
                    usage_error("unexpected argument '--bogus' found", "brv whoami [OPTIONS]")},
        OutcomeCase{"unknown_short_option", line({"whoami", "-x"}), {}, ErrorKind::UnknownArgument,
                    usage_error("unexpected argument '-x' found", "brv whoami [OPTIONS]")},
        OutcomeCase{"unknown_short_option_names_whole_character", line({"whoami", "-v\xC3\xA9"}), {},
                    ErrorKind::UnknownArgument,
                    usage_error("unexpected argument '-\xC3\xA9' found", "brv whoami [OPTIONS]")},
        OutcomeCase{"unknown_short_option_invalid_byte", line({"whoami", "-\xFF"}), {}, ErrorKind::UnknownArgument,
                    usage_error("unexpected argument '-\xEF\xBF\xBD' found", "brv whoami [OPTIONS]")},
        OutcomeCase{"option_of_sibling_is_unknown", line({"workers", "customblocks", "dev", "--plain"}), {},
                    ErrorKind::UnknownArgument, usage_error("unexpected argument '--plain' found", kDevUsage)},
        OutcomeCase{"second_positional_without_separator", line({"workers", "customblocks", "dev", "dir", "extra"}),
                    {}, ErrorKind::UnknownArgument, usage_error("unexpected argument 'extra' found", kDevUsage)},
        OutcomeCase{"extra_positional", line({"workers", "customblocks", "quickstart", "a", "b", "c"}), {},
                    ErrorKind::UnknownArgument, ""},
        OutcomeCase{"flag_with_value", line({"whoami", "--json=true"}), {}, ErrorKind::UnexpectedValue,
                    usage_error("unexpected value 'true' for '--json' found; no more were expected",
                                "brv whoami [OPTIONS]")},
        OutcomeCase{"conflict", line({"whoami", "--json", "--plain"}), {}, ErrorKind::ArgumentConflict,
                    usage_error("the argument '--json' cannot be used with '--plain'", "brv whoami [OPTIONS]")},
        OutcomeCase{"conflict_named_in_given_order", line({"whoami", "--plain", "--json"}), {},
                    ErrorKind::ArgumentConflict,
                    usage_error("the argument '--plain' cannot be used with '--json'", "brv whoami [OPTIONS]")},
        OutcomeCase{"conflict_with_explicit_default_holder", line({"workers", "env", "pull", "--no-file", "--file", "x"}),
                    {}, ErrorKind::ArgumentConflict, ""},
        OutcomeCase{"repeated_flag", line({"whoami", "--json", "--json"}), {}, ErrorKind::ArgumentRepeated,
                    usage_error("the argument '--json' cannot be used multiple times", "brv whoami [OPTIONS]")},
        OutcomeCase{"repeated_option", line({"workers", "customblocks", "dev", "--port", "1", "--port", "2"}), {},
                    ErrorKind::ArgumentRepeated,
                    usage_error("the argument '--port <PORT>' cannot be used multiple times", kDevUsage)},
        OutcomeCase{"repeated_global_across_levels", line({"-v", "whoami", "-v"}), {}, ErrorKind::ArgumentRepeated,
                    ""},
        OutcomeCase{"missing_value", line({"whoami", "--brivel-version"}), {}, ErrorKind::MissingValue,
                    value_error("a value is required for '--brivel-version <VERSION>' but none was supplied")},
        OutcomeCase{"missing_value_before_option", line({"whoami", "--brivel-version", "--json"}), {},
                    ErrorKind::MissingValue, ""},
        OutcomeCase{"missing_value_lists_possible_values", line({"whoami", "--env"}), {}, ErrorKind::MissingValue,
                    value_error("a value is required for '--env <ENV>' but none was supplied",
                                "  [possible values: local, dev, stg, prod]\n")},
        OutcomeCase{"enum_case_sensitive", line({"--env", "Prod", "whoami"}), {}, ErrorKind::InvalidValue,
                    value_error("invalid value 'Prod' for '--env <ENV>'",
                                "  [possible values: local, dev, stg, prod]\n")},
        OutcomeCase{"enum_from_environment_checked", line({"whoami"}), {{"BRIVEL_ENV", "qa"}},
                    ErrorKind::InvalidValue,
                    value_error("invalid value 'qa' for '--env <ENV>'", "  [possible values: local, dev, stg, prod]\n")},
        OutcomeCase{"positional_enum", line({"completions", "tcsh"}), {}, ErrorKind::InvalidValue,
                    value_error("invalid value 'tcsh' for '<SHELL>'",
                                "  [possible values: bash, elvish, fish, powershell, zsh]\n")},
        OutcomeCase{"value_parser_message", line({"workers", "env", "set", "--worker-id", "my-worker", "A=1"}), {},
                    ErrorKind::ValueValidation,
                    value_error("invalid value 'my-worker' for '--worker-id <WORKER_ID>': Invalid worker ID "
                                "`my-worker`. Expected a UUID.")},
        OutcomeCase{"value_parser_on_positional", line({"workers", "env", "ls", "name"}), {},
                    ErrorKind::ValueValidation,
                    value_error("invalid value 'name' for '[WORKER_ID]': Invalid worker ID `name`. Expected a UUID.")},
        OutcomeCase{"range_low", line({"workers", "customblocks", "dev", "--port", "0"}), {},
                    ErrorKind::ValueValidation,
                    value_error("invalid value '0' for '--port <PORT>': 0 is not in 1..=65535")},
        OutcomeCase{"range_high", line({"workers", "customblocks", "dev", "--port=65536"}), {},
                    ErrorKind::ValueValidation,
                    value_error("invalid value '65536' for '--port <PORT>': 65536 is not in 1..=65535")},
        OutcomeCase{"range_not_a_number", line({"workers", "customblocks", "dev", "--port", "http"}), {},
                    ErrorKind::ValueValidation,
                    value_error("invalid value 'http' for '--port <PORT>': invalid digit found in string")},
        OutcomeCase{"negative_number_is_not_a_value", line({"workers", "customblocks", "dev", "--port", "-1"}), {},
                    ErrorKind::MissingValue, ""},
        OutcomeCase{"missing_required_positional", line({"workers", "customblocks", "quickstart"}), {},
                    ErrorKind::MissingRequiredArgument,
                    usage_error("the following required arguments were not provided:",
                                "brv workers customblocks quickstart [OPTIONS] <TEMPLATE> [DIRECTORY]",
                                "  <TEMPLATE>\n")},
        OutcomeCase{"missing_multiple_positional", line({"workers", "env", "set"}), {},
                    ErrorKind::MissingRequiredArgument, ""},
        OutcomeCase{"requires", line({"--unsafe-verbose", "whoami"}), {}, ErrorKind::MissingRequiredArgument,
                    usage_error("the following required arguments were not provided:", kRootUsage,
                                "  --verbose\n")},
        OutcomeCase{"requires_below", line({"workers", "sync", "state", "get", "k", "-c", "x"}), {},
                    ErrorKind::MissingRequiredArgument, ""},
        OutcomeCase{"required_unless_neither", line({"workers", "databases", "detach"}), {},
                    ErrorKind::MissingRequiredArgument,
                    usage_error("the following required arguments were not provided:",
                                "brv workers databases detach [OPTIONS] [DATABASE_KEY]", "  [DATABASE_KEY]\n")},
        OutcomeCase{"required_unless_both", line({"workers", "databases", "detach", "k", "--data-source", "d"}), {},
                    ErrorKind::ArgumentConflict, ""},
        OutcomeCase{"invalid_utf8_in_text", line({"workers", "customblocks", "quickstart", "a\xff"}), {},
                    ErrorKind::InvalidUtf8, ""},
        OutcomeCase{"help_disabled_command_without_arguments", line({"tools", "call"}), {},
                    ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
        OutcomeCase{"own_help_flag_relations", line({"tools", "call", "x", "-d", "{}", "--help"}), {},
                    ErrorKind::ArgumentConflict, ""},
        OutcomeCase{"override_usage_in_errors", line({"tokens", "rotate", "--bogus"}), {}, ErrorKind::UnknownArgument,
                    usage_error("unexpected argument '--bogus' found",
                                "brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]")},
        OutcomeCase{"help_after_unknown_is_error", line({"whoami", "--bogus", "--help"}), {},
                    ErrorKind::UnknownArgument, ""},
        OutcomeCase{"help_before_unknown_wins", line({"whoami", "--help", "--bogus"}), {}, ErrorKind::DisplayHelp,
                    ""},
        OutcomeCase{"words_after_separator_are_not_subcommands", line({"--", "whoami"}), {},
                    ErrorKind::UnknownArgument, ""}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Command lines that parse: what the matches hold.

struct MatchCase {
  const char* name;
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;
  // Runs on the successful matches; a failed EXPECT inside it is reported under the row's name.
  std::function<void(const Matches&)> check;
};

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, Parses) {
  const MatchCase& c = GetParam();
  Command tree = sample_tree();
  auto result = parse(tree, c.argv, env_of(c.env));
  ASSERT_TRUE(result.ok()) << result.error().text();
  c.check(*result);
}

// Follows the path one subcommand at a time and throws when a level is missing, so the case fails
// with the missing name instead of dereferencing null.
const Matches& sub(const Matches& m, std::initializer_list<std::string_view> path) {
  const Matches* at = &m;
  for (std::string_view name : path) {
    at = at->subcommand_matches(name);
    if (at == nullptr) throw std::runtime_error("no subcommand " + std::string(name));
  }
  return *at;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchTest,
    ::testing::Values(
        MatchCase{"globals_before_subcommands", line({"-v", "--env", "staging", "workers", "env", "set", "A=1"}), {},
                  [](const Matches& m) {
                    // Globals given before the subcommands are read from the root matches.
                    EXPECT_TRUE(m.flag("verbose"));
                    // "staging" was typed but the matches hold "stg", the defined value that alias
                    // stands for.
                    EXPECT_EQ(m.get_string("env"), "stg");
                    EXPECT_EQ(sub(m, {"workers", "env", "set"}).get_many<std::string>("vars"),
                              std::vector<std::string>{"A=1"});
                  }},
        MatchCase{"globals_after_subcommands_at_depth", line({"workers", "env", "set", "A=1", "-v", "--env=dev"}), {},
                  [](const Matches& m) {
                    // Globals given after a deep subcommand still land in the root matches,
                    // including the --env=dev form.
                    EXPECT_TRUE(m.flag("verbose"));
                    EXPECT_EQ(m.get_string("env"), "dev");
                  }},
        MatchCase{"global_between_levels", line({"workers", "--workers-config-file", "w.json", "list"}), {},
                  [](const Matches& m) { EXPECT_EQ(m.get_string("workers_config_file"), "w.json"); }},
        MatchCase{"requirement_met_by_global_at_depth", line({"--unsafe-verbose", "whoami", "-v"}), {},
                  [](const Matches& m) {
                    // --unsafe-verbose requires --verbose (the "requires" outcome row), and -v
                    // given after whoami meets that requirement.
                    EXPECT_TRUE(m.flag("verbose"));
                    EXPECT_TRUE(m.flag("unsafe_verbose"));
                  }},
        MatchCase{"hidden_enum_alias", line({"--env", "production", "whoami"}), {},
                  [](const Matches& m) { EXPECT_EQ(m.get_string("env"), "prod"); }},
        MatchCase{"option_beats_environment", line({"--workers-config-file", "a.json", "whoami"}),
                  {{"BRIVEL_WORKERS_CONFIG_FILE", "b.json"}},
                  [](const Matches& m) {
                    // With both an option and the environment variable, the option's value wins
                    // and source says so.
                    EXPECT_EQ(m.get_string("workers_config_file"), "a.json");
                    EXPECT_EQ(m.source("workers_config_file"), ValueSource::CommandLine);
                  }},
        MatchCase{"environment_fallback", line({"whoami"}),
                  {{"BRIVEL_WORKERS_CONFIG_FILE", "b.json"}, {"BRIVEL_ENV", "staging"}},
                  [](const Matches& m) {
                    // Only the environment supplies values here; its staging alias is mapped to
                    // stg just as on the command line.
                    EXPECT_EQ(m.get_string("workers_config_file"), "b.json");
                    EXPECT_EQ(m.source("workers_config_file"), ValueSource::Env);
                    EXPECT_EQ(m.get_string("env"), "stg");
                  }},
        MatchCase{"empty_environment_counts_as_unset", line({"whoami"}), {{"BRIVEL_WORKERS_CONFIG_FILE", ""}},
                  [](const Matches& m) {
                    // An empty environment value counts as unset, so the id is absent and
                    // get_string gives std::nullopt, not "".
                    EXPECT_FALSE(m.contains("workers_config_file"));
                    EXPECT_EQ(m.get_string("workers_config_file"), std::nullopt);
                  }},
        MatchCase{"unset", line({"whoami"}), {},
                  [](const Matches& m) {
                    // An option with no value, default or environment entry is not contained at
                    // all, and an unset flag reads false.
                    EXPECT_FALSE(m.contains("env"));
                    EXPECT_FALSE(m.flag("verbose"));
                    EXPECT_EQ(sub(m, {"whoami"}).get_string("brivel_version"), std::nullopt);
                  }},
        MatchCase{"subcommand_environment", line({"whoami"}), {{"BRIVEL_API_VERSION", "2025-01-01"}},
                  [](const Matches& m) {
                    // A subcommand's own environment variable fills its option in that
                    // subcommand's matches.
                    EXPECT_EQ(sub(m, {"whoami"}).get_string("brivel_version"), "2025-01-01");
                  }},
        MatchCase{"flags_default_false", line({"whoami", "--plain"}), {},
                  [](const Matches& m) {
                    // Unlike an unset option, an ungiven flag is contained, with false from the
                    // Default source.
                    const Matches& w = sub(m, {"whoami"});
                    EXPECT_TRUE(w.flag("plain"));
                    EXPECT_FALSE(w.flag("json"));
                    EXPECT_TRUE(w.contains("json"));
                    EXPECT_EQ(w.source("json"), ValueSource::Default);
                  }},
        MatchCase{"visible_alias_reaches_defined_name", line({"workers", "env", "rm", "KEY"}), {},
                  [](const Matches& m) {
                    // Matches record the defined name "unset" even when the alias rm was typed, so
                    // readers look up only the defined name.
                    EXPECT_EQ(sub(m, {"workers", "env"}).subcommand_name(), "unset");
                    EXPECT_EQ(sub(m, {"workers", "env", "unset"}).get_string("key"), "KEY");
                  }},
        MatchCase{"hidden_alias_and_hidden_command", line({"workers", "init", "-t", "a", "--template=b", "-tc"}), {},
                  [](const Matches& m) {
                    // init reaches new, and the three spellings -t a, --template=b and -tc (value
                    // attached to the short name) are gathered in line order.
                    EXPECT_EQ(sub(m, {"workers", "new"}).get_many<std::string>("template"),
                              (std::vector<std::string>{"a", "b", "c"}));
                  }},
        MatchCase{"default_passes_value_parser_and_no_conflict", line({"workers", "env", "pull", "--no-file"}), {},
                  [](const Matches& m) {
                    // The default ".env" passes the value parser and does not trip the conflict
                    // with --no-file, which only an explicit --file does.
                    const Matches& p = sub(m, {"workers", "env", "pull"});
                    EXPECT_EQ(p.get_string("file"), ".env");
                    EXPECT_EQ(p.source("file"), ValueSource::Default);
                    EXPECT_TRUE(p.flag("no_file"));
                  }},
        MatchCase{"dev_separator_then_directory", line({"workers", "customblocks", "dev", "--", "dir"}), {},
                  [](const Matches& m) {
                    // After "--", dir goes to passthrough and not to the optional path positional
                    // before it.
                    const Matches& d = sub(m, {"workers", "customblocks", "dev"});
                    EXPECT_FALSE(d.contains("path"));
                    EXPECT_EQ(d.get_many<OsString>("passthrough"), std::vector<OsString>{{"dir"}});
                  }},
        MatchCase{"dev_passthrough_verbatim",
                  line({"workers", "customblocks", "dev", "w\xff", "--port", "4000", "--", "--inspect", "-v", "--",
                        "\xfe"}),
                  {},
                  [](const Matches& m) {
                    // A path with an invalid byte is kept as OsString; after the first "--", "-v"
                    // and a second "--" are pass-through words, so the global verbose stays false.
                    const Matches& d = sub(m, {"workers", "customblocks", "dev"});
                    EXPECT_EQ(*d.get_one<OsString>("path"), OsString{"w\xff"});
                    EXPECT_EQ(*d.get_one<std::uint16_t>("port"), 4000);
                    EXPECT_EQ(d.get_many<OsString>("passthrough"),
                              (std::vector<OsString>{{"--inspect"}, {"-v"}, {"--"}, {"\xfe"}}));
                    EXPECT_FALSE(m.flag("verbose"));
                  }},
        MatchCase{"dev_alone", line({"workers", "customblocks", "dev", "--"}), {},
                  [](const Matches& m) {
                    // A separator with nothing after gives an empty list, and an unset port reads
                    // as nullptr rather than a default.
                    const Matches& d = sub(m, {"workers", "customblocks", "dev"});
                    EXPECT_TRUE(d.get_many<OsString>("passthrough").empty());
                    EXPECT_EQ(d.get_one<std::uint16_t>("port"), nullptr);
                  }},
        MatchCase{"range_bounds", line({"workers", "customblocks", "dev", "--port", "65535"}), {},
                  [](const Matches& m) {
                    // The upper bound 65535 is accepted, so the range is inclusive at both ends.
                    EXPECT_EQ(*sub(m, {"workers", "customblocks", "dev"}).get_one<std::uint16_t>("port"), 65535);
                  }},
        MatchCase{"value_parser_keeps_text", line({"workers", "env", "set", "A=1", "--worker-id", kUuid, "B=2"}), {},
                  [](const Matches& m) {
                    // The matches keep the id text as typed, and vars gathers positionals from
                    // both sides of --worker-id.
                    const Matches& s = sub(m, {"workers", "env", "set"});
                    EXPECT_EQ(s.get_string("worker_id"), kUuid);
                    EXPECT_EQ(s.get_many<std::string>("vars"), (std::vector<std::string>{"A=1", "B=2"}));
                  }},
        MatchCase{"required_unless_other_present", line({"workers", "databases", "detach", "--data-source", "d"}), {},
                  [](const Matches& m) {
                    // database_key is required unless --data-source is given; given alone, data
                    // source satisfies it and the key stays absent.
                    EXPECT_FALSE(sub(m, {"workers", "databases", "detach"}).contains("database_key"));
                  }},
        MatchCase{"requires_met", line({"workers", "sync", "state", "get", "--preview", "-c", "cur", "k"}), {},
                  [](const Matches& m) {
                    // -c without --preview is refused (the requires_below row); with --preview it
                    // parses and holds the cursor.
                    EXPECT_EQ(sub(m, {"workers", "sync", "state", "get"}).get_string("cursor"), "cur");
                  }},
        MatchCase{"option_value_attached_to_short", line({"workers", "sync", "state", "get", "--preview", "-c=x", "k"}),
                  {},
                  [](const Matches& m) {
                    // A short option takes the text after "=" as its value, here "x".
                    EXPECT_EQ(sub(m, {"workers", "sync", "state", "get"}).get_string("cursor"), "x");
                  }},
        MatchCase{"own_help_flag", line({"tools", "call", "echo", "-h"}), {},
                  [](const Matches& m) {
                    // tools call has its help flag turned off and declares its own, so -h becomes
                    // an ordinary flag in its matches instead of printing help.
                    const Matches& c = sub(m, {"tools", "call"});
                    EXPECT_TRUE(c.flag("help"));
                    EXPECT_EQ(c.get_string("name"), "echo");
                  }},
        MatchCase{"dash_alone_is_a_value", line({"tools", "call", "echo", "--data", "-"}), {},
                  [](const Matches& m) { EXPECT_EQ(sub(m, {"tools", "call"}).get_string("data"), "-"); }},
        MatchCase{"empty_inline_value", line({"whoami", "--brivel-version="}), {},
                  [](const Matches& m) { EXPECT_EQ(sub(m, {"whoami"}).get_string("brivel_version"), ""); }},
        MatchCase{"global_short_in_cluster_at_depth", line({"workers", "list", "-v"}), {},
                  [](const Matches& m) { EXPECT_TRUE(m.flag("verbose")); }}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(LenientPreParse, FindsTheFirstWordAfterGlobalOptions) {
  // lenient_subcommand scans only past root options to the first word, without parsing the rest of
  // the line.
  Command tree = sample_tree();
  auto env = env_of({});
  // dev is taken as the value of --env, so the first word is tools, and --whatever after it is
  // never judged.
  EXPECT_EQ(lenient_subcommand(tree, line({"--env", "dev", "tools", "list", "--whatever"}), env), "tools");
  EXPECT_EQ(lenient_subcommand(tree, line({"tools", "--help"}), env), "tools");
  // The word is returned even though ravo is not a subcommand of the tree.
  EXPECT_EQ(lenient_subcommand(tree, line({"-v", "ravo"}), env), "ravo");
  // Stops silently on errors, help and version, and without a word.
  EXPECT_EQ(lenient_subcommand(tree, line({"--bogus", "tools", "list"}), env), std::nullopt);
  EXPECT_EQ(lenient_subcommand(tree, line({"--help", "tools"}), env), std::nullopt);
  EXPECT_EQ(lenient_subcommand(tree, line({"-V", "tools"}), env), std::nullopt);
  EXPECT_EQ(lenient_subcommand(tree, line({"-v"}), env), std::nullopt);
  // qa is not a defined --env value, and this error also ends the scan with nothing.
  EXPECT_EQ(lenient_subcommand(tree, line({"--env", "qa", "tools"}), env), std::nullopt);
}

TEST(InvalidSubcommandError, WordsTheRefusalAgainstTheTree) {
  Command tree = sample_tree();
  // Builds the same refusal parse gives for an unknown word, worded against the root's usage.
  ParseOutcome outcome = invalid_subcommand_error(tree, "tools");
  EXPECT_EQ(outcome.kind(), ErrorKind::InvalidSubcommand);
  EXPECT_EQ(outcome.exit_code(), 2);
  EXPECT_EQ(outcome.stream(), Stream::Stderr);
  EXPECT_EQ(outcome.message(), "unrecognized subcommand 'tools'");
  EXPECT_EQ(outcome.text(), usage_error("unrecognized subcommand 'tools'", kRootUsage));
}

TEST(ParseHelp, HelpOutcomesCarryTheRenderedHelp) {
  Command tree = sample_tree();
  auto env = env_of({});
  // Long help is reached by --help, and by the help subcommand placed anywhere in the path, as
  // via_help shows.
  auto long_help = parse(tree, line({"workers", "customblocks", "dev", "--help"}), env);
  ASSERT_FALSE(long_help.ok());
  EXPECT_EQ(long_help.error().text(), render_help_at(tree, {"workers", "customblocks", "dev"}, HelpMode::Long));
  auto via_help = parse(tree, line({"workers", "help", "customblocks", "dev"}), env);
  ASSERT_FALSE(via_help.ok());
  EXPECT_EQ(via_help.error().text(), long_help.error().text());
  auto short_help = parse(tree, line({"workers", "customblocks", "dev", "-h"}), env);
  ASSERT_FALSE(short_help.ok());
  EXPECT_EQ(short_help.error().text(), render_help_at(tree, {"workers", "customblocks", "dev"}, HelpMode::Short));
  // A group with no words gets its short help as an error, with exit code 2.
  auto as_error = parse(tree, line({"workers"}), env);
  ASSERT_FALSE(as_error.ok());
  EXPECT_EQ(as_error.error().text(), render_help_at(tree, {"workers"}, HelpMode::Short));
  EXPECT_EQ(as_error.error().exit_code(), 2);
}

TEST(Readers, FallbackErrorsAndTypedAccess) {
  Command tree = sample_tree();
  auto result = parse(tree, line({"workers", "customblocks", "dev", "--port", "80"}), env_of({}));
  ASSERT_TRUE(result.ok());
  const Matches& dev = *result->subcommand_matches("workers")->subcommand_matches("customblocks")
                            ->subcommand_matches("dev");
  // A given value reads back typed; a missing one gives a MissingRequiredArgument error naming its
  // id.
  auto port = get_required<std::uint16_t>(dev, "port");
  ASSERT_TRUE(port.ok());
  EXPECT_EQ(*port, 80);
  auto path = get_required<OsString>(dev, "path");
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error().kind(), ErrorKind::MissingRequiredArgument);
  EXPECT_EQ(path.error().message(), "the following required argument was not provided: path");
  // These builders carry their own wording, which differs from the texts parse writes for the same
  // cases.
  EXPECT_EQ(missing_subcommand_error().message(), "a subcommand is required but one was not provided");
  EXPECT_EQ(unknown_subcommand_error("x").message(), "the subcommand 'x' wasn't recognized");
  EXPECT_EQ(unknown_subcommand_error("x").exit_code(), 2);
}

TEST(ReadersDeathTest, TypeMismatchStopsTheProgram) {
  Command tree = sample_tree();
  auto result = parse(tree, line({"whoami", "--json"}), env_of({}));
  ASSERT_TRUE(result.ok());
  const Matches& whoami = *result->subcommand_matches("whoami");
  // json is a flag, so reading it as a string aborts; the message is checked up to ". ".
  EXPECT_DEATH((void)whoami.get_one<std::string>("json"), "Mismatch between definition and access of `json`. ");
  // An id the command never defined aborts with the same message as a type mismatch.
  EXPECT_DEATH((void)whoami.flag("nope"), "Mismatch between definition and access of `nope`. ");
}

TEST(ExternalSubcommands, KeepTheRestUnparsed) {
  // With external subcommands, an unknown first word ends the parse: -v before it is read, but
  // "--help" and the invalid byte after it are kept as raw words.
  Command cmd = Command("brv").external_subcommands().arg(Arg::flag("verbose").short_name('v'));
  auto result = parse(cmd, {"brv", "-v", "ravo", "--help", "x\xff"}, env_of({}));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->subcommand_name(), "ravo");
  EXPECT_EQ(result->subcommand()->matches.external_args(), (std::vector<OsString>{{"--help"}, {"x\xff"}}));
}

TEST(NonEmptyValues, AnEmptyValueIsAMissingValue) {
  // template and mode refuse empty values; name is an ordinary option that accepts one.
  Command cmd = Command("brv")
                    .arg(Arg::option("template").non_empty())
                    .arg(Arg::option("name"))
                    .arg(Arg::option("mode").non_empty().possible_values({"a", "b"}));
  // An empty value is refused both as a separate word and after "=", with the same text as no
  // value at all.
  for (const std::vector<std::string>& argv : {std::vector<std::string>{"brv", "--template", ""},
                                               std::vector<std::string>{"brv", "--template="}}) {
    auto refused = parse(cmd, argv, env_of({}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind(), ErrorKind::MissingValue);
    EXPECT_EQ(refused.error().text(),
              value_error("a value is required for '--template <TEMPLATE>' but none was supplied"));
  }
  // The refusal still lists the possible values when the option has a list.
  auto listed = parse(cmd, {"brv", "--mode", ""}, env_of({}));
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error().text(), value_error("a value is required for '--mode <MODE>' but none was supplied",
                                               "  [possible values: a, b]\n"));
  // Other options still take the empty text; a non-empty one takes any other.
  auto parsed = parse(cmd, {"brv", "--name", "", "--template", " "}, env_of({}));
  ASSERT_TRUE(parsed.ok()) << parsed.error().text();
  EXPECT_EQ(*parsed->get_one<std::string>("name"), "");
  EXPECT_EQ(*parsed->get_one<std::string>("template"), " ");
}

TEST(TreeEdits, FindRevealsAndRewords) {
  // Edits go through the pointers find returns, so they change the tree that help is rendered
  // from.
  Command tree = sample_tree();
  ASSERT_NE(tree.find({"workers", "customblocks", "dev"}), nullptr);
  EXPECT_EQ(tree.find({"workers", "nope"}), nullptr);
  // An alias path finds the same command as its defined name.
  EXPECT_EQ(tree.find({"workers", "env", "ls"}), tree.find({"workers", "env", "list"}));
  tree.find_subcommand("tools")->hide(false);
  tree.find_arg("env")->hide(false);
  Command* set = tree.find({"workers", "env", "set"});
  set->about("Set one or more environment variables for an app").after_long_help("apps text");
  set->find_arg("worker_id")->help("The ID of the app's worker");
  // After hide(false), tools appears in the root's command list and --env in its options.
  std::string root_help = *render_help_at(tree, {}, HelpMode::Short);
  EXPECT_NE(root_help.find("  tools    Call agent tools\n"), std::string::npos) << root_help;
  EXPECT_NE(root_help.find("--env <ENV>"), std::string::npos);
  std::string set_help = *render_help_at(tree, {"workers", "env", "set"}, HelpMode::Long);
  // The new about line now begins the long help, and the after_long_help text appears as its own
  // line.
  EXPECT_EQ(set_help.rfind("Set one or more environment variables for an app\n", 0), 0u);
  EXPECT_NE(set_help.find("The ID of the app's worker"), std::string::npos);
  EXPECT_NE(set_help.find("\napps text\n"), std::string::npos);
}

}  // namespace
}  // namespace brv::cli
