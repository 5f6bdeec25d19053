// The verification switch's printer in each form, in-process: the table
// form writes only the success line on standard error.
#include "commands/workers/webhooks/verification.h"

#include <gtest/gtest.h>

#include "support/test_context.h"

namespace brv::commands::workers::webhooks::verification {
namespace {

using testing::TestContext;

TEST(WebhookVerificationResult, EachForm) {
  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(print_webhook_verification_result(table.ctx(), output::OutputMode::Table, "k", false));
  EXPECT_EQ(table.out(), "");
  EXPECT_EQ(table.err(), "\u2714 Disabled synchronous verification for webhook 'k'\n");

  TestContext plain;
  ASSERT_TRUE(print_webhook_verification_result(plain.ctx(), output::OutputMode::Plain, "k", true));
  EXPECT_EQ(plain.out(), "k\n");
  EXPECT_EQ(plain.err(), "");

  TestContext json;
  ASSERT_TRUE(print_webhook_verification_result(json.ctx(), output::OutputMode::Json, "k", true));
  EXPECT_EQ(json.out(), "{\n  \"key\": \"k\",\n  \"sync_verification_enabled\": true\n}\n");
}

}  // namespace
}  // namespace brv::commands::workers::webhooks::verification
