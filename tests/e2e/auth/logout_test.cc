// `brv logout` from outside, with file-based auth in a sandbox.
#include <gtest/gtest.h>

#include "support/brv_runner.h"

namespace brv::testing {
namespace {

// Logout removes only the token of the resolved environment's default (prod's ws-1). dev's ws-2
// and the pending login file stay. A repeat run has nothing to remove and says so, while
// --all-environments also removes ws-2.
TEST(LogoutE2eTest, LogsOutOnceThenHasNothingToDo) {
  BrvSandbox sandbox;
  const auto home = sandbox.brivel_home();
  write_file(home / "workspaces.json",
             R"({"version": "1", "environments": {"prod": {"ws-1": {"id": "ws-1", "name": "One"}},)"
             R"( "dev": {"ws-2": {"id": "ws-2", "name": "Two"}}}})");
  write_file(home / "config.json", R"({"version": "1", "defaultWorkspaceIds": {"prod": "ws-1", "dev": "ws-2"}})");
  write_file(home / "auth.json", R"({"ws-1": "t1", "ws-2": "t2"})");
  // The pending login is written first so that the assertion after logout can show it is kept.
  write_file(home / "cache" / "pending-login.json", R"({"sessionId": "s", "issuedAt": 1})");

  auto out = sandbox.run({"logout"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "✔ Logged out\n");
  const std::string auth = read_file(home / "auth.json");
  EXPECT_EQ(auth.find("ws-1"), std::string::npos) << auth;
  EXPECT_NE(auth.find("ws-2"), std::string::npos) << "other environments stay";
  EXPECT_TRUE(std::filesystem::exists(home / "cache" / "pending-login.json"));

  auto again = sandbox.run({"logout"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.err, "✔ Already logged out\n");

  auto all = sandbox.run({"logout", "--all-environments"});
  EXPECT_EQ(all.err, "✔ Logged out\n");
  EXPECT_EQ(read_file(home / "auth.json").find("ws-2"), std::string::npos);
}

}  // namespace
}  // namespace brv::testing
