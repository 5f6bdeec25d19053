/*
 * Tests the parsers that turn page and block API responses into a ParentTarget: a custom page, a
 * custom block, a plain page or a plain block. It also tests the check of a block's existing
 * definition binding and the building of a link to a block inside a page. outcome flattens each
 * Result into one string, so every case is a single expected text.
 */
#include "commands/workers/custom_block/target_responses.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brv::commands::workers::custom_block::target_responses_test {
namespace {


// The outcome as one comparable text: the kind and its fields, or the error.
std::string outcome(const Result<ParentTarget>& read) {
  // A failed parse is rendered as "error: " plus its message, so error cases compare by message
  // alone.
  if (!read) return "error: " + read.error().message();
  // An absent definition id is shown as "-" to tell it apart from a present one.
  const auto definition = [](const std::optional<std::string>& id) { return id ? *id : std::string("-"); };
  // The visitor returns std::string, and there is one if constexpr branch for each of the four
  // target kinds.
  return std::visit(
      [&](const auto& target) -> std::string {
        using T = std::decay_t<decltype(target)>;
        if constexpr (std::is_same_v<T, CustomPage>) return "custom page " + target.id + " " + definition(target.definition_id);
        if constexpr (std::is_same_v<T, CustomBlock>) return "custom block " + target.id + " " + definition(target.definition_id);
        if constexpr (std::is_same_v<T, PlainPage>) return "page " + target.id + " " + target.url;
        if constexpr (std::is_same_v<T, PlainBlock>) return "block " + target.id;
      },
      *read);
}

// Any custom_page object makes a custom page, even without a definition_id. A null custom_page, or
// an empty or null definition_id, is an error. A non-object body is reported as missing its ID,
// because the ID is checked first.
TEST(CustomBlockTargetResponsesTest, Pages) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"id":"p","url":"u"})", "page p u"},
      {R"({"id":"p","url":"u","custom_page":{}})", "custom page p -"},
      {R"({"id":"p","url":"u","custom_page":{"definition_id":"d"}})", "custom page p d"},
      {R"({"id":"p","url":"u","custom_page":null})", "error: Page response included invalid custom page configuration."},
      {R"({"id":"p","url":"u","custom_page":{"definition_id":""}})",
       "error: Response included an invalid custom block definition ID."},
      {R"({"id":"p","url":"u","custom_page":{"definition_id":null}})",
       "error: Response included an invalid custom block definition ID."},
      {R"({"id":"","url":"u"})", "error: Page response did not include an ID."},
      {R"({"id":"p","url":7})", "error: Page response did not include a URL."},
      {R"([])", "error: Page response did not include an ID."},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(outcome(parse_custom_page_response(nlohmann::json::parse(body))), expected);
  }
}

// The type is compared exactly, so "Custom_Block" is a plain block. For "custom_block", any
// present custom_block value, even a string, gives a custom block with no definition, while an
// absent one is an error. A non-string definition_id is an error.
TEST(CustomBlockTargetResponsesTest, Blocks) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"id":"b","type":"paragraph"})", "block b"},
      {R"({"id":"b","type":"Custom_Block"})", "block b"},
      {R"({"id":"b","type":"custom_block","custom_block":"text"})", "custom block b -"},
      {R"({"id":"b","type":"custom_block","custom_block":{"definition_id":"d"}})", "custom block b d"},
      {R"({"id":"b","type":"custom_block"})", "error: Block response did not include custom block configuration."},
      {R"({"id":"b","type":"custom_block","custom_block":{"definition_id":5}})",
       "error: Response included an invalid custom block definition ID."},
      {R"({"id":"b"})", "error: Block response did not include a type."},
      {R"({"type":"paragraph"})", "error: Block response did not include an ID."},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(outcome(parse_custom_block_response(nlohmann::json::parse(body))), expected);
  }
}

// The result is true when the block has no definition yet, and false when it is already bound to
// the wanted one. The dashed and undashed forms of one UUID count as the same definition.
TEST(CustomBlockTargetResponsesTest, DefinitionBinding) {
  const std::string dashed = "0b1c2d3e-4f50-4a61-8b72-c3d4e5f60718";
  EXPECT_TRUE(check_block_definition_binding("b", std::nullopt, dashed).value());
  EXPECT_FALSE(check_block_definition_binding("b", dashed, dashed).value());
  EXPECT_FALSE(check_block_definition_binding("b", "0b1c2d3e4f504a618b72c3d4e5f60718", dashed).value());
  EXPECT_FALSE(check_block_definition_binding("b", "def", "def").value());
  // A binding to a different definition is an Api-kind error with no HTTP status.
  const Result<bool> other = check_block_definition_binding("b", "def", "fed");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(), "Custom block `b` is already bound to definition `def`.");
  EXPECT_EQ(other.error().kind(), CliError::Kind::Api);
  EXPECT_FALSE(other.error().status());
}

// The link keeps the page URL's path and query, drops any existing fragment, and appends the block
// ID without dashes as the fragment.
TEST(CustomBlockTargetResponsesTest, BlockLinks) {
  const std::string id = "f0e1d2c3-b4a5-4968-8776-655443322110";
  EXPECT_EQ(page_block_link("https://brivel.test/Page-abc", id).value(),
            "https://brivel.test/Page-abc#f0e1d2c3b4a549688776655443322110");
  EXPECT_EQ(page_block_link("https://brivel.test/Page-abc?v=1#old", id).value(),
            "https://brivel.test/Page-abc?v=1#f0e1d2c3b4a549688776655443322110");
  // A relative URL has no scheme or host to build on, so no link can be made.
  const Result<std::string> broken = page_block_link("/relative/page", id);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(), "Could not construct a link to the new custom block.");
}

}  // namespace
}  // namespace brv::commands::workers::custom_block::target_responses_test
