// The completion caches: their files, the replacing, sorted-merging and
// run-ID writers, the readers' empty answer to anything unexpected, and the
// option look-up of completion.
#include "completions/caches.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <thread>

#include "records/apps/workflow_run.h"
#include "records/capabilities/capability.h"
#include "records/ravo/table_list.h"
#include "records/ravo/table_schema.h"
#include "support/temp_dir.h"
#include "support/lock_rules.h"

namespace brv::completions {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A fixed worker ID that becomes part of each per-worker cache file name, as file() and
// apps_file() show.
constexpr const char* kWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";

class CompletionCachesTest : public ::testing::Test {
protected:
  // With BRIVEL_HOME set to the temporary directory, every cache this fixture writes lands under
  // dir_/cache, so tests never share files.
  CompletionCachesTest() { env_.set("BRIVEL_HOME", dir_.path().string()); }

  // The Dev webhook-key cache of kWorker. Each environment has its own file name, which is why the
  // Prod read in the first test finds nothing.
  std::filesystem::path file() const {
    return dir_.path() / "cache" / "workers" / fmt::format("webhook-keys-dev-{}.json", kWorker);
  }

  TempDir dir_;
  config::MapEnv env_;
};

// Builds a capability with only the two fields the webhook-key writer looks at.
records::Capability capability(std::string tag, std::string key) {
  records::Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  return c;
}

// Only capabilities whose tag is exactly "webhook" count, so "Webhook" is dropped. The second "b"
// collapses, the keys come out sorted, and the file's earlier "old" is replaced, not merged.
TEST_F(CompletionCachesTest, ListRewritesWithWebhookKeysOnly) {
  write_file(file(), R"(["old"])");
  cache_webhook_keys_from_capabilities(env_, config::Environment::Dev, kWorker,
                                       {capability("webhook", "b"), capability("sync", "s"),
                                        capability("Webhook", "W"), capability("webhook", "a"),
                                        capability("webhook", "b")});
  EXPECT_EQ(read_file(file()), R"(["a","b"])");
  EXPECT_EQ(read_webhook_keys(env_, config::Environment::Dev, kWorker), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(read_webhook_keys(env_, config::Environment::Prod, kWorker).empty());
}

// Single keys merge into what the file holds and stay sorted and unique: "m", then "a", gives
// ["a","m"], and a second "m" changes nothing.
TEST_F(CompletionCachesTest, OneKeyJoinsTheCache) {
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "m");
  EXPECT_EQ(read_file(file()), R"(["m"])");
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "a");
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "m");
  EXPECT_EQ(read_file(file()), R"(["a","m"])");
}

// Plain text, an object and an array holding a number all read as empty, and the next write starts
// from that empty list instead of failing.
TEST_F(CompletionCachesTest, AnUnreadableCacheCountsAsEmpty) {
  for (const std::string& content : {std::string("not json"), std::string(R"({"a":1})"), std::string(R"(["a",1])")}) {
    write_file(file(), content);
    EXPECT_TRUE(read_webhook_keys(env_, config::Environment::Dev, kWorker).empty()) << content;
    cache_webhook_keys(env_, config::Environment::Dev, kWorker, "k");
    EXPECT_EQ(read_file(file()), R"(["k"])") << content;
  }
}

// A BRIVEL_HOME that does not exist is not created. When a directory stands where the file
// belongs, the writer neither throws nor replaces the directory.
TEST_F(CompletionCachesTest, FailuresAreSilent) {
  config::MapEnv missing;
  missing.set("BRIVEL_HOME", (dir_.path() / "absent").string());
  cache_webhook_keys(missing, config::Environment::Dev, kWorker, "k");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "absent"));
  // A directory where the file should be: nothing thrown, nothing written.
  std::filesystem::create_directories(file());
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "k");
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

