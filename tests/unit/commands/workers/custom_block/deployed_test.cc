/*
 * Tests two helpers of the deployed custom block code. bindings_from_arg reads a JSON array of key
 * and data source ID bindings, given inline or from a file named after "@", and normalises each
 * ID. choose_custom_block_key picks the target block from a capability list, with or without a
 * requested key, and reports a missing key or an ambiguous choice.
 */
#include "commands/workers/custom_block/deployed.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace brv::commands::workers::custom_block::deployed_test {
namespace {

TEST(CustomBlockBindingsTest, FromAFileOrInline) {
  brv::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "b.json";
  // Whitespace around the array and inside the ID's quotes is accepted, as are 32 upper-case hex
  // digits. The ID comes back trimmed, lower-cased and hyphenated 8-4-4-4-12.
  brv::testing::write_file(file, R"( [{"key":"k","data_source_id":" 9A8B7C6D5E4F4A3B9C2D1E0F9A8B7C6D "}] )");
  const auto read = bindings_from_arg("@" + file.string());
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front().data_source_id, "9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d");
  // An empty array is valid and yields no bindings.
  EXPECT_TRUE(bindings_from_arg("[]").value().empty());

  struct Case {
    std::string text;
    std::string message;
  };
  // Empty text, an ID given as a link, a repeated key and an unknown field are each refused. The
  // unknown field gets the generic JSON message, not a field-specific one.
  const std::vector<Case> refused = {
      {"", "Invalid --bindings JSON. Expected an array of data-source bindings"},
      {R"([{"key":"k","data_source_id":"https://brivel.test/Tasks-9a8b7c6d5e4f4a3b9c2d1e0f9a8b7c6d"}])",
       "Invalid data_source_id for binding `k`."},
      {R"([{"key":"k","data_source_id":"9a8b7c6d5e4f4a3b9c2d1e0f9a8b7c6d"},)"
       R"({"key":"k","data_source_id":"9a8b7c6d5e4f4a3b9c2d1e0f9a8b7c6d"}])",
       "Binding keys must be nonempty and unique."},
      {R"([{"key":"k","data_source_id":"d","extra":1}])",
       "Invalid --bindings JSON. Expected an array of data-source bindings"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    const auto result = bindings_from_arg(c.text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.message);
  }
}

TEST(CustomBlockKeyTest, TheFirstOfAKeyDecides) {
  // Builds a capability tagged custom_block. Only when a definition is given does it get a state,
  // with the definition as the state's second member.
  const auto block = [](std::string key, std::optional<std::string> definition) {
    records::Capability capability;
    capability.tag = "custom_block";
    capability.key = std::move(key);
    if (definition) capability.state = records::CapabilityState{std::nullopt, std::move(definition)};
    return capability;
  };
  records::Capability sync = block("k", "s");
  sync.tag = "sync";
  // The sync entry with key k is skipped by its tag. The first custom_block entry with key k has
  // no state, and that first entry decides, so k counts as not deployed even though a later k
  // carries "later".
  const std::vector<records::Capability> capabilities = {sync, block("k", std::nullopt), block("k", "later"),
                                                         block("only", "d")};
  const auto first = choose_custom_block_key(capabilities, std::string("k"));
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().message(), "Custom block key `k` is not deployed.");
  // With no key requested, the later deployed k still counts, so two keys are listed in order of
  // appearance. This ambiguity is an Api-kind error.
  const auto several = choose_custom_block_key(capabilities, std::nullopt);
  ASSERT_FALSE(several);
  EXPECT_EQ(several.error().message(), "Multiple custom blocks are deployed: `k`, `only`.");
  EXPECT_EQ(several.error().kind(), CliError::Kind::Api);

  // Here k has no deployed entry, so "only" is picked with or without a requested key, and its
  // definition comes back as the target's second member.
  const std::vector<records::Capability> one = {sync, block("k", std::nullopt), block("only", "d")};
  EXPECT_EQ(choose_custom_block_key(one, std::nullopt).value(), (CustomBlockTarget{"only", "d"}));
  EXPECT_EQ(choose_custom_block_key(one, std::string("only")).value(), (CustomBlockTarget{"only", "d"}));
}

}  // namespace
}  // namespace brv::commands::workers::custom_block::deployed_test
