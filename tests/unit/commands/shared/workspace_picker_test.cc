// The workspace picker's labels and default item, the selection of `apps
// link` without a terminal, and the picker itself under a pseudo-terminal
// (through the workspace_picker_demo program).
#include "commands/shared/workspace_picker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/terminal_probe.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"

namespace brv::commands::shared {
namespace {

using config::WorkspaceEntry;

// UUID-shaped IDs whose first group tells them apart; the config tests make kC the default so the
// picker lands on the last item.
constexpr const char* kA = "aaaaaaaa-0000-0000-0000-000000000001";
constexpr const char* kB = "bbbbbbbb-0000-0000-0000-000000000002";
constexpr const char* kC = "cccccccc-0000-0000-0000-000000000003";

// Once any two names repeat, every label gets its ID in parentheses, even the unique one;
// otherwise the names are used alone, and an empty list gives no labels.
TEST(WorkspaceLabelsTest, IdsOnlyWhenNeighboursShareAName) {
  EXPECT_EQ(workspace_labels({{"1", "Acme"}, {"2", "Beta"}}), (std::vector<std::string>{"Acme", "Beta"}));
  EXPECT_EQ(workspace_labels({{"1", "Acme"}, {"2", "Acme"}, {"3", "Beta"}}),
            (std::vector<std::string>{"Acme (1)", "Acme (2)", "Beta (3)"}));
  EXPECT_EQ(workspace_labels({{"1", "Solo"}}), (std::vector<std::string>{"Solo"}));
  EXPECT_TRUE(workspace_labels({}).empty());
}

// Reads workspaces.json and config.json from a temporary BRIVEL_HOME, through a map environment
// that the tests change as they go.
class PickerStateTest : public ::testing::Test {
protected:
  PickerStateTest() : env_{{"BRIVEL_HOME", tmp_.path().string()}} {}

  // Writes workspaces.json with the entries keyed by ID under one environment. The default prod
  // matches the environment that select asks for, and each call replaces the whole file.
  void cache(const std::vector<WorkspaceEntry>& entries, const std::string& environment = "prod") {
    std::string members;
    for (const auto& e : entries) {
      if (!members.empty()) members += ", ";
      members += "\"" + e.id + "\": {\"id\": \"" + e.id + "\", \"name\": \"" + e.name + "\"}";
    }
    brv::testing::write_file(tmp_ / "workspaces.json",
                             R"({"version": "1", "environments": {")" + environment + "\": {" + members + "}}}");
  }

  // Both flags default to false, so a plain call runs with no terminal on standard input or
  // standard error.
  Result<std::string> select(std::optional<std::string> arg, bool stdin_tty = false, bool stderr_tty = false) {
    platform::FixedTerminalProbe probe(stdin_tty, true, stderr_tty);
    output::PromptTerminal terminal;
    terminal.probe = &probe;
    return select_workspace_id(env_, config::Environment::Prod, arg, terminal);
  }

  brv::testing::TempDir tmp_;
  config::MapEnv env_;
};

// With no config.json, a default set only for another environment, an ID not in the list, or a
// config that fails to parse, the first item is the default.
TEST_F(PickerStateTest, DefaultItemIsTheConfiguredWorkspace) {
  const std::vector<WorkspaceEntry> entries = {{kA, "A"}, {kB, "B"}, {kC, "C"}};
  EXPECT_EQ(default_workspace_index(env_, config::Environment::Prod, entries), 0u) << "no config.json";
  brv::testing::write_file(tmp_ / "config.json", std::string(R"({"version": "1", "defaultWorkspaceIds": {"prod": ")") + kC + "\"}}");
  // kC is third in the list, so its index is 2.
  EXPECT_EQ(default_workspace_index(env_, config::Environment::Prod, entries), 2u);
  EXPECT_EQ(default_workspace_index(env_, config::Environment::Dev, entries), 0u);
  brv::testing::write_file(tmp_ / "config.json", R"({"version": "1", "defaultWorkspaceIds": {"prod": "gone"}})");
  EXPECT_EQ(default_workspace_index(env_, config::Environment::Prod, entries), 0u) << "not in the list";
  brv::testing::write_file(tmp_ / "config.json", "{");
  EXPECT_EQ(default_workspace_index(env_, config::Environment::Prod, entries), 0u) << "unreadable";
}

// Checks the sources in turn: the argument, then BRIVEL_WORKSPACE_ID, then the cache. Each later
// case clears or replaces what decided the earlier one.
TEST_F(PickerStateTest, SelectionWithoutATerminal) {
  cache({{kA, "A"}, {kB, "B"}});
  EXPECT_EQ(*select(std::string("given")), "given") << "the argument wins and is not checked again";

  env_.set("BRIVEL_WORKSPACE_ID", "DDDDDDDD-0000-0000-0000-000000000004");
  // Uppercase hex is accepted as UUID-shaped, while a value with a space is refused as a user
  // error.
  EXPECT_EQ(*select(std::nullopt), "DDDDDDDD-0000-0000-0000-000000000004");
  env_.set("BRIVEL_WORKSPACE_ID", "my workspace");
  auto invalid = select(std::nullopt);
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().kind(), CliError::Kind::User);
  EXPECT_EQ(invalid.error().message(),
            "Invalid workspace ID `my workspace`. Expected a UUID. Hint: Copy the workspace ID from your Brivel "
            "workspace settings.");
  EXPECT_EQ(invalid.error().hint(), std::optional<std::string>("Set a valid BRIVEL_WORKSPACE_ID or pass --workspace-id."));
  env_.set("BRIVEL_WORKSPACE_ID", "");  // empty counts as unset

