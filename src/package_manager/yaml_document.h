#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// YAML read into the generic value type the dependency checks work on.
namespace brv::package_manager {

// Parses the first YAML document of `text` into `out`: mappings become
// objects (a later key wins; a key that is not a scalar is named by its
// compact JSON text), sequences arrays, null nodes null, the plain scalars
// true/True/TRUE and false/False/FALSE booleans, and every other scalar a
// string holding its text (numbers included: only strings matter to the
// dependency checks). Aliases are copied where they stand, within a budget
// of a few times the text's size, so a document built to expand without end
// is refused. Returns the reader's error text on failure.
std::optional<std::string> parse_yaml_document(std::string_view text, nlohmann::json& out);

}  // namespace brv::package_manager
