/*
 * Tests how a deploy summary is shown: as styled text on standard error, and as plain lines or a
 * JSON document on standard output. Small builders make Capability records from a tag and key,
 * custom blocks with a slash command under config.manifest, and webhooks with URLs. base_summary
 * supplies the worker ID and base URL every case needs. The text tests compare with a golden file
 * or exact strings, covering added, removed and unchanged items, database links grouped by URL,
 * hints, and the slash-command rule.
 */
#include "commands/workers/deploy/deploy_summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/golden.h"
#include "support/test_context.h"

namespace brv::commands::workers::deploy {
namespace {

using records::Capability;

constexpr const char* kCreatedSummaryGolden = "golden/workers/deploy_summary_created.golden";

Capability cap(std::string tag, std::string key) {
  Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  return c;
}

// The slash command sits under config.manifest.slashCommand, the only place valid_slash_command
// looks, as the no_manifest case shows.
Capability block(std::string key, nlohmann::json slash) {
  Capability c = cap("custom_block", std::move(key));
  c.config = nlohmann::json{{"manifest", {{"slashCommand", std::move(slash)}}}};
  return c;
}

Capability webhook(std::string key, std::vector<std::string> urls) {
  Capability c = cap("webhook", std::move(key));
  c.webhook_urls = std::move(urls);
  return c;
}

DeploySummary base_summary() {
  DeploySummary s;
  s.worker_id = "w-1";
  s.base_url = "https://app.test";
  return s;
}

// The text summary goes to standard error, so only that stream is returned.
std::string text_of(const DeploySummary& summary) {
  brv::testing::TestContext t;
  print_deploy_summary_text(t.ctx(), summary);
  return t.err();
}

TEST(DeploySummaryTextTest, ANewWorkerShowsEveryItemAddedWithItsHints) {
  DeploySummary s = base_summary();
  s.current_capabilities = {cap("sync", "issues"), webhook("orders-hook", {"https://hooks.test/1", "https://hooks.test/2"}),
                            block("board-block", "board")};
  s.current_database_links = {{"issues", "https://app.test/ds/c-1"}};
  // The end-to-end test of a deploy shows the same block on a terminal.
  brv::test::expect_matches_golden(kCreatedSummaryGolden, text_of(s), "the summary of a new worker");
}

TEST(DeploySummaryTextTest, ARedeployDimsUnchangedItemsAndMarksRemovedOnes) {
  DeploySummary s = base_summary();
  s.is_update = true;
  // Expected result: s1 and s2 are unchanged and shown without a marker, tool a is new and listed
  // before b, and block "gone" is removed. /ds/new is added and used by both syncs, so it reads
  // "syncs: s1, s2". /ds/old is removed and was used by s1 only, so it reads "sync". A redeploy
  // with syncs adds the reset hint.
  s.previous_capabilities = {cap("tool", "b"), block("gone", "gone"), cap("sync", "s1"), cap("sync", "s2")};
  s.current_capabilities = {cap("tool", "b"), cap("tool", "a"), cap("sync", "s1"), cap("sync", "s2")};
  s.previous_database_links = {{"s1", "https://app.test/ds/old"}};
  s.current_database_links = {{"s2", "https://app.test/ds/new"}, {"s1", "https://app.test/ds/new"}};
  EXPECT_EQ(text_of(s),
            "\u2714 Worker updated\n"
            "  \u2192 https://app.test/developers/workers/w-1\n"
            "\n"
            "  Syncs:\n"
            "      s1\n"
            "      s2\n"
            "\n"
            "  Tools:\n"
            "    + a\n"
            "      b\n"
            "\n"
            "  Databases:\n"
            "    + https://app.test/ds/new\n"
            "        Used by syncs: s1, s2\n"
            "    - https://app.test/ds/old\n"
            "        Used by sync: s1\n"
            "\n"
            "  Custom blocks:\n"
            "    - gone\n"
            "\n"
            "  hint: Sync re-deployed. You may want to reset sync state:\n"
            "        brv workers sync state reset <key>\n");
}

TEST(DeploySummaryTextTest, StylesOnATerminal) {
  // Colour is used only when standard error is a terminal and TERM is set.
  brv::testing::TestContext t({.stderr_tty = true});
  t.env().set("TERM", "xterm");
  DeploySummary s = base_summary();
  s.is_update = true;
  s.previous_capabilities = {cap("tool", "kept"), cap("tool", "old")};
  s.current_capabilities = {cap("tool", "kept"), cap("tool", "new")};
  print_deploy_summary_text(t.ctx(), s);
  const std::string err = t.err();
  // New items get a green +, removed ones a red -, and unchanged ones are dimmed together with
  // their blank two-space marker.
  EXPECT_NE(err.find("    \x1b[32m+\x1b[0m new\n"), std::string::npos) << err;
  EXPECT_NE(err.find("    \x1b[31m-\x1b[0m old\n"), std::string::npos) << err;
  EXPECT_NE(err.find("    \x1b[2m  kept\x1b[0m\n"), std::string::npos) << err;
}

TEST(DeploySummaryTextTest, SlashCommandRule) {
  struct Case {
    nlohmann::json slash;
    bool valid;
  } cases[] = {
      {"board", true},
      {"9-lives_x", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"Board", false},
      {"-board", false},
      {"_board", false},
      {"bo ard", false},
      {"bo/ard", false},
      {7, false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slash.dump());
    EXPECT_EQ(valid_slash_command(block("k", c.slash)).has_value(), c.valid);
  }
  Capability not_a_block = block("k", "board");
  // Only a capability tagged custom_block can have a slash command.
  not_a_block.tag = "tool";
  EXPECT_FALSE(valid_slash_command(not_a_block));
  Capability no_manifest = cap("custom_block", "k");
  no_manifest.config = nlohmann::json{{"slashCommand", "board"}};
  EXPECT_FALSE(valid_slash_command(no_manifest));
}

TEST(DeploySummaryTextTest, CustomBlockHintCountsValidSlashCommands) {
  struct Case {
    std::vector<Capability> blocks;
    std::string hint;
  } cases[] = {
      {{block("a", "Bad")}, "  To add a custom block to Brivel, use /custom.\n"},
      {{block("a", "one"), block("b", "Bad")}, "  To add a custom block to Brivel, use /custom or the slash command above.\n"},
      {{block("a", "one"), block("b", "two")},
       "  To add a custom block to Brivel, use /custom or one of the slash commands above.\n"},
  };
  for (const Case& c : cases) {
    DeploySummary s = base_summary();
    s.current_capabilities = c.blocks;
    const std::string text = text_of(s);
    EXPECT_NE(text.find(c.hint), std::string::npos) << text;
  }
}

TEST(DeploySummaryTextTest, NewWorkerToolHintAndNoSectionsForMissingKinds) {
  DeploySummary s = base_summary();
  // An unknown tag gets no section, a webhook without URLs is still listed, and with no links
  // there is no Databases section; a new worker with a tool gets the agent hint.
  s.current_capabilities = {cap("tool", "t"), cap("mystery", "m"), webhook("bare", {})};
  EXPECT_EQ(text_of(s),
            "\u2714 Worker created\n"
            "  \u2192 https://app.test/developers/workers/w-1\n"
            "\n"
            "  Tools:\n"
            "    + t\n"
            "\n"
            "  Webhooks:\n"
            "    + bare\n"
            "\n"
            "  To connect this worker to an agent, open a custom agent's\n"
            "  configuration and use \"Add connection\" in \"Tools and access\".\n");
}

TEST(DeploySummaryOutputTest, PlainIsTheIdAndOneLinePerCapability) {
  brv::testing::TestContext t;
  DeploySummary s = base_summary();
  s.current_capabilities = {cap("sync", "issues"), cap("tool", "search")};
  ASSERT_TRUE(print_deploy_summary(t.ctx(), s, output::OutputMode::Plain));
  // Plain output is the worker ID, then one tag-TAB-key line per capability, and nothing on
  // standard error.
  EXPECT_EQ(t.out(), "w-1\nsync\tissues\ntool\tsearch\n");
  EXPECT_EQ(t.err(), "");
}

TEST(DeploySummaryOutputTest, JsonWritesTheSixFieldsEmptyListsIncluded) {
  brv::testing::TestContext t;
  ASSERT_TRUE(print_deploy_summary(t.ctx(), base_summary(), output::OutputMode::Json));
  // All six fields are written even when empty, pretty-printed with two-space indentation.
  EXPECT_EQ(t.out(),
            "{\n"
            "  \"worker_id\": \"w-1\",\n"
            "  \"worker_url\": \"https://app.test/developers/workers/w-1\",\n"
            "  \"is_update\": false,\n"
            "  \"capabilities\": [],\n"
            "  \"webhook_urls\": [],\n"
            "  \"database_links\": []\n"
            "}\n");
}

TEST(DeploySummaryOutputTest, JsonListsWebhooksWithUrlsAndEveryLink) {
  brv::testing::TestContext t;
  DeploySummary s = base_summary();
  s.is_update = true;
  s.current_capabilities = {webhook("h1", {"https://h/1", "https://h/2"}), webhook("h2", {})};
  s.current_database_links = {{"b", "https://app.test/ds/1"}, {"a", "https://app.test/ds/1"}};
  ASSERT_TRUE(print_deploy_summary(t.ctx(), s, output::OutputMode::Json));
  const nlohmann::json json = nlohmann::json::parse(t.out());
  EXPECT_EQ(json["is_update"], true);
  EXPECT_EQ(json["capabilities"].size(), 2u);
  // Only h1's first URL is listed, and h2 has none so it is skipped.
  EXPECT_EQ(json["webhook_urls"], nlohmann::json::parse(R"([{"key":"h1","url":"https://h/1"}])"));
  // Unlike the grouped text, the JSON keeps every link in the order given, even two with the same
  // URL.
  EXPECT_EQ(json["database_links"],
            nlohmann::json::parse(R"([{"key":"b","url":"https://app.test/ds/1"},{"key":"a","url":"https://app.test/ds/1"}])"));
  // Checks the six-space indent of fields inside an array element and that key comes before url.
  EXPECT_NE(t.out().find("\"key\": \"h1\",\n      \"url\""), std::string::npos) << t.out();
}

}  // namespace
}  // namespace brv::commands::workers::deploy
