/*
 * Checks how render_cli_error_to turns a CliError into text on a StyledStream: an error: line with
 * the message, then hint: lines, then one caused by: line for each link in the source chain. Each
 * render call writes into a CapturedFile through a ColorStream whose ColorKind either strips
 * escape sequences or passes them through, and then reads the file back. The table test pairs each
 * variant with its plain and coloured verbose output, and derives the non-verbose expectation from
 * the plain text. Later tests pin hint splitting, with_hint overrides, sources shown without
 * verbose, and a write to a bad descriptor.
 */
#include "output/error_render.h"

#include <gtest/gtest.h>

#include "error/hint.h"

#include "support/captured_file.h"

namespace brv::error {
namespace {

using output::ColorKind;
using output::ColorStream;
using output::StyledStream;

// A fresh CapturedFile for each call means the result holds only what that one render wrote.
std::string render(const CliError& error, bool verbose, ColorKind kind) {
  testing::CapturedFile file;
  StyledStream stream(ColorStream(file.fd(), kind), false);
  output::render_cli_error_to(stream, error, verbose);
  return file.contents();
}

// This is the expected start of a coloured error line. The label's escape sequences are closed
// before the space, so the message that follows is uncoloured.
const std::string kErr = "\x1b[1m\x1b[31merror:\x1b[0m ";
// A coloured hint keeps the two-space indent and wraps the hint text in its own escape span. An
// empty line therefore still gives the styled label followed by an empty span.
std::string hint_line(const std::string& line) { return "  \x1b[1m\x1b[36mhint:\x1b[0m \x1b[2m" + line + "\x1b[0m\n"; }
// Only the caused by: label is styled here, and the cause text follows as plain bytes.
std::string cause_line(const std::string& cause) { return "  \x1b[2mcaused by:\x1b[0m " + cause + "\n"; }

// Builds three nested sources, outermost first. Verbose output prints one caused by: line for each
// link in that order, down to the innermost.
SourcePtr chain() {
  return ErrorSource::make("outer source", ErrorSource::make("middle", ErrorSource::make("innermost")));
}

TEST(RenderCliErrorTest, EveryVariantColourOnAndOff) {
  struct Case {
    CliError error;
    std::string plain_verbose;  // colours off, --verbose
    std::string colored_verbose;
  };
  // Keychain errors show this fixed hint even when none is given, and WithHintEffects shows it
  // also wins over a later with_hint.
  const std::string kc = kKeychainHint;
  const Case cases[] = {
      {usage_error("bad combo").with_hint("try --x"), "error: bad combo\n  hint: try --x\n",
       kErr + "bad combo\n" + hint_line("try --x")},
      {auth_error("No pending login session found.", "Run brv login"),
       "error: No pending login session found.\n  hint: Run brv login\n",
       kErr + "No pending login session found.\n" + hint_line("Run brv login")},
      {CliError::api_with_status("gone", 404), "error: gone\n", kErr + "gone\n"},
      {CliError::plan_insufficient(), "error: workers plan insufficient\n", kErr + "workers plan insufficient\n"},
      {CliError::network("Failed to execute public API request", chain(), "check network"),
       "error: Failed to execute public API request\n  hint: check network\n"
       "  caused by: outer source\n  caused by: middle\n  caused by: innermost\n",
       kErr + "Failed to execute public API request\n" + hint_line("check network") + cause_line("outer source") +
           cause_line("middle") + cause_line("innermost")},
      {CliError::response_body("body", ErrorSource::make("decode")), "error: body\n  caused by: decode\n",
       kErr + "body\n" + cause_line("decode")},
      {CliError::response_json("json", ErrorSource::make("eof")), "error: json\n  caused by: eof\n",
       kErr + "json\n" + cause_line("eof")},
      {CliError::csv("Failed to parse CSV row 3", ErrorSource::make("bad quote")),
       "error: Failed to parse CSV row 3\n  caused by: bad quote\n",
       kErr + "Failed to parse CSV row 3\n" + cause_line("bad quote")},
      {CliError::message("value"), "error: value\n", kErr + "value\n"},
      {user_error_with_hint("Cannot confirm in a non-interactive environment.",
                            "Use --yes to skip the confirmation prompt."),
       "error: Cannot confirm in a non-interactive environment.\n  hint: Use --yes to skip the confirmation prompt.\n",
       kErr + "Cannot confirm in a non-interactive environment.\n" +
           hint_line("Use --yes to skip the confirmation prompt.")},
      {CliError::io_with_hint("Failed to run npm install", "Install npm, or make sure it is available on PATH.",
                              ErrorSource::from_errno(2)),
       "error: Failed to run npm install\n  hint: Install npm, or make sure it is available on PATH.\n"
       "  caused by: No such file or directory (os error 2)\n",
       kErr + "Failed to run npm install\n" + hint_line("Install npm, or make sure it is available on PATH.") +
           cause_line("No such file or directory (os error 2)")},
      {CliError::io("Failed to read x", ErrorSource::from_errno(2)),
       "error: Failed to read x\n  caused by: No such file or directory (os error 2)\n",
       kErr + "Failed to read x\n" + cause_line("No such file or directory (os error 2)")},
      {CliError::json("Failed to parse auth.json", ErrorSource::make("line 1")),
       "error: Failed to parse auth.json\n  caused by: line 1\n",
       kErr + "Failed to parse auth.json\n" + cause_line("line 1")},
      {CliError::keychain("Failed to store token in keychain", ErrorSource::make("locked")),
       "error: Failed to store token in keychain\n  hint: " + kc + "\n  caused by: locked\n",
       kErr + "Failed to store token in keychain\n" + hint_line(kc) + cause_line("locked")},
      {CliError::exit("Run failed", 7, std::string("See the logs")), "error: Run failed\n  hint: See the logs\n",
       kErr + "Run failed\n" + hint_line("See the logs")},
      // A child's exit code handed on: the child has spoken for itself.
      {child_exit(3), "", ""},
  };
  // Each case is rendered three ways: stripped with verbose on, coloured with verbose on, and
  // stripped with verbose off.
  for (const auto& c : cases) {
    EXPECT_EQ(render(c.error, true, ColorKind::Strip), c.plain_verbose) << c.error.message();
    EXPECT_EQ(render(c.error, true, ColorKind::PassThrough), c.colored_verbose) << c.error.message();
    // Without --verbose there is never a "caused by:" line.
    std::string quiet = render(c.error, false, ColorKind::Strip);
    // find returns npos when there is no caused by: line, and substr(0, npos) keeps the whole
    // string. Otherwise the text is cut just before the first cause; for the csv case that leaves
    // "error: Failed to parse CSV row 3" plus its line feed.
    EXPECT_EQ(quiet, c.plain_verbose.substr(0, c.plain_verbose.find("  caused by:"))) << c.error.message();
  }
}

// child_exit keeps the code it is given, such as 130. is_child_exit tells it apart from an exit
// error built with CliError::exit, even one carrying its own code of 7.
TEST(RenderCliErrorTest, AChildExitCarriesItsCode) {
  EXPECT_EQ(exit_code(child_exit(3)), 3);
  EXPECT_EQ(exit_code(child_exit(130)), 130);
  EXPECT_TRUE(is_child_exit(child_exit(3)));
  EXPECT_FALSE(is_child_exit(CliError::exit("Run failed", 7)));
}

TEST(RenderCliErrorTest, SourceOnlyForVariantsThatShowIt) {
  // A variant without a source slot never shows one, even when built with it.
  auto user = CliError::make(CliError::Kind::User, "m", std::string("h"), ErrorSource::make("hidden"));
  // The User kind drops the source it was built with, even under verbose, so only the message and
  // hint print.
  EXPECT_EQ(render(user, true, ColorKind::Strip), "error: m\n  hint: h\n");
}

TEST(RenderCliErrorTest, AReachedLimitIsShownWithoutVerbose) {
  // The outer source is ordinary and the inner one comes from make_shown_always. Without verbose
  // only the inner line appears; with verbose the whole chain prints in order.
  auto limited = CliError::response_body(
      "Failed to read X response", ErrorSource::make("read failed", ErrorSource::make_shown_always("over the limit")));
  EXPECT_EQ(render(limited, false, ColorKind::Strip),
            "error: Failed to read X response\n  caused by: over the limit\n");
  EXPECT_EQ(render(limited, true, ColorKind::Strip),
            "error: Failed to read X response\n  caused by: read failed\n  caused by: over the limit\n");
  // The same message with only an ordinary source prints no cause line at all when verbose is off.
  auto plain = CliError::response_body("Failed to read X response", ErrorSource::make("read failed"));
  EXPECT_EQ(render(plain, false, ColorKind::Strip), "error: Failed to read X response\n");
}

TEST(RenderCliErrorTest, MessageWithLineBreaksIsWrittenUnchanged) {
  // The embedded line feed is written as is, and no indent is added before the second line.
  EXPECT_EQ(render(CliError::message("one\ntwo"), false, ColorKind::Strip), "error: one\ntwo\n");
}

// Each line of a hint gets its own hint: prefix. A CRLF ends a line just like an LF, while a lone
// CR stays in the text; in "a\r\r\nb" only the CR before the LF is removed. One trailing line feed
// adds no empty hint line, so an empty hint prints nothing but a lone line feed prints one empty
// hint line.
TEST(RenderCliErrorTest, HintLines) {
  struct Case {
    std::string hint;
    std::string rendered;
  };
  const Case cases[] = {
      {"first\r\nsecond", "  hint: first\n  hint: second\n"},
      {"a\nb\n", "  hint: a\n  hint: b\n"},
      {"", ""},
      {"\n", "  hint: \n"},
      {"x\ry", "  hint: x\ry\n"},
      {"\n\nz", "  hint: \n  hint: \n  hint: z\n"},
      {"a\r\r\nb", "  hint: a\r\n  hint: b\n"},
  };
  for (const auto& c : cases) {
    auto error = user_error_with_hint("m", c.hint);
    EXPECT_EQ(render(error, false, ColorKind::Strip), "error: m\n" + c.rendered) << c.hint;
  }
  // With colours passed through, the empty hint line still carries the full styled label and an
  // empty styled span.
  EXPECT_EQ(render(user_error_with_hint("m", "\n"), false, ColorKind::PassThrough), kErr + "m\n" + hint_line(""));
}

TEST(RenderCliErrorTest, WithHintEffects) {
  // The Io kind shows no hint even after with_hint. Keychain keeps its fixed hint over "other",
  // and a user error's hint is replaced by the later with_hint.
  EXPECT_EQ(render(CliError::io("m", nullptr).with_hint("h"), false, ColorKind::Strip), "error: m\n");
  EXPECT_EQ(render(CliError::keychain("k", nullptr).with_hint("other"), false, ColorKind::Strip),
            std::string("error: k\n  hint: ") + kKeychainHint + "\n");
  EXPECT_EQ(render(user_error_with_hint("m", "old").with_hint("new"), false, ColorKind::Strip),
            "error: m\n  hint: new\n");
}

TEST(RenderCliErrorTest, WriteFailureIsIgnored) {
  // Writes to descriptor -1 fail with a bad-descriptor error. The test only checks that rendering
  // returns normally despite that.
  StyledStream closed(ColorStream(-1, ColorKind::Strip), false);
  output::render_cli_error_to(closed, user_error_with_hint("m", "h"), true);
  SUCCEED();
}

}  // namespace
}  // namespace brv::error
