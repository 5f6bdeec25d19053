// `brv auth token` from outside: the three output forms, the token sources
// and the authentication errors, with file-based auth in a sandbox.
#include <gtest/gtest.h>

#include "support/brv_runner.h"

namespace brv::testing {
namespace {

constexpr const char* kWs1 = "11111111-1111-1111-1111-111111111111";
constexpr const char* kWs2 = "22222222-2222-2222-2222-222222222222";

// With BRIVEL_API_TOKEN set, run_brv gives the binary no terminal. The default form therefore
// prints just the token and a line end, with nothing on stderr. --json prints an object indented
// by two spaces, and --plain gives the same bare line as the default.
TEST(AuthTokenE2eTest, TokenFromTheVariableInEachForm) {
  BrvRunOptions options;
  options.env = {{"BRIVEL_API_TOKEN", "abc"}};
  auto piped = run_brv({"auth", "token"}, options);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, "abc\n");
  EXPECT_EQ(piped.err, "");

  auto json = run_brv({"auth", "token", "--json"}, options);
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.out, "{\n  \"token\": \"abc\"\n}\n");

  auto both = run_brv({"auth", "token", "--plain"}, options);
  EXPECT_EQ(both.out, "abc\n");
}

// On a pseudo-terminal the default output becomes a table with a TOKEN column, and --plain still
// forces the bare token. The terminal turns each line end into "\r\n", so both expected strings
// end that way.
TEST(AuthTokenE2eTest, TableOnATerminalPlainWhenAsked) {
  BrvSandbox sandbox;
  BrvRunOptions options;
  options.env = {{"BRIVEL_API_TOKEN", "abc"}};
  auto table = sandbox.start_pty({"auth", "token"}, options);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->wait_exit(), 0);
  EXPECT_EQ(table->output(), "TOKEN  abc\r\n");

  auto plain = sandbox.start_pty({"auth", "token", "--plain"}, options);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->wait_exit(), 0);
  EXPECT_EQ(plain->output(), "abc\r\n");
}

// With no token and no workspace from any source, the command exits 4, leaves stdout empty and
// prints one error with a login hint.
TEST(AuthTokenE2eTest, NoTokenAndNoWorkspace) {
  auto out = run_brv({"auth", "token"});
  EXPECT_EQ(out.exit_code, 4);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "error: No workspace selected.\n  hint: Run `brv login` first, or set BRIVEL_WORKSPACE_ID.\n");

  BrvRunOptions sandboxed;
  // With both of these variables set, the same error gains a further hint naming the seatbelt
  // policy. Only the start of that hint is matched, so the rest of its text can change without
  // breaking the test.
  sandboxed.env = {{"CODEX_CI", "1"}, {"CODEX_SANDBOX", "seatbelt"}};
  auto noted = run_brv({"auth", "token"}, sandboxed);
  EXPECT_EQ(noted.exit_code, 4);
  EXPECT_NE(noted.err.find("\n  hint: The seatbelt sandbox policy is active"), std::string::npos) << noted.err;
}

// Without --env the prod default (kWs1) is resolved. --env dev resolves kWs2, and
// BRIVEL_WORKSPACE_ID names a workspace directly. Each workspace has its own token, so the printed
// token shows which one was chosen.
TEST(AuthTokenE2eTest, SavedTokenOfTheResolvedWorkspace) {
  BrvSandbox sandbox;
  write_file(sandbox.brivel_home() / "config.json",
             std::string(R"({"version": "1", "defaultWorkspaceIds": {"prod": ")") + kWs1 + R"(", "dev": ")" + kWs2 +
                 "\"}}");
  write_file(sandbox.brivel_home() / "auth.json",
             std::string("{\"") + kWs1 + "\": \"token-one\", \"" + kWs2 + "\": \"token-two\"}");

  EXPECT_EQ(sandbox.run({"auth", "token"}).out, "token-one\n");
  EXPECT_EQ(sandbox.run({"--env", "dev", "auth", "token"}).out, "token-two\n");

  BrvRunOptions by_variable;
  by_variable.env = {{"BRIVEL_WORKSPACE_ID", kWs2}};
  EXPECT_EQ(sandbox.run({"auth", "token"}, by_variable).out, "token-two\n");

  // The project file named by the option picks the workspace.
  write_file(sandbox.work() / "other.json",
             std::string(R"({"version": "1", "environment": "prod", "workspaceId": ")") + kWs2 + "\"}");
  // other.json says prod but names kWs2 directly, so its workspaceId wins over prod's default of
  // kWs1.
  EXPECT_EQ(sandbox.run({"--workers-config-file", "other.json", "auth", "token"}).out, "token-two\n");

  // An id with no entry in auth.json is reported as a missing token (exit 4) with a hint to log in
  // or set the variable.
  BrvRunOptions unknown;
  unknown.env = {{"BRIVEL_WORKSPACE_ID", "33333333-3333-3333-3333-333333333333"}};
  auto missing = sandbox.run({"auth", "token"}, unknown);
  EXPECT_EQ(missing.exit_code, 4);
  EXPECT_EQ(missing.err,
            "error: No auth token found for the current workspace.\n"
            "  hint: Run `brv login` first, or set BRIVEL_API_TOKEN.\n");
}

// An auth.json that holds a JSON array where an object is expected is a parse failure with exit 1.
// rfind(…, 0) == 0 only checks that stderr starts with the message, so later lines are allowed.
TEST(AuthTokenE2eTest, BrokenTokenFileIsReported) {
  BrvSandbox sandbox;
  write_file(sandbox.brivel_home() / "auth.json", "[]");
  BrvRunOptions options;
  options.env = {{"BRIVEL_WORKSPACE_ID", kWs1}};
  auto out = sandbox.run({"auth", "token"}, options);
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err.rfind("error: Failed to parse auth.json\n", 0), 0u) << out.err;
}

}  // namespace
}  // namespace brv::testing
