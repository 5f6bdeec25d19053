// The sections of the debug report against a temp configuration directory.
#include <gtest/gtest.h>

#include "commands/debug/experiments_section.h"
#include "commands/debug/file_sections.h"
#include "commands/debug/tokens_section.h"
#include "config/env.h"
#include "support/memory_credential_store.h"
#include "support/temp_dir.h"

namespace brv::commands::debug {
namespace {

using testing::write_file;

// Every test points BRIVEL_HOME at a fresh temp directory, so each section reads only the files
// the test writes there.
class DebugSectionsTest : public ::testing::Test {
protected:
  // env_ reads home_'s path, which relies on home_ being declared, and so constructed, before
  // env_.
  DebugSectionsTest() : env_{{"BRIVEL_HOME", home_.path().string()}} {}

  testing::TempDir home_;
  config::MapEnv env_;
};

TEST_F(DebugSectionsTest, AFileIsShownAsStoredOrAsNotFound) {
  const std::string path = (home_.path() / "config.json").string();
  const std::string head =
      "## Configuration\n\nThe global configuration file stores the CLI version and default workspace IDs per "
      "environment.\n\n**Path:** `" + path + "`\n\n";
  // A missing file prints "File not found." after the path.
  EXPECT_EQ(debug_config_section(env_), head + "File not found.\n\n");
  // Shown verbatim, even when it is not JSON; a final line feed of its own
  // gives an empty line before the closing fence.
  write_file(home_.path() / "config.json", "{not json\n");
  EXPECT_EQ(debug_config_section(env_), head + "```json\n{not json\n\n```\n\n");
  // A file whose bytes are not valid UTF-8 is reported as not found, just like a missing one.
  write_file(home_.path() / "config.json", "bad \xff bytes");
  EXPECT_EQ(debug_config_section(env_), head + "File not found.\n\n");

  // A configuration directory that cannot be determined.
  config::MapEnv nowhere{{"BRIVEL_HOME", (home_.path() / "missing").string()}};
  // When the directory cannot be determined, the path shows as N/A and no file line follows.
  EXPECT_EQ(debug_workspace_cache_section(nowhere),
            "## Workspace Cache\n\nThe workspace cache stores known workspaces per environment, used for the "
            "interactive workspace picker during login.\n\n**Path:** N/A\n\n");
}

TEST_F(DebugSectionsTest, TheProjectFileEndsTheReport) {
  const auto file = home_.path() / "w.json";
  const std::string head =
      "## Workers Config\n\nThe workers config file stores the local worker configuration for the current "
      "project.\n\n**Path:** `" + file.string() + "`\n\n";
  // This section ends with a single line feed, not a blank line.
  EXPECT_EQ(debug_workers_config_section(file), head + "File not found.\n");
  write_file(file, R"({"version":"1"})");
  // Content without a final line feed gets one before the closing fence.
  EXPECT_EQ(debug_workers_config_section(file), head + "```json\n{\"version\":\"1\"}\n```\n");
}

TEST_F(DebugSectionsTest, ExperimentsFromConfigJsonOnly) {
  // The experiments variable in the environment is ignored. Only the list in config.json counts.
  env_.set("BRIVEL_CLI_EXPERIMENTS", "ravo");
  EXPECT_EQ(debug_experiments_section(env_), "## Experiments\n\nNo experiments enabled.\n\n");
  write_file(home_.path() / "config.json", R"({"version":"1","experiments":["skills","apps"]})");
  EXPECT_EQ(debug_experiments_section(env_), "## Experiments\n\n- `skills`\n- `apps`\n\n");
  write_file(home_.path() / "config.json", "{");
  // A config.json that cannot be parsed gives "Could not read config." and not an empty list.
  EXPECT_EQ(debug_experiments_section(env_), "## Experiments\n\nCould not read config.\n\n");
}

// A credential store whose look-ups of one workspace fail.
class FailingStore final : public platform::CredentialStore {
public:
  explicit FailingStore(testing::MemoryCredentialStore& inner) : inner_(inner) {}
  // Only the id "broken" fails. Every other call goes to the in-memory store.
  Result<std::optional<std::string>> load_token(std::string_view id) override {
    if (id == "broken") return CliError::keychain("Failed to fetch token from keychain", nullptr);
    return inner_.load_token(id);
  }
  Status store_token(std::string_view id, std::string_view token) override { return inner_.store_token(id, token); }
  Status delete_token(std::string_view id) override { return inner_.delete_token(id); }

private:
  testing::MemoryCredentialStore& inner_;
};

TEST_F(DebugSectionsTest, TokenRowsShowOnlyTheTokensPiecesSorted) {
  const std::string payload = "AAAAAAARIjNEVWZ3iJmqu8zd7v8";  // space 00112233-4455-6677-8899-aabbccddeeff
  const std::string space = "00112233-4455-6677-8899-aabbccddeeff";
  config::WorkspacesCache cache;
  cache.environments["prod"]["p1"] = {"p1", "Zeta"};
  cache.environments["prod"]["p2"] = {"p2", "Alpha"};
  cache.environments["prod"]["p3"] = {"p3", "Alpha"};
  cache.environments["dev"]["d1"] = {"d1", "Zeta"};
  cache.environments["dev"]["broken"] = {"broken", "Beta"};
  cache.environments["dev"]["two"] = {"two", "Gamma"};
  testing::MemoryCredentialStore memory;
  memory.tokens = {{"p1", "secret.t1." + payload},
                   {"p2", "secret.t2." + payload + "="},
                   {"p3", "secret.t0." + payload},
                   {"d1", "secret.t3." + payload + ".signature"},
                   {"two", "secret.t4"}};
  FailingStore store(memory);
  // Rows are sorted by environment, then workspace name, then token id, so Alpha t0 comes before
  // Alpha t2. The token id is the second dot-separated piece of the token. The space ID comes from
  // the third piece: a trailing "=" gives N/A, but a fourth piece does not. A failed look-up or a
  // token with fewer pieces gives N/A for both.
  EXPECT_EQ(debug_token_rows(cache, store), (std::vector<DebugTokenRow>{
                                                {"dev", "N/A", "N/A", "Beta"},
                                                {"dev", "N/A", "N/A", "Gamma"},
                                                {"dev", "t3", space, "Zeta"},
                                                {"prod", "t0", space, "Alpha"},
                                                {"prod", "t2", "N/A", "Alpha"},
                                                {"prod", "t1", space, "Zeta"},
                                            }));
}

TEST_F(DebugSectionsTest, TheTokensTable) {
  testing::MemoryCredentialStore store;
  const std::string head =
      "## Authentication — Tokens\n\nNote: Only tokens referenced by the workspace cache are shown. Additional "
      "tokens may exist in the system keychain that are not listed here.\n\n";
  const std::string header =
      "| Environment | Token ID | Space ID | Workspace Name |\n|-------------|----------|----------|----------------|\n";
  // With no workspaces.json, the table is empty rather than an error.
  EXPECT_EQ(debug_tokens_section(env_, store), head + header + "\n");
  write_file(home_.path() / "workspaces.json",
             R"({"version":"1","environments":{"stg":{"s1":{"id":"s1","name":"Team\u001b[2J|A"}}}})");
  store.tokens["s1"] = "the-secret.tid.rest";
  const std::string section = debug_tokens_section(env_, store);
  // The escape sequence is removed from the name but the pipe is kept. A third piece of "rest"
  // gives no space ID.
  EXPECT_EQ(section, head + header + "| stg | tid | N/A | Team|A |\n\n");
  // The part of the token before the token id never appears in the report.
  EXPECT_EQ(section.find("the-secret"), std::string::npos);
  write_file(home_.path() / "workspaces.json", "[]");
  // A cache file that is valid JSON but not an object gives the "Could not read" line and no
  // table.
  EXPECT_EQ(debug_tokens_section(env_, store), head + "Could not read workspace cache.\n\n");
}

}  // namespace
}  // namespace brv::commands::debug
