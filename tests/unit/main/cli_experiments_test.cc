/*
 * Tests how apply_experiment_edits reshapes the full command tree for a list of enabled experiment
 * names. It checks which hidden commands the root help then lists and in which slot, which options
 * and subcommands appear, and how the apps env help is reworded. help_of renders help at a word
 * path, and help_section pulls the first word of each row of one section. The later tests check
 * two things: edits change only visibility and wording, never the parsed shape, and an edit ends
 * the process when its target command is absent.
 */
#include "main/cli_experiments.h"

#include <gtest/gtest.h>

#include <functional>

#include "cli/help.h"
#include "commands/shared/env/env_args.h"
#include "main/cli_tree.h"
#include "support/command_line.h"

namespace brv::main {
namespace {

using Names = std::vector<std::string>;

cli::Command edited(Names enabled) { return apply_experiment_edits(cli_command(), enabled); }

std::string help_of(const cli::Command& root, const Names& path, cli::HelpMode mode = cli::HelpMode::Short) {
  return testing::help_at(root, path, mode);
}

Names root_commands(const cli::Command& root) { return testing::help_section(help_of(root, {}), "Commands"); }

// The root listing with no experiment enabled, in display order; debug, completions, experiments
// and nuke never appear in it.
const Names kNoExperiment = {"api",    "auth",   "datasources", "files",  "pages",  "brivel-as-code", "login",
                             "tokens", "logout", "whoami",      "doctor", "update", "workers",        "help"};

// The epilogue as it closes a long help: after an empty line, with a line feed.
std::string closing(const std::string& epilogue) {
  // Long help puts a blank line before an epilogue and a line feed after it, so ends_with on this
  // string checks the whole tail.
  std::string out = "\n";
  out += epilogue;
  out += '\n';
  return out;
}

using testing::ends_with;

TEST(CliExperimentsTest, NoneOrUnknownNamesChangeNothing) {
  // Names match exactly: other casings, underscore spellings, a command name that is not an
  // experiment name ("tools") and the empty string all leave the tree unchanged.
  for (const Names& enabled : {Names{}, Names{"Apps", "RAVO", "agent_tools", "tools", ""}}) {
    cli::Command root = edited(enabled);
    EXPECT_EQ(root_commands(root), kNoExperiment);
    EXPECT_EQ(testing::help_section(help_of(root, {}), "Options"),
              (Names{"--verbose", "--workers-config-file", "--help", "--version"}));
    // The apps env help equals that of the unedited tree, so the rewording happens only when
    // "apps" itself is enabled.
    EXPECT_EQ(help_of(root, {"apps", "env", "set"}, cli::HelpMode::Long),
              help_of(cli_command(), {"apps", "env", "set"}, cli::HelpMode::Long));
  }
}

TEST(CliExperimentsTest, RevealedCommandsKeepTheirPlace) {
  struct Case {
    std::string experiment;
    Names commands;
  };
  // A revealed command takes a fixed slot rather than going to the end: tools after
  // brivel-as-code, skills and apps after update, ravo after workers.
  const Case cases[] = {
      {"apps",
       {"api", "auth", "datasources", "files", "pages", "brivel-as-code", "login", "tokens", "logout", "whoami",
        "doctor", "update", "apps", "workers", "help"}},
      {"skills",
       {"api", "auth", "datasources", "files", "pages", "brivel-as-code", "login", "tokens", "logout", "whoami",
        "doctor", "update", "skills", "workers", "help"}},
      {"agent-tools",
       {"api", "auth", "datasources", "files", "pages", "brivel-as-code", "tools", "login", "tokens", "logout",
        "whoami", "doctor", "update", "workers", "help"}},
      {"ravo",
       {"api", "auth", "datasources", "files", "pages", "brivel-as-code", "login", "tokens", "logout", "whoami",
        "doctor", "update", "workers", "ravo", "help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.experiment);
    EXPECT_EQ(root_commands(edited({c.experiment})), c.commands);
  }
}

// Only "ravo" adds create-from-ravo and subsets under datasources; another experiment such as
// "apps" leaves the default listing.
TEST(CliExperimentsTest, RavoRevealsDatasourcesSubcommands) {
  EXPECT_EQ(testing::help_section(help_of(edited({"ravo"}), {"datasources"}), "Commands"),
            (Names{"query", "resolve", "create-from-ravo", "subsets", "help"}));
  EXPECT_EQ(testing::help_section(help_of(edited({"apps"}), {"datasources"}), "Commands"),
            (Names{"query", "resolve", "help"}));
}

TEST(CliExperimentsTest, AppsRevealsConfigFileOption) {
  cli::Command root = edited({"apps"});
  EXPECT_EQ(testing::help_section(help_of(root, {}), "Options"),
            (Names{"--verbose", "--workers-config-file", "--apps-config-file", "--help", "--version"}));
  // find_arg takes the argument id with underscores, not the flag spelling shown in help.
  const cli::Arg* arg = root.find_arg("apps_config_file");
  ASSERT_NE(arg, nullptr);
  EXPECT_TRUE(arg->is_global());
  EXPECT_EQ(arg->env(), "BRIVEL_APPS_CONFIG_FILE");
  EXPECT_EQ(arg->help(), "Path to app.json config file (overrides default CWD lookup)");
}

TEST(CliExperimentsTest, AppsRewordsEnvSubcommands) {
  cli::Command root = edited({"apps"});
  const std::string app_worker = "The ID of the app's worker (reads from app.json if omitted)";
  const std::string apps_epilogue = closing(commands::shared::apps_env_long_help());

  std::string set = help_of(root, {"apps", "env", "set"}, cli::HelpMode::Long);
  // rfind with a start position of 0 can only match at the beginning, so this is a starts-with
  // check on the about line.
  EXPECT_TRUE(set.rfind("Set one or more environment variables for an app\n", 0) == 0) << set;
  EXPECT_NE(set.find(app_worker), std::string::npos);
  EXPECT_TRUE(ends_with(set, apps_epilogue)) << set;
  // The env epilogue belongs to long help only; short help for the same command leaves it out.
  EXPECT_EQ(help_of(root, {"apps", "env", "set"}).find("Environment Variables:"), std::string::npos);

  std::string pull = help_of(root, {"apps", "env", "pull"}, cli::HelpMode::Long);
  EXPECT_TRUE(pull.rfind("Pull remote environment variables into a local .env file\n", 0) == 0) << pull;
  EXPECT_NE(pull.find(app_worker), std::string::npos);
  EXPECT_TRUE(ends_with(pull, apps_epilogue));

  EXPECT_EQ(testing::help_section(help_of(root, {"apps", "env"}), "Commands"),
            (Names{"set", "list", "unset", "pull", "push", "help"}));
  std::string group = help_of(root, {"apps", "env"});
  // Rows are matched with their padding, so these checks also pin the column width of the listing.
  EXPECT_NE(group.find("list   List environment variables for an app [aliases: ls]"), std::string::npos) << group;
  EXPECT_NE(group.find("unset  Unset an environment variable for an app [aliases: delete, rm]"), std::string::npos);
  EXPECT_NE(group.find("push   Push local .env file to remote environment variables"), std::string::npos);

  // `workers env` keeps the workers wording.
  EXPECT_EQ(help_of(root, {"workers", "env", "set"}, cli::HelpMode::Long),
            help_of(reveal_apps_config_file(cli_command()), {"workers", "env", "set"}, cli::HelpMode::Long));
  std::string workers_set = help_of(root, {"workers", "env", "set"}, cli::HelpMode::Long);
  EXPECT_TRUE(workers_set.rfind("Set one or more environment variables for a worker\n", 0) == 0);
  EXPECT_TRUE(ends_with(workers_set, closing(commands::shared::workers_env_long_help())));
}

// Every command with its visibility-independent shape: names, aliases and
// argument ids, depth first.
void shape(const cli::Command& command, const std::string& prefix, Names& out) {
  // Each line is the space-separated command path followed by aliases and argument ids, with '!'
  // marking required ones. For example, command b under a, with required id x, gives "a b x!".
  // Help text and visibility are never read, so trees that differ only in those give equal lists.
  std::string line = prefix + command.name();
  for (const std::string& alias : command.aliases()) line += " alias:" + alias;
  for (const cli::Arg& arg : command.args()) line += " " + arg.id() + (arg.is_required() ? "!" : "");
  out.push_back(line);
  for (const cli::Command& sub : command.subcommands()) shape(sub, prefix + command.name() + " ", out);
}

TEST(CliExperimentsTest, AllFourRevealEverythingAndAcceptTheSameLines) {
  // Enabling all four lists every experiment command in its own slot, and the shape comparison
  // shows no command, alias or argument was added or removed.
  cli::Command all = edited({"ravo", "apps", "skills", "agent-tools"});
  EXPECT_EQ(root_commands(all),
            (Names{"api", "auth", "datasources", "files", "pages", "brivel-as-code", "tools", "login", "tokens",
                   "logout", "whoami", "doctor", "update", "skills", "apps", "workers", "ravo", "help"}));
  Names before, after;
  shape(cli_command(), "", before);
  shape(all, "", after);
  EXPECT_EQ(before, after);
  // Hidden items never listed: debug, completions, experiments, nuke, --env, --unsafe-verbose.
  std::string help = help_of(all, {});
  // A plain substring search over the root help, so a hidden name must not appear anywhere in it,
  // not just as a row.
  for (const char* hidden : {"debug", "completions", "experiments", "nuke", "--env", "--unsafe-verbose"}) {
    EXPECT_EQ(help.find(hidden), std::string::npos) << hidden;
  }
}

TEST(CliExperimentsDeathTest, MissingTargetEndsTheProcess) {
  // Each reveal or reword looks up its target by name. On a bare root without that command, it
  // ends the process with a message naming the missing path.
  EXPECT_DEATH((void)reveal_subcommand(cli::Command("brv"), "apps"), "command tree has no apps");
  EXPECT_DEATH((void)reword_apps_env_commands(cli::Command("brv")), "command tree has no apps env");
}

}  // namespace
}  // namespace brv::main
