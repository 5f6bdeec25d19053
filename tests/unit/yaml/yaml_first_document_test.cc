#include "yaml/yaml_first_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brv::yaml {
namespace {

// The first document's root and where a second one starts (line, column;
// both counted from 0), however the text goes on after it.
TEST(YamlFirstDocumentTest, ReadsTheFirstDocumentAndFindsASecond) {
  struct Case {
    const char* what;
    std::string text;
    YAML::NodeType::value root;
    std::optional<std::pair<int, int>> next;
  };
  const Case cases[] = {
      {"no text", "", YAML::NodeType::Null, std::nullopt},
      {"a comment only", "# c\n", YAML::NodeType::Null, std::nullopt},
      {"a mapping", "a: 1\nb: [x]\n", YAML::NodeType::Map, std::nullopt},
      {"an ended document", "a: 1\n...\n# c\n", YAML::NodeType::Map, std::nullopt},
      {"a second document", "a: 1\n---\nb: 2\n", YAML::NodeType::Map, std::pair{2, 0}},
      {"a line after a flow mapping", "{a: 1}\nb: 2\n", YAML::NodeType::Map, std::pair{1, 0}},
      {"a third document unread", "a\n---\nb\n---\n[", YAML::NodeType::Scalar, std::pair{2, 0}},
      // yaml-cpp reports an empty document on a comma outside any
      // collection without taking the comma, for ever.
      {"a comma", ",", YAML::NodeType::Null, std::pair{0, 0}},
      {"a comma after a sequence", "[a]\n , b", YAML::NodeType::Sequence, std::pair{1, 1}},
      {"a comma after a flow mapping", "{a: 1}\n,", YAML::NodeType::Map, std::pair{1, 0}},
  };
  for (const Case& c : cases) {
    const YamlFirstDocument document = load_first_yaml_document(c.text);
    EXPECT_EQ(document.root.Type(), c.root) << c.what;
    ASSERT_EQ(document.next.has_value(), c.next.has_value()) << c.what;
    if (c.next) {
      EXPECT_EQ(document.next->line, c.next->first) << c.what;
      EXPECT_EQ(document.next->column, c.next->second) << c.what;
    }
  }
}

TEST(YamlFirstDocumentTest, ThrowsOnTextTheReaderRefuses) {
  EXPECT_THROW(load_first_yaml_document("a: [1\n"), YAML::Exception);
  EXPECT_THROW(load_first_yaml_document("a: 1\n---\n]"), YAML::Exception);
}

}  // namespace
}  // namespace brv::yaml
