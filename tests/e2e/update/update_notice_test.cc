// The daily update notice after a successful command, from outside.

#include <chrono>

#include "e2e/update/update_e2e.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// Seconds since the epoch, the unit these tests write into the cache's checkedAt field; tests
// subtract from it to seed a previous check of a chosen age.
long long now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Builds a cache file by hand. `notified` is pasted in raw, so callers pass either a quoted JSON
// string such as "\"0.24.0\"" or the bare literal null.
std::string cache_json(const std::string& checked_at, const std::string& notified) {
  return "{\n  \"version\": \"1\",\n  \"lastUpdateCheck\": {\n    \"checkedAt\": \"" + checked_at +
         "\",\n    \"notifiedVersion\": " + notified + "\n  }\n}\n";
}

class UpdateNoticeTest : public UpdateE2eTest {
protected:
  // Runs `args` with standard error on a terminal; returns the output.
  std::string run_on_terminal(const std::vector<std::string>& args, int expected_exit = 0) {
    // Standard error on a pseudo-terminal is what allows a check and a notice; with it redirected
    // the program makes no check at all (see the redirected run below).
    auto pty = start_pty(brv_binary(), args);
    EXPECT_TRUE(pty);
    if (!pty) return {};
    EXPECT_EQ(pty->wait_exit(), expected_exit) << pty->output();
    return pty->output();
  }
  // publish() serves the latest version at /latest.txt, so each logged request there counts as one
  // update check.
  std::size_t checks() const { return server_.requests_to("/latest.txt").size(); }
};

constexpr const char* kNoticeLine = "A new version of brv is available: 0.24.0 (current: 0.23.35)";
constexpr const char* kRunLine = "Run `brv update` to upgrade";

TEST_F(UpdateNoticeTest, TheFirstCommandChecksAnnouncesAndRemembers) {
  publish("0.24.0");
  const std::string first = run_on_terminal({"logout"});
  EXPECT_EQ(checks(), 1u);
  EXPECT_NE(first.find("notice:"), std::string::npos) << first;
  EXPECT_NE(first.find(kNoticeLine), std::string::npos) << first;
  EXPECT_NE(first.find(kRunLine), std::string::npos) << first;
  const std::string cache = read_file(cache_file());
  EXPECT_NE(cache.find("\"notifiedVersion\": \"0.24.0\""), std::string::npos) << cache;

  const std::string second = run_on_terminal({"logout"});
  EXPECT_EQ(checks(), 1u);
  EXPECT_EQ(second.find(kNoticeLine), std::string::npos) << second;
}

TEST_F(UpdateNoticeTest, ADayLaterTheSameVersionIsCheckedButNotAnnouncedAgain) {
  publish("0.24.0");
  // 86,400 seconds is exactly one day, so the check is due again: the run must request
  // /latest.txt, replace this checkedAt, and keep notifiedVersion, so the same 0.24.0 is not
  // announced a second time.
  const std::string old = std::to_string(now_seconds() - 86'400);
  write_file(cache_file(), cache_json(old, "\"0.24.0\""));
  const std::string output = run_on_terminal({"logout"});
  EXPECT_EQ(checks(), 1u);
  EXPECT_EQ(output.find(kNoticeLine), std::string::npos) << output;
  const std::string cache = read_file(cache_file());
  EXPECT_EQ(cache.find(old), std::string::npos) << cache;
  EXPECT_NE(cache.find("\"notifiedVersion\": \"0.24.0\""), std::string::npos) << cache;
}

TEST_F(UpdateNoticeTest, AFreshCheckMakesNoRequest) {
  publish("0.24.0");
  // 86,000 seconds is 400 short of a day, so the last check is still fresh: no request is made and
  // the file must stay byte for byte as written.
  const std::string recent = cache_json(std::to_string(now_seconds() - 86'000), "null");
  write_file(cache_file(), recent);
  run_on_terminal({"logout"});
  EXPECT_EQ(checks(), 0u);
  EXPECT_EQ(read_file(cache_file()), recent);
}

TEST_F(UpdateNoticeTest, NoCheckWithoutATerminalAfterAFailureOrAfterUpdate) {
  publish("0.24.0");
  // Standard error redirected.
  ProcessResult redirected = sandbox_.run({"logout"}, options_);
  EXPECT_EQ(redirected.exit_code, 0) << redirected.err;
  EXPECT_EQ(checks(), 0u);
  EXPECT_FALSE(fs::exists(cache_file()));

  // A failed command.
  run_on_terminal({"workers", "get", "--no-such-option"}, 2);
  EXPECT_EQ(checks(), 0u);
  EXPECT_FALSE(fs::exists(cache_file()));

  // `update` itself makes its own check only.
  const std::string output = run_on_terminal({"update", "--json"});
  EXPECT_EQ(checks(), 1u);
  EXPECT_EQ(output.find("notice:"), std::string::npos) << output;
}

TEST_F(UpdateNoticeTest, AnInvalidCacheFileSilencesTheCheck) {
  publish("0.24.0");
  write_file(cache_file(), "{broken");
  const std::string output = run_on_terminal({"logout"});
  EXPECT_EQ(checks(), 0u);
  EXPECT_EQ(output.find("notice"), std::string::npos) << output;
  EXPECT_EQ(read_file(cache_file()), "{broken");
}

TEST_F(UpdateNoticeTest, AnUnreachableHostIsTriedAgainSilently) {
  // The host answers 500, so the check fails without any output and no cache is written; with no
  // checkedAt recorded, the next run checks again.
  server_.route("GET", "/latest.txt", FakeResponse::text(500, "down"));
  const std::string output = run_on_terminal({"logout"});
  EXPECT_EQ(checks(), 1u);
  EXPECT_EQ(output.find("Failed"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(cache_file()));
  run_on_terminal({"logout"});
  EXPECT_EQ(checks(), 2u);
}

}  // namespace
}  // namespace brv::testing
