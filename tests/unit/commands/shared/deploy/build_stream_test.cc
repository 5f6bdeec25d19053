/*
 * Tests the reading of a deploy build stream. follow_build_stream pulls chunks from a ChunkReader,
 * cuts them into lines at line feeds and hands each line to a handler. It stops on a handler
 * error, a failed read, or a line longer than 16 MiB. The per-line handlers read each line as JSON
 * tagged log, result or error. They write log text to the styled stderr stream and keep the result
 * in the state's outcome, with worker and app states differing in result type and label.
 */
#include "commands/shared/deploy/build_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_context.h"

namespace brv::commands::shared::deploy {
namespace {

// A body handed over in the given pieces; counts the reads.
struct Chunks {
  // Handed out in order, one per read.
  std::vector<std::string> pieces;
  // Counts every call, including the one that reports the end or the failure, so tests can tell
  // how far reading went.
  std::size_t reads = 0;
  bool fail_at_end = false;

  ChunkReader reader() {
    // Fills the chunk and returns true while pieces remain. After that it returns false for the
    // end of the body, or a Protocol error when fail_at_end is set.
    return [this](std::string& chunk) -> api::HttpResult<bool> {
      if (reads < pieces.size()) {
        chunk = pieces[reads++];
        return true;
      }
      ++reads;
      if (fail_at_end) return api::HttpError{api::HttpErrorKind::Protocol, "connection reset"};
      return false;
    };
  }
};

// Runs the stream with a handler that records every line, and asserts that the reading succeeded.
std::vector<std::string> collect_lines(Chunks& chunks) {
  std::vector<std::string> lines;
  Status status = follow_build_stream(chunks.reader(), [&](std::string_view line) {
    lines.emplace_back(line);
    return Status();
  });
  EXPECT_TRUE(status);
  return lines;
}

// The remainder after the last line feed is always passed as a final line, even when empty. So a
// body ending in a line feed yields a trailing "", an empty body yields one "", and carriage
// returns are kept.
TEST(FollowBuildStreamTest, LinesAreCutAtLineFeedsWhateverTheChunks) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
  } cases[] = {
      {{"a\nb\n"}, {"a", "b", ""}},
      {{"{\"x\":", "1}\n"}, {"{\"x\":1}", ""}},
      {{"a\r\n", "b\r\n"}, {"a\r", "b\r", ""}},
      {{"a\n", "tail"}, {"a", "tail"}},
      {{}, {""}},
      {{"\n\n"}, {"", "", ""}},
  };
  for (Case& c : cases) {
    Chunks chunks{c.pieces};
    EXPECT_EQ(collect_lines(chunks), c.lines);
  }
}

TEST(FollowBuildStreamTest, AHandlerErrorStopsTheReading) {
  Chunks chunks{{"a\nstop\nc\n", "d\n"}};
  std::vector<std::string> seen;
  Status status = follow_build_stream(chunks.reader(), [&](std::string_view line) -> Status {
    seen.emplace_back(line);
    if (line == "stop") return error::api_error("stopped");
    return {};
  });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "stopped");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "stop"}));
  // One read only: the error in the first chunk stops the reading before "c" is handled and before
  // the second chunk is asked for.
  EXPECT_EQ(chunks.reads, 1u);
}

TEST(FollowBuildStreamTest, AFailedReadIsANetworkError) {
  // The reader hands over "a\n" and then fails, so the failure becomes an error with exit code 5
  // rather than a clean end.
  Chunks chunks{{"a\n"}, 0, true};
  Status status = follow_build_stream(chunks.reader(), [](std::string_view) { return Status(); });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to read build stream");
  EXPECT_EQ(error::exit_code(status.error()), 5);
}

