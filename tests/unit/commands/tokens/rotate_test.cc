// The settings check and the three forms of the printed result.
#include "commands/tokens/rotate.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "error/cli_error.h"

namespace brv::commands::tokens {
namespace {

TEST(RotateTest, MissingSettingTakesAnyNonEmptyValue) {
  EXPECT_EQ(missing_setting_error(std::string(" "), "--client-id", "BRIVEL_CLIENT_ID").value(), " ");
  for (const auto& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto missing = missing_setting_error(value, "--private-key", "BRIVEL_PRIVATE_KEY_PATH");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "Missing --private-key.");
    EXPECT_EQ(missing.error().hint(), "Pass --private-key, or set BRIVEL_PRIVATE_KEY_PATH.");
    EXPECT_EQ(error::exit_code(missing.error()), 2);
  }
}

std::string printed(output::OutputMode mode, const ExchangedToken& token) {
  std::FILE* file = std::tmpfile();
  {
    output::StdoutLock out(file);
    EXPECT_TRUE(print_rotation_result(out, mode, token));
  }
  std::rewind(file);
  std::string text;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

TEST(RotateTest, ResultInEachMode) {
  const ExchangedToken lasting{"tok", std::nullopt};
  const ExchangedToken daily{"tok", 86'400};
  EXPECT_EQ(printed(output::OutputMode::Table, daily), "TOKEN  tok\n");
  EXPECT_EQ(printed(output::OutputMode::Plain, daily), "tok\n");
  EXPECT_EQ(printed(output::OutputMode::Json, daily), "{\n  \"expires_in\": 86400,\n  \"token\": \"tok\"\n}\n");
  EXPECT_EQ(printed(output::OutputMode::Json, lasting), "{\n  \"expires_in\": null,\n  \"token\": \"tok\"\n}\n");
}

}  // namespace
}  // namespace brv::commands::tokens
