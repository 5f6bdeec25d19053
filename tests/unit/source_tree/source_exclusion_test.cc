/*
 * Checks is_excluded_source_path against a table of paths and their expected verdicts. The cases
 * show that a last component of .env or .env.<suffix>, or workers.json or workers.<suffix>.json,
 * is excluded. Matching is case-sensitive and accepts a slash or a backslash as separator.
 * node_modules or dist followed by a separator excludes a path even inside a longer component such
 * as predist.
 */
#include "source_tree/source_exclusion.h"

#include <gtest/gtest.h>

namespace brv::source_tree {
namespace {

namespace fs = std::filesystem;

TEST(SourceExclusionTest, Table) {
  struct Case {
    const char* path;
    bool excluded;
  };
  const Case cases[] = {
      // Environment files.
      {".env", true},
      {".env.local", true},
      {".env.example", true},
      {"config/.env", true},
      {"config\\.env.production", true},
      {".envrc", false},
      {"env.txt", false},
      {".env-backup", false},
      {"config/.env/readme.md", false},
      // The tool's own project files.
      {"workers.json", true},
      {"workers.staging.json", true},
      {"sub/workers.json", true},
      {"my-workers.json", false},
      {"workers.json.bak", false},
      {"Workers.json", false},
      // Dependencies and build output, anywhere in the text.
      {"node_modules/x/index.js", true},
      {"lib/node_modules/x/index.js", true},
      {"lib\\node_modules\\x.js", true},
      {"src/dist/out.js", true},
      {"tools/predist/run.js", true},
      {"dist\\a.js", true},
      {"dist", false},
      {"node_modules", false},
      {"node_modules_cache/a.js", false},
      {"Dist/a.js", false},
      // Last components that are not names.
      {".env/..", false},
      {"a/.env/.", true},
      {"./.env", true},
      {".", false},
      {"", false},
      {"app.json", false},
      {"package.json", false},
  };
  // Streaming the path into the failure message names the failing row, since every row runs inside
  // this one test.
  for (const Case& c : cases) EXPECT_EQ(is_excluded_source_path(c.path), c.excluded) << c.path;
}

}  // namespace
}  // namespace brv::source_tree
