/*
 * Checks the environment-variable help sections the workers commands append. rows_of turns a
 * section into its variable names, asserting the heading, indent and description column on the
 * way. The test compares the name lists of four variants and the rows whose wording differs
 * between them. It also checks that the unchecked worker ID positional accepts any text.
 */
#include "commands/workers/common_args.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/command_line.h"

namespace brv::commands::workers {
namespace {

// The heading is wrapped in bold-and-underline escape codes plus a reset, and it must equal the
// first line exactly.
const std::string kHeading = "\x1b[1;4mEnvironment Variables:\x1b[0m";

// The variable names of a section, checking on the way that each row's
// description starts in column 31 and that no line feed ends the text.
std::vector<std::string> rows_of(const std::string& section) {
  // A section must not end with a line feed, so whatever joins it to the rest of the help supplies
  // line breaks.
  EXPECT_NE(section.back(), '\n');
  std::istringstream in(section);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, kHeading);
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
    // The name runs from index 2 to the next space. For "  BRIVEL_ENV   Environment..." that gives
    // BRIVEL_ENV.
    std::string name = line.substr(2, line.find(' ', 2) - 2);
    EXPECT_GE(line.size(), 31u);
    EXPECT_NE(line[30], ' ') << line;
    // The padding after the name must end exactly at index 30, so every description starts in the
    // same column whatever the name's length.
    EXPECT_EQ(line.find_first_not_of(' ', 2 + name.size()), 30u) << line;
    names.push_back(name);
  }
  return names;
}

TEST(WorkersCommonArgsTest, EnvironmentSectionVariants) {
  using Names = std::vector<std::string>;
  // Names are compared in order, and each list is alphabetical. The variants differ in which base
  // URL they list: standard has BRIVEL_BASE_URL, webhooks list has BRIVEL_API_BASE_URL, and make
  // has both. The sample section drops the keyring, workspace and config-file rows.
  EXPECT_EQ(rows_of(standard_env_section()),
            (Names{"BRIVEL_API_TOKEN", "BRIVEL_BASE_URL", "BRIVEL_ENV", "BRIVEL_KEYRING", "BRIVEL_WORKERS_CONFIG_FILE",
                   "BRIVEL_WORKSPACE_ID"}));
  EXPECT_EQ(rows_of(webhooks_list_env_section()),
            (Names{"BRIVEL_API_BASE_URL", "BRIVEL_API_TOKEN", "BRIVEL_ENV", "BRIVEL_KEYRING",
                   "BRIVEL_WORKERS_CONFIG_FILE", "BRIVEL_WORKSPACE_ID"}));
  EXPECT_EQ(rows_of(make_env_section()),
            (Names{"BRIVEL_API_BASE_URL", "BRIVEL_API_DOCS_BASE_URL", "BRIVEL_API_TOKEN", "BRIVEL_API_VERSION",
                   "BRIVEL_BASE_URL", "BRIVEL_ENV", "BRIVEL_HOME", "BRIVEL_KEYRING", "BRIVEL_WORKERS_CONFIG_FILE",
                   "BRIVEL_WORKSPACE_ID", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}));
  EXPECT_EQ(rows_of(sample_env_section()),
            (Names{"BRIVEL_API_BASE_URL", "BRIVEL_API_DOCS_BASE_URL", "BRIVEL_API_TOKEN", "BRIVEL_API_VERSION",
                   "BRIVEL_ENV", "BRIVEL_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}));

  // The rows whose wording differs between variants.
  EXPECT_NE(webhooks_list_env_section().find(
                "  BRIVEL_API_BASE_URL         Base URL for non-login API requests (default varies by --env)\n"),
            std::string::npos);
  EXPECT_NE(make_env_section().find("  BRIVEL_API_TOKEN            Override the token used for authentication\n"),
            std::string::npos);
  EXPECT_NE(make_env_section().find(
                "  BRIVEL_ENV                  Environment to target for saved workspace tokens (same as --env)\n"),
            std::string::npos);
  EXPECT_NE(sample_env_section().find(
                "  BRIVEL_ENV                  Environment to target for other CLI commands (same as --env)\n"),
            std::string::npos);
  EXPECT_NE(sample_env_section().find(
                "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"),
            std::string::npos);
}

TEST(WorkersCommonArgsTest, UncheckedWorkerIdTakesAnyText) {
  // A minimal command tree holding only the positional. A value with a space and capitals comes
  // back unchanged under the "worker_id" key.
  cli::Command root = cli::Command("brv").subcommand(cli::Command("list").arg(unchecked_worker_id_positional()));
  auto parsed = testing::CommandLine(root).parse({"list", "My Worker"});
  ASSERT_TRUE(parsed.ok()) << testing::stop_text(parsed);
  EXPECT_EQ(testing::matches_at(*parsed, {"list"}).get_string("worker_id"), "My Worker");
}

}  // namespace
}  // namespace brv::commands::workers
