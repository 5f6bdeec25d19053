/*
 * Drives read_json_input through a table of cases, each pairing optional --data text with a fake
 * stdin that may be a terminal, and checks either the parsed value or the error message with exit
 * code 1. The cases show that --data wins even when stdin has text. Without --data, a terminal
 * stdin is not read, and it yields an empty object, as blank or empty piped input does. Otherwise
 * stdin is parsed, and malformed text, two values or bytes that are not UTF-8 are refused.
 */
#include "commands/shared/json_input.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_context.h"

namespace brv::commands::shared {
namespace {

using brv::testing::TestContext;

struct InputCase {
  const char* name;
  // Text given as --data; when absent, the value has to come from stdin.
  std::optional<std::string> data;
  bool stdin_tty;
  std::string stdin_text;
  std::optional<nlohmann::json> expected;  // none: an error
  std::string error;                        // the error's message
};

TEST(ReadJsonInputTest, Cases) {
  const std::vector<InputCase> cases = {
      {"data", R"( {"a":[1,2]} )", false, "ignored", nlohmann::json::parse(R"({"a":[1,2]})"), ""},
      {"data null", "null", false, "", nlohmann::json(nullptr), ""},
      {"data blank", "  ", false, "", std::nullopt, "Invalid JSON in --data"},
      {"data two values", "1 2", false, "", std::nullopt, "Invalid JSON in --data"},
      {"terminal", std::nullopt, true, R"({"never":"read"})", nlohmann::json::object(), ""},
      {"stdin", std::nullopt, false, "\n [true] \r\n", nlohmann::json::parse("[true]"), ""},
      {"stdin blank", std::nullopt, false, " \n\t ", nlohmann::json::object(), ""},
      {"stdin empty", std::nullopt, false, "", nlohmann::json::object(), ""},
      {"stdin bad", std::nullopt, false, "{", std::nullopt, "Invalid JSON from stdin"},
      {"stdin two values", std::nullopt, false, "{} {}", std::nullopt, "Invalid JSON from stdin"},
      {"stdin not utf-8", std::nullopt, false, "\"\xff\"", std::nullopt, "Failed to read from stdin"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context for each case, so one case's stdin text and terminal setting cannot carry
    // into the next.
    TestContext t({.stdin_tty = c.stdin_tty});
    t.set_stdin(c.stdin_text);
    auto value = read_json_input(t.ctx(), c.data);
    if (c.expected) {
      ASSERT_TRUE(value) << value.error().message();
      EXPECT_EQ(*value, *c.expected);
    } else {
      ASSERT_FALSE(value);
      EXPECT_EQ(value.error().message(), c.error);
      EXPECT_EQ(error::exit_code(value.error()), 1);
    }
  }
}

}  // namespace
}  // namespace brv::commands::shared
