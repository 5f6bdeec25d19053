// `brv nuke` from outside: the refusal without a terminal, --yes, and the
// confirmation answered on a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/brv_runner.h"

namespace brv::testing {
namespace {
namespace fs = std::filesystem;

// Runs the built `brv nuke` in a fresh BrvSandbox prepared by sign_in, then checks the sandbox
// with expect_untouched or expect_nuked depending on whether the run should have deleted anything.
// kRemoved lists the files under the Brivel home that nuke must delete, and both checkers loop
// over it, so a file added here changes what the refusal cases and the success cases assert. Each
// test and each prompt case builds its own sandbox, so no run sees files left by another.
const std::vector<std::string> kRemoved = {"config.json", "workspaces.json", "auth.json", "cache/pending-login.json"};

// A signed-in sandbox (file-based auth) plus what nuke leaves alone.
void sign_in(const BrvSandbox& sandbox) {
  const fs::path home = sandbox.brivel_home();
  write_file(home / "workspaces.json",
             R"({"version": "1", "environments": {"prod": {"ws-1": {"id": "ws-1", "name": "One"}}}})");
  write_file(home / "config.json", R"({"version": "1", "defaultWorkspaceIds": {"prod": "ws-1"}})");
  // This holds two tokens, one of them for a workspace that workspaces.json does not list.
  // expect_untouched compares this exact text, so a refusal that rewrote the file fails just as a
  // removal would.
  write_file(home / "auth.json", R"({"ws-1": "t1", "ws-9": "t9"})");
  write_file(home / "cache" / "pending-login.json", R"({"sessionId": "s", "issuedAt": 1})");
  // cache.json sits in the same cache directory as pending-login.json, and expect_nuked requires
  // it to remain. Nuke must therefore delete single files, not the whole directory.
  write_file(home / "cache" / "cache.json", "{}");
  // This file lives in the work directory, outside the Brivel home, and it must survive a nuke.
  write_file(sandbox.work() / "workers.json", R"({"version": "1", "environment": "prod"})");
}

void expect_untouched(const BrvSandbox& sandbox) {
  for (const auto& name : kRemoved) EXPECT_TRUE(fs::exists(sandbox.brivel_home() / name)) << name;
  // Checking only that the files exist would miss a partial rewrite of auth.json, so its content
  // is also compared byte for byte.
  EXPECT_EQ(read_file(sandbox.brivel_home() / "auth.json"), R"({"ws-1": "t1", "ws-9": "t9"})");
}

void expect_nuked(const BrvSandbox& sandbox) {
  for (const auto& name : kRemoved) EXPECT_FALSE(fs::exists(sandbox.brivel_home() / name)) << name;
  EXPECT_TRUE(fs::exists(sandbox.brivel_home() / "cache" / "cache.json"));
  EXPECT_TRUE(fs::exists(sandbox.work() / "workers.json"));
}

TEST(NukeE2eTest, WithoutATerminalItRefusesAndRemovesNothing) {
  BrvSandbox sandbox;
  sign_in(sandbox);
  // BrvSandbox::run gives the program no terminal, so it cannot ask for confirmation. Nuke must
  // fail with exit 1 before it deletes anything.
  auto out = sandbox.run({"nuke"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err,
            "error: Cannot confirm in a non-interactive environment.\n"
            "  hint: Use --yes to skip the confirmation prompt.\n");
  expect_untouched(sandbox);
}

TEST(NukeE2eTest, YesRemovesEverythingItOwns) {
  BrvSandbox sandbox;
  sign_in(sandbox);
  auto out = sandbox.run({"nuke", "--yes"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "✔ All Brivel CLI data removed\n");
  expect_nuked(sandbox);

  // Nothing left: still a success.
  auto again = sandbox.run({"nuke", "--yes"});
  // On the second run none of the kRemoved files exist, yet the result is still exit 0 with the
  // same message, so missing files are not an error.
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.err, "✔ All Brivel CLI data removed\n");

  // The pending login is gone, so it cannot be redeemed later.
  EXPECT_FALSE(fs::exists(sandbox.brivel_home() / "cache" / "pending-login.json"));
}

TEST(NukeE2eTest, PromptAnswers) {
  struct Case {
    std::string name;
    std::string keys;
    int exit_code;
    bool nuked;
    std::string tail;  // what the terminal shows last
  };
  // keys is what the user types after the prompt appears. tail is matched against the end of the
  // raw terminal output, colour escapes and carriage returns included. Enter and n both count as
  // no with exit 0, and ctrl-c fails the confirmation read with exit 1; none of these three
  // deletes anything.
  const std::vector<Case> cases = {
      {"yes", "y", 0, true, "✔\x1b[0m All Brivel CLI data removed\r\n"},
      {"no", "n", 0, false, "\x1b[32mno\x1b[0m\r\r\n"},
      {"enter takes the default no", "\r", 0, false, "\x1b[32mno\x1b[0m\r\r\n"},
      {"ctrl-c", "\x03", 1, false, "error:\x1b[0m Failed to read confirmation\r\n"},
  };
  for (const auto& c : cases) {
    BrvSandbox sandbox;
    sign_in(sandbox);
    auto pty = sandbox.start_pty({"nuke"});
    ASSERT_TRUE(pty);
    // Keys sent before the question is shown could be lost, so the test waits for it. The [y/N]
    // hint confirms that no is the answer Enter picks.
    ASSERT_TRUE(pty->wait_for("Remove all Brivel CLI data (keychain tokens, config, workspace cache)?")) << pty->output();
    EXPECT_NE(pty->output().find("[y/N]"), std::string::npos) << "no is the default";
    pty->send(c.keys);
    EXPECT_EQ(pty->wait_exit(), c.exit_code) << c.name << ": " << pty->output();
    const std::string& out = pty->output();
    // This ASSERT guards the substr below: with shorter output, out.size() - c.tail.size() would
    // wrap around.
    ASSERT_GE(out.size(), c.tail.size()) << c.name;
    EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail) << c.name << ": " << out;
    if (c.nuked) {
      expect_nuked(sandbox);
    } else {
      expect_untouched(sandbox);
    }
  }
}

}  // namespace
}  // namespace brv::testing
