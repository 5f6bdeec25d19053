/*
 * Checks how the request method is chosen and validated, and the table and plain text forms of the
 * endpoint index.
 */
#include "commands/api/api_command.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"

namespace brv::commands::api {
namespace {

TEST(ApiCommandTest, RequestMethod) {
  struct Case {
    std::optional<std::string> method;
    bool body;
    bool file;
    const char* expected;
  };
  // With no method given, the result is GET, or POST when a body or file is sent. A given method
  // is upper-cased. An empty method, one with a space or one with bytes outside plain ASCII is
  // rejected.
  const Case cases[] = {
      {std::nullopt, false, false, "GET"}, {std::nullopt, true, false, "POST"}, {std::nullopt, false, true, "POST"},
      {"patch", true, false, "PATCH"},     {"options", false, false, "OPTIONS"}, {"m\xc3\xa9", false, false, "!"},
      {"GE T", false, false, "!"},         {"", false, false, "!"},
  };
  for (const Case& c : cases) {
    auto method = resolve_request_method(c.method, c.body, c.file);
    // "!" marks the rejected cases; each of them sets a method, so *c.method below has a value.
    if (std::string(c.expected) == "!") {
      ASSERT_FALSE(method);
      EXPECT_EQ(method.error().message(), "Invalid HTTP method `" + *c.method + "`.");
      EXPECT_EQ(method.error().hint(), "Use a standard method such as GET, POST, PATCH, PUT, or DELETE.");
      EXPECT_EQ(error::exit_code(method.error()), 5);
    } else {
      ASSERT_TRUE(method);
      EXPECT_EQ(*method, c.expected);
    }
  }
}

TEST(ApiCommandTest, IndexForms) {
  EXPECT_EQ(format_endpoint_table({}), "METHOD  PATH  SUMMARY\n");
  EXPECT_EQ(format_endpoint_plain({}), "");
  const std::vector<public_api::OperationSummary> index = {
      {"DELETE", "/v1/x", "Remove\x1b[31m it", {}, ""},
      {"GET", "/v1/a/long/path", "", {}, ""},
  };
  // Each column is padded to its widest cell plus two spaces, so the 15-character path puts
  // SUMMARY at index 17. The escape sequence is dropped from the summary, and an empty summary
  // leaves only trailing padding.
  EXPECT_EQ(format_endpoint_table(index),
            "METHOD  PATH             SUMMARY\n"
            "DELETE  /v1/x            Remove it\n"
            "GET     /v1/a/long/path  \n");
  // The plain form has no header and separates fields with tabs; an empty summary still ends with
  // a tab.
  EXPECT_EQ(format_endpoint_plain(index), "DELETE\t/v1/x\tRemove it\nGET\t/v1/a/long/path\t\n");
}

}  // namespace
}  // namespace brv::commands::api
