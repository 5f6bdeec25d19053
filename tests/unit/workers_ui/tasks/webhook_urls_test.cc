/*
 * Tests building webhook URLs and filling them into capability records. build_webhook_urls gives
 * one URL per unique id, shaped as base/webhooks/worker/workspace/worker/id/key. It drops trailing
 * slashes from the base and percent-encodes each part as one path segment. fill_webhook_urls gives
 * URLs only to capabilities tagged exactly "webhook" that have state with ids and no URLs yet, and
 * does nothing without a base.
 */
#include "workers_ui/tasks/webhook_urls.h"

#include <gtest/gtest.h>

#include "records/capabilities/capability.h"

namespace brv::workers_ui::tasks {
namespace {

using Urls = std::vector<std::string>;

// Fixed workspace and worker ids. The tests only check that they appear verbatim in the path.
const std::string kWorkspace = "1a2b3c4d-5e6f-4a8b-9cde-f0123456789a";
const std::string kWorker = "abcdef01-2345-6789-abcd-ef0123456789";

TEST(WebhookUrlsTest, OneUrlPerUniqueIdWithExactlyOneSlashAfterTheBase) {
  const std::vector<std::string> ids = {"wh_1", "wh_2"};
  const std::string tail1 = "/webhooks/worker/" + kWorkspace + "/" + kWorker + "/wh_1/onPush";
  const std::string tail2 = "/webhooks/worker/" + kWorkspace + "/" + kWorker + "/wh_2/onPush";
  struct Case {
    std::string base;
    Urls urls;
  };
  // Every trailing slash on the base is dropped, so none, one or three give the same URL. A path
  // on the base, such as /api, is kept.
  const Case cases[] = {
      {"https://hooks.brivel.so", {"https://hooks.brivel.so" + tail1, "https://hooks.brivel.so" + tail2}},
      {"https://hooks.brivel.so/", {"https://hooks.brivel.so" + tail1, "https://hooks.brivel.so" + tail2}},
      {"https://hooks.brivel.so///", {"https://hooks.brivel.so" + tail1, "https://hooks.brivel.so" + tail2}},
      {"https://x.test/api/", {"https://x.test/api" + tail1, "https://x.test/api" + tail2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(build_webhook_urls(ids, "onPush", c.base, kWorkspace, kWorker), c.urls);
  }
}

TEST(WebhookUrlsTest, NoUniqueIdsGiveNoUrls) {
  EXPECT_TRUE(build_webhook_urls({}, "onPush", "https://hooks.brivel.so", kWorkspace, kWorker).empty());
}

// Slash, question mark, space, hash and percent are encoded so each argument stays one segment;
// for example "a/b?c" becomes "a%2Fb%3Fc".
TEST(WebhookUrlsTest, EachPartStaysOneSegment) {
  const std::vector<std::string> ids = {"a/b?c"};
  EXPECT_EQ(build_webhook_urls(ids, "my key#1", "https://h.test", "w s", "k%"),
            (Urls{"https://h.test/webhooks/worker/w%20s/k%25/a%2Fb%3Fc/my%20key%231"}));
  // Hyphen, dot, underscore, tilde, colon and at-sign pass through unencoded.
  const std::vector<std::string> plain = {"id-1.x_y~z"};
  EXPECT_EQ(build_webhook_urls(plain, "on:push@v1", "https://h.test", kWorkspace, kWorker),
            (Urls{"https://h.test/webhooks/worker/" + kWorkspace + "/" + kWorker + "/id-1.x_y~z/on:push@v1"}));
}

// Builds a capability from a tag and key. State is created only when ids are given, so nullopt
// models a capability with no state at all.
records::Capability capability(std::string tag, std::string key, std::optional<std::vector<std::string>> ids,
                               Urls urls = {}) {
  records::Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  if (ids) {
    c.state.emplace();
    c.state->unique_webhook_ids = std::move(ids);
  }
  c.webhook_urls = std::move(urls);
  return c;
}

TEST(WebhookUrlsTest, FillGivesOnlyWebhooksWithoutUrlsTheirUrls) {
  std::vector<records::Capability> caps = {
      capability("webhook", "onPush", std::vector<std::string>{"wh_1"}),
      capability("webhook", "kept", std::vector<std::string>{"wh_2"}, {"https://sent.test/x"}),
      capability("Webhook", "otherCase", std::vector<std::string>{"wh_3"}),
      capability("sync", "orders", std::vector<std::string>{"wh_4"}),
      capability("webhook", "noState", std::nullopt),
  };
  // The base's doubled trailing slash collapses here just as in build_webhook_urls.
  fill_webhook_urls(caps, std::string("https://hooks.test//"), "ws", "wk");
  EXPECT_EQ(caps[0].webhook_urls, (Urls{"https://hooks.test/webhooks/worker/ws/wk/wh_1/onPush"}));
  // A capability that already carries URLs keeps them untouched.
  EXPECT_EQ(caps[1].webhook_urls, (Urls{"https://sent.test/x"}));
  // The tag match is case-sensitive, so "Webhook" gets nothing.
  EXPECT_TRUE(caps[2].webhook_urls.empty());
  // Non-webhook tags are skipped even when they have ids.
  EXPECT_TRUE(caps[3].webhook_urls.empty());
  // A webhook with no state has no ids to build from, so it gets nothing.
  EXPECT_TRUE(caps[4].webhook_urls.empty());

  std::vector<records::Capability> without_base = {capability("webhook", "onPush", std::vector<std::string>{"wh_1"})};
  // With no base at all, even a plain webhook stays without URLs.
  fill_webhook_urls(without_base, std::nullopt, "ws", "wk");
  EXPECT_TRUE(without_base[0].webhook_urls.empty());
}

}  // namespace
}  // namespace brv::workers_ui::tasks
