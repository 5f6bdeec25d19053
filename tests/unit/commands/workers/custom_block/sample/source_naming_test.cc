/*
 * Tests three helpers of the sample command: choosing a data source's display name from its API
 * JSON, turning a name into a file stem, and adding a not-found hint to an API error. Each test is
 * a table of inputs and expected results. SCOPED_TRACE labels every check with its input, so a
 * failure names the case that broke.
 */
#include "commands/workers/custom_block/sample/source_naming.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brv::commands::workers::custom_block::sample {
namespace {

// The plain_text pieces of an array title are joined, so "Q3 " and "Plan" give "Q3 Plan" and
// "name" is ignored. An empty array, an empty joined text or a non-array title falls back to
// "name". An empty or non-string name, or no name at all, gives no display name.
TEST(SampleSourceNamingTest, DisplayNames) {
  struct Case {
    const char* json;
    std::optional<std::string> name;
  };
  const std::vector<Case> cases = {
      {R"({"title":[{"plain_text":"Q3 "},{"plain_text":"Plan"}],"name":"Other"})", "Q3 Plan"},
      {R"({"title":[],"name":"Tasks"})", "Tasks"},
      {R"({"title":[{"plain_text":""}],"name":"Tasks"})", "Tasks"},
      {R"({"title":"Not rich text","name":"Tasks"})", "Tasks"},
      {R"({"title":[],"name":""})", std::nullopt},
      {R"({"name":7})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(data_source_display_name(nlohmann::json::parse(c.json)), c.name);
  }
}

// Letters are lowercased and each run of other characters becomes one underscore, trimmed at both
// ends: "My Tasks (2024)!" gives "my_tasks_2024". Non-ASCII bytes count as separators, so
// "Caf\xC3\xA9 Menu" gives "caf_menu". A name with no ASCII letter or digit gives no stem.
TEST(SampleSourceNamingTest, FileStems) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"My Tasks (2024)!", "my_tasks_2024"},
      {"__Hello--World__", "hello_world"},
      {"2024", "2024"},
      {"!!!", std::nullopt},
      {"", std::nullopt},
      {"\xC3\x9C\xC3\x9F\xC3\xA9", std::nullopt},  // only non-ASCII letters
      {"Caf\xC3\xA9 Menu", "caf_menu"},
      {"a\xC3\xA9" "b", "a_b"},
  };
  for (const auto& [name, stem] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(sample_file_stem(name), stem);
  }
}

// The hint is added only when the status is exactly 404 and the error has no hint yet; the message
// and status stay as they were. A 404 that already has a hint keeps it. A 410, an API error
// without a status, or a user error are returned without the hint.
TEST(SampleSourceNamingTest, TheNotFoundHintIsAddedOnlyToABare404) {
  const std::string hint =
      "Could not find a data source or database with ID `abc`. Check that the ID or URL points to a data source or "
      "database shared with your integration.";
  CliError bare = add_data_source_not_found_hint(CliError::api_with_status("Not found", 404), "abc");
  EXPECT_EQ(bare.message(), "Not found");
  EXPECT_EQ(bare.hint(), hint);
  EXPECT_EQ(bare.status(), 404);

  CliError hinted = add_data_source_not_found_hint(CliError::api_with_status("Not found", 404, "own"), "abc");
  EXPECT_EQ(hinted.hint(), "own");
  EXPECT_FALSE(add_data_source_not_found_hint(CliError::api_with_status("Gone", 410), "abc").hint());
  EXPECT_FALSE(add_data_source_not_found_hint(CliError::api_with_status("Nope", std::nullopt), "abc").hint());
  EXPECT_EQ(add_data_source_not_found_hint(error::user_error_with_hint("x", "y"), "abc").hint(), "y");
}

}  // namespace
}  // namespace brv::commands::workers::custom_block::sample
