#include "output/server_text.h"

#include <gtest/gtest.h>

namespace brv::output {
namespace {

struct ShapeCase {
  std::string input;
  std::string one_line;
  std::string multi_line;
};

TEST(ServerTextTest, EscapeSequencesGoWholeAndLineBreaksFollowTheShape) {
  const std::string nul_bel_bs_del("nul\0bel\x07" "bs\x08" "del\x7F", 15);
  const ShapeCase cases[] = {
      {"plain text", "plain text", "plain text"},
      {"", "", ""},
      // White space that would split a cell or a row, or that a multi-line text keeps.
      {"a\tb", "a b", "a\tb"},
      {"line1\nline2\r\nline3\rline4", "line1 line2 line3 line4", "line1\nline2\nline3\nline4"},
      {"v\vf\f.", "v f .", "v f ."},
      {"<html>\n<b>bad</b>\n</html>", "<html> <b>bad</b> </html>", "<html>\n<b>bad</b>\n</html>"},
      // CSI: colours, cursor moves, private modes, intermediates.
      {"\x1b[32mgreen\x1b[0m", "green", "green"},
      {"\x1b[1;38;5;208mbold\x1b[m \x1b[2J\x1b[H\x1b[?25l.", "bold .", "bold ."},
      {"a\x1b[1 qb", "ab", "ab"},
      // OSC ended by BEL or ST; a hyperlink keeps only its visible text.
      {"\x1b]0;title\x07x", "x", "x"},
      {"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", "link", "link"},
      // DCS, SOS, PM, APC end at ST.
      {"a\x1bPq#0;2;0;0;0\x1b\\b\x1bXsos\x1b\\c\x1b^pm\x1b\\d\x1b_apc\x1b\\e", "abcde", "abcde"},
      // Two-byte and intermediate-byte ESC forms.
      {"\x1b" "7save\x1b" "8\x1b(Bx\x1b" "c", "savex", "savex"},
      // C1 forms (UTF-8 encoded) of CSI, OSC, DCS, and a lone C1 and ST.
      {"c1 \xC2\x9B" "31mred", "c1 red", "c1 red"},
      {"\xC2\x9D" "0;t\xC2\x9Cx\xC2\x90q\xC2\x9Cy\xC2\x85z\xC2\x9C", "xyz", "xyz"},
      // A lone or broken ESC goes alone; CAN cancels a sequence; an unterminated string runs to the end.
      {"end\x1b", "end", "end"},
      {"a\x1b\x1b[31mb\x1b\xC3\xA9", "ab\xC3\xA9", "ab\xC3\xA9"},
      {"a\x1b[12\x18" "b", "ab", "ab"},
      {"a\x1b[12\nb", "a b", "a\nb"},
      {"keep\x1b]0;never ends\nx", "keep", "keep"},
      // Lone control bytes go; other text stays, invalid bytes become U+FFFD.
      {nul_bel_bs_del, "nulbelbsdel", "nulbelbsdel"},
      {"caf\xC3\xA9 \xE2\x9C\x94 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x9C\x94 \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x9C\x94 \xF0\x9F\x98\x80"},
      {"bad \xFF byte \x9B[31m \xC3", "bad \xEF\xBF\xBD byte \xEF\xBF\xBD[31m \xEF\xBF\xBD",
       "bad \xEF\xBF\xBD byte \xEF\xBF\xBD[31m \xEF\xBF\xBD"},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(sanitize_server_text(c.input), c.one_line) << c.input;
    EXPECT_EQ(sanitize_server_text_multiline(c.input), c.multi_line) << c.input;
  }
}

// Logs and other multi-line texts keep their line feeds and tabs; escape
// sequences go whole, so no terminal sequence survives.
TEST(ServerTextTest, MultiLineTextKeepsLineFeedsAndTabs) {
  const std::pair<std::string, std::string> cases[] = {
      {"line1\n\tindented\n", "line1\n\tindented\n"},
      {"crlf\r\nend", "crlf\nend"},
      {"\x1b]0;evil title\x07" "after", "after"},  // no window title
      {"\x1b]52;c;ZXZpbA==\x07", ""},              // no clipboard write
      {"\x1b[2J\xC2\x9B" "2Jtext", "text"},         // no clear screen, ESC or C1 CSI
      {"vt\x0B" "ff\x0C" "del\x7F", "vt ff del"},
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
      {"sh\x1b[31m", "sh"},
      {"a\r\nb\tc", "a\nb\tc"},  // a quoted body keeps its lines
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