// App caches are named kind-prod-worker.json; each test that uses this helper writes the Prod
// environment.
std::filesystem::path apps_file(const TempDir& dir, std::string_view kind) {
  return dir.path() / "cache" / "apps" / fmt::format("{}-prod-{}.json", kind, kWorker);
}

// Zero padding keeps string order equal to number order: numbered_ids("r", 100, 3) gives r100,
// r101, r102.
std::vector<std::string> numbered_ids(std::string_view prefix, int first, int count) {
  std::vector<std::string> ids;
  for (int i = first; i < first + count; ++i) ids.push_back(fmt::format("{}{:03}", prefix, i));
  return ids;
}

// The attempt ID is built from the run ID, so a check can tell which writer filled which cache.
records::WorkflowRun workflow_run(std::string id) {
  records::WorkflowRun run;
  run.latest_attempt_run_id = "att-" + id;
  run.run_id = std::move(id);
  return run;
}

// The Prod run-ID cache of kWorker as the reader returns it.
std::vector<std::string> run_ids(const config::Env& env) {
  return read_completion_ids(env, CompletionIdKind::WorkflowRunIds, config::Environment::Prod, kWorker);
}

// The new listing r100..r249 goes first in listing order, then the older entries not already in
// it. The list is cut at 200 entries, so of r000..r099 only r000..r049 remain, and the shared
// r100..r149 appear once.
TEST_F(CompletionCachesTest, RunIdsPutTheNewestFirstAndKeepTwoHundred) {
  std::vector<records::WorkflowRun> first;
  for (const std::string& id : numbered_ids("r", 0, 150)) first.push_back(workflow_run(id));
  cache_workflow_run_ids(env_, config::Environment::Prod, kWorker, first);
  ASSERT_EQ(run_ids(env_).size(), 150u);

  // The second listing shares r100..r149 with the first.
  std::vector<records::WorkflowRun> second;
  for (const std::string& id : numbered_ids("r", 100, 150)) second.push_back(workflow_run(id));
  cache_workflow_run_ids(env_, config::Environment::Prod, kWorker, second);
  std::vector<std::string> expected = numbered_ids("r", 100, 150);
  for (const std::string& id : numbered_ids("r", 0, 50)) expected.push_back(id);
  EXPECT_EQ(run_ids(env_), expected);

  // This writer stores each run's latest_attempt_run_id in listing order: att-a, then att-b.
  cache_latest_attempt_run_ids(env_, config::Environment::Prod, kWorker, {workflow_run("a"), workflow_run("b")});
  EXPECT_EQ(read_file(apps_file(dir_, "workflow-attempt-run-ids")), R"(["att-a","att-b"])");
}

// cache_attempt_run_ids puts the attempts in front in reverse order, so the last one, a3, leads.
// add_attempt_run_ids("a1", "x") puts both IDs in front and moves the existing a1 instead of
// repeating it.
TEST_F(CompletionCachesTest, AttemptIdsGoInFrontLastAttemptFirst) {
  add_attempt_run_ids(env_, config::Environment::Prod, kWorker, "old", "old");
  std::vector<records::WorkflowRunAttempt> attempts(3);
  attempts[0].attempt_run_id = "a1";
  attempts[1].attempt_run_id = "a2";
  attempts[2].attempt_run_id = "a3";
  cache_attempt_run_ids(env_, config::Environment::Prod, kWorker, attempts);
  EXPECT_EQ(read_file(apps_file(dir_, "workflow-attempt-run-ids")), R"(["a3","a2","a1","old"])");
  add_attempt_run_ids(env_, config::Environment::Prod, kWorker, "a1", "x");
  EXPECT_EQ(read_file(apps_file(dir_, "workflow-attempt-run-ids")), R"(["a1","x","a3","a2","old"])");
}

