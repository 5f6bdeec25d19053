/*
 * Tests parse_env_assignment, which splits a KEY=VALUE argument at its first equals sign. Keys and
 * values keep their whitespace and bytes exactly as given. Only a missing equals sign or an empty
 * key is refused, as an Api error with no hint or status and exit code 5.
 */
#include "commands/shared/env/env_assignment.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "error/cli_error.h"

namespace brv::commands::shared::env {
namespace {

struct AssignmentCase {
  std::string argument;
  std::optional<std::string> key;  // none: the argument is refused
  std::string value_or_message;
};

// "A=b=c" gives key "A" and value "b=c": later signs belong to the value. A key made only of
// spaces counts as non-empty.
TEST(EnvAssignmentTest, SplitsAtTheFirstEqualsSign) {
  const AssignmentCase cases[] = {
      {"A=b=c", "A", "b=c"},
      {"A=", "A", ""},
      {" KEY = value ", " KEY ", " value "},
      {"   =x", "   ", "x"},
      {"K\xC3\xA9=\xE2\x98\x95", "K\xC3\xA9", "\xE2\x98\x95"},
      {"=x", std::nullopt, "Invalid format '=x': key must not be empty"},
      {"=", std::nullopt, "Invalid format '=': key must not be empty"},
      {"DEBUG", std::nullopt, "Invalid format 'DEBUG': expected KEY=VALUE"},
      {"", std::nullopt, "Invalid format '': expected KEY=VALUE"},
  };
  for (const AssignmentCase& c : cases) {
    SCOPED_TRACE(c.argument);
    auto parsed = parse_env_assignment(c.argument);
    if (c.key) {
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->first, *c.key);
      EXPECT_EQ(parsed->second, c.value_or_message);
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().kind(), CliError::Kind::Api);
      EXPECT_EQ(parsed.error().message(), c.value_or_message);
      EXPECT_FALSE(parsed.error().hint());
      EXPECT_FALSE(parsed.error().status());
      // An Api error maps to exit code 5, not to the usage code 2.
      EXPECT_EQ(error::exit_code(parsed.error()), 5);
    }
  }
}

}  // namespace
}  // namespace brv::commands::shared::env
