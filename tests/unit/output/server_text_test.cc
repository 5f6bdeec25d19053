#include "output/server_text.h"

#include <gtest/gtest.h>

namespace brv::output {
namespace {

TEST(ServerTextTest, ControlAndEscapeCharactersAreRemoved) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"},
      {"a\tb", "a b"},                      // a tab would split a tab-separated row
      {"line1\nline2\r\n", "line1 line2  "},  // line breaks would split a table row
      {"\x1b[2J\x1b]8;;http://x\x1b\\", "[2J]8;;http://x\\"},  // no escape byte survives
      {std::string("nul\0bel\x07" "bs\x08" "del\x7F", 15), "nulbelbsdel"},
      {"c1 \xC2\x9B" "31m", "c1 31m"},       // U+009B, the one-character CSI
      {"caf\xC3\xA9 \xE2\x9C\x94 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x9C\x94 \xF0\x9F\x98\x80"},
      {"bad \xFF byte \xC3", "bad \xEF\xBF\xBD byte \xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& [in, expected] : cases) {
    EXPECT_EQ(sanitize_server_text(in), expected) << in;
  }
}

// Logs and other multi-line texts keep their line feeds and tabs; every
// other control character goes, so no terminal sequence survives.
TEST(ServerTextTest, MultiLineTextKeepsLineFeedsAndTabs) {
  const std::pair<std::string, std::string> cases[] = {
      {"line1\n\tindented\n", "line1\n\tindented\n"},
      {"crlf\r\nend", "crlf\nend"},
      {"\x1b]0;evil title\x07" "after", "]0;evil titleafter"},  // no window title
      {"\x1b]52;c;ZXZpbA==\x07", "]52;c;ZXZpbA=="},           // no clipboard write
      {"\x1b[2J\xC2\x9B" "2Jtext", "[2J2Jtext"},                // no clear screen, ESC or C1 CSI
      {"vt\x0B" "ff\x0C" "del\x7F", "vtffdel"},
      {"bad \xFF", "bad \xEF\xBF\xBD"},
      {"caf\xC3\xA9\n", "caf\xC3\xA9\n"},
  };
  for (const auto& [in, expected] : cases) {
    EXPECT_EQ(sanitize_server_text_multiline(in), expected) << in;
  }
}

TEST(ServerTextTest, QuotedTextIsSanitisedAndCutAtACharacterBoundary) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::pair<std::string, std::string> cases[] = {
      {"sh\x1b[31m", "sh[31m"},
      {"abcdefgh", "abcdefgh"},
      {"abcdefghi", "abcdefgh" + ellipsis},
      {"abcdef\xC3\xA9\xC3\xA9", "abcdef\xC3\xA9" + ellipsis},  // é is two bytes: cut before the second
      {"abcdefg\xC3\xA9", "abcdefg" + ellipsis},                // the cut would split é
      {"\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1bxyz", ellipsis},          // a prefix of controls only
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(quote_server_text(in, 8), expected) << in;

  const std::string huge(50 * 1024 * 1024, 'y');
  const std::string quoted = quote_server_text(huge);
  EXPECT_EQ(quoted, std::string(kMaxQuotedServerText, 'y') + ellipsis);
}

}  // namespace
}  // namespace brv::output
