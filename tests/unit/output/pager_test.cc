/*
 * Checks how pager_command turns an optional pager setting into an argument list.
 */
#include "output/pager.h"

#include <gtest/gtest.h>

namespace brv::output {
namespace {

using Command = std::vector<std::string>;

TEST(PagerCommandTest, SplittingAndTheRawFlag) {
  struct Case {
    std::optional<std::string> value;
    Command command;
  };
  const Case cases[] = {
      {std::nullopt, {"less", "-R"}},
      {std::string("\xff"), {"less", "-R"}},  // not valid UTF-8: as if unset
      {std::string("less"), {"less", "-R"}},
      {std::string("less -FRX"), {"less", "-FRX"}},
      {std::string("less -S"), {"less", "-S", "-R"}},
      {std::string("less --RAW-CONTROL-CHARS"), {"less", "--RAW-CONTROL-CHARS"}},
      {std::string("less -r"), {"less", "-r", "-R"}},
      {std::string("/usr/bin/less -S"), {"/usr/bin/less", "-S"}},
      {std::string("LESS"), {"LESS"}},
      {std::string("more"), {"more"}},
      {std::string("  most \t -s\n"), {"most", "-s"}},
      {std::string("less\u3000-S\u00a0-X"), {"less", "-S", "-X", "-R"}},  // Unicode white space
      {std::string("pager \"a b\" c\\ d"), {"pager", "\"a", "b\"", "c\\", "d"}},
      {std::string(""), {}},
      {std::string(" \t "), {}},
  };
  // An unset value or one that is not valid UTF-8 gives less -R. Text is split on any Unicode
  // white space, and quotes and backslashes have no special meaning. -R is appended only when the
  // program is exactly less and no argument carries R or --RAW-CONTROL-CHARS, so -FRX suffices but
  // -r does not. Empty or blank text gives an empty command.
  for (const auto& c : cases) EXPECT_EQ(pager_command(c.value), c.command) << c.value.value_or("<unset>");
}

}  // namespace
}  // namespace brv::output
