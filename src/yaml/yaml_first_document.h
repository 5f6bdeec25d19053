#pragma once

#include <optional>
#include <string_view>

#include <yaml-cpp/yaml.h>

// Reading the one document a frontmatter block must hold, with yaml-cpp.
namespace brv::yaml {

// The first document of a YAML text, and where a second one starts.
struct YamlFirstDocument {
  YAML::Node root;                 // null when the text holds no document
  std::optional<YAML::Mark> next;  // the second document's root node, when there is one
};

// Reads the first document of `text` and looks no further than the second
// one. YAML::LoadAll is no way to find out: on a "," outside any collection
// its parser reports an empty document without taking the comma, over and
// over, and the list of documents grows until memory runs out. Throws what
// YAML::Load throws for text it refuses.
YamlFirstDocument load_first_yaml_document(std::string_view text);

}  // namespace brv::yaml
