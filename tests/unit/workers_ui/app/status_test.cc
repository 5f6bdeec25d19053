#include "workers_ui/app/status.h"

#include <gtest/gtest.h>

#include <string>

namespace brv::workers_ui::app {
namespace {

TEST(SanitizeStatusTextTest, OneShortLine) {
  const std::string a120(120, 'a');
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Failed to load runs: timeout", "Failed to load runs: timeout"},
      {"  Bad\n gateway \t  now  <html><body>502</body></html>", "Bad gateway now"},
      {"<html>only markup", ""},
      {"a\u00a0b\u2003\u2028c", "a b c"},  // Unicode white space, a line separator included
      {a120, a120},
      {std::string(200, 'x'), std::string(120, 'x') + "…"},
      // Byte 120 falls inside "é" (bytes 119 and 120): the cut goes before it.
      {std::string(119, 'a') + "é" + std::string(50, 'b'), std::string(119, 'a') + "…"},
      // "é" ends exactly at byte 120: it stays.
      {std::string(118, 'a') + "é" + std::string(50, 'b'), std::string(118, 'a') + "é…"},
      // White space is collapsed before the length is measured.
      {std::string(60, 'a') + std::string(100, ' ') + std::string(59, 'b'),
       std::string(60, 'a') + " " + std::string(59, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sanitize_status_text(c.in), c.out);
  }
}

}  // namespace
}  // namespace brv::workers_ui::app
