// The stand-alone fake_brivel program that shell-driven tests start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "api/http_client.h"
#include "support/api_clients.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::api {
namespace {

TEST(FakeBrivelProgramTest, ServesScriptedRoutesAndWritesItsLog) {
  testing::TempDir dir;
  // The route for /api/v3/a gives its responses one after another, 503 first and then the JSON;
  // /lines answers with one line per element of "lines".
  testing::write_file(dir / "routes.json", R"({"routes": [
    {"method": "POST", "path": "/api/v3/a", "responses": [{"status": 503, "body": "busy"}, {"json": {"ok": true}}]},
    {"path": "/lines", "response": {"lines": [{"n": 1}, "two"]}}]})");
  // BRV_TEST_TOOLS_DIR names the directory in which the built fake_brivel program lies.
  std::string tool = std::string(BRV_TEST_TOOLS_DIR) + "/fake_brivel";
  std::string routes = (dir / "routes.json").string();
  std::string log = (dir / "log.jsonl").string();
  testing::BackgroundProcess server({tool, "--routes", routes, "--log", log}, testing::current_environment());
  ASSERT_TRUE(server.started()) << server.error();
  // The program's first line of output is its base URL; an empty string stands in if it wrote
  // none, and the next check then fails.
  const std::string base = server.read_line().value_or("");
  // rfind with start 0 can match only at the front, so this is a starts-with check.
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
  // The object is written as compact JSON and the string as it is, each ending in a newline.
  EXPECT_EQ(third->body, "{\"n\":1}\ntwo\n");

  // The /__fake/requests path answers with the requests received so far.
  HttpRequest control;
  control.url = base + "/__fake/requests";
  auto logged = client.send(control);
  ASSERT_TRUE(logged);
  EXPECT_NE(logged->body.find(R"("path":"/lines")"), std::string::npos);

  EXPECT_EQ(server.terminate(), 0);
  std::string log_text = testing::read_file(log);
  // Three lines for four requests sent: the control request to /__fake/requests is not written to
  // the log file.
  EXPECT_EQ(std::count(log_text.begin(), log_text.end(), '\n'), 3);
  EXPECT_NE(log_text.find(R"("path":"/api/v3/a")"), std::string::npos);
}

}  // namespace
}  // namespace brv::api
