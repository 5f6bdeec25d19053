/*
 * Tests when terminal hyperlinks are used, how they are written, and how they are filtered later.
 * supports_hyperlinks decides from the variables in a FixedOutputEnv and from whether the stream
 * asked about is a terminal. print_url returns the bare URL, an unstyled link or a styled link,
 * and registers unstyled links meant for standard error. A colour-stripping StyledStream from
 * stderr_styled lets a registered link through once per registration, when the whole link arrives
 * in one write, and strips any other link down to its visible text. registered_hyperlink_count
 * reads a registry that no single stream holds, and each test here uses a different URL.
 */
#include "output/hyperlinks.h"

#include <gtest/gtest.h>

#include "output/styled_stream.h"
#include "support/fixed_output_env.h"
#include "support/captured_file.h"

namespace brv::output {
namespace {

using testing::FixedOutputEnv;

using Vars = std::map<std::string, std::string>;

TEST(SupportsHyperlinksTest, DecisionMatrix) {
  struct Case {
    Vars vars;
    bool terminal;
    bool expected;
  };
  // A variable holding these bytes is treated as unset, so the later rules decide, as the
  // TERM_PROGRAM case with a TERM fallback shows.
  const std::string invalid_utf8 = "\xff\xfe";
  // Checks run in this order. A FORCE_HYPERLINK value decides alone, and is off only for exactly
  // off, false, 0 or empty, so OFF forces links on. Any NO_COLOR disables links. The stream must
  // be a terminal, and then one of several things enables links: the presence of WT_SESSION,
  // KITTY_WINDOW_ID or DOMTERM, a TERM_PROGRAM from a case-sensitive list, a listed TERM name or
  // prefix, or a VTE_VERSION that is all digits with an optional plus and from 5000 up to
  // 4294967295.
  const Case cases[] = {
      // FORCE_HYPERLINK decides alone, terminal or not.
      {{{"FORCE_HYPERLINK", "1"}}, false, true},
      {{{"FORCE_HYPERLINK", "OFF"}}, false, true},
      {{{"FORCE_HYPERLINK", "off"}, {"WT_SESSION", "1"}}, true, false},
      {{{"FORCE_HYPERLINK", "false"}, {"WT_SESSION", "1"}}, true, false},
      {{{"FORCE_HYPERLINK", "0"}, {"WT_SESSION", "1"}}, true, false},
      {{{"FORCE_HYPERLINK", ""}, {"WT_SESSION", "1"}}, true, false},
      {{{"FORCE_HYPERLINK", "1"}, {"NO_COLOR", ""}, {"NO_HYPERLINK", "1"}}, false, true},
      {{{"FORCE_HYPERLINK", invalid_utf8}, {"WT_SESSION", "1"}}, true, true},  // counts as unset
      // NO_HYPERLINK.
      {{{"NO_HYPERLINK", "0"}, {"WT_SESSION", "1"}}, true, true},
      {{{"NO_HYPERLINK", ""}, {"WT_SESSION", "1"}}, true, true},
      {{{"NO_HYPERLINK", "false"}, {"WT_SESSION", "1"}}, true, false},
      {{{"NO_HYPERLINK", "off"}, {"WT_SESSION", "1"}}, true, false},
      {{{"NO_HYPERLINK", invalid_utf8}, {"WT_SESSION", "1"}}, true, true},
      // NO_COLOR: presence alone.
      {{{"NO_COLOR", ""}, {"WT_SESSION", "1"}}, true, false},
      {{{"NO_COLOR", "1"}, {"WT_SESSION", "1"}}, true, false},
      // The terminal test.
      {{{"WT_SESSION", "1"}}, false, false},
      {{}, true, false},
      {{{"WT_SESSION", ""}}, true, true},
      {{{"KITTY_WINDOW_ID", "3"}}, true, true},
      {{{"DOMTERM", ""}}, true, true},
      // TERM_PROGRAM, exact names only.
      {{{"TERM_PROGRAM", "vscode"}}, true, true},
      {{{"TERM_PROGRAM", "VSCode"}}, true, false},
      {{{"TERM_PROGRAM", "VSCode"}, {"TERM", "foot"}}, true, true},
      {{{"TERM_PROGRAM", "iTerm.app"}}, true, true},
      {{{"TERM_PROGRAM", "WezTerm"}}, true, true},
      {{{"TERM_PROGRAM", "ghostty"}}, true, true},
      {{{"TERM_PROGRAM", "Apple_Terminal"}}, true, false},
      {{{"TERM_PROGRAM", invalid_utf8}, {"TERM", "xterm-kitty"}}, true, true},
      // TERM.
      {{{"TERM", "alacritty"}}, true, true},
      {{{"TERM", "foot-extra"}}, true, true},
      {{{"TERM", "xterm-256color"}}, true, false},
      // VTE_VERSION.
      {{{"VTE_VERSION", "4999"}}, true, false},
      {{{"VTE_VERSION", "5000"}}, true, true},
      {{{"VTE_VERSION", "+5000"}}, true, true},
      {{{"VTE_VERSION", "6003"}}, true, true},
      {{{"VTE_VERSION", " 5000"}}, true, false},
      {{{"VTE_VERSION", "5000.1"}}, true, false},
      {{{"VTE_VERSION", "-5000"}}, true, false},
      {{{"VTE_VERSION", "+"}}, true, false},
      {{{"VTE_VERSION", "4294967295"}}, true, true},
      {{{"VTE_VERSION", "4294967296"}}, true, false},
      {{{"VTE_VERSION", "5000"}}, false, false},
  };
  // Each case runs twice, once for standard error and once for standard output. The terminal flag
  // goes to the stream being asked about and the other stream is never a terminal, so the answer
  // must follow that stream alone.
  for (const auto& c : cases) {
    std::string label;
    // Builds a failure label listing each variable; an empty map gives an empty label.
    for (const auto& [k, v] : c.vars) label += k + "=" + v + " ";
    FixedOutputEnv on_stderr(c.vars, false, c.terminal);
    EXPECT_EQ(supports_hyperlinks(true, on_stderr), c.expected) << label << "terminal=" << c.terminal;
    FixedOutputEnv on_stdout(c.vars, c.terminal, false);
    EXPECT_EQ(supports_hyperlinks(false, on_stdout), c.expected) << label << "(stdout)";
  }
}

TEST(PrintUrlTest, HyperlinkByteForms) {
  const std::string url = "https://example.com/a?b=c";
  // This is the OSC 8 form: an opening sequence carrying the URL, the URL again as the visible
  // text, then an empty closing sequence.
  EXPECT_EQ(hyperlink_unstyled(url), "\x1b]8;;" + url + "\x1b\\" + url + "\x1b]8;;\x1b\\");
  // The fixed bytes add up to 14: five for the opening introducer, two for its terminator and
  // seven for the whole closing sequence. With the URL appearing twice, a 25-byte URL gives 64
  // bytes.
  EXPECT_EQ(hyperlink_unstyled(url).size(), 2 * url.size() + 14);
  // The styled form adds escape sequences only around the visible text, inside the link.
  EXPECT_EQ(hyperlink_styled(url),
            "\x1b]8;;" + url + "\x1b\\\x1b[4;36m" + url + "\x1b[24;39m\x1b]8;;\x1b\\");
}

TEST(PrintUrlTest, FormFollowsColoursOfTheTargetStream) {
  const std::string url = "http://print-url.test/form";
  // Forced hyperlinks, stdout a file: unstyled, and nothing is registered for stdout.
  FixedOutputEnv forced({{"FORCE_HYPERLINK", "1"}}, false, false);
  // Links are forced on while standard output is not a terminal, so the result is the unstyled
  // form. Because the target is stdout, nothing is registered.
  EXPECT_EQ(print_url(url, false, forced), hyperlink_unstyled(url));
  EXPECT_EQ(registered_hyperlink_count(hyperlink_unstyled(url)), 0u);
  // A colour terminal: styled.
  FixedOutputEnv vscode({{"TERM_PROGRAM", "vscode"}}, true, true);
  // A recognised terminal program with both streams on a terminal means colours are on, so both
  // streams get the styled form.
  EXPECT_EQ(print_url(url, false, vscode), hyperlink_styled(url));
  EXPECT_EQ(print_url(url, true, vscode), hyperlink_styled(url));
  // Not supported: the URL itself.
  FixedOutputEnv plain({}, true, true);
  // No variable enables links, so the URL comes back as plain text even on a terminal.
  EXPECT_EQ(print_url(url, true, plain), url);
}

// Only URLs with a lowercase http or https scheme and no control bytes become links. The list
// covers another scheme, an uppercase scheme, a line feed, DEL, a C1 control, a missing scheme and
// an embedded escape; a non-ASCII letter still passes.
TEST(PrintUrlTest, OnlyCleanHttpUrlsBecomeLinks) {
  FixedOutputEnv forced({{"FORCE_HYPERLINK", "1"}}, true, true);
  for (std::string url : {"ftp://example.com/x", "HTTPS://example.com/x", "https://example.com/a\nb",
                          "https://example.com/\x7f", "https://example.com/\xc2\x85", "example.com",
                          "https://example.com/\x1b]8;;"}) {
    EXPECT_EQ(print_url(url, false, forced), url) << url;
  }
  EXPECT_EQ(print_url("https://example.com/ü", false, forced), hyperlink_styled("https://example.com/ü"));
}

TEST(PrintUrlTest, RegistersUnstyledStderrLinksPerCall) {
  const std::string url = "https://print-url.test/register";
  const std::string link = hyperlink_unstyled(url);
  // CLICOLOR=0 turns colours off for standard error, so the link is unstyled and registered.
  FixedOutputEnv colourless({{"CLICOLOR", "0"}, {"WT_SESSION", "1"}}, false, true);
  EXPECT_EQ(print_url(url, true, colourless), link);
  EXPECT_EQ(print_url(url, true, colourless), link);
  // Registration is counted per call, not per distinct link, so two calls with one URL leave a
  // count of 2.
  EXPECT_EQ(registered_hyperlink_count(link), 2u);
}

class StyledStreamTest : public ::testing::Test {
protected:
  // Colours off on standard error, hyperlinks supported there.
  FixedOutputEnv env_{{{"CLICOLOR", "0"}, {"WT_SESSION", "1"}}, false, true};
  testing::CapturedFile file_;

