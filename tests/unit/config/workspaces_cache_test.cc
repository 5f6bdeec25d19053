/*
 * Tests workspaces.json, a cache of workspace names grouped by environment, then keyed by
 * workspace id. cache_workspace adds or replaces one entry and writes the file with mode 0600.
 * forget_cached_workspaces removes a whole environment and returns what it removed.
 * list_cached_workspaces returns one environment's entries sorted by name, then id, without
 * rewriting the file. When the file does not parse, reads fail and the writing calls fail too,
 * leaving its bytes as they were.
 */
#include "config/workspaces_cache.h"

#include "config_test_util.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using Kind = CliError::Kind;

class WorkspacesCacheTest : public test::StateDirTest {};

// Reduces entries to (id, name) pairs so whole lists compare in one EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> pairs(const std::vector<WorkspaceEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : entries) out.emplace_back(e.id, e.name);
  return out;
}

TEST_F(WorkspacesCacheTest, CacheWorkspaceCreatesTheFile) {
  // The name's double quotes must come out JSON-escaped in the file.
  ASSERT_TRUE(cache_workspace(env_, Environment::Prod, "ws-1", "Acme \"HQ\"").ok());
  EXPECT_EQ(get("workspaces.json"),
            "{\n"
            "  \"version\": \"1\",\n"
            "  \"environments\": {\n"
            "    \"prod\": {\n"
            "      \"ws-1\": {\n"
            "        \"id\": \"ws-1\",\n"
            "        \"name\": \"Acme \\\"HQ\\\"\"\n"
            "      }\n"
            "    }\n"
            "  }\n"
            "}");
  // Mode 0600: only the owner may read or write the file.
  EXPECT_EQ(test::file_mode(path("workspaces.json")), 0600u);
}

TEST_F(WorkspacesCacheTest, SameIdReplacesNameAndOtherEnvironmentIsSeparate) {
  ASSERT_TRUE(cache_workspace(env_, Environment::Prod, "ws-1", "Old").ok());
  // The same id in the same environment replaces the name; it adds no second entry.
  ASSERT_TRUE(cache_workspace(env_, Environment::Prod, "ws-1", "New").ok());
  ASSERT_TRUE(cache_workspace(env_, Environment::Dev, "ws-1", "Dev copy").ok());
  auto cache = read_workspaces_json(env_);
  ASSERT_TRUE(cache.ok());
  // Two environments: prod holds one entry, and dev keeps its own copy of ws-1.
  ASSERT_EQ(cache->environments.size(), 2u);
  ASSERT_EQ(cache->environments.at("prod").size(), 1u);
  EXPECT_EQ(cache->environments.at("prod").at("ws-1").name, "New");
  EXPECT_EQ(cache->environments.at("dev").at("ws-1").name, "Dev copy");
}

TEST_F(WorkspacesCacheTest, ForgetOnMissingFileWritesEmptyEnvironments) {
  // With no file, forgetting returns nothing but still writes a file with empty environments.
  auto removed = forget_cached_workspaces(env_, Environment::Stg);
  ASSERT_TRUE(removed.ok());
  EXPECT_TRUE(removed->empty());
  EXPECT_EQ(get("workspaces.json"), "{\n  \"version\": \"1\",\n  \"environments\": {}\n}");
}

TEST_F(WorkspacesCacheTest, ForgetRemovesTheWholeEnvironmentAndKeepsUnknownKeys) {
  // The entry under key "k" carries the id "other-id", and the golden text below keeps that
  // mismatch as it stands.
  put("workspaces.json", R"({"version": "2", "extra": 1, "environments": {
      "prod": {"a": {"id": "a", "name": "A"}, "b": {"name": "B", "id": "b", "more": true}},
      "custom": {"k": {"id": "other-id", "name": "K"}}}})");
  auto removed = forget_cached_workspaces(env_, Environment::Prod);
  ASSERT_TRUE(removed.ok());
  // The removed entries come back in key order a, b.
  EXPECT_EQ(pairs(*removed), (std::vector<std::pair<std::string, std::string>>{{"a", "A"}, {"b", "B"}}));
  auto list = list_cached_workspaces(env_, Environment::Prod);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
  // Golden: the version "2" and the "custom" environment survive, while prod is gone.
  EXPECT_EQ(get("workspaces.json"),
            "{\n  \"version\": \"2\",\n  \"environments\": {\n    \"custom\": {\n      \"k\": {\n"
            "        \"id\": \"other-id\",\n        \"name\": \"K\"\n      }\n    }\n  }\n}");
}

TEST_F(WorkspacesCacheTest, ListSortsByNameThenIdInByteOrder) {
  put("workspaces.json", R"({"version": "1", "environments": {"local": {
      "1": {"id": "1", "name": "Beta"}, "2": {"id": "2", "name": "alpha"}, "3": {"id": "3", "name": "Alpha"},
      "5": {"id": "5", "name": "Al"}, "4": {"id": "4", "name": "Beta"}, "0": {"id": "0", "name": "\u00e9"}}}})");
  // The old mtime set here lets the check below prove that listing did not write the file.
  test::set_old_mtime(path("workspaces.json"));
  long long old = test::mtime_ns(path("workspaces.json"));
  auto list = list_cached_workspaces(env_, Environment::Local);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(pairs(*list), (std::vector<std::pair<std::string, std::string>>{
                              {"5", "Al"}, {"3", "Alpha"}, {"1", "Beta"}, {"4", "Beta"}, {"2", "alpha"}, {"0", "\xc3\xa9"}}));
  EXPECT_EQ(test::mtime_ns(path("workspaces.json")), old);
  // An environment with no entries lists as empty, not as an error.
  auto none = list_cached_workspaces(env_, Environment::Dev);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(WorkspacesCacheTest, ParseFailures) {
  struct Case {
    const char* text;
    const char* cause;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {R"({"version": "1"})", "missing field `environments`"},
      {R"({"environments": {}})", "missing field `version`"},
      {R"({"version": "1", "environments": {"prod": {"a": {"id": "a"}}}})", "missing field `name`"},
      {R"({"version": "1", "environments": {"prod": []}})", "invalid type"},
      {R"({"version": "1", "environments": {"prod": {"a": {"id": 5, "name": "x"}}}})", "invalid type"},
  };
  for (const auto& c : cases) {
    put("workspaces.json", c.text);
    auto cache = read_workspaces_json(env_);
    ASSERT_FALSE(cache.ok()) << c.text;
    test::expect_error(cache.error(), Kind::Json, "Failed to parse workspaces.json", c.cause);
    // With the file unparsable, both writing calls refuse, and the next check confirms the file
    // bytes are unchanged.
    EXPECT_FALSE(cache_workspace(env_, Environment::Prod, "x", "y").ok());
    EXPECT_FALSE(forget_cached_workspaces(env_, Environment::Prod).ok());
    EXPECT_EQ(get("workspaces.json"), c.text);
  }
}

TEST_F(WorkspacesCacheTest, ReadAndWriteFailures) {
  // A directory with content at the file's path makes both the read and the write fail as Io.
  fs::create_directories(path("workspaces.json") / "x");
  auto cache = read_workspaces_json(env_);
  ASSERT_FALSE(cache.ok());
  test::expect_error(cache.error(), Kind::Io, "Failed to read workspaces.json", "not a regular file");
  auto status = write_workspaces_json(env_, WorkspacesCache{});
  ASSERT_FALSE(status.ok());
  test::expect_error(status.error(), Kind::Io, "Failed to write workspaces.json", "os error");
}

}  // namespace
}  // namespace brv::config
