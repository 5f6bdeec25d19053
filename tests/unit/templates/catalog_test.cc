/*
 * Tests looking up a cookbook recipe by id to get a TemplateSource, and the catalog cache under
 * BRIVEL_HOME that shell completion reads. sample_catalog supplies one fixed catalog for every
 * test. Its entries cover a ready template, a duplicated id, custom block templates, an app recipe
 * and a path that climbs out with ../. The cache tests write that catalog with
 * write_cached_cookbook_catalog and read it back through the completion functions, so both sides
 * rely on cookbook_catalog_cache_path naming the same file.
 */
#include "templates/catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace brv::templates {
namespace {

using records::CookbookCatalog;
using records::CookbookRecipe;

// Web base handed to find_cookbook_recipe; the expected archive URL shows the cookbook
// repository's main tarball path appended to it.
constexpr char kWeb[] = "https://github.com/";

// The dup pair puts a draft before a ready entry with the same id, so the tests can tell whether
// the first match decides. block-draft and app check that drafts and non-Worker recipes are
// filtered out.
CookbookCatalog sample_catalog() {
  return CookbookCatalog{1,
                         {{"duckdb-query", "templates/duckdb", "worker-query", "ready"},
                          {"dup", "templates/first", "worker-x", "draft"},
                          {"dup", "templates/second", "worker-x", "ready"},
                          {"block", "blocks/a", "worker-custom-block", "ready"},
                          {"block-draft", "blocks/b", "worker-custom-block", "draft"},
                          {"app", "apps/a", "app", "ready"},
                          {"bad-path", "../x", "worker-x", "ready"}}};
}

TEST(FindCookbookRecipe, Table) {
  struct Case {
    const char* id;
    const char* message;  // empty: found
    const char* subdirectory;
  };
  const Case cases[] = {
      {"duckdb-query", "", "templates/duckdb"},
      {"block", "", "blocks/a"},
      {"missing", "Worker template 'missing' was not found in brivel-cookbook.", ""},
      {"app", "Recipe 'app' is not a Worker template.", ""},
      {"dup", "Worker template 'dup' is not ready.", ""},  // the first one counts
      {"bad-path", "Worker template 'bad-path' has an invalid path in brivel-cookbook.", ""},
  };
  const CookbookCatalog catalog = sample_catalog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Every successful lookup yields the same main-branch archive URL, so subdirectory is the only
    // result that differs per recipe.
    Result<TemplateSource> got = find_cookbook_recipe(catalog, c.id, kWeb);
    if (std::string(c.message).empty()) {
      // ASSERT ends the whole test before got-> is used on a failed lookup, and the streamed
      // message shows why it failed.
      ASSERT_TRUE(got) << got.error().message();
      EXPECT_EQ(got->archive_url, "https://github.com/brivel/brivel-cookbook/archive/main.tar.gz");
      EXPECT_EQ(got->subdirectory, c.subdirectory);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.message);
      // All four refusals must be user errors.
      EXPECT_EQ(got.error().kind(), CliError::Kind::User);
    }
  }
}

// duckdb-query would be found in version 1, so the version message proves the version is checked
// before any id is searched.
TEST(FindCookbookRecipe, RefusesOtherVersionsFirst) {
  CookbookCatalog catalog = sample_catalog();
  catalog.version = 2;
  Result<TemplateSource> got = find_cookbook_recipe(catalog, "duckdb-query", kWeb);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), "Unsupported brivel-cookbook catalog version 2.");
  EXPECT_EQ(*got.error().hint(), "Update brv and try again.");
}

class CatalogCacheTest : public ::testing::Test {
protected:
  // A fresh temporary BRIVEL_HOME per test means each one starts with no cache file.
  CatalogCacheTest() { env_.set("BRIVEL_HOME", home_.path().string()); }

  // Keeps only each candidate's value, in order, so whole candidate lists compare as plain
  // strings.
  std::vector<std::string> values(const std::vector<cli::Candidate>& candidates) {
    std::vector<std::string> out;
    for (const auto& c : candidates) out.push_back(c.value);
    return out;
  }

  testing::TempDir home_;
  config::MapEnv env_;
};

TEST_F(CatalogCacheTest, CompletionReadsTheCacheWrittenCompactly) {
  EXPECT_TRUE(complete_worker_template_ids("", env_).empty());  // no cache yet
  write_cached_cookbook_catalog(cookbook_catalog_cache_path(env_), sample_catalog());

  const auto path = home_.path() / "cache" / "workers" / "cookbook-catalog.json";
  ASSERT_EQ(cookbook_catalog_cache_path(env_), path);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // rfind at position 0 is a starts-with check. It shows the JSON has no spaces, puts version
  // before recipes, and puts id before path in each recipe.
  EXPECT_EQ(text.str().rfind(R"({"version":1,"recipes":[{"id":"duckdb-query","path":"templates/duckdb",)", 0), 0u)
      << text.str();

  const auto workers = complete_worker_template_ids("", env_);
  // Order follows the catalog. app and block-draft are left out, dup appears once, and block and
  // bad-path stay, so completion neither checks paths nor drops custom blocks.
  EXPECT_EQ(values(workers), (std::vector<std::string>{"duckdb-query", "dup", "block", "bad-path"}));
  EXPECT_EQ(workers.front().help, "brivel-cookbook Worker template");
  // The argument filters by prefix: d keeps only duckdb-query and dup.
  EXPECT_EQ(values(complete_worker_template_ids("d", env_)), (std::vector<std::string>{"duckdb-query", "dup"}));
  // A URL-like prefix matches no cookbook id, and a byte that is not valid UTF-8 yields nothing
  // rather than an error.
  EXPECT_TRUE(complete_worker_template_ids("https://github.com/d", env_).empty());
  EXPECT_TRUE(complete_worker_template_ids("\xff", env_).empty());

  const auto blocks = complete_custom_block_template_ids("", env_);
  EXPECT_EQ(values(blocks), (std::vector<std::string>{"block"}));
  EXPECT_EQ(blocks.front().help, "brivel-cookbook Custom Block template");
}

// A version 2 cache still reads back, yet completion offers nothing from it. A file without
// recipes does not read at all.
TEST_F(CatalogCacheTest, NoCandidatesFromAnotherVersionOrABrokenFile) {
  CookbookCatalog catalog = sample_catalog();
  catalog.version = 2;
  write_cached_cookbook_catalog(cookbook_catalog_cache_path(env_), catalog);
  ASSERT_TRUE(read_cached_cookbook_catalog(env_));
  EXPECT_TRUE(complete_worker_template_ids("", env_).empty());

  testing::write_file(home_.path() / "cache" / "workers" / "cookbook-catalog.json", R"({"version":1})");
  EXPECT_FALSE(read_cached_cookbook_catalog(env_));
  EXPECT_TRUE(complete_custom_block_template_ids("", env_).empty());
}

// With no home variable there is no cache path. Writing to std::nullopt must return without error,
// and completion then has nothing to read.
TEST(CatalogCache, NoCacheDirectoryMeansNoPath) {
  config::MapEnv env;  // neither BRIVEL_HOME nor HOME
  EXPECT_FALSE(cookbook_catalog_cache_path(env));
  write_cached_cookbook_catalog(std::nullopt, sample_catalog());  // silent
  EXPECT_TRUE(complete_worker_template_ids("", env).empty());
}

}  // namespace
}  // namespace brv::templates
