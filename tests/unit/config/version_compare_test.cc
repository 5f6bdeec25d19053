/*
 * Table-driven test of is_newer_version(candidate, current). Dot-separated parts compare as
 * numbers, so "1.10" beats "1.9", and an extra part makes a version newer. The table also fixes
 * the answer for edge inputs: a leading v, pre-release suffixes, signs, empty parts, a trailing
 * space, a fullwidth digit, and numbers just inside and past the 64-bit range.
 */
#include "config/version_compare.h"

#include <gtest/gtest.h>

namespace brv::config {
namespace {

struct Case {
  const char* candidate;
  const char* current;
  bool newer;
};

TEST(IsNewerVersionTest, Table) {
  // Examples: "0.+5" is newer than "0.4" but not than "0.5", so a plus sign reads as part of 5.
  // "18446744073709551616" is one past the 64-bit maximum and never counts as newer.
  const Case cases[] = {
      {"0.23.36", "0.23.35", true},
      {"0.24", "0.23.35", true},
      {"1.10", "1.9", true},
      {"1.9", "1.10", false},
      {"0.23.35", "0.23.35", false},
      {"0.23.35.0", "0.23.35", true},
      {"0.23.35", "0.23.35.0", false},
      {"1.0.0-beta", "1.0.0", false},
      {"1.0.0", "1.0.0-beta", false},
      {"2.0.0-rc1", "1.9.9", true},
      {"v1.0.0", "0.0.1", false},
      {"v2", "1", false},
      {"0.+5", "0.4", true},
      {"0.+5", "0.5", false},
      {"0.-5", "0.0", false},
      {"+", "0", false},
      {"-", "0", false},
      {"", "", false},
      {"1", "", true},
      {"", "0", false},
      {"1..2", "1.0.1", true},
      {"1.2.", "1.2", true},
      {".1", "0.0", true},
      {"18446744073709551615", "18446744073709551614", true},
      {"18446744073709551616", "1", false},
      {"99999999999999999999999", "0", false},
      {"1.2 ", "1.1", false},
      {"007", "6", true},
      {"１", "0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_newer_version(c.candidate, c.current), c.newer)
        << "candidate=\"" << c.candidate << "\" current=\"" << c.current << "\"";
  }
}

}  // namespace
}  // namespace brv::config
