/*
 * Tests the full command tree from cli_command() through one shared CommandLine. It covers root
 * and per-command help text, and the kind, stream and exit code of each way parsing stops. It also
 * covers global options taken from words or environment variables, and how cli_from_matches maps
 * matches onto the Cli struct and its command variant. read expects a successful parse and
 * conversion, and stop expects parsing to stop and returns that outcome. Help checks compare exact
 * about lines, section rows and epilogues, so a wording or column-width change in the tree fails
 * here.
 */
#include "main/cli_tree.h"

#include <gtest/gtest.h>

#include "cli/help.h"
#include "support/command_line.h"

namespace brv::main {
namespace {

namespace shared = commands::shared;
using Names = std::vector<std::string>;

// Root listing in display order; completions, debug, experiments and nuke parse (see
// EachTopLevelCommandReadsIntoItsAlternative) but are never listed.
const Names kShownCommands = {"api",    "auth",   "datasources", "files",  "pages",   "brivel-as-code", "login",
                              "tokens", "logout", "whoami",      "doctor", "update",  "workers",        "help"};

// Shared by the environment lists below so one wording appears in every expectation that shows
// this variable.
const std::string kKeyring =
    "Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the OS keychain";

// `brv …` against the whole tree, built once.
const testing::CommandLine& brv_line() {
  // A function-local static, built on first use and then reused by every test in this file; it is
  // const, so each parse reads the same tree.
  static const testing::CommandLine line(cli_command());
  return line;
}

// Environment variables for a case come from env, so the variable cases below are set per call.
cli::ParseResult<cli::Matches> parse(const std::vector<std::string>& words,
                                     std::map<std::string, std::string> env = {}) {
  return brv_line().parse(words, std::move(env));
}

// On a failed parse or conversion, records a non-fatal failure and returns a default Cli, so the
// calling test keeps running.
Cli read(const std::vector<std::string>& words, std::map<std::string, std::string> env = {}) {
  auto parsed = parse(words, std::move(env));
  EXPECT_TRUE(parsed.ok()) << testing::stop_text(parsed);
  if (!parsed.ok()) return Cli{};
  auto cli = cli_from_matches(*parsed);
  EXPECT_TRUE(cli.ok()) << (cli.ok() ? "" : cli.error().text());
  return cli.ok() ? std::move(*cli) : Cli{};
}

// When parsing unexpectedly succeeds, returns a DisplayHelp outcome whose texts are "<parsed>", so
// the caller's text checks fail visibly.
cli::ParseOutcome stop(const std::vector<std::string>& words, std::map<std::string, std::string> env = {}) {
  auto parsed = parse(words, std::move(env));
  EXPECT_FALSE(parsed.ok());
  if (parsed.ok()) return cli::ParseOutcome(cli::ErrorKind::DisplayHelp, "<parsed>", "<parsed>");
  return std::move(parsed).error();
}

using testing::ends_with;

TEST(CliTreeTest, RootHelpListsShownCommandsAndOptions) {
  // -h is the short help; here it includes the about line, usage, command rows and option rows.
  std::string help = stop({"-h"}).text();
  EXPECT_EQ(testing::help_section(help, "Commands"), kShownCommands) << help;
  EXPECT_EQ(testing::help_section(help, "Options"),
            (Names{"--verbose", "--workers-config-file", "--help", "--version"}));
  // A starts-with check pinning the about line, one blank line and the usage line.
  EXPECT_TRUE(help.rfind("Brivel CLI (Beta)\n\nUsage: brv [OPTIONS] <COMMAND>\n", 0) == 0) << help;
  // --env parses (see GlobalOptions) but stays out of the help text.
  EXPECT_EQ(help.find("--env"), std::string::npos);
}

// No words at all gives the same short help as -h, but as a usage error on stderr with exit code
// 2. A lone global flag such as -v is a missing-subcommand error instead.
TEST(CliTreeTest, NoArgumentsIsShortHelpAsUsageError) {
  cli::ParseOutcome outcome = stop({});
  EXPECT_EQ(outcome.kind(), cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
  EXPECT_EQ(outcome.stream(), cli::Stream::Stderr);
  EXPECT_EQ(outcome.exit_code(), 2);
  EXPECT_EQ(outcome.text(), stop({"-h"}).text());
  EXPECT_EQ(outcome.text().find("Environment Variables:"), std::string::npos);

  cli::ParseOutcome verbose_only = stop({"-v"});
  EXPECT_EQ(verbose_only.kind(), cli::ErrorKind::MissingSubcommand);
  EXPECT_EQ(verbose_only.exit_code(), 2);
}

// --help is long help, which ends with the environment variable list and exits 0; the help
// subcommand renders the same text.
TEST(CliTreeTest, RootLongHelpEndsWithEnvironmentList) {
  const std::string epilogue =
      "\n\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  FORCE_HYPERLINK             Set to 1 to emit terminal hyperlinks, or 0 to disable them\n"
      "  NO_COLOR                    Disable color and automatic terminal hyperlinks\n"
      "  NO_HYPERLINK                Set to 1 to disable terminal hyperlinks unless forced\n"
      "  BRIVEL_API_BASE_URL         Base URL for separate API-host requests (default varies by --env)\n"
      "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
      "  BRIVEL_BASE_URL             Base URL for login and workers requests (default varies by --env)\n"
      "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
      "  BRIVEL_KEYRING              " + kKeyring + "\n"
      "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n";
  cli::ParseOutcome outcome = stop({"--help"});
  EXPECT_EQ(outcome.kind(), cli::ErrorKind::DisplayHelp);
  EXPECT_EQ(outcome.exit_code(), 0);
  EXPECT_TRUE(ends_with(outcome.text(), epilogue)) << outcome.text();
  EXPECT_EQ(stop({"help"}).text(), outcome.text());
}

// The version flag works at the root and after subcommands of any depth, in both spellings, and
// always gives the same line.
TEST(CliTreeTest, VersionAtEveryLevel) {
  for (auto words : {std::vector<std::string>{"-V"}, std::vector<std::string>{"workers", "--version"},
                     std::vector<std::string>{"auth", "-V"},
                     std::vector<std::string>{"workers", "env", "set", "--version"}}) {
    auto parsed = parse(words);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), cli::ErrorKind::DisplayVersion);
    EXPECT_EQ(parsed.error().text(), "brv 0.23.35\n");
  }
}

TEST(CliTreeTest, GlobalOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::map<std::string, std::string> env;
    std::optional<shared::Environment> environment;
    bool verbose;
    bool unsafe_verbose;
    std::optional<std::string> workers_config;
    std::optional<std::string> apps_config;
  };
  using shared::Environment;
  // The fields after words and env are expected values; nullopt means the option ended up unset.
  // Accepted values include "staging" for Stg and "production" for Prod. A given option beats its
  // environment variable, and an empty variable counts as unset.
  const std::vector<Case> cases = {
      {"nothing", {"whoami"}, {}, std::nullopt, false, false, std::nullopt, std::nullopt},
      {"-v after", {"whoami", "-v"}, {}, std::nullopt, true, false, std::nullopt, std::nullopt},
      {"-v before", {"-v", "whoami"}, {}, std::nullopt, true, false, std::nullopt, std::nullopt},
      {"both verbose", {"-v", "--unsafe-verbose", "whoami"}, {}, std::nullopt, true, true, std::nullopt, std::nullopt},
      {"unsafe deep", {"workers", "env", "list", "--unsafe-verbose", "--verbose"}, {}, std::nullopt, true, true,
       std::nullopt, std::nullopt},
      {"staging", {"--env", "staging", "whoami"}, {}, Environment::Stg, false, false, std::nullopt, std::nullopt},
      {"env deep", {"workers", "env", "list", "--env", "local"}, {}, Environment::Local, false, false, std::nullopt,
       std::nullopt},
      {"BRIVEL_ENV", {"whoami"}, {{"BRIVEL_ENV", "dev"}}, Environment::Dev, false, false, std::nullopt, std::nullopt},
      {"BRIVEL_ENV alias", {"whoami"}, {{"BRIVEL_ENV", "production"}}, Environment::Prod, false, false, std::nullopt,
       std::nullopt},
      {"option wins", {"--env", "prod", "whoami"}, {{"BRIVEL_ENV", "dev"}}, Environment::Prod, false, false,
       std::nullopt, std::nullopt},
      {"empty variable is unset", {"whoami"}, {{"BRIVEL_ENV", ""}}, std::nullopt, false, false, std::nullopt,
       std::nullopt},
      {"config files", {"whoami", "--workers-config-file", "w.json", "--apps-config-file", "a.json"}, {}, std::nullopt,
       false, false, "w.json", "a.json"},
      {"config file variables", {"whoami"},
       {{"BRIVEL_WORKERS_CONFIG_FILE", "/p/workers.json"}, {"BRIVEL_APPS_CONFIG_FILE", "/p/app.json"}},
       std::nullopt, false, false, "/p/workers.json", "/p/app.json"},
      {"config option wins", {"--workers-config-file", "cli.json", "whoami"},
       {{"BRIVEL_WORKERS_CONFIG_FILE", "env.json"}}, std::nullopt, false, false, "cli.json", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse(c.words, c.env);
    ASSERT_TRUE(parsed.ok()) << testing::stop_text(parsed);
    auto cli = cli_from_matches(*parsed);
    ASSERT_TRUE(cli.ok());
    EXPECT_EQ(cli->env, c.environment);
    EXPECT_EQ(cli->verbose, c.verbose);
    EXPECT_EQ(cli->unsafe_verbose, c.unsafe_verbose);
    // Turns the optional path into optional text so it can be compared with the expected strings.
    auto as_text = [](const std::optional<std::filesystem::path>& p) {
      return p ? std::optional<std::string>(p->string()) : std::nullopt;
    };
    EXPECT_EQ(as_text(cli->workers_config_file), c.workers_config);
    EXPECT_EQ(as_text(cli->apps_config_file), c.apps_config);
  }
}

TEST(CliTreeTest, GlobalOptionErrors) {
  // --unsafe-verbose needs --verbose alongside it; alone it stops with a missing-required-argument
  // error and exit code 2.
  cli::ParseOutcome unsafe = stop({"--unsafe-verbose", "whoami"});
  EXPECT_EQ(unsafe.kind(), cli::ErrorKind::MissingRequiredArgument);
  EXPECT_EQ(unsafe.exit_code(), 2);

  // Values are case-sensitive: "Prod" and "PROD" are refused like an unknown name, and the error
  // lists the four accepted spellings.
  for (const char* value : {"qa", "Prod", "PROD"}) {
    cli::ParseOutcome bad = stop({"--env", value, "whoami"});
    EXPECT_EQ(bad.kind(), cli::ErrorKind::InvalidValue);
    EXPECT_EQ(bad.message(), std::string("invalid value '") + value + "' for '--env <ENV>'");
    EXPECT_NE(bad.text().find("[possible values: local, dev, stg, prod]"), std::string::npos);
  }
  // A bad value in BRIVEL_ENV is refused the same way as a bad --env word.
  EXPECT_EQ(stop({"whoami"}, {{"BRIVEL_ENV", "qa"}}).kind(), cli::ErrorKind::InvalidValue);
}

TEST(CliTreeTest, EachTopLevelCommandReadsIntoItsAlternative) {
  // Indexes follow the alternative order of CliCommand. Adding or reordering an alternative must
  // update this table and the size check.
  EXPECT_EQ(std::variant_size_v<CliCommand>, 21u);
  struct Case {
    std::vector<std::string> words;
    std::size_t index;
  };
  const std::vector<Case> cases = {
      {{"api", "ls"}, 0},
      {{"auth", "token"}, 1},
      {{"datasources", "query", "0f8fad5b-d9cb-469f-a165-70867728950e"}, 2},
      {{"files", "ls"}, 3},
      {{"pages", "get", "p"}, 4},
      {{"brivel-as-code", "new"}, 5},
      {{"tools", "ls"}, 6},
      {{"login"}, 7},
      {{"tokens", "rotate"}, 8},
      {{"logout"}, 9},
      {{"whoami"}, 10},
      {{"completions", "bash"}, 11},
      {{"debug"}, 12},
      {{"doctor"}, 13},
      {{"experiments", "enable", "x"}, 14},
      {{"nuke"}, 15},
      {{"update"}, 16},
      {{"skills", "upload"}, 17},
      {{"apps", "env", "list"}, 18},
      {{"workers", "env", "ls"}, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    auto parsed = parse(c.words);
    ASSERT_TRUE(parsed.ok()) << testing::stop_text(parsed);
    auto cli = cli_from_matches(*parsed);
    ASSERT_TRUE(cli.ok());
    EXPECT_EQ(cli->command.index(), c.index);
  }
}

TEST(CliTreeTest, CommandsDefinedAtTheRoot) {
  EXPECT_EQ(std::get<Completions>(read({"completions", "zsh"}).command).shell, shared::CompletionShell::Zsh);
  // --yes is the only field of NukeArgs; without the flag it reads as false.
  EXPECT_EQ(std::get<NukeArgs>(read({"nuke", "--yes"}).command), NukeArgs{true});
  EXPECT_EQ(std::get<NukeArgs>(read({"nuke"}).command), NukeArgs{false});
  // The experiment name is kept as typed; "Whatever" is not checked against known experiments at
  // this stage.
  EXPECT_EQ(std::get<Experiments>(read({"experiments", "enable", "Whatever"}).command).command,
            ExperimentsCommand(ExperimentsEnable{"Whatever"}));
  EXPECT_EQ(std::get<Experiments>(read({"experiments", "disable", "ravo"}).command).command,
            ExperimentsCommand(ExperimentsDisable{"ravo"}));
  // subsets reads into alternative 3 and create-from-ravo into alternative 2 of
  // DatasourcesCommand. The --parent id without dashes is accepted, since read requires success.
  EXPECT_EQ(std::get<DatasourcesCommand>(
                read({"datasources", "subsets", "ls", "0f8fad5b-d9cb-469f-a165-70867728950e"}).command)
                .index(),
            3u);
  EXPECT_EQ(std::get<DatasourcesCommand>(
                read({"datasources", "create-from-ravo", "t1", "--parent", "0f8fad5bd9cb469fa16570867728950e"})
                    .command)
                .index(),
            2u);
  // rm is an alias of unset, so it reads into the unset arguments nested in the workers env
  // variant.
  auto workers = std::get<WorkersCommand>(read({"workers", "env", "rm", "KEY"}).command);
  EXPECT_EQ(std::get<shared::env::unset::Args>(std::get<shared::EnvCommand>(workers)).key, "KEY");

  // The shell argument is required and limited to the listed names; tcsh is refused as an invalid
  // value.
  EXPECT_EQ(stop({"completions"}).kind(), cli::ErrorKind::MissingRequiredArgument);
  cli::ParseOutcome shell = stop({"completions", "tcsh"});
  EXPECT_EQ(shell.kind(), cli::ErrorKind::InvalidValue);
  EXPECT_NE(shell.text().find("[possible values: bash, elvish, fish, powershell, zsh]"), std::string::npos);
  // Every group needs a subcommand; naming only the group shows its help as a usage error with
  // code 2.
  for (const char* group : {"experiments", "datasources", "auth", "tokens", "workers", "apps", "tools", "ravo", "files",
                            "pages", "skills", "brivel-as-code"}) {
    SCOPED_TRACE(group);
    cli::ParseOutcome outcome = stop({group});
    EXPECT_EQ(outcome.kind(), cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
    EXPECT_EQ(outcome.exit_code(), 2);
  }
}

TEST(CliTreeTest, DatasourcesHelp) {
  std::string listing = stop({"datasources", "-h"}).text();
  // The short listing shows only query and resolve. create-from-ravo and subsets still parse and
  // render their own help below.
  EXPECT_EQ(testing::help_section(listing, "Commands"), (Names{"query", "resolve", "help"}));

  const std::string about = "Create a Brivel database that syncs from an Ravo table (Ravo alpha)";
  // -h gives only the about line before Usage; --help inserts the long description paragraph
  // between them.
  std::string short_help = stop({"datasources", "create-from-ravo", "-h"}).text();
  EXPECT_TRUE(short_help.rfind(about + "\n\nUsage: ", 0) == 0) << short_help;
  std::string long_help = stop({"datasources", "create-from-ravo", "--help"}).text();
  EXPECT_TRUE(long_help.rfind(about +
                                  "\n\nThe database syncs from the table's model view, which is made if it is "
                                  "missing. A table has at most one such database; when it exists, this prints it."
                                  "\n\nUsage: ",
                              0) == 0)
      << long_help;

  const std::string epilogue =
      "\n\x1b[1;4mExamples:\x1b[0m\n"
      "  brv datasources query <url-or-data-source-id>\n"
      "  brv datasources query <url-or-data-source-id> --limit 50\n"
      "  brv datasources query <url-or-data-source-id> --start-cursor <cursor> --json\n"
      "  brv datasources query <url-or-data-source-id> --filter '{\"property\":\"Done\",\"checkbox\":{\"equals\":"
      "true}}'\n"
      "  brv datasources resolve <database-id>\n"
      "  brv datasources resolve <database-id> --json\n"
      "\n"
      "\x1b[1;4mNotes:\x1b[0m\n"
      "  `brv datasources query` accepts a data source ID, a database ID, or a Brivel URL. Database IDs and URLs "
      "resolve to the database's single data source.\n"
      "  A database can hold multiple data sources; use `brv datasources resolve <database-id>` to list them, then "
      "query one by ID.\n"
      "\n"
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"
      "  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups used to resolve the latest version\n"
      "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
      "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
      "  BRIVEL_ENV                  Environment to target for other CLI commands (same as --env)\n"
      "  BRIVEL_HOME                 Override the CLI state root for cache and config\n"
      "  XDG_CACHE_HOME              XDG base directory for cached OpenAPI specs (fallback)\n"
      "  XDG_CONFIG_HOME             XDG base directory for config/auth state (fallback)\n";
  // Examples, notes and the environment list all live in the long help epilogue; short help has
  // none of them.
  EXPECT_TRUE(ends_with(stop({"datasources", "--help"}).text(), epilogue)) << stop({"datasources", "--help"}).text();
  EXPECT_EQ(stop({"datasources", "-h"}).text().find("Examples:"), std::string::npos);
}

// debug and doctor share one epilogue; the one for nuke leaves out BRIVEL_ENV.
TEST(CliTreeTest, DebugDoctorNukeLongHelp) {
  const std::string debug =
      "\n\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_ENV             Environment to target: local, dev, stg, prod (same as --env)\n"
      "  BRIVEL_HOME            Override config directory path\n"
      "  BRIVEL_KEYRING         " + kKeyring + "\n"
      "  XDG_CONFIG_HOME        XDG base directory for config (fallback)\n";
  const std::string nuke =
      "\n\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_HOME            Override config directory path\n"
      "  BRIVEL_KEYRING         " + kKeyring + "\n"
      "  XDG_CONFIG_HOME        XDG base directory for config (fallback)\n";
  EXPECT_TRUE(ends_with(stop({"debug", "--help"}).text(), debug));
  EXPECT_TRUE(ends_with(stop({"doctor", "--help"}).text(), debug));
  // "help nuke" renders the long help, the same form as "nuke --help".
  EXPECT_TRUE(ends_with(stop({"help", "nuke"}).text(), nuke));
  // The padded --yes row shows the option appears in nuke's option column.
  EXPECT_NE(stop({"nuke", "--help"}).text().find("      --yes   "), std::string::npos);
  // Short help for these three commands never carries the environment list.
  for (const char* command : {"debug", "doctor", "nuke"}) {
    EXPECT_EQ(stop({command, "-h"}).text().find("Environment Variables:"), std::string::npos) << command;
  }
}

TEST(CliTreeTest, RavoLongHelp) {
  const std::string epilogue =
      "\n\x1b[1;4mScope:\x1b[0m\n"
      "  A narrow control surface over Brivel Ravo for scripts and agents:\n"
      "  workspace status, name-addressed table declarations, schema and view\n"
      "  inspection, column and view-property management, table indexes, and row\n"
      "  reads. There is no SQL and no single-row write; `rows import` is the only\n"
      "  command that writes row data.\n"
      "\n"
      "\x1b[1;4mAlpha Access:\x1b[0m\n"
      "  The command is unrecognized until the local experiment is enabled:\n"
      "\n"
      "    brv experiments enable ravo\n"
      "\n"
      "  Agent environments may instead set BRIVEL_CLI_EXPERIMENTS=ravo, which\n"
      "  overrides the user config. Local enablement never grants server access;\n"
      "  the workspace also needs the ravo feature gate.\n"
      "\n"
      "\x1b[1;4mOutput:\x1b[0m\n"
      "  Structured commands print human tables on a terminal, tab-separated\n"
      "  records with --plain, and stable pretty-printed JSON with --json. Piped\n"
      "  output defaults to --plain. Data goes to stdout; confirmations,\n"
      "  continuation hints, and errors go to stderr.\n"
      "\n"
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
      "  BRIVEL_BASE_URL             Base URL for Ravo requests (default varies by --env)\n"
      "  BRIVEL_CLI_EXPERIMENTS      Experiments to enable; set to ravo to enable this alpha (overrides user config)\n"
      "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
      "  BRIVEL_KEYRING              " + kKeyring + "\n"
      "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n";
  // Long help for ravo ends with its scope, access, output and environment sections in this order.
  std::string help = stop({"ravo", "--help"}).text();
  EXPECT_TRUE(ends_with(help, epilogue)) << help;
  // Starts-with check on the about line, matched through its trailing line feed.
  EXPECT_TRUE(help.rfind("Manage Brivel Ravo (alpha)\n", 0) == 0);
}

}  // namespace
}  // namespace brv::main
