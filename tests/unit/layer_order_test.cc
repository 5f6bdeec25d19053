// The source tree's layers: a module may include its own layer and the
// layers below it, never one above. Every top-level folder of src/ has a
// rank here, so a new folder must be placed before it can be built on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace brv {
namespace {

namespace fs = std::filesystem;

// Lower ranks sit below higher ones; folders of equal rank do not include
// each other.
const std::map<std::string, int> kRank = {
    {"error", 0},      {"json", 1},       {"text", 0},           {"records", 2},
    {"ids", 3},        {"platform", 4},   {"unicode", 5},        {"cli", 6},
    {"output", 7},     {"config", 8},     {"tls", 9},            {"api", 10},
    {"public_api", 11}, {"package_manager", 12}, {"tui", 12},     {"completions", 12},
    {"commands", 13},
    {"main", 14},
};

fs::path source_root() { return fs::path(BRV_TESTS_SOURCE_DIR).parent_path() / "src"; }

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LayerOrderTest, EveryFolderIsRanked) {
  ASSERT_TRUE(fs::is_directory(source_root())) << source_root();
  for (const auto& entry : fs::directory_iterator(source_root())) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(kRank.count(entry.path().filename().string())) << "src/" << entry.path().filename().string();
  }
}

TEST(LayerOrderTest, NoIncludeReachesAbove) {
  const std::regex include_line(R"re(#include "([a-z_]+)/)re");
  std::string violations;
  for (const auto& entry : fs::recursive_directory_iterator(source_root())) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), source_root());
    const std::string from = relative.begin()->string();
    const auto from_rank = kRank.find(from);
    if (from_rank == kRank.end()) continue;  // reported by EveryFolderIsRanked
    const std::string text = read_all(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), include_line), end; it != end; ++it) {
      const std::string to = (*it)[1];
      const auto to_rank = kRank.find(to);
      if (to_rank == kRank.end() || to == from) continue;
      if (to_rank->second >= from_rank->second) violations += relative.string() + " includes " + to + "/\n";
    }
  }
  EXPECT_EQ(violations, "");
}

}  // namespace
}  // namespace brv