// A key with a manual_input_schema, here an empty JSON object, also goes to manual-workflow-keys.
// "zeta" is paired with both summaries yet appears once in each file. Both lists are sorted, and
// an empty input writes "[]" to both files.
TEST_F(CompletionCachesTest, WorkflowKeysReplaceBothListsSortedAndUnique) {
  write_file(apps_file(dir_, "workflow-keys"), R"(["gone"])");
  records::WorkflowCapabilitySummary manual;
  manual.manual_input_schema = nlohmann::json::object();
  records::WorkflowCapabilitySummary scheduled;
  const std::string zeta = "zeta", alpha = "alpha", kebab = "k\u00e9bab";
  cache_workflow_keys(env_, config::Environment::Prod, kWorker,
                      {{&zeta, &manual}, {&alpha, &scheduled}, {&kebab, &manual}, {&zeta, &scheduled}});
  EXPECT_EQ(read_file(apps_file(dir_, "workflow-keys")), "[\"alpha\",\"k\u00e9bab\",\"zeta\"]");
  EXPECT_EQ(read_file(apps_file(dir_, "manual-workflow-keys")), "[\"k\u00e9bab\",\"zeta\"]");
  cache_workflow_keys(env_, config::Environment::Prod, kWorker, {});
  EXPECT_EQ(read_file(apps_file(dir_, "workflow-keys")), "[]");
  EXPECT_EQ(read_file(apps_file(dir_, "manual-workflow-keys")), "[]");
}

// Single collection IDs merge sorted and unique. The column writer merges each column's config id;
// the middle column's empty id adds nothing, so the result is c0, c1, c2.
TEST_F(CompletionCachesTest, RelatedCollectionsStaySortedAndUnique) {
  const std::filesystem::path file = dir_.path() / "cache" / "ravo" / "related-collections-stg-ws.json";
  cache_ravo_related_collection(env_, config::Environment::Stg, "ws", "c2");
  cache_ravo_related_collection(env_, config::Environment::Stg, "ws", "c1");
  cache_ravo_related_collection(env_, config::Environment::Stg, "ws", "c2");
  EXPECT_EQ(read_file(file), R"(["c1","c2"])");
  std::vector<records::SchemaColumn> columns(3);
  columns[0].config.id = "c0";
  columns[2].config.id = "c1";
  cache_ravo_related_collections(env_, config::Environment::Stg, "ws", columns);
  EXPECT_EQ(read_ravo_related_collections(env_, config::Environment::Stg, "ws"),
            (std::vector<std::string>{"c0", "c1", "c2"}));
}

// Unlike the ID lists, tables keep the order given (t2 before t1). The file name has no
// environment, and an empty list writes "[]".
TEST_F(CompletionCachesTest, TablesAreKeptAsListed) {
  std::vector<records::TableSummary> tables(2);
  tables[0].id = "t2";
  tables[1].id = "t1";
  cache_ravo_tables(env_, "ws", tables);
  std::vector<records::TableSummary> read = read_ravo_tables(env_, "ws");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].id, "t2");
  cache_ravo_tables(env_, "ws", {});
  EXPECT_EQ(read_file(dir_.path() / "cache" / "ravo" / "tables-ws.json"), "[]");
}

TEST_F(CompletionCachesTest, AnInvalidFileReadsEmptyAndTheNextWriterReplacesIt) {
  const std::filesystem::path file = apps_file(dir_, "workflow-run-ids");
  // The last content is an array cut short. After each one, add_completion_id replaces the file
  // with the single new ID.
  for (const char* content : {"not json", R"({"a":1})", R"(["a",1])", "[\"a\""}) {
    write_file(file, content);
    EXPECT_TRUE(run_ids(env_).empty()) << content;
    add_completion_id(env_, CompletionIdKind::WorkflowRunIds, config::Environment::Prod, kWorker, "r");
    EXPECT_EQ(read_file(file), R"(["r"])") << content;
  }
}