// A build log that never ends its line stops at the cap, after showing the
// lines before it; the reading does not go on.
TEST(FollowBuildStreamTest, AnEndlessLineEndsTheReadingAtTheCap) {
  Chunks chunks{{"first\n"}};
  // 40 MiB in total, more than the cap, so the stop comes from the cap and not from running out of
  // pieces.
  const std::string mebibyte(1024 * 1024, 'x');
  for (int i = 0; i < 40; ++i) chunks.pieces.push_back(mebibyte);
  std::vector<std::string> seen;
  Status status = follow_build_stream(chunks.reader(), [&](std::string_view line) {
    // Keeps only the first 16 bytes of each line.
    seen.emplace_back(line.substr(0, 16));
    return Status();
  });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to read build stream: a line of the stream is longer than 16 MiB");
  EXPECT_EQ(error::exit_code(status.error()), 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
  EXPECT_EQ(chunks.reads, 18u);  // "first", then 16 MiB that fit and the one that does not
}

class WorkerLineTest : public ::testing::Test {
protected:
  Status handle(std::string_view line) { return handle_worker_build_stream_line(line, state_); }

  // Order matters because members are initialized in declaration order: out_ needs t_'s context,
  // and state_ is built from out_.
  brv::testing::TestContext t_;
  output::StyledStream out_ = t_.ctx().stderr_stream();
  WorkerBuildStreamState state_{out_, "Worker", "the hint"};
};

// Only the stream name "stderr", matched case-sensitively, gives [build:err]. The data is split at
// line feeds, each part is trimmed of spaces and carriage returns, blank parts are dropped and
// terminal escape sequences are removed. Non-JSON lines, other tags and blank lines show nothing
// and still succeed.
TEST_F(WorkerLineTest, LogEventsAreShownOneTrimmedLinePerLine) {
  struct Case {
    std::string line;
    std::string shown;
  } cases[] = {
      {R"({"_tag":"log","event":{"stream":"stderr","data":"a\r\n\r\n  b  \r\n"}})", "[build:err] a\n[build:err] b\n"},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"one\ntwo"}})", "[build:out] one\n[build:out] two\n"},
      {R"({"_tag":"log","event":{"stream":"STDERR","data":"x\n"}})", "[build:out] x\n"},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"\u001b[31mred\u001b[0m"}})", "[build:out] red\n"},
      {"not json", ""},
      {R"({"_tag":"progress","value":1})", ""},
      {"  \t\r", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    brv::testing::TestContext t;
    output::StyledStream out = t.ctx().stderr_stream();
    WorkerBuildStreamState state{out, "Worker", "hint"};
    ASSERT_TRUE(handle_worker_build_stream_line(c.line, state)) << c.line;
    EXPECT_EQ(t.err(), c.shown) << c.line;
    // With no result line, the outcome's end stays Cut.
    EXPECT_EQ(state.outcome.end(), records::StreamEnd::Cut);
  }
}

// The second result is kept even though the first had failed, so the last result counts.
TEST_F(WorkerLineTest, ALaterResultReplacesAnEarlierOne) {
  ASSERT_TRUE(handle(R"({"_tag":"result","result":{"ok":false}})"));
  ASSERT_TRUE(handle(R"({"_tag":"result","result":{"ok":true,"runId":"r2"}})"));
  ASSERT_TRUE(state_.outcome.succeeded());
  EXPECT_TRUE(state_.outcome.result->ok);
  EXPECT_EQ(state_.outcome.result->run_id, "r2");
}

TEST_F(WorkerLineTest, AnErrorLineIsShownAndFailsEvenAfterASuccess) {
  ASSERT_TRUE(handle(R"({"_tag":"result","result":{"ok":true}})"));
  // An error line fails with the label and the state's hint, even after a successful result, and
  // also shows the error on stderr.
  Status status = handle(R"({"_tag":"error","error":"boom"})");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Worker build failed: boom");
  EXPECT_EQ(status.error().hint(), "the hint");
  EXPECT_EQ(error::exit_code(status.error()), 5);
  EXPECT_EQ(t_.err(), "[build:error] boom\n");
}

TEST(AppLineTest, AppResultsAreKept) {
  brv::testing::TestContext t;
  output::StyledStream out = t.ctx().stderr_stream();
  AppBuildStreamState state{out, "App", "hint"};
  ASSERT_TRUE(handle_app_build_stream_line(R"({"_tag":"result","result":{"version":3,"currentBuildVersion":2}})",
                                           state));
  ASSERT_TRUE(state.outcome.succeeded());
  // App results keep their own fields, such as the version.
  EXPECT_EQ(state.outcome.result->version, 3u);
  Status failed = handle_app_build_stream_line(R"({"_tag":"error","error":"bad"})", state);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "App build failed: bad");
}

}  // namespace
}  // namespace brv::commands::shared::deploy