  // A terminal on standard input alone is not enough to prompt, so two cached workspaces are an
  // error.
  auto several = select(std::nullopt, true, false);
  ASSERT_FALSE(several.ok());
  EXPECT_EQ(several.error().kind(), CliError::Kind::User);
  EXPECT_EQ(several.error().message(), "More than one signed-in workspace found.");
  EXPECT_EQ(several.error().hint(), std::optional<std::string>("Pass --workspace-id when running without a terminal."));

  cache({{kB, "B"}});
  // A single cached workspace is taken without asking.
  EXPECT_EQ(*select(std::nullopt), kB);

  // The only entry is now under dev, which leaves prod with none; that is an Auth error rather
  // than a user error.
  cache({{kB, "B"}}, "dev");
  auto none = select(std::nullopt);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().kind(), CliError::Kind::Auth);
  EXPECT_EQ(none.error().message(), "No signed-in workspaces found.");
  EXPECT_EQ(none.error().hint(), std::optional<std::string>("Run `brv login` or pass --workspace-id."));

  brv::testing::write_file(tmp_ / "workspaces.json", "[");
  auto unreadable = select(std::nullopt);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().message(), "Failed to parse workspaces.json");
}

// The picker on a real terminal: workspace_picker_demo runs
// select_workspace_id for prod and prints "id=<ID>" or "error=...".
class PickerTerminalTest : public PickerStateTest {
protected:
  // Runs the demo under a pseudo-terminal and waits for the third label so the picker is drawn
  // before keys arrive. It then returns the last id= or error= line, cut at its carriage return.
  std::string drive(const std::vector<std::string>& keys) {
    brv::testing::EnvMap env{{"BRIVEL_HOME", tmp_.path().string()}, {"TERM", "xterm-256color"}};
    auto child = brv::testing::PtyProcess::start({std::string(BRV_TEST_TOOLS_DIR) + "/workspace_picker_demo"}, env);
    EXPECT_TRUE(child);
    if (!child) return "";
    EXPECT_TRUE(child->wait_for("Gamma")) << child->output();
    for (const auto& key : keys) {
      child->send(key);
      // Reading between keys keeps a lone Esc from merging with the next key into one escape
      // sequence.
      child->read_available(std::chrono::milliseconds(150));  // lets a lone Esc stand alone
    }
    child->wait_exit();
    const std::string& out = child->output();
    EXPECT_NE(out.find("Select a workspace"), std::string::npos);
    // id= is looked for before error=.
    for (const char* key : {"id=", "error="}) {
      if (auto pos = out.rfind(key); pos != std::string::npos) return out.substr(pos, out.find('\r', pos) - pos);
    }
    // When neither marker is found, the whole output is returned so the failing comparison shows
    // it.
    return out;
  }
};

// With no config the picker starts on Alpha; one down arrow moves to Beta, and Enter picks it.
TEST_F(PickerTerminalTest, ArrowDownAndEnterPickTheSecondItem) {
  cache({{kA, "Alpha"}, {kB, "Beta"}, {kC, "Gamma"}});
  EXPECT_EQ(drive({"\x1b[B", "\r"}), std::string("id=") + kB);
}

// Enter alone picks Gamma because the picker opens on the configured default, index 2.
TEST_F(PickerTerminalTest, StartsOnTheDefaultWorkspace) {
  cache({{kA, "Alpha"}, {kB, "Beta"}, {kC, "Gamma"}});
  brv::testing::write_file(tmp_ / "config.json", std::string(R"({"version": "1", "defaultWorkspaceIds": {"prod": ")") + kC + "\"}}");
  EXPECT_EQ(drive({"\r"}), std::string("id=") + kC);
}

// Esc is refused as a quit, so the demo prints the prompt error with its cause and exit code 1.
TEST_F(PickerTerminalTest, EscCannotDismissThePicker) {
  cache({{kA, "Alpha"}, {kB, "Beta"}, {kC, "Gamma"}});
  EXPECT_EQ(drive({"\x1b"}), "error=Prompt failed|cause=Quit not allowed in this case|exit=1");
}

}  // namespace
}  // namespace brv::commands::shared
