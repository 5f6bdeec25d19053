/*
 * Checks output_mode_from_flags: Json wins over Plain when both flags are set, Plain is chosen
 * when asked for or when standard output is not a terminal, and Table only for a terminal with
 * neither flag.
 */
#include "output/output_mode.h"

#include <gtest/gtest.h>

#include "support/fixed_output_env.h"

namespace brv::output {
namespace {

using testing::FixedOutputEnv;

struct ModeCase {
  bool json;
  bool plain;
  bool stdout_terminal;
  OutputMode expected;
};

TEST(OutputModeTest, FlagsThenTerminal) {
  const ModeCase cases[] = {
      {true, true, true, OutputMode::Json},    // --json wins over --plain
      {true, true, false, OutputMode::Json},
      {true, false, true, OutputMode::Json},
      {false, true, true, OutputMode::Plain},  // --plain also in a terminal
      {false, false, true, OutputMode::Table},
      {false, false, false, OutputMode::Plain},  // redirected to a file or a pipe
  };
  for (const ModeCase& c : cases) {
    // Standard error gets the opposite terminal flag, so the mode must follow standard output
    // alone.
    FixedOutputEnv env({}, c.stdout_terminal, !c.stdout_terminal);
    EXPECT_EQ(output_mode_from_flags(c.json, c.plain, env), c.expected)
        << "json=" << c.json << " plain=" << c.plain << " terminal=" << c.stdout_terminal;
  }
}

TEST(OutputModeTest, DeclarationOrder) {
  // Pins the numeric values 0, 1 and 2 of the three modes.
  EXPECT_EQ(static_cast<int>(OutputMode::Table), 0);
  EXPECT_EQ(static_cast<int>(OutputMode::Plain), 1);
  EXPECT_EQ(static_cast<int>(OutputMode::Json), 2);
}

}  // namespace
}  // namespace brv::output
