/*
 * Checks the exact bytes of success, warning and hint lines with colours passed through and with
 * colours stripped. Each LineCase pairs a writer adapter with a message and its two expected
 * outputs, and every case runs once per ColorKind against a fresh captured file. The adapters give
 * the StyledStream and ColorStream writers one signature, so one table covers both.
 */
#include "output/status.h"

#include <gtest/gtest.h>

#include "support/captured_file.h"

namespace brv::output {
namespace {

struct LineCase {
  const char* name;
  // Takes both streams so either kind of writer fits; each adapter ignores the stream it does not
  // use.
  void (*write)(StyledStream&, ColorStream&, std::string_view);
  std::string text;
  std::string colored;
  std::string plain;
};

void success_styled(StyledStream& s, ColorStream&, std::string_view m) { write_success_to(s, m); }
void success_plain(StyledStream&, ColorStream& c, std::string_view m) { write_success(c, m); }
void warning_plain(StyledStream&, ColorStream& c, std::string_view m) { write_warning(c, m); }
void hint_styled(StyledStream& s, ColorStream&, std::string_view m) { write_hint_to(s, m); }

TEST(StatusLineTest, BytesWithColoursOnAndOff) {
  // The message text goes out as given: line breaks, including the hint's \r\n, are kept, and the
  // dim style wraps the whole hint text.
  const LineCase cases[] = {
      {"success", success_styled, "Logged out", "\x1b[32m✔\x1b[0m Logged out\n", "✔ Logged out\n"},
      {"success on colour stream", success_plain, "Done", "\x1b[32m✔\x1b[0m Done\n", "✔ Done\n"},
      {"warning with a line break", warning_plain, "first\nsecond",
       "\x1b[1m\x1b[33mwarning:\x1b[0m first\nsecond\n", "warning: first\nsecond\n"},
      {"hint keeps its line breaks", hint_styled, "one\r\ntwo",
       "  \x1b[1m\x1b[36mhint:\x1b[0m \x1b[2mone\r\ntwo\x1b[0m\n", "  hint: one\r\ntwo\n"},
  };
  for (const auto& c : cases) {
    for (ColorKind kind : {ColorKind::PassThrough, ColorKind::Strip}) {
      testing::CapturedFile file;
      // Both streams write to the same descriptor, so contents() holds whatever the writer sent
      // through either one.
      StyledStream styled(ColorStream(file.fd(), kind), false);
      ColorStream plain(file.fd(), kind);
      c.write(styled, plain, c.text);
      EXPECT_EQ(file.contents(), kind == ColorKind::PassThrough ? c.colored : c.plain) << c.name;
    }
  }
}

}  // namespace
}  // namespace brv::output