  // Each call builds a new stream, but every stream writes to the same file_.
  StyledStream stream() {
    return stderr_styled(env_, file_.fd());
  }
};

TEST_F(StyledStreamTest, HyperlinksFlagOnlyWhenStrippingAndSupported) {
  // Descriptor 2 only serves to build the stream. hyperlinks() is true here because colours are
  // stripped and WT_SESSION enables links.
  EXPECT_TRUE(stderr_styled(env_, 2).hyperlinks());
  EXPECT_EQ(stderr_styled(env_, 2).stream().kind(), ColorKind::Strip);
  FixedOutputEnv colour({{"WT_SESSION", "1"}}, false, true);
  // With colours on, the kind is PassThrough and the flag is false even though links are
  // supported.
  EXPECT_FALSE(stderr_styled(colour, 2).hyperlinks());
  EXPECT_EQ(stderr_styled(colour, 2).stream().kind(), ColorKind::PassThrough);
  FixedOutputEnv unsupported({{"CLICOLOR", "0"}}, false, true);
  EXPECT_FALSE(stderr_styled(unsupported, 2).hyperlinks());
}

// The first write consumes every byte, reports no error and uses up the one registration, so the
// link survives while the bold sequences around Open are stripped. The second write of the same
// line finds a count of 0 and strips the link down to its URL.
TEST_F(StyledStreamTest, RegisteredLinkPassesOnceThenIsStripped) {
  const std::string url = "https://styled-stream.test/once";
  const std::string link = print_url(url, true, env_);
  ASSERT_EQ(link, hyperlink_unstyled(url));
  StyledStream s = stream();
  const std::string line = "\x1b[1mOpen\x1b[0m " + link + " now\n";
  auto first = s.write_tracked_hyperlinks(line);
  EXPECT_EQ(first.consumed, line.size());
  EXPECT_EQ(first.error, nullptr);
  EXPECT_EQ(registered_hyperlink_count(link), 0u);
  s.write_tracked_hyperlinks(line);
  EXPECT_EQ(file_.contents(), "Open " + link + " now\nOpen " + url + " now\n");
}

TEST_F(StyledStreamTest, UnregisteredOrSplitLinksAreStripped) {
  const std::string url = "https://styled-stream.test/split";
  const std::string link = print_url(url, true, env_);
  StyledStream s = stream();
  // An unregistered hyperlink next to a registered one.
  const std::string other = hyperlink_unstyled("https://styled-stream.test/other");
  // A registered hyperlink cut into two writes is not recognised.
  s.write_tracked_hyperlinks(link.substr(0, 10));
  // The two halves do not match as one link, so each is stripped down to its visible text and the
  // registration stays at 1.
  s.write_tracked_hyperlinks(link.substr(10));
  EXPECT_EQ(registered_hyperlink_count(link), 1u);
  (void)s.write_pieces({other, "|", link, "\n"});
  EXPECT_EQ(file_.contents(), url + "https://styled-stream.test/other|" + link + "\n");
  EXPECT_EQ(registered_hyperlink_count(link), 0u);
}

TEST_F(StyledStreamTest, MalformedCandidatesAreSkipped) {
  const std::string url = "https://styled-stream.test/mal";
  const std::string link = print_url(url, true, env_);
  StyledStream s = stream();
  // A candidate whose visible text differs, followed by the real one.
  const std::string fake = "\x1b]8;;" + url + "\x1b\\" + "other" + "\x1b]8;;\x1b\\";
  (void)s.write(fake + link);
  EXPECT_EQ(file_.contents(), "other" + link);
}

TEST_F(StyledStreamTest, PassThroughStreamWritesEverythingUnchanged) {
  FixedOutputEnv colour({}, false, true);
  // With no variables, colour_kind gives PassThrough for standard error, and such a stream writes
  // escape sequences unchanged.
  StyledStream s(ColorStream(file_.fd(), color_kind(colour, StdStream::Err)), false);
  (void)s.write("\x1b[32m✔\x1b[0m x\n");
  EXPECT_EQ(file_.contents(), "\x1b[32m✔\x1b[0m x\n");
  // An empty tracked write consumes 0 bytes.
  EXPECT_EQ(s.write_tracked_hyperlinks("").consumed, 0u);
}

}  // namespace
}  // namespace brv::output
