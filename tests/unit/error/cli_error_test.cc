/*
 * Checks, for each CliError constructor, the process exit code and the TUI error kind it maps to,
 * then which variants keep a hint set through with_hint and what the TUI text carries. Each table
 * row pairs one built error with both expected outputs, so a new variant needs one row here.
 */
#include "error/cli_error.h"

#include <gtest/gtest.h>

namespace brv::error {
namespace {

TEST(CliErrorTest, ExitCodePerVariant) {
  using K = CliError::Kind;
  struct Case {
    CliError error;
    int code;
    TuiErrorKind tui;
  };
  // Usage exits 2, auth 4, API, plan, network and response errors 5, exit its own given code, the
  // rest 1. The TUI kind does not follow the code: network and response_body both exit 5 yet map
  // to Network and Other.
  const Case cases[] = {
      {usage_error("u"), 2, TuiErrorKind::User},
      {auth_error("a", "h"), 4, TuiErrorKind::Auth},
      {api_error("x"), 5, TuiErrorKind::Api},
      {CliError::plan_insufficient(), 5, TuiErrorKind::Api},
      {CliError::network("n", ErrorSource::make("s")), 5, TuiErrorKind::Network},
      {CliError::response_body("b", ErrorSource::make("s")), 5, TuiErrorKind::Other},
      {CliError::response_json("j", ErrorSource::make("s")), 5, TuiErrorKind::Other},
      {CliError::csv("c", ErrorSource::make("s")), 1, TuiErrorKind::Other},
      {CliError::message("m"), 1, TuiErrorKind::Other},
      {user_error_with_hint("u", "h"), 1, TuiErrorKind::User},
      {CliError::io_with_hint("i", "h", ErrorSource::make("s")), 1, TuiErrorKind::Other},
      {CliError::io("i", ErrorSource::make("s")), 1, TuiErrorKind::Other},
      {CliError::json("j", ErrorSource::make("s")), 1, TuiErrorKind::Other},
      {CliError::keychain("k", ErrorSource::make("s")), 1, TuiErrorKind::Other},
      {CliError::exit("e", 7), 7, TuiErrorKind::Api},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exit_code(c.error), c.code) << c.error.message();
    EXPECT_EQ(error_text_for_tui(c.error).kind, c.tui) << c.error.message();
  }
  EXPECT_EQ(fmt_cli_error(CliError::plan_insufficient()), "workers plan insufficient");
  (void)K::Usage;
}

TEST(CliErrorTest, WithHintOnlyWhereThereIsASlot) {
  // with_hint only sets or replaces the hint on usage and user errors; io and keychain errors come
  // back without one.
  EXPECT_FALSE(CliError::io("m", nullptr).with_hint("h").hint().has_value());
  EXPECT_EQ(*usage_error("m").with_hint("h").hint(), "h");
  EXPECT_EQ(*user_error_with_hint("m", "old").with_hint("new").hint(), "new");
  EXPECT_FALSE(CliError::keychain("k", nullptr).with_hint("h").hint().has_value());
}

TEST(CliErrorTest, TuiText) {
  auto api = error_text_for_tui(CliError::api_with_status("gone", 404));
  EXPECT_EQ(api.status, 404);
  EXPECT_EQ(api.kind, TuiErrorKind::Api);
  auto net = error_text_for_tui(CliError::network("down", nullptr));
  EXPECT_FALSE(net.status.has_value());
  EXPECT_EQ(net.kind, TuiErrorKind::Network);
  // The keychain error still shows kKeychainHint in the TUI text, though with_hint cannot give it
  // one.
  EXPECT_EQ(*error_text_for_tui(CliError::keychain("k", nullptr)).hint, kKeychainHint);
}

}  // namespace
}  // namespace brv::error
