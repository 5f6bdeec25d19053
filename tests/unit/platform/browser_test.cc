/*
 * Tests opening a web address (open_browser and is_web_url) with fake opener scripts on a private
 * PATH passed through BrowserOptions::env. Each fake appends its $0 and its arguments, one per
 * line, to calls.log, so the log shows which openers ran, in order, with exactly which arguments.
 * With no browser option xdg-open is used. The option can instead name a command with arguments,
 * an argument holding %s, or a colon-separated list tried in turn.
 */
#include "platform/browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/spawn.h"
#include "support/temp_dir.h"

namespace brv::platform::browser_test {
namespace {

using brv::testing::read_file;
using brv::testing::TempDir;

class BrowserTest : public ::testing::Test {
protected:
  // A fake opener named `name` on the test PATH that records its arguments,
  // one per line, and exits with `code`.
  void fake(const std::string& name, int code, const std::string& extra = "") {
    const auto path = dir_ / "bin" / name;
    // The single quotes around the log path and the "$@" expansion record each argument on its own
    // line, unsplit and unexpanded.
    brv::testing::write_file(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> '" + log().string() + "'\n" + extra +
                                       "exit " + std::to_string(code) + "\n");
    ::chmod(path.c_str(), 0755);
  }
  std::filesystem::path log() const { return dir_ / "calls.log"; }
  // An empty string means no opener ran.
  std::string calls() const { return std::filesystem::exists(log()) ? read_file(log()) : ""; }

  BrowserOptions options(std::optional<std::string> browser = std::nullopt) const {
    BrowserOptions o;
    o.browser = std::move(browser);
    // PATH holds only the fake folder, so no real opener on the machine can be found.
    o.env = environment_with({{"PATH", (dir_ / "bin").string()}});
    return o;
  }
  std::string bin(const std::string& name) const { return (dir_ / "bin" / name).string(); }

  TempDir dir_;
};

TEST_F(BrowserTest, WebUrlCheck) {
  for (std::string url : {"http://x", "https://example.com/a?b=c", "HTTPS://EXAMPLE.COM"}) EXPECT_TRUE(is_web_url(url));
  // Accepted are only http and https with a host, with the scheme in any case. Leading characters,
  // other schemes or an empty host are refused.
  for (std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "-https://x", "https://", "",
                          " https://x", "httpsx://y"}) {
    EXPECT_FALSE(is_web_url(url)) << url;
  }
}

TEST_F(BrowserTest, FallsBackToXdgOpenWithTheUrlAsOneArgument) {
  fake("xdg-open", 0);
  // The space, & and $(id) reach the opener as one literal argument, so no shell ever reads the
  // URL.
  const std::string url = "https://example.com/login?code=a b&x=$(id)";
  ASSERT_TRUE(open_browser(url, options()));
  EXPECT_EQ(calls(), bin("xdg-open") + "\n" + url + "\n");
}

TEST_F(BrowserTest, BrowserVariableWinsAndTakesArgumentsAndPlaceholder) {
  fake("xdg-open", 0);
  fake("my-browser", 0);
  ASSERT_TRUE(open_browser("https://a.example/", options("my-browser --new-window")));
  EXPECT_EQ(calls(), bin("my-browser") + "\n--new-window\nhttps://a.example/\n");

  std::filesystem::remove(log());
  // A %s inside an argument is replaced there, and the URL is not appended again at the end.
  ASSERT_TRUE(open_browser("https://a.example/", options("my-browser --url=%s --x")));
  EXPECT_EQ(calls(), bin("my-browser") + "\n--url=https://a.example/\n--x\n");
}

TEST_F(BrowserTest, BrowserListTriesTheNextOnFailure) {
  fake("broken", 4);
  fake("good", 0);
  // "missing-one" is not on PATH and leaves no log line. "broken" runs and exits 4, so "good" is
  // tried next.
  ASSERT_TRUE(open_browser("http://h/", options("missing-one:broken:good")));
  EXPECT_EQ(calls(), bin("broken") + "\nhttp://h/\n" + bin("good") + "\nhttp://h/\n");
}

TEST_F(BrowserTest, OtherSchemesAreNeverHandedToAnOpener) {
  fake("xdg-open", 0);
  // A file: URL fails before any opener starts, so the log stays empty.
  auto status = open_browser("file:///etc/passwd", options());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to open browser");
  EXPECT_EQ(calls(), "");
}

TEST_F(BrowserTest, FailuresAreReported) {
  auto missing = open_browser("https://x/", options());  // no xdg-open on the test PATH
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().source()->text().find("xdg-open"), std::string::npos);

  fake("xdg-open", 3);
  auto failed = open_browser("https://x/", options());
  ASSERT_FALSE(failed);
  // A nonzero exit is reported as the opener's name and its status.
  EXPECT_EQ(failed.error().source()->text(), "xdg-open exited with status 3");
}

TEST_F(BrowserTest, OpenerStillRunningAfterSettleTimeCountsAsOpened) {
  // The opener runs far longer than the settle time and any delay of a
  // loaded machine; its streams are not the test's, so nothing waits for it.
  fake("slow", 0, "/bin/sleep 60\n");
  BrowserOptions o = options("slow");
  // An opener still running after 100 ms counts as opened. The 30 s bound shows the call does not
  // wait for the 60 s sleep.
  o.settle_time = std::chrono::milliseconds(100);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(open_browser("https://x/", o));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace brv::platform::browser_test
