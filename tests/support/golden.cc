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
  if (const char* update = std::getenv("BRV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << actual;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << what << " changed; review and rerun with BRV_UPDATE_GOLDEN=1";
}

}  // namespace brv::test
