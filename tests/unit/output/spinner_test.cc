/*
 * Checks the terminal spinner through the bytes it writes to a captured file. Each test starts a
 * spinner with a fixed environment and a descriptor, drives it with set_message,
 * finish_with_message, finish_and_clear, a move or destruction, then reads file.contents(). Frames
 * are a green braille glyph before the message, and the final line is a green check mark. Every
 * later frame and the finish start with kClear, so counting kClear or the check mark counts
 * redraws and finishes. A spinner finishes at most once, however many finish calls or destructors
 * follow.
 */
#include "output/spinner.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/wait_for.h"
#include "support/fixed_output_env.h"
#include "support/captured_file.h"

namespace brv::output {
namespace {

using testing::FixedOutputEnv;

using namespace std::chrono_literals;

// Counts matches that may overlap, because each search resumes one byte after the previous match
// start: "aa" in "aaa" gives 2.
std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1)) ++n;
  return n;
}

// A carriage return to column 0, then CSI J, erasing to the end of the screen; expected before
// each later frame and the final line, never before the first frame.
const std::string kClear = "\r\x1b[J";

// xterm-256color with colours on: the environment under which the tests expect green frames.
FixedOutputEnv terminal_env() { return FixedOutputEnv({{"TERM", "xterm-256color"}}, false, true); }

TEST(SpinnerTest, DrawsFramesAndFinalLine) {
  testing::CapturedFile file;
  {
    auto spinner = start_spinner("Extracting template files...", terminal_env(), file.fd());
    EXPECT_TRUE(spinner.is_drawn());
    // The next frame follows on its own.
    (void)brv::testing::wait_for([&] { return file.contents().find("\x1b[32m⠙") != std::string::npos; });
    spinner.finish_with_message("Template files extracted");
  }
  std::string out = file.contents();
  // rfind starting at 0 can only match at position 0, so this checks the output begins with the
  // first frame.
  EXPECT_EQ(out.rfind("\x1b[32m⠋\x1b[0m Extracting template files...", 0), 0u) << out;
  EXPECT_NE(out.find("\x1b[32m⠙\x1b[0m Extracting template files..."), std::string::npos) << out;
  const std::string last = kClear + "\x1b[32m✔\x1b[0m Template files extracted\n";
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
  // The destructor runs after finish_with_message and must not write a second final line.
  EXPECT_EQ(count(out, "✔"), 1u);
}

TEST(SpinnerTest, ClearLeavesNothingAfterTheLastErase) {
  testing::CapturedFile file;
  auto spinner = start_spinner("Working", terminal_env(), file.fd());
  spinner.finish_and_clear();
  // Once cleared, the spinner is finished, so this later message writes nothing.
  spinner.finish_with_message("ignored after finishing");
  std::string out = file.contents();
  // The first frame and one erase, with no final line: clearing leaves the line empty.
  EXPECT_EQ(out, "\x1b[32m⠋\x1b[0m Working" + kClear);
}

TEST(SpinnerTest, DropFinishesWithCurrentMessage) {
  testing::CapturedFile file;
  {
    auto spinner = start_spinner("first", terminal_env(), file.fd());
    // No finish call follows, so the destructor finishes with "second", the last message set.
    spinner.set_message("second");
  }
  std::string out = file.contents();
  EXPECT_NE(out.find("\x1b[32m⠋\x1b[0m second"), std::string::npos) << out;
  const std::string last = kClear + "\x1b[32m✔\x1b[0m second\n";
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

TEST(SpinnerTest, NoColourWithoutColours) {
  testing::CapturedFile file;
  // NO_COLOR drops the colour escapes but keeps the glyphs and the erase sequence.
  FixedOutputEnv env({{"TERM", "xterm"}, {"NO_COLOR", "1"}}, false, true);
  start_spinner("m", env, file.fd()).finish_with_message("done");
  EXPECT_EQ(file.contents(), "⠋ m" + kClear + "✔ done\n");
}

TEST(SpinnerTest, WritesNothingWithoutATerminalOrOnADumbOne) {
  // Neither environment gets any output; the second shows that a dumb terminal stays quiet even
  // with CLICOLOR_FORCE set.
  for (const FixedOutputEnv& env : {FixedOutputEnv({{"TERM", "xterm"}}, true, false),
                                    FixedOutputEnv({{"TERM", "dumb"}, {"CLICOLOR_FORCE", "1"}}, true, true)}) {
    testing::CapturedFile file;
    {
      auto spinner = start_spinner("quiet", env, file.fd());
      EXPECT_FALSE(spinner.is_drawn());
      spinner.set_message("still quiet");
      // Gives a timer time to draw a frame, so the empty file shows none was drawn.
      std::this_thread::sleep_for(100ms);
      spinner.finish_with_message("done");
    }
    EXPECT_EQ(file.contents(), "");
  }
}

TEST(SpinnerTest, RedrawsAreRateLimited) {
  testing::CapturedFile file;
  auto spinner = start_spinner("m0", terminal_env(), file.fd());
  // 200 messages in a tight loop, "m1" to "m200"; without rate limiting there would be about 200
  // erases, not at most 22.
  for (int i = 1; i <= 200; ++i) spinner.set_message(std::to_string(i).insert(0, 1, 'm'));
  spinner.finish_and_clear();
  // The first draw plus a burst of at most 20 more; the final erase.
  EXPECT_LE(count(file.contents(), kClear), 22u);
}

TEST(SpinnerTest, MovedSpinnerFinishesOnce) {
  testing::CapturedFile file;
  {
    auto a = start_spinner("moved", terminal_env(), file.fd());
    // The move hands the finish over to b, so only one check mark is written when both go out of
    // scope.
    Spinner b = std::move(a);
  }
  EXPECT_EQ(count(file.contents(), "✔"), 1u);
}

}  // namespace
}  // namespace brv::output
