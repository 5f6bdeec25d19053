// What the release host says its latest version is only counts when it is
// a version: anything else is never shown on a terminal nor put into a
// download address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update_e2e.h"

namespace brv::testing::release_version_test {
namespace {

// Each entry contains "9.9", so the later searches for "9.9" in the output catch any echo of the
// announced value, whatever bytes surround it.
const std::vector<std::string>& hostile_versions() {
  static const std::vector<std::string> versions = {
      "v9.9.9\x1b]0;pwned\x07\x1b[2J available",
      "9.9.9/../../../evil",
      "9.9.9-rc\xC2\x9B" "2J",
      "9.9",
      "v9.9.9?x=1",
  };
  return versions;
}

class ReleaseVersionE2eTest : public UpdateE2eTest {
protected:
  void announce(const std::string& text) {
    // Called before each run in the loops, so every run reads the value under test; the trailing
    // newline makes the body look like an ordinary one-line version file.
    server_.route("GET", "/latest.txt", FakeResponse::text(200, text + "\n"));
  }
  // Requests to anything but the version file.
  std::size_t other_requests() const {
    // Zero means that after the refused answer, no archive or checksum was fetched.
    return server_.request_count() - server_.requests_to("/latest.txt").size();
  }
};

TEST_F(ReleaseVersionE2eTest, UpdateRefusesBeforeAnyDownload) {
  for (const std::string& version : hostile_versions()) {
    announce(version);
    const std::filesystem::path program = copy_brv();
    auto out = run_process({program.string(), "update", "--force"}, sandbox_.environment(options_), sandbox_.work());
    // Exit code 5 matches the failed check in the update command tests, where the host answers
    // 503.
    EXPECT_EQ(out.exit_code, 5) << out.err;
    EXPECT_NE(out.err.find("Failed to check for updates: the release host answered with no version"),
              std::string::npos)
        << out.err;
    EXPECT_EQ(out.err.find("9.9"), std::string::npos) << out.err;
    EXPECT_EQ(other_requests(), 0u) << out.err;
  }
}

TEST_F(ReleaseVersionE2eTest, DoctorCouldNotCheckAndNoNoticeIsShown) {
  for (const std::string& version : hostile_versions()) {
    announce(version);
    auto doctor = sandbox_.run({"doctor"}, options_);
    const std::string report = doctor.out + doctor.err;
    EXPECT_NE(report.find("(could not check for updates)"), std::string::npos) << report;
    EXPECT_EQ(report.find("9.9"), std::string::npos) << report;

    // Removing the cache keeps a result stored by the doctor run out of what logout shows.
    std::filesystem::remove(cache_file());
    // Runs on a terminal, where a new-version notice would appear, to check that neither the
    // notice nor the value is printed.
    auto pty = start_pty(brv_binary(), {"logout"});
    ASSERT_TRUE(pty);
    EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
    EXPECT_EQ(pty->output().find("A new version"), std::string::npos) << pty->output();
    EXPECT_EQ(pty->output().find("9.9"), std::string::npos) << pty->output();
  }
}

}  // namespace
}  // namespace brv::testing::release_version_test
