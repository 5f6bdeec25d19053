/*
 * Compares text produced by tests against golden files kept in the test source tree, and rewrites
 * those files first when the update switch is on.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace brv::test {

std::filesystem::path test_source_path(std::string_view relative) {
  return std::filesystem::path(BRV_TESTS_SOURCE_DIR) / relative;
}

void expect_matches_golden(std::string_view relative, const std::string& actual, std::string_view what) {
  const std::filesystem::path golden = test_source_path(relative);
  // Only the exact value "1" turns rewriting on. The comparison below still runs after the write,
  // so it passes against the file just written.
  if (const char* update = std::getenv("BRV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << actual;
  }
  EXPECT_EQ(actual, read_golden(relative)) << what << " changed; review and rerun with BRV_UPDATE_GOLDEN=1";
}

std::string read_golden(std::string_view relative) {
  const std::filesystem::path golden = test_source_path(relative);
  std::ifstream in(golden, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << golden;
    return {};
  }
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace brv::test
