/*
 * Checks that run_error_message gives a message only when the run's result is an object whose
 * string "type" is exactly one of five platform error types and whose "message" is a string. Each
 * case sets run.result and compares the returned view with the expected optional string. An empty
 * message still counts as a message.
 */
#include "api/run_error_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brv::api {
namespace {

TEST(RunErrorMessage, ReadsOnlyThePlatformErrorTypes) {
  struct Case {
    const char* name;
    std::optional<nlohmann::json> result;
    std::optional<std::string> message;
  };
  // The type match is case-sensitive, so "Timeout_error" gives nothing. A result that is an array
  // or a bare string gives nothing, even when it holds a known type name.
  const std::vector<Case> cases = {
      {"timeout", nlohmann::json{{"type", "timeout_error"}, {"message", "took too long"}}, "took too long"},
      {"rate limit", nlohmann::json{{"type", "rate_limit_error"}, {"message", "slow down"}}, "slow down"},
      {"credit limit", nlohmann::json{{"type", "credit_limit_error"}, {"message", "m"}}, "m"},
      {"output limit", nlohmann::json{{"type", "output_limit_error"}, {"message", "m"}}, "m"},
      {"brake", nlohmann::json{{"type", "workspace_brake_enabled_error"}, {"message", ""}}, ""},
      {"no result", std::nullopt, std::nullopt},
      {"another type", nlohmann::json{{"type", "user_error"}, {"message", "m"}}, std::nullopt},
      {"type in another case", nlohmann::json{{"type", "Timeout_error"}, {"message", "m"}}, std::nullopt},
      {"no type", nlohmann::json{{"message", "m"}}, std::nullopt},
      {"type not a string", nlohmann::json{{"type", 1}, {"message", "m"}}, std::nullopt},
      {"message not a string", nlohmann::json{{"type", "timeout_error"}, {"message", 5}}, std::nullopt},
      {"no message", nlohmann::json{{"type", "timeout_error"}}, std::nullopt},
      {"not an object", nlohmann::json::array({"timeout_error", "m"}), std::nullopt},
      {"a string", nlohmann::json("timeout_error"), std::nullopt},
  };
  for (const auto& c : cases) {
    records::Run run;
    run.result = c.result;
    const std::optional<std::string_view> got = run_error_message(run);
    // The view is turned into an owned std::string so that it compares against the case's
    // std::optional<std::string>; no result maps to std::nullopt.
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.message) << c.name;
  }
}

}  // namespace
}  // namespace brv::api
