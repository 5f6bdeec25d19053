/*
 * Tests for turning experiments on and off in config.json, run against a temporary state directory
 * supplied by the fixture base. `enable` creates the file when it is missing, appends the name,
 * keeps the other fields, and does not rewrite the file when the name is already listed. `disable`
 * removes every copy of the name, drops the key once the list is empty, and rewrites the file even
 * when nothing changed. Both check the name before touching the file, and both stop before writing
 * when the file cannot be parsed.
 */
#include "commands/experiments/experiments.h"

#include "unit/config/config_test_util.h"

namespace brv::commands::experiments {
namespace {

namespace fs = std::filesystem;
using config::test::mtime_ns;
using config::test::set_old_mtime;

class ExperimentsCommandTest : public config::test::StateDirTest {
protected:
  void put_list(const std::string& list) {
    // Writes a config with a version, one prod default and the given text spliced in unparsed as
    // the experiments value, so tests can plant duplicates or unknown names.
    put("config.json", R"({"version":"1","defaultWorkspaceIds":{"prod":"ws"},"experiments":)" + list + "}");
  }
};

TEST_F(ExperimentsCommandTest, EnableCreatesTheFileThenLeavesItUntouched) {
  ASSERT_TRUE(enable(env_, "skills").ok());
  EXPECT_EQ(get("config.json"),
            "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {},\n  \"experiments\": [\n    \"skills\"\n  ]\n}");
  // Pushing the timestamp back first means an unchanged mtime proves that no write happened, not
  // just that a write fell within the clock's resolution.
  set_old_mtime(path("config.json"));
  const long long before = mtime_ns(path("config.json"));
  ASSERT_TRUE(enable(env_, "skills").ok());
  EXPECT_EQ(mtime_ns(path("config.json")), before);
}

TEST_F(ExperimentsCommandTest, EnableAppendsAndKeepsOtherFields) {
  // The new name goes after the existing one, and the field order stays version,
  // defaultWorkspaceIds, experiments.
  put_list(R"(["ravo"])");
  ASSERT_TRUE(enable(env_, "apps").ok());
  EXPECT_EQ(get("config.json"),
            "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {\n    \"prod\": \"ws\"\n  },\n"
            "  \"experiments\": [\n    \"ravo\",\n    \"apps\"\n  ]\n}");
}

TEST_F(ExperimentsCommandTest, UnknownNameTouchesNothing) {
  // Both commands reject "Apps" although "apps" is accepted elsewhere, so names match
  // case-sensitively, and neither command creates the file.
  for (auto run : {&enable, &disable}) {
    Status status = run(env_, "Apps");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message(), "Unknown experiment: Apps");
    EXPECT_FALSE(fs::exists(path("config.json")));
  }
  // A hand-written bad entry cannot be removed: the name check comes first.
  put_list(R"(["bogus"])");
  EXPECT_FALSE(disable(env_, "bogus").ok());
  EXPECT_NE(get("config.json").find("bogus"), std::string::npos);
}

TEST_F(ExperimentsCommandTest, DisableRemovesEveryCopyAndDropsAnEmptyList) {
  // Duplicates in the list are all removed by one disable call.
  put_list(R"(["apps","skills","apps"])");
  ASSERT_TRUE(disable(env_, "apps").ok());
  EXPECT_EQ(get("config.json"),
            "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {\n    \"prod\": \"ws\"\n  },\n"
            "  \"experiments\": [\n    \"skills\"\n  ]\n}");
  ASSERT_TRUE(disable(env_, "skills").ok());
  // Removing the last name drops the whole "experiments" key, not just its contents.
  EXPECT_EQ(get("config.json").find("experiments"), std::string::npos);
}

TEST_F(ExperimentsCommandTest, DisableWritesEvenWhenNothingChanged) {
  // With no file, disable writes a minimal config that has an empty defaults map and no
  // experiments key.
  ASSERT_TRUE(disable(env_, "ravo").ok());
  EXPECT_EQ(get("config.json"), "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {}\n}");
  set_old_mtime(path("config.json"));
  const long long before = mtime_ns(path("config.json"));
  ASSERT_TRUE(disable(env_, "ravo").ok());
  // Unlike enable, the second identical disable still changes the mtime.
  EXPECT_NE(mtime_ns(path("config.json")), before);
}

TEST_F(ExperimentsCommandTest, UnreadableFileStopsBeforeWriting) {
  // Broken JSON makes both commands fail with the parse error, and the file keeps its exact bytes.
  put("config.json", "{ broken");
  for (auto run : {&enable, &disable}) {
    Status status = run(env_, "apps");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message(), "Failed to parse config.json");
    EXPECT_EQ(get("config.json"), "{ broken");
  }
}

}  // namespace
}  // namespace brv::commands::experiments
