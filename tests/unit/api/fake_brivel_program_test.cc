// The stand-alone fake_brivel program that shell-driven tests start.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "api/http_client.h"
#include "support/api_clients.h"
#include "support/temp_dir.h"

extern char** environ;

namespace brv::api {
namespace {

TEST(FakeBrivelProgramTest, ServesScriptedRoutesAndWritesItsLog) {
  testing::TempDir dir;
  testing::write_file(dir / "routes.json", R"({"routes": [
    {"method": "POST", "path": "/api/v3/a", "responses": [{"status": 503, "body": "busy"}, {"json": {"ok": true}}]},
    {"path": "/lines", "response": {"lines": [{"n": 1}, "two"]}}]})");
  std::string tool = std::string(BRV_TEST_TOOLS_DIR) + "/fake_brivel";
  std::string routes = (dir / "routes.json").string();
  std::string log = (dir / "log.jsonl").string();
  std::vector<char*> argv = {tool.data(), const_cast<char*>("--routes"), routes.data(),
                             const_cast<char*>("--log"), log.data(), nullptr};
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string base;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') base += c;
  ::close(out[0]);
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;

  HttpClient client = testing::http_client();
  HttpRequest post;
  post.method = "POST";
  post.url = base + "/api/v3/a";
  post.set_body("{}", "application/json");
  auto first = client.send(post);
  auto second = client.send(post);
  HttpRequest lines;
  lines.url = base + "/lines";
  auto third = client.send(lines);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->status, 503);
  EXPECT_EQ(first->body, "busy");
  EXPECT_EQ(second->body, R"({"ok":true})");
  EXPECT_EQ(third->body, "{\"n\":1}\ntwo\n");

  HttpRequest control;
  control.url = base + "/__fake/requests";
  auto logged = client.send(control);
  ASSERT_TRUE(logged);
  EXPECT_NE(logged->body.find(R"("path":"/lines")"), std::string::npos);

  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string log_text = testing::read_file(log);
  EXPECT_EQ(std::count(log_text.begin(), log_text.end(), '\n'), 3);
  EXPECT_NE(log_text.find(R"("path":"/api/v3/a")"), std::string::npos);
}

}  // namespace
}  // namespace brv::api
