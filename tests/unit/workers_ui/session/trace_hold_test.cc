/*
 * Tests a trace hold, which keeps an API tracer's lines in an unnamed temporary file inside a
 * given directory until release() writes them to the error descriptor and starts holding again.
 * unnamed_files_in reads /proc/self/fd and counts link targets inside the directory that end in "
 * (deleted)", which is how Linux shows a file that is open but has no name. If the directory is
 * missing, lines pass straight through, and a disabled tracer stays disabled.
 */
#include "workers_ui/session/trace_hold.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/temp_dir.h"

namespace brv::workers_ui::session {
namespace {

// The open files of this process whose path lies in `dir` and that have no
// name there any more.
int unnamed_files_in(const std::filesystem::path& dir) {
  // canonical resolves symlinks in the temp path, so the prefix matches the resolved targets the
  // kernel reports. The trailing slash stops a sibling directory with the same leading name from
  // matching.
  const std::string prefix = std::filesystem::canonical(dir).string() + "/";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // A descriptor can close between listing and reading its link, for example the directory
    // iterator's own; such entries are skipped rather than failing the count.
    if (error) continue;
    const bool inside = target.rfind(prefix, 0) == 0;
    const std::string deleted = " (deleted)";
    if (inside && target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0) {
      ++count;
    }
  }
  return count;
}

TEST(TraceHoldTest, TraceLinesWaitUntilReleased) {
  testing::TempDir temp;
  testing::CapturedFile err;
  TraceHold hold(err.fd(), temp.path());
  const api::Tracer held = hold.tracer(testing::tracer_to(err.fd()), output::ColorKind::Strip);
  ASSERT_TRUE(held.enabled());
  held.request("POST", "https://api.test/api/v3/workersListWorkers", {{"Authorization", "Bearer tok_secret"}});
  held.response(200, {});
  // Nothing has reached the error descriptor before release, even though both a request and a
  // response were traced.
  EXPECT_EQ(err.contents(), "");
  hold.release();
  EXPECT_EQ(err.contents(),
            "> POST https://api.test/api/v3/workersListWorkers\n"
            "> authorization: <redacted>\n"
            "< 200 OK\n");
  // Released once: what follows is held again.
  held.response(404, {});
  hold.release();
  EXPECT_EQ(err.contents(),
            "> POST https://api.test/api/v3/workersListWorkers\n"
            "> authorization: <redacted>\n"
            "< 200 OK\n"
            "< 404 Not Found\n");
}

TEST(TraceHoldTest, TheHeldLinesLieInTheGivenDirectoryWithoutAName) {
  testing::TempDir temp;
  testing::CapturedFile err;
  {
    TraceHold hold(err.fd(), temp.path());
    const api::Tracer held = hold.tracer(testing::tracer_to(err.fd()), output::ColorKind::Strip);
    held.response(200, {});
    // The hold keeps one open file in the directory while the directory itself lists no entries.
    EXPECT_EQ(unnamed_files_in(temp.path()), 1);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  }
  // Leaving the scope closed the held file and also wrote what was still held, as the contents
  // check below shows.
  EXPECT_EQ(unnamed_files_in(temp.path()), 0);
  EXPECT_EQ(err.contents(), "< 200 OK\n");
}

TEST(TraceHoldTest, WithoutAPlaceToHoldThemTheLinesGoStraightThrough) {
  testing::TempDir temp;
  testing::CapturedFile err;
  // This path does not exist, so nothing can be held and each line is written at once; a later
  // release adds nothing.
  TraceHold hold(err.fd(), temp.path() / "missing");
  const api::Tracer trace = hold.tracer(testing::tracer_to(err.fd()), output::ColorKind::Strip);
  trace.response(200, {});
  EXPECT_EQ(err.contents(), "< 200 OK\n");
  hold.release();
  EXPECT_EQ(err.contents(), "< 200 OK\n");
}

TEST(TraceHoldTest, ATracerThatTracesNothingStaysSo) {
  testing::TempDir temp;
  testing::CapturedFile err;
  TraceHold hold(err.fd(), temp.path());
  EXPECT_FALSE(hold.tracer(api::Tracer(), output::ColorKind::Strip).enabled());
}

}  // namespace
}  // namespace brv::workers_ui::session