// An empty ID, "." or "..", or an ID containing a slash, backslash or newline gets no path. Every
// writer and reader given such an ID does nothing, so no cache folder appears. "a..b" is accepted,
// because dots inside a name are not a path step.
TEST_F(CompletionCachesTest, AnIdThatWouldLeaveTheCacheDirectoryIsNeverUsed) {
  for (const char* id : {"", ".", "..", "../x", "a/b", "a\\b", "a\nb"}) {
    EXPECT_FALSE(completion_ids_cache_path(env_, CompletionIdKind::WorkflowKeys, config::Environment::Prod, id))
        << id;
    add_completion_id(env_, CompletionIdKind::WorkflowRunIds, config::Environment::Prod, id, "r");
    cache_webhook_keys(env_, config::Environment::Prod, id, "k");
    cache_ravo_tables(env_, id, {});
    EXPECT_TRUE(read_completion_ids(env_, CompletionIdKind::WorkflowRunIds, config::Environment::Prod, id).empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "cache"));
  EXPECT_TRUE(completion_ids_cache_path(env_, CompletionIdKind::WorkflowKeys, config::Environment::Prod, "a..b"));
}

// Writers that read, merge and write one file at the same time keep every
// entry: each holds the folder's lock (its own descriptor, as another
// process would) for the whole update.
TEST_F(CompletionCachesTest, ParallelWritersKeepEveryId) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  // Each of the 100 threads adds one distinct attempt ID and one distinct webhook key. An update
  // lost between a read and its write would leave a count below 100.
  constexpr int kWriters = 100;
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([this, i] {
      add_attempt_run_ids(env_, config::Environment::Prod, kWorker, fmt::format("attempt-{}", i),
                          fmt::format("attempt-{}", i));
      cache_webhook_keys(env_, config::Environment::Prod, kWorker, fmt::format("hook-{:03}", i));
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(read_completion_ids(env_, CompletionIdKind::WorkflowAttemptRunIds, config::Environment::Prod, kWorker).size(),
            static_cast<std::size_t>(kWriters));
  EXPECT_EQ(read_webhook_keys(env_, config::Environment::Prod, kWorker).size(), static_cast<std::size_t>(kWriters));
}

// Text with control characters never reaches a cache; the rest of the list does.
TEST_F(CompletionCachesTest, TextsWithControlCharactersAreNotCached) {
  // The escape sequence, the C1 byte pair and DEL are dropped. "$(touch x)" is kept, because only
  // control characters are filtered here, not shell characters.
  add_completion_ids(env_, CompletionIdKind::WorkflowRunIds, config::Environment::Dev, kWorker,
                     {"ok", "esc\x1b]0;x\a", "c1\xc2\x9b", "del\x7f", "$(touch x)"});
  EXPECT_EQ(read_completion_ids(env_, CompletionIdKind::WorkflowRunIds, config::Environment::Dev, kWorker),
            (std::vector<std::string>{"ok", "$(touch x)"}));
  // A tab counts as a control character too, so "a\tb" is skipped and only "k" is written.
  cache_webhook_keys_from_capabilities(env_, config::Environment::Dev, kWorker,
                                       {capability("webhook", "a\tb"), capability("webhook", "k")});
  EXPECT_EQ(read_file(file()), R"(["k"])");
}

// "--env stg" is chosen over the earlier "--env=dev", and a final "--env" with no following word
// gives nullopt. "--env=" gives an empty value, and only the exact name matches, not
// "--environment" or "--envy". The word after "--env" is taken as is, even when it is another
// "--env".
TEST(OptionValueFromWords, SeparateFormWinsAndALastOptionGivesNothing) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{"brv", "--env=dev", "--env", "stg"}, "stg"},
      {{"brv", "--env"}, std::nullopt},
      {{"brv", "--env=dev"}, "dev"},
      {{"brv", "--env="}, ""},
      {{"brv", "--environment=x", "--envy", "y"}, std::nullopt},
      {{"brv", "--env", "--env", "x"}, "--env"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(option_value_from_words(c.words, "--env"), c.expected) << fmt::format("{}", fmt::join(c.words, " "));
  }
}

}  // namespace
}  // namespace brv::completions
