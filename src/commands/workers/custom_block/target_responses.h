#pragma once

// What the page and block look-ups of the custom block commands read from
// the public API's answers, and the errors that word their outcomes. Every
// error here is an API error (exit code 5) without an HTTP status.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "error/cli_error.h"
#include "error/result.h"

namespace brv::commands::workers::custom_block {

// A page or block that carries no custom block configuration.
struct PlainPage {
  std::string id;
  std::string url;
  bool operator==(const PlainPage&) const = default;
};
struct PlainBlock {
  std::string id;
  bool operator==(const PlainBlock&) const = default;
};
using PlainParent = std::variant<PlainPage, PlainBlock>;

// A page that is itself a custom block instance.
struct CustomPage {
  std::string id;
  std::string url;
  std::optional<std::string> definition_id;  // none: not bound yet
  bool operator==(const CustomPage&) const = default;
};
// A block of type "custom_block".
struct CustomBlock {
  std::string id;
  std::optional<std::string> definition_id;  // none: not bound yet
  bool operator==(const CustomBlock&) const = default;
};

// What a look-up found. IDs and URLs are the response's, unchanged.
using ParentTarget = std::variant<CustomPage, CustomBlock, PlainPage, PlainBlock>;

// A page answer: non-empty string "id" and "url"; a "custom_page" object
// makes a CustomPage (its definition ID read as below), no such member a
// PlainPage, any other value of it an error.
Result<ParentTarget> parse_custom_page_response(const nlohmann::json& page);

// A block answer: non-empty string "id" and "type"; type "custom_block"
// needs a "custom_block" member (not an object: no definition ID); any other
// type is a PlainBlock.
Result<ParentTarget> parse_custom_block_response(const nlohmann::json& block);

// The "definition_id" of a "custom_page" or "custom_block" value: none when
// the value is no object or has no such member; a non-empty string as it is;
// anything else an error.
Result<std::optional<std::string>> custom_block_definition_id(const nlohmann::json& configuration);

// Whether a target still needs the requested definition: true when it has
// none; false when its definition equals the requested one as text or as
// the dashed ID both reduce to; otherwise "Custom block `<id>` is already
// bound to definition `<current>`." (a bound definition is never replaced).
Result<bool> check_block_definition_binding(std::string_view target_id,
                                            const std::optional<std::string>& current_definition,
                                            std::string_view requested_definition);

// "Could not find parent page or block `<id>`." with its hint.
CliError parent_not_found_error(std::string_view id);

// "Cannot add content to parent `<id>`." with its hint.
CliError insert_content_denied_error(std::string_view id);

// The link to a block appended to a page: the page URL with its fragment
// (any earlier one replaced) set to the block ID without dashes. A page URL
// that does not parse as an absolute URL is the error "Could not construct a
// link to the new custom block.".
Result<std::string> page_block_link(std::string_view page_url, std::string_view block_id);

}  // namespace brv::commands::workers::custom_block
