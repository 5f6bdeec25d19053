#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A value of the frontmatter block `brv pages get` prints, and the block
// style YAML it is written as.
namespace brv::commands::pages {

struct FrontmatterValue;
using FrontmatterList = std::vector<FrontmatterValue>;
// Pairs in writing order.
using FrontmatterMapping = std::vector<std::pair<std::string, FrontmatterValue>>;

struct FrontmatterValue {
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, FrontmatterList,
               FrontmatterMapping>
      value;

  bool operator==(const FrontmatterValue&) const = default;
};

// The mapping as one block-style YAML document, without a document marker,
// ending in a line feed ("{}" and a line feed when empty). Strings a YAML
// 1.1 or 1.2 reader would take for null, a boolean or a number are single
// quoted ('' when empty); a string holding a line feed is a literal block
// where one can carry it, double quoted with escapes otherwise; others are
// plain where YAML allows. Empty lists and mappings are `[]` and `{}`;
// integers are decimal, other numbers the shortest text that reads back as
// the same double.
std::string write_frontmatter_yaml(const FrontmatterMapping& mapping);

}  // namespace brv::commands::pages
